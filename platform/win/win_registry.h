#pragma once
// String values of the current user's registry (HKEY_CURRENT_USER), kept in
// a small text file of our own in the user-data folder ("registry.txt").
// Key paths use "\"; keys and value names compare without regard to ASCII
// case; the empty name is a key's default value. Safe to call from any
// thread.

#include <string>
#include <string_view>

namespace platform {

// False when the value is missing or the file cannot be read.
bool registry_read_string(std::string_view key, std::string_view name, std::string& out);
// Creates the key as needed; false when the file cannot be written.
bool registry_write_string(std::string_view key, std::string_view name, std::string_view text);

// The file the values live in.
std::string registry_file_path();

} // namespace platform
