/*
 * Decides whether names read from content may be looked up, and sees that each file left out or
 * name refused gets one log line. The pure check, resolve_content_name, yields a path or a fault
 * and touches no shared state. The reporting functions turn a fault into a reason, claim the file
 * or name in one process-wide record under its mutex, and write the line only if the claim was
 * new. Lines are written after the lock is released, so logging never holds up other threads'
 * claims.
 */
#include "talvo/LeftOutFiles.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "talvo/Log.h"

namespace talvo {
namespace {

// Process-wide record behind the once-a-run rule. Both containers are read and changed only with
// lock held; the mutex is not recursive, so code that holds it must not call another function here
// that takes it.
struct Named {
  std::mutex lock;
  // The reason each file was named with.
  std::map<std::pair<std::string, FileSense>, std::string> files;
  // The names refused, by the file that holds them.
  std::set<std::pair<std::string, std::string>> names;
};

Named& named() {
  // A function-local static is built on first use, and by one thread only, so callers need no
  // set-up order.
  static Named state;
  return state;
}

// Content names match with either separator and in any case; loaders name
// one file with and without its extension.
std::string key_of(std::string_view path) {
  // Builds the key that makes spellings of one file equal: ".\Art//Logo.PNG" becomes
  // "./art/logo.png", then "art/logo.png", then "art/logo". ".." steps are not taken, so "a/../b"
  // and "b" keep separate keys.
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
  // The dot must lie inside the last name and not open it: "a.b/c" and "art/.cfg" keep theirs,
  // while "art/x.png" loses its ending.
  if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1))
    key.erase(dot);
  return key;
}

bool claim_with_reason(std::string_view path, FileSense sense, std::string reason) {
  Named& state = named();
  std::lock_guard hold(state.lock);
  // Looks up and inserts in one step under the lock, so of several threads with the same file just
  // one gets true. An existing entry keeps its first reason.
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
  // The text is copied while the lock is still held; a reference could be left dangling by reset.
  return found == state.files.end() ? std::string() : found->second;
}

namespace {

void write_left_out_line(LogChannel& channel, std::string_view kind, std::string_view path,
                         std::string_view owner, std::string_view reason) {
  // Without a stream the line is skipped. The entry lives until the end of the if, which covers
  // the whole line.
  if (LogEntry e = channel.open_entry(); e.stream) {
    *e.stream << "The " << kind << " \"" << shown_content_name(path) << '"';
    if (!owner.empty()) *e.stream << " of " << owner;
    *e.stream << " is left out: " << reason << std::endl;
  }
}

}  // namespace

bool report_left_out_file(LogChannel& channel, std::string_view kind, std::string_view path,
                          FileSense sense, bool missing, std::string_view read_as,
                          std::string_view owner) {
  const std::string reason = left_out_reason(missing, read_as);
  // Claim first, write second: a file claimed earlier by any route for the same sense, even
  // without a reason, gets no second line.
  if (!claim_with_reason(path, sense, reason)) return false;
  write_left_out_line(channel, kind, path, owner, reason);
  return true;
}

namespace {

bool is_name_separator(char c) { return c == '/' || c == '\\'; }

// Calls step with each name of the path between its separators, empty
// names among them.
template <class Step>
void for_each_name(std::string_view path, Step step) {
  std::size_t start = 0;
  // The "<=" lets a closing separator yield a last empty name: "a/" gives "a" and "", and an empty
  // path gives one empty name.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_name_separator(path[end])) ++end;
    step(path.substr(start, end - start));
    start = end + 1;
  }
}

