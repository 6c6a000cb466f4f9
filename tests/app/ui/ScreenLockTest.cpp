// The lock that follows the screen's: the ActiveChanged signal of a
// desktop's screen saver on the bus locks the window as Lock does, when the
// option says so; the screen coming back does nothing.  The signals are sent
// on a private bus, as KDE and GNOME send them on the session bus.
#include <QClipboard>
#include <QDBusMessage>
#include <QTest>

#include "PrivateBus.h"
#include "WindowFixture.h"
#include "app/ui/CommandIds.h"
#include "app/ui/ScreenLockWatch.h"

namespace lockwell::testing {
namespace {

struct ScreenSaver {
  const char* service;
  const char* path;
};

constexpr ScreenSaver kFreedesktop{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"};
constexpr ScreenSaver kFreedesktopShort{"org.freedesktop.ScreenSaver", "/ScreenSaver"};
constexpr ScreenSaver kGnome{"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"};

// Counts the ActiveChanged signals a connection receives from anyone, so
// that a test knows a signal that must not lock has arrived.
class SignalCounter : public QObject {
  Q_OBJECT

 public:
  SignalCounter(QDBusConnection bus, const ScreenSaver& saver) {
    EXPECT_TRUE(bus.connect(QString(), QString::fromLatin1(saver.path), QString::fromLatin1(saver.service),
                            QStringLiteral("ActiveChanged"), this, SLOT(Count(bool))));
  }
  int count = 0;

 public slots:
  void Count(bool) { ++count; }
};

class ScreenLockTest : public WindowTest {
 protected:
  // The window with the demo database, watching the private bus, with the
  // screen-lock option as given.
  MainWindow& OpenWatching(bool lockOnScreenLock) {
    MainWindow& window = OpenWindow();
    AppOptions options;
    options.lockOnScreenLock = lockOnScreenLock;
    window.ApplyOptions(options);
    window.WatchScreenLock(WindowBus());
    return window;
  }

  QDBusConnection WindowBus() { return bus_.Connect(QStringLiteral("window")); }

  // What the screen saver `saver` sends when it starts (true) or ends.
  void Send(const ScreenSaver& saver, bool active) {
    QDBusConnection sender = bus_.Connect(QStringLiteral("screensaver"));
    ASSERT_TRUE(sender.isConnected());
    // Only the owner of the service name is listened to.
    ASSERT_TRUE(sender.registerService(QString::fromLatin1(saver.service)));
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(saver.path), QString::fromLatin1(saver.service), QStringLiteral("ActiveChanged"));
    signal << active;
    ASSERT_TRUE(sender.send(signal));
    sender.unregisterService(QString::fromLatin1(saver.service));
  }

  // Lets the bus deliver until the window locks.
  bool DeliveredAndLocked() const {
    return QTest::qWaitFor([this] { return window_->IsLocked(); }, 5000);
  }

  // Lets the bus deliver until `counter` has seen the signal; then the
  // window has had it too.
  static void Delivered(const SignalCounter& counter) {
    ASSERT_TRUE(QTest::qWaitFor([&counter] { return counter.count > 0; }, 5000));
    QApplication::processEvents();
  }

  PrivateBus bus_{folder_.Path().string()};
};

TEST_F(ScreenLockTest, EachScreenSaverStartingLocksAsLockDoes) {
  for (const ScreenSaver& saver : {kFreedesktop, kFreedesktopShort, kGnome}) {
    SCOPED_TRACE(std::string(saver.service) + saver.path);
    MainWindow& window = OpenWatching(true);
    SelectCategory("Business");
    SelectAccounts({"gamma"});
    window.Action(command::kCopyPassword)->trigger();
    Send(saver, true);
    EXPECT_TRUE(DeliveredAndLocked());
    EXPECT_EQ(window.Database(), nullptr);
    EXPECT_EQ(Message()->text(), MainWindow::kLockedMessage);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty()) << "Lock takes the password off the clipboard";
    EXPECT_EQ(opens_, 0) << "a lock never asks to unlock";
  }
}

TEST_F(ScreenLockTest, NeitherTheScreenComingBackNorAnOptionSetOffLocks) {
  const struct {
    const char* name;
    bool option;
    bool active;
  } cases[] = {
      {"the screen comes back", true, false},
      {"the option is off", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& window = OpenWatching(c.option);
    const SignalCounter counter(WindowBus(), kFreedesktop);
    Send(kFreedesktop, c.active);
    Delivered(counter);
    EXPECT_FALSE(window.IsLocked());
    EXPECT_NE(window.Database(), nullptr);
  }
}

TEST_F(ScreenLockTest, AnotherProgramsSignalOfTheSameNameIsNotListenedTo) {
  MainWindow& window = OpenWatching(true);
  const SignalCounter counter(WindowBus(), kFreedesktop);
  QDBusConnection sender = bus_.Connect(QStringLiteral("stranger"));
  QDBusMessage signal =
      QDBusMessage::createSignal(QString::fromLatin1(kFreedesktop.path),
                                 QString::fromLatin1(kFreedesktop.service), QStringLiteral("ActiveChanged"));
  signal << true;
  ASSERT_TRUE(sender.send(signal));
  Delivered(counter);
  EXPECT_FALSE(window.IsLocked());
}

TEST(ScreenLockWatchTest, WithoutABusItListensForNothing) {
  int locks = 0;
  const ScreenLockWatch watch(QDBusConnection(QStringLiteral("no such bus")), [&locks] { ++locks; });
  EXPECT_EQ(watch.Subscriptions(), 0);
  EXPECT_EQ(locks, 0);
}

}  // namespace
}  // namespace lockwell::testing

#include "ScreenLockTest.moc"
