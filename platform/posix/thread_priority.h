#pragma once

// Scheduling priority of the calling thread.

namespace platform {

// Lowers the calling thread's priority one step below the process's. Best
// effort: nothing changes when the system refuses.
void lower_calling_thread_priority();

} // namespace platform
