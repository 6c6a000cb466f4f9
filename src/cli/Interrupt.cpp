#include "cli/Interrupt.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

namespace lockwell {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The first interrupt signal that arrived; 0 before.
volatile sig_atomic_t gSignal = 0;

// The handler blocks the other two while it runs, so the test and the
// store cannot interleave and the first signal is the one kept.
void NoteSignal(int signal) {
  if (gSignal == 0) gSignal = signal;
}

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  action.sa_mask = InterruptSignals();
  action.sa_flags = 0;  // no SA_RESTART: a read blocked at the signal returns EINTR
  for (int signal : kSignals) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

bool InterruptRequested() { return gSignal != 0; }

int InterruptSignal() { return gSignal; }

bool WaitReadable(int fd) {
  // With the signals held back the flag cannot change between its test and
  // the wait; ppoll lets them in only while it sleeps.
  const sigset_t held = InterruptSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  while (!InterruptRequested()) {
    pollfd wanted{fd, POLLIN, 0};
    // A failure other than EINTR is left to the read that follows.
    if (ppoll(&wanted, 1, nullptr, &previous) >= 0 || errno != EINTR) break;
  }
  const bool interrupted = InterruptRequested();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (interrupted) errno = EINTR;
  return !interrupted;
}

bool SleepUnlessInterrupted(unsigned seconds) {
  // As in WaitReadable: the signals get in only while ppoll sleeps.
  const sigset_t held = InterruptSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const time_t end = now.tv_sec + static_cast<time_t>(seconds);
  const long endNanoseconds = now.tv_nsec;
  while (!InterruptRequested()) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec left{end - now.tv_sec, endNanoseconds - now.tv_nsec};
    if (left.tv_nsec < 0) {
      left.tv_nsec += 1000000000L;
      --left.tv_sec;
    }
    if (left.tv_sec < 0) break;
    ppoll(nullptr, 0, &left, &previous);
  }
  const bool interrupted = InterruptRequested();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return !interrupted;
}

}  // namespace lockwell
