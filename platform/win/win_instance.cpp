/*
 * Lets copies of a program find each other through files: a lock on a .lock file shows which one
 * came first, and lines in a .notify file carry messages to it. A later copy writes with
 * notify_other_instances; the lock's owner picks the lines up in poll_instance_notifications,
 * which must be called regularly, and posts them to its own windows. Both sides depend on
 * instance_folder giving the same folder. The rest supplies data folders, the command line as text
 * and a replaceable way to exit.
 */
#include "platform/win/win_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/posix/folders.h"
#include "platform/win/win_text.h"
#include "platform/win/win_time.h"
#include "platform/win/win_window.h"

namespace platform {

namespace {

std::atomic<exit_hook> g_exit{nullptr};
// Counts the locks this process holds. While it is 0 polling does nothing, so a later copy does
// not take messages meant for the first.
std::atomic<int> g_owned_locks{0};
// Time of the last look without inotify; 0 means there was none yet.
std::atomic<std::uint32_t> g_last_poll{0};

// The next poll watches the instance folder anew (a new lock may live in
// another folder).
void restart_notification_watch();

// Works on UTF-8 bytes, so a two-byte letter becomes two underscores. Names that differ only in
// replaced characters share a file: "a b" and "a_b" are the same here.
std::string file_name_for(std::u16string_view name)
{
    std::string out;
    for (char c : utf8_from_utf16(name)) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        out += plain ? c : '_';
    }
    // Keeps the name from being empty, hidden or a step up the tree: ".." becomes "_..".
    if (out.empty() || out[0] == '.')
        out.insert(out.begin(), '_');
    return out;
}

bool is_folder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// Makes each missing folder along the path, from the top down: "/a/b" tries "/a" and then "/a/b".
// Backslashes count as separators. Folders that already exist keep their permissions; 0700 is only
// for new ones.
bool create_private_folders(const std::string& path)
{
    if (path.empty())
        return false;
    std::string p = path;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    for (std::size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            const std::string part = p.substr(0, i);
            if (!part.empty() && !is_folder(part) && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    // EEXIST is let through above because another process may have made the folder in between;
    // this last test catches a plain file of that name.
    return is_folder(p);
}

std::string get_folder_path(int csidl)
{
    if (csidl != CSIDL_APPDATA && csidl != CSIDL_LOCAL_APPDATA && csidl != CSIDL_COMMON_APPDATA)
        return {};
    std::string folder = user_data_folder();
    if (folder.empty() || !create_private_folders(folder))
        return {};
    return folder;
}

// Copies must agree on the result to see each other's files, so they need the same
// XDG_RUNTIME_DIR. It is used only when absolute and an existing folder; otherwise the user data
// folder serves.
std::string instance_folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && is_folder(runtime))
        return runtime;
    std::string folder = user_data_folder();
    if (folder.empty() || !create_private_folders(folder))
        return {};
    return folder;
}

instance_mutex::~instance_mutex()
{
    if (fd_ >= 0) {
        // Only an owner was counted in create_instance_mutex, so only an owner is taken off.
        if (owner_)
            --g_owned_locks;
        ::close(fd_); // releases the lock; the file stays for the next run
    }
}

// Null means that the lock could not be tried at all. When another holder has it, the result is an
// object whose owner_ is not set.
std::unique_ptr<instance_mutex> create_instance_mutex(std::u16string_view name)
{
    const std::string folder = instance_folder();
    if (folder.empty())
        return nullptr;
    std::unique_ptr<instance_mutex> m(new instance_mutex);
    m->path_ = folder + "/" + file_name_for(name) + ".lock";
    // O_CLOEXEC matters for the lock: a started program that inherited the descriptor would keep
    // it held after this process ended. O_NOFOLLOW refuses a symbolic link in place of the file.
    m->fd_ = ::open(m->path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m->fd_ < 0)
        return nullptr;
    // LOCK_NB answers at once instead of waiting. The lock goes with the opened file, so a second
    // call with the same name in this process is refused too.
    if (::flock(m->fd_, LOCK_EX | LOCK_NB) == 0) {
        m->owner_ = true;
        ++g_owned_locks;
        restart_notification_watch();
    } else if (errno != EWOULDBLOCK) {
        // The destructor closes the descriptor; owner_ is not set, so the count stays as it is.
        return nullptr;
    }
    return m;
}

// The receiver must have registered the same message name, since it looks for the file by that
// name. Without a receiver the file stays until an owner polls.
void notify_other_instances(const std::u16string& message_name, wparam_t wparam, lparam_t lparam)
{
    const std::string folder = instance_folder();
    if (folder.empty())
        return;
    const std::string path = folder + "/" + file_name_for(message_name) + ".notify";
    // O_APPEND puts each line at the end, so copies that notify at the same time do not overwrite
    // one another.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    // Room enough: at most 20 digits, a blank, 20 characters for the signed number, the line break
    // and the final zero make 43.
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%llu %lld\n", static_cast<unsigned long long>(wparam),
                                static_cast<long long>(lparam));
    if (n > 0 && ::write(fd, line, static_cast<std::size_t>(n)) != n)
        std::fprintf(stderr, "notify_other_instances: short write to %s\n", path.c_str());
    ::close(fd);
}

