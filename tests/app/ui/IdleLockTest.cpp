// The idle lock: minutes without keyboard or mouse input lock the database
// as Lock does; input starts the count again; 0 never locks; a dialog of
// ours that is up when the time passes delays the lock until it ends.
#include <QClipboard>
#include <QTest>

#include "FakeTicker.h"
#include "WindowFixture.h"
#include "app/ui/CommandIds.h"

namespace lockwell::testing {
namespace {

class IdleLockTest : public WindowTest {
 protected:
  // The window with the demo database, a fake clock and `minutes` of idle
  // limit.
  MainWindow& OpenWithIdleLimit(uint32_t minutes) {
    MainWindow& window = OpenWindow();
    window.Idle().SetTicker(clock_.Ticker());
    AppOptions options;
    options.idleLockMinutes = minutes;
    window.ApplyOptions(options);
    return window;
  }

  // The database is open and not locked.
  bool Open() const { return window_->Database() != nullptr && !window_->IsLocked(); }

  FakeClock clock_;
};

TEST_F(IdleLockTest, TheLimitWithoutInputLocksAsLockDoes) {
  MainWindow& window = OpenWithIdleLimit(2);
  SelectCategory("Business");
  SelectAccounts({"gamma"});
  window.Action(command::kCopyPassword)->trigger();
  clock_.Advance(119);
  EXPECT_TRUE(Open());
  clock_.Advance(1);
  EXPECT_TRUE(window.IsLocked());
  EXPECT_EQ(window.Database(), nullptr);
  EXPECT_EQ(Message()->text(), MainWindow::kLockedMessage);
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty()) << "Lock takes the password off the clipboard";
  // Locked, the time passing does nothing more (Unlock would ask).
  clock_.Advance(600);
  EXPECT_EQ(opens_, 0);
}

TEST_F(IdleLockTest, InputStartsTheCountAgain) {
  const struct {
    const char* name;
    void (*input)(QWidget*);
  } inputs[] = {
      {"key", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Shift); }},
      {"mouse", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2)); }},
  };
  for (const auto& c : inputs) {
    SCOPED_TRACE(c.name);
    OpenWithIdleLimit(1);
    clock_.Advance(50);
    c.input(List(MainWindow::kCategoryListId));
    clock_.Advance(50);
    EXPECT_TRUE(Open());
    clock_.Advance(10);
    EXPECT_TRUE(window_->IsLocked());
  }
}

TEST_F(IdleLockTest, ZeroMinutesNeverLocks) {
  OpenWithIdleLimit(0);
  EXPECT_FALSE(clock_.Running());
  clock_.Advance(100000);
  EXPECT_TRUE(Open());
}

TEST_F(IdleLockTest, ADialogUpWhenTheTimePassesDelaysTheLockUntilItEnds) {
  OpenWithIdleLimit(1);
  bool openWhileDialogUp = false;
  prompter_.QueueDialog([&](QDialog& dialog) {
    clock_.Advance(120);
    QApplication::processEvents();
    openWhileDialogUp = Open();
    dialog.reject();
  });
  window_->RunCommand(command::kOptions);
  EXPECT_TRUE(openWhileDialogUp);
  QApplication::processEvents();
  EXPECT_TRUE(window_->IsLocked());
}

}  // namespace
}  // namespace lockwell::testing
