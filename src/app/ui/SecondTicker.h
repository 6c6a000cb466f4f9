// A once-a-second tick for the window's countdowns (the clipboard timeout,
// the idle lock).  The program runs them on a QTimer; tests hand in a fake
// that ticks when told, so that a ten-second wait takes no time.
#pragma once

#include <functional>
#include <memory>

namespace lockwell {

class SecondTicker {
 public:
  using Tick = std::function<void()>;

  virtual ~SecondTicker() = default;
  // Calls `tick` once a second from the event loop until Stop; a second
  // Start replaces the first and begins a new second.
  virtual void Start(Tick tick) = 0;
  virtual void Stop() = 0;
  virtual bool Running() const = 0;

  // A ticker on a QTimer owned by the returned object.
  static std::unique_ptr<SecondTicker> MakeTimerTicker();
};

}  // namespace lockwell
