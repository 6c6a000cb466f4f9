// Copy Password and the removal of the program's password from the
// clipboard when the database goes away, however it goes, and after the
// timeout.
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>

#include "FakeTicker.h"
#include "WindowFixture.h"
#include "app/ui/CommandIds.h"
#include "app/ui/TerminationWatch.h"
#include "vault/ui/PasswordGeneratorDialog.h"

namespace lockwell::testing {
namespace {

using namespace command;

// Runs the event loop until the window has let its database go (bounded).
void WaitForClose(MainWindow& window) {
  // Polls at most 200 times with 5 ms waits, so it gives up after about one second; it asserts
  // nothing itself, so a window that never lets go shows up in the caller's checks instead of a
  // hang.
  for (int i = 0; i < 200 && window.Database() != nullptr; ++i) QTest::qWait(5);
}

// SIGTERM or SIGHUP reaching the program while the window runs.
void EndBySignal(MainWindow& window, int signal) {
  // The watch is made before the signal is raised and lives until this function returns, so its
  // callback is in place for the raise and for the wait that follows.
  const TerminationWatch watch([&window] { window.QuitWhenUnwound(); });
  std::raise(signal);
  WaitForClose(window);
  // A signal is expected to end the window with the same result that the tests elsewhere expect
  // from Quit.
  EXPECT_EQ(window.result(), QDialog::Accepted);
}

// Each helper first overwrites the clipboard with "unrelated", so an empty clipboard later proves
// that the password was taken off, not that it was never put there.
class ClipboardTest : public WindowTest {
 protected:
  QClipboard* Clipboard() const { return QApplication::clipboard(); }
  // The note label is looked up by its id on every call, so it always names the current window's
  // label.
  QLabel* Note() const { return ControlIds::Find<QLabel>(window_.get(), MainWindow::kClipboardNoteId); }

  // The window with a fake clock and a timeout of `seconds`, the password
  // of "gamma" copied.
  MainWindow& CopyWithTimeout(int seconds) {
    MainWindow& window = OpenWindow();
    // The fake ticker is handed over before the options and the copy, so the countdown runs on
    // `clock_`; the clock keeps its shared state after giving the ticker away.
    window.Clipboard().SetTicker(clock_.Ticker());
    AppOptions options;
    // A value of 0 starts no countdown at all (see
    // ATimeoutOfZeroKeepsThePasswordUntilTheDatabaseCloses).
    options.clipboardSeconds = static_cast<uint32_t>(seconds);
    window.ApplyOptions(options);
    CopyGamma();
    return window;
  }

  // Opens the window and copies the password of "gamma".
  MainWindow& CopyGammaPassword() {
    MainWindow& window = OpenWindow();
    CopyGamma();
    return window;
  }

  // Copies the password of "gamma" in the open window.
  void CopyGamma() const {
    // Without this earlier text, the check after the copy could pass on a password left over from
    // a previous copy.
    Clipboard()->setText("unrelated");
    SelectCategory("Business");
    SelectAccounts({"gamma"});
    window_->Action(kCopyPassword)->trigger();
    EXPECT_EQ(Clipboard()->text(), "g-secret");
  }

  FakeClock clock_;
};

// Seven ways the database can go; the two tests below run every one in turn, each with a fresh
// window and a fresh copy.
const struct Ending {
  const char* name;
  std::function<void(MainWindow&)> end;
} kEndings[] = {
    {"Lock", [](MainWindow& w) { w.Action(kLock)->trigger(); }},
    {"Close", [](MainWindow& w) { w.Action(kClose)->trigger(); }},
    {"Quit", [](MainWindow& w) { w.Action(kQuit)->trigger(); }},
    {"Escape", [](MainWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    {"title bar", [](MainWindow& w) { w.close(); }},
    {"SIGTERM", [](MainWindow& w) { EndBySignal(w, SIGTERM); }},
    {"SIGHUP", [](MainWindow& w) { EndBySignal(w, SIGHUP); }},
};

TEST_F(ClipboardTest, TheCopiedPasswordLeavesTheClipboardWithTheDatabase) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    MainWindow& window = CopyGammaPassword();
    ending.end(window);
    // An empty text means the password was removed; the note must hide with it.
    EXPECT_TRUE(Clipboard()->text().isEmpty());
    EXPECT_FALSE(Note()->isVisible());
  }
}

TEST_F(ClipboardTest, ATextAnotherProgramPutThereMeanwhileStays) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    MainWindow& window = CopyGammaPassword();
    // The clipboard now holds another owner's text, so ending the database must leave it as it is.
    Clipboard()->setText("someone else's");
    ending.end(window);
    EXPECT_EQ(Clipboard()->text(), "someone else's");
  }
}

