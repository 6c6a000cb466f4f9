/*
 * Builds a fixed-size dialog with a prompt label over a one-line field and OK and Cancel buttons.
 * Every edit of the field goes through OnAnswerEdited, which keeps answer_ equal to the field's
 * text and OK enabled only while that text is not empty. SetPrompt and SetAnswer are called after
 * construction, before the dialog runs. accept copies the field into answer_ and then asks the
 * optional check, closing only when there is no check or the check agrees.
 */
#include "hotsync/ui/QuestionDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/ControlIds.h"
#include "platform/ui/DialogScale.h"

namespace lockwell {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 112;
constexpr QRect kPromptRect(12, 8, 296, 34);
constexpr QRect kFieldRect(12, 46, 296, 24);
// The buttons end where the prompt and field end: Cancel runs from 232 to 308, 12 short of the 320
// width, and OK ends at 224, leaving an 8-pixel gap.
constexpr QRect kOkRect(148, 80, 76, 24);
constexpr QRect kCancelRect(232, 80, 76, 24);

}  // namespace

QuestionDialog::QuestionDialog(QWidget* owner)
    : QDialog(owner),
      prompt_(ControlIds::Place(new QLabel(this), "promptText", kPromptId, kPromptRect)),
      field_(ControlIds::Place(new QLineEdit(this), "answerEdit", kAnswerId, kFieldRect)),
      ok_(ControlIds::Place(new QPushButton(QStringLiteral("OK"), this), "okButton", kOkId, kOkRect)),
      cancel_(ControlIds::Place(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton", kCancelId,
                                kCancelRect)) {
  setObjectName("questionDialog");
  setWindowTitle(QStringLiteral("Lockwell/PC"));
  setFixedSize(kWidth, kHeight);
  prompt_->setTextFormat(Qt::PlainText);
  prompt_->setWordWrap(true);
  prompt_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  ok_->setDefault(true);
  // The field starts empty, so OK starts disabled; typing or SetAnswer enables it.
  ok_->setEnabled(false);
  // Focusing Cancel does not take the default role from OK.
  cancel_->setAutoDefault(false);
  DialogScale::Fit(*this);
  field_->setFocus();

  connect(field_, &QLineEdit::textChanged, this, &QuestionDialog::OnAnswerEdited);
  connect(ok_, &QPushButton::clicked, this, &QuestionDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void QuestionDialog::SetPrompt(const QString& text) {
  prompt_->setText(text);
  // A longer question than the template's two lines pushes the field down.
  DialogScale::GrowWrappedLabels(*this);
}

void QuestionDialog::SetAnswer(const QString& text) {
  // Calling OnAnswerEdited directly keeps answer_ and OK right even when textChanged is not
  // emitted.
  field_->setText(text);
  // setText reports no change when the text is already the field's.
  OnAnswerEdited(field_->text());
}

void QuestionDialog::accept() {
  answer_ = field_->text();
  // A refusal leaves answer_ holding the refused text and hands focus back to the field for
  // another try.
  if (check_ && !check_(this, answer_)) {
    field_->setFocus();
    return;
  }
  QDialog::accept();
}

void QuestionDialog::OnAnswerEdited(const QString& text) {
  answer_ = text;
  ok_->setEnabled(!answer_.isEmpty());
}

}  // namespace lockwell
