// Entries of the open-database dialog turned into file paths, with the
// HotSync users of the Palm Desktop simulator: by the function and by the
// desktop program's catalog, which answers the dialog with it.
#include <gtest/gtest.h>

#include <string>

#include "app/open/ResolveDatabasePath.h"
#include "app/open/SettingsDatabaseCatalog.h"
#include "hotsync/ui/DialogScripts.h"
#include "support/TempDir.h"

namespace lockwell::testing {
namespace {

TEST(ResolveDatabasePathTest, ResolvesEntriesToPaths) {
  TempDir folder{TempDir::kUserFolders};
  PalmDesktop palm(folder);
  palm.Install({"Alpha", "Bob Smith"});
  SettingsDatabaseCatalog catalog(palm.Binding());
  struct Case {
    std::string entry;
    std::string path;
  };
  const Case cases[] = {
      {"Palm User: Alpha", palm.UserFolder("Alpha") + "/lockwell/lockwell.lwdb"},
      {"Palm User: Bob Smith", palm.UserFolder("Bob Smith") + "/lockwell/lockwell.lwdb"},
      {"Palm User: alpha", ""},  // names match exactly
      {"Palm User: Gone", ""},
      {"PC Database: home.lwdb (/data/home.lwdb)", "/data/home.lwdb"},
      {"PC Database: /data/home.lwdb", "/data/home.lwdb"},  // no parentheses
      {"PC Database: x )y( z", "x )y( z"},                  // ")" before "(": as if missing
      {"palm user: Alpha", "palm user: Alpha"},             // prefixes are case-sensitive
      {"/data/my (old)/a.lwdb", "/data/my (old)/a.lwdb"},   // a bare path
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveDatabasePath(c.entry, palm.Binding()), c.path) << c.entry;
    EXPECT_EQ(catalog.ResolvePath(c.entry), c.path) << c.entry;
  }
}

}  // namespace
}  // namespace lockwell::testing
