#pragma once

// Saving a whole file without ever leaving a truncated one behind.

#include <string>
#include <string_view>

namespace talvo::kiln {

// Why a file was not written: the folder it was to go into, the system's
// text for the call that failed ("No space left on device") and the whole
// story for the log ("cannot write <file> (<reason>)").
struct WriteFailure {
  std::string folder;
  std::string reason;
  std::string detail;

  bool failed() const { return !detail.empty(); }
};

// Fills the failure from the calling thread's last system error; `what`
// says which step failed ("cannot create <file>").
void set_write_failure(WriteFailure& failure, const std::string& folder, const std::string& what);

// Writes the bytes into a temporary file beside the target, flushes it to
// the disk and renames it over the target. On failure the target is left as
// it was, the temporary file is removed and error holds the reason. Paths
// may use "\" as separator. Missing folders are not created.
bool save_file_replacing(const std::string& path, std::string_view bytes, WriteFailure& failure);
bool save_file_replacing(const std::string& path, std::string_view bytes, std::string& error);

// Creates the missing folders of the path (see talvo::create_folders); on
// failure says which folder and why.
bool create_folders_for(const std::string& path, WriteFailure& failure);

}  // namespace talvo::kiln
