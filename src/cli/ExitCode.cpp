/*
 * Maps the errors that a failed operation collected to one exit status. It tests the kinds in a
 * fixed order, so a list holding several kinds gets the first match. The vault and file checks
 * each use their own module's id.
 */
#include "cli/ExitCode.h"

#include "app/Recovery.h"
#include "storage/DatabaseFile.h"
#include "vault/LockwellDatabase.h"

namespace lockwell {

int ExitCodeFor(const ErrorList& errors) {
  const int32_t vault = LockwellDatabase::ModuleId();
  const int32_t file = DatabaseFile::ModuleId();
  // A rejected passphrase and a passphrase given where none is needed both end as the
  // wrong-passphrase status.
  if (errors.Contains(vault, LockwellDatabase::kErrInvalidPassphrase) ||
      errors.Contains(vault, LockwellDatabase::kErrNoPassphraseNeeded)) {
    return kExitWrongPassphrase;
  }
  if (errors.Contains(file, DatabaseFile::kErrNoSuchFile)) return kExitFileMissing;
  if (errors.Contains(file, DatabaseFile::kErrInUse)) return kExitFileInUse;
  if (IsDamagedFileFailure(errors)) return kExitCorrupt;
  return kExitFailure;
}

}  // namespace lockwell
