#pragma once

// Crash-dump naming and the crash-time call stack.
//
// At start-up make_minidump_path reserves the first free name
// <exe folder>/<exe base name><version>-dump-NNNN.dmp (NNNN from 0000 to
// 0999) by creating the file exclusively, so that two running instances
// never share a number. No minidump is written on this platform: the
// reservation is released (the empty file removed) when the process ends
// normally and when write_minidump has run.

#include <iosfwd>
#include <string>

namespace talvo {

// Reserves the dump path for this process; a second call releases the
// earlier reservation first.
void make_minidump_path(const std::string& version);

// The reserved dump path; empty when none was reserved.
std::string minidump_path();
std::string get_minidump_path();

// The version text, followed by "-dump-" and the four digits once a path
// was reserved.
std::string minidump_name();

// Called on the failing thread with the signal handler's context (a
// ucontext_t, or null). Writes the call stack into the process log stream,
// outside any entry and regardless of the log settings, and releases the
// reservation. Returns whether a dump was written: always false here.
bool write_minidump(const void* exception_pointers);
// The same with the call stack written into log.
bool write_minidump(const void* exception_pointers, std::ostream& log);

}  // namespace talvo
