#pragma once

// An object input stream over a file in the mounted pak archives or on the
// disk. The buffer keeps no data of its own: every block read and every
// seek goes to the file, and a block is read whole or not at all.

#include <streambuf>
#include <string>
#include <string_view>

#include "talvo/io/Stream.h"

struct PakFile;

namespace talvo::kiln {

class PakIFStreamBuf : public std::streambuf {
 public:
  PakIFStreamBuf() = default;
  // Does not close the file (the stream does).
  ~PakIFStreamBuf() override = default;
  PakIFStreamBuf(const PakIFStreamBuf&) = delete;
  PakIFStreamBuf& operator=(const PakIFStreamBuf&) = delete;

  PakFile* file() const noexcept { return file_; }
  void set_file(PakFile* file) noexcept { file_ = file; }

 protected:
  // Single characters are never read: always the end.
  int_type underflow() override;
  // n bytes, or 0 when fewer than n are left.
  std::streamsize xsgetn(char_type* destination, std::streamsize n) override;
  // Moves by the offset's low 32 bits and returns the position the file
  // tells afterwards.
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                   std::ios_base::openmode mode) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
  std::streambuf* setbuf(char_type*, std::streamsize) override { return this; }
  int sync() override { return 0; }
  void imbue(const std::locale&) override {}

 private:
  PakFile* file_ = nullptr;
};

class PakIFStream : public io::IStream {
 public:
  // Opens the file (archives first, then the disk) and reads the stream
  // header. A file found nowhere leaves the stream closed, as does a path
  // holding a NUL byte.
  explicit PakIFStream(std::string_view path);
  ~PakIFStream() override;
  PakIFStream(const PakIFStream&) = delete;
  PakIFStream& operator=(const PakIFStream&) = delete;

  bool is_open() const noexcept { return buffer_.file() != nullptr; }
  void close();

 private:
  void open(std::string_view path);

  PakIFStreamBuf buffer_;
};

}  // namespace talvo::kiln
