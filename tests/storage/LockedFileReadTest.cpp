// The read behind `lockwell check`: the whole file under the lock an open
// takes, refused the way an open refuses it, and nothing written beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "DatabaseFileFixture.h"
#include "storage/LockedFileRead.h"

namespace lockwell::testing {
namespace {

TEST(LockedFileReadTest, ReadsTheWholeFileThroughALinkAndCreatesNothing) {
  TempDir dir;
  MakeDatabase(dir.File("db"), {"alpha", "beta"}, 4);
  ASSERT_EQ(symlink(dir.File("db").c_str(), dir.File("link").c_str()), 0);
  const std::string expected = ReadWhole(dir.File("db"));
  const auto names = dir.Names();
  ErrorList errors;
  std::string bytes;
  ASSERT_TRUE(ReadLockedFile(errors, dir.File("link"), bytes)) << errors.Summary();
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(dir.Names(), names);
  EXPECT_TRUE(errors.Empty());
}

TEST(LockedFileReadTest, FailsAsAnOpenDoes) {
  TempDir dir;
  MakeDatabase(dir.File("db"), {"alpha"}, 4);
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0700), 0);
  // Held by an open: the lock refuses a second opener.
  ErrorList heldErrors;
  uint32_t headerSize = 0;
  DatabaseFile held(heldErrors, dir.File("db"), DatabaseFile::kOpenExisting, headerSize);
  ASSERT_TRUE(held.IsOpen()) << heldErrors.Summary();
  const struct {
    std::string path;
    uint32_t code;
  } cases[] = {
      {dir.File("absent"), DatabaseFile::kErrNoSuchFile},
      {dir.File("db"), DatabaseFile::kErrInUse},
      {dir.File("folder"), DatabaseFile::kErrOpen},
  };
  for (const auto& c : cases) {
    ErrorList errors;
    std::string bytes = "stale";
    EXPECT_FALSE(ReadLockedFile(errors, c.path, bytes)) << c.path;
    EXPECT_TRUE(errors.Contains(DatabaseFile::ModuleId(), c.code)) << c.path << ": " << errors.Summary();
    EXPECT_TRUE(bytes.empty());
  }
}

}  // namespace
}  // namespace lockwell::testing
