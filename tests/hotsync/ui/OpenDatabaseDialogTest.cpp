// The open-database dialog, its new-database passphrase dialog and the
// default folder for new databases, with the HotSync users of the Palm
// Desktop simulator and the desktop program's catalog over a registry of the
// test's own; a catalog in memory where the dialog's own share is shown.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/Settings.h"
#include "app/open/SettingsDatabaseCatalog.h"
#include "hotsync/ui/DatabaseCatalog.h"
#include "hotsync/ui/DefaultDatabaseFolder.h"
#include "hotsync/ui/DialogScripts.h"
#include "hotsync/ui/ElidedComboBox.h"
#include "hotsync/ui/NewPassphraseDialog.h"
#include "hotsync/ui/OpenDatabaseDialog.h"
#include "platform/ui/ControlIds.h"
#include "storage/ErrorList.h"
#include "support/TempDir.h"
#include "support/ui/PrompterChecks.h"
#include "support/ui/ScriptedPrompter.h"
#include "vault/LockwellDatabase.h"

namespace lockwell::testing {
namespace {

// A catalog in memory with entry texts of its own, noting what the dialog
// asks it to create.
class MemoryCatalog : public DatabaseCatalog {
 public:
  // Module code under which the refusal error is filed; the tests read only its message text.
  static constexpr int32_t kModule = 0x7E57;
  // One CreateDatabase call, holding the path and passphrase bytes exactly as the dialog handed
  // them over.
  struct Creation {
    std::string path;
    SecureString passphrase;
  };

  // These entry texts differ from the settings catalog's "Palm User:" and "PC Database:" forms, so
  // a test can see that the dialog lists exactly what this catalog gives it.
  std::string PalmUserEntry(std::string_view user) const override { return "HotSync " + std::string(user); }
  std::vector<std::string> RememberedEntries() override { return remembered; }
  // Appends without checking for duplicates and returns the stored text, which the dialog then
  // lists and uses as its entry.
  std::string RememberFile(std::string_view path) override {
    remembered.push_back("File " + std::string(path));
    return remembered.back();
  }
  std::string LastEntry() override { return last; }
  void SetLastEntry(std::string_view entry) override { last = entry; }
  // The "path of " prefix shows whether the dialog's ResolveDatabasePath went through the catalog.
  std::string ResolvePath(std::string_view entry) override { return "path of " + std::string(entry); }
  // Records the call before deciding, so a test can check the path and passphrase even when
  // creation is refused; a refusal files one error carrying the refusal text and returns false.
  bool CreateDatabase(ErrorList& errors, const std::string& path, const SecureString& passphrase) override {
    created.push_back({path, passphrase});
    if (refusal.empty()) return true;
    errors.Append(kModule, SEVERITY_ERROR | 1, refusal);
    return false;
  }

  // Seeded by the test; RememberFile adds to it in order.
  std::vector<std::string> remembered;
  std::string last;
  std::string refusal;  // when set, CreateDatabase fails with this text
  std::vector<Creation> created;
};

// Each test gets a temporary folder with its own user folders, a Palm Desktop simulator over it,
// and the settings catalog over the simulator's binding; tests that need a different setup per
// case build their own.
class OpenDatabaseDialogTest : public ::testing::Test {
 protected:
  OpenDatabaseDialogTest() : palm_(folder_) {}

  static QComboBox* List(QDialog& d) { return ControlIds::Find<QComboBox>(&d, OpenDatabaseDialog::kListId); }
  static QLineEdit* Passphrase(QDialog& d) {
    return ControlIds::Find<QLineEdit>(&d, OpenDatabaseDialog::kPassphraseId);
  }
  static QPushButton* Button(QDialog& d, int id) { return ControlIds::Find<QPushButton>(&d, id); }
  // All item texts in list order, so whole lists can be compared in one expectation.
  static QStringList Items(QDialog& d) {
    QStringList items;
    for (int i = 0; i < List(d)->count(); ++i) items << List(d)->itemText(i);
    return items;
  }
  void ExpectNoProblems() { testing::ExpectNoProblems(prompter_); }

