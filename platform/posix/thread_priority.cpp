#include "platform/posix/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void lower_calling_thread_priority()
{
    // On Linux a thread id names one thread for the process priority calls.
    const auto thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno != 0)
        return;
    (void)::setpriority(PRIO_PROCESS, thread, current + 1);
}

} // namespace platform
