// A crash at any moment of an account operation, or a disk that fills
// during it, leaves a database that opens with the same passphrase (or the
// new one, after a passphrase change) and holds exactly the accounts,
// categories and preferences from before the operation or from after it.
// Each operation, and the close with compaction after it, runs in a forked
// child that dies right before its n-th file-changing call, for every n
// until it finishes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "palmdb/CategoryConstants.h"
#include "storage/IoFaults.h"
#include "support/FileBytes.h"
#include "support/RecordFileCheck.h"
#include "support/TempDir.h"
#include "support/VaultFixture.h"
#include "support/VaultState.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"

namespace lockwell::testing {
namespace {

constexpr char kPassphrase[] = "old secret";
constexpr char kNewPassphrase[] = "new secret";

struct Operation {
  const char* name;
  bool changesPassphrase;
  std::function<bool(LockwellDatabase&, ErrorList&)> run;
};

bool AddAccount(LockwellDatabase& db, ErrorList& e) {
  LockwellRecord record(e, &db, true);
  return record.setTitle(e, "Added") && record.setField(e, 0, "Login:", "new") && db.insertSorted(e, record);
}

// As the command-line tool's edit does it: the rewrite and the move as one.
bool RetitleFirst(LockwellDatabase& db, ErrorList& e) {
  LockwellRecord record(&db);
  PalmDatabase::Transaction edit(db);
  return db.ReadNthInCategory(e, ALL_CATEGORIES, 0, record) && record.setTitle(e, "zzz moved to the end") &&
         record.MarkModified(e) && db.WriteRecord(e, record) && db.repositionRecord(e, record) &&
         edit.Commit(e);
}

const Operation kOperations[] = {
    {"add", false, AddAccount},
    {"edit that moves the account", false, RetitleFirst},
    {"delete", false,
     [](LockwellDatabase& db, ErrorList& e) { return db.DeleteNthInCategory(e, ALL_CATEGORIES, 2); }},
    {"delete a category with its accounts", false,
     [](LockwellDatabase& db, ErrorList& e) { return db.DeleteCategory(e, 1); }},
    {"passphrase change", true,
     [](LockwellDatabase& db, ErrorList& e) { return db.changePassphrase(e, SecureString(kNewPassphrase)); }},
    {"re-sort after a HotSync", false,
     [](LockwellDatabase& db, ErrorList& e) { return db.resortAfterHotSync(e); }},
};

class VaultCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VaultFixture fixture = VaultFixture::Generated(16, 3, kPassphrase, 4);
    fixture.pcOwned = true;
    std::string error;
    ASSERT_TRUE(fixture.Write(path_, error)) << error;
    start_ = ReadWhole(path_);
  }
  void Restart() {
    for (const std::string& name : dir_.Names()) std::filesystem::remove(dir_.File(name));
    WriteWhole(path_, start_);
  }
  // Runs the operation to its end on a fresh copy; the state it leads to.
  VaultState After(const Operation& op) {
    Restart();
    {
      ErrorList errors;
      LockwellDatabase db(errors, path_, SecureString(kPassphrase), false);
      EXPECT_TRUE(db.IsOpen()) << errors.Summary();
      EXPECT_TRUE(op.run(db, errors)) << errors.Summary();
    }
    return *ReadState(path_, op.changesPassphrase ? kNewPassphrase : kPassphrase);
  }
  // The state the file is in now, under either passphrase.
  std::optional<VaultState> Now(const Operation& op) {
    auto state = ReadState(path_, kPassphrase);
    if (!state && op.changesPassphrase) state = ReadState(path_, kNewPassphrase);
    return state;
  }

  TempDir dir_;
  std::string path_ = dir_.File("vault.lwdb");
  std::string start_;
};

TEST_F(VaultCrashTest, ACrashAnywhereLeavesTheAccountsFromBeforeOrAfter) {
  for (const Operation& op : kOperations) {
    const VaultState after = After(op);
    Restart();
    const VaultState before = *ReadState(path_, kPassphrase);
    ASSERT_NE(before, after) << op.name << " changes nothing";
    int crashes = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(op.name) + ": crash before changing call " + std::to_string(n));
      Restart();
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ErrorList errors;
        LockwellDatabase db(errors, path_, SecureString(kPassphrase), false);
        // The crash point counts from here: the open's own writes are
        // covered by the storage tests.
        ScopedCrashPoint crash(n);
        const bool done = db.IsOpen() && op.run(db, errors) && db.Finish(errors);
        if (!done) std::fprintf(stderr, "%s\n", errors.Summary().c_str());
        _exit(done ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_TRUE(RecordFileIsSound(ReadWhole(path_)));
      const auto now = Now(op);
      ASSERT_TRUE(now.has_value()) << "the file does not open";
      if (WEXITSTATUS(status) != ScopedCrashPoint::kCrashExitStatus) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(*now, after);
        break;
      }
      ++crashes;
      EXPECT_TRUE(*now == before || *now == after);
    }
    EXPECT_GT(crashes, 0) << op.name;
  }
}

TEST_F(VaultCrashTest, AFullDiskLeavesTheAccountsFromBeforeOrAfterAndSaysWhich) {
  for (const Operation& op : kOperations) {
    const VaultState after = After(op);
    Restart();
    const VaultState before = *ReadState(path_, kPassphrase);
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(op.name) + ": every write from " + std::to_string(n) + " on fails");
      Restart();
      bool done, fired;
      {
        ErrorList errors;
        LockwellDatabase db(errors, path_, SecureString(kPassphrase), false);
        ASSERT_TRUE(db.IsOpen()) << errors.Summary();
        ScopedIoFault full(IoOp::Write, n, ENOSPC, ScopedIoFault::kForever);
        done = op.run(db, errors);
        fired = full.Fired();
        ErrorList closing;
        db.Finish(closing);
      }
      EXPECT_TRUE(RecordFileIsSound(ReadWhole(path_)));
      const auto now = Now(op);
      ASSERT_TRUE(now.has_value()) << "the file does not open";
      EXPECT_EQ(*now, done ? after : before);
      if (!fired) break;
    }
  }
}

}  // namespace
}  // namespace lockwell::testing