namespace {

// Takes the notifications waiting in the folder and posts them.
void take_instance_notifications(const std::string& folder)
{
    for (std::uint32_t number = first_registered_message; number <= last_registered_message; ++number) {
        const std::u16string name = registered_message_name(number);
        // Names are looked up from the first number on, and the first one without a name ends the
        // search.
        if (name.empty())
            break;
        const std::string path = folder + "/" + file_name_for(name) + ".notify";
        // Renaming takes the file in one step: a copy that opens it later starts a new one, and
        // only one process can win the rename. The process id keeps the taken names apart.
        const std::string taken = path + "." + std::to_string(::getpid());
        if (::rename(path.c_str(), taken.c_str()) != 0)
            continue;
        std::string text;
        const int fd = ::open(taken.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                text.assign(buffer, static_cast<std::size_t>(n));
            ::close(fd);
        }
        ::unlink(taken.c_str());
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                break; // an unfinished line is dropped
            const char* p = text.data() + pos;
            const char* e = text.data() + end;
            unsigned long long wp = 0;
            long long lp = 0;
            auto r1 = std::from_chars(p, e, wp);
            // Takes exactly two numbers with one blank between: "7 -2" posts wparam 7 and lparam
            // -2. A line of another form is passed over and the next one is still read.
            if (r1.ec == std::errc() && r1.ptr < e && *r1.ptr == ' ') {
                auto r2 = std::from_chars(r1.ptr + 1, e, lp);
                if (r2.ec == std::errc() && r2.ptr == e)
                    post_message_to_own_windows(number, static_cast<wparam_t>(wp), static_cast<lparam_t>(lp));
            }
            pos = end + 1;
        }
    }
}

// The watch on the instance folder: the folder is read only when a file was
// written or moved into it, so an idle program does not touch the file
// system. Without inotify the folder is looked at every 100 ms instead.
struct notification_watch {
    // Held for a whole poll, posting included. It is not recursive, so nothing called from there
    // may create an instance mutex, which restarts the watch and takes this lock.
    std::mutex lock;
    std::string folder;
    int fd = -1;
    // Tells a watch not yet started from one that runs without inotify; fd is -1 in both cases.
    bool tried = false;

    ~notification_watch() { stop(); }

    void stop()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        tried = false;
        folder.clear();
    }

    void start(const std::string& instance_folder)
    {
        tried = true;
        folder = instance_folder;
        // Must not block, because changed() reads until nothing is left.
        fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // A failed watch ends with fd at -1, which is what sends polling to the timed look.
        if (fd >= 0 && ::inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
            ::close(fd);
            fd = -1;
        }
    }

    // True when a notification file may have arrived since the last call.
    bool changed()
    {
        bool any = false;
        // The events are read in place, so the buffer needs their alignment.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // The suffix test also leaves out this process's own renames: the taken file ends
                // in a process id, and would otherwise cause another look each time.
                if (e->len > 0 && std::string_view(e->name).ends_with(".notify"))
                    any = true;
                // Events were lost, so a notification may be among them; looking once for nothing
                // does no harm.
                if (e->mask & IN_Q_OVERFLOW)
                    any = true;
                // Events vary in length: the fixed part is followed by len bytes of padded name.
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return any;
    }
};

notification_watch& watch()
{
    static notification_watch w;
    return w;
}

void restart_notification_watch()
{
    notification_watch& w = watch();
    std::lock_guard l(w.lock);
    // Only stops the watch. The next poll finds tried false, asks for the folder again and starts
    // anew.
    w.stop();
}

} // namespace

void poll_instance_notifications()
{
    if (g_owned_locks.load() == 0)
        return;
    notification_watch& w = watch();
    std::lock_guard l(w.lock);
    if (!w.tried) {
        const std::string folder = instance_folder();
        // tried stays false here, so the next poll tries again.
        if (folder.empty())
            return;
        // The watch starts before the first look. The other way round, a file written between the
        // two would go unnoticed until the next one.
        w.start(folder);
        take_instance_notifications(folder); // what arrived before the watch
        return;
    }
    if (w.fd >= 0) {
        if (w.changed())
            take_instance_notifications(w.folder);
        return;
    }
    const std::uint32_t now = time_get_time();
    const std::uint32_t last = g_last_poll.load();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (last != 0 && now - last < 100)
        return;
    // 0 is kept for "never looked", so a clock reading of 0 is stored as 1.
    g_last_poll = now == 0 ? 1 : now;
    take_instance_notifications(w.folder);
}

namespace {

std::mutex g_command_line_lock;
// Empty means no override, so setting an empty text brings the real command line back.
std::string g_command_line_override;

} // namespace

std::string get_command_line()
{
    {
        std::lock_guard l(g_command_line_lock);
        if (!g_command_line_override.empty())
            return g_command_line_override;
    }
    std::string raw;
    const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[4096];
        ssize_t n;
        // Read piece by piece until the end, as the length is not known beforehand.
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            raw.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
    }
    std::string line;
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        // The last argument may lack its closing zero byte; it then runs to the end.
        if (end == std::string::npos)
            end = raw.size();
        const std::string arg = raw.substr(start, end - start);
        if (!line.empty())
            line += ' ';
        // Quotes keep an argument with blanks in one piece and an empty one visible: prog, my file
        // and an empty argument become prog "my file" "".
        if (arg.empty() || arg.find(' ') != std::string::npos)
            line += '"' + arg + '"';
        else
            line += arg;
        start = end + 1;
    }
    return line;
}

void set_command_line_override(const std::string& text)
{
    std::lock_guard l(g_command_line_lock);
    g_command_line_override = text;
}

exit_hook set_exit_hook(exit_hook hook) { return g_exit.exchange(hook); }

// The hook may leave in its own way; if it returns, the process still ends here. std::exit does
// not destroy local objects, but the system closes the descriptors of a process that ends, which
// gives up its locks.
void exit_process(int code)
{
    if (exit_hook hook = g_exit.load())
        hook(code);
    std::exit(code);
}

} // namespace platform
