/*
 * Checks that PleaseWaitWindow paints its message and shows itself during construction, before any
 * event loop runs, so that an operation that never yields, started right after it, still leaves
 * the text on screen. It also checks that the window is titled and not modal and leaves its owner
 * enabled, and that neither close() nor Escape removes it; only destruction does. A PaintRecorder
 * filters the application's events and records the text of the labels it sees painted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "hotsync/ui/PleaseWaitWindow.h"
#include "platform/ui/ControlIds.h"

namespace lockwell {
namespace {

const QString kText = QStringLiteral("Please wait while the accounts are sorted.  This may take a while.");

// Notes every paint of a label, whatever the label; installed on the whole
// application so it sees paints that happen inside a constructor.
class PaintRecorder : public QObject {
 public:
  // Must exist before the window is constructed, as in the first test, or the paints made inside
  // the constructor go unseen.
  PaintRecorder() { qApp->installEventFilter(this); }
  ~PaintRecorder() override { qApp->removeEventFilter(this); }
  QStringList painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      if (auto* label = qobject_cast<QLabel*>(watched); label != nullptr && ControlIds::Of(label) == 1049) {
        painted << label->text();
      }
    }
    // Returning false passes every event on, so the label still paints.
    return false;
  }
};

// Searches by title because the window object is gone once its scope ends.
bool AnyVisiblePleaseWait() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowTitle() == "Please Wait") return true;
  }
  return false;
}

TEST(PleaseWaitWindowTest, MessageIsPaintedBeforeTheConstructorReturns) {
  QWidget owner;
  owner.show();
  PaintRecorder recorder;
  {
    PleaseWaitWindow wait(kText, &owner);
    // No event loop ran since: an operation that never yields starts here.
    EXPECT_TRUE(recorder.painted.contains(kText));
    EXPECT_TRUE(wait.isVisible());
    EXPECT_EQ(wait.windowTitle(), "Please Wait");
    auto* label = ControlIds::Find<QLabel>(&wait, PleaseWaitWindow::kMessageId);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    // Each side shrinks by 8: a 200x100 window gives the rect from (8,8) to (192,92), which must
    // hold the label.
    EXPECT_TRUE(wait.rect().adjusted(8, 8, -8, -8).contains(label->geometry()))
        << "the text keeps a margin inside the frame";
    EXPECT_FALSE(wait.isModal());
    EXPECT_TRUE(owner.isEnabled());
  }
  EXPECT_FALSE(AnyVisiblePleaseWait()) << "destruction hides the window";
}

TEST(PleaseWaitWindowTest, TheUserCannotCloseIt) {
  PleaseWaitWindow wait(kText, nullptr);
  EXPECT_FALSE(wait.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(wait.windowFlags() & Qt::WindowSystemMenuHint);

  EXPECT_FALSE(wait.close());
  QTest::keyClick(&wait, Qt::Key_Escape);
  EXPECT_TRUE(wait.isVisible());
  EXPECT_EQ(wait.Message(), kText);
}

}  // namespace
}  // namespace lockwell
