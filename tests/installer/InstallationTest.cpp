// The installation steps end to end into a scratch machine, with the
// simulator standing in for Palm Desktop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "installer/InstallFiles.h"
#include "installer/InstallRegistry.h"
#include "installer/Installation.h"
#include "installer/InstallerFixture.h"

namespace lockwell::testing {
namespace {

namespace files = install_files;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The caption and text of one ShowMessage call.
struct Message {
  std::string caption, text;
};

// Keeps what a person would have seen.
class Recorder : public InstallObserver {
 public:
  // range stays -1 until the installation calls SetRange.
  void SetRange(int maximum) override { range = maximum; }
  // A null text is stored as "" so that items stays index for index with numbers.
  void ReportProgress(int number, const std::string* text) override {
    numbers.push_back(number);
    items.push_back(text != nullptr ? *text : "");
  }
  void ShowMessage(const std::string& caption, const std::string& text) override {
    messages.push_back({caption, text});
  }

  int range = -1;
  // The first entry is "Beginning Installation" at 0; items follow.
  std::vector<int> numbers;
  std::vector<std::string> items;
  std::vector<Message> messages;
};

// Runs Installation against the fixture's scratch machine and keeps what it reported.
class InstallationTest : public InstallerFixture {
 protected:
  // Each call builds a new Installation over the fixture's binding and the same recorder, so tests
  // that install twice replace recorder in between.
  bool Install(InstallOptions options) {
    options_ = options;
    Installation installation(options_, binding, recorder);
    return installation.Run();
  }
  // Drops the leading "Beginning Installation" entry, leaving only the step items.
  std::vector<std::string> Items() const { return {recorder.items.begin() + 1, recorder.items.end()}; }
  // Returns 0 through count - 1; for example, Sequence(50) gives the numbers 0 to 49.
  static std::vector<int> Sequence(int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(i);
    return numbers;
  }

