/*
 * Implements the idle lock by pairing an application-wide event filter with a once-a-second
 * ticker: each input event zeroes the count and each tick adds one. Changing the limit or the
 * ticker restarts counting from zero.
 */
#include "app/ui/IdleWatch.h"

#include <QCoreApplication>
#include <QEvent>

namespace lockwell {
namespace {

// Only these event types count as input; focus, paint or timer events leave the count running.
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
      return true;
    default:
      return false;
  }
}

}  // namespace

IdleWatch::IdleWatch(std::unique_ptr<SecondTicker> ticker, Idle onIdle, QObject* parent)
    : QObject(parent), ticker_(std::move(ticker)), onIdle_(std::move(onIdle)) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

IdleWatch::~IdleWatch() {
  if (ticker_) ticker_->Stop();
}

void IdleWatch::SetLimitSeconds(int seconds) {
  limitSeconds_ = seconds < 0 ? 0 : seconds;
  Restart();
}

void IdleWatch::SetTicker(std::unique_ptr<SecondTicker> ticker) {
  if (ticker_) ticker_->Stop();
  ticker_ = std::move(ticker);
  Restart();
}

void IdleWatch::Restart() {
  idleSeconds_ = 0;
  if (!ticker_) return;
  // The ticker is stopped for a limit of 0; left running, the check in OnSecond would fire on
  // every tick.
  if (limitSeconds_ == 0) {
    ticker_->Stop();
  } else {
    ticker_->Start([this] { OnSecond(); });
  }
}

bool IdleWatch::eventFilter(QObject* watched, QEvent* event) {
  // One input event reaches several objects on its way; each resets the
  // count, which costs nothing.
  if (IsInput(event->type())) idleSeconds_ = 0;
  return QObject::eventFilter(watched, event);
}

void IdleWatch::OnSecond() {
  // With a limit of 3, three quiet ticks bring the count to 1, 2 and 3; the third resets it to 0
  // before calling back.
  if (++idleSeconds_ < limitSeconds_) return;
  idleSeconds_ = 0;
  if (onIdle_) onIdle_();
}

}  // namespace lockwell
