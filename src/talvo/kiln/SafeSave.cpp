/*
 * Writes a file by filling a temporary one beside it and renaming that over the target once the
 * data is flushed and closed. Each step runs only while the earlier ones succeeded, and the first
 * failure is the one reported. The system error is cleared before each call, so that a stale code
 * from earlier work is not taken for the reason.
 */
#include "talvo/kiln/SafeSave.h"

#include "platform/posix/error.h"
#include "platform/posix/file.h"
#include "tv/Folder.h"

namespace talvo::kiln {

namespace {

// Gives "/data" for "/data/a.txt", "/" for "/a.txt" and "." for "a.txt". Only "/" counts as a
// separator, so callers resolve the path first.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void set_write_failure(WriteFailure& failure, const std::string& folder, const std::string& what) {
  // Read before anything else, since the string work below could change the thread's last error.
  const std::uint32_t code = platform::last_error();
  failure.folder = folder;
  failure.reason = code == 0 ? std::string() : platform::error_text(code);
  failure.detail = failure.reason.empty() ? what : what + " (" + failure.reason + ")";
  // Without a system error both texts are just the failed step, so detail is never left empty by a
  // step that has a text.
  if (failure.reason.empty()) failure.reason = what;
}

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
  // A write may take only part of the bytes, so the loop goes on from where the last one ended. A
  // result of zero counts as failure, otherwise the loop could spin forever. Empty input skips the
  // loop and produces an empty file.
  while (ok && done < bytes.size()) {
    platform::set_last_error(0);
    const std::int64_t wrote = platform::write_file(file, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) {
      set_write_failure(failure, folder, "cannot write " + temporary);
      ok = false;
    } else {
      done += static_cast<std::size_t>(wrote);
    }
  }
  platform::set_last_error(0);
  // The flush comes before the rename, so that the new name does not reach the disk ahead of its
  // contents.
  if (ok && !platform::sync_file(file)) {
    set_write_failure(failure, folder, "cannot flush " + temporary);
    ok = false;
  }
  platform::set_last_error(0);
  // The close stands first in the condition, so the handle is released even after a failed write
  // or flush.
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
  if (talvo::create_folders(path.c_str())) return true;
  const std::string folder = folder_of(platform::resolve_path(path));
  set_write_failure(failure, folder, "cannot create the folder " + folder);
  return false;
}

}  // namespace talvo::kiln