  InstallOptions options_;
  Recorder recorder;
};

TEST_F(InstallationTest, EverythingWithPalmDesktopRunning) {
  // A HotSync user named "Ann Smith" exists and the manager is running, so the manager must be
  // started again after the conduit is installed.
  InstallPalmDesktop({"Ann Smith"}, /*running=*/true);
  // As the tests use it, Options takes the desktop program, the handheld program and the conduit
  // in that order; here all three are chosen.
  InstallOptions options = Options(true, true, true);
  options.palmUserName = "Ann Smith";
  ASSERT_TRUE(Install(options));
  EXPECT_TRUE(recorder.messages.empty());

  // 50 items over a range of 51: the last one shows 49 * 100 / 51 = 96%.
  EXPECT_EQ(recorder.range, 51);
  ASSERT_EQ(recorder.items.size(), 51u);
  EXPECT_EQ(recorder.items.front(), "Beginning Installation");
  // The opening entry and the first item both report 0, so the expected numbers are 0 followed by
  // 0 to 49.
  std::vector<int> expectedNumbers = Sequence(50);
  expectedNumbers.insert(expectedNumbers.begin(), 0);
  EXPECT_EQ(recorder.numbers, expectedNumbers);

  const std::string dir = installFolder + "/";
  std::vector<std::string> expected = {
      "Creating Lockwell/PC directory",        "Copying File: " + dir + "LockwellPC",
      "Copying File: " + dir + "license.txt",  "Copying File: " + dir + "userdata.dll",
      "Copying File: " + dir + "lockwell.prc",
  };
  // Each help file is copied into a "help" subfolder in the order kHelpFiles lists them.
  for (const char* name : files::kHelpFiles) expected.push_back("Copying File: " + dir + "help/" + name);
  for (const char* item :
       {"Creating Start Menu folder", "Creating Lockwell shortcut", "Creating documentation shortcut",
        "Creating uninstall shortcut", "Registering .lwdb file type", "Creating Conduit directory"}) {
    expected.push_back(item);
  }
  expected.push_back("Copying File: " + dir + "lwconduit.dll");
  for (const char* item : {"Closing HotSync manager", "Removing old Lockwell conduit, if it exists",
                           "Installing conduit", "Starting HotSync manager"}) {
    expected.push_back(item);
  }
  // The uninstaller is copied after the conduit steps and just before the two registry steps that
  // end the run.
  expected.push_back("Copying File: " + dir + "uninstall");
  expected.push_back("Adding Lockwell to Add/Remove programs");
  expected.push_back("Saving Lockwell install path");
  EXPECT_EQ(Items(), expected);

  // Files, with the desktop program renamed and still a program.
  EXPECT_EQ(ReadWhole(dir + "LockwellPC"), "#!/bin/sh\n# LockwellPC\n");
  EXPECT_EQ(access((dir + "LockwellPC").c_str(), X_OK), 0);
  EXPECT_EQ(access((dir + "uninstall").c_str(), X_OK), 0);
  for (const char* name : {"license.txt", "userdata.dll", "lockwell.prc", "lwconduit.dll"}) {
    EXPECT_EQ(ReadWhole(dir + name), ReadWhole(package + "/" + name)) << name;
  }
  // The fixture fills each help file with its own name, which makes a swapped copy easy to see.
  for (const char* name : files::kHelpFiles) EXPECT_EQ(ReadWhole(dir + "help/" + name), name);

  // The manager is closed before the conduit is registered and started
  // again afterwards.
  EXPECT_THAT(CallNames("Hs"), ElementsAre("HsCheckApiStatus", "HsSetAppStatus", "HsSetAppStatus"));
  std::vector<std::string> order;
  for (const auto& call : state.Calls()) {
    // Argument 0 is "0" when the manager is closed and "1" when it is started again.
    if (call.function == "HsSetAppStatus") order.push_back("HsSetAppStatus " + call.arguments.at(0));
    if (call.function == "CmInstallCreator" || call.function == "CmSetCreatorIntegrate")
      order.push_back(call.function);
  }
  EXPECT_THAT(order, ElementsAre("HsSetAppStatus 0", "CmInstallCreator", "CmSetCreatorIntegrate",
                                 "HsSetAppStatus 1"));
  EXPECT_TRUE(state.ManagerRunning());

  // Name points at the installed copy of the conduit, not at the copy in the package.
  const std::map<std::string, std::string> conduit = {
      {"Type", "1"},
      {"Name", dir + "lwconduit.dll"},
      {"Directory", "lockwell"},
      {"File", "lockwell.lwdb"},
      {"Remote", "Lockwell Database"},
      {"Module", "Lockwell"},
      {"Priority", "2"},
      {"Info", "Lockwell 4.0.9 Conduit"},
      {"Integrate", "0"},
  };
  EXPECT_EQ(ConduitFields(), conduit);

  // The package's own handheld program, queued for the chosen user.
  const auto queue = state.InstallQueue();
  // Exactly one file is queued, and it is the package's lockwell.prc rather than the one copied to
  // the install folder.
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].user, "Ann Smith");
  EXPECT_EQ(queue[0].path, package + "/lockwell.prc");

  // Start menu: the program and the uninstaller run, the documentation opens.
  const std::string program = ReadWhole(menuFolder + "Lockwell PC.desktop");
  EXPECT_THAT(program, HasSubstr("Type=Application\nExec=" + dir + "LockwellPC\n"));
  EXPECT_THAT(program, HasSubstr("Comment=Start Lockwell/PC\n"));
  EXPECT_THAT(ReadWhole(menuFolder + "Lockwell PC Documentation.desktop"),
              HasSubstr("Type=Link\nURL=file://" + dir + "help/readme.html\n"));
  const std::string uninstall = ReadWhole(menuFolder + "Uninstall Lockwell.desktop");
  EXPECT_THAT(uninstall, HasSubstr("Type=Application\nExec=" + dir + "uninstall\n"));
  EXPECT_THAT(uninstall, HasSubstr("Comment=Uninstall Lockwell/PC\n"));

