#pragma once

// Crash-dump naming and the crash-time call stack.
//
// At start-up make_minidump_path picks the first free name
// <exe folder>/<exe base name><version>-dump-NNNN.dmp (NNNN from 0000 to
// 0999). Nothing is put on disk for it: a run that does not crash leaves no
// file behind, however it ends. No minidump is written on this platform.

#include <iosfwd>
#include <string>

namespace talvo {

// Picks the dump path for this process; a second call picks again.
void make_minidump_path(const std::string& version);

// The picked dump path; empty when every number is taken.
std::string minidump_path();
std::string get_minidump_path();

// The version text, followed by "-dump-" and the four digits once a path
// was picked.
std::string minidump_name();

// Called on the failing thread with the signal handler's context (a
// ucontext_t, or null). Writes the call stack into the process log stream,
// outside any entry and regardless of the log settings. Returns whether a
// dump was written: always false here.
bool write_minidump(const void* exception_pointers);
// The same with the call stack written into log.
bool write_minidump(const void* exception_pointers, std::ostream& log);

}  // namespace talvo
