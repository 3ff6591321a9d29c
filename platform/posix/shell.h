#pragma once
// Starting other programs and opening links or documents with the
// desktop's handler. Arguments always travel one by one to the program;
// nothing is ever passed through a shell.

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Starts `program` (looked up in PATH when it has no '/') with the
// arguments, each as one argument. The child is reaped in the background.
// False when it could not be started.
bool start_program(const std::string& program, const std::vector<std::string>& args);

// Starts `program` as start_program does and waits for its end: its exit
// status, or -1 when it could not be started or did not exit normally.
int run_program_and_wait(const std::string& program, const std::vector<std::string>& args);

// Replaces run_program_and_wait (tests run a double instead of a program).
// An empty hook restores the real one; returns the previous hook.
using run_program_hook = std::function<int(const std::string& program, const std::vector<std::string>& args)>;
run_program_hook set_run_program_hook(run_program_hook hook);

// Opens a link or a file with the desktop's handler: "xdg-open" with the
// target as its only argument. False, with nothing started, for a target
// that is empty, holds a NUL, or starts with '-' (the handler would read it
// as an option); false also when the handler cannot be started.
bool shell_open(const std::string& target);

// Replaces the start of the handler (tests record the call); the checks of
// the target still come first. An empty hook restores the real one;
// returns the previous hook.
using shell_open_hook = std::function<bool(const std::string& target)>;
shell_open_hook set_shell_open_hook(shell_open_hook hook);

} // namespace platform
