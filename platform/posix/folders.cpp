/*
 * Works out each folder from an environment variable when it holds an absolute path, and otherwise
 * from a fallback. The data and configuration folders fall back on home_folder(), so an unknown
 * home leaves them empty too. Nothing is cached: a changed variable shows in the next call.
 */
#include "platform/posix/folders.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {

std::string absolute_env(const char* name)
{
    const char* value = ::getenv(name);
    if (value && value[0] == '/')
        return value;
    return {};
}

std::string without_trailing_slash(std::string path)
{
    // The size test keeps the root: "/home/a//" becomes "/home/a", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string home_folder()
{
    std::string home = absolute_env("HOME");
    if (!home.empty())
        return without_trailing_slash(home);
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to report; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing entry also returns 0 and only leaves found null. pw_dir points into buffer, so it
    // is copied into the result before buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return without_trailing_slash(found->pw_dir);
    return {};
}

std::string user_data_folder()
{
    std::string folder = absolute_env("XDG_DATA_HOME");
    if (!folder.empty())
        return without_trailing_slash(folder);
    std::string home = home_folder();
    if (home.empty())
        return {};
    // A home of "/" is dropped here, giving "/.local/share" and not "//.local/share".
    return (home == "/" ? "" : home) + "/.local/share";
}

std::string app_data_folder() { return user_data_folder(); }

std::string config_folder()
{
    std::string folder = absolute_env("XDG_CONFIG_HOME");
    if (!folder.empty())
        return without_trailing_slash(folder);
    std::string home = home_folder();
    if (home.empty())
        return {};
    return (home == "/" ? "" : home) + "/.config";
}

std::string temp_folder()
{
    std::string folder = absolute_env("TMPDIR");
    if (folder.empty())
        folder = "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string current_folder()
{
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()))
            return buffer.data();
        // ERANGE means only that the path did not fit, so the buffer doubles from 4096; the last
        // try has 2 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform
