#include "platform/posix/shell.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <thread>

extern char** environ;

namespace platform {

namespace {

std::mutex& hook_lock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

shell_open_hook& current_hook()
{
    static shell_open_hook* hook = new shell_open_hook;
    return *hook;
}

bool acceptable_target(const std::string& target)
{
    return !target.empty() && target[0] != '-' && target.find('\0') == std::string::npos;
}

} // namespace

bool start_program(const std::string& program, const std::vector<std::string>& args)
{
    if (program.empty() || program.find('\0') != std::string::npos)
        return false;
    std::vector<std::string> strings;
    strings.reserve(args.size() + 1);
    strings.push_back(program);
    for (const std::string& a : args) {
        if (a.find('\0') != std::string::npos)
            return false;
        strings.push_back(a);
    }
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Nobody waits for the program's end; this keeps it from lingering as a
    // zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool shell_open(const std::string& target)
{
    if (!acceptable_target(target))
        return false;
    shell_open_hook hook;
    {
        std::lock_guard<std::mutex> guard(hook_lock());
        hook = current_hook();
    }
    if (hook)
        return hook(target);
    return start_program("xdg-open", {target});
}

shell_open_hook set_shell_open_hook(shell_open_hook hook)
{
    std::lock_guard<std::mutex> guard(hook_lock());
    shell_open_hook old = std::move(current_hook());
    current_hook() = std::move(hook);
    return old;
}

} // namespace platform
