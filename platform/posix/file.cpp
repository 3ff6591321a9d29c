/*
 * Opens, reads, writes, locks and inspects files through plain descriptors, and turns loosely
 * spelled paths into ones that exist. open_file does its checks in a fixed order on the opened
 * descriptor: file type and owner, then the lock, then truncation. resolve_path is separate: the
 * other functions use a path exactly as given, so a caller who wants backslashes or wrong case
 * accepted has to resolve it first. Reads and writes restart after an interrupting signal but may
 * still transfer less than asked.
 */
#include "platform/posix/file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/posix/descriptor.h"

namespace platform {
namespace {

// Folds only the letters A to Z; other bytes, such as those of UTF-8 letters, must match exactly.
bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// An errno value that write_file reports instead of writing; 0 turns this off. With invalid_file
// as the handle it applies to every file.
std::atomic<int> write_failure{0};
std::atomic<file_handle> write_failure_handle{invalid_file};

// Opens an existing file first and creates one only when none is there. O_EXCL then makes the
// creation fail if something appeared in between, and O_NOFOLLOW refuses a link as the last part
// of the path.
int open_private(const char* path, int flags)
{
    flags |= O_NOFOLLOW;
    if (flags & O_CREAT) {
        const int existing = ::open(path, flags & ~O_CREAT, 0600);
        if (existing >= 0 || errno != ENOENT)
            return existing;
        return ::open(path, flags | O_EXCL, 0600);
    }
    return ::open(path, flags);
}

} // namespace

file_handle open_file(const char* path, const file_open_options& options)
{
    if (!path || (!options.read && !options.write)) {
        errno = EINVAL;
        return invalid_file;
    }
    int flags = O_CLOEXEC;
    if (options.read && options.write)
        flags |= O_RDWR;
    else if (options.write)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (options.create)
        flags |= O_CREAT;
    if (options.append)
        flags |= O_APPEND;
    // Without O_NONBLOCK, opening a pipe waits for its other end.
    if (options.regular_only)
        flags |= O_NONBLOCK;

    int fd;
    do {
        fd = options.private_file ? open_private(path, flags) : ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return invalid_file;

    // Asked of the descriptor rather than the path, so the checks below concern the very file that
    // was opened, even if the path now leads elsewhere.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        close_keeping_error(fd);
        return invalid_file;
    }
    // Opening a folder for reading succeeds on Linux, so it has to be refused here.
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return invalid_file;
    }
    if (options.private_file && (!S_ISREG(info.st_mode) || info.st_uid != ::getuid())) {
        ::close(fd);
        errno = EACCES;
        return invalid_file;
    }
    if (options.regular_only) {
        if (!S_ISREG(info.st_mode)) {
            ::close(fd);
            errno = EINVAL;
            return invalid_file;
        }
        // O_NONBLOCK was needed only so that the open would not wait; clearing it gives the caller
        // an ordinary blocking descriptor.
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            close_keeping_error(fd);
            return invalid_file;
        }
    }
    if (options.write && options.lock_for_writing) {
        // Only a lock held elsewhere fails the open; other errors, as from a file system without
        // locks, are let through. The lock lasts until the last descriptor of this open is closed.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            close_keeping_error(fd);
            return invalid_file;
        }
    }
    // Done after locking rather than with O_TRUNC, so a file that another writer has locked is not
    // emptied by a failed open.
    if (options.truncate && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
        close_keeping_error(fd);
        return invalid_file;
    }
    return fd;
}

bool close_file(file_handle handle)
{
    if (handle < 0) {
        errno = EBADF;
        return false;
    }
    // The descriptor is released even when close reports an error.
    return ::close(handle) == 0 || errno == EINTR;
}

