// Keeps a program's memory out of core dumps.
//
// The programs hold passphrases, keys and account plaintext in memory; a
// crash would write all of it to a core file that any tool reading the
// dump folder (or systemd-coredump's store) keeps long after the program
// has gone.  A process marked not dumpable writes no core file, and other
// processes of the same user cannot attach to it or read its memory
// through /proc; a core size limit of 0 covers a kernel that ignores the
// mark for its core pattern.
//
// LOCKWELL_ALLOW_CORE_DUMPS=1 in the environment leaves both as they were,
// for debugging a crash.
#pragma once

namespace lockwell {

class ProcessHardening {
 public:
  static constexpr const char* kAllowVariable = "LOCKWELL_ALLOW_CORE_DUMPS";

  // Called first thing in main.  True when the process is now kept out of
  // core dumps, or the environment asked to leave it dumpable; false when a
  // system call refused (the program goes on: it is no worse off than
  // without the call).
  static bool DisableCoreDumps();
};

}  // namespace lockwell
