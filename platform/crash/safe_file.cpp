/*
 * Wraps plain system calls so that a failure comes back as -1 or false, except while making
 * folders, where it is ignored.
 */
#include "platform/crash/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform::crash {

int create_file(const char* path) { return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

// Linux has already released the descriptor when close reports EINTR, so that counts as closed and
// must not be retried.
bool close_file(int fd) { return fd >= 0 && (::close(fd) == 0 || errno == EINTR); }

void make_parent_folders(char* path)
{
    if (!path[0])
        return;
    // Starting at the second character skips a leading slash: "/a/b.txt" makes only "/a".
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/')
            continue;
        *p = 0;
        ::mkdir(path, 0777);
        *p = '/';
    }
}

bool file_exists(const char* path) { return ::access(path, F_OK) == 0; }

bool remove_file(const char* path) { return ::unlink(path) == 0; }

bool rename_file(const char* from, const char* to) { return ::rename(from, to) == 0; }

} // namespace platform::crash
