// The commands whose one change spans many records and the header area, run
// in a forked child that dies right before its n-th file-changing call, for
// every n until it finishes; then again with every write from the n-th on
// failing, as on a full disk.  The database afterwards opens and holds the
// accounts from before the command or from after it, never a mix, and a
// command that says it succeeded left the state after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Cli.h"
#include "cli/ExportCsv.h"
#include "cli/HandheldStyle.h"
#include "storage/IoFaults.h"
#include "support/FileBytes.h"
#include "support/RecordFileCheck.h"
#include "support/TempDir.h"
#include "support/VaultFixture.h"
#include "support/VaultState.h"

namespace lockwell::testing {
namespace {

struct Command {
  const char* name;
  // Writes the database (and whatever the command reads) into the folder.
  std::function<void(const TempDir&)> setup;
  std::vector<std::string> args;  // "DB", "CSV", "PW" and "OLD" stand for files of the folder
};

const Command kCommands[] = {
    {"import of three rows, one into a new category",
     [](const TempDir& dir) {
       VaultFixture fixture = VaultFixture::Generated(12, 3, "pw");
       fixture.pcOwned = true;
       std::string error;
       ASSERT_TRUE(fixture.Write(dir.File("db.lwdb"), error)) << error;
       WriteWhole(dir.File("in.csv"), std::string(kExportCsvHeader) +
                                          "Unfiled,Alpha,Login:,a,Pwd:,1,,,,,,,\n"
                                          "Travel,Mango,Login:,m,Pwd:,2,,,,,,,first of a new category\n"
                                          "Travel,Zulu,Login:,z,Pwd:,3,,,,,,,\n");
     },
     {"import", "DB", "CSV", "--passphrase-file", "PW"}},
    // The re-sort after a HotSync, the other housekeeping step, is a change
    // of its own (see the vault's crash test).
    {"passphrase update pass after a HotSync",
     [](const TempDir& dir) {
       BuildHandheldDatabase(dir.File("db.lwdb"), "pw",
                             {{"Bank", "b", "before", true, false},
                              {"Mail", "m", "", false, false},
                              {"Shop", "s", "before", true, false},
                              {"Zoo", "z", "before", true, false}});
       WriteWhole(dir.File("old"), "before\n");
     },
     {"ls", "DB", "--passphrase-file", "PW", "--old-passphrase-file", "OLD"}},
};

// Which parts of `now` differ from `before` and from `after`.
std::string Differences(const VaultState& now, const VaultState& before, const VaultState& after) {
  auto parts = [](const VaultState& a, const VaultState& b) {
    std::string text;
    if (a.accounts != b.accounts) text += " accounts";
    if (a.categories != b.categories) text += " categories";
    if (a.preferences != b.preferences) text += " preferences";
    if (a.passphraseChangedOnHandheld != b.passphraseChangedOnHandheld) text += " passphrase-marker";
    if (a.needsResort != b.needsResort) text += " re-sort-marker";
    return text;
  };
  return "differs from before in" + parts(now, before) + "; from after in" + parts(now, after);
}

// The full disk a child arms, so that it can tell when its command ended
// without meeting it.
ScopedIoFault* armedFault = nullptr;
constexpr int kFaultNeverFired = 99;

class CommandCrashTest : public ::testing::Test {
 protected:
  void Prepare(const Command& command) {
    for (const std::string& name : dir_.Names()) std::filesystem::remove(dir_.File(name));
    WriteWhole(dir_.File("pw"), "pw\n");
    command.setup(dir_);
    start_ = ReadWhole(Db());
    args_.clear();
    for (const std::string& arg : command.args) {
      if (arg == "DB")
        args_.push_back(Db());
      else if (arg == "CSV")
        args_.push_back(dir_.File("in.csv"));
      else if (arg == "PW")
        args_.push_back(dir_.File("pw"));
      else if (arg == "OLD")
        args_.push_back(dir_.File("old"));
      else
        args_.push_back(arg);
    }
  }
  // The database as the setup left it, without companions.
  void Restart() {
    for (const std::string& name : dir_.Names())
      if (name.rfind("db.lwdb", 0) == 0) std::filesystem::remove(dir_.File(name));
    WriteWhole(Db(), start_);
  }
  // Sets the command up and runs it once to its end: the states before and
  // after it, which every interrupted run must leave one of.
  std::pair<VaultState, VaultState> BeforeAndAfter(const Command& command) {
    Prepare(command);
    const VaultState before = *ReadState(Db(), "pw");
    EXPECT_EQ(RunInChild([] {}), 0) << command.name;
    const VaultState after = *ReadState(Db(), "pw");
    EXPECT_NE(before, after) << command.name << " changes nothing";
    return {before, after};
  }
  // Runs the command in a child; `arm` runs in the child first.  The exit
  // status, or -1 when the child did not exit.
  int RunInChild(const std::function<void()>& arm) {
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      std::vector<std::string> words = args_;
      words.insert(words.begin(), "lockwell");
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      arm();
      const int status = lockwell::RunCli(static_cast<int>(words.size()), argv.data());
      if (armedFault != nullptr && !armedFault->Fired()) _exit(kFaultNeverFired);
      _exit(status);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  std::string Db() const { return dir_.File("db.lwdb"); }

  TempDir dir_;
  std::string start_;
  std::vector<std::string> args_;
};

TEST_F(CommandCrashTest, ACrashAnywhereLeavesTheAccountsFromBeforeOrAfter) {
  for (const Command& command : kCommands) {
    const auto [before, after] = BeforeAndAfter(command);
    int crashes = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(command.name) + ": crash before changing call " + std::to_string(n));
      Restart();
      const int code = RunInChild([n] { new ScopedCrashPoint(n); });
      EXPECT_TRUE(RecordFileIsSound(ReadWhole(Db())));
      const auto now = ReadState(Db(), "pw");
      ASSERT_TRUE(now.has_value()) << "the file does not open";
      if (code != ScopedCrashPoint::kCrashExitStatus) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(*now, after);
        break;
      }
      ++crashes;
      EXPECT_TRUE(*now == before || *now == after) << Differences(*now, before, after);
    }
    EXPECT_GT(crashes, 3) << command.name;
  }
}

TEST_F(CommandCrashTest, AFullDiskLeavesTheAccountsFromBeforeOrAfterAndFailsUnlessAfter) {
  for (const Command& command : kCommands) {
    const auto [before, after] = BeforeAndAfter(command);
    int failures = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(command.name) + ": every write from " + std::to_string(n) + " on fails");
      Restart();
      const int code = RunInChild(
          [n] { armedFault = new ScopedIoFault(IoOp::Write, n, ENOSPC, ScopedIoFault::kForever); });
      EXPECT_TRUE(RecordFileIsSound(ReadWhole(Db())));
      const auto now = ReadState(Db(), "pw");
      ASSERT_TRUE(now.has_value()) << "the file does not open";
      if (code == kFaultNeverFired) {
        // Past the command's last write: it ran as on a disk with room.
        EXPECT_EQ(*now, after);
        break;
      }
      EXPECT_TRUE(*now == before || *now == after);
      // A success is only claimed for the state after; a failure may come
      // after the change was made (its close could not compact), never
      // with a change half made.
      if (code == 0) {
        EXPECT_EQ(*now, after);
      } else {
        ++failures;
      }
    }
    EXPECT_GT(failures, 3) << command.name;
  }
}

}  // namespace
}  // namespace lockwell::testing
