// check: the diagnosis of a database file.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "palmdb/PalmDatabase.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"

namespace lockwell {

int RunCheck(Session& session) {
  int code = kExitOk;
  // The open itself checks the record file: magic number, index, every
  // record's place and the header area.
  auto database = session.Open(session.Args().Positional().at(0), Session::Access::kReport, code);
  if (!database) return code;
  ErrorList errors;
  uint32_t all = 0;
  if (!database->GetRecordCount(errors, true, all)) return session.Fail(errors);
  std::vector<std::string> names;
  std::vector<uint32_t> numbers;
  if (!database->ListCategories(errors, names, numbers)) return session.Fail(errors);
  uint32_t faults = 0;
  uint32_t checked = 0;
  auto report = [&](uint32_t position, const std::string& what) {
    ++faults;
    std::printf("account at position %u: %s\n", position, what.c_str());
  };
  if (!database->CheckInvariants()) {
    ++faults;
    std::printf("the record index does not agree with the file\n");
  }
  for (uint32_t p = 0; p < all; ++p) {
    RecordPrefix prefix;
    if (!database->ReadPrefixAt(errors, p, prefix)) {
      report(p, std::string(session.Describe(errors).view()));
      errors.Clear();
      continue;
    }
    if (prefix.status == PalmDatabaseRecord::STATUS_DELETED) continue;
    ++checked;
    if (prefix.status > PalmDatabaseRecord::STATUS_NEW) report(p, "unknown status " + std::to_string(prefix.status));
    bool named = false;
    for (uint32_t n : numbers) named = named || n == prefix.category;
    if (!named) report(p, "category " + std::to_string(prefix.category) + " has no name");
    LockwellRecord record(database.get());
    if (!database->ReadRecordAt(errors, p, record)) {
      report(p, std::string(session.Describe(errors).view()));
      errors.Clear();
    }
  }
  if (faults != 0 && database->passphraseChangedOnHandheld()) {
    std::printf("the passphrase was changed on the handheld; accounts still under the old one fail their "
                "digest until a command other than check or info updates them\n");
  }
  std::printf("%u accounts checked, %u fault%s\n", checked, faults, faults == 1 ? "" : "s");
  return faults == 0 ? kExitOk : kExitCheckFailed;
}

}  // namespace lockwell
