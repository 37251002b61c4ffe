// The calling thread's name as set_current_thread_name() gave it, for the fault handler, which
// cannot ask the system without allocating. Empty for a thread never named.
#pragma once

namespace base::os {

const char* current_thread_name_for_faults();

}  // namespace base::os
