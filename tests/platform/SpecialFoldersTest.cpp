/*
 * Checks where SpecialFolders finds each user and program folder. With the override variables set,
 * the test expects each answer to be that folder as given, and an override that is set but empty
 * to give an empty path. Without overrides, the answers follow the desktop conventions under the
 * home folder: the user-dirs file for documents, the data home for program menus, and a registry
 * value that takes precedence for the program files folder.
 */
#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "platform/SpecialFolders.h"
#include "support/TempDir.h"

namespace lockwell {
namespace {

using testing::TempDir;

TEST(SpecialFoldersTest, OurOwnVariablesAnswerAsTheyStand) {
  TempDir folder{TempDir::kUserFolders};
  EXPECT_EQ(SpecialFolders::Documents(), folder / "documents");
  EXPECT_EQ(SpecialFolders::UserPrograms(), folder / "programs");
  EXPECT_EQ(SpecialFolders::CommonPrograms(), folder / "common-programs");
  EXPECT_EQ(SpecialFolders::ProgramFilesDir(), folder / "program-files");
  // Set but empty: the folder cannot be located.
  folder.Set("LOCKWELL_COMMON_PROGRAMS_DIR", "");
  // An empty value is not treated as unset, so there is no fallback to the home-folder convention
  // here.
  EXPECT_EQ(SpecialFolders::CommonPrograms(), "");
}

TEST(SpecialFoldersTest, WithoutOverridesTheDesktopConventionsApply) {
  TempDir folder{TempDir::kUserFolders};
  // Only these three overrides are removed, so the answers below come from HOME, XDG_DATA_HOME and
  // the registry.
  for (const char* name : {"LOCKWELL_DOCUMENTS_DIR", "LOCKWELL_PROGRAMS_DIR", "LOCKWELL_PROGRAM_FILES_DIR"}) {
    folder.Unset(name);
  }
  const std::string home = folder / "home";
  EXPECT_EQ(SpecialFolders::Documents(), home + "/Documents");
  EXPECT_EQ(SpecialFolders::UserPrograms(), folder / "home/.local/share/applications");
  // The comparison is exact, so the trailing slash is part of the expected answer.
  EXPECT_EQ(SpecialFolders::ProgramFilesDir(), home + "/.local/opt/");

  // The documents entry is written with $HOME, which must be expanded to the home folder. The
  // desktop entry is there to show that only XDG_DOCUMENTS_DIR is read for Documents().
  testing::WriteWhole(folder / "home/.config/user-dirs.dirs",
                      "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                      "XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n");
  EXPECT_EQ(SpecialFolders::Documents(), home + "/Papiers");
  // The data home was already home/.local/share, so the answer must not change when the variable
  // is unset and the HOME fallback takes over.
  folder.Unset("XDG_DATA_HOME");
  EXPECT_EQ(SpecialFolders::UserPrograms(), home + "/.local/share/applications");

  RegistryKey key;
  // A ProgramFilesDir value under the local-machine hive overrides the home default checked above.
  ASSERT_EQ(Registry::CreateKey(Hive::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", key),
            RegistryStatus::Ok);
  ASSERT_EQ(key.SetText("ProgramFilesDir", "/opt/programs"), RegistryStatus::Ok);
  EXPECT_EQ(SpecialFolders::ProgramFilesDir(), "/opt/programs");
}

}  // namespace
}  // namespace lockwell
