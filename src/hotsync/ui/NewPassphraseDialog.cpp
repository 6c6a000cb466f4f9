/*
 * Asks for a new passphrase twice and keeps it once both edits match and OK is taken. The controls
 * are placed at fixed rectangles and then handed to DialogScale::Fit. UpdateOkButton enables OK
 * only while the two texts are equal. accept reads the bytes through SecretText into passphrase_,
 * and done and the destructor wipe both edits however the dialog ends.
 */
#include "hotsync/ui/NewPassphraseDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/ControlIds.h"
#include "platform/ui/DialogScale.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/SecretText.h"

namespace lockwell {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 132;
constexpr QRect kLabelRect(12, 10, 276, 20);
constexpr QRect kPassphraseLabelRect(12, 40, 80, 24);
constexpr QRect kPassphraseRect(96, 40, 192, 24);
constexpr QRect kConfirmLabelRect(12, 70, 80, 24);
constexpr QRect kConfirmRect(96, 70, 192, 24);
constexpr QRect kOkRect(128, 100, 76, 24);
constexpr QRect kCancelRect(212, 100, 76, 24);

// Both edits get the same echo mode and the same kMaxChars limit, so a confirmation can never be
// longer than the passphrase it must match.
QLineEdit* PassphraseEdit(QWidget* parent, const char* name, int id, const QRect& rect) {
  auto* edit = ControlIds::Place(new QLineEdit(parent), name, id, rect);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(NewPassphraseDialog::kMaxChars);
  return edit;
}

}  // namespace

NewPassphraseDialog::NewPassphraseDialog(Prompter& prompter, QWidget* owner)
    : QDialog(owner),
      prompter_(prompter),
      passphraseEdit_(PassphraseEdit(this, "passphraseEdit", kPassphraseId, kPassphraseRect)),
      confirmEdit_(PassphraseEdit(this, "confirmEdit", kConfirmId, kConfirmRect)),
      ok_(ControlIds::Place(new QPushButton(QStringLiteral("OK"), this), "okButton", kOkId, kOkRect)),
      cancel_(ControlIds::Place(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton", kCancelId,
                                kCancelRect)) {
  setObjectName("newPassphraseDialog");
  setWindowTitle(QStringLiteral("Enter Passphrase"));
  setFixedSize(kWidth, kHeight);
  ControlIds::Place(new QLabel(QStringLiteral("Choose a passphrase for the new database."), this),
                    "chooseLabel", -1, kLabelRect);
  ControlIds::Place(new QLabel(QStringLiteral("Passphrase:"), this), "passphraseLabel", -1,
                    kPassphraseLabelRect);
  ControlIds::Place(new QLabel(QStringLiteral("Confirm:"), this), "confirmLabel", -1, kConfirmLabelRect);
  // Fit is called only after every control has been placed.
  DialogScale::Fit(*this);
  ok_->setDefault(true);
  cancel_->setAutoDefault(false);
  passphraseEdit_->setFocus();

  connect(passphraseEdit_, &QLineEdit::textChanged, this, &NewPassphraseDialog::UpdateOkButton);
  connect(confirmEdit_, &QLineEdit::textChanged, this, &NewPassphraseDialog::UpdateOkButton);
  connect(ok_, &QPushButton::clicked, this, &NewPassphraseDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // At the start both edits are empty and therefore equal, so OK is already enabled and an empty
  // passphrase can be chosen; "ab" against "a" disables it.
  UpdateOkButton();
}

NewPassphraseDialog::~NewPassphraseDialog() {
  SecretText::WipeEdit(*passphraseEdit_);
  SecretText::WipeEdit(*confirmEdit_);
}

void NewPassphraseDialog::UpdateOkButton() {
  // Equal texts are equal bytes once stored, so comparing the texts is
  // comparing the bytes; the bytes themselves are taken at OK.
  ok_->setEnabled(passphraseEdit_->text() == confirmEdit_->text());
}

void NewPassphraseDialog::accept() {
  // accept is checked again here instead of relying on the button alone, so unequal texts never
  // get through.
  if (!ok_->isEnabled()) return;
  QString refusal;
  SecureString accepted;
  // Only the first edit is read, because OK guarantees the second holds the same text. On a
  // refusal the message is shown and the dialog stays open with both texts kept.
  if (!SecretText::Read(*passphraseEdit_, accepted, refusal, kMaxChars)) {
    prompter_.Message(this, windowTitle(), refusal, Prompter::Buttons::Ok);
    return;
  }
  // passphrase_ changes only after a read that succeeded.
  passphrase_ = std::move(accepted);
  QDialog::accept();
}

void NewPassphraseDialog::done(int result) {
  // Every ending (OK, Cancel, Escape) wipes both edits here; the destructor wipes them again for a
  // dialog destroyed without done.
  SecretText::WipeEdit(*passphraseEdit_);
  SecretText::WipeEdit(*confirmEdit_);
  QDialog::done(result);
}

}  // namespace lockwell
