#include "base/os/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace base::os {

void keep_freed_memory(std::size_t bytes) {
#if defined(__GLIBC__)
  // Fixed values also end glibc's own adjustment, which follows the largest block freed so far.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
#else
  (void)bytes;
#endif
}

void share_heaps(std::size_t heaps) {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, static_cast<int>(heaps));
#else
  (void)heaps;
#endif
}

}  // namespace base::os
