#pragma once

// Notices that a file on the disk changed: the last-write time seen when the
// watch began is compared with the current one on request. Files inside pak
// archives never change.

#include <cstdint>
#include <functional>
#include <string>

namespace talvo::resources {

class FileWatcher {
public:
    // Stores the path and, unless it is empty, the file's current last-write
    // time (0 when it cannot be read). An empty path watches nothing.
    void watch(const std::string& path);
    // When a path is watched and its last-write time differs from the stored
    // one, stores the new time and calls the callback.
    void check();
    // Forgets the path and the callback.
    void clear();

    const std::string& path() const { return path_; }
    std::int64_t last_write_time() const { return last_write_time_; }

    std::function<void()> callback;

private:
    std::string path_;
    std::int64_t last_write_time_ = 0;
};

// The file's last-write time in nanoseconds since 1970; 0 when the disk has
// no such file.
std::int64_t file_last_write_time(const std::string& path);

} // namespace talvo::resources
