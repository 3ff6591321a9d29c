/*
 * Chooses a numbered dump path and keeps it in process-wide state, and writes a call stack into a
 * log when the program fails. The path is picked by probing for files that do not exist yet; the
 * stack writer does not use it and reports false on every path.
 */
#include "talvo/CrashDump.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <thread>

#include "talvo/CallStack.h"
#include "talvo/File.h"
#include "talvo/Log.h"

namespace talvo {
namespace {

constexpr int max_dump_numbers = 1000;

struct DumpState {
  std::string name;  // the version text, then "-dump-NNNN"
  std::string path;
};

DumpState& dump_state() {
  static DumpState* s = new DumpState;  // never destroyed: read on crashes
  return *s;
}

struct ExecutableName {
  std::string folder;
  std::string base = "minidump";
};

// Without a module path the folder stays empty and the base name stays "minidump", so a relative
// dump path still results.
ExecutableName executable_name() {
  ExecutableName result;
  const std::string module = module_file_name();
  if (module.empty()) return result;
  const PathParts parts = split_path(module);
  result.folder.assign(parts.folder);
  if (!parts.name.empty()) result.base.assign(parts.name);
  return result;
}

}  // namespace

void make_minidump_path(const std::string& version) {
  DumpState& s = dump_state();
  s.name = version;
  s.path.clear();

  const ExecutableName exe = executable_name();
  // Built before the number is appended to the name. With folder "/opt/x", base "game" and version
  // "1.2", the first candidate is "/opt/x/game1.2-dump-0000.dmp"; if that exists, 0001 is tried.
  const std::string prefix =
      (exe.folder.empty() ? std::string() : exe.folder + "/") + exe.base + s.name;
  for (int n = 0; n < max_dump_numbers; ++n) {
    char number[24];
    std::snprintf(number, sizeof number, "-dump-%04d", n);
    const std::string candidate = prefix + number + ".dmp";
    if (!file_exists(candidate.c_str())) {
      s.path = candidate;
      s.name += number;
      return;
    }
  }
}

std::string minidump_path() { return dump_state().path; }

std::string get_minidump_path() { return minidump_path(); }

std::string minidump_name() { return dump_state().name; }

bool write_minidump(const void* exception_pointers, std::ostream& log) {
  {
    CallStack stack;
    stack.set_context(exception_pointers);
    stack.write(log);
    log.flush();
  }
  return false;
}

bool write_minidump(const void* exception_pointers) {
  LogStream* stream = log_file_stream();
  if (!stream) return false;

  // Another thread may hold the buffer; do not wait for it forever.
  std::unique_lock<std::recursive_mutex> guard(stream->buffer().lock(), std::defer_lock);
  // At most 100 tries 10 ms apart, about one second. The mutex is recursive, so a failing thread
  // that already holds it gets through on the first try.
  for (int attempt = 0; attempt < 100 && !guard.try_lock(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!guard.owns_lock()) return false;
  // The guard lives until the return expression is evaluated, so the whole stack is written under
  // the lock.
  stream->buffer().begin_entry(nullptr, log_info_severity, 0);
  return write_minidump(exception_pointers, *stream);
}

}  // namespace talvo
