// setup from start to end (wizard, progress window, completion page) and the
// uninstaller taking it all away again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QWizard>
#include <vector>

#include "app/Settings.h"
#include "app/ui/HelpIndex.h"
#include "installer/DesktopIntegration.h"
#include "installer/InstallRegistry.h"
#include "installer/InstallerFixture.h"
#include "installer/StartMenuEntry.h"
#include "installer/Uninstaller.h"
#include "installer/ui/CFolderPage.h"
#include "installer/ui/CInstallDialog.h"
#include "installer/ui/Setup.h"
#include "platform/ShellLink.h"
#include "platform/ui/ControlIds.h"
#include "support/ui/ScriptedPrompter.h"

namespace lockwell::testing {
namespace {

// Each Queue method hands the ScriptedPrompter a script for the next dialog it shows, so a test
// queues them in the order setup opens them: wizard, progress window, completed page. The progress
// script copies what the window showed into the fields below for the test to check after RunSetup
// returns.
class SetupTest : public InstallerFixture {
 public:
  // The person: Next to the summary (typing a folder on the folder page
  // when one is given), then Install.
  void QueueWizard(const std::string& typedFolder = "") {
    prompter.QueueDialog([typedFolder](QDialog& dialog) {
      auto& wizard = static_cast<QWizard&>(dialog);
      // Presses Next until the summary page, typing the folder each time the folder page is
      // reached, and gives up if a page refuses to move on.
      while (wizard.currentId() != kSummaryPageId) {
        if (wizard.currentId() == kFolderPageId && !typedFolder.empty()) {
          ControlIds::Find<QLineEdit>(&wizard, CFolderPage::kFolderId)
              ->setText(QString::fromStdString(typedFolder));
        }
        const int before = wizard.currentId();
        wizard.next();
        if (wizard.currentId() == before) return;  // stuck: leaves the wizard open, a Problem
      }
      // Finish on the summary page is the Install step that lets setup open the progress window.
      wizard.button(QWizard::FinishButton)->click();
    });
  }
  // Watches the progress window until it ends by itself.
  void QueueProgress() {
    prompter.QueueDialog([this](QDialog& dialog) {
      // Lets the window run in 20 ms slices of event processing until it hides itself, for at most
      // 60 seconds.
      QDeadlineTimer deadline(60000);
      while (dialog.isVisible() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      // Read after the window has closed: its whole history, its window flags, and the status
      // label's font and inner width for the fit checks.
      shown = static_cast<CInstallDialog&>(dialog).History();
      progressFlags = dialog.windowFlags();
      const auto* status = ControlIds::Find<QLabel>(&dialog, CInstallDialog::kStatusId);
      statusFont = status->font();
      statusWidth = status->contentsRect().width();
    });
  }
  void QueueCompleted() {
    prompter.QueueDialog([this](QDialog& dialog) {
      auto& wizard = static_cast<QWizard&>(dialog);
      // The completed page's title is recorded before Finish closes it.
      completedTitle = wizard.windowTitle().toStdString();
      wizard.button(QWizard::FinishButton)->click();
    });
  }

  ScriptedPrompter prompter;
  std::vector<CInstallDialog::Shown> shown;
  Qt::WindowFlags progressFlags;
  QFont statusFont;
  int statusWidth = 0;
  std::string completedTitle;
};

TEST_F(SetupTest, InstallsEverythingAndUninstallsIt) {
  InstallPalmDesktop({"Ann"}, /*running=*/true);
  QueueWizard();
  QueueProgress();
  QueueCompleted();
  // 0 is the exit code of a completed setup.
  ASSERT_EQ(RunSetup(binding, package, prompter), 0);
  EXPECT_TRUE(prompter.Problems().isEmpty()) << prompter.Problems().join("\n").toStdString();
  EXPECT_EQ(completedTitle, "Lockwell Installer - Completed");

  // "Beginning Installation" and then 50 items; the last shown as 96%.
  ASSERT_EQ(shown.size(), 51u);
  EXPECT_EQ(shown.front().status, "Beginning Installation");
  EXPECT_EQ(shown.front().percent, "0%");
  // The first item still shows 0%, and the last, at position 49, shows 96%.
  EXPECT_EQ(shown[1].percent, "0%");
  EXPECT_EQ(shown.back().position, 49);
  EXPECT_EQ(shown.back().percent, "96%");
  EXPECT_EQ(shown.back().status, "Saving Lockwell install path");

  // The desktop program, run with the installed registry, finds its help.
  const std::string installPath = ReadInstallPath();
  // The path is recorded with a trailing slash, so help is found by appending "help/readme.html".
  EXPECT_EQ(installPath, installFolder + "/");
  EXPECT_EQ(ReadWhole(installPath + "help/readme.html"), "readme.html");
  // One entry in the simulator's install queue, and the conduit registered with HotSync.
  EXPECT_EQ(state.InstallQueue().size(), 1u);
  EXPECT_FALSE(ConduitFields().empty());

  // A file of the user's in the folder stays, and so does the folder.
  WriteWhole(installFolder + "/notes.txt", "mine");
  HotSyncBinding fresh;
  fresh.SetBootstrapDirectory(installFolder);
  Uninstaller uninstaller(installFolder, fresh);
  std::vector<std::string> leftBehind;
  EXPECT_TRUE(uninstaller.Run(leftBehind)) << ::testing::PrintToString(leftBehind);
  std::vector<std::string> remaining;
  // Every installed file and subfolder must be gone, leaving only the user's notes.txt in a folder
  // that is itself kept.
  for (const auto& entry : fs::recursive_directory_iterator(installFolder)) {
    remaining.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(remaining, ::testing::ElementsAre("notes.txt"));
  EXPECT_FALSE(fs::exists(menuFolder));
  EXPECT_TRUE(ConduitFields().empty());
  EXPECT_TRUE(state.ManagerRunning());
  // The file-type keys, the uninstall key and the Software\Tallmark key are all gone.
  for (const auto& [hive, path] : {std::pair{Hive::ClassesRoot, std::string(".lwdb")},
                                   {Hive::ClassesRoot, std::string("LockwellPC File")},
                                   {Hive::LocalMachine, std::string(kUninstallKeyPath)},
                                   {Hive::LocalMachine, std::string("Software\\Tallmark")}}) {
    EXPECT_FALSE(KeyExists(hive, path)) << path;
  }
  EXPECT_EQ(ReadInstallPath(), "");
}

TEST_F(SetupTest, UninstallingAnOlderCopyLeavesTheNewerRegistration) {
  InstallPalmDesktop({"Ann"}, false);
  // The newer installation goes into `second`, not into the default folder.
  QueueWizard(folder / "second/Lockwell");
  QueueProgress();
  QueueCompleted();
  ASSERT_EQ(RunSetup(binding, package, prompter), 0);

  // An old installation elsewhere, removed after the new one was made.
  const std::string old = folder.Make("old/Lockwell");
  WriteWhole(old + "/LockwellPC", "old");
  HotSyncBinding fresh;
  Uninstaller uninstaller(old, fresh);
  std::vector<std::string> leftBehind;
  // It succeeds and removes its folder, but the links, registry values and conduit registration
  // all name `second` and are kept.
  EXPECT_TRUE(uninstaller.Run(leftBehind));
  EXPECT_FALSE(fs::exists(old));
  for (const auto& shortcut : install_files::kShortcuts) {
    EXPECT_TRUE(fs::exists(ShellLink::DesktopEntryPath(menuFolder + shortcut.linkName))) << shortcut.linkName;
  }
  EXPECT_EQ(ReadInstallPath(), folder / "second/Lockwell/");
  EXPECT_EQ(RegistryText(Hive::ClassesRoot, ".lwdb", ""), "LockwellPC File");
  EXPECT_EQ(RegistryText(Hive::LocalMachine, kUninstallKeyPath, "DisplayName"), "Lockwell 4.0.9");
  EXPECT_FALSE(ConduitFields().empty());
}

TEST_F(SetupTest, DesktopProgramAloneWithoutPalmDesktop) {
  QueueWizard();
  QueueProgress();
  QueueCompleted();
  ASSERT_EQ(RunSetup(binding, package, prompter), 0);
  // Without Palm Desktop there are 45 entries, the last shown as 97%, and no simulator function is
  // called.
  ASSERT_EQ(shown.size(), 45u);
  EXPECT_EQ(shown.back().percent, "97%");
  EXPECT_TRUE(state.Calls().empty());
  EXPECT_TRUE(fs::exists(installFolder + "/LockwellPC"));
}

TEST_F(SetupTest, FatalFailureEndsWithoutTheCompletedPage) {
  const std::string file = folder / "program-files/file";
  // A regular file where the chosen folder's parent should be, which makes the folder impossible
  // to create.
  WriteWhole(file, "x");
  QueueWizard(file + "/Lockwell");
  QueueProgress();
  // The answer to the fatal message, the only prompt that is not a dialog.
  prompter.QueueAnswer(Prompter::Answer::Ok);  // the fatal message
  // 1 is the exit code of a failed setup.
  EXPECT_EQ(RunSetup(binding, package, prompter), 1);
  EXPECT_TRUE(prompter.Problems().isEmpty()) << prompter.Problems().join("\n").toStdString();
  // The wizard, the progress window, its message, and no completed page.
  std::vector<std::string> asked;
  for (const auto& request : prompter.Requests()) asked.push_back(request.caption.toStdString());
  // The captions in order: wizard, progress window, fatal message. No completed page follows.
  EXPECT_THAT(asked, ::testing::ElementsAre("Lockwell Installer", "Lockwell Installer", "Fatal Error"));
  EXPECT_THAT(
      prompter.Requests()[2].text.toStdString(),
      ::testing::EndsWith("Invalid directory; \"" + file + "/\" already exists, and is not a directory."));
}

TEST_F(SetupTest, ProgressWindowShortensLongPathsKeepingTheFileNameAndHasNoCloseBox) {
  // A path of 90 and then 60 characters, far wider than the status line, so each copied file's
  // item must be shortened.
  const std::string deep = folder / (std::string(90, 'd') + "/" + std::string(60, 'e') + "/Lockwell");
  QueueWizard(deep);
  QueueProgress();
  QueueCompleted();
  ASSERT_EQ(RunSetup(binding, package, prompter), 0);

  // The window keeps a title bar, but has no close box, system menu, minimize or maximize button.
  EXPECT_TRUE(progressFlags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_TRUE(progressFlags.testFlag(Qt::WindowTitleHint));
  for (Qt::WindowType absent : {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint,
                                Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint}) {
    EXPECT_FALSE(progressFlags.testFlag(absent)) << absent;
  }

  ASSERT_GT(statusWidth, 0);
  const QFontMetrics metrics(statusFont);
  const QString copying = QStringLiteral("Copying File: ");
  bool sawCopy = false;
  for (const auto& s : shown) {
    SCOPED_TRACE(s.item.toStdString());
    // Every status fits the label; only copy items may differ from what is shown.
    EXPECT_LE(metrics.horizontalAdvance(s.status), statusWidth);
    if (!s.item.startsWith(copying)) {
      EXPECT_EQ(s.status, s.item) << "a short item is shown whole";
      continue;
    }
    sawCopy = true;
    EXPECT_TRUE(s.item.startsWith(copying + QString::fromStdString(deep)));
    // A shortened copy keeps its prefix and leading slash, has an ellipsis (U+2026) in the middle,
    // and ends with its last path part.
    EXPECT_TRUE(s.status.startsWith(QStringLiteral("Copying File: /"))) << s.status.toStdString();
    EXPECT_TRUE(s.status.contains(QChar(0x2026))) << s.status.toStdString();
    EXPECT_TRUE(s.status.endsWith(s.item.mid(s.item.lastIndexOf('/')))) << s.status.toStdString();
  }
  EXPECT_TRUE(sawCopy);
}

TEST_F(SetupTest, ShortenedItemKeepsItsFileNameWhileItFits) {
  const QFontMetrics metrics(QApplication::font());
  const QString item =
      QStringLiteral("Copying File: /") + QString(200, 'x') + QStringLiteral("/help/readme.html");
  struct Case {
    const char* what;
    int width;
    bool nameKept;
  } cases[] = {
      {"wide", metrics.horizontalAdvance(QStringLiteral("/readme.html")) * 4, true},
      {"the name would take more than two thirds",
       metrics.horizontalAdvance(QStringLiteral("/readme.html")) * 6 / 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString shown = CInstallDialog::Shorten(item, metrics, c.width);
    EXPECT_LE(metrics.horizontalAdvance(shown), c.width);
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(shown.endsWith(QStringLiteral("/readme.html")), c.nameKept) << shown.toStdString();
  }
  // At exactly its own width the item comes back unchanged, with no ellipsis.
  EXPECT_EQ(CInstallDialog::Shorten(item, metrics, metrics.horizontalAdvance(item)), item);
}

// One encoding for the folder in every program: setup records the folder's
// bytes as typed (UTF-8 here), LockwellPC reads "InstallPath" as bytes and
// finds its help, and the uninstaller, given the folder's bytes as its own
// location, recognises every entry as its own.
TEST_F(SetupTest, FolderWithAnUmlautIsTheSameBytesForSetupLockwellPcAndUninstall) {
  InstallPalmDesktop({"Ann"}, false);
  // The folder name holds UTF-8 bytes, and they must reach every program unchanged.
  const std::string chosen = folder / "J\xc3\xbcrgen/Lockwell";
  QueueWizard(chosen);
  QueueProgress();
  QueueCompleted();
  ASSERT_EQ(RunSetup(binding, package, prompter), 0);
  ASSERT_TRUE(fs::exists(chosen + "/LockwellPC"));

  const std::string recorded = chosen + "/";
  // Each value holds the folder's bytes as typed, plus the trailing slash.
  EXPECT_EQ(RegistryText(Hive::LocalMachine, kInstallPathKeyPath, "InstallPath"), recorded);
  EXPECT_EQ(RegistryText(Hive::LocalMachine, kUninstallKeyPath, "UninstallString"), recorded + "uninstall");
  // The open command quotes both the program path and "%1", so a folder with spaces or non-ASCII
  // bytes stays one argument.
  EXPECT_EQ(RegistryText(Hive::ClassesRoot, "LockwellPC File\\shell\\open\\command", ""),
            "\"" + recorded + "LockwellPC\" \"%1\"");
  EXPECT_EQ(ConduitFields()["Name"], recorded + "lwconduit.dll");
  EXPECT_EQ(StartMenuEntry::TargetOfFile(ShellLink::DesktopEntryPath(menuFolder + "Lockwell PC.lnk")),
            recorded + "LockwellPC");
  EXPECT_EQ(StartMenuEntry::TargetOfFile(DesktopIntegration().DesktopEntryPath()), recorded + "LockwellPC");

  // LockwellPC's Help > Index.
  EXPECT_EQ(ReadInstallPath(), recorded);
  // encodeName turns the help URL's local file back into bytes, which must equal the recorded path
  // plus "help/readme.html".
  const QUrl help = HelpIndex::Location(ReadInstallPath());
  EXPECT_EQ(QFile::encodeName(help.toLocalFile()).toStdString(), recorded + "help/readme.html");
  EXPECT_EQ(ReadWhole(QFile::encodeName(help.toLocalFile()).toStdString()), "readme.html");

  HotSyncBinding fresh;
  fresh.SetBootstrapDirectory(chosen);
  // Given the same bytes as its location, the uninstaller removes the folder, links, desktop
  // entry, registration and keys.
  Uninstaller uninstaller(chosen, fresh);
  std::vector<std::string> leftBehind;
  EXPECT_TRUE(uninstaller.Run(leftBehind)) << ::testing::PrintToString(leftBehind);
  EXPECT_FALSE(fs::exists(chosen));
  EXPECT_FALSE(fs::exists(menuFolder));
  EXPECT_FALSE(fs::exists(DesktopIntegration().DesktopEntryPath()));
  EXPECT_TRUE(ConduitFields().empty());
  EXPECT_EQ(ReadInstallPath(), "");
  EXPECT_FALSE(KeyExists(Hive::LocalMachine, kUninstallKeyPath));
  EXPECT_FALSE(KeyExists(Hive::ClassesRoot, "LockwellPC File"));
}

TEST_F(SetupTest, CancelInstallsNothing) {
  // One Next to the licence page, then Cancel, before anything is installed.
  prompter.QueueDialog([](QDialog& dialog) {
    auto& wizard = static_cast<QWizard&>(dialog);
    wizard.next();
    wizard.button(QWizard::CancelButton)->click();
  });
  // Cancel still exits with 0, only the wizard was shown, and the install folder was never
  // created.
  EXPECT_EQ(RunSetup(binding, package, prompter), 0);
  EXPECT_EQ(prompter.Requests().size(), 1u);
  EXPECT_FALSE(fs::exists(installFolder));
}

}  // namespace
}  // namespace lockwell::testing