  // The .lwdb type maps to the "LockwellPC File" class, whose icon and open command point at the
  // installed program; the command passes the opened file as "%1".
  EXPECT_EQ(RegistryText(Hive::ClassesRoot, ".lwdb", ""), "LockwellPC File");
  EXPECT_EQ(RegistryText(Hive::ClassesRoot, "LockwellPC File", ""), "LockwellPC File");
  EXPECT_EQ(RegistryText(Hive::ClassesRoot, "LockwellPC File\\DefaultIcon", ""), dir + "LockwellPC,0");
  EXPECT_EQ(RegistryText(Hive::ClassesRoot, "LockwellPC File\\shell\\open\\command", ""),
            "\"" + dir + "LockwellPC\" \"%1\"");
  EXPECT_EQ(RegistryText(Hive::LocalMachine, kUninstallKeyPath, "DisplayName"), "Lockwell 4.0.9");
  EXPECT_EQ(RegistryText(Hive::LocalMachine, kUninstallKeyPath, "UninstallString"), dir + "uninstall");
  EXPECT_EQ(RegistryText(Hive::LocalMachine, "Software\\Tallmark\\LockwellPC", "InstallPath"), dir);
}

// With the manager not running it is closed but never started again, so only one HsSetAppStatus
// call follows the status check.
TEST_F(InstallationTest, HotSyncManagerStartedAgainOnlyIfItRan) {
  InstallPalmDesktop({"Ann"}, /*running=*/false);
  ASSERT_TRUE(Install(Options(false, false, true)));
  EXPECT_THAT(CallNames("Hs"), ElementsAre("HsCheckApiStatus", "HsSetAppStatus"));
  EXPECT_FALSE(state.ManagerRunning());
  // The conduit alone: its folder, six items and the final three.
  EXPECT_EQ(recorder.range, 9);
  EXPECT_EQ(Items().size(), 9u);
  EXPECT_EQ(ConduitFields().at("Name"), installFolder + "/lwconduit.dll");
}

TEST_F(InstallationTest, DesktopProgramAloneMakesNoHotSyncCall) {
  InstallPalmDesktop({"Ann"}, /*running=*/true);
  ASSERT_TRUE(Install(Options(true, false, false)));
  // Six conduit items (its folder, its copy and four HotSync steps) drop out of the fifty, leaving
  // 44, and the range equals the item count.
  EXPECT_EQ(recorder.range, 44);
  EXPECT_EQ(recorder.numbers.back(), 43);  // 43 * 100 / 44 = 97%
  EXPECT_EQ(Items().size(), 44u);
  // With no conduit chosen, the HotSync and conduit libraries are never called.
  EXPECT_TRUE(state.Calls().empty());
  EXPECT_FALSE(fs::exists(installFolder + "/lwconduit.dll"));
  EXPECT_TRUE(state.InstallQueue().empty());
}

TEST_F(InstallationTest, ReplacesAnInstallationAlreadyThere) {
  // A second installation over the first, with the program made read-only
  // meanwhile (as a copy from a CD would be) and a registered conduit.
  InstallPalmDesktop({"Ann"}, /*running=*/true);
  ASSERT_TRUE(Install(Options(true, false, true)));
  const std::string program = installFolder + "/LockwellPC";
  // The installed program becomes read-only to show that a second copy over it still succeeds.
  ASSERT_EQ(chmod(program.c_str(), 0555), 0);
  WriteProgram(package + "/LockwellPC.dat", "LockwellPC 2");

  // A new recorder, so only the second run's messages and items are checked.
  recorder = Recorder();
  ASSERT_TRUE(Install(Options(true, false, true)));
  EXPECT_TRUE(recorder.messages.empty());
  EXPECT_EQ(ReadWhole(program), "#!/bin/sh\n# LockwellPC 2\n");
  // The old conduit was removed before the new one was registered.
  EXPECT_EQ(ConduitFields().at("Name"), installFolder + "/lwconduit.dll");
  // Each of the two runs removes any old conduit first, so the removal is called once per run.
  EXPECT_THAT(CallNames("CmRemove"), ElementsAre("CmRemoveConduitByCreatorID", "CmRemoveConduitByCreatorID"));
}