TEST_F(ClipboardTest, ASignalDuringADialogCancelsItThenQuitsAsQuitDoes) {
  MainWindow& window = CopyGammaPassword();
  const TerminationWatch watch([&window] { window.QuitWhenUnwound(); });
  QDialog dialog(&window);
  // A zero-delay timer fires inside the dialog's own event loop, so the signal arrives while the
  // dialog is modal.
  QTimer::singleShot(0, [] { std::raise(SIGTERM); });
  // Should the signal never be seen, the dialog ends anyway and the checks
  // below fail instead of the test hanging.
  QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(QDialog::Accepted); });
  // The dialog is expected to end as Rejected, not through the 5-second fallback, which would give
  // Accepted.
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  // The database is still there for the code that ran the dialog.
  EXPECT_NE(window.Database(), nullptr);
  // The window closes only after the dialog's caller has unwound, so the wait comes after the
  // check that the database is still open.
  WaitForClose(window);
  EXPECT_EQ(window.Database(), nullptr);
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_TRUE(Clipboard()->text().isEmpty());
}

TEST_F(ClipboardTest, AnAccountWithoutAPwdFieldIsRefusedWithANotice) {
  MainWindow& window = OpenWindow();
  Clipboard()->setText("unchanged");
  SelectCategory("Business");
  SelectAccounts({"note only"});
  // The Ok answer is queued for the notice, which is the only prompt this test expects.
  prompter_.QueueAnswer(Prompter::Answer::Ok);
  window.Action(kCopyPassword)->trigger();
  ASSERT_EQ(prompter_.Requests().size(), 1u);
  EXPECT_EQ(prompter_.Requests()[0].caption, "No Password Found");
  EXPECT_EQ(prompter_.Requests()[0].text, "This account does not have a Pwd entry.");
  EXPECT_EQ(Clipboard()->text(), "unchanged");
}

TEST_F(ClipboardTest, TwoSelectedAccountsCopyNothingFromTheContextMenu) {
  MainWindow& window = OpenWindow();
  Clipboard()->setText("unchanged");
  SelectCategory("Business");
  // With two accounts selected, the context menu's Copy Password is triggered, and the clipboard
  // must keep "unchanged".
  SelectAccounts({"gamma", "Zeta mail"});
  auto menu = window.BuildAccountMenu();
  for (QAction* action : menu->actions()) {
    if (ControlIds::Of(action) == kCopyPassword) action->trigger();
  }
  EXPECT_EQ(Clipboard()->text(), "unchanged");
}

TEST_F(ClipboardTest, AnEmptyPasswordIsCopiedAsAnEmptyText) {
  VaultFixture fixture = Demo();
  FixtureAccount blank = FixtureAccount::Simple("Blank", "b", "");
  blank.category = kPersonal;
  // Inserting the account at the front puts "Blank" first in the demo data.
  fixture.accounts.insert(fixture.accounts.begin(), blank);
  WriteDatabase(fixture);
  MainWindow& window = OpenWindow();
  Clipboard()->setText("before");
  SelectCategory("personal");
  SelectAccounts({"Blank"});
  window.Action(kCopyPassword)->trigger();
  // The empty password replaces "before", so the clipboard ends up empty rather than keeping the
  // old text.
  EXPECT_TRUE(Clipboard()->text().isEmpty());
}

TEST_F(ClipboardTest, TheCopyIsMarkedSecretForClipboardManagers) {
  CopyGammaPassword();
  const QMimeData* data = Clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), "g-secret");
  // The hint type must be present next to the text, holding exactly the bytes "secret".
  EXPECT_EQ(data->data(ClipboardGuard::kSecretHintType), QByteArray("secret"));
}

TEST_F(ClipboardTest, ThePasswordLeavesAfterTheTimeout) {
  MainWindow& window = CopyWithTimeout(5);
  // With a 5-second timeout, 4 ticks leave 1 second; the fifth tick clears the clipboard, stops
  // the ticker and hides the note.
  clock_.Advance(4);
  EXPECT_EQ(Clipboard()->text(), "g-secret") << "one second left";
  clock_.Advance(1);
  EXPECT_TRUE(Clipboard()->text().isEmpty());
  EXPECT_FALSE(window.Clipboard().Remembers());
  EXPECT_FALSE(clock_.Running());
  EXPECT_FALSE(Note()->isVisible());
  // The database stays open; only the clipboard was seen to.
  EXPECT_NE(window.Database(), nullptr);
}

TEST_F(ClipboardTest, AClipboardManagerOfferingThePasswordAgainDoesNotStopItsRemoval) {
  MainWindow& window = CopyWithTimeout(5);
  clock_.Advance(2);
  // Taken over by another owner with the same text.
  Clipboard()->setText("g-secret");
  EXPECT_TRUE(window.Clipboard().Remembers());
  EXPECT_TRUE(Note()->isVisible());
  clock_.Advance(3);
  EXPECT_TRUE(Clipboard()->text().isEmpty());
  EXPECT_FALSE(Note()->isVisible());
}

TEST_F(ClipboardTest, AnotherTextPutThereEndsTheCountdownAndStays) {
  MainWindow& window = CopyWithTimeout(5);
  clock_.Advance(2);
  EXPECT_TRUE(Note()->isVisible());
  // Different text means nothing of ours is left, so the memory, the ticker and the note all go at
  // once, and a later Lock leaves the text alone.
  Clipboard()->setText("someone else's");
  // Nothing of ours is left to remove: the password is forgotten and the
  // note goes at once.
  EXPECT_FALSE(window.Clipboard().Remembers());
  EXPECT_FALSE(clock_.Running());
  EXPECT_FALSE(Note()->isVisible());
  window.Action(kLock)->trigger();
  EXPECT_EQ(Clipboard()->text(), "someone else's");
}

