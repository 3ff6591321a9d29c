#pragma once
// Small framework services: stopwatch, lock, platform test, path and number
// helpers.

#include <cstdint>
#include <mutex>
#include <string>

namespace Kiln {

// Millisecond stopwatch on the process's monotonic clock (tests drive it
// through platform::set_clock_hook).
class PerfTimer {
public:
    void Start();
    void Stop();
    double GetDuration();

private:
    void Measure();

    std::int64_t mStartCount = 0;
    double mDuration = 0.0;
    bool mRunning = false;
};

// The framework's lock: recursive like a Win32 critical section.
class CritSect {
public:
    CritSect() = default;
    CritSect(const CritSect&) = delete;
    CritSect& operator=(const CritSect&) = delete;

    void Enter() { mMutex.lock(); }
    void Leave() { mMutex.unlock(); }
    bool TryEnter() { return mMutex.try_lock(); }

    // BasicLockable, so std::lock_guard and std::unique_lock work too.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex mMutex;
};

// Holds a CritSect for its lifetime.
class AutoCrit {
public:
    explicit AutoCrit(CritSect& crit) : mCrit(crit) { mCrit.Enter(); }
    ~AutoCrit() { mCrit.Leave(); }
    AutoCrit(const AutoCrit&) = delete;
    AutoCrit& operator=(const AutoCrit&) = delete;

private:
    CritSect& mCrit;
};

// Whether the program runs on the Windows 9x family; never here.
bool IsWindows9x();

// The application-data folder (with a trailing separator), empty until set.
std::string GetAppDataFolder();
void SetAppDataFolder(const std::string& folder);

// Whether a disk file or folder matches the path (wildcards '*' and '?' in
// the last component); the pak archives are not consulted.
bool FileExistsOnDisk(const std::string& path);

// Path helpers; both '/' and '\' separate.
std::string GetFileNamePart(const std::string& path, bool withoutExtension = false);
std::string GetFileDirPart(const std::string& path, bool withSeparator = false);
std::string RemoveTrailingSlash(const std::string& path);
int MakeDirectories(const std::string& path);
void NormalizeResourcePath(std::string& path);
std::string TrimWhitespace(const std::string& text);

// The symbolic name of a DirectX result code.
std::string GetDXErrorText(std::int32_t code);

// Number parsing: see ParseInt for the accepted forms. On failure the out
// value is 0 and the result false.
bool ParseInt(std::string text, std::int32_t& out);
bool ParseIntW(std::wstring text, std::int32_t& out);
bool ParseDoubleW(std::wstring text, double& out);

// Other names of the same operations.
inline bool ParseInt(const std::wstring& text, std::int32_t& out) { return ParseIntW(text, out); }
inline bool ParseNumber(const std::wstring& text, double& out) { return ParseDoubleW(text, out); }
inline std::string FolderOfPath(const std::string& path, bool withSeparator = false)
{
    return GetFileDirPart(path, withSeparator);
}

} // namespace Kiln
