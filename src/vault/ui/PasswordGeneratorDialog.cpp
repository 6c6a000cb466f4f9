/*
 * Generates a password from a length and a set of character classes and hands it to the caller,
 * either for use or, when opened For::kClipboard, behind a Copy button. Each change of the length
 * or of a checkbox, and each Generate click, calls Regenerate. Regenerate builds a PasswordPolicy
 * from the controls, asks a PasswordGenerator for a new password in password_, shows it, and
 * enables Use only when one was made. On acceptance Run moves password_ out with TakePassword; on
 * any other result done wipes it. The edit is wiped both in done and in the destructor.
 */
#include "vault/ui/PasswordGeneratorDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>

#include "platform/ui/ControlIds.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/DialogScale.h"
#include "platform/ui/ErrorDialog.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/SecretText.h"
#include "storage/ErrorList.h"

namespace lockwell {
namespace {

// Template geometry in pixels, scaled for the dialog's font (DialogScale).
constexpr int kWidth = 300;
constexpr int kHeight = 240;
constexpr QRect kLengthStaticRect(11, 12, 60, 20);
constexpr QRect kLengthRect(75, 9, 64, 26);
constexpr QRect kUpperRect(11, 42, 136, 20);
constexpr QRect kLowerRect(153, 42, 136, 20);
constexpr QRect kDigitsRect(11, 66, 136, 20);
constexpr QRect kSymbolsRect(153, 66, 136, 20);
constexpr QRect kLookAlikeRect(11, 90, 278, 20);
constexpr QRect kPasswordStaticRect(11, 118, 100, 18);
constexpr QRect kPasswordRect(11, 138, 278, 22);
constexpr QRect kEntropyRect(11, 166, 278, 34);
constexpr QRect kGenerateRect(11, 206, 80, 24);
constexpr QRect kUseRect(121, 206, 80, 24);
constexpr QRect kCancelRect(209, 206, 80, 24);

// Each box made here starts checked; the constructor unchecks the look-alike box again.
QCheckBox* Check(QWidget* parent, const char* text, const char* name, int id, const QRect& rect) {
  auto* box = ControlIds::Place(new QCheckBox(QString::fromLatin1(text), parent), name, id, rect);
  box->setChecked(true);
  return box;
}

// No button made here becomes default on focus, so Enter goes to Use, which the constructor makes
// the default.
QPushButton* Button(QWidget* parent, const char* text, const char* name, int id, const QRect& rect) {
  auto* button = ControlIds::Place(new QPushButton(QString::fromLatin1(text), parent), name, id, rect);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

bool PasswordGeneratorDialog::Run(Prompter& prompter, QWidget* owner, SecureString& out, For purpose) {
  PasswordGeneratorDialog dialog(prompter, owner, purpose);
  // Cancel or Escape leaves `out` as it was.
  if (prompter.RunDialog(dialog) != QDialog::Accepted) return false;
  dialog.TakePassword(out);
  return true;
}

PasswordGeneratorDialog::PasswordGeneratorDialog(Prompter& prompter, QWidget* owner, For purpose)
    : QDialog(owner),
      prompter_(prompter),
      length_(ControlIds::Place(new QSpinBox(this), "lengthSpin", kLengthId, kLengthRect)),
      upper_(Check(this, "Upper case (A-Z)", "upperCheck", kUpperId, kUpperRect)),
      lower_(Check(this, "Lower case (a-z)", "lowerCheck", kLowerId, kLowerRect)),
      digits_(Check(this, "Digits (0-9)", "digitsCheck", kDigitsId, kDigitsRect)),
      symbols_(Check(this, "Symbols (!#$%...)", "symbolsCheck", kSymbolsId, kSymbolsRect)),
      lookAlike_(
          Check(this, "Exclude look-alike characters", "lookAlikeCheck", kLookAlikeId, kLookAlikeRect)),
      passwordEdit_(ControlIds::Place(new QLineEdit(this), "passwordEdit", kPasswordId, kPasswordRect)),
      entropy_(ControlIds::Place(new QLabel(this), "entropyStatic", kEntropyId, kEntropyRect)),
      generate_(Button(this, "&Generate", "generateButton", kGenerateId, kGenerateRect)),
      use_(Button(this, purpose == For::kClipboard ? "&Copy" : "Use", "okButton", kUseId, kUseRect)),
      cancel_(Button(this, "Cancel", "cancelButton", kCancelId, kCancelRect)) {
  setObjectName("passwordGeneratorDialog");
  setWindowTitle(QString::fromLatin1(kCaption));

  auto* lengthStatic = new QLabel(QStringLiteral("&Length:"), this);
  lengthStatic->setGeometry(kLengthStaticRect);
  lengthStatic->setBuddy(length_);
  // The spin box keeps the length between 1 and the generator's maximum, the same bound the edit's
  // maximum length uses.
  length_->setRange(1, static_cast<int>(PasswordGenerator::kMaxLength));
  length_->setValue(kDefaultLength);
  auto* passwordStatic = new QLabel(QStringLiteral("Password:"), this);
  passwordStatic->setGeometry(kPasswordStaticRect);
  passwordStatic->setBuddy(passwordEdit_);
  passwordEdit_->setReadOnly(true);
  passwordEdit_->setMaxLength(static_cast<int>(PasswordGenerator::kMaxLength));
  // A monospaced face tells 0 from O where the look-alikes are allowed.
  QFont fixed = passwordEdit_->font();
  fixed.setStyleHint(QFont::Monospace);
  fixed.setFamily(QStringLiteral("monospace"));
  passwordEdit_->setFont(fixed);
  entropy_->setTextFormat(Qt::PlainText);
  entropy_->setWordWrap(true);
  entropy_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Look-alikes are kept by default: the user turns them off when the
  // password will be read aloud or typed by hand.
  lookAlike_->setChecked(false);
  use_->setDefault(true);

  setFixedSize(kWidth, kHeight);
  DialogScale::Fit(*this);

  // The values above were set before these connections, so they trigger nothing. The single
  // Regenerate call after the connections makes the first password.
  connect(length_, &QSpinBox::valueChanged, this, &PasswordGeneratorDialog::Regenerate);
  for (QCheckBox* box : {upper_, lower_, digits_, symbols_, lookAlike_}) {
    connect(box, &QCheckBox::toggled, this, &PasswordGeneratorDialog::Regenerate);
  }
  connect(generate_, &QPushButton::clicked, this, &PasswordGeneratorDialog::Regenerate);
  connect(use_, &QPushButton::clicked, this, &PasswordGeneratorDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  Regenerate();
  length_->setFocus();
}

PasswordGeneratorDialog::~PasswordGeneratorDialog() { SecretText::WipeEdit(*passwordEdit_); }

PasswordPolicy PasswordGeneratorDialog::Policy() const {
  PasswordPolicy policy;
  policy.length = static_cast<size_t>(length_->value());
  // Classes start empty and gain one flag per checked box. IsUsable in Regenerate then decides
  // whether the resulting policy can be generated.
  policy.classes = 0;
  if (upper_->isChecked()) policy.classes |= kCharUpper;
  if (lower_->isChecked()) policy.classes |= kCharLower;
  if (digits_->isChecked()) policy.classes |= kCharDigits;
  if (symbols_->isChecked()) policy.classes |= kCharSpecial;
  // When the box is unchecked, exclude keeps the value PasswordPolicy starts with.
  if (lookAlike_->isChecked()) policy.exclude = kLookAlikes;
  return policy;
}

void PasswordGeneratorDialog::Regenerate() {
  // The previous password is wiped first, so a failed attempt leaves password_ empty and accept
  // refuses it.
  password_.wipe();
  ErrorList errors;
  const PasswordGenerator generator(errors, Policy());
  const bool usable = generator.IsUsable();
  // Generate is not called for a policy the generator already finds unusable.
  const bool made = usable && generator.Generate(errors, password_);
  // ShowPassword runs in every case, so a failure also empties the edit.
  ShowPassword();
  use_->setEnabled(made);
  // For example, 52.7 bits is shown as "Entropy: 52 bits".
  if (made) {
    // Rounded down: the dialog never claims more strength than there is.
    entropy_->setText(
        QStringLiteral("Entropy: %1 bits").arg(static_cast<int>(std::floor(generator.EntropyBits()))));
  } else if (!usable) {
    // A choice the user can mend here: said in the dialog, not in a box.
    entropy_->setText(QString::fromStdString(errors.Summary()));
  } else {
    // Failure with a usable policy goes to an error box, and the entropy line is emptied so no
    // earlier figure stays on screen.
    entropy_->clear();
    ShowErrors(prompter_, this, errors);
  }
}

void PasswordGeneratorDialog::ShowPassword() {
  // The old text is wiped from the edit before the new one goes in, and the temporary QString is
  // wiped after the copy. The password is then held only in password_ and the edit.
  SecretText::WipeEdit(*passwordEdit_);
  QString text = Cp1252::ToQString(password_.view());
  passwordEdit_->setText(text);
  SecretText::Wipe(text);
}

// `out` is wiped first so the swap puts an empty string into password_ rather than the caller's
// previous secret; password_ is then wiped again.
void PasswordGeneratorDialog::TakePassword(SecureString& out) {
  out.wipe();
  out.swap(password_);
  password_.wipe();
}

void PasswordGeneratorDialog::accept() {
  // Use may be pressed by a shortcut after the options changed.
  if (password_.empty()) return;
  QDialog::accept();
}

void PasswordGeneratorDialog::done(int result) {
  SecretText::WipeEdit(*passwordEdit_);
  // An accepted result keeps password_ for TakePassword.
  if (result != QDialog::Accepted) password_.wipe();
  QDialog::done(result);
}

}  // namespace lockwell
