#include "cli/StandardOutput.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>

#include "cli/ExitCode.h"

namespace lockwell {
namespace {

// A pipe whose reading end is closed polls as POLLERR, a socket whose peer
// left as POLLHUP; a full disk polls as writable.
bool ReaderGone() {
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  return poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0;
}

}  // namespace

int FinishStandardOutput(int status) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && !std::ferror(stdout)) return status;
  if (!ReaderGone()) {
    // An earlier write that failed left nothing to flush, and no errno.
    if (flushed) {
      std::fputs("lockwell: cannot write the output\n", stderr);
    } else {
      std::fprintf(stderr, "lockwell: cannot write the output: %s\n", strerror(error));
    }
  }
  return status == kExitOk ? kExitFailure : status;
}

}  // namespace lockwell
