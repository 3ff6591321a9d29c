/*
 * Carries out file and folder operations by turning each path into the system's form through
 * resolved and passing it to the platform layer, with failure shown in the return value. Moves and
 * copies first run create_folders on the target, which builds the folder part one name at a time.
 * The aside functions share one numbering loop that reads the platform's last error to tell a
 * taken name from a real failure. FileFinder lists its folder once, in the constructor, and its
 * iterators then walk that stored list, so later changes on disk do not show.
 */
#include "talvo/Folder.h"

#include <cerrno>
#include <string_view>

#include "platform/posix/dirs.h"
#include "platform/posix/error.h"
#include "platform/posix/file.h"
#include "platform/posix/folders.h"
#include "talvo/Text.h"

namespace talvo {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Returns by value, so callers that pass c_str() on hold a pointer that is good until the end of
// that full expression; it must not be stored.
std::string resolved(const char* path) { return platform::resolve_path(path); }

// The part of the path up to and including its last separator.
std::string_view folder_part(std::string_view path) {
  // Without a separator the part is empty, so create_folders("f.txt") has nothing to make and
  // succeeds.
  const std::size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

// Folds ASCII letters alone; the bytes of a multi-byte UTF-8 character pass unchanged, so accented
// letters still differ by case.
char fold_case(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Greedy match that backtracks to the latest star only: star is its place in the pattern, resume
// the place in the name where its run ends. On a mismatch the run grows by one character and
// matching restarts behind the star. With "*ab" and "aab", the first "a" matches, "b" fails on the
// second "a", resume becomes 1, and "ab" then matches to the end.
bool glob_match(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || fold_case(pattern[p]) == fold_case(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so a match needs the pattern used up too, apart from stars, which
  // may stand for nothing.
  return p == pattern.size();
}

// A path of exactly max_path bytes is refused too, which leaves room for the closing NUL in a
// buffer of that size.
std::string fit_path(std::string path) {
  if (path.size() >= max_path) return {};
  return path;
}

}  // namespace

bool delete_file(const char* path) {
  if (!path || !*path) return false;
  // unlink refuses folders, as the system's file deletion does.
  return platform::remove_file(resolved(path).c_str());
}

bool move_file(const char* from, const char* to) {
  if (!from || !to || !*from || !*to) return false;
  // The result is not looked at: what the caller gets is the outcome of the move alone. Folders
  // made here stay even if the move then fails.
  create_folders(to);
  return platform::move_file(resolved(from).c_str(), resolved(to).c_str());
}

bool copy_file(const char* from, const char* to, bool overwrite) {
  if (!from || !to || !*from || !*to) return false;
  create_folders(to);
  return platform::copy_file(resolved(from).c_str(), resolved(to).c_str(), overwrite);
}

namespace {

// The first free numbered name that keep takes; keep fails with EEXIST
// on a name in use.
template <class Keep>
std::string keep_aside(const std::string& path, const char* suffix, Keep keep) {
  constexpr int max_copies = 1000;
  for (int n = 1; n <= max_copies; ++n) {
    // The first try carries no number: "a.dat" with ".bad" gives a.dat.bad, then a.dat.bad2, and
    // at the last a.dat.bad1000.
    const std::string aside = path + suffix + (n == 1 ? std::string() : std::to_string(n));
    if (keep(resolved(path.c_str()), resolved(aside.c_str()))) return aside;
    // The error must be read straight after keep, before another call can change it. Anything but
    // a taken name ends the search, since a new number would not cure it.
    if (platform::last_error() != EEXIST) break;
  }
  return {};
}

}  // namespace

std::string move_aside(const std::string& path, const char* suffix) {
  return keep_aside(path, suffix, [](const std::string& from, const std::string& to) {
    return platform::move_file(from.c_str(), to.c_str());
  });
}

std::string copy_aside(const std::string& path, const char* suffix) {
  return keep_aside(path, suffix, [](const std::string& from, const std::string& to) {
    // Overwrite stays false so that a taken name fails and the loop moves on to the next number.
    return platform::copy_file(from.c_str(), to.c_str(), false);
  });
}

std::uint64_t file_time(const char* path) {
  if (!path || !*path) return 0;
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;
  if (!platform::file_write_time(resolved(path).c_str(), seconds, nanoseconds)) return 0;
  constexpr std::int64_t seconds_1601_to_1970 = 11644473600;
  // Keeps the sum below from going negative before it is cast to unsigned, where it would turn
  // into a huge time.
  if (seconds < -seconds_1601_to_1970) return 0;
  // Second 0 of 1970 becomes 116444736000000000; 250 nanoseconds add 2 steps, the rest being cut
  // off.
  return static_cast<std::uint64_t>(seconds + seconds_1601_to_1970) * 10000000u +
         static_cast<std::uint64_t>(nanoseconds) / 100u;
}

bool create_folders(const char* path) {
  if (!path) return false;
  std::string_view folder = folder_part(path);

  std::string built;
  // The drive is set aside as a prefix and never created: "C:\a\f.txt" starts with built "C:" and
  // goes on to make "C:/a".
  if (folder.size() >= 2 && folder[1] == ':') {
    built.assign(folder.substr(0, 2));
    folder.remove_prefix(2);
  }
  if (folder.size() > 2 && is_separator(folder[0]) && is_separator(folder[1])) {
    // A network path: the server name is not a folder to create.
    const std::size_t next = folder.find_first_of("\\/", 2);
    // For "//srv/share/f" built becomes "//srv" and "/share/" is left, so the first folder tried
    // is "//srv/share".
    if (next == std::string_view::npos) return true;
    built += "//";
    built.append(folder.substr(2, next - 2));
    folder.remove_prefix(next);
  } else if (!folder.empty() && is_separator(folder[0]) && built.empty()) {
    built = "/";  // a rooted path stays rooted
  }

  std::size_t pos = 0;
  while (pos < folder.size()) {
    std::size_t next = folder.find_first_of("\\/", pos);
    if (next == std::string_view::npos) next = folder.size();
    const std::string_view component = folder.substr(pos, next - pos);
    pos = next + 1;
    // Empty names come from doubled separators and from the one that may lead the folder.
    if (component.empty()) continue;
    if (!built.empty() && built.back() != '/') built += '/';
    built.append(component);
    // Dot steps stay in built, so later names resolve through them, but they are not folders to
    // make.
    if (component == "." || component == "..") continue;
    // Parents come before children because built grows by one name a turn. A failure stops here
    // and leaves the folders already made.
    if (!file_exists(built.c_str()) && !platform::make_folder(resolved(built.c_str()).c_str())) {
      return false;
    }
  }
  return true;
}

bool delete_tree(const char* folder) {
  if (!folder || !*folder) return false;
  std::string path = folder;
  // One closing separator is dropped; a path of just "/" is empty after this and is refused.
  if (is_separator(path.back())) path.pop_back();
  if (path.empty()) return false;
  return platform::remove_tree(resolved(path.c_str()).c_str());
}

std::string special_folder(int csidl) {
  switch (csidl) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
      return fit_path(platform::app_data_folder());
    case CSIDL_PROFILE:
      return fit_path(platform::home_folder());
    case CSIDL_PERSONAL: {
      const std::string home = platform::home_folder();
      if (home.empty()) return {};
      // Without this check an empty home would yield "/Documents".
      const std::string documents = home + "/Documents";
      return fit_path(platform::is_folder(documents.c_str()) ? documents : home);
    }
    default:
      return {};
  }
}

std::string app_data_folder() { return special_folder(CSIDL_APPDATA); }

std::string short_path(const wchar_t* path) {
  std::string narrow;
  // File names are UTF-8 bytes on this system.
  if (to_narrow(path, narrow, CP_UTF8) < 0) return {};
  return fit_path(std::move(narrow));
}

std::size_t current_folder(char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  const std::string folder = platform::current_folder();
  // The length must be below size, as the NUL needs a byte: a folder of 10 bytes needs a buffer of
  // 11. buffer already holds an empty string when this fails.
  if (folder.empty() || folder.size() >= size) return 0;
  folder.copy(buffer, folder.size());
  buffer[folder.size()] = 0;
  return folder.size();
}

bool wildcard_match(const std::string& pattern, const std::string& name) {
  if (glob_match(pattern, name)) return true;
  // A closing ".*" may also match nothing at the end of the name: "x.*"
  // matches x, "a.b.*" matches a.b, and "*.*" matches every name.
  const std::string_view p(pattern);
  // Tried after the full pattern has failed: "*.*" does not match "readme", but the "*" left
  // without its ending does.
  return p.size() >= 2 && p.substr(p.size() - 2) == ".*" &&
         glob_match(p.substr(0, p.size() - 2), name);
}

FileFinder::FileFinder(std::string pattern, int filter)
    : pattern_(std::move(pattern)), filter_(filter) {
  const PathParts parts = split_path(pattern_);
  folder_.assign(parts.folder);
  const std::size_t separator = pattern_.find_last_of("\\/");
  const std::string name_pattern =
      separator == std::string::npos ? pattern_ : pattern_.substr(separator + 1);
  // A pattern that ends in a separator names no entries, so nothing is listed and found() is
  // false.
  if (name_pattern.empty()) return;

  std::string folder;
  if (separator == std::string::npos) {
    folder = ".";
  } else if (separator == 0) {
    folder = "/";
  } else {
    folder = resolved(pattern_.substr(0, separator).c_str());
  }
  std::vector<platform::folder_entry> entries;
  if (!platform::list_folder(folder.c_str(), entries)) return;
  for (platform::folder_entry& entry : entries) {
    // The filter is not applied here: matches_ holds files and folders alike, so found() can be
    // true while begin() equals end().
    if (!wildcard_match(name_pattern, entry.name)) continue;
    Record record;
    record.attributes =
        (entry.is_folder ? attribute_folder : 0u) | (entry.read_only ? attribute_read_only : 0u);
    record.time_create = entry.created;
    record.time_access = entry.accessed;
    record.time_write = entry.written;
    record.size = entry.size;
    // Moved last, once the match has read the name.
    record.name = std::move(entry.name);
    matches_.push_back(std::move(record));
  }
}

FileFinder::iterator FileFinder::begin() const {
  // The iterator points into this object's members, so the finder must outlive it.
  if (matches_.empty()) return iterator();
  return iterator(&matches_, &folder_, filter_);
}

FileFinder::iterator::iterator(const std::vector<Record>* matches, const std::string* folder,
                               int filter)
    : matches_(matches), folder_(folder), filter_(filter), valid_(true) {
  settle();
}

// Stops at the first entry from index_ on that the filter lets through, index_ itself included, so
// the caller must step past the current entry first. With files only and the entries folder, file,
// folder, begin() stands on 1, and the next step runs to 3 and clears valid_.
void FileFinder::iterator::settle() {
  while (index_ < matches_->size()) {
    const bool folder = (*matches_)[index_].is_folder();
    if ((folder && (filter_ & FileFinder::folders)) || (!folder && (filter_ & FileFinder::files)))
      return;
    ++index_;
  }
  valid_ = false;
}

const std::string& FileFinder::iterator::folder() const noexcept {
  // Gives a default-made iterator, which has no folder, something lasting to refer to.
  static const std::string none;
  return folder_ ? *folder_ : none;
}

FileFinder::iterator& FileFinder::iterator::operator++() {
  // At the end this does nothing, which also keeps settle away from the null matches_ of a
  // default-made iterator.
  if (valid_) {
    ++index_;
    settle();
  }
  return *this;
}

}  // namespace talvo
