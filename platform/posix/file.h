#pragma once

// File primitives of the file layer. Failures return -1/false and leave the
// reason in last_error() (errno).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using file_handle = int;
inline constexpr file_handle invalid_file = -1;

struct file_open_options {
    bool read = false;
    bool write = false;
    bool create = false;   // create when missing
    bool truncate = false; // empty after opening (once the lock is held)
    bool append = false;   // every write goes to the end
    // Writers take an exclusive lock; a file locked by another writer fails
    // with EWOULDBLOCK, as Windows' file sharing refuses a second writer.
    bool lock_for_writing = true;
    // Refuse symbolic links and files owned by another user; create new
    // files exclusively.
    bool private_file = false;
    // Refuse anything but a regular file (EINVAL; a folder EISDIR), never
    // waiting on a pipe or device to open.
    bool regular_only = false;
};

file_handle open_file(const char* path, const file_open_options& options);
bool close_file(file_handle handle);
// Bytes read or written, -1 on failure.
std::int64_t read_file(file_handle handle, void* buffer, std::size_t count);
std::int64_t write_file(file_handle handle, const void* data, std::size_t count);
// origin: 0 start, 1 current, 2 end; the new position or -1.
std::int64_t seek_file(file_handle handle, std::int64_t offset, int origin);
// The file's size or -1.
std::int64_t file_size(file_handle handle);
bool sync_file(file_handle handle);
bool is_valid_file(file_handle handle);

// Tests: makes write_file (and so copy_file) fail with the error code (0
// stops it), for one handle or, with invalid_file, for all.
void set_write_failure_for_tests(int error_code, file_handle only = invalid_file);

// Path operations. Paths given here are used as they are (see resolve_path).
bool path_exists(const char* path);
bool is_folder(const char* path);
bool remove_file(const char* path);
bool rename_file(const char* from, const char* to);
bool make_folder(const char* path, unsigned permissions = 0777);
// True when another writer holds the file's lock.
bool file_locked_for_writing(const char* path);
// A folder that is ours alone: creates it (0700) when missing; false when it
// is a link, not a folder, another user's, or open to others.
bool ensure_private_folder(const char* path);

// Turns "\" into "/" and, when the exact path is missing, resolves each
// component case-insensitively; components that match nothing stay as given.
// A path holding a NUL byte gives the empty path, which names nothing (its
// c_str() would name the part before the NUL).
std::string resolve_path(std::string_view path);

// Whether a name read from a content or player file can be a path: it holds
// no NUL and no other control byte, which no file name can hold where the
// content is made.
bool is_path_text(std::string_view name);

} // namespace platform