TEST_F(ClipboardTest, TheNoteCountsTheSecondsDownBetweenDeleteAndLockThenHides) {
  MainWindow& window = OpenWindow();
  // Wide enough for the whole note at any test font.
  window.resize(1200, 400);
  const QString title = window.windowTitle();
  window.Clipboard().SetTicker(clock_.Ticker());
  EXPECT_FALSE(Note()->isVisible());
  CopyGamma();
  EXPECT_TRUE(Note()->isVisible());
  // With no options applied, the countdown starts at 10 s; 3 ticks later it reads 7 s.
  EXPECT_EQ(Note()->text(), "Password on the clipboard for 10 s") << "the default timeout";
  clock_.Advance(3);
  EXPECT_EQ(Note()->text(), "Password on the clipboard for 7 s");
  const QRect note = Note()->geometry();
  // QRect::right() is inclusive, so right()+1 is the first free pixel; this places the note 4
  // pixels after Delete and 4 pixels before Lock, level with Delete's top.
  EXPECT_EQ(note.left(), Button(MainWindow::kDeleteButtonId)->geometry().right() + 1 + 4);
  EXPECT_EQ(note.right() + 1 + 4, Button(MainWindow::kLockButtonId)->geometry().left());
  EXPECT_EQ(note.top(), Button(MainWindow::kDeleteButtonId)->geometry().top());
  // The countdown appears only in the note; the window title does not change.
  EXPECT_EQ(window.windowTitle(), title);
  // A second copy starts the count again.
  window.Action(kCopyPassword)->trigger();
  EXPECT_EQ(Note()->text(), "Password on the clipboard for 10 s");
  // A narrower window shows the short form, the whole note as its tip.
  window.resize(520, 400);
  EXPECT_EQ(Note()->text(), "Clipboard: 10 s");
  EXPECT_EQ(Note()->toolTip(), "Password on the clipboard for 10 s");
  // Ten ticks after the reset at 10 s, the clipboard is cleared and the note is hidden.
  clock_.Advance(10);
  EXPECT_FALSE(Note()->isVisible());
  EXPECT_TRUE(Clipboard()->text().isEmpty());
}

TEST_F(ClipboardTest, ATimeoutOfZeroKeepsThePasswordUntilTheDatabaseCloses) {
  MainWindow& window = CopyWithTimeout(0);
  // A timeout of 0 leaves the ticker stopped, so even 1000 ticks do nothing; only closing the
  // database clears the clipboard.
  EXPECT_FALSE(clock_.Running());
  EXPECT_FALSE(Note()->isVisible());
  clock_.Advance(1000);
  EXPECT_EQ(Clipboard()->text(), "g-secret");
  window.Action(kClose)->trigger();
  EXPECT_TRUE(Clipboard()->text().isEmpty());
}

TEST_F(ClipboardTest, TheEditMenusGeneratorCopiesANewPasswordAsCopyPasswordDoes) {
  const struct {
    const char* name;
    bool copy;
  } cases[] = {{"Copy", true}, {"Cancel", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // MakeWindow opens no database, which shows that the generator works without one.
    MainWindow& window = MakeWindow();
    window.Clipboard().SetTicker(clock_.Ticker());
    Clipboard()->setText("unrelated");
    EXPECT_TRUE(Enabled(kPasswordGenerator)) << "offered without a database";
    QString shown;
    // The queued callback runs while the generator dialog is up: it reads the shown password, then
    // clicks Copy or Cancel according to the case.
    prompter_.QueueDialog([&](QDialog& dialog) {
      auto* use = ControlIds::Find<QPushButton>(&dialog, PasswordGeneratorDialog::kUseId);
      ASSERT_NE(use, nullptr);
      EXPECT_EQ(use->text(), "&Copy");
      shown = ControlIds::Find<QLineEdit>(&dialog, PasswordGeneratorDialog::kPasswordId)->text();
      (c.copy ? use : ControlIds::Find<QPushButton>(&dialog, PasswordGeneratorDialog::kCancelId))->click();
    });
    window.Action(kPasswordGenerator)->trigger();
    if (!c.copy) {
      EXPECT_EQ(Clipboard()->text(), "unrelated");
      EXPECT_FALSE(window.Clipboard().Remembers());
      continue;
    }
    EXPECT_EQ(shown.size(), PasswordGeneratorDialog::kDefaultLength);
    EXPECT_EQ(Clipboard()->text(), shown);
    EXPECT_EQ(Clipboard()->mimeData()->data(ClipboardGuard::kSecretHintType), QByteArray("secret"));
    EXPECT_TRUE(Note()->isVisible());
    // The default 10-second countdown applies to generated passwords just as it does to copied
    // ones.
    clock_.Advance(10);
    EXPECT_TRUE(Clipboard()->text().isEmpty());
  }
}

}  // namespace
}  // namespace lockwell::testing
