#pragma once

// Saving a whole file without ever leaving a truncated one behind.

#include <string>
#include <string_view>

namespace talvo::kiln {

// Writes the bytes into a temporary file beside the target, flushes it to
// the disk and renames it over the target. On failure the target is left as
// it was, the temporary file is removed and error holds the reason. Paths
// may use "\" as separator.
bool save_file_replacing(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace talvo::kiln
