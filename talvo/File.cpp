/*
 * Reads, writes and seeks system files through File, and finds a folder in which a file can be
 * opened or replaced. AbstractFile's public calls go to virtual do_ methods, and a nonzero mode_
 * marks an open file: it is set once a handle was taken and cleared by close. Failures travel
 * through the thread's last error into error_ and the log, so that error is saved and restored
 * around calls that could change it. save_file_replacing uses platform handles directly, while
 * open_in_writable_folder offers one File to several folders in turn.
 */
#include "talvo/File.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/posix/error.h"
#include "platform/posix/file.h"
#include "platform/posix/folders.h"
#include "platform/posix/process.h"
#include "talvo/Folder.h"
#include "talvo/Log.h"
#include "writable_folder.h"

namespace talvo {
namespace {

constexpr std::size_t error_text_size = 4096;

std::uint32_t current_error() {
  const std::uint32_t code = platform::last_error();
  return code != 0 ? code : EIO;
}

// Writes "<before><name><after><error text>" on the "talvo.io" channel of
// the severity. The thread's last error stays the failure's code.
void log_failure(int severity, std::int32_t level, const char* before, const char* name,
                 const char* after, const SystemErrorInfo& error) {
  {
    // The inner braces end the entry before the last error is set, so nothing done while logging
    // can replace the failure's code.
    LogEntry entry = log_io_channel(severity).open_entry(level);
    if (entry.stream) {
      char text[error_text_size];
      error.format(text, sizeof text);
      *entry.stream << before << (name ? name : "") << after << text << std::endl;
    }
  }
  platform::set_last_error(error.code);
}

// Returns the length without the terminator, for which the size test keeps room: with size 260 a
// path of 259 characters is copied, while one of 260 gives 0 and an empty string. A null buffer or
// size 0 is left untouched.
std::size_t copy_path(const std::string& path, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  if (path.empty() || path.size() >= size) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, path.data(), path.size());
  buffer[path.size()] = '\0';
  return path.size();
}

// Takes the lowest digit first and puts each one at the front: 101 % 36 is 29, 't', then 2
// remains, so 101 gives "2t". The do loop runs once even for 0, which gives "0".
std::string base36(unsigned number) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text;
  do {
    text.insert(text.begin(), digits[number % 36]);
    number /= 36;
  } while (number != 0);
  return text;
}

}  // namespace

int to_open_mode(std::ios_base::openmode mode) noexcept {
  int bits = 0;
  if (mode & std::ios_base::in) bits |= open_read;
  if (mode & std::ios_base::out) bits |= open_write;
  if (mode & std::ios_base::ate) bits |= open_at_end;
  if (mode & std::ios_base::app) bits |= open_append;
  if (mode & std::ios_base::trunc) bits |= open_truncate;
  if (mode & std::ios_base::binary) bits |= open_binary;
  return bits;
}

unsigned page_size() noexcept {
  static const unsigned size = [] {
    const unsigned system = platform::system_page_size();
    return system != 0 ? system : 4096u;
  }();
  return size;
}

// ---------------------------------------------------------------------------

AbstractFile::AbstractFile() noexcept { page_size(); }

AbstractFile::~AbstractFile() = default;

// mode_ is stored last because do_open must still see zero: File::open_ refuses an object whose
// mode_ is set.
bool AbstractFile::open(const char* name, int mode) {
  if (!do_open(name, mode)) return false;
  mode_ = mode;
  return true;
}

// do_close runs while mode_ is still set, since File::do_close does nothing at zero. Closing a
// second time returns false.
bool AbstractFile::close() {
  if (mode_ == 0) return false;
  const bool closed = do_close();
  // The handle is gone either way; a failed close must not leave the object
  // looking open.
  mode_ = 0;
  return closed;
}