bool is_dot_step(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

std::string shown_content_name(std::string_view name) {
  std::string shown;
  for (const char c : name) {
    // Unsigned, because where char is signed the bytes from 0x80 up, as in UTF-8 text, would be
    // negative and pass for control characters.
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) {
      char escape[8];
      // Writes four characters and a NUL, so a newline becomes \x0A and cannot break the log line
      // in two.
      std::snprintf(escape, sizeof escape, "\\x%02X", code);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

// content_name_fault and the refuse_content_path functions take an empty reason as "no fault", so
// each fault added to the enum needs a text here.
std::string ContentName::reason() const {
  switch (fault) {
    case ContentNameFault::none:
      break;
    case ContentNameFault::nul:
      return "it holds a NUL character";
    case ContentNameFault::control:
      return "it holds a control character";
    case ContentNameFault::outside:
      return "it leads outside the game's folders";
    case ContentNameFault::not_one_name:
      return "it is not a single name";
    case ContentNameFault::step_up:
      return "it steps up a folder";
    case ContentNameFault::colon:
      return "it holds a colon";
  }
  return {};
}

// The order of the checks decides which fault is given: from an empty folder "../x" is outside
// even when one_name would refuse it as well. The path is filled in only after the last check, so
// a refused name leaves it empty.
ContentName resolve_content_name(std::string_view name, std::string_view folder,
                                 ContentNameRules rules) {
  ContentName resolved;
  const auto refused = [&](ContentNameFault fault) {
    resolved.fault = fault;
    return resolved;
  };
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (code == 0) return refused(ContentNameFault::nul);
    if (code < 0x20 || code == 0x7F) return refused(ContentNameFault::control);
  }
  if (!name.empty() && is_name_separator(name.front())) return refused(ContentNameFault::outside);
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // Catches "C:x" as well as "C:/x", whatever the rules; a colon further on, as in "ab:c", is left
  // to no_colon.
  if (name.size() >= 2 && letter(name[0]) && name[1] == ':')
    return refused(ContentNameFault::outside);

  // The folder's names, then the name's, with the steps taken.
  std::vector<std::string_view> names;
  // Set by "." or ".." in the name, not in the folder; it picks between the two ways of joining at
  // the end.
  bool steps = false;
  for_each_name(folder, [&](std::string_view part) {
    if (part == "..") {
      // A ".." too many in the folder just stays at the top, whereas in the name it is a fault.
      if (!names.empty()) names.pop_back();
    } else if (!part.empty() && part != ".") {
      names.push_back(part);
    }
  });
  bool outside = false;
  // Climbs through the folder's names as well as its own: from "art/ui", "../x.png" leaves "art"
  // and "x.png". "../../../x" finds the list empty at its third step and is outside, even though a
  // name follows.
  for_each_name(name, [&](std::string_view part) {
    if (is_dot_step(part)) steps = true;
    if (part == "..") {
      if (names.empty())
        outside = true;
      else
        names.pop_back();
    } else if (!part.empty() && part != ".") {
      names.push_back(part);
    }
  });
  if (outside) return refused(ContentNameFault::outside);
  // Without this rule an empty name is allowed and gives the folder itself.
  if (rules.one_name && (name.empty() || is_dot_step(name) ||
                         std::any_of(name.begin(), name.end(), is_name_separator)))
    return refused(ContentNameFault::not_one_name);
  // Needed beside the outside check, since "a/../b" never leaves the folder and would pass it.
  if (rules.no_step_up) {
    bool up = false;
    for_each_name(name, [&](std::string_view part) { up = up || part == ".."; });
    if (up) return refused(ContentNameFault::step_up);
  }
  if (rules.no_colon && name.find(':') != std::string_view::npos)
    return refused(ContentNameFault::colon);

  if (!steps) {
    resolved.path.assign(folder);
    if (!resolved.path.empty() && !name.empty() && !is_name_separator(resolved.path.back()))
      resolved.path += '/';
    resolved.path += name;
    return resolved;
  }
  // With steps, the path is rebuilt from the names left, which also drops doubled separators and
  // turns "\" into "/".
  for (const std::string_view part : names) {
    if (!resolved.path.empty()) resolved.path += '/';
    resolved.path += part;
  }
  return resolved;
}

std::string content_name_fault(std::string_view name, std::string_view folder) {
  return resolve_content_name(name, folder).reason();
}

std::optional<std::string> resolve_content_name(LogChannel& channel, std::string_view kind,
                                                std::string_view path, std::string_view name,
                                                std::string_view folder, ContentNameRules rules) {
  ContentName resolved = resolve_content_name(name, folder, rules);
  // The move is spelled out because a member of a local is not moved on return by itself.
  if (resolved) return std::move(resolved.path);
  {
    Named& state = named();
    std::lock_guard hold(state.lock);
    // The file is keyed loosely but the name exactly, so "../A" and "../a" from one file get a
    // line each. A repeat is still refused, only silently. The block ends here to free the lock
    // before logging.
    if (!state.names.emplace(key_of(path), std::string(name)).second) return std::nullopt;
  }
  if (LogEntry e = channel.open_entry(); e.stream)
    *e.stream << "The " << kind << " \"" << shown_content_name(path) << "\" names \""
              << shown_content_name(name) << "\", which is left out: " << resolved.reason()
              << std::endl;
  return std::nullopt;
}

bool refuse_content_name(LogChannel& channel, std::string_view kind, std::string_view path,
                         std::string_view name, std::string_view folder) {
  // Tests whether there is a path at all, not whether it is empty: an empty name from an empty
  // folder is accepted.
  return !resolve_content_name(channel, kind, path, name, folder);
}

bool refuse_content_path(LogChannel& channel, std::string_view kind, std::string_view path,
                         FileSense sense, std::string_view owner) {
  const std::string reason = content_name_fault(path);
  if (reason.empty()) return false;
  // Whether the line is new affects the log alone; the path is refused either way.
  if (claim_with_reason(path, sense, reason))
    write_left_out_line(channel, kind, path, owner, reason);
  return true;
}

bool refuse_content_path_in(LogChannel& channel, std::string_view kind, std::string_view folder,
                            std::string_view name, FileSense sense, std::string_view owner) {
  const std::string reason = content_name_fault(name, folder);
  if (reason.empty()) return false;
  // The fault was judged with name and folder apart; this joined path serves as key and as log
  // text, with its steps left as written, such as "art/../../x".
  std::string path(folder);
  path += '/';
  path += name;
  if (claim_with_reason(path, sense, reason))
    write_left_out_line(channel, kind, path, owner, reason);
  return true;
}

namespace left_out_testing {

void reset() {
  Named& state = named();
  // Both containers are emptied under one lock, so no other thread sees one cleared and the other
  // not.
  std::lock_guard hold(state.lock);
  state.files.clear();
  state.names.clear();
}

}  // namespace left_out_testing
}  // namespace talvo
