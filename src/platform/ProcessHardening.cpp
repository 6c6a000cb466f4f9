/*
 * Keeps the process out of core dumps by marking it not dumpable and setting its core size limit
 * to zero, unless the environment variable opts out.
 */
#include "platform/ProcessHardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

namespace lockwell {

bool ProcessHardening::DisableCoreDumps() {
  const char* allow = std::getenv(kAllowVariable);
  if (allow != nullptr && std::strcmp(allow, "1") == 0) return true;
  // Both calls are always made, so one refusing does not skip the other; either failing makes the
  // result false.
  const bool marked = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  const rlimit none = {0, 0};
  const bool limited = setrlimit(RLIMIT_CORE, &none) == 0;
  return marked && limited;
}

}  // namespace lockwell
