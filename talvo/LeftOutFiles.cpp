#include "talvo/LeftOutFiles.h"

#include <map>
#include <mutex>
#include <utility>

#include "talvo/Log.h"

namespace talvo {
namespace {

struct Named {
  std::mutex lock;
  // The reason each file was named with.
  std::map<std::pair<std::string, FileSense>, std::string> files;
};

Named& named() {
  static Named state;
  return state;
}

// Content names match with either separator and in any case; loaders name
// one file with and without its extension.
std::string key_of(std::string_view path) {
  std::string key;
  key.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/' && !key.empty() && key.back() == '/') continue;
    key += c;
  }
  while (key.size() > 2 && key.compare(0, 2, "./") == 0) key.erase(0, 2);
  const std::size_t dot = key.find_last_of('.');
  const std::size_t slash = key.find_last_of('/');
  if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1))
    key.erase(dot);
  return key;
}

bool claim_with_reason(std::string_view path, FileSense sense, std::string reason) {
  Named& state = named();
  std::lock_guard hold(state.lock);
  return state.files.try_emplace({key_of(path), sense}, std::move(reason)).second;
}

}  // namespace

std::string left_out_reason(bool missing, std::string_view read_as) {
  if (missing) return "it is missing";
  std::string reason = "it cannot be read as ";
  reason += read_as;
  return reason;
}

bool claim_left_out_file(std::string_view path, FileSense sense) {
  return claim_with_reason(path, sense, {});
}

bool left_out_file_named(std::string_view path, FileSense sense) {
  Named& state = named();
  std::lock_guard hold(state.lock);
  return state.files.contains({key_of(path), sense});
}

std::string left_out_file_reason(std::string_view path, FileSense sense) {
  Named& state = named();
  std::lock_guard hold(state.lock);
  const auto found = state.files.find({key_of(path), sense});
  return found == state.files.end() ? std::string() : found->second;
}

bool report_left_out_file(LogChannel& channel, std::string_view kind, std::string_view path,
                          FileSense sense, bool missing, std::string_view read_as,
                          std::string_view owner) {
  const std::string reason = left_out_reason(missing, read_as);
  if (!claim_with_reason(path, sense, reason)) return false;
  if (LogEntry e = channel.open_entry(); e.stream) {
    *e.stream << "The " << kind << " \"" << path << '"';
    if (!owner.empty()) *e.stream << " of " << owner;
    *e.stream << " is left out: " << reason << std::endl;
  }
  return true;
}

namespace left_out_testing {

void reset() {
  Named& state = named();
  std::lock_guard hold(state.lock);
  state.files.clear();
}

}  // namespace left_out_testing
}  // namespace talvo
