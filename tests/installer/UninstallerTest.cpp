// The uninstaller's guards: it leaves the installation package alone and
// removes only the Start-menu links that lead into its own folder and the
// conduit registration that names its own conduit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ExportRemover.h"
#include "app/Settings.h"
#include "installer/FileSteps.h"
#include "installer/InstallFiles.h"
#include "installer/InstallRegistry.h"
#include "installer/Installation.h"
#include "installer/InstallerFixture.h"
#include "installer/StartMenuEntry.h"
#include "installer/Uninstaller.h"
#include "platform/ShellLink.h"

namespace lockwell::testing {
namespace {

namespace files = install_files;

// Ignores the progress range and steps, but any message the installer shows counts as a test
// failure. An installation meant to succeed therefore fails the test if it reports anything.
class QuietObserver : public InstallObserver {
 public:
  void SetRange(int) override {}
  void ReportProgress(int, const std::string*) override {}
  void ShowMessage(const std::string& caption, const std::string& text) override {
    ADD_FAILURE() << caption << ": " << text;
  }
};

// Every file below `root` with its content.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  // Maps each regular file's path, relative to `root`, to its content. Folders are not entries, so
  // an empty folder appearing or vanishing does not change the snapshot.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).string()] = ReadWhole(entry.path().string());
  }
  return files;
}

class UninstallerTest : public InstallerFixture {
 protected:
  std::string MenuEntry(const files::Shortcut& shortcut) const {
    // The file ShellLink writes for a shortcut placed in the Start-menu folder under its link
    // name.
    return ShellLink::DesktopEntryPath(menuFolder + shortcut.linkName);
  }
  // Installs the desktop program and the conduit into `where`.
  void InstallInto(const std::string& where) {
    // Desktop program and conduit, no handheld program, so the conduit registration is made and
    // can later be checked.
    InstallOptions options = Options(true, false, true);
    options.installFolder = where;
    QuietObserver observer;
    // A binding of its own, bootstrapped from the package as setup's is, so the uninstall that
    // follows does not share it.
    HotSyncBinding setupBinding;
    setupBinding.SetBootstrapDirectory(package);
    ASSERT_TRUE(Installation(options, setupBinding, observer).Run());
  }
  // Runs the uninstall program of `where` as it runs: its own binding,
  // bootstrapped from its folder.
  bool UninstallFrom(const std::string& where, std::vector<std::string>& leftBehind) {
    // A binding separate from the fixture's, bootstrapped from `where`, as the uninstall program
    // started from its own folder would have.
    HotSyncBinding fresh;
    fresh.SetBootstrapDirectory(where);
    return Uninstaller(where, fresh).Run(leftBehind);
  }
  // A HotSync root of its own for one case (a library once loaded stays
  // loaded, so a case that changes one never reuses a path).
  void NewPalmRoot(const std::string& name, const std::vector<std::string>& withoutCalls) {
    // copy_file without overwrite fails if the file exists, which is one more reason each case
    // needs a name no other case uses.
    const std::string root = folder.Make(name);
    ASSERT_TRUE(state.SetRoot(root));
    for (const char* library : {"userdata.dll", "hsapi.dll", "instaide.dll"}) {
      fs::copy_file(SimLibrary(library), root + "/" + library);
    }
    std::string error;
    // condmgr.dll is copied with the exports named in `withoutCalls` taken out, so a case can
    // offer a Conduit Manager that lacks a function; the other three libraries are copied as they
    // are.
    ASSERT_TRUE(
        palmsim::CopyWithoutExports(SimLibrary("condmgr.dll"), root + "/condmgr.dll", withoutCalls, error))
        << error;
  }
};

