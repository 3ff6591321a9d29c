/*
 * Lists folders, deletes folder trees, and copies, moves, creates and examines files by path. Tree
 * removal works on open folder descriptors and calls itself for each sub-folder, with other
 * entries going through a replaceable remover. Moving tries a rename first and falls back on
 * copy_file plus a delete when the target lies on another file system. Where a clean-up step could
 * overwrite errno, it is saved first, so the caller sees the error that mattered.
 */
#include "platform/posix/dirs.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/posix/descriptor.h"
#include "platform/posix/file.h"

namespace platform {
namespace {

std::atomic<remove_entry_hook> entry_remover{nullptr};

int remove_entry(int folder, const char* name)
{
    if (remove_entry_hook hook = entry_remover.load())
        return hook(folder, name);
    return ::unlinkat(folder, name, 0);
}

// Empties the folder open as fd (which this call closes), then removes it
// from parent. Sub-folder results do not count by themselves: a sub-folder
// left behind makes the final removal fail.
bool remove_folder_at(int parent, const char* name, int fd)
{
    // On success the stream owns fd and closedir closes it; only when fdopendir fails does fd
    // still have to be closed here.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        close_keeping_error(fd);
        return false;
    }
    int failures = 0;
    while (dirent* entry = ::readdir(dir)) {
        const char* child = entry->d_name;
        if (child[0] == '.' && (child[1] == 0 || (child[1] == '.' && child[2] == 0)))
            continue;
        struct stat info {};
        // The entry itself is examined, so a link to a folder is not taken for a folder and goes
        // to remove_entry, which deletes just the link.
        if (::fstatat(::dirfd(dir), child, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
            // O_NOFOLLOW makes the open fail if the folder was replaced by a link after the check
            // above.
            const int child_fd = ::openat(::dirfd(dir), child, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child_fd >= 0)
                remove_folder_at(::dirfd(dir), child, child_fd);
        } else if (remove_entry(::dirfd(dir), child) != 0) {
            // Counted rather than returned, so the remaining entries are still deleted.
            ++failures;
        }
    }
    ::closedir(dir);
    if (failures > 0) {
        // Later removals and closedir may have changed errno since the failure, so a fixed code is
        // reported.
        errno = EACCES;
        return false;
    }
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

bool stat_entry(int folder, const char* name, struct stat& info)
{
    // The second call serves broken links: following them fails, so the link describes itself.
    return ::fstatat(folder, name, &info, 0) == 0 || ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Copies the rest of in to out.
bool copy_contents(int in, int out)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take less than asked: if 4096 of 65536 bytes go out, the next round starts
        // at offset 4096 with 61440 left.
        for (ssize_t done = 0; done < n;) {
            const std::int64_t w = write_file(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0)
                return false;
            done += w;
        }
    }
}

} // namespace

bool list_folder(const char* path, std::vector<folder_entry>& entries)
{
    entries.clear();
    if (!path) {
        errno = EINVAL;
        return false;
    }
    DIR* dir = ::opendir(*path ? path : ".");
    if (!dir)
        return false;
    while (dirent* entry = ::readdir(dir)) {
        folder_entry e;
        e.name = entry->d_name;
        struct stat info {};
        // An entry that cannot be examined, for instance because it was just deleted, is still
        // listed, with its name and default values.
        if (stat_entry(::dirfd(dir), entry->d_name, info)) {
            e.is_folder = S_ISDIR(info.st_mode);
            e.read_only = (info.st_mode & S_IWUSR) == 0;
            e.created = info.st_ctim.tv_sec;
            e.accessed = info.st_atim.tv_sec;
            e.written = info.st_mtim.tv_sec;
            e.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
        }
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const folder_entry& a, const folder_entry& b) { return a.name < b.name; });
    return true;
}

bool remove_tree(const char* path)
{
    if (!path || !*path) {
        errno = EINVAL;
        return false;
    }
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    return remove_folder_at(AT_FDCWD, path, fd);
}

remove_entry_hook set_remove_entry_hook(remove_entry_hook hook) { return entry_remover.exchange(hook); }

bool copy_file(const char* from, const char* to, bool overwrite)
{
    if (!from || !to) {
        errno = EINVAL;
        return false;
    }
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat source {};
    if (::fstat(in, &source) != 0) {
        close_keeping_error(in);
        return false;
    }
    if (!S_ISREG(source.st_mode)) {
        ::close(in);
        errno = S_ISDIR(source.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    struct stat target {};
    // Device and inode identify the file whatever path led to it, so hard links and symbolic links
    // to the source are caught too. This must come before the open below, whose O_TRUNC would
    // empty the source.
    if (::stat(to, &target) == 0 && target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
        ::close(in);
        errno = EBUSY;
        return false;
    }

    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
    const int out = ::open(to, flags, source.st_mode & 07777);
    if (out < 0) {
        close_keeping_error(in);
        return false;
    }
    bool ok = copy_contents(in, out);
    // The mode given to open is reduced by the umask and ignored for an existing target: 0666
    // under umask 022 creates 0644, and fchmod makes it 0666 again. The times are set after the
    // last write, which would otherwise move them.
    if (ok) {
        ::fchmod(out, source.st_mode & 07777);
        const timespec times[2] = {source.st_atim, source.st_mtim};
        ::futimens(out, times);
    }
    ::close(in);
    // Some file systems report a failed write only at close, so its result counts towards success.
    if (::close(out) != 0)
        ok = false;
    if (!ok) {
        const int saved = errno;
        ::unlink(to);
        errno = saved;
    }
    return ok;
}

bool move_file(const char* from, const char* to)
{
    if (!from || !to) {
        errno = EINVAL;
        return false;
    }
    // The kernel checks for the target and renames in one step, so a target that appears at the
    // last moment is not replaced.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // The file system cannot refuse replacing by itself.
        struct stat info {};
        if (::lstat(to, &info) == 0) {
            errno = EEXIST;
            return false;
        }
        return ::rename(from, to) == 0;
    }
    if (errno != EXDEV)
        return false;

    struct stat info {};
    if (::lstat(from, &info) != 0)
        return false;
    // Only regular files are copied across file systems; a folder or link fails with the rename's
    // own error, EXDEV.
    if (!S_ISREG(info.st_mode)) {
        errno = EXDEV;
        return false;
    }
    if (!copy_file(from, to, false))
        return false;
    // If the source cannot be deleted the copy is taken back, so a failed move does not leave two
    // files.
    if (::unlink(from) != 0) {
        const int saved = errno;
        ::unlink(to);
        errno = saved;
        return false;
    }
    return true;
}

bool create_new_file(const char* path)
{
    if (!path || !*path) {
        errno = EINVAL;
        return false;
    }
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool remove_if_empty(const char* path)
{
    struct stat info {};
    // lstat looks at the path itself, so a link to an empty file is not removed.
    if (!path || ::lstat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0)
        return false;
    return ::unlink(path) == 0;
}

bool file_write_time(const char* path, std::int64_t& seconds, std::int32_t& nanoseconds)
{
    struct stat info {};
    if (!path || ::stat(path, &info) != 0)
        return false;
    seconds = info.st_mtim.tv_sec;
    nanoseconds = static_cast<std::int32_t>(info.st_mtim.tv_nsec);
    return true;
}

} // namespace platform
