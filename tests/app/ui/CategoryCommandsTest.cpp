// The category commands (New, Rename, Delete, Preferences) and Change
// Passphrase, run on the real window with their dialogs answered by script.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <csignal>

#include "WindowFixture.h"
#include "app/ui/CommandIds.h"
#include "app/ui/TerminationWatch.h"
#include "hotsync/ui/QuestionDialog.h"
#include "palmdb/CategoryConstants.h"
#include "vault/ui/CategoryPrefsDialog.h"
#include "vault/ui/ChangePassphraseDialog.h"

namespace lockwell::testing {
namespace {

using namespace command;

// Drives the category and passphrase commands through MainWindow::RunCommand on a window opened by
// the fixture, queueing scripted answers on prompter_ before each command so that each dialog or
// message it raises is answered in queue order. Each test then reads the outcome back from the
// window's lists and headers, from the prompts recorded in prompter_.Requests(), and from the
// database file reopened from path_, so a change that reached only the window or only memory is
// caught. Several loops rewrite the demo file at the top of each pass so one case cannot leak into
// the next. kCannotChangeText is the refusal expected when the database was not made on the PC.
constexpr const char* kCannotChangeText =
    "Cannot change passphrase on the PC.  Change it on the Palm and then perform a HotSync operation.";

// Replaces the field's text as typing would.  (Characters outside ASCII
// have no key to press: they are inserted as an input method would.)
void Type(QLineEdit* field, const QString& text) {
  // Selecting all first makes the first typed or inserted character replace the whole old text,
  // which matters because Rename arrives pre-filled.
  field->selectAll();
  for (const QChar c : text) {
    // 0x80 splits ASCII from the rest: 'T' is sent as a key click, while 'Ω' (U+03A9) goes through
    // insert.
    if (c.unicode() < 0x80) {
      QTest::keyClicks(field, QString(c));
    } else {
      field->insert(QString(c));
    }
  }
}

// Helpers that queue scripted dialog answers and read back headers, preference keys and file
// state; each Queue* call must come before the RunCommand whose dialog it answers.
class CategoryCommandsTest : public WindowTest {
 protected:
  // Answers the Question dialog: checks its prompt and pre-filled answer,
  // replaces the answer with `answer` and presses OK (Cancel when `answer`
  // is null).
  void QueueQuestion(QString expectedPrompt, QString expectedInitial, const char* answer) {
    // Captures by value, since the dialog runs after this helper has returned and its arguments
    // are gone.
    prompter_.QueueDialog([=](QDialog& dialog) {
      EXPECT_EQ(ControlIds::Find<QLabel>(&dialog, QuestionDialog::kPromptId)->text(), expectedPrompt);
      QLineEdit* field = ControlIds::Find<QLineEdit>(&dialog, QuestionDialog::kAnswerId);
      EXPECT_EQ(field->text(), expectedInitial);
      // A null answer cancels without touching the field, so the pre-filled text is still checked
      // first.
      if (answer == nullptr) {
        dialog.reject();
        return;
      }
      Type(field, QString::fromUtf8(answer));
      ControlIds::Find<QPushButton>(&dialog, QuestionDialog::kOkId)->click();
    });
  }

  // Answers the error dialog, keeping its summary in `summary`.
  void QueueErrorDialog(QString& summary) {
    // Captures summary by reference, so the caller's QString must outlive the RunCommand that
    // shows the dialog.
    prompter_.QueueDialog([&summary](QDialog& dialog) {
      EXPECT_EQ(dialog.objectName(), "errorDialog");
      summary = dialog.findChild<QPlainTextEdit*>("summaryText")->toPlainText();
      dialog.accept();
    });
  }

  // Answers the change-passphrase dialog with the three fields typed.
  void QueueChangePassphrase(const char* current, const char* fresh, const char* confirm) {
    prompter_.QueueDialog([=](QDialog& dialog) {
      // keyClicks types at the cursor instead of replacing the text as Type does; an empty string
      // types nothing, which is how the empty new passphrase is entered.
      QTest::keyClicks(ControlIds::Find<QLineEdit>(&dialog, ChangePassphraseDialog::kCurrentId), current);
      QTest::keyClicks(ControlIds::Find<QLineEdit>(&dialog, ChangePassphraseDialog::kNewId), fresh);
      QTest::keyClicks(ControlIds::Find<QLineEdit>(&dialog, ChangePassphraseDialog::kConfirmId), confirm);
      ControlIds::Find<QPushButton>(&dialog, ChangePassphraseDialog::kOkId)->click();
    });
  }

