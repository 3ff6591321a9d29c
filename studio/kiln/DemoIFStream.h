#pragma once

// An object input stream for files whose bytes a recorded run must see
// again on replay (profiles, saved games, high scores). Outside recording
// and replay it reads the file. While recording it reads the file and keeps
// every byte handed out in the recording's file store; while replaying it
// leaves the disk alone and hands out the stored bytes. Streams take the
// store's slots "any_file" + counter in the order they are opened.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <streambuf>
#include <vector>

#include "talvo/io/Stream.h"

namespace talvo::kiln {

class DemoIFStreamBuf : public std::streambuf {
 public:
  DemoIFStreamBuf() = default;
  ~DemoIFStreamBuf() override;
  DemoIFStreamBuf(const DemoIFStreamBuf&) = delete;
  DemoIFStreamBuf& operator=(const DemoIFStreamBuf&) = delete;

  // Opens the file unless replaying and takes the next store slot while
  // recording or replaying.
  void open(const char* path);
  void close();
  bool is_open() const noexcept;

  // The store slot, null outside recording and replay.
  const std::vector<std::uint8_t>* data() const noexcept { return data_; }

 protected:
  int_type underflow() override { return traits_type::eof(); }
  // n bytes, or 0 when fewer than n are left (a replay hands out the rest).
  std::streamsize xsgetn(char_type* destination, std::streamsize n) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                   std::ios_base::openmode mode) override;
  // The object stream moves to absolute places with this one.
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

 private:
  std::FILE* file_ = nullptr;
  std::vector<std::uint8_t>* data_ = nullptr;
  std::int64_t position_ = 0;
  bool replaying_ = false;
};

class DemoIFStream : public io::IStream {
 public:
  // Opens the path and, when open, reads and checks the stream header. A
  // missing file leaves the stream closed without an error.
  explicit DemoIFStream(const char* path);
  ~DemoIFStream() override;
  DemoIFStream(const DemoIFStream&) = delete;
  DemoIFStream& operator=(const DemoIFStream&) = delete;

  // While replaying, whether the store has the slot; otherwise whether the
  // file is open.
  bool is_open() const noexcept { return buffer_.is_open(); }
  void close() { buffer_.close(); }

 private:
  DemoIFStreamBuf buffer_;
};

// Whether a recorded run is being played back: writers of player data then
// write nothing.
bool replaying_recorded_input();

// A yes-or-no question about player data on the disk (does a saved game
// exist?) that a recorded run must get the same answer to on replay: while
// recording, the probe's answer is kept in the next slot of the
// recording's file store; while replaying, the slot's answer comes back and
// the probe is not asked (the disk then holds what the recording left, not
// what it found). Otherwise the probe answers.
bool recorded_answer(const std::function<bool()>& probe);

}  // namespace talvo::kiln
