/*
 * Asks the recovery questions for one open attempt and performs the restore the user chooses.
 * OfferForDamaged walks the candidates in the order FindRecoveryCandidates returns them and
 * restores the first one the user accepts. AskAboutLeftOver only returns the accepted candidate;
 * the caller must close the database and then call Restore. Every question and notice goes through
 * the Prompter with the owner widget, and restore failures are shown through the OpenSequenceUi.
 */
#include "app/open/RecoveryOffer.h"

#include "app/OpenSequenceUi.h"

namespace lockwell {
namespace {

// Returns the text after the last '/'; with no slash, npos + 1 wraps to 0 and the whole path comes
// back, so "a.pdb" stays "a.pdb".
std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

RecoveryOffer::RecoveryOffer(Prompter& prompter, QWidget* owner, OpenSequenceUi& ui)
    : prompter_(prompter), owner_(owner), ui_(ui) {}

bool RecoveryOffer::Ask(const char* caption, const std::string& text, Prompter::Buttons buttons) {
  // Paths are shown as the file system has them (UTF-8).
  return prompter_.Message(owner_, QString::fromUtf8(caption), QString::fromUtf8(text.c_str()), buttons) ==
         Prompter::Answer::Yes;
}

bool RecoveryOffer::OfferForDamaged(const std::string& path, const SecureString& passphrase) {
  const std::vector<RecoveryCandidate> candidates = FindRecoveryCandidates(path, passphrase);
  for (const RecoveryCandidate& candidate : candidates) {
    const std::string text =
        "The database " + FileName(path) + " is damaged and cannot be opened.  Beside it lies " +
        DescribeCandidate(candidate) + ", which opens with your passphrase:\n" + candidate.companion.path +
        "\n\nDo you want to put that copy in place of the damaged database?  The damaged file is kept under "
        "a new name; nothing is deleted.";
    // The first accepted copy ends the loop whether its restore succeeds or not, so a failed
    // restore does not go on to offer the next copy.
    if (Ask(kRestoreCaption, text, Prompter::Buttons::YesNo)) return Restore(path, candidate, kDamagedSuffix);
  }
  return false;
}

const RecoveryCandidate* RecoveryOffer::AskAboutLeftOver(const std::vector<RecoveryCandidate>& leftOver) {
  for (const RecoveryCandidate& candidate : leftOver) {
    const std::string text =
        "A run of Lockwell/PC that did not end normally, or that could not write all its changes, left " +
        DescribeCandidate(candidate) + " beside this database:\n" + candidate.companion.path +
        "\n\nThe database you opened is kept as it is unless you choose otherwise.  Do you want to put the "
        "recover copy in place of it?  The database as it is now is kept under a new name.";
    // The returned pointer points into `leftOver`, so it is valid only while the caller's vector
    // lives.
    if (Ask(kLeftOverCaption, text, Prompter::Buttons::YesNoDefaultNo)) return &candidate;
  }
  return nullptr;
}

bool RecoveryOffer::Restore(const std::string& path, const RecoveryCandidate& candidate,
                            const char* keptSuffix) {
  ErrorList errors;
  std::string keptAs;
  if (!RestoreCompanion(errors, path, candidate.companion, keptSuffix, keptAs)) {
    ui_.ShowErrors(errors);
    return false;
  }
  std::string text = "The database was restored from " + DescribeCandidate(candidate) + ".";
  // When RestoreCompanion leaves keptAs empty, the sentence naming the kept file is left out.
  if (!keptAs.empty()) text += "  The file it replaced is kept as " + keptAs + ".";
  prompter_.Message(owner_, QString::fromUtf8(kRestoredCaption), QString::fromUtf8(text.c_str()),
                    Prompter::Buttons::Ok);
  return true;
}

}  // namespace lockwell
