// Start-up: the command line, the modal run, Help > Index and the About
// box.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "WindowFixture.h"
#include "app/Settings.h"
#include "app/ui/CommandIds.h"
#include "app/ui/HelpIndex.h"
#include "app/ui/LockwellApp.h"
#include "app/ui/WindowOpenFlow.h"
#include "hotsync/ui/OpenDatabaseDialog.h"
#include "platform/Registry.h"
#include "platform/ui/FileNameText.h"
#include "support/CurrentFolder.h"

namespace lockwell::testing {
namespace {

class LockwellAppTest : public WindowTest {
 protected:
  // Writes the demo database, under `passphrase`, at `path`.
  static void WriteDemo(const std::string& path, const std::string& passphrase = kPassphrase) {
    VaultFixture fixture = Demo();
    fixture.passphrase = passphrase;
    std::string error;
    ASSERT_TRUE(fixture.Write(path, error)) << error;
  }

  // Runs the program's own open flow on a window as start-up does, taking
  // the entry the open dialog offers first with `passphrase`.  Returns that
  // entry's text as the list shows it.
  QString OpenOfferedEntry(MainWindow& window, const std::string& passphrase = kPassphrase) {
    QString offered;
    prompter_.QueueDialog([&offered, passphrase](QDialog& d) {
      offered = ControlIds::Find<QComboBox>(&d, OpenDatabaseDialog::kListId)->currentText();
      ControlIds::Find<QLineEdit>(&d, OpenDatabaseDialog::kPassphraseId)
          ->setText(QString::fromStdString(passphrase));
      ControlIds::Find<QPushButton>(&d, OpenDatabaseDialog::kOkId)->click();
    });
    RunOpenDatabaseFlow(window);
    return offered;
  }

