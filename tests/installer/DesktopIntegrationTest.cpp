// The desktop's side of the file type: what setup writes, what the desktop's
// own tools make of it, and what the uninstaller takes away again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/DesktopIntegration.h"
#include "installer/InstallFiles.h"
#include "installer/Installation.h"
#include "installer/InstallerFixture.h"
#include "installer/MimeAppsList.h"
#include "installer/StartMenuEntry.h"
#include "installer/Uninstaller.h"
#include "platform/ShellLink.h"

namespace lockwell::testing {
namespace {

namespace files = install_files;

// Turns any message from the installation into a test failure, since these installs are expected
// to succeed without one.
class SilentObserver : public InstallObserver {
 public:
  void SetRange(int) override {}
  void ReportProgress(int, const std::string*) override {}
  void ShowMessage(const std::string& caption, const std::string& text) override {
    ADD_FAILURE() << caption << ": " << text;
  }
};

// Wraps the text in single quotes and writes each quote inside it as '\'' so that it's becomes
// 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a command line; its output with the last line end taken off, and
// `status` its exit status.
std::string Output(const std::string& command, int& status) {
  std::string out;
  // Appending 2>&1 makes error output part of the result, so a tool's complaints on stderr are
  // seen too.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return "(popen failed)";
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // pclose gives the raw wait status, which is 0 only when the command exited with 0.
  status = pclose(pipe);
  // Only one trailing line end goes, so a one-line answer compares equal to a plain string.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool OnPath(const std::string& program) {
  int status = 0;
  // command -v exits with 0 only when the shell finds the program.
  Output("command -v " + program, status);
  return status == 0;
}

class DesktopIntegrationTest : public InstallerFixture {
 protected:
  DesktopIntegrationTest() {
    // xdg-mime asks the desktop's own tools when it knows the desktop; the
    // test wants its generic answer, from the files alone.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "XDG_DATA_DIRS"}) {
      folder.Unset(name);
    }
  }
  void InstallDesktopInto(const std::string& where) {
    // The flags are in the order EndToEndTest names desktop, handheld, conduit.
    InstallOptions options = Options(true, false, false);
    options.installFolder = where;
    SilentObserver observer;
    // ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on after a
    // failed install.
    ASSERT_TRUE(Installation(options, binding, observer).Run());
  }
  bool UninstallFrom(const std::string& where, std::vector<std::string>& leftBehind) {
    // The uninstaller gets a HotSyncBinding of its own, not the fixture's binding.
    HotSyncBinding fresh;
    return Uninstaller(where, fresh).Run(leftBehind);
  }
  std::string XdgMime(const std::string& arguments) {
    int status = 0;
    return Output("xdg-mime " + arguments, status);
  }

  // These are the paths where the tests expect setup to write; desktopEntry, mimePackage and icon
  // are the three files checked gone after uninstalling.
  const std::string dataHome = folder / "home/.local/share";
  const std::string mimeApps = folder / "home/.config/mimeapps.list";
  const std::string desktopEntry = dataHome + "/applications/lockwell-pc.desktop";
  const std::string mimePackage = dataHome + "/mime/packages/lockwell-pc.xml";
  const std::string icon = dataHome + "/icons/hicolor/32x32/apps/lockwell-pc.png";
};

TEST_F(DesktopIntegrationTest, TheDesktopOpensLwdbFilesWithTheInstalledProgram) {
  for (const char* tool : {"xdg-mime", "desktop-file-validate", "update-mime-database", "mimetype"}) {
    // ASSERT ends the test here, before any install, when a tool is missing.
    ASSERT_TRUE(OnPath(tool)) << tool << " is missing: scripts/install-deps installs it";
  }
  // Folder names that need each of Exec='s quoting rules.
  const char* const names[] = {"plain", "with blank", "quote\"d $HOME `x` back\\slash", "100% sure"};
  // Numbered folders keep the cases apart: the second name gives folder/case-2/with
  // blank/Lockwell.
  int number = 0;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string where = folder / ("case-" + std::to_string(++number) + "/" + name + "/Lockwell");
    // A default of the user's for another type stays as it is.
    WriteWhole(mimeApps, "[Default Applications]\ntext/plain=editor.desktop;\n");
    InstallDesktopInto(where);

    // The Debian package registers the same type.
    EXPECT_EQ(ReadWhole(mimePackage), ReadWhole(DEB_MIME_PACKAGE_FILE));
    EXPECT_EQ(ReadWhole(icon), ReadWhole(PROGRAM_ICON_FILE));
    EXPECT_EQ(StartMenuEntry::TargetOfFile(desktopEntry), where + "/" + files::kProgram);
    EXPECT_THAT(ReadWhole(desktopEntry),
                ::testing::HasSubstr("\nMimeType=application/x-lockwell-database;\n"));
    EXPECT_THAT(ReadWhole(desktopEntry), ::testing::HasSubstr("\nNoDisplay=true\n"));
    // Every desktop entry setup wrote is valid.
    std::vector<std::string> entries = {desktopEntry};
    // The shortcut entries under menuFolder are validated along with the file-type entry.
    for (const auto& shortcut : files::kShortcuts) {
      entries.push_back(ShellLink::DesktopEntryPath(menuFolder + shortcut.linkName));
    }
    for (const std::string& entry : entries) {
      int status = 0;
      const std::string complaints = Output("desktop-file-validate " + ShellQuoted(entry), status);
      // A valid entry needs both exit status 0 and no output at all, warnings included.
      EXPECT_EQ(status, 0) << entry;
      EXPECT_EQ(complaints, "") << entry;
    }

    // The contents are no database at all, so the expected type does not come from reading a real
    // one.
    WriteWhole(folder / "x.lwdb", "not much of a database");
    EXPECT_EQ(XdgMime("query filetype " + ShellQuoted(folder / "x.lwdb")), kLwdbMimeType);
    EXPECT_EQ(XdgMime(std::string("query default ") + kLwdbMimeType), kDesktopFileId);

    std::vector<std::string> leftBehind;
    EXPECT_TRUE(UninstallFrom(where, leftBehind)) << ::testing::PrintToString(leftBehind);
    for (const std::string& path : {desktopEntry, mimePackage, icon}) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_EQ(ReadWhole(mimeApps), "[Default Applications]\ntext/plain=editor.desktop;\n");
    // After uninstalling, any type but the program's passes.
    EXPECT_NE(XdgMime("query filetype " + ShellQuoted(folder / "x.lwdb")), kLwdbMimeType);
    // Empty output means no default is left for the type.
    EXPECT_EQ(XdgMime(std::string("query default ") + kLwdbMimeType), "");
  }
}

