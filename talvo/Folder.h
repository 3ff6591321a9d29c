#pragma once

// Whole files and folders: delete, move and copy files (creating the target's
// folders), last-write times, creating and deleting folder trees, the user's
// special folders, the current folder and walking a folder's entries.
// Paths are byte strings; "\" and "/" both separate folders. Nothing here
// throws or logs: failures are reported by the results.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "talvo/File.h"

namespace talvo {

// Special folder numbers (the system's CSIDL values).
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_APPDATA = 0x001a;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
inline constexpr int CSIDL_PROFILE = 0x0028;

bool delete_file(const char* path);
// Creates the target's folders, then moves; fails when the target exists.
bool move_file(const char* from, const char* to);
// Creates the target's folders, then copies; an existing target fails
// unless overwrite is set.
bool copy_file(const char* from, const char* to, bool overwrite);
// Keep a file that cannot be used beside it, as path + suffix, or path +
// suffix + "2", "3" ... when that name is taken, so an earlier copy is never
// written over. move_aside renames the file, copy_aside leaves it in place.
// The name of the kept copy; empty when none was made (a file that could
// not be moved stays where it was).
std::string move_aside(const std::string& path, const char* suffix);
std::string copy_aside(const std::string& path, const char* suffix);
// Last-write time in 100-nanosecond steps since 1601; 0 when unknown.
std::uint64_t file_time(const char* path);

// Creates every missing folder of the folder part of the path (the part up
// to and including the last separator): a/b/c.txt creates a and a/b.
bool create_folders(const char* path);

// Deletes the folder with everything in it; symbolic links inside are
// removed, never followed. False (and the folder stays) when any file in it
// could not be deleted.
bool delete_tree(const char* folder);

// The special folder's path, without a separator at the end; empty when
// there is no such folder here or the path does not fit a path buffer.
std::string special_folder(int csidl);
std::string app_data_folder();
// The path in the file system's byte form (there are no short names here);
// empty when it does not fit a path buffer.
std::string short_path(const wchar_t* path);
// The current folder into buffer; its length, 0 (and an empty buffer) when
// it cannot be read or does not fit.
std::size_t current_folder(char* buffer, std::size_t size = max_path);

// Walks the entries of a folder that match a wildcard pattern such as
// "dir/*.*". Matching ignores case; "*" matches any run of characters, "?"
// one character, and a closing ".*" may also match nothing at the end of
// the name ("x.*" matches x). "." and ".." are folders like any other.
class FileFinder {
 public:
  // Filter bits.
  enum : int { folders = 1, files = 2, everything = 3 };
  // Attribute bits of a record.
  enum : unsigned { attribute_read_only = 0x01, attribute_folder = 0x10 };

  struct Record {
    unsigned attributes = 0;
    std::int64_t time_create = 0;  // seconds since 1970
    std::int64_t time_access = 0;
    std::int64_t time_write = 0;
    std::uint64_t size = 0;
    std::string name;

    bool is_folder() const noexcept { return (attributes & attribute_folder) != 0; }
  };

  class iterator {
   public:
    iterator() = default;

    const Record& operator*() const { return (*matches_)[index_]; }
    const Record* operator->() const { return &(*matches_)[index_]; }
    iterator& operator++();
    // Iterators differ when one stands on an entry and the other does not.
    bool operator!=(const iterator& other) const noexcept { return valid_ != other.valid_; }
    bool operator==(const iterator& other) const noexcept { return valid_ == other.valid_; }

    // The folder part of the pattern.
    const std::string& folder() const noexcept;
    bool valid() const noexcept { return valid_; }

   private:
    friend class FileFinder;
    iterator(const std::vector<Record>* matches, const std::string* folder, int filter);
    void settle();

    const std::vector<Record>* matches_ = nullptr;
    const std::string* folder_ = nullptr;
    std::size_t index_ = 0;
    int filter_ = 0;
    bool valid_ = false;
  };

  FileFinder(std::string pattern, int filter);
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  iterator begin() const;
  iterator end() const { return iterator(); }

  const std::string& pattern() const noexcept { return pattern_; }
  int filter() const noexcept { return filter_; }
  // False when the search found nothing at all.
  bool found() const noexcept { return !matches_.empty(); }

 private:
  std::string pattern_;
  int filter_;
  std::string folder_;
  std::vector<Record> matches_;  // every matching entry, in name order
};

// Whether name matches the wildcard pattern.
bool wildcard_match(const std::string& pattern, const std::string& name);

}  // namespace talvo
