/*
 * Subscribes the slot OnActiveChanged to ActiveChanged at each of the three service and path pairs
 * on the given bus, counting the subscriptions that succeed; the destructor removes them again.
 * Only a true argument reaches the callback.
 */
#include "app/ui/ScreenLockWatch.h"

#include <QString>
#include <array>

namespace lockwell {
namespace {

struct ScreenSaver {
  const char* service;
  const char* path;
};

// The service is also the signal's interface.
constexpr std::array<ScreenSaver, 3> kScreenSavers = {{
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
}};

constexpr char kSignal[] = "ActiveChanged";

}  // namespace

ScreenLockWatch::ScreenLockWatch(const QDBusConnection& bus, Locked onLocked, QObject* parent)
    : QObject(parent), bus_(bus), onLocked_(std::move(onLocked)) {
  // Without a connection nothing is subscribed and the count stays 0.
  if (!bus_.isConnected()) return;
  for (const ScreenSaver& saver : kScreenSavers) {
    const QString service = QString::fromLatin1(saver.service);
    if (bus_.connect(service, QString::fromLatin1(saver.path), service, QString::fromLatin1(kSignal), this,
                     SLOT(OnActiveChanged(bool)))) {
      ++subscriptions_;
    }
  }
}

ScreenLockWatch::~ScreenLockWatch() { Unsubscribe(); }

void ScreenLockWatch::Unsubscribe() {
  // With no subscription there is nothing to remove; otherwise all three are disconnected,
  // including any whose connect failed.
  if (subscriptions_ == 0 || !bus_.isConnected()) return;
  for (const ScreenSaver& saver : kScreenSavers) {
    const QString service = QString::fromLatin1(saver.service);
    bus_.disconnect(service, QString::fromLatin1(saver.path), service, QString::fromLatin1(kSignal), this,
                    SLOT(OnActiveChanged(bool)));
  }
  subscriptions_ = 0;
}

void ScreenLockWatch::OnActiveChanged(bool active) {
  // An empty callback is skipped.
  if (active && onLocked_) onLocked_();
}

}  // namespace lockwell
