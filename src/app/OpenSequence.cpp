/*
 * Opens a database and runs its post-HotSync housekeeping, with every question and notice going
 * through OpenSequenceUi. Run calls Attempt, which builds the database and, on failure, adds a
 * plain-words explanation through Explain. Housekeeping then runs UpdatePassphrase and, only if
 * that finishes, Resort. UpdatePassphrase walks the All view inside one transaction and passes
 * each record that fails its digest to ResolveConflict, which shares oldPassphrase_ and the loop
 * index with it.
 */
#include "app/OpenSequence.h"

#include "app/AppModule.h"
#include "palmdb/CategoryConstants.h"
#include "palmdb/PalmDatabase.h"
#include "storage/DatabaseFile.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"
#include "vault/RecordModule.h"

namespace lockwell {
namespace {

// Ends the Please Wait text on every way out of a step.
class PleaseWait {
 public:
  // The text is shown here and ended in the destructor, so early returns and breaks still close
  // it.
  PleaseWait(OpenSequenceUi& ui, const char* text) : ui_(ui) { ui_.BeginPleaseWait(text); }
  ~PleaseWait() { ui_.EndPleaseWait(); }
  PleaseWait(const PleaseWait&) = delete;
  PleaseWait& operator=(const PleaseWait&) = delete;

