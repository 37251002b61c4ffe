// How the process's heap hands memory back to the system. Each system has its own implementation
// file beside this one.
#pragma once

#include <cstddef>

namespace base::os {

// Serves blocks up to `bytes` from the heap and keeps up to twice that much freed memory with the
// process instead of handing it back at each free, so that one large page message after another
// reuses the same pages rather than having the system map and clear new ones for each.
// Process-wide; called at start, before the threads.
void keep_freed_memory(std::size_t bytes);

// Lets at most `heaps` heaps serve all threads, rather than one made for nearly every thread on
// its first allocation: each costs the system a large mapping to set up, and a process of a few
// dozen mostly waiting threads gains nothing from them. Process-wide; called at start, before the
// threads.
void share_heaps(std::size_t heaps);

}  // namespace base::os
