// Folders and copies of the installation, on a scratch folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "installer/FileSteps.h"
#include "support/TempDir.h"

namespace lockwell::testing {
namespace {

namespace fs = std::filesystem;

// CreateFolderTree succeeds on missing, partly existing and doubled-slash paths, and fails with a
// message naming the first path prefix that is a plain file.
TEST(CreateFolderTreeTest, CreatesWhatIsMissingAndNamesWhatIsInTheWay) {
  TempDir folder{TempDir::kUserFolders};
  const std::string root = folder.Make("t");
  // A plain file placed where later cases expect a folder, so that every prefix running through it
  // must be refused.
  WriteWhole(root + "/file", "x");
  // Folders that already exist must be accepted, with no error written.
  fs::create_directories(root + "/exists/inner");
  struct Case {
    std::string folder;
    bool ok;
    std::string error;
  } cases[] = {
      {root + "/a/b/c/", true, ""},
      {root + "/a/b/d", true, ""},
      {root + "/exists/inner/", true, ""},
      {root + "/exists//twice/", true, ""},
      // The prefix that ends at the file is named with its "/".
      {root + "/file/Lockwell/", false,
       "Invalid directory; \"" + root + "/file/\" already exists, and is not a directory."},
      // The last name, with no "/" after it, is checked too.
      {root + "/file", false,
       "Invalid directory; \"" + root + "/file\" already exists, and is not a directory."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // The sentinel shows that a successful call leaves the error string as it found it.
    std::string error = "untouched";
    EXPECT_EQ(CreateFolderTree(c.folder, error), c.ok);
    if (c.ok) {
      EXPECT_TRUE(fs::is_directory(c.folder));
      EXPECT_EQ(error, "untouched");
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(CopyInstallFileTest, CopiesContentAndProgramBits) {
  TempDir folder{TempDir::kUserFolders};
  const std::string source = folder / "LockwellPC.dat";
  const std::string destination = folder / "LockwellPC";
  WriteWhole(source, "program");
  // The source is executable and shorter than the 0644 destination, so the copy must both cut away
  // the old longer content and carry the execute bit across.
  chmod(source.c_str(), 0755);
  WriteWhole(destination, "an older and longer program");
  chmod(destination.c_str(), 0644);
  ASSERT_TRUE(CopyInstallFile(destination, source));
  EXPECT_EQ(ReadWhole(destination), "program");
  EXPECT_EQ(access(destination.c_str(), X_OK), 0);

  // errno is cleared first so the ENOENT checked below can only come from the failed copy of a
  // missing source.
  errno = 0;
  EXPECT_FALSE(CopyInstallFile(folder / "copy", folder / "missing"));
  EXPECT_EQ(errno, ENOENT);
}

// Runs `body` as an ordinary user when the test runs as root, who would
// write through any read-only state and never need the second copy.
template <typename Body>
void AsOrdinaryUser(const fs::path& scratch, Body body) {
  // A non-root run already meets the read-only bits, so the body runs unchanged.
  if (geteuid() != 0) {
    body();
    return;
  }
  constexpr uid_t kNobody = 65534;
  chmod(scratch.c_str(), 0755);
  // Every entry, and then the scratch folder itself, passes to kNobody; lchown changes a link
  // rather than what it points to.
  for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(lchown(scratch.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(seteuid(kNobody), 0);
  body();
  ASSERT_EQ(seteuid(0), 0);
}

// CopyInstallFile must replace a read-only file, write into a read-only folder, or do both, run as
// an ordinary user when possible.
TEST(CopyInstallFileTest, ClearsReadOnlyStateAndCopiesAgain) {
  struct Case {
    const char* what;
    bool fileThere;
    mode_t fileMode, folderMode;
  } cases[] = {
      {"a read-only file", true, 0444, 0755},
      {"a read-only file in a read-only folder", true, 0444, 0555},
      {"no file yet in a read-only folder", false, 0, 0555},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder{TempDir::kUserFolders};
    const std::string source = folder / "new";
    const std::string target = folder.Make("install");
    const std::string destination = target + "/LockwellPC";
    WriteWhole(source, "new program");
    chmod(source.c_str(), 0755);
    if (c.fileThere) {
      WriteWhole(destination, "old");
      chmod(destination.c_str(), c.fileMode);
    }
    // The folder's mode is set last, because a 0555 folder would have blocked writing the old file
    // into it.
    chmod(target.c_str(), c.folderMode);
    bool copied = false;
    AsOrdinaryUser(folder.Path(), [&] { copied = CopyInstallFile(destination, source); });
    EXPECT_TRUE(copied);
    EXPECT_EQ(ReadWhole(destination), "new program");
  }
}

}  // namespace
}  // namespace lockwell::testing