 private:
  OpenSequenceUi& ui_;
};

bool IsDigestFailure(const ErrorList& errors) {
  return errors.Contains(RecordModuleId(), RECORD_DIGEST_INCORRECT);
}

}  // namespace

void OpenSequence::Explain(ErrorList& errors) {
  const int32_t file = DatabaseFile::ModuleId();
  const char* text = nullptr;
  // Checked in this order, so a list holding both kErrNoSuchFile and kErrOpen gets only the
  // not-exist text.
  if (errors.Contains(file, DatabaseFile::kErrNoSuchFile)) {
    text = kNotExist;
  } else if (errors.Contains(file, DatabaseFile::kErrInUse)) {
    text = kInUse;
  } else if (errors.Contains(file, DatabaseFile::kErrOpen)) {
    text = kCouldNotOpen;
  }
  if (text != nullptr) errors.Append(AppModuleId(), APP_OPEN_EXPLANATION, text);
}

std::unique_ptr<LockwellDatabase> OpenSequence::Attempt(ErrorList& errors, const std::string& path,
                                                        std::string_view passphrase, bool readOnly) {
  if (path.empty()) {
    errors.Append(AppModuleId(), APP_PALM_USER_NOT_FOUND, kPalmUserNotFound);
    return nullptr;
  }
  auto database = std::make_unique<LockwellDatabase>(
      errors, path, SecureString(passphrase),
      readOnly ? LockwellDatabase::OpenMode::kReadOnly : LockwellDatabase::OpenMode::kReadWrite);
  if (!errors.HasErrors() && database->IsOpen()) return database;
  database.reset();
  Explain(errors);
  return nullptr;
}

OpenSequence::Outcome OpenSequence::Housekeeping(LockwellDatabase& database) {
  Outcome outcome = UpdatePassphrase(database);
  // A failed or cancelled passphrase update skips the re-sort.
  if (outcome != Outcome::kDone) return outcome;
  return Resort(database);
}

OpenSequence::Outcome OpenSequence::UpdatePassphrase(LockwellDatabase& database) {
  if (!database.passphraseChangedOnHandheld()) return Outcome::kDone;
  PleaseWait wait(ui_, kUpdatingPassphrase);
  // The whole pass, the marker's clearing included, reaches the file as one
  // change; a cancelled pass leaves the file as it was.
  PalmDatabase::Transaction pass(database);
  ErrorList errors;
  uint32_t count = 0;
  if (!database.GetRecordCount(errors, false, count)) {
    ui_.ShowErrors(errors);
    return Outcome::kFailed;
  }
  // Cleared so that the first conflict is tried with an empty old passphrase rather than one left
  // from an earlier pass; it is wiped again after the walk.
  oldPassphrase_.wipe();
  bool conflicts = false;
  Outcome outcome = Outcome::kDone;
  for (uint32_t i = 0; i < count; ++i) {
    errors.Clear();
    LockwellRecord record(&database);
    if (database.ReadNthInCategory(errors, ALL_CATEGORIES, i, record)) continue;
    // The index can pass the last record once deletes have shrunk the view below `count`, which
    // was taken before the walk; that ends the walk.
    if (errors.Contains(PalmDatabase::ModuleId(), PalmDatabase::kErrNotFound)) break;
    // Any other read failure is shown, the record is skipped, and the pass still commits.
    if (!IsDigestFailure(errors)) {
      ui_.ShowErrors(errors);
      continue;
    }
    conflicts = true;
    errors.Clear();
    outcome = ResolveConflict(database, errors, i);
    if (outcome != Outcome::kDone) break;
  }
  oldPassphrase_.wipe();
  // A cancelled pass keeps the marker, so the next open asks again for the
  // records still under the old passphrase.
  if (outcome == Outcome::kCancelled) return outcome;
  errors.Clear();
  // The marker is cleared even when no record conflicted; a failure in clearing or committing
  // makes the whole update kFailed.
  if (!database.clearPassphraseChangedFlag(errors) || !pass.Commit(errors)) {
    ui_.ShowErrors(errors);
    return Outcome::kFailed;
  }
  if (conflicts) ui_.Notice(kConflictsResolvedCaption, kConflictsResolved);
  return Outcome::kDone;
}

OpenSequence::Outcome OpenSequence::ResolveConflict(LockwellDatabase& database, ErrorList& errors,
                                                    uint32_t& i) {
  LockwellRecord record(&database);
  for (;;) {
    // Tries the passphrase last learnt in this pass, so later conflicts under the same old
    // passphrase need no question.
    record.setAlternatePassphrase(errors, oldPassphrase_);
    const bool read = database.ReadNthInCategory(errors, ALL_CATEGORIES, i, record);
    // Leaves on success, or on a failure other than the digest; such a failure is only shown, and
    // the walk goes on.
    if (read || !IsDigestFailure(errors)) {
      if (!errors.HasErrors()) {
        // Marking the text changed makes the write encrypt the body afresh
        // under the current passphrase; without it the old body would be
        // written back byte for byte and stay unreadable.
        record.MarkModified(errors);
        record.setPlaintextChanged(true);
        database.WriteRecord(errors, record);
      }
      if (errors.HasErrors()) ui_.ShowErrors(errors);
      return Outcome::kDone;
    }
    errors.Clear();
    SecureString typed;
    const OpenSequenceUi::ConflictChoice choice = ui_.AskOldPassphrase(typed);
    if (choice == OpenSequenceUi::ConflictChoice::kCancel) return Outcome::kCancelled;
    if (choice == OpenSequenceUi::ConflictChoice::kDelete) {
      // Declining the confirmation retries the same record and asks again.
      if (!ui_.ConfirmDelete()) continue;
      if (!database.DeleteNthInCategory(errors, ALL_CATEGORIES, i)) ui_.ShowErrors(errors);
      // With i = 5 the delete leaves i = 4, and the caller's ++i reads index 5 again, now the next
      // record; with i = 0 the wrap to the largest value comes back to 0.
      --i;  // the record that moved into place i comes next (wraps, then the loop adds one)
      return Outcome::kDone;
    }
    // The next round rereads the same record with the typed passphrase.
    oldPassphrase_ = std::move(typed);
  }
}

OpenSequence::Outcome OpenSequence::Resort(LockwellDatabase& database) {
  // Without the re-sort flag nothing happens and no Please Wait text appears.
  if (!database.needsResort()) return Outcome::kDone;
  PleaseWait wait(ui_, kResorting);
  ErrorList errors;
  if (!database.resortAfterHotSync(errors)) {
    ui_.ShowErrors(errors);
    return Outcome::kFailed;
  }
  return Outcome::kDone;
}

std::unique_ptr<LockwellDatabase> OpenSequence::Run(const std::string& path, std::string_view passphrase,
                                                    Outcome& outcome) {
  ErrorList errors;
  std::unique_ptr<LockwellDatabase> database = Attempt(errors, path, passphrase);
  if (!database) {
    ui_.ShowErrors(errors);
    outcome = Outcome::kFailed;
    return nullptr;
  }
  // An open that succeeded with a warning shows it and goes on to housekeeping.
  if (errors.IsWarning()) ui_.ShowErrors(errors);
  outcome = Housekeeping(*database);
  // The database is destroyed here when housekeeping did not finish, and `outcome` tells the
  // caller why.
  if (outcome != Outcome::kDone) return nullptr;
  return database;
}

}  // namespace lockwell