  // The entry of the file at `path`, as the list and the title show it.
  static QString ShownEntry(const std::string& path) { return FileNameText::Show(MakePcDatabaseEntry(path)); }
};

TEST_F(LockwellAppTest, TheCommandLineSwitchesOffTheOpenOrRemembersOneDatabase) {
  const struct {
    std::vector<std::string> arguments;
    bool autoOpen;
    std::vector<std::string> entries;
  } cases[] = {
      {{}, true, {}},
      {{"/noopen"}, false, {}},
      {{"/NOOPEN"}, false, {}},
      {{"/NoOpen", "/x/y.lwdb"}, true, {}},
      {{"/x/y.lwdb", "/x/z.lwdb"}, true, {}},
      {{"/x/y.lwdb"}, true, {"PC Database: y.lwdb (/x/y.lwdb)"}},
      {{"/x/y.lwdb"}, true, {"PC Database: y.lwdb (/x/y.lwdb)"}},
      {{"/X/Y.LWDB"}, true, {"PC Database: y.lwdb (/x/y.lwdb)", "PC Database: Y.LWDB (/X/Y.LWDB)"}},
      {{"/My (old)/a.lwdb"},
       true,
       {"PC Database: y.lwdb (/x/y.lwdb)", "PC Database: Y.LWDB (/X/Y.LWDB)", "/My (old)/a.lwdb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? std::string() : c.arguments.front());
    MainWindow window(prompter_);
    LockwellApp::ApplyCommandLine(c.arguments, window);
    EXPECT_EQ(window.AutoOpen(), c.autoOpen);
    EXPECT_EQ(ReadDatabaseEntries(), c.entries);
  }
  EXPECT_EQ(ReadLastDatabase(), "/My (old)/a.lwdb");
}

// The name on the command line is the file system's bytes: a Latin-1 name
// that is no UTF-8, a UTF-8 one, one Windows-1252 has no byte for.  Each
// opens the file it names, shown in the list and the title as the locale
// reads it.
TEST_F(LockwellAppTest, AFileNameOnTheCommandLineOpensThatFileWhateverItsBytes) {
  const struct {
    const char* name;
    QString shown;
  } cases[] = {
      {"caf\xE9.lwdb", QStringLiteral("caf\uFFFD.lwdb")},
      {"caf\xC3\xA9.lwdb", QStringLiteral("caf\u00E9.lwdb")},
      {"\xC4\x87.lwdb", QStringLiteral("\u0107.lwdb")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_ / c.name;
    WriteDemo(path);
    MainWindow window(prompter_, RunOpenDatabaseFlow);
    LockwellApp::ApplyCommandLine({path}, window);
    EXPECT_EQ(ReadLastDatabase(), MakePcDatabaseEntry(path)) << "kept byte for byte";

    const QString offered = OpenOfferedEntry(window);
    EXPECT_NE(window.Database(), nullptr) << "no other file is there to open";
    EXPECT_EQ(offered, ShownEntry(path));
    EXPECT_TRUE(offered.contains(c.shown)) << offered.toStdString();
    EXPECT_EQ(window.windowTitle(), "Lockwell/PC - " + offered);
  }
}

// Two files whose names differ only in letter case are two databases, each
// with its own passphrase: each is remembered, offered and opened as given.
TEST_F(LockwellAppTest, NamesThatDifferInCaseAreRememberedAndOpenedApart) {
  const std::string upper = folder_ / "Case.lwdb";
  const std::string lower = folder_ / "case.lwdb";
  WriteDemo(upper, "upper secret");
  WriteDemo(lower, "lower secret");
  const struct {
    const std::string& path;
    const char* passphrase;
  } runs[] = {{upper, "upper secret"}, {lower, "lower secret"}, {upper, "upper secret"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.path);
    MainWindow window(prompter_, RunOpenDatabaseFlow);
    LockwellApp::ApplyCommandLine({run.path}, window);
    EXPECT_EQ(OpenOfferedEntry(window, run.passphrase), ShownEntry(run.path));
    EXPECT_NE(window.Database(), nullptr) << "the other file's passphrase is refused";
  }
  EXPECT_EQ(ReadDatabaseEntries(),
            (std::vector<std::string>{MakePcDatabaseEntry(upper), MakePcDatabaseEntry(lower)}));
}

// A relative path is taken against the folder the program starts in, and
// remembered absolute, so it still opens once the current folder changes.
TEST_F(LockwellAppTest, ARelativePathIsRememberedAbsoluteAndOpensFromAnotherFolder) {
  const std::string start = std::filesystem::canonical(folder_.Make("start")).string();
  const std::string path = start + "/sub/mine.lwdb";
  folder_.Make("start/sub");
  WriteDemo(path);
  MainWindow window(prompter_, RunOpenDatabaseFlow);
  {
    CurrentFolder startedIn(start);
    LockwellApp::ApplyCommandLine({"./sub/mine.lwdb"}, window);
  }
  CurrentFolder elsewhere(folder_.Make("elsewhere"));
  EXPECT_EQ(ReadDatabaseEntries(), std::vector<std::string>{MakePcDatabaseEntry(path)});
  EXPECT_EQ(OpenOfferedEntry(window), ShownEntry(path));
  EXPECT_NE(window.Database(), nullptr);
}

TEST_F(LockwellAppTest, TheWindowRunsModallyAndTheProgramEndsWhenItCloses) {
  for (bool noOpen : {false, true}) {
    int opens = 0;
    LockwellApp app([&opens](MainWindow& window) {
      ++opens;
      window.reject();  // the user closes the window at once
    });
    if (noOpen) QTimer::singleShot(50, [] { QApplication::activeModalWidget()->close(); });
    const int status =
        app.Run(prompter_, noOpen ? std::vector<std::string>{"/noopen"} : std::vector<std::string>{});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(opens, noOpen ? 0 : 1);
  }
}

TEST_F(LockwellAppTest, HelpIndexOpensTheInstalledReadmeOrSaysItIsMissing) {
  MainWindow& window = MakeWindow();
  std::vector<QUrl> opened;
  window.SetUrlOpener([&opened](const QUrl& url) { opened.push_back(url); });

  prompter_.QueueAnswer(Prompter::Answer::Ok);
  window.Action(command::kHelpIndex)->trigger();
  ASSERT_EQ(prompter_.Requests().size(), 1u);
  EXPECT_EQ(prompter_.Requests()[0].caption, "Lockwell Help");
  EXPECT_EQ(prompter_.Requests()[0].text, "Could not find help file.");
  EXPECT_TRUE(opened.empty());

  RegistryKey key;
  ASSERT_EQ(Registry::CreateKey(Hive::LocalMachine, kSettingsKeyPath, key), RegistryStatus::Ok);
  ASSERT_EQ(key.SetText("InstallPath", "/opt/lockwell"), RegistryStatus::Ok);
  window.Action(command::kHelpIndex)->trigger();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile("/opt/lockwell/help/readme.html"));
}

TEST_F(LockwellAppTest, WithoutAnInstallationFolderTheHelpIsLookedForWhereThePackagePutsIt) {
  const TempDir root;
  const std::string bin = root.Make("usr/bin");
  const QString program = QString::fromStdString(bin);
  EXPECT_TRUE(HelpIndex::PackagedLocation(program).isEmpty()) << "no help installed";
  root.Make("usr/share/lockwell/help");
  WriteWhole(root / "usr/share/lockwell/help/readme.html", "<html></html>");
  EXPECT_EQ(HelpIndex::PackagedLocation(program),
            QUrl::fromLocalFile(QString::fromStdString(root / "usr/share/lockwell/help/readme.html")));
}

TEST_F(LockwellAppTest, TheAboutBoxNamesTheVersionAndWhereToGetHelp) {
  MainWindow& window = MakeWindow();
  QStringList texts;
  QString title;
  prompter_.QueueDialog([&](QDialog& dialog) {
    title = dialog.windowTitle();
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) texts << label->text();
    }
    dialog.findChild<QPushButton*>("okButton")->click();
  });
  window.Action(command::kAbout)->trigger();
  EXPECT_EQ(title, "About Lockwell/PC");
  ASSERT_EQ(texts.size(), 3);
  EXPECT_EQ(texts[0], "Lockwell/PC Version 4.0.9");
  EXPECT_TRUE(texts[1].contains("support@tallmark.com"));
  EXPECT_TRUE(texts[2].contains("www.tallmark.com"));
}

}  // namespace
}  // namespace lockwell::testing