TEST(StartMenuEntryTest, ReadsBackTheTargetOfEveryLinkShellLinkWrites) {
  TempDir folder{TempDir::kUserFolders};
  // Names with quotes, backslashes, percent, dollar, backtick, tab, UTF-8 and a line break, each
  // of which a desktop entry has to escape for Target to give it back unchanged.
  const std::string names[] = {
      "plain", "with space", " leading blank", "quote\"d",    "back\\slash", "100%",
      "$HOME", "tick`",      "tab\there",      "caf\xc3\xa9", "line\nbreak",
  };
  for (const std::string& name : names) {
    // A program is written as Exec=, anything else as a file URL.
    for (const bool program : {true, false}) {
      // A 0755 file is the program case and must come out as Exec=; a 0644 file must come out as
      // URL=.
      const std::string target = folder.Make(program ? "programs-here" : "documents-here") + "/" + name;
      WriteWhole(target, "x");
      chmod(target.c_str(), program ? 0755 : 0644);
      ShellLink link;
      link.SetTarget(target);
      const std::string text = link.DesktopEntryText("Entry");
      ASSERT_THAT(text, ::testing::HasSubstr(program ? "Exec=" : "URL=")) << name;
      EXPECT_EQ(StartMenuEntry::Target(text), target) << text;
    }
  }
  // A non-file URL, a broken percent escape, an entry with no target key and an empty text all
  // give an empty target.
  for (const char* text :
       {"[Desktop Entry]\nType=Link\nURL=https://example.com/\n",
        "[Desktop Entry]\nType=Link\nURL=file:///broken%2\n", "[Desktop Entry]\nName=x\n", ""}) {
    EXPECT_EQ(StartMenuEntry::Target(text), "") << text;
  }
}

TEST_F(UninstallerTest, PackageFolderIsLeftAsItIs) {
  InstallPalmDesktop({"Ann"}, /*running=*/true);
  InstallOptions options = Options(true, false, true);
  QuietObserver observer;
  ASSERT_TRUE(Installation(options, binding, observer).Run());
  const auto packageBefore = Snapshot(package);
  const auto installedBefore = Snapshot(installFolder);
  const auto menuBefore = Snapshot(menuFolder);
  const auto conduitBefore = ConduitFields();
  ASSERT_FALSE(conduitBefore.empty());
  // The call count taken here later proves that the refused uninstall called no simulator function
  // at all.
  const size_t callsBefore = state.Calls().size();

  // uninstall started from the package, beside setup.
  HotSyncBinding fresh;
  fresh.SetBootstrapDirectory(package);
  // The package folder is given as the uninstaller's own location, as if uninstall were started
  // from beside setup.
  Uninstaller uninstaller(package, fresh);
  std::vector<std::string> leftBehind;
  // Run fails, Refused() is set, and the only line left behind is the package refusal.
  EXPECT_FALSE(uninstaller.Run(leftBehind));
  EXPECT_TRUE(uninstaller.Refused());
  EXPECT_THAT(leftBehind, ::testing::ElementsAre(Uninstaller::kPackageRefusal));

  EXPECT_EQ(Snapshot(package), packageBefore);
  EXPECT_EQ(Snapshot(installFolder), installedBefore);
  EXPECT_EQ(Snapshot(menuFolder), menuBefore);
  EXPECT_EQ(ConduitFields(), conduitBefore);
  EXPECT_EQ(state.Calls().size(), callsBefore);
  // The recorded install path, the uninstall command and the file association still point at the
  // installed folder.
  EXPECT_EQ(ReadInstallPath(), installFolder + "/");
  EXPECT_EQ(RegistryText(Hive::LocalMachine, kUninstallKeyPath, "UninstallString"),
            installFolder + "/uninstall");
  EXPECT_EQ(RegistryText(Hive::ClassesRoot, ".lwdb", ""), "LockwellPC File");
}