std::int64_t read_file(file_handle handle, void* buffer, std::size_t count)
{
    for (;;) {
        const ssize_t n = ::read(handle, buffer, count);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

void set_write_failure_for_tests(int error_code, file_handle only)
{
    // The handle is stored before the code, and write_file reads them the other way round, so a
    // writer that sees the new code does not pair it with the old handle.
    write_failure_handle.store(only);
    write_failure.store(error_code);
}

std::int64_t write_file(file_handle handle, const void* data, std::size_t count)
{
    const int error = write_failure.load();
    if (error != 0 && (write_failure_handle.load() == invalid_file || write_failure_handle.load() == handle)) {
        errno = error;
        return -1;
    }
    for (;;) {
        const ssize_t n = ::write(handle, data, count);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

std::int64_t seek_file(file_handle handle, std::int64_t offset, int origin)
{
    int whence;
    switch (origin) {
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    const off_t result = ::lseek(handle, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

std::int64_t file_size(file_handle handle)
{
    struct stat info {};
    if (::fstat(handle, &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

bool sync_file(file_handle handle)
{
    if (::fsync(handle) == 0)
        return true;
    // Pipes and terminals cannot be synchronised; there is nothing to flush.
    return errno == EINVAL || errno == EROFS;
}

bool is_valid_file(file_handle handle) { return handle >= 0 && ::fcntl(handle, F_GETFD) != -1; }

bool path_exists(const char* path)
{
    struct stat info {};
    return path && ::stat(path, &info) == 0;
}

bool is_folder(const char* path)
{
    struct stat info {};
    return path && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool remove_file(const char* path) { return path && ::unlink(path) == 0; }

bool rename_file(const char* from, const char* to) { return from && to && ::rename(from, to) == 0; }

bool make_folder(const char* path, unsigned permissions)
{
    return path && ::mkdir(path, static_cast<mode_t>(permissions)) == 0;
}

bool file_locked_for_writing(const char* path)
{
    // O_NONBLOCK keeps a pipe without a writer from holding up the open, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    bool locked = false;
    // The test takes the lock for a moment, so another opener trying just then can be refused.
    // flock locks belong to the open, so one held by this same process through another open counts
    // as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        locked = errno == EWOULDBLOCK;
    else
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

bool ensure_private_folder(const char* path)
{
    if (!path || !*path)
        return false;
    if (::mkdir(path, 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat does not follow a link, so a link to a folder is refused like any other non-folder.
    if (::lstat(path, &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        errno = EACCES;
        return false;
    }
    // Any group or other permission triggers the change: 0755 & 077 is 055, so the folder is set
    // to 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(path, 0700) != 0)
        return false;
    return true;
}

std::string resolve_path(std::string_view path)
{
    // The system calls would stop at an embedded NUL and act on a shorter path, so such a path
    // gives an empty result.
    if (path.find('\0') != std::string_view::npos)
        return {};
    std::string exact(path);
    for (char& c : exact)
        if (c == '\\')
            c = '/';
    struct stat info {};
    // An exact match wins over one that differs in case, and lstat lets a broken link count as
    // existing.
    if (exact.empty() || ::lstat(exact.c_str(), &info) == 0)
        return exact;

    std::string result = exact[0] == '/' ? "/" : "";
    std::size_t pos = 0;
    bool resolving = true;
    while (pos < exact.size()) {
        std::size_t next = exact.find('/', pos);
        if (next == std::string::npos)
            next = exact.size();
        const std::string_view component(exact.data() + pos, next - pos);
        pos = next + 1;
        if (component.empty())
            continue;
        if (!result.empty() && result.back() != '/')
            result += '/';
        const std::size_t base = result.size();
        result += component;
        // With data/map.txt on disk, Data\Map.TXT first becomes Data/Map.TXT. Data is missing, so
        // the current folder is searched and result becomes data; then data/Map.TXT is missing,
        // and the search of data/ gives data/map.txt.
        if (!resolving || component == "." || component == ".." || ::lstat(result.c_str(), &info) == 0)
            continue;
        // Find the entry that matches ignoring case (the smallest, when several do).
        const std::string folder = base == 0 ? "." : result.substr(0, base);
        std::string match;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string_view name(entry->d_name);
                // Folder order is arbitrary, so taking the smallest name in byte order makes the
                // choice repeatable.
                if (equal_ignoring_case(name, component) && (match.empty() || name < match))
                    match = name;
            }
            ::closedir(dir);
        }
        if (match.empty()) {
            // The component stays as written and the rest is appended without look-ups, since
            // nothing can exist below a missing entry. A new file's path thus still gets the real
            // spelling of its existing folders.
            resolving = false;
        } else {
            result.resize(base);
            result += match;
        }
    }
    // Splitting drops the final slash, so it is put back when the given path had one.
    if (exact.back() == '/' && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

bool is_path_text(std::string_view name)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control characters. An empty name passes.
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

} // namespace platform
