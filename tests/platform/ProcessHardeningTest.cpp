// The programs keep their memory out of core dumps unless the environment
// asks for them.  Each case runs in a forked child, since the marks cannot
// be taken back once set.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/ProcessHardening.h"

namespace lockwell {
namespace {

// What a child reports through its exit status.
enum Outcome {
  kAsExpected = 0,
  kCallFailed = 10,
  kStillDumpable = 11,
  kCoreLimitKept = 12,
  kDumpableLost = 13,
  kCoreLimitChanged = 14,
  kSetupFailed = 15,
};

struct HardeningCase {
  const char* name;
  const char* allow;  // the variable's value, or null for unset
  bool hardened;
};

// Runs in the child: a dumpable process with the largest core limit it may
// have, then the call, then what is left of both.
int CheckInChild(const HardeningCase& c) {
  if (c.allow == nullptr) {
    unsetenv(ProcessHardening::kAllowVariable);
  } else {
    setenv(ProcessHardening::kAllowVariable, c.allow, 1);
  }
  rlimit before{};
  if (prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0 || getrlimit(RLIMIT_CORE, &before) != 0) return kSetupFailed;
  before.rlim_cur = before.rlim_max;
  if (setrlimit(RLIMIT_CORE, &before) != 0) return kSetupFailed;

  if (!ProcessHardening::DisableCoreDumps()) return kCallFailed;

  rlimit after{};
  if (getrlimit(RLIMIT_CORE, &after) != 0) return kSetupFailed;
  const int dumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
  if (c.hardened) {
    if (dumpable != 0) return kStillDumpable;
    if (after.rlim_cur != 0 || after.rlim_max != 0) return kCoreLimitKept;
  } else {
    if (dumpable != 1) return kDumpableLost;
    if (after.rlim_cur != before.rlim_cur || after.rlim_max != before.rlim_max) return kCoreLimitChanged;
  }
  return kAsExpected;
}

TEST(ProcessHardeningTest, CoreDumpsAreOffUnlessTheEnvironmentAllowsThem) {
  const HardeningCase cases[] = {
      {"variable unset", nullptr, true},
      {"variable 1", "1", false},
      {"variable 0", "0", true},
      {"variable empty", "", true},
      {"variable yes (only 1 allows)", "yes", true},
  };
  for (const HardeningCase& c : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(CheckInChild(c));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), kAsExpected) << c.name;
  }
}

}  // namespace
}  // namespace lockwell