// Uninstalling an older copy leaves the newer installation's entry, type,
// icon and default; the newer one's uninstaller takes them.
TEST_F(DesktopIntegrationTest, AnotherInstallationsEntryStaysWithEverythingItOwns) {
  const std::string first = folder / "first/Lockwell";
  const std::string second = folder / "second/Lockwell";
  InstallDesktopInto(first);
  InstallDesktopInto(second);
  // Taken after the second install, so these are the newer installation's entry and defaults,
  // which must survive.
  const std::string entryBefore = ReadWhole(desktopEntry);
  const std::string mimeAppsBefore = ReadWhole(mimeApps);

  std::vector<std::string> leftBehind;
  EXPECT_TRUE(UninstallFrom(first, leftBehind));
  EXPECT_EQ(ReadWhole(desktopEntry), entryBefore);
  EXPECT_EQ(ReadWhole(mimeApps), mimeAppsBefore);
  // Both installs write to the same paths, so the shared type and icon stay while the second
  // installation remains.
  EXPECT_TRUE(fs::exists(mimePackage));
  EXPECT_TRUE(fs::exists(icon));

  EXPECT_TRUE(UninstallFrom(second, leftBehind));
  for (const std::string& path : {desktopEntry, mimePackage, icon}) EXPECT_FALSE(fs::exists(path)) << path;
  // Only the program's default must go; the file itself may remain.
  EXPECT_THAT(ReadWhole(mimeApps), ::testing::Not(::testing::HasSubstr(kDesktopFileId)));
}

TEST(MimeAppsListTest, SetsAndTakesAwayOnlyTheOneDefault) {
  const std::string type = "application/x-lockwell-database";
  const std::string id = "lockwell-pc.desktop";
  // Each case is a before text, the result of WithDefaultApplication on it, and the result of then
  // removing that default with WithoutDefaultApplication.
  struct Case {
    const char* what;
    std::string before, withDefault, withoutAfterwards;
  } cases[] = {
      {"no file yet", "", "[Default Applications]\n" + type + "=" + id + ";\n", "[Default Applications]\n"},
      {"other groups and defaults kept",
       "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\ntext/plain=b.desktop;\n",
       "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\n" + type + "=" + id +
           ";\ntext/plain=b.desktop;\n",
       "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\ntext/plain=b.desktop;\n"},
      {"another program's default replaced", "[Default Applications]\n" + type + "=other.desktop;\n",
       "[Default Applications]\n" + type + "=" + id + ";\n", "[Default Applications]\n"},
      {"the same key in another group left alone", "[Added Associations]\n" + type + "=x.desktop;\n",
       "[Added Associations]\n" + type + "=x.desktop;\n\n[Default Applications]\n" + type + "=" + id + ";\n",
       "[Added Associations]\n" + type + "=x.desktop;\n\n[Default Applications]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The removal runs on the added result, not on before. That is why "no file yet" ends as an
    // empty Default Applications group rather than as empty text. In these cases a new key goes
    // first in its group, and a missing group is added after a blank line.
    const std::string with = WithDefaultApplication(c.before, type, id);
    EXPECT_EQ(with, c.withDefault);
    EXPECT_EQ(WithoutDefaultApplication(with, type, id), c.withoutAfterwards);
  }
  // A default the user gave to another program, or shares with one, keeps
  // the other program.
  const std::string others = "[Default Applications]\n" + type + "=other.desktop;\n";
  EXPECT_EQ(WithoutDefaultApplication(others, type, id), others);
  // When the default is shared with another program, only lockwell-pc.desktop is taken out of the
  // list, and other.desktop keeps the default.
  EXPECT_EQ(
      WithoutDefaultApplication("[Default Applications]\n" + type + "=" + id + ";other.desktop;\n", type, id),
      "[Default Applications]\n" + type + "=other.desktop;\n");
}

}  // namespace
}  // namespace lockwell::testing
