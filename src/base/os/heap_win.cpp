#include "base/os/heap.h"

namespace base::os {

// Windows' process heap already keeps freed blocks for reuse (its low-fragmentation front end)
// and is one heap shared by every thread: there is nothing to set.
void keep_freed_memory(std::size_t bytes) { (void)bytes; }

void share_heaps(std::size_t heaps) { (void)heaps; }

}  // namespace base::os
