#include "app/ui/TerminationWatch.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace lockwell {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};
// The write end of the live watch's pipe; -1 while there is none.
volatile sig_atomic_t writeEnd = -1;
struct sigaction former[sizeof kSignals / sizeof kSignals[0]];

extern "C" void OnTermination(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (writeEnd >= 0) {
    // A full pipe already holds a wake-up; nothing is lost by dropping this.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
  }
  errno = saved;
}

}  // namespace

TerminationWatch::TerminationWatch(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds_) != 0) {
    fds_[0] = fds_[1] = -1;
    return;  // the program still runs; a signal then ends it as before
  }
  notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
  writeEnd = fds_[1];
  struct sigaction action {};
  action.sa_handler = OnTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    ::sigaction(kSignals[i], nullptr, &former[i]);
    // A signal the program was started with ignored (nohup) stays ignored.
    if (former[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &action, nullptr);
  }
}

TerminationWatch::~TerminationWatch() {
  if (fds_[0] < 0) return;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    ::sigaction(kSignals[i], &former[i], nullptr);
  writeEnd = -1;
  notifier_.reset();
  ::close(fds_[0]);
  ::close(fds_[1]);
}

void TerminationWatch::Drain() {
  unsigned char numbers[16];
  while (::read(fds_[0], numbers, sizeof numbers) > 0) {
  }
  if (onSignal_) onSignal_();
}

}  // namespace lockwell
