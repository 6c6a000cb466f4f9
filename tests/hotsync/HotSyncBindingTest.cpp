/*
 * Tests the binding to the simulated desktop libraries by copying them, whole or with named
 * exports stripped, into a HotSync root and a bootstrap ("setup") folder, then driving a
 * HotSyncBinding and reading back the simulator state. That state records each call with the
 * library file that served it, and holds forced results, users, conduit registrations and the
 * install queue. Table tests call NewFolders for each case, so every case loads from fresh paths
 * and starts with an empty call log. The checks cover the search order of each library, required
 * exports, user listing, manager status, conduit registration and its error text, install queueing
 * and the version text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ExportRemover.h"
#include "SimState.h"
#include "hotsync/HotSyncBinding.h"
#include "hotsync/ProductVersion.h"
#include "support/TempDir.h"

namespace lockwell {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The four simulated libraries, in the order PlaceSuite copies them into one folder.
const char* const kSuite[] = {"userdata.dll", "hsapi.dll", "condmgr.dll", "instaide.dll"};
// The error text InstallConduit is expected to leave whenever condmgr.dll cannot be loaded at all.
const std::string kNoCondmgr =
    "Unable to load condmgr.dll.  You may have Palm Desktop installed incorrectly.";

// Each test gets its own simulator state, HotSync root and installer folder
// ("setup"), and places copies of the simulated libraries where it needs them.
class HotSyncBindingTest : public ::testing::Test {
 protected:
  // `state` is built from `folder`, which is declared before it, so the temporary directory exists
  // first; `root` is declared after `state` but is ready in the body, because every member is
  // initialised before the body runs.
  HotSyncBindingTest() : state(folder.Make("sim-state")) {
    folder.Set(palmsim::kStateVariable, state.Folder());
    state.SetRoot(root);
  }

  // Copies the simulated library `name` into `where`, with `without` missing.
  void Place(const std::string& where, const std::string& name,
             const std::vector<std::string>& without = {}) {
    const std::string from = std::string(PALM_DESKTOP_SIM_LIB_DIR) + "/" + name;
    const std::string to = where + "/" + name;
    if (without.empty()) {
      // Overwriting lets a whole copy replace one already placed in the same folder.
      fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    } else {
      std::string error;
      // Copies the library with the listed exports removed, so a test can see how the binding
      // treats a copy lacking a function.
      ASSERT_TRUE(palmsim::CopyWithoutExports(from, to, without, error)) << error;
    }
  }
  void PlaceSuite(const std::string& where) {
    for (const char* name : kSuite) Place(where, name);
  }

  // A binding that looks in the installer folder first, as setup's does.
  HotSyncBinding& Binding() {
    // Sets the bootstrap folder on the shared `binding` and returns it, so later direct uses of
    // `binding` in the same test share whatever the first call loaded.
    binding.SetBootstrapDirectory(boot);
    return binding;
  }

  std::vector<palmsim::Call> Calls(const std::string& prefix = "") const {
    std::vector<palmsim::Call> calls;
    for (auto& call : state.Calls()) {
      // rfind(prefix, 0) == 0 is a starts-with test; the default empty prefix keeps every call.
      if (call.function.rfind(prefix, 0) == 0) calls.push_back(call);
    }
    return calls;
  }
  std::vector<std::string> CallNames(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& call : Calls(prefix)) names.push_back(call.function);
    return names;
  }
  // The library file that served the last call of `function`.
  std::string ServedBy(const std::string& function) const {
    std::string library = "(not called)";
    // Keeps the last match over the whole log, so when two copies served the same function the
    // later one is reported; "(not called)" makes a failed comparison readable.
    for (const auto& call : state.Calls()) {
      if (call.function == function) library = call.library;
    }
    return library;
  }

  void AddUsers(const std::vector<palmsim::User>& users) { ASSERT_TRUE(state.SetUsers(users)); }

  // A new HotSync root and installer folder for one case of a table.  A
  // library loaded once stays mapped for the rest of the process (C++
  // libraries are not unloaded), so a case never reuses a path another case
  // loaded from.
  struct Folders {
    std::string root, boot;
  };
  Folders NewFolders() {
    // The counter gives "case-1", "case-2" and so on; deleting calls.log empties the recorded
    // calls, so a case's checks see only the calls it made.
    const std::string name = "case-" + std::to_string(++cases_);
    Folders folders{folder.Make(name + "/Palm"), folder.Make(name + "/setup")};
    state.SetRoot(folders.root);
    fs::remove(state.Folder() + "/calls.log");
    return folders;
  }

  // Declaration order matters: `folder` must exist before `state` is built from it and before
  // `root` and `boot` are made inside it.
  TempDir folder{TempDir::kUserFolders};
  palmsim::SimState state;
  const std::string root = folder.Make("Palm");
  const std::string boot = folder.Make("setup");
  HotSyncBinding binding;
  int cases_ = 0;
};

TEST_F(HotSyncBindingTest, WithoutPalmDesktopEveryOperationFailsQuietly) {
  struct Case {
    const char* what;
    bool setBootstrap;
    bool otherLibrariesInRoot;
  } cases[] = {
      {"the desktop program: no bootstrap folder", false, false},
      {"the installer: an empty bootstrap folder", true, false},
      {"the other libraries present, but no userdata.dll", true, true},
  };
  for (const auto& c : cases) {
    const Folders f = NewFolders();
    // A fresh binding per case, so nothing loaded by an earlier case or by the fixture's `binding`
    // carries over.
    HotSyncBinding fresh;
    if (c.setBootstrap) fresh.SetBootstrapDirectory(f.boot);
    if (c.otherLibrariesInRoot) {
      for (const char* name : {"hsapi.dll", "condmgr.dll", "instaide.dll"}) {
        Place(f.root, name);
        Place(f.boot, name);
      }
    }
    // The map starts non-empty to show that listing clears it even when nothing can be loaded.
    HotSyncUserMap users = {{"left over", "/x"}};
    fresh.ListHotSyncUsers(users);
    // Pre-filled so the check below proves InstallConduit overwrote it.
    std::string errorText = "previous";
    EXPECT_FALSE(fresh.LoadUserData()) << c.what;
    EXPECT_TRUE(users.empty()) << c.what;
    EXPECT_FALSE(fresh.InstallConduit(f.root + "/lwconduit.dll", errorText)) << c.what;
    EXPECT_EQ(errorText, kNoCondmgr) << c.what;
    EXPECT_FALSE(fresh.IsHotSyncRunning()) << c.what;
    EXPECT_FALSE(fresh.CloseHotSync()) << c.what;
    EXPECT_FALSE(fresh.StartHotSync()) << c.what;
    EXPECT_FALSE(fresh.RemoveConduit()) << c.what;
    EXPECT_FALSE(fresh.QueueHandheldInstall("Alpha", "/x/lockwell.prc")) << c.what;
    // No simulated function ran in any case: even with the other three libraries present, none is
    // called without userdata.dll.
    EXPECT_TRUE(state.Calls().empty()) << c.what;
  }
}

TEST_F(HotSyncBindingTest, UserDataComesFromTheBootstrapFolderThenTheRootsCopy) {
  struct Case {
    const char* what;
    bool inBoot;
    std::vector<std::string> bootWithout;
    bool inRoot;
    std::vector<std::string> rootWithout;
    bool loads;
    std::string servedBy;  // "boot" or "root" when users are listed
    size_t users;
  } cases[] = {
      {"only the bootstrap copy: it stays in use", true, {}, false, {}, true, "boot", 1},
      {"the root's copy takes over", true, {}, true, {}, true, "root", 1},
      {"the root's copy alone is never found", false, {}, true, {}, false, "", 0},
      // Listing asks the copy in use for the root: nobody is listed, which
      // shows that the root's copy took over.
      {"root copy lacking only UmGetRootDirectory loads, lists nobody",
       true,
       {},
       true,
       {"UmGetRootDirectory"},
       true,
       "",
       0},
      {"root copy lacking UmGetUserName", true, {}, true, {"UmGetUserName"}, false, "", 0},
      {"root copy lacking UmGetUserCount", true, {}, true, {"UmGetUserCount"}, false, "", 0},
      {"root copy lacking UmGetUserID", true, {}, true, {"UmGetUserID"}, false, "", 0},
      {"root copy lacking UmGetUserDirectory", true, {}, true, {"UmGetUserDirectory"}, false, "", 0},
      {"bootstrap copy needs only UmGetRootDirectory",
       true,
       {"UmGetUserCount", "UmGetUserID", "UmGetUserName", "UmGetUserDirectory"},
       true,
       {},
       true,
       "root",
       1},
      {"bootstrap copy lacking UmGetRootDirectory", true, {"UmGetRootDirectory"}, true, {}, false, "", 0},
      {"bootstrap copy lacking a user function, no root copy",
       true,
       {"UmGetUserName"},
       false,
       {},
       false,
       "",
       0},
  };
  for (const auto& c : cases) {
    // The structured binding copies this case's folders and shadows the fixture's `root` and
    // `boot` inside the loop.
    const auto [root, boot] = NewFolders();
    if (c.inBoot) Place(boot, "userdata.dll", c.bootWithout);
    if (c.inRoot) Place(root, "userdata.dll", c.rootWithout);
    AddUsers({{1, "Alpha", "alpha"}});
    HotSyncBinding fresh;
    fresh.SetBootstrapDirectory(boot);
    EXPECT_EQ(fresh.LoadUserData(), c.loads) << c.what;
    HotSyncUserMap users;
    fresh.ListHotSyncUsers(users);
    EXPECT_EQ(users.size(), c.users) << c.what;
    if (!c.servedBy.empty()) {
      // UmGetUserCount is called during listing, so the file that served it is the userdata.dll
      // copy in use.
      EXPECT_EQ(ServedBy("UmGetUserCount"), (c.servedBy == "boot" ? boot : root) + "/userdata.dll") << c.what;
      // The root comes back with exactly one trailing separator.
      EXPECT_EQ(fresh.HotSyncRoot(), root + "/") << c.what;
    }
  }
}

TEST_F(HotSyncBindingTest, AnUnreadableRootDirectoryMeansNoPalmDesktop) {
  Place(boot, "userdata.dll");
  AddUsers({{1, "Alpha", "alpha"}});
  // Forcing UmGetRootDirectory to return 0 makes the root unreadable; the binding then refuses to
  // load, lists nobody and reports an empty root.
  state.SetResult("UmGetRootDirectory", 0);
  HotSyncUserMap users;
  Binding().ListHotSyncUsers(users);
  EXPECT_FALSE(binding.LoadUserData());
  EXPECT_TRUE(users.empty());
  EXPECT_EQ(binding.HotSyncRoot(), "");
}

TEST_F(HotSyncBindingTest, TheOtherLibrariesComeFromTheRootThenTheBootstrapFolder) {
  struct Library {
    const char* name;
    const char* probe;  // a function an operation of the library calls
    bool (*operate)(HotSyncBinding&);
  } libraries[] = {
      {"hsapi.dll", "HsCheckApiStatus",
       [](HotSyncBinding& b) { return b.LoadHotSyncStatus() && (b.IsHotSyncRunning(), true); }},
      {"condmgr.dll", "CmRemoveConduitByCreatorID", [](HotSyncBinding& b) { return b.RemoveConduit(); }},
      {"instaide.dll", "PltInstallFile",
       [](HotSyncBinding& b) {
         return b.LoadInstallAide() && (b.QueueHandheldInstall("Alpha", "/x"), true);
       }},
  };
  struct Placement {
    const char* what;
    bool inRoot, inBoot;
    std::string servedBy;
  } placements[] = {
      {"in the root", true, false, "root"},
      {"in the bootstrap folder", false, true, "boot"},
      {"in both: the root's", true, true, "root"},
      {"in neither", false, false, ""},
  };
  for (const auto& library : libraries) {
    for (const auto& p : placements) {
      const auto [root, boot] = NewFolders();
      // userdata.dll is in the bootstrap folder in every placement, so only the placement of the
      // library under test varies.
      Place(boot, "userdata.dll");
      if (p.inRoot) Place(root, library.name);
      if (p.inBoot) Place(boot, library.name);
      HotSyncBinding fresh;
      fresh.SetBootstrapDirectory(boot);
      // With the library in neither folder the operation must fail, and who served it is not
      // checked.
      EXPECT_EQ(library.operate(fresh), !p.servedBy.empty()) << library.name << " " << p.what;
      if (!p.servedBy.empty()) {
        EXPECT_EQ(ServedBy(library.probe), (p.servedBy == "boot" ? boot : root) + "/" + library.name)
            << library.name << " " << p.what;
      }
    }
  }
}

TEST_F(HotSyncBindingTest, EveryListedFunctionIsRequired) {
  struct Case {
    const char* library;
    const char* function;
    // A pointer to the loader under test, called below as (fresh.*c.load)().
    bool (HotSyncBinding::*load)();
  } cases[] = {
      {"hsapi.dll", "HsCheckApiStatus", &HotSyncBinding::LoadHotSyncStatus},
      {"hsapi.dll", "HsSetAppStatus", &HotSyncBinding::LoadHotSyncStatus},
      {"condmgr.dll", "CmRemoveConduitByCreatorID", &HotSyncBinding::LoadConduitManager},
      {"condmgr.dll", "CmInstallCreator", &HotSyncBinding::LoadConduitManager},
      {"condmgr.dll", "CmSetCreatorName", &HotSyncBinding::LoadConduitManager},
      {"condmgr.dll", "CmSetCreatorDirectory", &HotSyncBinding::LoadConduitManager},
      {"condmgr.dll", "CmSetCreatorFile", &HotSyncBinding::LoadConduitManager},
      {"condmgr.dll", "CmSetCreatorRemote", &HotSyncBinding::LoadConduitManager},
      {"condmgr.dll", "CmSetCreatorModule", &HotSyncBinding::LoadConduitManager},
      {"condmgr.dll", "CmSetCreatorPriority", &HotSyncBinding::LoadConduitManager},
      {"condmgr.dll", "CmSetCreatorInfo", &HotSyncBinding::LoadConduitManager},
      {"condmgr.dll", "CmSetCreatorIntegrate", &HotSyncBinding::LoadConduitManager},
      {"condmgr.dll", "CmSetCreatorValueDword", &HotSyncBinding::LoadConduitManager},
      {"instaide.dll", "PltInstallFile", &HotSyncBinding::LoadInstallAide},
  };
  for (const auto& c : cases) {
    const auto [root, boot] = NewFolders();
    // Whole copies of every library go into the root first; the library under test is then
    // replaced there by one lacking the function.
    PlaceSuite(root);
    Place(boot, "userdata.dll");
    // The copy lacking the function sits in the root, a whole one in the
    // bootstrap folder: a library that loads but lacks a function is not
    // looked for elsewhere.
    Place(root, c.library, {c.function});
    Place(boot, c.library);
    HotSyncBinding fresh;
    fresh.SetBootstrapDirectory(boot);
    EXPECT_FALSE((fresh.*c.load)()) << c.function;
    // The failed load of one library leaves user data loadable.
    EXPECT_TRUE(fresh.LoadUserData()) << c.function;
    // It stays not loaded, so a later call tries again: with the root's copy
    // gone, the bootstrap folder's whole copy serves.
    fs::remove(root + "/" + c.library);
    EXPECT_TRUE((fresh.*c.load)()) << c.function;
  }
}

TEST_F(HotSyncBindingTest, UsersAreListedByNameWithTheirFullFolders) {
  struct Case {
    const char* what;
    std::vector<palmsim::User> users;
    std::vector<std::pair<std::string, int32_t>> forced;  // function, code
    std::vector<std::string> forcedFor;                   // first argument of each forced result
    HotSyncUserMap expected;
  } cases[] = {
      {"byte order: capitals first",
       {{1, "zed", "zed"}, {2, "Alpha", "Alpha"}},
       {},
       {},
       {{"Alpha", "/Alpha"}, {"zed", "/zed"}}},
      {"a second user of the same name replaces the first",
       {{1, "Bob", "b1"}, {2, "Bob", "b2"}},
       {},
       {},
       {{"Bob", "/b2"}}},
      {"a user whose name cannot be read is left out",
       {{1, "Ann", "a"}, {2, "Ben", "b"}, {3, "Cy", "c"}},
       {{"UmGetUserName", 0}},
       {"2"},
       {{"Ann", "/a"}, {"Cy", "/c"}}},
      {"a user whose folder cannot be read is left out",
       {{1, "Ann", "a"}, {2, "Ben", "b"}},
       {{"UmGetUserDirectory", -1}},
       {"1"},
       {{"Ben", "/b"}}},
      {"the count is a signed 16-bit number: 65537 is 1",
       {{1, "Ann", "a"}, {2, "Ben", "b"}},
       {{"UmGetUserCount", 65537}},
       {""},
       {{"Ann", "/a"}}},
      {"the count is a signed 16-bit number: 65535 is -1",
       {{1, "Ann", "a"}},
       {{"UmGetUserCount", 65535}},
       {""},
       {}},
      {"no users", {}, {}, {}, {}},
  };
  PlaceSuite(boot);
  for (const auto& c : cases) {
    AddUsers(c.users);
    state.ClearResult("UmGetUserName");
    state.ClearResult("UmGetUserDirectory");
    state.ClearResult("UmGetUserCount");
    for (size_t i = 0; i < c.forced.size(); ++i) {
      // An empty entry becomes std::nullopt, so the forced result is not tied to a first argument,
      // as for UmGetUserCount, which is called without one.
      state.SetResult(c.forced[i].first, c.forced[i].second,
                      c.forcedFor[i].empty() ? std::nullopt : std::optional<std::string>(c.forcedFor[i]));
    }
    HotSyncUserMap users = {{"left over", "/x"}};
    Binding().ListHotSyncUsers(users);
    HotSyncUserMap expected;
    // Folders in the table are relative and gain the root here.
    for (const auto& [name, folder] : c.expected) expected[name] = root + folder;
    EXPECT_EQ(users, expected) << c.what;
  }
}

TEST_F(HotSyncBindingTest, TheRootGetsExactlyOneSeparator) {
  PlaceSuite(boot);
  AddUsers({{1, "Ann", "a"}});
  // The simulator reports the root once without and once with a trailing slash; both must give
  // "root/a" for Ann and "root/" as the HotSyncRoot.
  for (const std::string& reported : {root, root + "/"}) {
    state.SetRoot(reported);
    HotSyncBinding fresh;
    fresh.SetBootstrapDirectory(boot);
    HotSyncUserMap users;
    fresh.ListHotSyncUsers(users);
    EXPECT_EQ(users, (HotSyncUserMap{{"Ann", root + "/a"}})) << reported;
    EXPECT_EQ(fresh.HotSyncRoot(), root + "/") << reported;
  }
  // The same rule holds for the bootstrap folder: "/setup" gains one slash and "/setup/" keeps its
  // single one.
  for (const auto& [given, kept] :
       std::vector<std::pair<std::string, std::string>>{{"/setup", "/setup/"}, {"/setup/", "/setup/"}}) {
    HotSyncBinding fresh;
    fresh.SetBootstrapDirectory(given);
    EXPECT_EQ(fresh.BootstrapDirectory(), kept);
  }
}

TEST_F(HotSyncBindingTest, ALoadedLibraryStaysWhileTheUserListIsAskedAgain) {
  PlaceSuite(boot);
  AddUsers({{1, "Ann", "a"}});
  HotSyncUserMap users;
  Binding().ListHotSyncUsers(users);
  EXPECT_EQ(users.size(), 1u);
  // The library file is deleted after the first listing; the second listing still sees the newly
  // added Ben, so it asks the library already loaded again rather than keeping the earlier list.
  fs::remove(boot + "/userdata.dll");
  ASSERT_TRUE(state.AddUser("Ben", "b"));
  binding.ListHotSyncUsers(users);
  EXPECT_EQ(users, (HotSyncUserMap{{"Ann", root + "/a"}, {"Ben", root + "/b"}}));
}

TEST_F(HotSyncBindingTest, TheHotSyncManagerIsAskedClosedAndStarted) {
  PlaceSuite(root);
  Place(boot, "userdata.dll");
  state.SetManagerRunning(true);
  EXPECT_TRUE(Binding().IsHotSyncRunning());
  EXPECT_TRUE(binding.CloseHotSync());
  EXPECT_FALSE(state.ManagerRunning());
  EXPECT_FALSE(binding.IsHotSyncRunning());
  EXPECT_TRUE(binding.StartHotSync());
  EXPECT_TRUE(state.ManagerRunning());
  std::vector<std::vector<std::string>> statusArguments;
  for (const auto& call : Calls("HsSetAppStatus")) statusArguments.push_back(call.arguments);
  // HsSetAppStatus arguments are recorded as text: the close call comes first with "0", "0", then
  // the start call with "1", "0".
  EXPECT_EQ(statusArguments, (std::vector<std::vector<std::string>>{{"0", "0"}, {"1", "0"}}));

  // A non-zero result from HsSetAppStatus makes both close and start report failure.
  state.SetResult("HsSetAppStatus", 5);
  EXPECT_FALSE(binding.CloseHotSync());
  EXPECT_FALSE(binding.StartHotSync());
}

TEST_F(HotSyncBindingTest, InstallConduitRegistersEveryFieldInOrder) {
  PlaceSuite(root);
  Place(boot, "userdata.dll");
  std::string errorText = "untouched";
  EXPECT_TRUE(Binding().RemoveConduit()) << "nothing to remove is no failure";
  ASSERT_TRUE(binding.InstallConduit("/opt/Lockwell/lwconduit.dll", errorText));
  EXPECT_EQ(errorText, "untouched");

  std::map<std::string, std::string> fields;
  // Each registration must be for creator "Kwlv"; the map checks the values regardless of order,
  // while CallNames below checks the order of the calls.
  for (const auto& r : state.Registrations()) {
    EXPECT_EQ(r.creator, "Kwlv");
    fields[r.field] = r.value;
  }
  EXPECT_EQ(fields, (std::map<std::string, std::string>{{"Type", "1"},
                                                        {"Name", "/opt/Lockwell/lwconduit.dll"},
                                                        {"Directory", "lockwell"},
                                                        {"File", "lockwell.lwdb"},
                                                        {"Remote", "Lockwell Database"},
                                                        {"Module", "Lockwell"},
                                                        {"Priority", "2"},
                                                        {"Info", "Lockwell 4.0.9 Conduit"},
                                                        {"Integrate", "0"}}));
  // CmRemoveConduitByCreatorID comes from the RemoveConduit call made before the install, and the
  // nine install steps follow in a fixed order.
  EXPECT_EQ(CallNames("Cm"),
            (std::vector<std::string>{"CmRemoveConduitByCreatorID", "CmInstallCreator", "CmSetCreatorName",
                                      "CmSetCreatorDirectory", "CmSetCreatorFile", "CmSetCreatorRemote",
                                      "CmSetCreatorModule", "CmSetCreatorPriority", "CmSetCreatorInfo",
                                      "CmSetCreatorIntegrate"}));

  // Removing takes the registration away; an old one left in place makes the
  // next registration fail at its first step.
  EXPECT_TRUE(binding.InstallConduit("/opt/Lockwell/lwconduit.dll", errorText) == false);
  // The failing function and its code go into the text, followed by the same hint kNoCondmgr
  // carries.
  EXPECT_EQ(errorText, "CmInstallCreator failed (-1003).  You may have Palm Desktop installed incorrectly.");
  EXPECT_TRUE(binding.RemoveConduit());
  EXPECT_TRUE(state.Registrations().empty());
}

TEST_F(HotSyncBindingTest, InstallConduitStopsAtTheFirstFailingStep) {
  const std::vector<std::string> steps = {
      "CmInstallCreator",     "CmSetCreatorName",   "CmSetCreatorDirectory",
      "CmSetCreatorFile",     "CmSetCreatorRemote", "CmSetCreatorModule",
      "CmSetCreatorPriority", "CmSetCreatorInfo",   "CmSetCreatorIntegrate"};
  struct Case {
    size_t step;  // 0-based
    int32_t code;
    std::string text;
  } cases[] = {
      {3, 5, "CmSetCreatorFile failed (5).  You may have Palm Desktop installed incorrectly."},
      {0, -12, "CmInstallCreator failed (-12).  You may have Palm Desktop installed incorrectly."},
      {8, 1, "CmSetCreatorIntegrate failed (1).  You may have Palm Desktop installed incorrectly."},
  };
  PlaceSuite(root);
  Place(boot, "userdata.dll");
  for (const auto& c : cases) {
    // Deleting the simulator's call log, registrations and forced results before each case means
    // the previous case's registration and forced step do not carry over into this one.
    fs::remove(state.Folder() + "/calls.log");
    fs::remove(state.Folder() + "/conduits.txt");
    fs::remove(state.Folder() + "/results.txt");
    // Only the chosen step is forced to fail; for example step 3 with code 5 must stop at
    // CmSetCreatorFile after four Cm calls.
    state.SetResult(steps[c.step], c.code);
    std::string errorText;
    EXPECT_FALSE(Binding().InstallConduit("/opt/lwconduit.dll", errorText));
    EXPECT_EQ(errorText, c.text);
    // The calls made are the steps up to the failing one, nothing after it.
    EXPECT_EQ(CallNames("Cm"), std::vector<std::string>(steps.begin(), steps.begin() + c.step + 1)) << c.text;
  }
}

TEST_F(HotSyncBindingTest, AFileIsQueuedForAUsersNextHotSync) {
  PlaceSuite(root);
  Place(boot, "userdata.dll");
  AddUsers({{1, "Alpha", "alpha"}});
  // TempDir's operator/ gives a path inside the test folder; the file content does not matter
  // here.
  const std::string program = folder / "lockwell.prc";
  testing::WriteWhole(program, "prc");
  EXPECT_TRUE(Binding().QueueHandheldInstall("Alpha", program));
  // A user the simulator does not know is refused, and nothing is added to the queue.
  EXPECT_FALSE(binding.QueueHandheldInstall("Nobody", program));
  ASSERT_EQ(state.InstallQueue().size(), 1u);
  EXPECT_EQ(state.InstallQueue()[0].user, "Alpha");
  EXPECT_EQ(state.InstallQueue()[0].path, program);
  // A non-zero result from PltInstallFile makes the queueing fail, and the queue keeps its single
  // earlier entry.
  state.SetResult("PltInstallFile", 3);
  EXPECT_FALSE(binding.QueueHandheldInstall("Alpha", program));
  EXPECT_EQ(state.InstallQueue().size(), 1u);
}

// The registration read back: the uninstaller decides by it whether the
// conduit is its own.  The call is optional: without it the Conduit Manager
// still loads and works, and the binding says it cannot tell.
TEST_F(HotSyncBindingTest, TheRegisteredConduitIsReadBackWhenTheManagerCan) {
  using Query = HotSyncBinding::ConduitQuery;
  // A 3000-character name, so a correct read needs more room than the first buffer gives.
  const std::string longName = "/opt/" + std::string(3000, 'x') + "/lwconduit.dll";
  struct Case {
    const char* what;
    bool condmgr;                  // condmgr.dll present at all
    bool withReadBack;             // it exports CmGetCreatorName
    std::string registered;        // empty: nothing registered
    std::optional<int32_t> force;  // a forced result of CmGetCreatorName
    Query expected;
    std::string path;  // what the caller's text holds afterwards
    int32_t result;
  } cases[] = {
      {"registered",
       true,
       true,
       "/opt/Lockwell/lwconduit.dll",
       {},
       Query::kRead,
       "/opt/Lockwell/lwconduit.dll",
       0},
      {"a name longer than the first buffer", true, true, longName, {}, Query::kRead, longName, 0},
      {"nothing registered", true, true, "", {}, Query::kFailed, "untouched", -1004},
      {"the call fails", true, true, "/opt/Lockwell/lwconduit.dll", 9, Query::kFailed, "untouched", 9},
      {"a manager without the call",
       true,
       false,
       "/opt/Lockwell/lwconduit.dll",
       {},
       Query::kCannotReadBack,
       "untouched",
       0},
      {"no Conduit Manager", false, true, "", {}, Query::kNoConduitManager, "untouched", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [caseRoot, caseBoot] = NewFolders();
    Place(caseBoot, "userdata.dll");
    Place(caseRoot, "hsapi.dll");
    if (c.condmgr)
      Place(caseRoot, "condmgr.dll",
            c.withReadBack ? std::vector<std::string>{} : std::vector<std::string>{"CmGetCreatorName"});
    // Clearing registrations and forced results between cases, so only this case's setup counts.
    fs::remove(state.Folder() + "/conduits.txt");
    fs::remove(state.Folder() + "/results.txt");
    if (!c.registered.empty()) {
      ASSERT_TRUE(state.SetRegistrations({{"Kwlv", "Type", "1"}, {"Kwlv", "Name", c.registered}}));
    }
    if (c.force) state.SetResult("CmGetCreatorName", *c.force);
    HotSyncBinding fresh;
    fresh.SetBootstrapDirectory(caseBoot);
    std::string path = "untouched";
    int32_t result = 0;
    // The caller's text changes only on kRead; for "nothing registered", -1004 comes back in
    // `result` while the path stays "untouched".
    EXPECT_EQ(fresh.ReadRegisteredConduit(path, result), c.expected);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(result, c.result);
    // The optional call missing does not keep the manager from loading.
    EXPECT_EQ(fresh.LoadConduitManager(), c.condmgr);
  }
}

TEST(ProductVersionTest, TextShowsTheBuildOnlyWhenNotZero) {
  // The default version is 4.0.9, as in the conduit's Info field; a build of 0 is dropped, so {4,
  // 1, 0} reads "4.1".
  EXPECT_EQ(ProductVersion{}.Text(), "4.0.9");
  EXPECT_EQ((ProductVersion{4, 1, 0}.Text()), "4.1");
  EXPECT_EQ((ProductVersion{10, 12, 3}.Text()), "10.12.3");
}

}  // namespace
}  // namespace lockwell