// Every fatal case shows a single "Fatal Error" message and ends with the item that failed.
TEST_F(InstallationTest, FatalFailuresStopWithTheirText) {
  const std::string copyHint =
      "Make sure that you have extracted all of the files from the ZIP file or that you are using WinZip's "
      "Install "
      "button.  ";
  const std::string runAgain = "Install will now terminate.  Please run it again.";
  struct Case {
    const char* what;
    std::function<void(InstallationTest&)> arrange;
    bool conduit;
    const char* folderBelowProgramFiles;
    std::string message;  // the fixture's folders written as {dir} and {pkg}
    std::string lastItem;
  } cases[] = {
      {"a folder on the path is a file",
       [](InstallationTest& t) { WriteWhole(t.folder / "program-files/not-a-folder", "x"); }, false,
       "not-a-folder/Lockwell",
       "Fatal Error!  Could not create Lockwell/PC directory!  " + runAgain +
           "  Invalid directory; \"{root}/not-a-folder/\" already exists, and is not a directory.",
       "Creating Lockwell/PC directory"},
      {"a main file missing from the package",
       [](InstallationTest& t) { fs::remove(t.package + "/userdata.dll"); }, false, "Lockwell",
       "Fatal Error!  Could not copy Lockwell/PC file!  " + copyHint +
           "Also please exit Lockwell/PC before running this installer. " + runAgain +
           "  No such file or directory",
       "Copying File: {dir}userdata.dll"},
      {"a help file missing from the package",
       [](InstallationTest& t) { fs::remove(t.package + "/tip.gif"); }, false, "Lockwell",
       "Fatal Error!  Could not copy Lockwell/PC file!  " + copyHint +
           "Your ZIP program may need to be updated. " + runAgain + "  No such file or directory",
       "Copying File: {dir}help/tip.gif"},
      {"the help folder is a file",
       [](InstallationTest& t) {
         // A file named "help" inside the install folder blocks the help folder; the expected last
         // item is the lockwell.prc copy, since making that folder has no item of its own.
         fs::create_directories(t.installFolder);
         WriteWhole(t.installFolder + "/help", "x");
       },
       false, "Lockwell",
       "Fatal Error!  Could not create Lockwell/PC help directory!  " + runAgain +
           "  Invalid directory; \"{dir}help\" already exists, and is not a directory.",
       "Copying File: {dir}lockwell.prc"},
      {"no Start menu at all",
       [](InstallationTest& t) {
         // Blanking both Start-menu variables leaves no folder for the Start-menu step to use.
         t.folder.Set("LOCKWELL_COMMON_PROGRAMS_DIR", "");
         t.folder.Set("LOCKWELL_PROGRAMS_DIR", "");
       },
       false, "Lockwell", "Fatal Error!  Unable to create Start Menu folder!  " + runAgain,
       "Creating Start Menu folder"},
      {"the Start menu's Lockwell folder is a file",
       [](InstallationTest& t) { WriteWhole(t.folder / "common-programs/Lockwell", "x"); }, false, "Lockwell",
       "Fatal Error!  Could not create Lockwell/PC Start Menu folder!  " + runAgain +
           "  Invalid directory; \"{menu}\" already exists, and is not a directory.",
       "Creating Start Menu folder"},
      {"a Start-menu entry cannot be written",
       [](InstallationTest& t) {
         // A folder standing at the documentation entry's path makes writing that entry fail,
         // after the program's entry has already been written.
         fs::create_directories(t.menuFolder + "Lockwell PC Documentation.desktop/x");
       },
       false, "Lockwell", "Fatal Error!  Could not create Lockwell/PC Start Menu short cut.  " + runAgain,
       "Creating documentation shortcut"},
      {"the conduit missing from the package",
       [](InstallationTest& t) { fs::remove(t.package + "/lwconduit.dll"); }, true, "Lockwell",
       "Fatal Error!  Could not copy Lockwell Conduit file!  " + copyHint +
           "Your ZIP program may need to be updated. " + runAgain + "  No such file or directory",
       "Copying File: {dir}lwconduit.dll"},
      {"the uninstaller missing from the package",
       [](InstallationTest& t) { fs::remove(t.package + "/uninstall"); }, false, "Lockwell",
       "Fatal Error!  Could not copy Lockwell file!  " + copyHint +
           "Your ZIP program may need to be updated. " + runAgain + "  No such file or directory",
       "Copying File: {dir}uninstall"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // arrange takes the fixture by reference so it can reach folder, package and installFolder.
    InstallationTest& self = *this;
    // Each case starts from empty program and Start-menu folders and a freshly made package, so
    // what one case breaks does not carry into the next.
    fs::remove_all(folder / "program-files");
    fs::remove_all(folder / "common-programs");
    fs::create_directories(folder / "program-files");
    fs::create_directories(folder / "common-programs");
    MakePackage();
    c.arrange(self);
    recorder = Recorder();
    InstallOptions options = Options(true, false, c.conduit);
    // Every case installs below the scratch program-files folder; the first case routes the path
    // through a file.
    options.installFolder = folder / ("program-files/" + std::string(c.folderBelowProgramFiles));
    EXPECT_FALSE(Install(options));
    auto expand = [&](std::string text) {
      for (const auto& [from, to] : {std::pair<std::string, std::string>{"{dir}", installFolder + "/"},
                                     {"{root}", folder / "program-files"},
                                     {"{menu}", folder / "common-programs/Lockwell"}}) {
        // Every occurrence of each placeholder is replaced, searching again from the start after
        // each replacement.
        for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
      }
      return text;
    };
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].caption, "Fatal Error");
    EXPECT_EQ(recorder.messages[0].text, expand(c.message));
    // Nothing after the failing item runs.
    EXPECT_EQ(recorder.items.back(), expand(c.lastItem));
    // The Start-menu variables are set again after each case, so the blanking done by the
    // no-Start-menu case does not reach the cases after it.
    folder.Set("LOCKWELL_COMMON_PROGRAMS_DIR", folder / "common-programs");
    folder.Set("LOCKWELL_PROGRAMS_DIR", folder / "programs");
  }
}

