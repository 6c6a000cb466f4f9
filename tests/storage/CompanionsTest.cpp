// Finding the copies that can stand in for a database, and putting one in
// its place: the file it replaces is kept, a link to the database stays a
// link, a file someone else holds is left alone, and a crash at any moment
// leaves the database either as it was or restored.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "DatabaseFileFixture.h"
#include "storage/Companions.h"
#include "storage/IoFaults.h"
#include "storage/LockedFile.h"

namespace lockwell {
namespace {

using namespace lockwell::testing;

class CompanionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDatabase(path_, {"one", "two"});
    MakeDatabase(recover_, {"one", "two", "three"});
    MakeDatabase(path_ + ".bak", {"one"});
    good_ = ReadWhole(recover_);
    // The database itself is damaged: a compaction died with its magic zeroed.
    CorruptWord(path_, 0, 0);
    damaged_ = ReadWhole(path_);
  }
  Companion RecoverCopy() const { return {Companion::Kind::kRecoverCopy, recover_}; }
  // The names of the files in the folder that end in `suffix`.
  std::vector<std::string> Ending(const std::string& suffix) const {
    std::vector<std::string> found;
    for (const std::string& name : dir_.Names())
      if (name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        found.push_back(name);
    return found;
  }

  TempDir dir_;
  std::string path_ = dir_.File("db.lwdb");
  // Two numeric fields sit between the database name and ".recover". The decoys in the next test
  // show that one field or a non-numeric field does not qualify.
  std::string recover_ = dir_.File("db.lwdb.1700000000.42.recover");
  std::string good_;
  std::string damaged_;
};

TEST_F(CompanionsTest, FindsTheBakAndTheRecoverCopiesNewestFirstAndNothingElse) {
  // Names that only look alike, another database's copies, a temporary and
  // a link are not companions of db.lwdb.
  for (const char* name : {"db.lwdb.1.recover", "db.lwdb.x.2.recover", "db.lwdb.1.2.recover.old",
                           "other.lwdb.bak", "db.lwdbx.1.2.recover", "db.lwdb.12.new"})
    WriteWhole(dir_.File(name), "x");
  // A link with a valid companion name is still not listed.
  ASSERT_EQ(symlink(recover_.c_str(), dir_.File("db.lwdb.3.4.recover").c_str()), 0);
  // The .bak is made two hours older, so newest-first order puts the recover copy before it.
  std::filesystem::last_write_time(path_ + ".bak",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  const std::vector<Companion> found = FindCompanions(path_);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].path, recover_);
  EXPECT_EQ(found[0].kind, Companion::Kind::kRecoverCopy);
  EXPECT_EQ(found[1].path, path_ + ".bak");
  EXPECT_EQ(found[1].kind, Companion::Kind::kBackup);
  EXPECT_GT(found[0].modified, found[1].modified);
  // Reached through a link to the database, the companions of the real file.
  const std::string link = dir_.File("elsewhere.lwdb");
  ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
  EXPECT_EQ(FindCompanions(link).size(), 2u);
}

