#include "app/Recovery.h"

#include <ctime>

#include "palmdb/PalmDatabase.h"
#include "palmdb/PalmDatabaseRecord.h"
#include "storage/DatabaseFile.h"
#include "vault/LockwellDatabase.h"

namespace lockwell {
namespace {

// Opens the copy read-only and counts the accounts a user would see (from
// the index the open read; no account is decrypted); false when it does not
// open with the passphrase.  The open itself checks the record file's
// structure, the header and every record's place.
bool CountAccounts(const std::string& path, const SecureString& passphrase, uint32_t& accounts) {
  ErrorList errors;
  LockwellDatabase database(errors, path, passphrase, LockwellDatabase::OpenMode::kReadOnly);
  return database.IsOpen() && !errors.HasErrors() && database.GetRecordCount(errors, false, accounts);
}

}  // namespace

bool IsDamagedFileFailure(const ErrorList& errors) {
  const int32_t file = DatabaseFile::ModuleId();
  const int32_t palm = PalmDatabase::ModuleId();
  // A read that comes up short at open is a file cut short; so is a record
  // too short for the prefix every record starts with.
  return errors.Contains(file, DatabaseFile::kErrCorrupt) || errors.Contains(file, DatabaseFile::kErrRead) ||
         errors.Contains(file, DatabaseFile::kErrBadMagic) ||
         errors.Contains(file, DatabaseFile::kErrHeaderSize) ||
         errors.Contains(palm, PalmDatabase::kErrHeaderSize) ||
         errors.Contains(palm, PalmDatabase::kErrHeaderTooSmall) ||
         errors.Contains(PalmDatabaseRecord::ModuleId(), PalmDatabaseRecord::kErrShortRecord);
}

std::vector<RecoveryCandidate> FindRecoveryCandidates(const std::string& path, const SecureString& passphrase,
                                                      bool recoverCopiesOnly) {
  std::vector<RecoveryCandidate> candidates;
  for (Companion& companion : FindCompanions(path)) {
    if (recoverCopiesOnly && companion.kind != Companion::Kind::kRecoverCopy) continue;
    RecoveryCandidate candidate{std::move(companion)};
    if (CountAccounts(candidate.companion.path, passphrase, candidate.accounts))
      candidates.push_back(std::move(candidate));
  }
  return candidates;
}

std::string DescribeCandidate(const RecoveryCandidate& candidate) {
  const std::time_t when = static_cast<std::time_t>(candidate.companion.modified);
  std::tm local{};
  char date[32] = "an unknown date";
  if (localtime_r(&when, &local) != nullptr) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
  const char* kind =
      candidate.companion.kind == Companion::Kind::kBackup ? "the backup copy" : "the recover copy";
  return std::string(kind) + " of " + date + ", " + std::to_string(candidate.accounts) +
         (candidate.accounts == 1 ? " account" : " accounts");
}

}  // namespace lockwell
