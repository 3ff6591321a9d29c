/*
 * Answers questions about the running process from system calls, /proc and the environment. Two
 * answers can be replaced: the executable's path by a string kept under a mutex, and the user's
 * name by a hook. Both replacements are looked at before the system is asked.
 */
#include "platform/posix/process.h"

#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex& override_lock()
{
    // Allocated once and never deleted, so the mutex stays usable while static objects are being
    // destroyed.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::string& override_path()
{
    static std::string* path = new std::string;
    return *path;
}

} // namespace

std::string executable_path()
{
    {
        std::lock_guard<std::mutex> guard(override_lock());
        // The result is copied while the guard is held, so a concurrent override cannot change the
        // string midway.
        if (!override_path().empty())
            return override_path();
    }
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink adds no terminator and cuts a long path without an error. A count equal to the
        // buffer's size may therefore be a cut path, and only a shorter one is accepted.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), n);
        if (buffer.size() > (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

void set_executable_path_override(const std::string& path)
{
    std::lock_guard<std::mutex> guard(override_lock());
    override_path() = path;
}

unsigned system_page_size()
{
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<unsigned>(size) : 0u;
}

unsigned user_id() { return static_cast<unsigned>(::getuid()); }

namespace {

user_name_hook& installed_user_name_hook()
{
    static user_name_hook hook;
    return hook;
}

} // namespace

std::string logged_on_user_name()
{
    if (installed_user_name_hook())
        return installed_user_name_hook()();
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // pw_name points into buffer; returning it as std::string copies it in time. An empty name
    // counts as none and leads on to $USER.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    return environment_variable("USER");
}

user_name_hook set_user_name_hook(user_name_hook hook)
{
    // After the swap the parameter holds the previous hook, which a caller can pass back later to
    // restore it.
    std::swap(hook, installed_user_name_hook());
    return hook;
}

unsigned current_thread_id() { return static_cast<unsigned>(::gettid()); }

std::string environment_variable(const std::string& name, bool* found)
{
    const char* value = ::getenv(name.c_str());
    // Unset and set-but-empty variables both return "", and only found tells them apart.
    if (found)
        *found = value != nullptr;
    return value ? value : "";
}

void set_environment_variable(const std::string& name, const std::string& value)
{
    ::setenv(name.c_str(), value.c_str(), 1);
}

void unset_environment_variable(const std::string& name) { ::unsetenv(name.c_str()); }

bool system_version(int& major, int& minor)
{
    utsname name{};
    if (uname(&name) != 0)
        return false;
    major = minor = 0;
    // One number is enough: a release of "6" gives 6 and 0, since minor was cleared above. Text
    // without a leading number returns false with both at 0, while a failed uname leaves them as
    // they were.
    return std::sscanf(name.release, "%d.%d", &major, &minor) >= 1;
}

} // namespace platform
