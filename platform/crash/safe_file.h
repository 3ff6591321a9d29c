#pragma once
// File operations a signal handler may use: plain system calls, paths as
// zero-terminated texts, no allocation.

namespace platform::crash {

// Creates or empties a file for writing; its descriptor, or -1.
int create_file(const char* path);
// Closes a descriptor; false when the last writes could not be completed.
bool close_file(int fd);
// Creates the folders above a file path ("a/b/c.txt" makes "a" and "a/b");
// the text is changed and restored on the way.
void make_parent_folders(char* path);
bool file_exists(const char* path);
bool remove_file(const char* path);
bool rename_file(const char* from, const char* to);

} // namespace platform::crash
