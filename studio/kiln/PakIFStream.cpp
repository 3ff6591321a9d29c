#include "studio/kiln/PakIFStream.h"

#include <cstdint>
#include <exception>

#include "framework/pak/PakFileAccess.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"

namespace talvo::kiln {

PakIFStreamBuf::int_type PakIFStreamBuf::underflow() { return traits_type::eof(); }

std::streamsize PakIFStreamBuf::xsgetn(char_type* destination, std::streamsize n) {
  if (!file_ || n <= 0) return 0;
  return Kiln::ReadPakOrDisk(destination, static_cast<std::size_t>(n), 1, file_) == 1 ? n : 0;
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                 std::ios_base::openmode) {
  if (!file_) return pos_type(off_type(-1));
  const int origin = direction == std::ios_base::beg ? 0 : direction == std::ios_base::cur ? 1 : 2;
  Kiln::SeekPakOrDisk(file_, static_cast<std::int32_t>(offset), origin);
  return pos_type(off_type(Kiln::TellPakOrDisk(file_)));
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekpos(pos_type position, std::ios_base::openmode mode) {
  return seekoff(off_type(position), std::ios_base::beg, mode);
}

PakIFStream::PakIFStream(std::string_view path) {
  attach(&buffer_, nullptr);
  open(path);
}

PakIFStream::~PakIFStream() { close(); }

void PakIFStream::open(std::string_view path) {
  PakFile* file = Kiln::OpenPakOrDiskFile(std::string(path), "rb");
  if (!file) return;
  buffer_.set_file(file);
  read_header();
}

void PakIFStream::close() {
  if (PakFile* file = buffer_.file()) {
    buffer_.set_file(nullptr);
    Kiln::ClosePakOrDiskFile(file);
  }
}

namespace {

// Random bytes and a file cut short fail alike: a count or a size that
// the rest of the file cannot hold.
constexpr const char* stream_failure_why = "it is damaged or cut short";

void report_unreadable(const std::string& path, const StreamContentKind& kind) {
  report_left_out_file(log_error, kind.name, path, kind.sense, false,
                       std::string(kind.read_as) + " (" + stream_failure_why + ")");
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
