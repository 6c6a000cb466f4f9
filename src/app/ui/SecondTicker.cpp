#include "app/ui/SecondTicker.h"

#include <QTimer>

namespace lockwell {
namespace {

class TimerTicker : public SecondTicker {
 public:
  TimerTicker() {
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // A copy: the tick may call Stop, which lets go of tick_.
      Tick tick = tick_;
      if (tick) tick();
    });
  }

  void Start(Tick tick) override {
    tick_ = std::move(tick);
    timer_.start();
  }
  void Stop() override {
    timer_.stop();
    tick_ = nullptr;
  }
  bool Running() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
  Tick tick_;
};

}  // namespace

std::unique_ptr<SecondTicker> SecondTicker::MakeTimerTicker() { return std::make_unique<TimerTicker>(); }

}  // namespace lockwell
