#pragma once
// Notices that a file on the disk changed: the last-write time seen when the
// path was set is compared with the current one on request. Files inside
// pak archives are never seen to change.

#include <cstdint>
#include <functional>
#include <string>

namespace Kiln {

class ResourceFileWatch {
public:
    // Stores the path and, unless it is empty, the file's current time (0
    // when it cannot be read). An empty path switches the watch off.
    void SetPath(const std::string& path);
    // Calls the callback when the file's time differs from the stored one
    // (newer, older, or gone) and stores the new time.
    void CheckChanged();

    const std::string& GetPath() const { return mPath; }
    std::uint64_t GetLastWriteTime() const { return mLastWriteTime; }

    // Run by CheckChanged; set together with the path.
    std::function<void()> mCallback;

private:
    std::string mPath;
    std::uint64_t mLastWriteTime = 0; // 100-ns steps since 1601; 0 unknown
};

} // namespace Kiln