  // Reads the account list's header labels, one per column, so tests can compare the visible
  // column order.
  QStringList Headers() const {
    QTreeWidget* list = List(MainWindow::kAccountListId);
    QStringList headers;
    for (int column = 0; column < list->columnCount(); ++column) headers << list->headerItem()->text(column);
    return headers;
  }

  // Case-insensitive sort, so 'Beta shop' lands before 'Delta' and 'gamma' whatever order the list
  // itself uses.
  QStringList Sorted(QStringList texts) const {
    texts.sort(Qt::CaseInsensitive);
    return texts;
  }

  // Looks up the key under which a category's preferences are stored; a failed lookup fails the
  // test and 0 is returned.
  uint32_t PrefsKey(uint32_t category) const {
    ErrorList errors;
    uint32_t key = 0;
    EXPECT_TRUE(window_->Database()->getCategoryPrefsKey(errors, category, key)) << errors.Summary();
    return key;
  }

  // Closes the window's database and tries the file with `passphrase`.
  bool FileOpensWith(const std::string& passphrase) {
    // The window is left with no database, so later checks must hand it a new one with
    // TakeDatabase or reopen it.
    window_->CloseCurrentDatabase();
    ErrorList errors;
    LockwellDatabase database(errors, path_, SecureString(passphrase), false);
    return database.IsOpen();
  }

