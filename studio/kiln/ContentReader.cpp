#include "studio/kiln/ContentReader.h"

#include <exception>

#include "framework/pak/PakArchive.h"
#include "studio/kiln/PakIFStream.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"

namespace talvo::kiln {

namespace {

// Random bytes and a file cut short fail alike: a count or a size that
// the rest of the file cannot hold.
constexpr const char* stream_failure_why = "it is damaged or cut short";

// A folder of the file's name opens on the disk and reads as nothing.
bool is_folder(const std::string& path) {
  PakFindData data;
  PakFindHandle* handle = Kiln::FindFirstPakOrDisk(path, data);
  if (!handle) return false;
  const bool folder = (data.dwFileAttributes & kPakFileAttributeDirectory) != 0;
  Kiln::CloseFindPakOrDisk(handle);
  return folder;
}

void report_unreadable(const std::string& path, const StreamContentKind& kind) {
  const char* why = is_folder(path) ? "it is a folder, not a file" : stream_failure_why;
  report_left_out_file(log_error, kind.name, path, kind.sense, false,
                       std::string(kind.read_as) + " (" + why + ")");
}

}  // namespace

bool read_content_stream(const std::string& path, const StreamContentKind& kind,
                         const std::function<void(io::IStream&)>& read) {
  const HeldExceptionReports held;
  try {
    PakIFStream stream(path);
    if (!stream.is_open()) return false;
    if (stream.bad()) {
      report_unreadable(path, kind);
      return false;
    }
    stream.exceptions(io::Stream::badbit);
    read(stream);
    return true;
  } catch (const std::exception&) {
    report_unreadable(path, kind);
    return false;
  }
}

}  // namespace talvo::kiln