TEST_F(InstallationTest, ConduitRefusedLeavesTheManagerClosed) {
  InstallPalmDesktop({"Ann"}, /*running=*/true);
  // The simulated CmSetCreatorFile returns 5, and that code appears as "(5)" in the message.
  ASSERT_TRUE(state.SetResult("CmSetCreatorFile", 5));
  EXPECT_FALSE(Install(Options(false, true, true)));
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_EQ(
      recorder.messages[0].text,
      "Fatal Error!  Unable to install conduit!  CmSetCreatorFile failed (5).  You may have Palm Desktop "
      "installed incorrectly.  Install will now terminate.  Please run it again.");
  EXPECT_EQ(recorder.items.back(), "Installing conduit");
  // The manager was closed before the conduit step and the failure stops the run before "Starting
  // HotSync manager", so it stays closed.
  EXPECT_FALSE(state.ManagerRunning());
  // The handheld step and the final registration never ran.
  EXPECT_TRUE(state.InstallQueue().empty());
  // A missing uninstaller shows that the copy steps after the conduit never ran.
  EXPECT_FALSE(fs::exists(installFolder + "/uninstall"));
}

TEST_F(InstallationTest, HandheldProgramNotQueuedIsOnlyAWarning) {
  struct Case {
    const char* what;
    std::string user;
    bool refuse;
  } cases[] = {
      {"the install aide refuses", "Ann", true},
      {"Palm Desktop has no HotSync user", "", false},
  };
  // Libraries once loaded stay loaded: Palm Desktop is installed once and
  // its state changed between the cases.
  InstallPalmDesktop({}, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Users and the PltInstallFile result are reset for each case, since the same Palm Desktop
    // serves both cases.
    ASSERT_TRUE(state.SetUsers({}));
    ASSERT_TRUE(state.ClearResult("PltInstallFile"));
    if (c.refuse) {
      ASSERT_TRUE(state.AddUser("Ann", "Ann"));
      // The refusing case has a real user, but the install aide returns 3.
      ASSERT_TRUE(state.SetResult("PltInstallFile", 3));
    }
    recorder = Recorder();
    InstallOptions options = Options(true, true, false);
    options.palmUserName = c.user;
    // A handheld failure still lets Install return true, with one warning in place of a fatal
    // error.
    EXPECT_TRUE(Install(options));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].caption, "Couldn't Install Lockwell to Palm");
    EXPECT_EQ(recorder.messages[0].text,
              "Warning:  Could not install lockwell.prc to your Palm.  Double-click on this file yourself to "
              "install "
              "it to your Palm.");
    // The installation went on to its end.
    EXPECT_EQ(recorder.items.back(), "Saving Lockwell install path");
    EXPECT_TRUE(state.InstallQueue().empty());
  }
}

