#pragma once

// The running program: its file, its user, its environment and the
// system's memory page size.

#include <functional>
#include <string>

namespace platform {

// The executable's full path (/proc/self/exe), or empty when unknown.
std::string executable_path();
// Tests: makes executable_path() return path; an empty path removes the override.
void set_executable_path_override(const std::string& path);

// The system's memory page size, 0 when the system does not say.
unsigned system_page_size();
// The kernel's release as major and minor numbers ("6.1.0-9" gives 6 and
// 1); false when it cannot be read.
bool system_version(int& major, int& minor);

// The numeric id of the user running the process.
unsigned user_id();

// The system's id of the calling thread.
unsigned current_thread_id();

// Environment variables: the value, or empty with found = false.
std::string environment_variable(const std::string& name, bool* found = nullptr);
void set_environment_variable(const std::string& name, const std::string& value);
void unset_environment_variable(const std::string& name);

// The logged-on user's name: the password database's entry of the user,
// else $USER; empty when neither has one. Tests replace the source with a
// hook (an empty hook restores it); returns the previous hook.
std::string logged_on_user_name();
using user_name_hook = std::function<std::string()>;
user_name_hook set_user_name_hook(user_name_hook hook);

} // namespace platform
