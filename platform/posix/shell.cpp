/*
 * Starts programs through posix_spawnp and collects their exit status with waitpid, either on the
 * calling thread or on a detached one. shell_open checks its target and then goes through
 * start_program. Each of the two hooks stands in for a real start, and one mutex guards both.
 */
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
    // The mutex and the hooks below are never deleted, so a late call during program exit still
    // finds them alive.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

shell_open_hook& current_hook()
{
    static shell_open_hook* hook = new shell_open_hook;
    return *hook;
}

run_program_hook& current_run_hook()
{
    static run_program_hook* hook = new run_program_hook;
    return *hook;
}

// The program's process, or 0 when it could not be started.
pid_t spawn(const std::string& program, const std::vector<std::string>& args)
{
    // A C string ends at its first NUL, so such a name or argument would reach the program cut
    // short; the start is refused instead.
    if (program.empty() || program.find('\0') != std::string::npos)
        return 0;
    std::vector<std::string> strings;
    strings.reserve(args.size() + 1);
    strings.push_back(program);
    for (const std::string& a : args) {
        if (a.find('\0') != std::string::npos)
            return 0;
        strings.push_back(a);
    }
    // The pointers are taken only once strings is complete, because growth or a later change could
    // move the characters. posix_spawnp needs the null pointer at the end.
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp returns the error number itself. No child has process id 0, so 0 can stand for
    // failure.
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    return pid;
}

int wait_for(pid_t pid)
{
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR tries again.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // An exit with status 3 gives 3; a program ended by a signal gives -1, the same as a failed
    // start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool acceptable_target(const std::string& target)
{
    return !target.empty() && target[0] != '-' && target.find('\0') == std::string::npos;
}

} // namespace

bool start_program(const std::string& program, const std::vector<std::string>& args)
{
    const pid_t pid = spawn(program, args);
    if (pid == 0)
        return false;
    // Nobody waits for the program's end; this keeps it from lingering as a
    // zombie.
    std::thread([pid] { wait_for(pid); }).detach();
    return true;
}

int run_program_and_wait(const std::string& program, const std::vector<std::string>& args)
{
    run_program_hook hook;
    {
        std::lock_guard<std::mutex> guard(hook_lock());
        // The hook is copied and called after the lock is released, so it may itself call
        // set_run_program_hook without deadlocking.
        hook = current_run_hook();
    }
    if (hook)
        return hook(program, args);
    const pid_t pid = spawn(program, args);
    return pid == 0 ? -1 : wait_for(pid);
}

run_program_hook set_run_program_hook(run_program_hook hook)
{
    std::lock_guard<std::mutex> guard(hook_lock());
    // Taking the old hook and storing the new one under a single lock keeps two concurrent
    // replacements from losing a hook.
    run_program_hook old = std::move(current_run_hook());
    current_run_hook() = std::move(hook);
    return old;
}

bool shell_open(const std::string& target)
{
    // Checked ahead of the hook, so a double sees only targets that the real handler would get.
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
