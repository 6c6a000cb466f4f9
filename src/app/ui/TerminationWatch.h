// Turns SIGTERM and SIGHUP (a logout, `kill`, a closed terminal) into a
// call on the event loop, so the window can close its database as Quit
// does instead of dying with it open.
//
// The handler only writes the signal's number to a pipe; a socket notifier
// on the other end makes the call from the event loop, where any code may
// run.  A signal the program was started with ignored (nohup) stays
// ignored.  One watch at a time; the former handlers come back when it goes.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace lockwell {

class TerminationWatch {
 public:
  explicit TerminationWatch(std::function<void()> onSignal);
  ~TerminationWatch();
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

 private:
  void Drain();

  std::function<void()> onSignal_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace lockwell