  // Members are built in declaration order: palm_ keeps a reference to folder_, and catalog_ uses
  // palm_'s binding, so this order must stay.
  TempDir folder_{TempDir::kUserFolders};
  PalmDesktop palm_;
  SettingsDatabaseCatalog catalog_{palm_.Binding()};
  ScriptedPrompter prompter_;
};

TEST_F(OpenDatabaseDialogTest, ListsHotSyncUsersAndRememberedDatabasesSorted) {
  // Users are installed out of order to show that the dialog sorts them.
  palm_.Install({"zed", "Alpha"});
  AddDatabaseEntry("PC Database: home.lwdb (/data/home.lwdb)");
  // A file name shows as the locale reads the file system's bytes.
  AddDatabaseEntry("PC Database: caf\xC3\xA9.lwdb (/data/caf\xC3\xA9.lwdb)");
  OpenDatabaseDialog dialog(prompter_, palm_.Binding(), catalog_, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Lockwell Passphrase");
  // Palm users come first, then PC databases, each group in byte order, so "café" sorts before
  // "home" because 'c' precedes 'h'.
  EXPECT_EQ(Items(dialog), QStringList({"Palm User: Alpha", "Palm User: zed",
                                        QStringLiteral("PC Database: caf\u00E9.lwdb (/data/caf\u00E9.lwdb)"),
                                        "PC Database: home.lwdb (/data/home.lwdb)"}));
  EXPECT_EQ(Passphrase(dialog)->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(Button(dialog, OpenDatabaseDialog::kOkId)->isDefault());
  // Browse, Create New and Cancel are found by their ids.
  for (int id :
       {OpenDatabaseDialog::kBrowseId, OpenDatabaseDialog::kCreateNewId, OpenDatabaseDialog::kCancelId})
    EXPECT_NE(Button(dialog, id), nullptr) << id;
}

// Entries compare as bytes: letter case counts, as it does for file names.
TEST_F(OpenDatabaseDialogTest, PreselectsTheLastDatabaseByItsBytesOrAPrefix) {
  struct Case {
    const char* last;
    const char* selected;  // empty: nothing selected
  };
  const Case cases[] = {
      {"", "Palm User: Alpha"},              // nothing remembered: the first entry
      {"Palm User: zed", "Palm User: zed"},  // the entry itself
      {"Palm User: z", "Palm User: zed"},    // a prefix
      {"palm user: z", ""},                  // another letter case is another entry
      {"PC Database: Home.lwdb (/data/Home.lwdb)", "PC Database: Home.lwdb (/data/Home.lwdb)"},
      {"PC Database: home.lwdb (/data/home.lwdb)", "PC Database: home.lwdb (/data/home.lwdb)"},
      {"PC Database: gone.lwdb (/x/gone.lwdb)", ""},  // no longer listed
  };
  // The two entries differ only in the case of one letter, and both are listed.
  palm_.Install({"zed", "Alpha"});
  AddDatabaseEntry("PC Database: home.lwdb (/data/home.lwdb)");
  AddDatabaseEntry("PC Database: Home.lwdb (/data/Home.lwdb)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    // Each pass writes a new last entry and builds a fresh dialog, because preselection happens
    // when the dialog is made.
    WriteLastDatabase(c.last);
    OpenDatabaseDialog dialog(prompter_, palm_.Binding(), catalog_, nullptr);
    EXPECT_EQ(List(dialog)->currentText(), c.selected);
    // The current item's data carries the entry's bytes; where nothing is current, the empty data
    // converts to an empty string and matches the empty expectation.
    EXPECT_EQ(List(dialog)->currentData().toByteArray().toStdString(), c.selected) << "the entry's bytes";
    // OK is enabled exactly when an entry is selected, which here means a non-empty expected text.
    EXPECT_EQ(Button(dialog, OpenDatabaseDialog::kOkId)->isEnabled(), *c.selected != '\0');
    if (*c.selected != '\0') {
      EXPECT_EQ(dialog.focusWidget(), Passphrase(dialog));
    }
  }
}

TEST_F(OpenDatabaseDialogTest, OkTakesTheEntryAndPassphraseAndRemembersTheEntry) {
  palm_.Install({"Alpha"});
  AddDatabaseEntry("PC Database: home.lwdb (/data/home.lwdb)");
  // "Gone" matches no entry and is no prefix of one, so the dialog opens with nothing selected and
  // OK disabled.
  WriteLastDatabase("Gone");
  OpenDatabaseDialog dialog(prompter_, palm_.Binding(), catalog_, nullptr);
  prompter_.QueueDialog([&](QDialog& d) {
    EXPECT_FALSE(Button(d, OpenDatabaseDialog::kOkId)->isEnabled()) << "nothing chosen yet";
    List(d)->setCurrentIndex(List(d)->findText("Palm User: Alpha"));
    EXPECT_TRUE(Button(d, OpenDatabaseDialog::kOkId)->isEnabled());
    Passphrase(d)->setText(QStringLiteral("caf\u00e9 secret"));
    Button(d, OpenDatabaseDialog::kOkId)->click();
  });
  ASSERT_EQ(prompter_.RunDialog(dialog), QDialog::Accepted);
  EXPECT_EQ(dialog.GetEntryText(), "Palm User: Alpha");
  // é is U+00E9, and Windows-1252 stores it as byte 0xE9, so the passphrase becomes "caf", 0xE9, "
  // secret".
  EXPECT_EQ(dialog.GetPassphrase(), SecureString("caf\xE9 secret")) << "Windows-1252 bytes";
  EXPECT_EQ(ReadLastDatabase(), "Palm User: Alpha");
  EXPECT_TRUE(Passphrase(dialog)->text().isEmpty()) << "the field is wiped when the dialog ends";
  ExpectNoProblems();
}

TEST_F(OpenDatabaseDialogTest, PassphraseWithACharacterWindows1252LacksIsRefused) {
  palm_.Install({"Alpha"});
  OpenDatabaseDialog dialog(prompter_, palm_.Binding(), catalog_, nullptr);
  prompter_.QueueDialog([&](QDialog& d) {
    // U+0101 has no Windows-1252 byte, so this OK click raises a message instead of accepting.
    Passphrase(d)->setText(QStringLiteral("\u0101bc"));
    Button(d, OpenDatabaseDialog::kOkId)->click();
    EXPECT_TRUE(d.isVisible()) << "the dialog stays for a passphrase it cannot store";
    Passphrase(d)->setText(QStringLiteral("abc"));
    Button(d, OpenDatabaseDialog::kOkId)->click();
  });
  // Answers that message; queued steps are taken in the order the prompter is asked.
  prompter_.QueueAnswer(Prompter::Answer::Ok);
  ASSERT_EQ(prompter_.RunDialog(dialog), QDialog::Accepted);
  EXPECT_EQ(dialog.GetPassphrase(), SecureString("abc"));
  // Request 0 is the open dialog itself, and request 1 is the refusal, which names the offending
  // character.
  ASSERT_EQ(prompter_.Requests().size(), 2u);
  EXPECT_TRUE(prompter_.Requests()[1].text.contains(QChar(0x0101)))
      << prompter_.Requests()[1].text.toStdString();
  ExpectNoProblems();
}

TEST_F(OpenDatabaseDialogTest, BrowsingTwiceToOneFileListsItTwiceAndStoresItOnce) {
  // With no Palm Desktop and nothing stored, the list starts empty, so only the browsed files
  // appear.
  palm_.Absent();
  const std::string file = folder_.Make("data") + "/home.lwdb";
  WriteWhole(file, "any bytes");
  const std::string entry = "PC Database: home.lwdb (" + file + ")";
  OpenDatabaseDialog dialog(prompter_, palm_.Binding(), catalog_, nullptr);
  // This script runs the open dialog, and each Browse click inside it takes the next queued step:
  // two file picks, then a cancel.
  prompter_.QueueDialog([&](QDialog& d) {
    Button(d, OpenDatabaseDialog::kBrowseId)->click();
    Button(d, OpenDatabaseDialog::kBrowseId)->click();
    // Each browse appends an item even for the same file, and the newest item becomes current.
    EXPECT_EQ(Items(d), QStringList({QString::fromStdString(entry), QString::fromStdString(entry)}));
    EXPECT_EQ(List(d)->currentText().toStdString(), entry);
    Button(d, OpenDatabaseDialog::kBrowseId)->click();  // cancelled: nothing changes
    EXPECT_EQ(List(d)->count(), 2);
    d.reject();
  });
  prompter_.QueueDialog(PickFile(file));
  prompter_.QueueDialog(PickFile(file));
  prompter_.QueueDialogCancel();
  EXPECT_EQ(prompter_.RunDialog(dialog), QDialog::Rejected);
  // Unlike the list, the stored entries hold the file only once.
  EXPECT_EQ(ReadDatabaseEntries(), std::vector<std::string>{entry});
  EXPECT_EQ(ReadLastDatabase(), "") << "only OK remembers the last database";
  // After the open dialog, request 1 is the first file dialog, recorded under the browse dialog's
  // name.
  EXPECT_EQ(prompter_.Requests()[1].text, OpenDatabaseDialog::kBrowseDialogName);
  ExpectNoProblems();
}

// Qt's file dialog hands back text only.  A name it made from bytes the
// locale cannot read stands for a file it does not name: it is refused
// with a message rather than remembered wrong.  A UTF-8 name is taken as
// the file system has it.
TEST_F(OpenDatabaseDialogTest, BrowseTakesTheFileSystemsNameOrRefusesOneQtCannotCarry) {
  struct Case {
    const char* name;
    bool taken;
  };
  // The three names are: é in valid UTF-8, a lone 0xE9 byte that is not valid UTF-8, and a file
  // inside a folder named by byte 0xFF, which UTF-8 never uses.
  const Case cases[] = {{"caf\xC3\xA9.lwdb", true}, {"caf\xE9.lwdb", false}, {"\xFF/x.lwdb", false}};
  palm_.Absent();
  // Creates the folder with the 0xFF byte so the third file can be written inside it.
  folder_.Make("data/\xFF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = folder_ / "data/" + c.name;
    WriteWhole(file, "any bytes");
    // A fresh prompter per case counts each case's requests from zero, while catalog_ and its
    // stored entries carry over between cases, as the final check depends on.
    ScriptedPrompter prompter;
    OpenDatabaseDialog dialog(prompter, palm_.Binding(), catalog_, nullptr);
    prompter.QueueDialog([&](QDialog& d) {
      Button(d, OpenDatabaseDialog::kBrowseId)->click();
      d.reject();
    });
    prompter.QueueDialog([&](QDialog& d) {
      // As a platform dialog that lists the folder would hand it back; Qt's
      // own stops at its "File not found" box.
      auto& files = static_cast<QFileDialog&>(d);
      files.selectFile(QFile::decodeName(QByteArray::fromStdString(file)));
      files.QDialog::done(QDialog::Accepted);
    });
    // Only a refused name raises a message, and this answer closes it.
    if (!c.taken) prompter.QueueAnswer(Prompter::Answer::Ok);
    EXPECT_EQ(prompter.RunDialog(dialog), QDialog::Rejected);

    const std::vector<std::string> stored = ReadDatabaseEntries();
    if (c.taken) {
      EXPECT_EQ(stored.back(), MakePcDatabaseEntry(file));
      EXPECT_EQ(Items(dialog).back(),
                QFile::decodeName(QByteArray::fromStdString(MakePcDatabaseEntry(file))));
    } else {
      // The refused name must not be the last stored entry; the UTF-8 case may already have stored
      // its own.
      EXPECT_TRUE(stored.empty() || stored.back() != MakePcDatabaseEntry(file));
      // The three requests are the open dialog, the file dialog and the refusal message, which is
      // not a dialog.
      ASSERT_EQ(prompter.Requests().size(), 3u);
      EXPECT_FALSE(prompter.Requests()[2].isDialog);
      EXPECT_TRUE(prompter.Requests()[2].text.contains("cannot be chosen here"))
          << prompter.Requests()[2].text.toStdString();
    }
    EXPECT_TRUE(prompter.Problems().isEmpty()) << prompter.Problems().join("; ").toStdString();
  }
  EXPECT_EQ(ReadDatabaseEntries().size(), 1u) << "only the UTF-8 name is remembered";
}

// The program keeps no settings file of its own: the file dialogs leave no
// QtProject.conf (with their history of folders) behind.
TEST_F(OpenDatabaseDialogTest, TheFileDialogsLeaveNoQtSettingsFile) {
  palm_.Absent();
  const std::string file = folder_.Make("data") + "/home.lwdb";
  WriteWhole(file, "any bytes");
  {
    // Scoped so the dialog is destroyed, and anything it writes then exists, before the folder is
    // searched.
    OpenDatabaseDialog dialog(prompter_, palm_.Binding(), catalog_, nullptr);
    prompter_.QueueDialog([&](QDialog& d) {
      Button(d, OpenDatabaseDialog::kBrowseId)->click();
      Button(d, OpenDatabaseDialog::kCreateNewId)->click();
      d.reject();
    });
    // Browse takes this file; with an entry now listed and no Palm Desktop, Create New asks no
    // question and goes straight to its save dialog, which is cancelled next.
    prompter_.QueueDialog(PickFile(file));
    prompter_.QueueDialogCancel();
    EXPECT_EQ(prompter_.RunDialog(dialog), QDialog::Rejected);
  }
  // rfind with position 0 acts as a starts-with test, so any name below the temporary folder that
  // begins with QtProject fails.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path()))
    EXPECT_NE(entry.path().filename().string().rfind("QtProject", 0), 0u) << entry.path();
  // Wherever Qt's user settings of this process live.
  const QString qtSettings = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
  EXPECT_FALSE(QFile::exists(qtSettings)) << qtSettings.toStdString();
  ExpectNoProblems();
}

TEST_F(OpenDatabaseDialogTest, ALongEntryIsElidedInTheMiddleAndShownWholeAsTheTooltip) {
  palm_.Absent();
  const std::string entry = MakePcDatabaseEntry("/home/ann/Safe/with a rather long folder name/desk.lwdb");
  AddDatabaseEntry(entry);
  AddDatabaseEntry("PC Database: a.lwdb (/a.lwdb)");
  WriteLastDatabase(entry);
  OpenDatabaseDialog dialog(prompter_, palm_.Binding(), catalog_, nullptr);
  // qobject_cast yields null unless the list is an ElidedComboBox, so the assert stops the test
  // before ShownText is called.
  auto* list = qobject_cast<ElidedComboBox*>(List(dialog));
  ASSERT_NE(list, nullptr);
  // Showing the dialog lays it out, which gives the list the width that ShownText elides to.
  dialog.show();
  const QString whole = QString::fromStdString(entry);
  EXPECT_EQ(list->currentText(), whole) << "the item keeps the whole entry";
  EXPECT_EQ(list->toolTip(), whole);
  const QString shown = list->ShownText();
  // U+2026 is the ellipsis; together with the start and end checks, it shows the text was cut in
  // the middle.
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith("PC Database:")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("desk.lwdb)")) << shown.toStdString();
  EXPECT_LT(list->fontMetrics().horizontalAdvance(shown), list->width());

  // Choosing another entry recomputes both the shown text and the tooltip.
  list->setCurrentIndex(list->findText("PC Database: a.lwdb (/a.lwdb)"));
  EXPECT_EQ(list->ShownText(), "PC Database: a.lwdb (/a.lwdb)") << "a short entry shows whole";
  EXPECT_EQ(list->toolTip(), "PC Database: a.lwdb (/a.lwdb)");
}

// Create New asks first (depending on Palm Desktop and the list), then
// takes a file and a passphrase, creates the database and ends with OK.
TEST_F(OpenDatabaseDialogTest, CreateNewAsksWhatItMustThenCreatesAndEndsWithOk) {
  struct Case {
    const char* name;
    bool palmDesktop;
    const char* question;  // null: none
  };
  const Case cases[] = {
      {"with Palm Desktop", true, OpenDatabaseDialog::kCreateNewPalmWarning},
      {"without Palm Desktop", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder{TempDir::kUserFolders};
    PalmDesktop palm(folder);
    ScriptedPrompter prompter;
    // With Palm Desktop the warning is asked even though Alpha is listed; without it the old entry
    // keeps the list non-empty, and no question comes.
    if (c.palmDesktop) {
      palm.Install({"Alpha"});
    } else {
      palm.Absent();
      AddDatabaseEntry("PC Database: old.lwdb (/data/old.lwdb)");
    }
    const std::string path = DefaultDatabaseFolder() + "lockwell.lwdb";
    SettingsDatabaseCatalog catalog(palm.Binding());
    OpenDatabaseDialog dialog(prompter, palm.Binding(), catalog, nullptr);
    // The click returns only after the whole nested sequence has run; Create New ends the dialog
    // with OK itself, so no OK click is scripted.
    prompter.QueueDialog([&](QDialog& d) { Button(d, OpenDatabaseDialog::kCreateNewId)->click(); });
    // Queued between the two dialog scripts because the question comes before the save dialog.
    if (c.question != nullptr) prompter.QueueAnswer(Prompter::Answer::Yes);
    prompter.QueueDialog([&](QDialog& d) {
      // The proposed file is "lockwell.lwdb" in "My Lockwell" under the
      // documents folder.
      auto& files = static_cast<QFileDialog&>(d);
      EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
      ASSERT_FALSE(files.selectedFiles().isEmpty());
      // The proposed name is already selected, so accepting it unchanged picks the default path.
      EXPECT_EQ(files.selectedFiles().front().toStdString(), path);
      d.accept();
    });
    prompter.QueueDialog(NewPassphrase("new one"));
    ASSERT_EQ(prompter.RunDialog(dialog), QDialog::Accepted);

    const std::string entry = MakePcDatabaseEntry(path);
    EXPECT_EQ(dialog.GetEntryText(), entry);
    EXPECT_EQ(dialog.GetPassphrase(), SecureString("new one"));
    EXPECT_EQ(ReadLastDatabase(), entry);
    const std::vector<std::string> stored = ReadDatabaseEntries();
    EXPECT_EQ(stored.back(), entry);
    ErrorList errors;
    // Opening the new file with the same passphrase shows that it was created with that
    // passphrase.
    LockwellDatabase created(errors, path, SecureString("new one"), false);
    EXPECT_TRUE(created.IsOpen()) << errors.Summary();
    EXPECT_TRUE(created.isPcOwned());

    // Requests that are not dialogs are the questions and messages the prompter showed.
    std::vector<QString> questions;
    for (const auto& request : prompter.Requests())
      if (!request.isDialog) questions.push_back(request.text);
    if (c.question != nullptr) {
      ASSERT_EQ(questions.size(), 1u);
      EXPECT_EQ(questions[0], c.question);
      // Request 0 is the open dialog, so the question is request 1.
      EXPECT_EQ(prompter.Requests()[1].caption, OpenDatabaseDialog::kCreateNewCaption);
    } else {
      EXPECT_TRUE(questions.empty());
    }
    EXPECT_TRUE(prompter.Problems().isEmpty()) << prompter.Problems().join("; ").toStdString();
  }
}

TEST_F(OpenDatabaseDialogTest, CreateNewStopsAtEveryNoOrCancel) {
  // Stop at the question, at the save dialog, at the passphrase dialog.
  for (int stopAt = 0; stopAt < 3; ++stopAt) {
    // Stop 0 answers No, stop 1 rejects the save dialog, and stop 2 picks a file and then cancels
    // the passphrase dialog; each stop builds its own folder, simulator and prompter.
    SCOPED_TRACE(stopAt);
    TempDir folder{TempDir::kUserFolders};
    PalmDesktop palm(folder);
    ScriptedPrompter prompter;
    palm.Install({"Alpha"});
    SettingsDatabaseCatalog catalog(palm.Binding());
    OpenDatabaseDialog dialog(prompter, palm.Binding(), catalog, nullptr);
    // Whichever step stops it, Create New returns with the dialog still shown and its list
    // unchanged.
    prompter.QueueDialog([&](QDialog& d) {
      Button(d, OpenDatabaseDialog::kCreateNewId)->click();
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(Items(d), QStringList({"Palm User: Alpha"}));
      d.reject();
    });
    // Palm Desktop is installed, so the warning is always asked and needs an answer.
    prompter.QueueAnswer(stopAt == 0 ? Prompter::Answer::No : Prompter::Answer::Yes);
    // Wrapping the lambda in DialogScript gives both arms of the conditional the same type as
    // PickFile's result.
    if (stopAt >= 1)
      prompter.QueueDialog(stopAt == 1 ? ScriptedPrompter::DialogScript([](QDialog& d) { d.reject(); })
                                       : PickFile(DefaultDatabaseFolder() + "x.lwdb"));
    if (stopAt >= 2) prompter.QueueDialogCancel();
    EXPECT_EQ(prompter.RunDialog(dialog), QDialog::Rejected);
    EXPECT_TRUE(ReadDatabaseEntries().empty());
    // Even after a file is picked, nothing is written at that path once the passphrase dialog is
    // cancelled.
    EXPECT_FALSE(std::filesystem::exists(DefaultDatabaseFolder() + "x.lwdb"));
    EXPECT_TRUE(prompter.Problems().isEmpty()) << prompter.Problems().join("; ").toStdString();
    // No unused steps means every queued step was taken, so each stop came exactly where it was
    // scripted.
    EXPECT_EQ(prompter.Unused(), 0u);
  }
}

TEST_F(OpenDatabaseDialogTest, CreateNewThatFailsShowsTheErrorsAndAddsNothing) {
  palm_.Absent();
  // One listed entry and no Palm Desktop, so Create New asks no question and goes straight to the
  // save dialog.
  AddDatabaseEntry("PC Database: old.lwdb (/data/old.lwdb)");
  const std::string path = folder_ / "no-such-folder/new.lwdb";
  ShownErrors shown;
  OpenDatabaseDialog dialog(prompter_, palm_.Binding(), catalog_, nullptr);
  prompter_.QueueDialog([&](QDialog& d) {
    Button(d, OpenDatabaseDialog::kCreateNewId)->click();
    EXPECT_TRUE(d.isVisible()) << "the dialog stays as it was";
    EXPECT_EQ(List(d)->count(), 1);
    d.reject();
  });
  prompter_.QueueDialog([&](QDialog& d) {
    // Qt's own save dialog refuses a missing folder; choose it as typed.
    auto& files = static_cast<QFileDialog&>(d);
    files.selectFile(QString::fromStdString(path));
    files.QDialog::done(QDialog::Accepted);
  });
  // Two empty fields agree, so OK is enabled and the empty passphrase is accepted.
  prompter_.QueueDialog(NewPassphrase(""));
  // The failed creation is reported in an error dialog; this script reads its summary and detail
  // and closes it.
  prompter_.QueueDialog(ReadErrorDialog(shown));
  EXPECT_EQ(prompter_.RunDialog(dialog), QDialog::Rejected);
  EXPECT_EQ(shown.summaries.size(), 1);
  // Only the old entry remains; the failed file is not remembered.
  EXPECT_EQ(ReadDatabaseEntries().size(), 1u);
  ExpectNoProblems();
}

// The dialog hands the catalog the chosen file and the passphrase as the
// bytes it is stored as, and remembers the file only once the catalog has
// made it.
TEST_F(OpenDatabaseDialogTest, CreateNewRemembersOnlyWhatTheCatalogCreated) {
  struct Case {
    const char* name;
    const char* refusal;  // empty: the catalog creates the database
  };
  const Case cases[] = {{"created", ""}, {"refused", "no room on the disk"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder{TempDir::kUserFolders};
    PalmDesktop palm(folder);
    palm.Absent();
    ScriptedPrompter prompter;
    // The memory catalog replaces the settings catalog, so the dialog's share of the work shows in
    // the fields it records.
    MemoryCatalog catalog;
    catalog.remembered = {"File /data/old.lwdb"};
    catalog.refusal = c.refusal;
    const bool creates = *c.refusal == '\0';
    const std::string path = DefaultDatabaseFolder() + "new.lwdb";
    // The literal is split because "\x805" would be read as a single hex escape.
    const SecureString stored(std::string("\x80") + "5");  // as Windows-1252 stores the typed text
    ShownErrors shown;
    OpenDatabaseDialog dialog(prompter, palm.Binding(), catalog, nullptr);
    prompter.QueueDialog([&](QDialog& d) {
      EXPECT_EQ(Items(d), QStringList({"File /data/old.lwdb"}));
      Button(d, OpenDatabaseDialog::kCreateNewId)->click();
      // A created database ends the dialog with OK, so it is hidden when the click returns; a
      // refusal leaves it shown, and the script rejects it.
      EXPECT_EQ(d.isVisible(), !creates) << "a refused database leaves the dialog as it was";
      if (d.isVisible()) d.reject();
    });
    prompter.QueueDialog(PickFile(path));
    prompter.QueueDialog(NewPassphrase(QStringLiteral("\u20ac5")));
    // Only a refusal raises the error dialog.
    if (!creates) prompter.QueueDialog(ReadErrorDialog(shown));
    EXPECT_EQ(prompter.RunDialog(dialog), creates ? QDialog::Accepted : QDialog::Rejected);

    // In both cases the catalog is called once, with the picked path and € as byte 0x80 followed
    // by '5'.
    ASSERT_EQ(catalog.created.size(), 1u);
    EXPECT_EQ(catalog.created[0].path, path);
    EXPECT_EQ(catalog.created[0].passphrase, stored);
    if (creates) {
      EXPECT_EQ(catalog.remembered, (std::vector<std::string>{"File /data/old.lwdb", "File " + path}));
      EXPECT_EQ(dialog.GetEntryText(), "File " + path);
      EXPECT_EQ(catalog.last, "File " + path);
      // ResolveDatabasePath goes through the catalog, whose ResolvePath adds the "path of "
      // prefix.
      EXPECT_EQ(dialog.ResolveDatabasePath(), "path of File " + path);
      EXPECT_EQ(dialog.GetPassphrase(), stored);
      EXPECT_TRUE(shown.summaries.isEmpty());
    } else {
      // After a refusal nothing is remembered and no last entry is set.
      EXPECT_EQ(catalog.remembered, std::vector<std::string>{"File /data/old.lwdb"});
      EXPECT_EQ(catalog.last, "");
      EXPECT_EQ(shown.summaries, QStringList({"no room on the disk"}));
    }
    EXPECT_TRUE(prompter.Problems().isEmpty()) << prompter.Problems().join("; ").toStdString();
    EXPECT_EQ(prompter.Unused(), 0u);
  }
}

TEST_F(OpenDatabaseDialogTest, AnEmptyListStartsCreateNew) {
  struct Case {
    const char* name;
    bool palmDesktop;
    const char* question;
  };
  // With no Palm Desktop the question is the no-databases text; with Palm Desktop but no users it
  // is the Palm warning.
  const Case cases[] = {
      {"without Palm Desktop", false, OpenDatabaseDialog::kCreateNewNoDatabases},
      {"with Palm Desktop but no users", true, OpenDatabaseDialog::kCreateNewPalmWarning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder{TempDir::kUserFolders};
    PalmDesktop palm(folder);
    ScriptedPrompter prompter;
    if (c.palmDesktop) {
      // An empty user list: Palm Desktop present, its HotSync root set, and no user folders.
      palm.Install({});
    } else {
      palm.Absent();
    }
    SettingsDatabaseCatalog catalog(palm.Binding());
    OpenDatabaseDialog dialog(prompter, palm.Binding(), catalog, nullptr);
    prompter.QueueDialog([&](QDialog& d) {
      // Runs the Create New that the dialog posted to itself on its empty list; its question is
      // answered No.
      LetPostedRun();
      // Declined: the empty dialog stays, OK disabled.
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(List(d)->count(), 0);
      EXPECT_FALSE(Button(d, OpenDatabaseDialog::kOkId)->isEnabled());
      LetPostedRun();  // asked once only
      d.reject();
    });
    prompter.QueueAnswer(Prompter::Answer::No);
    EXPECT_EQ(prompter.RunDialog(dialog), QDialog::Rejected);
    // Only the open dialog and the single question were requested, so the question came once.
    ASSERT_EQ(prompter.Requests().size(), 2u);
    EXPECT_EQ(prompter.Requests()[1].caption, OpenDatabaseDialog::kCreateNewCaption);
    EXPECT_EQ(prompter.Requests()[1].text, c.question);
    EXPECT_TRUE(prompter.Problems().isEmpty()) << prompter.Problems().join("; ").toStdString();
  }
}

TEST_F(OpenDatabaseDialogTest, AnEmptyListGoesStraightOnToANewDatabase) {
  palm_.Absent();
  OpenDatabaseDialog dialog(prompter_, palm_.Binding(), catalog_, nullptr);
  // Runs the posted Create New; the Yes, the file and the passphrase then carry it through, and
  // the dialog accepts itself.
  prompter_.QueueDialog([](QDialog&) { LetPostedRun(); });
  prompter_.QueueAnswer(Prompter::Answer::Yes);
  prompter_.QueueDialog(PickFile(DefaultDatabaseFolder() + "first.lwdb"));
  prompter_.QueueDialog(NewPassphrase("pw"));
  ASSERT_EQ(prompter_.RunDialog(dialog), QDialog::Accepted);
  // Through the settings catalog, the resolved path is the picked file itself.
  EXPECT_EQ(dialog.ResolveDatabasePath(), DefaultDatabaseFolder() + "first.lwdb");
  EXPECT_EQ(dialog.GetPassphrase(), SecureString("pw"));
  ExpectNoProblems();
}

TEST_F(OpenDatabaseDialogTest, DefaultFolderIsMyLockwellUnderDocumentsAndIsCreated) {
  // A trailing slash here and none at the next call both give one separator before "My Lockwell"
  // and a trailing slash after it.
  folder_.Set("LOCKWELL_DOCUMENTS_DIR", folder_ / "docs/");
  // The documents folder is made first; DefaultDatabaseFolder itself creates My Lockwell below it,
  // as the next check shows.
  std::filesystem::create_directories(folder_ / "docs");
  EXPECT_EQ(DefaultDatabaseFolder(), folder_ / "docs/My Lockwell/");
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "docs/My Lockwell"));
  folder_.Set("LOCKWELL_DOCUMENTS_DIR", folder_ / "docs");
  EXPECT_EQ(DefaultDatabaseFolder(), folder_ / "docs/My Lockwell/");
}

TEST(NewPassphraseDialogTest, OkIsEnabledExactlyWhileBothFieldsAgree) {
  ScriptedPrompter prompter;
  NewPassphraseDialog dialog(prompter, nullptr);
  auto* first = ControlIds::Find<QLineEdit>(&dialog, NewPassphraseDialog::kPassphraseId);
  auto* second = ControlIds::Find<QLineEdit>(&dialog, NewPassphraseDialog::kConfirmId);
  auto* ok = ControlIds::Find<QPushButton>(&dialog, NewPassphraseDialog::kOkId);
  EXPECT_EQ(dialog.windowTitle(), "Enter Passphrase");
  EXPECT_EQ(first->echoMode(), QLineEdit::Password);
  EXPECT_EQ(second->echoMode(), QLineEdit::Password);
  struct Step {
    const char* first;
    const char* second;
    bool enabled;
  };
  // Steps run in order on the same widgets, each setting both fields before OK is read; "secreT"
  // against "secret" shows that letter case counts, and the last step shows OK is enabled again
  // once the fields agree.
  const Step steps[] = {
      {"", "", true},  // both empty count as equal
      {"secret", "", false},
      {"secret", "secret", true},
      {"secret", "secreT", false},
      {"secrex", "secret", false},
      {"", "", true},
  };
  for (const Step& s : steps) {
    first->setText(s.first);
    second->setText(s.second);
    EXPECT_EQ(ok->isEnabled(), s.enabled) << s.first << " / " << s.second;
  }
}

TEST(NewPassphraseDialogTest, AcceptsTheTypedBytesAndRefusesWhatCannotBeStored) {
  ScriptedPrompter prompter;
  NewPassphraseDialog dialog(prompter, nullptr);
  auto* first = ControlIds::Find<QLineEdit>(&dialog, NewPassphraseDialog::kPassphraseId);
  auto* second = ControlIds::Find<QLineEdit>(&dialog, NewPassphraseDialog::kConfirmId);
  prompter.QueueDialog([&](QDialog& d) {
    // € has a Windows-1252 byte but U+4E00 has none, so this first OK is refused with a message,
    // answered by the Ok queued after the script.
    first->setText(QStringLiteral("\u20ac\u4e00"));
    second->setText(QStringLiteral("\u20ac\u4e00"));
    ControlIds::Find<QPushButton>(&d, NewPassphraseDialog::kOkId)->click();
    EXPECT_TRUE(d.isVisible());
    first->setText(QStringLiteral("\u20ac5"));
    second->setText(QStringLiteral("\u20ac5"));
    ControlIds::Find<QPushButton>(&d, NewPassphraseDialog::kOkId)->click();
  });
  prompter.QueueAnswer(Prompter::Answer::Ok);
  ASSERT_EQ(prompter.RunDialog(dialog), QDialog::Accepted);
  // € is byte 0x80 in Windows-1252; the literal is split so the 5 is not read into the hex escape.
  EXPECT_EQ(dialog.GetPassphrase(), SecureString("\x80"
                                                 "5"));
  // Both fields are wiped once the dialog accepts.
  EXPECT_TRUE(first->text().isEmpty());
  EXPECT_TRUE(second->text().isEmpty());
  EXPECT_TRUE(prompter.Problems().isEmpty()) << prompter.Problems().join("; ").toStdString();
}

}  // namespace
}  // namespace lockwell::testing
