#pragma once

// Character stream buffers over talvo files and the object file streams.
//
// The buffer passes characters through unchanged (one byte per character):
// a put area while writing, a read-ahead get area while reading, at most one
// of the two at a time. Switching between reading and writing takes a
// positioning call, which flushes. In a file opened to be written alone, in
// binary and not appending, telling the position while writing and moving to
// a place the put area holds stay in the buffer (the bytes reach the file as
// they would have); any other positioning while writing flushes the put area
// first.

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>

#include "talvo/File.h"
#include "talvo/io/Stream.h"

namespace talvo::io {

class BasicFileBuf : public StreamBufEx {
 public:
  // The putback area holds this many characters.
  static constexpr int putback_size = 8;

  BasicFileBuf() noexcept;
  ~BasicFileBuf() override;
  BasicFileBuf(const BasicFileBuf&) = delete;
  BasicFileBuf& operator=(const BasicFileBuf&) = delete;

  // Works on the file (not owned) from now on; a null name is empty.
  void attach(AbstractFile* file, const char* name);
  bool is_open() const noexcept { return file_ && file_->mode() != 0; }
  // Flushes, closes the file and clears every area and flag; null when the
  // file was not open or the flush or the close failed.
  BasicFileBuf* close();

  const ErrorInfo* error_info() const override;
  std::string buffer_name() const override { return name_; }

  AbstractFile* file() const noexcept { return file_; }
  bool reading() const noexcept { return reading_; }
  bool writing() const noexcept { return writing_; }
  bool failed() const noexcept { return failed_; }

 protected:
  int_type overflow(int_type c) override;
  int_type pbackfail(int_type c) override;
  std::streamsize showmanyc() override;
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  std::streambuf* setbuf(char* buffer, std::streamsize size) override;
  int sync() override;
  void imbue(const std::locale& locale) override;

  // Drops the file's state from the buffer (after its file was opened anew).
  void forget_file_state_() noexcept;

 private:
  bool allocate_();
  bool flush_put_();
  void drop_putback_() noexcept;
  void leave_modes_() noexcept;
  bool prepare_positioning_();
  // The end of the bytes written into the put area.
  char* written_end_() const;
  // Whether positions can be told and moved inside the put area.
  bool put_area_positions_() const;
  // Moves the put position to a file position inside the put area's bytes;
  // false when it lies outside.
  bool move_in_put_area_(std::int64_t target);
  std::int64_t file_position_();
  std::int64_t move_file_(std::int64_t offset, int origin);

  AbstractFile* file_ = nullptr;
  std::string name_;

  bool owns_buffer_ = false;
  bool reading_ = false;
  bool writing_ = false;
  bool failed_ = false;
  bool putback_active_ = false;

  char* buffer_ = nullptr;  // the character buffer: the put area while writing
  // The furthest byte written before the put position moved back, or null.
  char* put_high_ = nullptr;
  std::size_t buffer_size_ = 0;
  std::unique_ptr<char[]> read_ahead_;  // the get area while reading
  std::size_t read_ahead_size_ = 0;

  char* saved_back_ = nullptr;  // the get area while the putback area is in use
  char* saved_next_ = nullptr;
  char* saved_end_ = nullptr;
  char putback_[putback_size] = {};

  // The file's position as last seen; -1 when it must be asked for.
  std::int64_t file_pos_ = -1;
};

class FileBuf : public BasicFileBuf {
 public:
  FileBuf();
  // Takes an open handle without owning it.
  FileBuf(File::Handle handle, int mode);
  ~FileBuf() override;

  // Opens the file (talvo open-mode bits); null on failure.
  FileBuf* open(const char* path, int mode);

  File& file_object() noexcept { return own_file_; }

 private:
  File own_file_;
};

class FStreamMixin {
 public:
  FileBuf& rdbuf() noexcept { return file_buffer_; }
  bool is_open() const noexcept { return file_buffer_.is_open(); }

 protected:
  FileBuf file_buffer_;
};

// Object output stream over a file. The system opens with mode 0x12 (write,
// truncate) and mask 0xD.
class OFStream : public OStream, public FStreamMixin {
 public:
  // Attached to its own buffer, not open.
  OFStream();
  OFStream(const char* path, int mode = open_write | open_truncate, unsigned mask = 0);
  ~OFStream() override;

  // Opens with mode | write | binary and writes the header unless the flags
  // have no_header. A failed open sets badbit and throws when the mask asks.
  void open(const char* path, int mode = open_write | open_truncate, unsigned mask = 0);
  // Closes the buffer and resets the stream; a failed flush or close sets
  // badbit (with the mask test) and gives false.
  bool close();
};

// Object input stream over a file.
class IFStream : public IStream, public FStreamMixin {
 public:
  IFStream();
  IFStream(const char* path, int mode = open_read, unsigned mask = 0);
  ~IFStream() override;

  // Opens with mode | read | binary and reads the header unless the flags
  // have no_header.
  void open(const char* path, int mode = open_read, unsigned mask = 0);
  bool close();
};

}  // namespace talvo::io
