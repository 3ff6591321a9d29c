/*
 * Opens a regular file and takes a shared flock on the same descriptor, which carries the lock
 * until it is closed.
 */
#include "platform/posix/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

file_handle open_read_shared(const char* path)
{
    if (!path || !*path)
        return invalid_file;
    int fd;
    do {
        // O_NONBLOCK keeps a pipe without a writer from stalling the open before fstat can turn it
        // away.
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return invalid_file;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return invalid_file;
    }
    return fd;
}

} // namespace platform
