#pragma once

// Byte files and the helpers that find where a file can be opened.
// Paths are byte strings; "\" and "/" both separate folders. Nothing here
// throws: failures are reported by the results.

#include <cstddef>
#include <cstdint>
#include <ios>
#include <memory>
#include <string>
#include <string_view>

#include "talvo/Exception.h"

namespace talvo {

// Open-mode bits, with the values the Windows C++ library gives its open
// modes.
enum : int {
  open_read = 0x01,
  open_write = 0x02,
  open_at_end = 0x04,
  open_append = 0x08,
  open_truncate = 0x10,
  open_binary = 0x20,
};

// Converts std::ios_base open modes into the bits above.
int to_open_mode(std::ios_base::openmode mode) noexcept;

// Seek origins.
enum : int { seek_begin = 0, seek_current = 1, seek_end = 2 };

// The longest path the fixed path buffers hold, terminator included.
inline constexpr std::size_t max_path = 260;

// The system's memory page size (4096 when the system reports none).
unsigned page_size() noexcept;

// Interface of a byte file.
class AbstractFile {
 public:
  AbstractFile() noexcept;
  virtual ~AbstractFile();
  AbstractFile(const AbstractFile&) = delete;
  AbstractFile& operator=(const AbstractFile&) = delete;

  // Opens; on success stores the mode.
  bool open(const char* name, int mode);
  // Closes an open file. The object is closed afterwards even when the
  // system's close failed (the result is then false).
  bool close();
  std::uint64_t size() { return do_size(); }
  bool flush() { return do_flush(); }
  std::size_t read(void* buffer, std::size_t count) { return do_read(buffer, count); }
  std::size_t write(const void* data, std::size_t count) { return do_write(data, count); }
  std::int64_t seek(std::int64_t offset, int origin) { return do_seek(offset, origin); }
  const SystemErrorInfo& error_info() const { return do_error_info(); }

  // File bytes that the characters [first, last) stand for: one more per
  // line feed unless the binary bit is set.
  std::int64_t file_bytes(const char* first, const char* last) const noexcept;

  int mode() const noexcept { return mode_; }
  bool is_open() const noexcept { return mode_ != 0; }

 protected:
  virtual bool do_open(const char* name, int mode) = 0;
  virtual bool do_close() = 0;
  virtual std::uint64_t do_size() = 0;
  virtual bool do_flush() = 0;
  virtual std::size_t do_read(void* buffer, std::size_t count) = 0;
  virtual std::size_t do_write(const void* data, std::size_t count) = 0;
  virtual std::int64_t do_seek(std::int64_t offset, int origin) = 0;
  virtual const SystemErrorInfo& do_error_info() const = 0;

  int mode_ = 0;
};

// A file over a system file handle.
class File : public AbstractFile {
 public:
  using Handle = int;
  static constexpr Handle invalid_handle = -1;

  // Attributes of the internal open form.
  enum : unsigned {
    attribute_normal = 0x80,
    // Refuses symbolic links and files of other users; creates new files
    // exclusively. For shared folders such as the temporary folder.
    attribute_private = 0x10000,
  };

  File();
  ~File() override;

  // Opens with the given attributes (the virtual open uses attribute_normal).
  bool open(const char* name, int mode, unsigned attributes);
  using AbstractFile::open;

  // Takes an open handle without owning it; close leaves it open.
  bool attach(Handle handle, int mode);

  Handle handle() const noexcept { return handle_; }

 protected:
  bool do_open(const char* name, int mode) override;
  bool do_close() override;
  std::uint64_t do_size() override;
  bool do_flush() override;
  std::size_t do_read(void* buffer, std::size_t count) override;
  std::size_t do_write(const void* data, std::size_t count) override;
  std::int64_t do_seek(std::int64_t offset, int origin) override;
  const SystemErrorInfo& do_error_info() const override { return *error_; }

 private:
  bool open_(const char* name, int mode, unsigned attributes);
  std::size_t read_once_(void* buffer, std::size_t count, bool& end_of_text);
  void fail_(const char* what);

  Handle handle_ = invalid_handle;
  bool owned_ = false;
  std::unique_ptr<SystemErrorInfo> error_;
};

// True when a file or folder exists at the path.
bool file_exists(const char* path);

// A path taken apart: folder (without the last separator), name, extension
// (with its dot).
struct PathParts {
  std::string_view folder;
  std::string_view name;
  std::string_view extension;
};
PathParts split_path(std::string_view path);

// The executable's full file name, or empty when unknown.
std::string module_file_name();
// The same into a buffer of size characters; 0 (and an empty buffer) when
// unknown or when it does not fit.
std::size_t module_file_name(char* buffer, std::size_t size = max_path);

// The temporary folder, ending with a separator.
std::string temp_folder();
std::size_t temp_folder(char* buffer, std::size_t size = max_path);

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

// Saves a whole file: writes the bytes into a temporary file beside the
// target (the target's name + ".tmp"), flushes it to the disk and renames it
// over the target, so the target holds either its old bytes or all the new
// ones. On failure the target is left as it was, the temporary file is
// removed and the failure (or error) holds the reason. Paths may use "\" as
// separator. Missing folders are not created.
bool save_file_replacing(const std::string& path, std::string_view bytes, WriteFailure& failure);
bool save_file_replacing(const std::string& path, std::string_view bytes, std::string& error);

// Creates the missing folders of the path (see create_folders); on failure
// says which folder and why.
bool create_folders_for(const std::string& path, WriteFailure& failure);

// Opens the file in the first folder that works: the path's own folder, the
// executable's folder (reading stops there), a folder in the application-data
// folder, a private folder in the temporary folder, the current folder. An
// existing file written over is kept under ".prev"; a locked file falls back
// to numbered names.
bool open_in_writable_folder(File& file, const char* path, int mode);

}  // namespace talvo
