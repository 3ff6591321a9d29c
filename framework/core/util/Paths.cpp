/*
 * Splits, joins and normalises path strings, and answers whether a file exists. The string
 * functions work on text alone and take both separators; the disk functions pass their paths
 * through platform::resolve_path before touching the file system. Content lookups go to the shared
 * pak interface when there is one and otherwise to the disk test. The application-data folder is
 * the state kept here, and its getter and setter take the same lock.
 */
#include "framework/core/util/Paths.h"

#include <mutex>
#include <vector>

#include "framework/pak/PakArchive.h"
#include "platform/posix/dirs.h"
#include "platform/posix/file.h"
#include "platform/posix/folders.h"

namespace Kiln {

namespace {

// The lock and the folder are function-local statics, built on first use, so code running during
// static initialisation can already call the getter and setter.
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

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

std::string GetAppDataFolder()
{
    // The return value is copied while the lock is held; handing out a reference would let a
    // reader see the string during a change.
    std::lock_guard<std::mutex> hold(AppDataLock());
    return AppDataFolder();
}

void SetAppDataFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(AppDataLock());
    AppDataFolder() = folder;
}

namespace {

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Win32 wildcard match without case: '*' any run, '?' any one character.
bool WildcardMatch(const char* pattern, const char* name)
{
    // Position after the latest "*" and the name position it was tried from. On a mismatch that
    // star takes one more character and matching resumes: "a*c" on "abcc" first lets the star take
    // "b", then "bc", and matches. Going back to the latest star is enough, so no recursion is
    // needed.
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
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up; trailing stars may still match the empty run, but other pattern
    // characters may not.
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

bool ContentFileExists(const std::string& path)
{
    // With a pak interface its answer is final; a "no" does not lead to a second look on the disk
    // here.
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->Exists(path);
    return FileExistsOnDisk(path);
}

// --- paths -------------------------------------------------------------------

std::string GetFileNamePart(const std::string& path, bool withoutExtension)
{
    const std::size_t sep = path.find_last_of("/\\");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    if (withoutExtension) {
        // The dot is sought in the name alone, so dots in folder names do not matter. Just the
        // last extension goes: "a.tar.gz" gives "a.tar", and ".cfg" gives an empty name.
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
    // For "/a" the result is "/" with the separator and empty without it.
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

// Creates the parents from the outside in: "a/b/c" tries "a", "a/b" and then the full path.
// Results for the parents are ignored, among them the -1 for the empty piece before a leading "/";
// the last call alone decides the return value.
int MakeDirectories(const std::string& path)
{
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

// Takes leading components off the relative path and applies them to the folder until an ordinary
// name, a leading separator or the end of the separators stops it. "../img/a.png" on "/data/ui"
// goes "/data/ui/", "/data/", "/data/img/" and ends as "/data/img/a.png". What remains after the
// first ordinary name is appended as it stands.
std::string ResolvePath(const std::string& relative, const std::string& folderIn)
{
    if (relative.size() >= 2 && relative[1] == ':')
        return relative;
    const bool backslash = relative.find('\\') != std::string::npos || folderIn.find('\\') != std::string::npos;
    const char sep = backslash ? '\\' : '/';
    const char other = backslash ? '/' : '\\';

    std::string drive;
    std::string folder = folderIn;
    // The drive is set aside so that ".." cannot remove it and a rooted relative path keeps it.
    if (folder.size() >= 2 && folder[1] == ':') {
        drive = folder.substr(0, 2);
        folder.erase(0, 2);
    }
    auto isSep = [](char c) { return c == '/' || c == '\\'; };
    if (!folder.empty() && !isSep(folder.back()))
        folder += sep;

    std::string rest = relative;
    // The loop also ends once ".." has emptied the folder, so surplus ".." stay in the result:
    // "../../a" on "ui" gives "../a".
    while (!folder.empty()) {
        const std::size_t cut = rest.find_first_of("/\\");
        if (cut == std::string::npos)
            break;
        const std::string part = rest.substr(0, cut);
        rest.erase(0, cut + 1);
        if (part == "..") {
            // The folder ends with a separator; its last name precedes it.
            const std::size_t prev = folder.find_last_of("/\\", folder.size() - 2);
            // For a folder of just "/", size() - 2 wraps to npos and the search finds index 0.
            // Then start is 1 and the last name is empty, which leaves the root in place.
            const std::size_t start = prev == std::string::npos ? 0 : prev + 1;
            const std::string last = folder.substr(start, folder.size() - 1 - start);
            if (last == "..")
                folder += std::string("..") + sep;
            else if (!last.empty())
                folder.erase(start);
            // A folder that is only a separator (the root) stays.
        } else if (part.empty()) {
            // An empty first part means the relative path began with a separator, so it restarts
            // at the root of the folder's drive.
            folder = std::string(1, sep);
            break;
        } else if (part != ".") {
            folder += part;
            folder += sep;
            break;
        }
    }
    std::string result = drive + folder + rest;
    for (char& c : result)
        if (c == other)
            c = sep;
    return result;
}

std::string CurrentDirectory() { return platform::current_folder(); }

std::string ResolveFromCurrentDirectory(const std::string& relative) { return ResolvePath(relative, CurrentDirectory()); }

} // namespace Kiln