TEST_F(InstallationTest, HandheldProgramAloneTouchesNoFolder) {
  // setup is started from elsewhere: the package's copy is still the one
  // queued.
  InstallPalmDesktop({"Ann"}, false);
  const std::string elsewhere = folder.Make("elsewhere");
  const std::string previous = fs::current_path().string();
  // setup runs from an unrelated current folder, yet the queued path must still be the package's
  // own lockwell.prc.
  ASSERT_EQ(chdir(elsewhere.c_str()), 0);
  InstallOptions options = Options(false, true, false);
  options.installFolder.clear();
  options.palmUserName = "Ann";
  const bool ok = Install(options);
  // The earlier folder is restored before any ASSERT can end the test, so later tests still run
  // from it.
  ASSERT_EQ(chdir(previous.c_str()), 0);
  ASSERT_TRUE(ok);
  // A range of 1 for the handheld step and no items at all.
  EXPECT_EQ(recorder.range, 1);
  EXPECT_TRUE(Items().empty());
  ASSERT_EQ(state.InstallQueue().size(), 1u);
  EXPECT_EQ(state.InstallQueue()[0].path, package + "/lockwell.prc");
  // The expected "(no key)" shows the install path was never saved.
  EXPECT_EQ(RegistryText(Hive::LocalMachine, "Software\\Tallmark\\LockwellPC", "InstallPath"), "(no key)");
  EXPECT_FALSE(fs::exists("/uninstall"));
}

TEST_F(InstallationTest, RegistryFailuresAfterTheFilesAreNotFatal) {
  // A machine-wide hive that cannot be used: the uninstall entry warns, the
  // install path is skipped without a word, and the installation succeeds.
  fs::create_directories(folder / "registry/HKEY_LOCAL_MACHINE.reg");
  ASSERT_TRUE(Install(Options(true, false, false)));
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_EQ(recorder.messages[0].caption, "Warning");
  EXPECT_EQ(
      recorder.messages[0].text,
      "Warning: Lockwell Installer was unable to add Lockwell to the Add/Remove Programs list.  To uninstall "
      "Lockwell, use the shortcut created in your Start menu.");
  EXPECT_EQ(recorder.items.back(), "Saving Lockwell install path");
  EXPECT_EQ(RegistryText(Hive::ClassesRoot, ".lwdb", ""), "LockwellPC File");
}

}  // namespace
}  // namespace lockwell::testing
