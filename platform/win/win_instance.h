#pragma once
// The process: the single-instance lock and the notification a refused
// second instance sends to the first, the special folders, and ending the
// process (through a hook tests replace).

#include <memory>
#include <string>
#include <string_view>

#include "platform/win/win_constants.h"

namespace platform {

// A named lock held for the life of the object: a lock file in the
// instance folder, released by the system when the process ends however it
// ends. A second holder of the same name gets an object that does not own
// the lock and reports already_existed().
class instance_mutex {
public:
    ~instance_mutex();
    instance_mutex(const instance_mutex&) = delete;
    instance_mutex& operator=(const instance_mutex&) = delete;

    bool already_existed() const { return !owner_; }
    const std::string& path() const { return path_; }

private:
    friend std::unique_ptr<instance_mutex> create_instance_mutex(std::u16string_view name);
    instance_mutex() = default;
    int fd_ = -1;
    bool owner_ = false;
    std::string path_;
};

// Null only when the lock file cannot be made at all.
std::unique_ptr<instance_mutex> create_instance_mutex(std::u16string_view name);

// The folder of lock files and notifications: $XDG_RUNTIME_DIR when set, else
// the user-data folder. Created with mode 0700 when missing.
std::string instance_folder();

// Leaves a registered message (by name) for the instance that owns a lock,
// which posts it to its windows; wparam and lparam travel with it.
void notify_other_instances(const std::u16string& message_name, wparam_t wparam, lparam_t lparam);
// Picks up notifications left for this process (when it owns an instance
// lock) and posts them; the message pump calls it.
void poll_instance_notifications();

// The folder of a special-folder identifier (CSIDL_APPDATA,
// CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA): the per-user XDG data folder,
// created with mode 0700 when missing. Empty when unknown.
std::string get_folder_path(int csidl);
// Creates every missing folder of a path ('/' or '\' separated) with mode
// 0700; true when the whole path exists as a folder afterwards.
bool create_private_folders(const std::string& path);

// The process's command line as one text: the program path first, each
// argument separated by a blank, arguments that are empty or hold a blank
// in double quotes.
std::string get_command_line();
// Tests: a fixed command line; an empty text removes the override.
void set_command_line_override(const std::string& text);

// Ends the process with an exit code, through the hook when one is set (a
// test's hook throws instead of returning; should it return, the process
// ends anyway).
using exit_hook = void (*)(int code);
exit_hook set_exit_hook(exit_hook hook);
[[noreturn]] void exit_process(int code);

} // namespace platform
