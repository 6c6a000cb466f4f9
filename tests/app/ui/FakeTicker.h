// A SecondTicker that ticks only when a test says so.  The state lives in a
// shared object so that the test keeps its handle after giving the ticker
// away.
#pragma once

#include <memory>

#include "app/ui/SecondTicker.h"

namespace lockwell::testing {

class FakeTicker : public SecondTicker {
 public:
  struct State {
    Tick tick;
  };

  explicit FakeTicker(std::shared_ptr<State> state) : state_(std::move(state)) {}

  void Start(Tick tick) override { state_->tick = std::move(tick); }
  void Stop() override { state_->tick = nullptr; }
  bool Running() const override { return static_cast<bool>(state_->tick); }

 private:
  std::shared_ptr<State> state_;
};

// The test's side: hands out the ticker and lets seconds pass.
class FakeClock {
 public:
  std::unique_ptr<SecondTicker> Ticker() const { return std::make_unique<FakeTicker>(state_); }
  bool Running() const { return static_cast<bool>(state_->tick); }
  // Lets `seconds` seconds pass, one tick each while the ticker runs.
  void Advance(int seconds) const {
    for (int i = 0; i < seconds && state_->tick; ++i) {
      SecondTicker::Tick tick = state_->tick;
      tick();
    }
  }

 private:
  std::shared_ptr<FakeTicker::State> state_ = std::make_shared<FakeTicker::State>();
};

}  // namespace lockwell::testing
