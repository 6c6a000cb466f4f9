// Tells when the desktop's screen saver starts or its screen locks, for
// the lock that follows the screen's.
//
// The desktops say so on the session bus with the signal ActiveChanged(true):
// KDE and others as the service org.freedesktop.ScreenSaver (at the paths
// /org/freedesktop/ScreenSaver and /ScreenSaver), GNOME as
// org.gnome.ScreenSaver (at /org/gnome/ScreenSaver).  The watch listens for
// all three; where there is no bus it listens for nothing and never calls.
// ActiveChanged(false), the screen coming back, is no news to the watch.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>

namespace lockwell {

class ScreenLockWatch : public QObject {
  Q_OBJECT

 public:
  using Locked = std::function<void()>;

  // Watches `bus`: the session bus in the program, a private bus in tests.
  ScreenLockWatch(const QDBusConnection& bus, Locked onLocked, QObject* parent = nullptr);
  ~ScreenLockWatch() override;

  // How many of the three signals the watch is subscribed to.
  int Subscriptions() const { return subscriptions_; }

 private slots:
  void OnActiveChanged(bool active);

 private:
  void Unsubscribe();

  QDBusConnection bus_;
  Locked onLocked_;
  int subscriptions_ = 0;
};

}  // namespace lockwell
