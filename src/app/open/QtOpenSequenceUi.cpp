/*
 * Carries out the open sequence's user-facing steps with Qt widgets. Errors, the old-passphrase
 * conflict question and plain notices all go through the Prompter, with the owner widget given at
 * construction as their parent. The Please Wait window is held by a unique pointer, so at most one
 * exists at a time, and ending the wait destroys it.
 */
#include "app/open/QtOpenSequenceUi.h"

#include "hotsync/ui/PleaseWaitWindow.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/ErrorDialog.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/Prompter.h"
#include "vault/ui/ConflictDialog.h"

namespace lockwell {

QtOpenSequenceUi::QtOpenSequenceUi(Prompter& prompter, QWidget* owner) : prompter_(prompter), owner_(owner) {}

QtOpenSequenceUi::~QtOpenSequenceUi() = default;

void QtOpenSequenceUi::ShowErrors(const ErrorList& errors) {
  lockwell::ShowErrors(prompter_, owner_, errors);
}

void QtOpenSequenceUi::BeginPleaseWait(const std::string& text) {
  // The previous window is destroyed before the new one is built, so two wait windows never exist
  // at once.
  wait_.reset();
  wait_ = std::make_unique<PleaseWaitWindow>(Cp1252::ToQString(text), owner_);
}

void QtOpenSequenceUi::EndPleaseWait() { wait_.reset(); }

OpenSequenceUi::ConflictChoice QtOpenSequenceUi::AskOldPassphrase(SecureString& oldPassphrase) {
  switch (ConflictDialog::Ask(prompter_, owner_, oldPassphrase)) {
    case ConflictDialog::Choice::kRetry:
      return ConflictChoice::kRetry;
    case ConflictDialog::Choice::kDelete:
      return ConflictChoice::kDelete;
    case ConflictDialog::Choice::kCancel:
      break;
  }
  // A cancelled dialog, or any value the switch does not list, answers kCancel.
  return ConflictChoice::kCancel;
}

void QtOpenSequenceUi::Notice(const std::string& caption, const std::string& text) {
  prompter_.Message(owner_, Cp1252::ToQString(caption), FileNameText::ShowMessage(text),
                    Prompter::Buttons::Ok);
}

}  // namespace lockwell