TEST_F(UninstallerTest, StartMenuLinksGoOnlyWhenTheyLeadIntoTheFolder) {
  // The alias is a symbolic link to the installation folder, so links written through it must
  // still count as leading into the folder.
  const std::string alias = folder / "alias";
  fs::create_directories(installFolder);
  fs::create_directory_symlink(installFolder, alias);
  struct Case {
    const char* name;
    std::string linkFolder;  // where the links lead; empty: links that name no target
    bool removed;
  };
  // installFolder + "2" shares the folder's name as a string prefix, so a link counts as the
  // folder's own only by whole path components.
  const Case cases[] = {
      {"this installation", installFolder, true},
      {"this installation through a symbolic link", alias, true},
      {"another installation", folder / "second/Lockwell", false},
      {"a folder whose name begins the same", installFolder + "2", false},
      {"the folder above", folder / "program-files", false},
      {"links that name no target", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An installation's files, and the three links written as setup does.
    fs::create_directories(installFolder + "/help");
    WriteProgram(installFolder + "/" + files::kProgram, "LockwellPC");
    WriteProgram(installFolder + "/" + files::kUninstall, "uninstall");
    WriteWhole(installFolder + "/" + files::kHelpIndex, "readme");
    fs::create_directories(menuFolder);
    for (const auto& shortcut : files::kShortcuts) {
      // With no link folder, each entry has a type and name but no Exec= or URL= line, so it names
      // no target.
      if (c.linkFolder.empty()) {
        WriteWhole(MenuEntry(shortcut), "[Desktop Entry]\nType=Application\nName=Lockwell\n");
        continue;
      }
      ASSERT_TRUE(CreateShortcut(c.linkFolder + "/" + shortcut.target, menuFolder + shortcut.linkName,
                                 shortcut.description));
    }

    HotSyncBinding fresh;
    Uninstaller uninstaller(installFolder, fresh);
    std::vector<std::string> leftBehind;
    // Run succeeds and removes the program in every case; only the fate of the links differs
    // between cases.
    EXPECT_TRUE(uninstaller.Run(leftBehind)) << ::testing::PrintToString(leftBehind);
    EXPECT_FALSE(fs::exists(installFolder + "/" + files::kProgram));
    for (const auto& shortcut : files::kShortcuts) {
      EXPECT_EQ(fs::exists(MenuEntry(shortcut)), !c.removed) << shortcut.linkName;
    }
    // The menu folder goes only along with its links. remove_all then clears what is left so the
    // next case starts without it.
    EXPECT_EQ(fs::exists(menuFolder), !c.removed);
    fs::remove_all(menuFolder);
  }
}

// Install to A, then to B, then uninstall A: B's conduit stays registered,
// and A's uninstaller says why it left the registration.
TEST_F(UninstallerTest, AnOlderCopyLeavesTheNewerInstallationsConduitRegistered) {
  InstallPalmDesktop({"Ann"}, /*running=*/true);
  const std::string first = folder / "first/Lockwell";
  const std::string second = folder / "second/Lockwell";
  InstallInto(first);
  InstallInto(second);
  // The second installation overwrote the registration, which now names the second folder's
  // conduit.
  ASSERT_EQ(ConduitFields()["Name"], second + "/lwconduit.dll");
  const size_t callsBefore = state.Calls().size();

  std::vector<std::string> leftBehind;
  // Uninstalling the first copy succeeds and removes its folder, with exactly one line saying why
  // the registration was kept.
  EXPECT_TRUE(UninstallFrom(first, leftBehind));
  EXPECT_THAT(leftBehind,
              ::testing::ElementsAre("The Lockwell Conduit's HotSync registration was left as it is: "
                                     "it names " +
                                     second + "/lwconduit.dll, not this folder's."));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_EQ(ConduitFields()["Name"], second + "/lwconduit.dll");
  // The HotSync manager was not closed for a registration left alone.
  std::vector<std::string> calls;
  // Only the calls made by this uninstall, those after callsBefore.
  for (size_t i = callsBefore; i < state.Calls().size(); ++i) calls.push_back(state.Calls()[i].function);
  // Neither HsSetAppStatus nor CmRemoveConduitByCreatorID is called when the registration is left
  // alone.
  EXPECT_THAT(calls, ::testing::Not(::testing::Contains("HsSetAppStatus")));
  EXPECT_THAT(calls, ::testing::Not(::testing::Contains("CmRemoveConduitByCreatorID")));

  // The same vector is reused, so the empty expectation that follows needs Run to leave only this
  // run's lines in it.
  EXPECT_TRUE(UninstallFrom(second, leftBehind));
  EXPECT_THAT(leftBehind, ::testing::IsEmpty());
  EXPECT_TRUE(ConduitFields().empty());
  // After the last copy is removed the registration is gone and the HotSync manager is still
  // running.
  EXPECT_TRUE(state.ManagerRunning());
}

// Each way the registration can stand when this folder's conduit is there.
TEST_F(UninstallerTest, TheConduitRegistrationGoesOnlyWhenItNamesThisFolder) {
  const std::string kept = "The Lockwell Conduit's HotSync registration was left as it is: ";
  const std::string alias = folder / "alias";
  struct Case {
    const char* what;
    std::vector<std::string> withoutCalls;  // taken out of condmgr.dll
    std::function<void()> change;           // after the installation
    bool removed;
    std::string line;  // what the uninstaller says; empty: nothing
  } cases[] = {
      {"named as installed", {}, [] {}, true, ""},
      {"named through a symbolic link to the folder",
       {},
       [&] {
         // Rewrites the registration to name the conduit through the alias, which the loop points
         // at this case's folder.
         ASSERT_TRUE(state.SetRegistrations({{kCreatorId, "Name", alias + "/lwconduit.dll"}}));
       },
       true,
       ""},
      {"the Conduit Manager cannot read it back",
       {"CmGetCreatorName"},
       [] {},
       false,
       kept + "this Conduit Manager cannot tell which conduit file it names (it has no CmGetCreatorName)."},
      {"the read-back fails",
       {},
       [&] { ASSERT_TRUE(state.SetResult("CmGetCreatorName", 7)); },
       false,
       kept + "it could not be read back (CmGetCreatorName failed (7))."},
      {"no registration left",
       {},
       [&] { ASSERT_TRUE(state.SetRegistrations({})); },
       false,
       kept + "it could not be read back (CmGetCreatorName failed (-1004))."},
      {"Palm Desktop removed since",
       {},
       [&] { fs::remove(state.Root() + "/condmgr.dll"); },
       false,
       kept + "Palm Desktop's Conduit Manager (condmgr.dll) could not be loaded."},
  };
  // Set once for all cases; InstallPalmDesktop is not used because each case needs a HotSync root
  // of its own.
  folder.Set(palmsim::kStateVariable, state.Folder());
  ASSERT_TRUE(state.SetManagerRunning(true));
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter makes both the Palm root and the install folder unique to the case, e.g.
    // "palm-3" and "case-3/Lockwell".
    NewPalmRoot("palm-" + std::to_string(++number), c.withoutCalls);
    const std::string where = folder / ("case-" + std::to_string(number) + "/Lockwell");
    // Removes results.txt from the state folder before installing, so a result such as the 7 set
    // for CmGetCreatorName in one case is not in force in the next.
    fs::remove(state.Folder() + "/results.txt");
    InstallInto(where);
    fs::remove(alias);
    // Re-points the alias at this case's folder; the old link is removed first because
    // create_directory_symlink fails on an existing path.
    fs::create_directory_symlink(where, alias);
    // The change comes after installing and before uninstalling, so it alters only what the
    // uninstaller finds.
    c.change();
    const auto registeredBefore = ConduitFields();

    std::vector<std::string> leftBehind;
    EXPECT_TRUE(UninstallFrom(where, leftBehind));
    if (c.line.empty()) {
      EXPECT_THAT(leftBehind, ::testing::IsEmpty());
    } else {
      EXPECT_THAT(leftBehind, ::testing::ElementsAre(c.line));
    }
    // The registration is empty afterwards if this case removes it, or if the change had already
    // left none ("no registration left").
    EXPECT_EQ(ConduitFields().empty(), c.removed || registeredBefore.empty());
    if (!c.removed) {
      // A kept registration must be exactly what it was before the uninstall.
      EXPECT_EQ(ConduitFields(), registeredBefore);
    }
    // The conduit file itself is deleted in every case, even when its registration is kept.
    EXPECT_FALSE(fs::exists(where + "/lwconduit.dll"));
    // Clears the registrations so the next case's installation starts from none.
    ASSERT_TRUE(state.SetRegistrations({}));
  }
}

}  // namespace
}  // namespace lockwell::testing
