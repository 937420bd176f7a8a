/*
 * Sets the core-file limit to zero, then clears the dumpable flag even if that failed; true needs
 * both to succeed.
 */
#include "secret/dump_guard.h"

#if defined(__linux__)
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

namespace velatrix::secret {

bool forbid_memory_dumps() {
#if defined(__linux__)
  const rlimit no_core{0, 0};
  const bool core_off = setrlimit(RLIMIT_CORE, &no_core) == 0;
  return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && core_off;
#else
  return false;  // no such switch here yet
#endif
}

}  // namespace velatrix::secret