TEST_F(CompanionsTest, RestoreKeepsTheDamagedFileAndMovesTheRecoverCopyInPlace) {
  ::chmod(path_.c_str(), 0640);
  ErrorList errors;
  std::string keptAs;
  ASSERT_TRUE(RestoreCompanion(errors, path_, RecoverCopy(), kDamagedSuffix, keptAs)) << errors.Summary();
  EXPECT_TRUE(SameBytes(ReadWhole(path_), good_));
  ASSERT_FALSE(keptAs.empty());
  EXPECT_TRUE(SameBytes(ReadWhole(keptAs), damaged_));
  EXPECT_EQ(Ending(".damaged").size(), 1u);
  // A recover copy is moved into place, while the .bak below is left where it was.
  EXPECT_FALSE(std::filesystem::exists(recover_)) << "the recover copy is the database now";
  EXPECT_TRUE(std::filesystem::exists(path_ + ".bak"));
  // No temporary ending in ".new" is left behind.
  EXPECT_TRUE(Ending(".new").empty());
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Restoring a backup copies it, so the .bak keeps its bytes. Writing through the link updates
// db.lwdb while the link itself stays a link. The kept file lands beside the real file.
TEST_F(CompanionsTest, RestoringTheBakKeepsItAndALinkedDatabaseStaysALink) {
  const std::string link = dir_.File("link.lwdb");
  ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
  const std::string bak = ReadWhole(path_ + ".bak");
  ErrorList errors;
  std::string keptAs;
  ASSERT_TRUE(
      RestoreCompanion(errors, link, {Companion::Kind::kBackup, path_ + ".bak"}, kReplacedSuffix, keptAs))
      << errors.Summary();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(SameBytes(ReadWhole(path_), bak));
  EXPECT_TRUE(SameBytes(ReadWhole(path_ + ".bak"), bak));
  EXPECT_TRUE(SameBytes(ReadWhole(keptAs), damaged_));
  EXPECT_EQ(std::filesystem::path(keptAs).parent_path(), std::filesystem::path(path_).parent_path());
  EXPECT_EQ(Ending(".replaced").size(), 1u);
}

TEST_F(CompanionsTest, AMissingDatabaseIsRestoredWithNothingToKeep) {
  std::filesystem::remove(path_);
  ErrorList errors;
  // Preset so the test sees that keptAs is cleared when there was nothing to keep.
  std::string keptAs = "stale";
  ASSERT_TRUE(RestoreCompanion(errors, path_, RecoverCopy(), kDamagedSuffix, keptAs)) << errors.Summary();
  EXPECT_TRUE(keptAs.empty());
  EXPECT_TRUE(SameBytes(ReadWhole(path_), good_));
}

// Every row must fail with its error code and leave everything as found: keptAs empty, the
// database still damaged, the dangling link intact, and the folder listing unchanged.
TEST_F(CompanionsTest, NothingChangesWhenTheRestoreCannotBeDone) {
  WriteWhole(dir_.File("db.lwdb.5.6.recover"), "not a database at all");
  ASSERT_EQ(symlink(recover_.c_str(), dir_.File("db.lwdb.8.9.recover").c_str()), 0);
  const std::string dangling = dir_.File("dangling.lwdb");
  ASSERT_EQ(symlink(dir_.File("nowhere.lwdb").c_str(), dangling.c_str()), 0);
  const struct Case {
    const char* name;
    std::string database;
    Companion companion;
    bool holdDatabase;
    IoOp failing;  // IoOp::Open: no call fails
    uint32_t code;
  } cases[] = {
      {"database held by another opener", path_, RecoverCopy(), true, IoOp::Open, DatabaseFile::kErrInUse},
      {"copy is not a database",
       path_,
       {Companion::Kind::kRecoverCopy, dir_.File("db.lwdb.5.6.recover")},
       false,
       IoOp::Open,
       DatabaseFile::kErrBadMagic},
      {"copy is gone",
       path_,
       {Companion::Kind::kRecoverCopy, dir_.File("db.lwdb.7.8.recover")},
       false,
       IoOp::Open,
       DatabaseFile::kErrRead},
      {"copy is a link put where a copy was listed",
       path_,
       {Companion::Kind::kRecoverCopy, dir_.File("db.lwdb.8.9.recover")},
       false,
       IoOp::Open,
       DatabaseFile::kErrRead},
      {"link to a database that does not exist", dangling, RecoverCopy(), false, IoOp::Open,
       DatabaseFile::kErrOpen},
      {"the new file cannot be flushed", path_, RecoverCopy(), false, IoOp::Sync, DatabaseFile::kErrWrite},
      {"the new file cannot take the name", path_, RecoverCopy(), false, IoOp::Rename,
       DatabaseFile::kErrWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> names = dir_.Names();
    LockedFile holder;
    if (c.holdDatabase) {
      // A read-only LockedFile on the database makes it in use for the restore.
      ASSERT_TRUE(holder.Open(path_, LockedFile::Mode::kReadOnly));
    }
    ErrorList errors;
    std::string keptAs;
    {
      // The new file's flush (the third, after the kept copy and its
      // folder), or the rename that would make the restore stand.
      std::optional<ScopedIoFault> fault;
      // The optional leaves rows marked IoOp::Open without a fault. The enclosing block removes
      // the fault before the checks read any files. Each injected failure reports ENOSPC.
      if (c.failing != IoOp::Open) fault.emplace(c.failing, c.failing == IoOp::Sync ? 3 : 1, ENOSPC);
      EXPECT_FALSE(RestoreCompanion(errors, c.database, c.companion, kDamagedSuffix, keptAs));
    }
    EXPECT_TRUE(errors.Contains(DatabaseFile::ModuleId(), c.code)) << errors.Summary();
    EXPECT_TRUE(keptAs.empty());
    EXPECT_TRUE(SameBytes(ReadWhole(path_), damaged_));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(dir_.Names(), names) << "no copy or temporary left behind";
  }
}

TEST_F(CompanionsTest, ACrashAnywhereInARestoreLeavesTheDatabaseAsItWasOrRestored) {
  const std::string start = ReadWhole(recover_);
  int crashes = 0;
  // n counts the changing calls the child may reach before it crashes. The loop ends once a child
  // gets through the whole restore without reaching call n.
  for (int n = 1;; ++n) {
    SCOPED_TRACE("crash before changing call " + std::to_string(n));
    // Each round starts afresh. Only the .bak survives between rounds.
    for (const std::string& name : dir_.Names())
      if (name != "db.lwdb.bak") std::filesystem::remove(dir_.File(name));
    WriteWhole(path_, damaged_);
    WriteWhole(recover_, start);
    // Each attempt runs in a forked child so its crash cannot take the test with it. _exit leaves
    // without running the child's exit handlers.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ScopedCrashPoint crash(n);
      ErrorList errors;
      std::string keptAs;
      _exit(RestoreCompanion(errors, path_, RecoverCopy(), kDamagedSuffix, keptAs) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must end by exit, with either the crash status or the restore's result.
    ASSERT_TRUE(WIFEXITED(status));
    const std::string now = ReadWhole(path_);
    if (now == good_) {
      // Restored: the file it replaced is kept, whole.
      const std::vector<std::string> kept = Ending(".damaged");
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_TRUE(SameBytes(ReadWhole(dir_.File(kept[0])), damaged_));
    }
    if (WEXITSTATUS(status) != ScopedCrashPoint::kCrashExitStatus) {
      // The uncrashed run must succeed and leave the good bytes in place.
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_TRUE(SameBytes(now, good_));
      break;
    }
    ++crashes;
    EXPECT_TRUE(now == damaged_ || now == good_);
    // Whatever happened, the good bytes are still somewhere.
    EXPECT_TRUE(now == good_ || ReadWhole(recover_) == good_);
  }
  // More than two crashes shows the crash points were actually reached throughout the restore.
  EXPECT_GT(crashes, 2);
}

}  // namespace
}  // namespace lockwell
