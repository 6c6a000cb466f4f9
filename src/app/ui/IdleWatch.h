// Counts the seconds without keyboard or mouse input anywhere in the
// program and says when a limit is reached: the idle lock.
//
// The watch filters the application's events, so input to any of the
// program's windows and dialogs counts.  When the limit is reached it calls
// its callback once and begins counting again from 0.  A limit of 0 switches
// it off.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "app/ui/SecondTicker.h"

namespace lockwell {

class IdleWatch : public QObject {
 public:
  using Idle = std::function<void()>;

  IdleWatch(std::unique_ptr<SecondTicker> ticker, Idle onIdle, QObject* parent = nullptr);
  ~IdleWatch() override;

  void SetLimitSeconds(int seconds);
  int LimitSeconds() const { return limitSeconds_; }
  int IdleSeconds() const { return idleSeconds_; }
  void SetTicker(std::unique_ptr<SecondTicker> ticker);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Restart();
  void OnSecond();

  std::unique_ptr<SecondTicker> ticker_;
  Idle onIdle_;
  int limitSeconds_ = 0;
  int idleSeconds_ = 0;
};

}  // namespace lockwell
