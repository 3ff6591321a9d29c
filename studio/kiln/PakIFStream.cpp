/*
 * Feeds an object input stream straight from a file handle, which the buffer borrows and the
 * stream opens and closes; the handle goes to the buffer before the header is read, because that
 * read runs through the buffer.
 */
#include "studio/kiln/PakIFStream.h"

#include <cstdint>

#include "framework/pak/PakFileAccess.h"

namespace talvo::kiln {

PakIFStreamBuf::int_type PakIFStreamBuf::underflow() { return traits_type::eof(); }

std::streamsize PakIFStreamBuf::xsgetn(char_type* destination, std::streamsize n) {
  if (!file_ || n <= 0) return 0;
  // Asks for one item of n bytes, so the call counts 1 or 0 and a shorter tail is reported as
  // nothing read.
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
    // Cleared first, so a second close, such as the destructor's, finds nothing to close.
    buffer_.set_file(nullptr);
    Kiln::ClosePakOrDiskFile(file);
  }
}

}  // namespace talvo::kiln
