/*
 * Implements a stopwatch, the shared application-data folder, disk lookups with wildcards, path
 * editing, result-code names and number parsing. Apart from each stopwatch's own fields, the one
 * changing state kept between calls is the folder string, which is read and written under its
 * lock. A name given by the caller goes through platform::resolve_path before the disk is touched,
 * while the path helpers work on the text alone. The number parsers zero their output before
 * looking at the text, so a rejected text leaves no partial value.
 */
#include "framework/core/Utils.h"

#include "platform/posix/file.h"
#include "platform/posix/clock.h"
#include "platform/posix/dirs.h"

#include <mutex>
#include <vector>

namespace Kiln {

namespace {

// A function-local static is built on the first call, so the lock and the folder string also work
// when an initializer in another source file asks for them early.
std::mutex& AppDataLock()
{
    static std::mutex lock;
    return lock;
}

std::string& AppDataFolder()
{
    static std::string folder;
    return folder;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The set is space and the codes 9 to 13, whatever the locale. The parameter is unsigned so that
// bytes from 128 up compare as large values and stay outside it.
bool IsCSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

template <typename CharT>
bool ParseIntImpl(const std::basic_string<CharT>& text, std::int32_t& out)
{
    out = 0;
    if (text.empty())
        return false;
    std::size_t i = 0;
    bool negative = false;
    // A sign shifts the first digit to index 1, and a "+" is rejected like any other foreign
    // character.
    if (text[0] == CharT('-')) {
        negative = true;
        i = 1;
    }
    std::uint32_t value = 0; // unsigned: overflow wraps around in 32 bits
    bool hex = false;
    for (; i < text.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (hex && c >= 'a' && c <= 'f') {
            // "0x1F" runs as 0, then the "x" switches to base 16, then 1, then 1 * 16 + 15 = 31.
            // Letters are digits only after that switch, so "1F" fails.
            digit = c - 'a' + 10;
        } else if ((c == 'x' || c == 'X') && i == 1 && value == 0) {
            hex = true;
            continue;
        } else {
            return false;
        }
        value = value * (hex ? 16u : 10u) + digit;
    }
    if (negative)
        value = 0u - value;
    // The wrapped 32-bit pattern is taken as signed: "4294967295" succeeds with -1, so a true
    // result does not mean the number was in range.
    out = static_cast<std::int32_t>(value);
    return true;
}

} // namespace

// --- PerfTimer -------------------------------------------------------------

void PerfTimer::Start()
{
    // The last duration stays until the next measurement; starting again while running only moves
    // the start point.
    mRunning = true;
    mStartCount = static_cast<std::int64_t>(platform::monotonic_ticks());
}

void PerfTimer::Measure()
{
    const auto now = static_cast<std::int64_t>(platform::monotonic_ticks());
    // Ticks are nanoseconds: the product stays in range for about 106 days.
    const std::int64_t ticks = (now - mStartCount) * 1000;
    // The factor 1000 turns seconds into milliseconds: 2,500,000 ticks become 2,500,000,000, and
    // divided by 1,000,000,000 per second that is 2.5.
    mDuration = static_cast<double>(ticks) / static_cast<double>(platform::ticks_per_second);
}

void PerfTimer::Stop()
{
    if (!mRunning)
        return;
    Measure();
    mRunning = false;
}

double PerfTimer::GetDuration()
{
    // While running, each call measures afresh, so the value grows; after Stop it stays at the
    // last measurement.
    if (mRunning)
        Measure();
    return mDuration;
}

// --- system ------------------------------------------------------------------

bool IsWindows9x()
{
    return false;
}

std::string GetAppDataFolder()
{
    std::lock_guard<std::mutex> hold(AppDataLock());
    // The returned copy is made before the lock is released, so another thread's SetAppDataFolder
    // cannot change the string halfway through.
    return AppDataFolder();
}

void SetAppDataFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(AppDataLock());
    AppDataFolder() = folder;
}

namespace {

char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Win32 wildcard match without case: '*' any run, '?' any one character.
bool WildcardMatch(const char* pattern, const char* name)
{
    // The last "*" is remembered together with the place in the name where its run ends, which
    // gives a way back without recursion.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' || (*pattern && FoldCase(*pattern) == FoldCase(*name))) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            // A mismatch after a "*" lets that star take one more character and tries again. With
            // "a*bc" and "abbc", the star first takes nothing, "c" fails against the second "b",
            // then the star takes one "b" and the rest matches.
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may match nothing, can remain; a leftover "?" or
    // letter means no match.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

} // namespace

bool FileExistsOnDisk(const std::string& path)
{
    if (path.empty())
        return false;
    const std::size_t sep = path.find_last_of("/\\");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    if (name.find_first_of("*?") == std::string::npos)
        return platform::path_exists(platform::resolve_path(path).c_str());

    const std::string folder = sep == std::string::npos ? std::string(".") : platform::resolve_path(path.substr(0, sep + 1));
    if (name == "*.*")
        name = "*"; // the Win32 form also matches names without a dot
    std::vector<platform::folder_entry> entries;
    if (!platform::list_folder(folder.empty() ? "/" : folder.c_str(), entries))
        return false;
    for (const platform::folder_entry& entry : entries)
        if (WildcardMatch(name.c_str(), entry.name.c_str()))
            return true;
    return false;
}

// --- paths -------------------------------------------------------------------

std::string GetFileNamePart(const std::string& path, bool withoutExtension)
{
    const std::size_t sep = path.find_last_of("/\\");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    if (withoutExtension) {
        // The dot is searched in the name alone, so one in a folder name is never cut. Only the
        // last extension goes: "a.b/c.tar.gz" gives "c.tar".
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    return name;
}

std::string GetFileDirPart(const std::string& path, bool withSeparator)
{
    const std::size_t sep = path.find_last_of("/\\");
    if (sep == std::string::npos)
        return {};
    // For "a/b.txt" this is "a", or "a/" with the separator; for "/b.txt" it is empty or "/".
    return path.substr(0, withSeparator ? sep + 1 : sep);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    // Takes off one separator at most: "a//" becomes "a/", and "/" becomes empty.
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

namespace {
int MakeOneDirectory(const std::string& path)
{
    if (path.empty())
        return -1;
    return platform::make_folder(platform::resolve_path(path).c_str()) ? 0 : -1;
}
} // namespace

int MakeDirectories(const std::string& path)
{
    // Parents come first: "a/b/c" makes "a", then "a/b", then "a/b/c". Failures on the way are
    // ignored, including the empty name before a leading "/"; only the last folder decides the
    // result.
    for (std::size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i]))
            MakeOneDirectory(path.substr(0, i));
    return MakeOneDirectory(path);
}

void NormalizeResourcePath(std::string& path)
{
    for (char& c : path) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

std::string TrimWhitespace(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsCSpace(static_cast<unsigned char>(text[begin])))
        ++begin;
    // The check against begin stops the scan on a text of nothing but whitespace, which then
    // yields the empty string.
    while (end > begin && IsCSpace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// --- DirectX result names -------------------------------------------------------

std::string GetDXErrorText(std::int32_t code)
{
    struct Entry {
        std::uint32_t code;
        const char* name;
    };
    constexpr std::uint32_t d3d = 0x88760000u; // facility 0x876, severity error
    static const Entry entries[] = {
        {0x00000000u, "S_OK"},
        {0x00000001u, "S_FALSE"},
        {0x80004001u, "E_NOTIMPL"},
        {0x80004002u, "E_NOINTERFACE"},
        {0x80004003u, "E_POINTER"},
        {0x80004004u, "E_ABORT"},
        {0x80004005u, "E_FAIL"},
        {0x8000FFFFu, "E_UNEXPECTED"},
        {0x80070005u, "E_ACCESSDENIED"},
        {0x80070006u, "E_HANDLE"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80070057u, "E_INVALIDARG"},
        {0x0876086Fu, "D3DOK_NOAUTOGEN"},
        {d3d + 380, "D3DERR_OUTOFVIDEOMEMORY"},
        {d3d + 540, "D3DERR_WASSTILLDRAWING"},
        {d3d + 2072, "D3DERR_WRONGTEXTUREFORMAT"},
        {d3d + 2073, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
        {d3d + 2074, "D3DERR_UNSUPPORTEDCOLORARG"},
        {d3d + 2075, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
        {d3d + 2076, "D3DERR_UNSUPPORTEDALPHAARG"},
        {d3d + 2077, "D3DERR_TOOMANYOPERATIONS"},
        {d3d + 2078, "D3DERR_CONFLICTINGTEXTUREFILTER"},
        {d3d + 2079, "D3DERR_UNSUPPORTEDFACTORVALUE"},
        {d3d + 2081, "D3DERR_CONFLICTINGRENDERSTATE"},
        {d3d + 2082, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
        {d3d + 2086, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
        {d3d + 2087, "D3DERR_DRIVERINTERNALERROR"},
        {d3d + 2150, "D3DERR_NOTFOUND"},
        {d3d + 2151, "D3DERR_MOREDATA"},
        {d3d + 2152, "D3DERR_DEVICELOST"},
        {d3d + 2153, "D3DERR_DEVICENOTRESET"},
        {d3d + 2154, "D3DERR_NOTAVAILABLE"},
        {d3d + 2155, "D3DERR_INVALIDDEVICE"},
        {d3d + 2156, "D3DERR_INVALIDCALL"},
        {d3d + 2157, "D3DERR_DRIVERINVALIDCALL"},
        {d3d + 2160, "D3DERR_DEVICEREMOVED"},
        {d3d + 2164, "D3DERR_DEVICEHUNG"},
    };
    // Error codes are negative as signed numbers, so they are compared as unsigned: -2005530520 is
    // 0x88760868, which is d3d + 2152, "D3DERR_DEVICELOST".
    const auto value = static_cast<std::uint32_t>(code);
    for (const Entry& e : entries)
        if (e.code == value)
            return e.name;
    return "Unknown";
}

// --- numbers -------------------------------------------------------------------

bool ParseInt(std::string text, std::int32_t& out)
{
    return ParseIntImpl(text, out);
}

bool ParseIntW(std::wstring text, std::int32_t& out)
{
    return ParseIntImpl(text, out);
}

bool ParseDoubleW(std::wstring text, double& out)
{
    out = 0;
    if (text.empty())
        return false;
    std::size_t i = 0;
    const bool negative = text[0] == L'-';
    if (negative)
        i = 1;
    double value = 0;
    for (; i < text.size() && text[i] != L'.'; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        value = value * 10 + (text[i] - L'0');
    }
    if (i < text.size()) {
        double weight = 0.1;
        // Each further digit weighs a tenth of the one before: "1.25" is 1 + 2 * 0.1 + 5 * 0.01. A
        // second dot is not a digit and fails the parse.
        for (++i; i < text.size(); ++i) {
            if (text[i] < L'0' || text[i] > L'9')
                return false;
            value += (text[i] - L'0') * weight;
            weight /= 10;
        }
    }
    out = negative ? -value : value;
    return true;
}

} // namespace Kiln
