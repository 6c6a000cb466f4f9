/*
 * Holds the single armed ScopedIoFault and the single armed ScopedCrashPoint in two file-level
 * pointers, which the constructors set and the destructors clear. Strikes is the one hook the file
 * layer calls: it first lets a crash point count a changing call, then counts calls of the armed
 * fault's kind. The fault fails calls nth through nth + times - 1.
 */
#include "storage/IoFaults.h"

#include <unistd.h>

#include <cassert>
#include <cerrno>

namespace lockwell {
namespace {

ScopedIoFault* armed = nullptr;
ScopedCrashPoint* crashPoint = nullptr;

// Open, Seek and Read leave the files unchanged, so they never reach a crash point.
bool ChangesFiles(IoOp op) {
  return op == IoOp::Write || op == IoOp::Truncate || op == IoOp::Sync || op == IoOp::Rename ||
         op == IoOp::Unlink;
}

}  // namespace

ScopedIoFault::ScopedIoFault(IoOp op, int nth, int error, int times)
    : op_(op), nth_(nth), error_(error), times_(times) {
  assert(armed == nullptr && "only one I/O fault at a time");
  armed = this;
}

ScopedIoFault::~ScopedIoFault() { armed = nullptr; }

bool ScopedIoFault::Strikes(IoOp op) {
  if (crashPoint != nullptr && ChangesFiles(op)) ScopedCrashPoint::Reach();
  if (armed == nullptr || armed->op_ != op) return false;
  // Example: nth 3, times 2. Calls 1 and 2 pass, calls 3 and 4 fail, and call 5 and later pass
  // again, since 5 >= 3 + 2.
  const int call = ++armed->seen_;
  if (call < armed->nth_) return false;
  if (armed->times_ != kForever && call >= armed->nth_ + armed->times_) return false;
  armed->fired_ = true;
  errno = armed->error_;
  return true;
}

ScopedCrashPoint::ScopedCrashPoint(int nth) : nth_(nth) {
  assert(crashPoint == nullptr && "only one crash point at a time");
  crashPoint = this;
}

ScopedCrashPoint::~ScopedCrashPoint() { crashPoint = nullptr; }

void ScopedCrashPoint::Reach() {
  if (crashPoint == nullptr) return;
  // _exit skips destructors and stdio flushing, so the files stay exactly as they were at this
  // call.
  if (++crashPoint->seen_ == crashPoint->nth_) _exit(kCrashExitStatus);
}

}  // namespace lockwell
