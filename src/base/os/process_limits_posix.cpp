/*
 * Lifts the soft limit on open descriptors to the hard one, which needs no privilege.
 */
#include "base/os/process_limits.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace base::os {

Result<std::uint64_t> raise_open_file_limit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return err(std::strerror(errno));
  if (lim.rlim_cur != lim.rlim_max) {
    rlimit raised = lim;
    raised.rlim_cur = lim.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) != 0)
      return err(std::string("the open-file limit stays at ") + std::to_string(lim.rlim_cur) + ": " +
                 std::strerror(errno));
    // The return below then gives the new value: soft 1024 and hard 4096 return 4096.
    lim = raised;
  }
  return static_cast<std::uint64_t>(lim.rlim_cur);
}

}  // namespace base::os
