// What a database file does to the files around it: it refuses what is not
// a regular file without waiting on it, never writes through a symbolic
// link, keeps a link to the database a link, and a read-only open leaves
// the file and every companion byte for byte as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "DatabaseFileFixture.h"
#include "storage/DatabaseFile.h"
#include "storage/LockedFile.h"

namespace lockwell {
namespace {

using namespace lockwell::testing;

class DatabaseFileCompanionTest : public ::testing::Test {
 protected:
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : dir_.Names()) files[name] = ReadWhole(dir_.File(name));
    return files;
  }
  TempDir dir_;
  std::string path_ = dir_.File("db.lwdb");
};

TEST_F(DatabaseFileCompanionTest, WhatIsNotARegularFileIsRefusedAtOnce) {
  const std::string fifo = dir_.File("pipe.lwdb");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir_.File("folder.lwdb");
  std::filesystem::create_directory(folder);
  for (const std::string& path : {fifo, folder, std::string("/dev/null")}) {
    for (int mode : {DatabaseFile::kOpenExisting, DatabaseFile::kOpenReadOnly, DatabaseFile::kCreateNew}) {
      SCOPED_TRACE(path + " mode " + std::to_string(mode));
      ErrorList errors;
      uint32_t size = 0;
      DatabaseFile db(errors, path, mode, size);  // a pipe with no writer must not block here
      EXPECT_FALSE(db.IsOpen());
      EXPECT_NE(errors.Summary().find("is not a regular file"), std::string::npos) << errors.Summary();
    }
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(DatabaseFileCompanionTest, ANewCompanionIsNeverAnExistingFileNorALink) {
  const std::string target = dir_.File("target");
  WriteWhole(target, "keep me");
  const std::string link = dir_.File("link");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  for (const std::string& path : {target, link}) {
    LockedFile file;
    EXPECT_FALSE(file.Open(path, LockedFile::Mode::kCreateExclusive)) << path;
  }
  EXPECT_EQ(ReadWhole(target), "keep me");
}

TEST_F(DatabaseFileCompanionTest, ALinkToTheDatabaseStaysALinkAndItsBakIsNotWrittenThroughALink) {
  const std::string real = dir_.File("real.lwdb");
  MakeDatabase(real, {"one", "two"});
  ASSERT_EQ(symlink(real.c_str(), path_.c_str()), 0);
  // Someone left a link where the .bak goes: the .bak replaces the link and
  // the file it pointed at stays as it was.
  const std::string victim = dir_.File("victim");
  WriteWhole(victim, "not a backup");
  ASSERT_EQ(symlink(victim.c_str(), (real + ".bak").c_str()), 0);
  ::chmod(real.c_str(), 0640);
  {
    ErrorList errors;
    uint32_t size = 0;
    DatabaseFile db(errors, path_, DatabaseFile::kOpenExisting, size);
    ASSERT_TRUE(db.IsOpen()) << errors.Summary();
    ASSERT_TRUE(db.AppendRecord(errors, "three"));
    ASSERT_TRUE(db.Compact(errors)) << errors.Summary();
    EXPECT_TRUE(db.Close(errors)) << errors.Summary();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(std::filesystem::read_symlink(path_), real);
  EXPECT_EQ(RecordsOnDisk(path_), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(ReadWhole(victim), "not a backup");
  EXPECT_FALSE(std::filesystem::is_symlink(real + ".bak"));
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the compacted file keeps the database's mode";
}

TEST_F(DatabaseFileCompanionTest, AReadOnlyOpenLeavesEveryByteAlone) {
  MakeDatabase(path_, {"one", "two", "three"}, 4);
  WriteWhole(path_ + ".bak", "an older copy");
  WriteWhole(path_ + ".1.2.recover", "a copy left by a crash");
  const auto before = Snapshot();
  {
    ErrorList errors;
    uint32_t size = 0;
    DatabaseFile db(errors, path_, DatabaseFile::kOpenReadOnly, size);
    ASSERT_TRUE(db.IsOpen()) << errors.Summary();
    EXPECT_TRUE(db.RecoverPath().empty());
    // Changes are kept in memory and seen by reads, never written.
    ASSERT_TRUE(db.InsertRecord(errors, 0, "zero"));
    ASSERT_TRUE(db.WriteRecord(errors, 2, "TWO, longer"));
    ASSERT_TRUE(db.DeleteRecord(errors, 3));
    EXPECT_EQ(AllRecords(db), (std::vector<std::string>{"zero", "one", "TWO, longer"}));
    EXPECT_TRUE(db.Compact(errors));
    // Locked against other openers like any open.
    ErrorList second;
    uint32_t other = 0;
    DatabaseFile writer(second, path_, DatabaseFile::kOpenExisting, other);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(second.Contains(DatabaseFile::ModuleId(), DatabaseFile::kErrInUse)) << second.Summary();
  }
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(DatabaseFileCompanionTest, RunsInTheSameSecondNeverShareARecoverCopy) {
  MakeDatabase(path_, {"one", "two"});
  const std::string start = ReadWhole(path_);
  // Each run is a process of its own, as two starts of the program within
  // one second are; the first dies with its copy on disk.
  auto run = [this](bool crash) {
    int report[2];
    EXPECT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
      ErrorList errors;
      uint32_t size = 0;
      DatabaseFile db(errors, path_, DatabaseFile::kOpenExisting, size);
      const std::string copy = db.RecoverPath();
      if (write(report[1], copy.data(), copy.size()) != static_cast<ssize_t>(copy.size())) _exit(1);
      if (crash) _exit(0);
      db.Close();
      _exit(0);
    }
    close(report[1]);
    std::string copy;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) copy.append(buffer, n);
    close(report[0]);
    waitpid(child, nullptr, 0);
    return copy;
  };
  const std::string crashed = run(true);
  ASSERT_FALSE(crashed.empty());
  for (int i = 0; i < 20; ++i) {
    const std::string next = run(false);
    ASSERT_FALSE(next.empty());
    EXPECT_NE(next, crashed);
    EXPECT_FALSE(std::filesystem::exists(next)) << "a normal close removes its own copy";
  }
  EXPECT_TRUE(SameBytes(ReadWhole(crashed), start))
      << "the crashed run's copy is neither truncated nor removed";
}

}  // namespace
}  // namespace lockwell