std::int64_t AbstractFile::file_bytes(const char* first, const char* last) const noexcept {
  if (!first || !last || last < first) return 0;
  std::int64_t count = last - first;
  if (!(mode_ & open_binary)) {
    for (const char* p = first; p != last; ++p)
      if (*p == '\n') ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------

File::File() : error_(std::make_unique<SystemErrorInfo>(0)) { error_->code = 0; }

// close has to be called here: in the base destructor the virtual do_close would no longer reach
// File.
File::~File() { close(); }

bool File::open(const char* name, int mode, unsigned attributes) {
  if (!open_(name, mode, attributes)) return false;
  mode_ = mode;
  return true;
}

bool File::do_open(const char* name, int mode) { return open_(name, mode, attribute_normal); }

bool File::open_(const char* name, int mode, unsigned attributes) {
  if (mode_ != 0) return false;

  platform::file_open_options options;
  // The position and binary bits don't choose a case, so they are masked out first. Combinations
  // not listed, such as open_read | open_append or open_append alone, return false with no error
  // recorded or logged.
  switch (mode & ~(open_at_end | open_binary)) {
    case open_read:
      options.read = true;
      break;
    case open_write:
    case open_write | open_append:
      options.write = options.create = true;
      options.append = (mode & open_append) != 0;
      break;
    case open_read | open_write:
      options.read = options.write = options.create = true;
      break;
    case open_write | open_truncate:
      options.write = options.create = options.truncate = true;
      break;
    case open_read | open_write | open_truncate:
      options.read = options.write = options.create = options.truncate = true;
      break;
    default:
      return false;
  }
  options.private_file = (attributes & attribute_private) != 0;

  platform::file_handle handle = platform::invalid_file;
  if (!name) {
    platform::set_last_error(EINVAL);
  } else {
    handle = platform::open_file(platform::resolve_path(name).c_str(), options);
    if (handle != platform::invalid_file && (mode & open_at_end) &&
        platform::seek_file(handle, 0, seek_end) < 0) {
      // The seek's error is saved because closing the handle may overwrite it. handle is then
      // reset so that the failure path below is taken.
      const std::uint32_t code = current_error();
      platform::close_file(handle);
      platform::set_last_error(code);
      handle = platform::invalid_file;
    }
  }
  if (handle == platform::invalid_file) {
    error_->set_code(current_error());
    if (mode & open_read)
      log_failure(log_warning_severity, 1, "'", name, "' open failed: ", *error_);
    else
      log_failure(log_error_severity, 0, "'", name, "' open failed: ", *error_);
    return false;
  }

  handle_ = handle;
  owned_ = true;
  if (LogEntry entry = log_io_channel(log_info_severity).open_entry(5); entry.stream)
    *entry.stream << "'" << name << "' file opened." << std::endl;
  return true;
}

// The mode is taken as given. It needs to be nonzero, since zero means closed, and its binary and
// append bits steer later reads and writes.
bool File::attach(Handle handle, int mode) {
  if (mode_ != 0 || !platform::is_valid_file(handle)) return false;
  handle_ = handle;
  owned_ = false;
  mode_ = mode;
  return true;
}

// A borrowed handle is just forgotten and counts as closed without error. handle_ is dropped even
// when close_file fails, so it can't be closed a second time.
bool File::do_close() {
  if (mode_ == 0) return false;
  bool closed = true;
  if (owned_) {
    closed = platform::close_file(handle_);
    if (!closed) error_->set_code(current_error());
  }
  handle_ = invalid_handle;
  owned_ = false;
  return closed;
}

std::uint64_t File::do_size() {
  const std::int64_t size = platform::file_size(handle_);
  return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

bool File::do_flush() {
  if (mode_ == 0) return false;
  if (platform::sync_file(handle_)) return true;
  fail_("flush failed: ");
  return false;
}

void File::fail_(const char* what) {
  error_->set_code(current_error());
  log_failure(log_error_severity, 0, what, nullptr, "", *error_);
}

std::size_t File::do_read(void* buffer, std::size_t count) {
  // A read whose only byte was a dropped carriage return reads on, so that
  // 0 still means the end of the text.
  for (;;) {
    bool end_of_text = false;
    // A text read of one byte can meet the '\r' of a "\r\n" pair: read_once_ then returns 0 with
    // end_of_text false, and the second round delivers the '\n'.
    const std::size_t delivered = read_once_(buffer, count, end_of_text);
    if (delivered != 0 || end_of_text) return delivered;
  }
}

std::size_t File::read_once_(void* buffer, std::size_t count, bool& end_of_text) {
  const std::int64_t got = platform::read_file(handle_, buffer, count);
  // Preset for the early returns: an error, the end of the file, a zero count and a binary read
  // must all stop the loop in do_read.
  end_of_text = true;
  if (got < 0) {
    fail_("reading failed: ");
    return 0;
  }
  const std::size_t n = static_cast<std::size_t>(got);
  if ((mode_ & open_binary) || n == 0 || count == 0) return n;

  char* bytes = static_cast<char*>(buffer);
  std::size_t out = 0;
  end_of_text = false;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    // If n is 10 and this byte sits at i = 4, the handle moves back 6, which leaves it on the byte
    // itself.
    if (c == 26) {
      // Ctrl-Z ends the text; the next read starts at it again.
      platform::seek_file(handle_, -static_cast<std::int64_t>(n - i), seek_current);
      end_of_text = true;
      break;
    }
    if (c == '\r') {
      if (i + 1 < n) {
        if (bytes[i + 1] == '\n') continue;
      } else {
        // The pair may be split across two reads, so one byte is read ahead and the handle put
        // back. At the end of the file next stays a space and the '\r' is kept.
        char next = ' ';
        if (platform::read_file(handle_, &next, 1) == 1)
          platform::seek_file(handle_, -1, seek_current);
        if (next == '\n') continue;
      }
    }
    // Compacts in place: out is at most i, so no byte is overwritten before it was examined.
    bytes[out++] = c;
  }
  return out;
}

// Loops because write_file may take fewer bytes than asked. A result below count tells the caller
// that writing failed part of the way.
std::size_t File::do_write(const void* data, std::size_t count) {
  const char* bytes = static_cast<const char*>(data);
  std::size_t written = 0;
  while (written < count) {
    if (mode_ & open_append) platform::seek_file(handle_, 0, seek_end);
    const std::int64_t n = platform::write_file(handle_, bytes + written, count - written);
    if (n <= 0) {
      // A write of 0 bytes may set no error of its own, and trying again could loop without end,
      // so it is reported as a full device.
      if (n == 0) platform::set_last_error(ENOSPC);
      fail_("writing failed: ");
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  return written;
}

std::int64_t File::do_seek(std::int64_t offset, int origin) {
  switch (origin) {
    case seek_begin:
      if (offset < 0) return -1;
      break;
    case seek_current:
      break;
    // For a 100-byte file -100 is the lowest offset accepted; -101 would land before the start.
    case seek_end: {
      const std::int64_t size = platform::file_size(handle_);
      if (size < 0 || offset < -size) return -1;
      break;
    }
    default:
      return -1;
  }
  return platform::seek_file(handle_, offset, origin);
}

// ---------------------------------------------------------------------------

bool file_exists(const char* path) {
  return path && *path && platform::path_exists(platform::resolve_path(path).c_str());
}

// The views point into the argument's characters, which must outlive the result. "a/b.tar.gz"
// gives folder "a", name "b.tar" and extension ".gz"; ".rc" gives an empty name and the extension
// ".rc".
PathParts split_path(std::string_view path) {
  PathParts parts;
  const std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string_view::npos) {
    parts.folder = path.substr(0, separator);
    parts.name = path.substr(separator + 1);
  } else {
    parts.name = path;
  }
  const std::size_t dot = parts.name.find_last_of(".\\/");
  if (dot != std::string_view::npos && parts.name[dot] == '.') {
    parts.extension = parts.name.substr(dot);
    parts.name = parts.name.substr(0, dot);
  }
  return parts;
}

std::string module_file_name() { return platform::executable_path(); }

std::size_t module_file_name(char* buffer, std::size_t size) {
  return copy_path(module_file_name(), buffer, size);
}

std::string temp_folder() { return platform::temp_folder(); }

std::size_t temp_folder(char* buffer, std::size_t size) {
  return copy_path(temp_folder(), buffer, size);
}

namespace {

// Tries one folder with the same file, name and mode each time. It holds a reference and views, so
// it must not outlive the File and the path it was built from.
struct FolderAttempt {
  File& file;
  std::string_view name;
  std::string_view extension;
  int mode;

  bool operator()(const std::string& folder, unsigned attributes) const {
    std::string base = folder;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '/';
    base += name;
    const std::string full = base + std::string(extension);

    // Moves an existing "log.txt" aside to "log.prev.txt" before the open. The write bit is enough
    // for this, also together with open_append.
    if (mode & (open_write | open_truncate)) {
      const std::string resolved = platform::resolve_path(full);
      if (platform::path_exists(resolved.c_str())) {
        const std::string backup = platform::resolve_path(base + ".prev" + std::string(extension));
        // A file in use by another writer stays where it is (numbered names follow).
        if (!platform::file_locked_for_writing(resolved.c_str()) &&
            !platform::file_locked_for_writing(backup.c_str())) {
          platform::remove_file(backup.c_str());
          platform::rename_file(resolved.c_str(), backup.c_str());
        }
      }
    }
    if (file.open(full.c_str(), mode, attributes)) return true;
    // A numbered name would be another file, so an open with the read bit ends here.
    if (mode & open_read) return false;

    // Runs from "log_1.txt" to "log_2t.txt"; the limit ends the tries when the folder itself
    // refuses new files.
    for (unsigned number = 1; number <= 101; ++number) {
      if (number > 1) {
        if (LogEntry entry = log_info.open_entry(); entry.stream)
          *entry.stream << "can't create unique file, trying again" << std::endl;
      }
      const std::string numbered = base + "_" + base36(number) + std::string(extension);
      if (file.open(numbered.c_str(), mode, attributes)) return true;
    }
    return false;
  }
};

}  // namespace

namespace {

// Looks for '/' alone, so callers pass a resolved path. "/a/b" gives "/a", "/b" gives "/" and "b"
// gives ".".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// The last error is read first, before the string work can change it. When there is no code or no
// text for it, `what` serves as both detail and reason.
void set_write_failure(WriteFailure& failure, const std::string& folder, const std::string& what) {
  const std::uint32_t code = platform::last_error();
  failure.folder = folder;
  failure.reason = code == 0 ? std::string() : platform::error_text(code);
  failure.detail = failure.reason.empty() ? what : what + " (" + failure.reason + ")";
  if (failure.reason.empty()) failure.reason = what;
}

// The rename is the one step that touches the target, and it comes after the bytes were written,
// synced and the file closed. Setting the last error to 0 before each step keeps a stale code out
// of the reported reason.
bool save_file_replacing(const std::string& path, std::string_view bytes, WriteFailure& failure) {
  const std::string target = platform::resolve_path(path);
  const std::string folder = folder_of(target);
  const std::string temporary = target + ".tmp";
  platform::set_last_error(0);
  const platform::file_handle file = platform::open_file(
      temporary.c_str(),
      {.write = true, .create = true, .truncate = true, .lock_for_writing = false});
  if (file == platform::invalid_file) {
    set_write_failure(failure, folder, "cannot create " + temporary);
    return false;
  }
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    platform::set_last_error(0);
    const std::int64_t wrote = platform::write_file(file, bytes.data() + done, bytes.size() - done);
    // Zero counts as failure too, as the loop would otherwise make no progress.
    if (wrote <= 0) {
      set_write_failure(failure, folder, "cannot write " + temporary);
      ok = false;
    } else {
      done += static_cast<std::size_t>(wrote);
    }
  }
  platform::set_last_error(0);
  // Syncing before the rename keeps the target's name from pointing at bytes that haven't reached
  // the disk.
  if (ok && !platform::sync_file(file)) {
    set_write_failure(failure, folder, "cannot flush " + temporary);
    ok = false;
  }
  platform::set_last_error(0);
  // The file is closed even after a failure, but the test of ok keeps the first failure's text.
  if (!platform::close_file(file) && ok) {
    set_write_failure(failure, folder, "cannot close " + temporary);
    ok = false;
  }
  platform::set_last_error(0);
  if (ok && !platform::rename_file(temporary.c_str(), target.c_str())) {
    set_write_failure(failure, folder, "cannot replace " + target);
    ok = false;
  }
  if (!ok) platform::remove_file(temporary.c_str());
  return ok;
}

bool save_file_replacing(const std::string& path, std::string_view bytes, std::string& error) {
  WriteFailure failure;
  if (save_file_replacing(path, bytes, failure)) return true;
  error = failure.detail;
  return false;
}

bool create_folders_for(const std::string& path, WriteFailure& failure) {
  platform::set_last_error(0);
  if (create_folders(path.c_str())) return true;
  // Resolving the path looks at folders that are not there and so sets the
  // error of its own: the reason is the failed creation's.
  const std::uint32_t code = platform::last_error();
  const std::string folder = folder_of(platform::resolve_path(path));
  platform::set_last_error(code);
  set_write_failure(failure, folder, "cannot create the folder " + folder);
  return false;
}

// With the read bit a single folder is tried: the path's own, or for a bare name the executable's.
// program_folders false leaves out the executable, temporary and current folders, so writing
// "x/log.txt" then tries "x" and after it the application data.
bool detail::open_in_writable_folder(File& file, const char* path, int mode, bool program_folders) {
  if (file.is_open() || !path) return false;
  const PathParts parts = split_path(path);
  const FolderAttempt attempt{file, parts.name, parts.extension, mode};
  const bool reading = (mode & open_read) != 0;

  if (!parts.folder.empty()) {
    if (attempt(std::string(parts.folder), File::attribute_normal)) return true;
    if (reading) return false;
  }
  const std::string executable = program_folders ? module_file_name() : std::string();
  const std::size_t separator = executable.find_last_of("\\/");
  if (separator != std::string::npos) {
    if (attempt(executable.substr(0, separator + 1), File::attribute_normal)) return true;
  }
  // Reading looks into one folder only, also when the executable is unknown.
  if (reading) return false;

  const std::string app_data = platform::app_data_folder();
  if (!app_data.empty()) {
    const std::string folder = app_data + "/" + std::string(parts.name);
    // The result of make_folder isn't needed: the second is_folder check decides, so a folder that
    // another process made meanwhile also counts.
    if (!platform::is_folder(folder.c_str())) platform::make_folder(folder.c_str());
    if (platform::is_folder(folder.c_str()) && attempt(folder, File::attribute_normal)) return true;
  }

  // The temporary folder is shared: use a folder of our own and refuse links
  // and other users' files in it. A file kept for the user is not put there:
  // every run of the user would share it.
  const std::string temp = program_folders ? temp_folder() : std::string();
  if (!temp.empty()) {
    // temp_folder ends with a separator, so none is added before the name.
    const std::string folder = temp + "talvo-" + std::to_string(platform::user_id());
    if (platform::ensure_private_folder(folder.c_str()) && attempt(folder, File::attribute_private))
      return true;
  }

  return program_folders && attempt("./", File::attribute_normal);
}

bool open_in_writable_folder(File& file, const char* path, int mode) {
  return detail::open_in_writable_folder(file, path, mode, true);
}

}  // namespace talvo
