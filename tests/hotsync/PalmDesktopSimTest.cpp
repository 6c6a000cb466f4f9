// The palm-desktop-sim command, run as a person would, then read through the
// binding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "hotsync/HotSyncBinding.h"
#include "support/TempDir.h"

namespace lockwell {
namespace {

int RunSim(const std::string& arguments) {
  return std::system(
      (std::string("'") + PALM_DESKTOP_SIM_COMMAND + "' " + arguments + " >/dev/null 2>&1").c_str());
}

TEST(PalmDesktopSimTest, SetsUpUsersAndPlaysAHotSync) {
  testing::TempDir folder{testing::TempDir::kUserFolders};
  const std::string state = folder / "state";
  folder.Set("PALM_DESKTOP_SIM_DIR", state);
  ASSERT_EQ(RunSim("init zed Alpha"), 0);
  testing::WriteWhole(folder / "mine.lwdb", "database bytes");
  ASSERT_EQ(RunSim("hotsync Alpha '" + folder / "mine.lwdb" + "'"), 0);
  EXPECT_NE(RunSim("hotsync Nobody '" + folder / "mine.lwdb" + "'"), 0);

  // init copied the libraries into the HotSync root; the installer's view
  // finds them there.
  HotSyncBinding binding;
  binding.SetBootstrapDirectory(state + "/HotSync");
  HotSyncUserMap users;
  binding.ListHotSyncUsers(users);
  EXPECT_EQ(users, (HotSyncUserMap{{"Alpha", state + "/HotSync/Alpha"}, {"zed", state + "/HotSync/zed"}}));
  EXPECT_EQ(testing::ReadWhole(users["Alpha"] + "/lockwell/lockwell.lwdb"), "database bytes");

  ASSERT_EQ(RunSim("running yes"), 0);
  EXPECT_TRUE(binding.IsHotSyncRunning());
  ASSERT_EQ(RunSim("set-result HsCheckApiStatus 7"), 0);
  EXPECT_FALSE(binding.IsHotSyncRunning());
}

// Palm Desktop installed but with no HotSync user yet: one init sets it up,
// in the default root or in one whose folders do not exist yet.
TEST(PalmDesktopSimTest, InitWithoutUsersMakesTheRootWithItsLibraries) {
  struct Case {
    const char* what;
    std::string rootArgument;  // empty: the default root
    std::string root;          // below the temporary folder
  } cases[] = {
      {"the default root", "", "state/HotSync"},
      {"a root below missing folders", "--root", "elsewhere/Palm/HotSync"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir folder{testing::TempDir::kUserFolders};
    const std::string state = folder / "state";
    const std::string root = folder / c.root;
    folder.Set("PALM_DESKTOP_SIM_DIR", state);
    ASSERT_EQ(RunSim("init --running" + (c.rootArgument.empty() ? "" : " --root '" + root + "'")), 0);
    for (const char* library : {"userdata.dll", "hsapi.dll", "condmgr.dll", "instaide.dll"}) {
      EXPECT_TRUE(std::filesystem::is_regular_file(root + "/" + library)) << library;
    }
    HotSyncBinding binding;
    binding.SetBootstrapDirectory(root);
    HotSyncUserMap users = {{"left over", "/x"}};
    binding.ListHotSyncUsers(users);
    EXPECT_TRUE(binding.LoadUserData());
    EXPECT_EQ(binding.HotSyncRoot(), root + "/");
    EXPECT_TRUE(users.empty());
    EXPECT_TRUE(binding.IsHotSyncRunning());
  }
}

}  // namespace
}  // namespace lockwell
