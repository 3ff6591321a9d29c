#include "talvo/kiln/SafeSave.h"

#include "platform/posix/error.h"
#include "platform/posix/file.h"

namespace talvo::kiln {

namespace {

std::string system_reason(const std::string& what) {
  const std::string text = platform::error_text(platform::last_error());
  return text.empty() ? what : what + " (" + text + ")";
}

}  // namespace

bool save_file_replacing(const std::string& path, std::string_view bytes, std::string& error) {
  const std::string target = platform::resolve_path(path);
  const std::string temporary = target + ".tmp";
  const platform::file_handle file = platform::open_file(
      temporary.c_str(),
      {.write = true, .create = true, .truncate = true, .lock_for_writing = false});
  if (file == platform::invalid_file) {
    error = system_reason("cannot create " + temporary);
    return false;
  }
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const std::int64_t wrote = platform::write_file(file, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) {
      error = system_reason("cannot write " + temporary);
      ok = false;
    } else {
      done += static_cast<std::size_t>(wrote);
    }
  }
  if (ok && !platform::sync_file(file)) {
    error = system_reason("cannot flush " + temporary);
    ok = false;
  }
  if (!platform::close_file(file) && ok) {
    error = system_reason("cannot close " + temporary);
    ok = false;
  }
  if (ok && !platform::rename_file(temporary.c_str(), target.c_str())) {
    error = system_reason("cannot replace " + target);
    ok = false;
  }
  if (!ok) platform::remove_file(temporary.c_str());
  return ok;
}

}  // namespace talvo::kiln
