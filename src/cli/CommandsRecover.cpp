// lockwell recover: what can stand in for a damaged database, and putting
// the chosen copy in its place.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Recovery.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "storage/Companions.h"
#include "storage/FileOps.h"
#include "vault/LockwellDatabase.h"

namespace lockwell {
namespace {

// One line on the database itself, read without changing a byte of it;
// `opens` tells whether it opens with the passphrase.  False (with `code`
// set) when the database cannot be looked at at all.
bool DescribeDatabase(Session& session, const std::string& path, const SecureString& passphrase, bool& opens,
                      int& code) {
  ErrorList errors;
  LockwellDatabase database(errors, path, passphrase, LockwellDatabase::OpenMode::kReadOnly);
  opens = database.IsOpen() && !errors.HasErrors();
  if (opens) {
    uint32_t accounts = 0;
    database.GetRecordCount(errors, false, accounts);
    std::printf("%s opens: %u accounts\n", path.c_str(), accounts);
    return true;
  }
  const int kind = ExitCodeFor(errors);
  if (kind == kExitFileInUse) {
    code = session.Fail(errors);
    return false;
  }
  if (kind == kExitFileMissing) {
    std::printf("%s does not exist\n", path.c_str());
  } else if (kind == kExitWrongPassphrase) {
    std::printf("%s does not open with this passphrase\n", path.c_str());
  } else {
    std::printf("%s %s: %s\n", path.c_str(), IsDamagedFileFailure(errors) ? "is damaged" : "does not open",
                session.Describe(errors).c_str());
  }
  return true;
}

}  // namespace

int RunRecover(Session& session) {
  const std::string path = session.Args().Positional().at(0);
  const std::string restore = session.Args().Value("restore");
  int code = kExitOk;
  SecureString passphrase;
  if (!session.Passphrase(passphrase, code)) return code;
  bool opens = false;
  if (!DescribeDatabase(session, path, passphrase, opens, code)) return code;

  const std::vector<RecoveryCandidate> candidates = FindRecoveryCandidates(path, passphrase);
  passphrase.wipe();
  if (candidates.empty()) {
    std::printf("No backup or recover copy beside it opens with this passphrase.\n");
    return restore.empty() ? kExitOk : session.Fail(kExitFailure, "there is no copy to restore");
  }
  for (size_t i = 0; i < candidates.size(); ++i) {
    std::printf("%zu  %s\n   %s\n", i + 1, DescribeCandidate(candidates[i]).c_str(),
                candidates[i].companion.path.c_str());
  }
  if (restore.empty()) {
    std::printf(
        "'lockwell recover DB --restore N' (or the copy's path) puts that copy in place of the\n"
        "database; the file it replaces is kept under a new name.\n");
    return kExitOk;
  }
  // A number of this listing, or a path, which stays right should the
  // listing have changed since the user read it.
  const RecoveryCandidate* chosen = nullptr;
  char* end = nullptr;
  const long number = std::strtol(restore.c_str(), &end, 10);
  if (*end == '\0' && number >= 1 && static_cast<size_t>(number) <= candidates.size()) {
    chosen = &candidates[number - 1];
  } else if (std::string real; RealPath(restore, real)) {
    for (const RecoveryCandidate& candidate : candidates)
      if (candidate.companion.path == real) chosen = &candidate;
  }
  if (chosen == nullptr) return session.Fail(kExitUsage, "--restore: no copy " + restore + " in the listing");
  ErrorList errors;
  std::string keptAs;
  if (!RestoreCompanion(errors, path, chosen->companion, opens ? kReplacedSuffix : kDamagedSuffix, keptAs))
    return session.Fail(errors);
  std::printf("Restored %s from %s.\n", path.c_str(), chosen->companion.path.c_str());
  if (!keptAs.empty()) std::printf("The file it replaced is kept as %s.\n", keptAs.c_str());
  return kExitOk;
}

}  // namespace lockwell
