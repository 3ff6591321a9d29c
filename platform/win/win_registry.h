#pragma once
// Registry values kept in a small file of our own: values under a root, a
// key path ("SOFTWARE\Studio\Product", components separated by "\") and a
// value name, each with a type and its bytes. Key paths and value names
// compare without regard to ASCII case.
//
// The file ("kiln/registry.txt" in the user-data folder unless another is
// set) is text: a first line "kiln registry 1", then one value per line,
// five fields separated by tabs: the root (8 hex digits), the key path, the
// value name (bytes below 0x21, 0x7F and '%' written as %XX), the type
// (decimal) and the data (hex digits). Lines that do not read are skipped.
// Every change rewrites the file through a temporary file, so a reader
// never sees half of one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::uint32_t HKEY_CURRENT_USER = 0x80000001u;
inline constexpr std::uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

// Largest value the file keeps, in bytes.
inline constexpr std::uint32_t registry_value_max = 1u << 20;

struct registry_value {
    std::uint32_t root = HKEY_CURRENT_USER;
    std::string key;
    std::string name;
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> data;
};

// The registry file; an empty path goes back to the default.
std::string registry_file();
void set_registry_file(const std::string& path);

// Writes (or replaces) a value; false when the file cannot be written or
// the value is larger than registry_value_max.
bool registry_set_value(std::uint32_t root, std::string_view key, std::string_view name, std::uint32_t type,
                        const void* data, std::uint32_t length);

// Reads a value: its type, and up to length bytes into data (data may be
// null to ask for the size). length becomes the value's size. False when
// the value does not exist or does not fit (length then says what fits).
bool registry_query_value(std::uint32_t root, std::string_view key, std::string_view name, std::uint32_t& type, void* data,
                          std::uint32_t& length);

// The whole value (its key and name as stored); false when it does not
// exist.
bool registry_get_value(std::uint32_t root, std::string_view key, std::string_view name, registry_value& out);

// Whether any value lies under the key (or below it).
bool registry_key_exists(std::uint32_t root, std::string_view key);

// String values of the current user (HKEY_CURRENT_USER, type REG_SZ); the
// empty name is a key's default value. False when the value is missing, is
// not a string or the file cannot be read or written.
bool registry_read_string(std::string_view key, std::string_view name, std::string& out);
bool registry_write_string(std::string_view key, std::string_view name, std::string_view text);

// The file the values live in (registry_file()).
std::string registry_file_path();

// The file's text and back. Reading keeps the last of values that repeat.
std::vector<registry_value> parse_registry(std::string_view text);
std::string format_registry(const std::vector<registry_value>& values);

} // namespace platform
