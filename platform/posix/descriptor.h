#pragma once

// File descriptor helpers shared by this library's sources.

#include <errno.h>
#include <unistd.h>

namespace platform {

// Closes fd keeping errno as it was.
inline void close_keeping_error(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

} // namespace platform
