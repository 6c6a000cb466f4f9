// The window's side of recovery: offering the copies that can replace a
// damaged database, and telling the user about a recover copy that a run
// which did not end normally left beside a database that opens fine.
//
// Every question is a Yes/No message box: no copy is ever put in place
// unless the user chooses it, and the file it replaces is kept under a new
// name.  Enter answers Yes for a damaged database (it cannot be opened
// anyway) and No for a database that opens fine.
#pragma once

#include <string>
#include <vector>

#include "app/Recovery.h"
#include "platform/ui/Prompter.h"

class QWidget;

namespace lockwell {

class OpenSequenceUi;

class RecoveryOffer {
 public:
  static constexpr const char* kRestoreCaption = "Restore Database";
  static constexpr const char* kRestoredCaption = "Database Restored";
  static constexpr const char* kLeftOverCaption = "Recover Copy Found";

  RecoveryOffer(Prompter& prompter, QWidget* owner, OpenSequenceUi& ui);

  // The database at `path` was refused as damaged: offers the copies beside
  // it that open with `passphrase`, newest first.  True when one was put in
  // place (and the user told so); false when there was none, the user
  // declined them all, or the restore failed (its errors shown).
  bool OfferForDamaged(const std::string& path, const SecureString& passphrase);

  // Reports each of `leftOver` (the recover copies earlier runs left, found
  // before the open made one of its own) and asks whether to put it in
  // place of the database just opened.  The chosen one, if any, comes back.
  const RecoveryCandidate* AskAboutLeftOver(const std::vector<RecoveryCandidate>& leftOver);
  // Puts `candidate` in place of the (closed) database, keeping the file it
  // replaces with `keptSuffix` (kDamagedSuffix or kReplacedSuffix), and
  // tells the user; false with the errors shown.
  bool Restore(const std::string& path, const RecoveryCandidate& candidate, const char* keptSuffix);

 private:
  bool Ask(const char* caption, const std::string& text, Prompter::Buttons buttons);

  Prompter& prompter_;
  QWidget* owner_;
  OpenSequenceUi& ui_;
};

}  // namespace lockwell
