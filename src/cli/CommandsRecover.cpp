// lockwell recover: what can stand in for a damaged database, and putting
// the chosen copy in its place.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Recovery.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "storage/DatabaseFile.h"
#include "vault/LockwellDatabase.h"

namespace lockwell {
namespace {

// One line on the database itself, read without changing a byte of it.
// False (with `code` set) when the database cannot be looked at at all.
bool DescribeDatabase(Session& session, const std::string& path, const SecureString& passphrase, int& code) {
  ErrorList errors;
  LockwellDatabase database(errors, path, passphrase, LockwellDatabase::OpenMode::kReadOnly);
  if (database.IsOpen() && !errors.HasErrors()) {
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
  } else if (IsDamagedFileFailure(errors)) {
    std::printf("%s is damaged: %s\n", path.c_str(), std::string(Session::ToShown(errors.Summary()).view()).c_str());
  } else if (kind == kExitWrongPassphrase) {
    std::printf("%s does not open with this passphrase\n", path.c_str());
  } else {
    std::printf("%s does not open: %s\n", path.c_str(), std::string(Session::ToShown(errors.Summary()).view()).c_str());
  }
  return true;
}

}  // namespace

int RunRecover(Session& session) {
  const std::string path = session.Args().Positional().at(0);
  long chosen = 0;
  if (session.Args().Has("restore")) {
    const std::string value = session.Args().Value("restore");
    char* end = nullptr;
    chosen = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || chosen < 1) {
      return session.Fail(kExitUsage, "--restore takes the number of a copy the listing shows");
    }
  }
  int code = kExitOk;
  SecureString passphrase;
  if (!session.Passphrase(passphrase, code)) return code;
  if (!DescribeDatabase(session, path, passphrase, code)) return code;

  const std::vector<RecoveryCandidate> candidates = FindRecoveryCandidates(path, passphrase);
  passphrase.wipe();
  if (candidates.empty()) {
    std::printf("No backup or recover copy beside it opens with this passphrase.\n");
    return chosen == 0 ? kExitOk : session.Fail(kExitFailure, "there is no copy to restore");
  }
  for (size_t i = 0; i < candidates.size(); ++i) {
    std::printf("%zu  %s\n   %s\n", i + 1, DescribeCandidate(candidates[i]).c_str(),
                candidates[i].companion.path.c_str());
  }
  if (chosen == 0) {
    std::printf("'lockwell recover DB --restore N' puts copy N in place of the database; the file it\n"
                "replaces is kept under a new name.\n");
    return kExitOk;
  }
  if (static_cast<size_t>(chosen) > candidates.size()) {
    return session.Fail(kExitUsage, "there is no copy " + std::to_string(chosen));
  }
  ErrorList errors;
  std::string keptAs;
  if (!RestoreCandidate(errors, path, candidates[chosen - 1], keptAs)) return session.Fail(errors);
  std::printf("Restored %s from %s.\n", path.c_str(), candidates[chosen - 1].companion.path.c_str());
  if (!keptAs.empty()) std::printf("The file it replaced is kept as %s.\n", keptAs.c_str());
  return kExitOk;
}

}  // namespace lockwell
