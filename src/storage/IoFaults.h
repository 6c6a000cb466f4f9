// Test-only seams: make one chosen call of the file layer fail, as a full
// disk or a vanished file would, or end the process right before it, as a
// crash or a power cut would.
//
// While a ScopedIoFault is alive, every call of its kind is counted from 1;
// the `nth` one and the `times` - 1 calls after it fail without touching the
// file and leave `error` in errno (kForever: every call from the nth on, as
// on a full disk).  Only one fault may be armed at a time.
//
// While a ScopedCrashPoint is alive, every call that changes a file (a
// write, truncate, sync, rename or unlink, and the creation of a file) is
// counted from 1, and the process ends with _exit(kCrashExitStatus) right
// before the `nth` one: the files are left exactly as a process killed
// there would leave them.  Tests arm it in a forked child.
//
// Production code never arms either; the check costs one pointer test.
#pragma once

namespace lockwell {

enum class IoOp { Open, Seek, Read, Write, Truncate, Sync, Rename, Unlink };

class ScopedIoFault {
 public:
  static constexpr int kForever = -1;

  ScopedIoFault(IoOp op, int nth, int error, int times = 1);
  ~ScopedIoFault();
  ScopedIoFault(const ScopedIoFault&) = delete;
  ScopedIoFault& operator=(const ScopedIoFault&) = delete;

  // True once a call has been failed.
  bool Fired() const { return fired_; }
  // Calls of the kind seen so far, failed ones included.
  int Seen() const { return seen_; }

  // Called by the file layer before each operation of kind `op`: true when
  // this call is the one to fail (errno is then set).  A crash point armed
  // for a changing call ends the process here.
  static bool Strikes(IoOp op);

 private:
  IoOp op_;
  int nth_;
  int error_;
  int times_;
  int seen_ = 0;
  bool fired_ = false;
};

class ScopedCrashPoint {
 public:
  static constexpr int kCrashExitStatus = 86;

  explicit ScopedCrashPoint(int nth);
  ~ScopedCrashPoint();
  ScopedCrashPoint(const ScopedCrashPoint&) = delete;
  ScopedCrashPoint& operator=(const ScopedCrashPoint&) = delete;

  // Changing calls seen so far (for a run that ended without crashing).
  int Seen() const { return seen_; }

  // Counts a changing call; ends the process when it is the chosen one.
  static void Reach();

 private:
  int nth_;
  int seen_ = 0;
};

}  // namespace lockwell