  // The demo database as made on the PC (Change Passphrase offered).
  void WritePcOwned() {
    VaultFixture fixture = Demo();
    // pcOwned marks the file as made on the PC, which enables Change Passphrase; with it false the
    // command is disabled and the vault refuses with kCannotChangeText.
    fixture.pcOwned = true;
    WriteDatabase(fixture);
  }
};

TEST_F(CategoryCommandsTest, NewCategoryIsAddedAndSelected) {
  MainWindow& window = OpenWindow();
  SelectCategory("personal");
  QueueQuestion("Choose a name for the new category.", "", "Travel");
  window.RunCommand(kNewCategory);

  // After 'All' the names follow case-insensitive order, so 'Travel' lands between 'personal' and
  // 'Unfiled'.
  EXPECT_EQ(Column(MainWindow::kCategoryListId),
            QStringList({"All", "banking", "Business", "personal", "Travel", "Unfiled"}));
  ASSERT_TRUE(window.SelectedCategory().has_value());
  ErrorList errors;
  std::string name;
  ASSERT_TRUE(window.Database()->GetCategoryName(errors, *window.SelectedCategory(), name));
  EXPECT_EQ(name, "Travel");
  // The new category has no accounts yet, so an empty account list shows the selection moved to
  // it.
  EXPECT_TRUE(Column(MainWindow::kAccountListId).isEmpty()) << "the new category's accounts are listed";

  // Cancel adds nothing.
  QueueQuestion("Choose a name for the new category.", "", nullptr);
  window.RunCommand(kNewCategory);
  // Still six entries: the five from the start plus Travel.
  EXPECT_EQ(Column(MainWindow::kCategoryListId).size(), 6);
}

TEST_F(CategoryCommandsTest, RenamePreFillsTheCurrentNameAndKeepsTheCategorySelected) {
  MainWindow& window = OpenWindow();
  SelectCategory("Business");
  QueueQuestion("Choose a new name for this category.", "Business", "Work");
  window.RunCommand(kRenameCategory);

  EXPECT_EQ(Column(MainWindow::kCategoryListId),
            QStringList({"All", "banking", "personal", "Work", "Unfiled"}));
  // Rename keeps the id kBusiness and changes only its label, so the same three accounts remain
  // listed.
  EXPECT_EQ(window.SelectedCategory(), std::optional<uint32_t>(kBusiness));
  EXPECT_EQ(Sorted(Column(MainWindow::kAccountListId)), QStringList({"gamma", "note only", "Zeta mail"}));

  // Cancel leaves the name.
  QueueQuestion("Choose a new name for this category.", "Work", nullptr);
  window.RunCommand(kRenameCategory);
  EXPECT_TRUE(Column(MainWindow::kCategoryListId).contains("Work"));
}

// A refused name changes nothing, and the window stays as it was.
TEST_F(CategoryCommandsTest, FailuresAreShownAndChangeNothing) {
  // caption is the expected caption of the last recorded prompt; the 15-character case uses
  // 'sixteen letters!', which has 16.
  struct Case {
    const char* name;
    int command;
    const char* answer;
    const char* caption;  // of the message or dialog that reports it
  } cases[] = {
      {"new: a name already used", kNewCategory, "banking", "Lockwell Error"},
      {"new: longer than 15 characters", kNewCategory, "sixteen letters!", "Lockwell Error"},
      {"rename: to another category's name", kRenameCategory, "personal", "Lockwell Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No WriteDatabase here: each pass must leave the file unchanged, which the reopen at the end
    // of the pass checks.
    MainWindow& window = OpenWindow();
    SelectCategory("Business");
    const QStringList before = Column(MainWindow::kCategoryListId);
    const size_t asked = prompter_.Requests().size();
    // c is captured by reference and used only while RunCommand runs within this pass.
    prompter_.QueueDialog([&](QDialog& dialog) {
      QLineEdit* field = ControlIds::Find<QLineEdit>(&dialog, QuestionDialog::kAnswerId);
      Type(field, QString::fromUtf8(c.answer));
      ControlIds::Find<QPushButton>(&dialog, QuestionDialog::kOkId)->click();
    });
    // Each listed case takes the error-dialog branch; QueueAnswer would serve a caption reported
    // as a plain message.
    if (QString(c.caption) == "Lockwell Error") {
      prompter_.QueueDialogOk();
    } else {
      prompter_.QueueAnswer(Prompter::Answer::Ok);
    }
    window.RunCommand(c.command);

    // Two requests per command: the question, then the report of the failure.
    ASSERT_EQ(prompter_.Requests().size(), asked + 2);
    EXPECT_EQ(prompter_.Requests().back().caption, c.caption);
    EXPECT_EQ(Column(MainWindow::kCategoryListId), before);
    EXPECT_EQ(window.SelectedCategory(), std::optional<uint32_t>(kBusiness));
    window.CloseCurrentDatabase();
    ErrorList errors;
    std::string name;
    // Reopened from path_ with kPassphrase to show that the name stored in the file is still
    // 'Business'.
    LockwellDatabase reopened(errors, path_, SecureString(kPassphrase), false);
    ASSERT_TRUE(reopened.GetCategoryName(errors, kBusiness, name)) << errors.Summary();
    EXPECT_EQ(name, "Business") << "nothing reached the file";
  }
}

// A character with no Windows-1252 byte is refused, never dropped, and the
// question stays open with the name as typed, so that it can be mended.
TEST_F(CategoryCommandsTest, ANameTheFileCannotHoldIsRefusedWithTheQuestionStillOpen) {
  // Both commands go through the same refusal; each pass rewrites the demo file so the 'Trips'
  // made by the first pass cannot clash with the second.
  for (const int command : {kNewCategory, kRenameCategory}) {
    SCOPED_TRACE(command);
    WriteDatabase(Demo());
    MainWindow& window = OpenWindow();
    SelectCategory("Business");
    bool stayedOpen = false;
    QString kept;
    prompter_.QueueDialog([&](QDialog& dialog) {
      QLineEdit* field = ControlIds::Find<QLineEdit>(&dialog, QuestionDialog::kAnswerId);
      // 'Ω' is typed first so the refusal names it as the first character that cannot be stored.
      Type(field, QString::fromUtf8("Ω trips"));
      ControlIds::Find<QPushButton>(&dialog, QuestionDialog::kOkId)->click();
      // Read right after the first OK: the dialog must still be visible and the field must still
      // hold the refused text.
      stayedOpen = dialog.isVisible();
      kept = field->text();
      // A storable name is then typed and accepted, which closes the question.
      Type(field, "Trips");
      ControlIds::Find<QPushButton>(&dialog, QuestionDialog::kOkId)->click();
    });
    // Answers the refusal message raised by the first OK.
    prompter_.QueueAnswer(Prompter::Answer::Ok);
    const size_t asked = prompter_.Requests().size();
    window.RunCommand(command);

    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kept, QString::fromUtf8("Ω trips"));
    ASSERT_EQ(prompter_.Requests().size(), asked + 2);
    // Index asked is the question itself and asked + 1 is the refusal.
    EXPECT_EQ(prompter_.Requests()[asked + 1].caption, "Lockwell/PC");
    EXPECT_TRUE(prompter_.Requests()[asked + 1].text.startsWith(
        QString::fromUtf8("The character \"Ω\" (U+03A9) cannot be stored.")));
    EXPECT_TRUE(Column(MainWindow::kCategoryListId).contains("Trips"));
    window.CloseCurrentDatabase();
  }
}

TEST_F(CategoryCommandsTest, DeleteAsksThenMovesTheAccountsToUnfiledAndDropsThePreferences) {
  // No first, then Yes, each on a fresh demo file so the Yes pass starts with Business present.
  for (const Prompter::Answer answer : {Prompter::Answer::No, Prompter::Answer::Yes}) {
    const bool yes = answer == Prompter::Answer::Yes;
    SCOPED_TRACE(yes ? "Yes" : "No");
    WriteDatabase(Demo());
    MainWindow& window = OpenWindow();
    // Business has preferences of its own.
    const uint32_t key = PrefsKey(kBusiness);
    CategoryPrefs own = CategoryPrefs::BuiltInDefaults();
    own.shownFields = {"Title", "Pwd"};
    window.Database()->storeCategoryPrefs(key, own);
    ErrorList saveErrors;
    // Saved to the file, so the reopened database below shows whether Delete removed them there
    // too.
    ASSERT_TRUE(window.Database()->saveCategoryPrefs(saveErrors)) << saveErrors.Summary();

    SelectCategory("Business");
    const size_t asked = prompter_.Requests().size();
    prompter_.QueueAnswer(answer);
    window.RunCommand(kDeleteCategory);

    ASSERT_EQ(prompter_.Requests().size(), asked + 1);
    const auto& question = prompter_.Requests().back();
    EXPECT_EQ(question.caption, "Confirm Category Delete");
    EXPECT_EQ(
        question.text,
        "Are you sure you want to delete this category?  This operation cannot be undone!  Any accounts "
        "in this category will be moved to the Unfiled category.");
    EXPECT_EQ(question.buttons, Prompter::Buttons::YesNo);

    // No keeps the category, the selection and the stored preferences.
    if (!yes) {
      EXPECT_TRUE(Column(MainWindow::kCategoryListId).contains("Business"));
      EXPECT_EQ(window.SelectedCategory(), std::optional<uint32_t>(kBusiness));
      ASSERT_NE(window.Database()->findCategoryPrefs(key), nullptr);
      continue;
    }
    EXPECT_EQ(Column(MainWindow::kCategoryListId), QStringList({"All", "banking", "personal", "Unfiled"}));
    // Selection moves to id 0, whose list then holds Business's three accounts plus Delta.
    EXPECT_EQ(window.SelectedCategory(), std::optional<uint32_t>(0));
    EXPECT_EQ(Sorted(Column(MainWindow::kAccountListId)),
              QStringList({"Delta", "gamma", "note only", "Zeta mail"}));
    EXPECT_EQ(window.Database()->findCategoryPrefs(key), nullptr);

    // The same in the file.
    window.CloseCurrentDatabase();
    std::unique_ptr<LockwellDatabase> reopened = OpenDatabase();
    EXPECT_EQ(reopened->findCategoryPrefs(key), nullptr);
    // Hands the reopened database back to the window so the Unfiled list is built from the file's
    // contents.
    window.TakeDatabase(std::move(reopened), Entry());
    SelectCategory("Unfiled");
    EXPECT_EQ(Column(MainWindow::kAccountListId).size(), 4);
  }
}

// The dialog is run for the selected category; after OK the account list
// shows the stored columns, after Cancel it keeps its own.
TEST_F(CategoryCommandsTest, PreferencesRunForTheSelectedCategoryAndTheColumnsFollowOk) {
  // Cancel first, then OK, each on a fresh demo file so the OK pass starts from the defaults
  // again.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    WriteDatabase(Demo());
    MainWindow& window = OpenWindow();
    SelectCategory("Business");
    const QStringList before = Headers();
    ASSERT_EQ(before, QStringList({"Title", "Login", "URL"}));
    prompter_.QueueDialog([&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Business Category Preferences");
      auto* useDefault = ControlIds::Find<QCheckBox>(&dialog, CategoryPrefsDialog::kUseDefaultId);
      EXPECT_TRUE(useDefault->isChecked()) << "Business follows the defaults";
      // Unchecking the default box gives Business columns of its own, which the move below then
      // edits.
      useDefault->click();
      // Column 0 is selected at start: Title moves to the right of Login.
      ControlIds::Find<QPushButton>(&dialog, CategoryPrefsDialog::kMoveRightId)->click();
      if (ok) {
        ControlIds::Find<QPushButton>(&dialog, CategoryPrefsDialog::kOkId)->click();
      } else {
        dialog.reject();
      }
    });
    window.RunCommand(kCategoryPreferences);

    // After OK, Title and Login swap: Title, Login, URL becomes Login, Title, URL.
    const QStringList expected = ok ? QStringList({"Login", "Title", "URL"}) : before;
    EXPECT_EQ(Headers(), expected);
    EXPECT_EQ(window.SelectedCategory(), std::optional<uint32_t>(kBusiness));
    EXPECT_EQ(Column(MainWindow::kAccountListId).size(), 3);
    // Switching away and back shows the columns are stored per category and not just left on
    // screen.
    SelectCategory("personal");
    EXPECT_EQ(Headers(), before) << "another category still follows the defaults";
    SelectCategory("Business");
    EXPECT_EQ(Headers(), expected);
    window.CloseCurrentDatabase();
  }
}

// After a change the file opens with the new passphrase only and every
// account decrypts; an empty new passphrase removes the passphrase.
TEST_F(CategoryCommandsTest, ChangePassphraseReEncryptsEveryAccount) {
  // A real phrase and the empty one, which removes the passphrase; each pass writes a fresh
  // PC-made file.
  for (const char* fresh : {"a new phrase", ""}) {
    SCOPED_TRACE(fresh);
    WritePcOwned();
    MainWindow& window = OpenWindow();
    ASSERT_TRUE(Enabled(kChangePassphrase));
    QueueChangePassphrase(kPassphrase, fresh, fresh);
    prompter_.QueueAnswer(Prompter::Answer::Ok);
    window.RunCommand(kChangePassphrase);

    const auto& told = prompter_.Requests().back();
    EXPECT_EQ(told.caption, "Passphrase Changed");
    EXPECT_EQ(told.text, "Passphrase successfully changed");
    // Found by object name: no Please Wait dialog may remain under the window once the command
    // returns.
    EXPECT_TRUE(window.findChildren<QDialog*>("pleaseWaitWindow").isEmpty()) << "Please Wait closed";

    // This also closes the window's database, which TakeDatabase below replaces.
    EXPECT_FALSE(FileOpensWith(kPassphrase));
    ErrorList errors;
    auto database = std::make_unique<LockwellDatabase>(errors, path_, SecureString(fresh), false);
    ASSERT_TRUE(database->IsOpen()) << errors.Summary();
    window.TakeDatabase(std::move(database), Entry());
    SelectCategory("All");  // an account that fails to decrypt would bring the error dialog
    EXPECT_EQ(Sorted(Column(MainWindow::kAccountListId)),
              QStringList({"alpha bank", "Beta shop", "Delta", "gamma", "note only", "Zeta mail"}));
    SelectAccounts({"alpha bank"});
    // Column 1 of the account view shows the decrypted secret of 'alpha bank'.
    EXPECT_TRUE(Column(MainWindow::kAccountViewId, 1).contains("a-secret"));
    window.CloseCurrentDatabase();
  }
}

TEST_F(CategoryCommandsTest, ASignalDuringAPassphraseChangeQuitsOnceTheChangeIsDone) {
  WritePcOwned();
  MainWindow& window = OpenWindow();
  // The handler asks the window to quit once the running command has unwound, not at once.
  const TerminationWatch watch([&window] { window.QuitWhenUnwound(); });
  // SIGTERM arrives while the dialog is answered; the Please Wait window of
  // the re-encryption then pumps events with the command half done.
  prompter_.QueueDialog([](QDialog& dialog) {
    // Raised before any field is typed, so the signal is pending while the whole change is still
    // to come.
    std::raise(SIGTERM);
    QTest::keyClicks(ControlIds::Find<QLineEdit>(&dialog, ChangePassphraseDialog::kCurrentId), kPassphrase);
    QTest::keyClicks(ControlIds::Find<QLineEdit>(&dialog, ChangePassphraseDialog::kNewId),
                     "after the signal");
    QTest::keyClicks(ControlIds::Find<QLineEdit>(&dialog, ChangePassphraseDialog::kConfirmId),
                     "after the signal");
    ControlIds::Find<QPushButton>(&dialog, ChangePassphraseDialog::kOkId)->click();
  });
  // The success message is still shown, and answered, even though a quit is pending.
  prompter_.QueueAnswer(Prompter::Answer::Ok);  // Passphrase Changed
  window.RunCommand(kChangePassphrase);
  // Waits up to 200 × 5 ms, one second, for the pending quit to close the database.
  for (int i = 0; i < 200 && window.Database() != nullptr; ++i) QTest::qWait(5);
  EXPECT_EQ(window.Database(), nullptr);
  // The quit ends the window as accepted.
  EXPECT_EQ(window.result(), QDialog::Accepted);
  // The change finished despite the signal: the file opens with the new phrase.
  EXPECT_TRUE(FileOpensWith("after the signal"));
}

TEST_F(CategoryCommandsTest, ChangePassphraseThatFailsChangesNothing) {
  struct Case {
    const char* name;
    bool pcOwned;
    const char* current;
    const char* error;
  } cases[] = {
      {"wrong current passphrase", true, "open sesame?",
       "Invalid passphrase.  Please check your caps lock key and make sure you entered the passphrase "
       "correctly."},
      // The menu does not offer the command for a HotSync database; the
      // vault refuses it too, once the current passphrase was accepted.
      {"HotSync database", false, kPassphrase, kCannotChangeText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VaultFixture fixture = Demo();
    fixture.pcOwned = c.pcOwned;
    WriteDatabase(fixture);
    MainWindow& window = OpenWindow();
    // The menu entry is enabled only for a PC-made file.
    EXPECT_EQ(Enabled(kChangePassphrase), c.pcOwned);
    // RunCommand still reaches the dialog when the entry is disabled, which lets the vault's own
    // refusal be tested.
    QueueChangePassphrase(c.current, "other", "other");
    QString summary;
    QueueErrorDialog(summary);
    window.RunCommand(kChangePassphrase);

    EXPECT_TRUE(summary.contains(c.error)) << summary.toStdString();
    // Nothing left unused: both the passphrase dialog and the error dialog consumed their queued
    // answers.
    EXPECT_EQ(prompter_.Unused(), 0u);
    // 'other' must not open the file, and kPassphrase still must.
    EXPECT_FALSE(FileOpensWith("other"));
    EXPECT_TRUE(FileOpensWith(kPassphrase));
  }
}

TEST_F(CategoryCommandsTest, ChangePassphraseCancelledAsksNothingMore) {
  WritePcOwned();
  MainWindow& window = OpenWindow();
  // The passphrase dialog is cancelled before any field is typed.
  prompter_.QueueDialogCancel();
  window.RunCommand(kChangePassphrase);
  // Only the passphrase dialog itself was requested: no message follows a Cancel.
  EXPECT_EQ(prompter_.Requests().size(), 1u);
  EXPECT_TRUE(FileOpensWith(kPassphrase));
}

}  // namespace
}  // namespace lockwell::testing
