#pragma once

// Folder listing, folder trees and whole-file operations of the studio
// library's folder helpers. Paths are used as given (see resolve_path in
// platform/posix/file.h); failures return false and leave errno set.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct folder_entry {
    std::string name;
    bool is_folder = false;
    bool read_only = false;   // the owner may not write it
    std::int64_t created = 0; // seconds since 1970 (status change time)
    std::int64_t accessed = 0;
    std::int64_t written = 0;
    std::uint64_t size = 0;
};

// Every entry of the folder, "." and ".." included, sorted by name. Links
// are described by what they point to (a broken link as itself).
bool list_folder(const char* path, std::vector<folder_entry>& entries);

// Deletes the folder with everything in it. Symbolic links inside are removed
// as links and never followed; a path that is itself a link is refused. A
// file that cannot be deleted fails the whole call, and the folders leading
// to it stay (the rest is gone).
bool remove_tree(const char* path);

// Tests: replaces the removal of a non-folder entry (unlinkat(folder, name, 0)).
// The hook returns 0 or -1 with errno set; null restores the real removal.
using remove_entry_hook = int (*)(int folder, const char* name);
remove_entry_hook set_remove_entry_hook(remove_entry_hook hook);

// Copies a regular file with its permission bits and last-write time. An
// existing target fails unless overwrite is set; copying a file onto itself
// fails; a partly written target is removed.
bool copy_file(const char* from, const char* to, bool overwrite);

// Moves a file or folder; fails when the target exists. Files move across
// file systems by copying.
bool move_file(const char* from, const char* to);

// Creates an empty file (mode 0666 less the umask); fails with EEXIST when
// anything, a dangling link included, exists at the path.
bool create_new_file(const char* path);
// Removes the file when it is a regular file of size 0.
bool remove_if_empty(const char* path);

// The last-write time, following links.
bool file_write_time(const char* path, std::int64_t& seconds, std::int32_t& nanoseconds);

} // namespace platform
