/*
 * Polls one file for changes: watch records its last-write time as the baseline and check compares
 * against it, so a change is noticed only when check is called.
 */
#include "resources/FileWatcher.h"

#include "platform/posix/dirs.h"
#include "platform/posix/file.h"

namespace talvo::resources {

std::int64_t file_last_write_time(const std::string& path)
{
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
    if (path.empty() || !platform::file_write_time(platform::resolve_path(path).c_str(), seconds, nanoseconds))
        return 0;
    return seconds * 1000000000 + nanoseconds;
}

void FileWatcher::watch(const std::string& path)
{
    path_ = path;
    last_write_time_ = path.empty() ? 0 : file_last_write_time(path);
}

void FileWatcher::check()
{
    if (path_.empty())
        return;
    const std::int64_t now = file_last_write_time(path_);
    if (now == last_write_time_)
        return;
    // Stored before the callback runs, so a callback that calls check again does not recurse.
    last_write_time_ = now;
    if (callback)
        callback();
}

void FileWatcher::clear()
{
    path_.clear();
    last_write_time_ = 0;
    callback = nullptr;
}

} // namespace talvo::resources
