/*
 * Feeds an object stream from a disk file or from bytes kept in the application's demo store. open
 * picks the source once, and reads and seeks then follow which of file_ and data_ are set: the
 * file alone, both while recording, or the store alone on replay. Slots go by call order, so a
 * replay has to open its streams and ask its recorded questions in the order the recording did.
 */
#include "studio/kiln/DemoIFStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/core/app/App.h"
#include "platform/posix/file.h"

namespace talvo::kiln {

DemoIFStreamBuf::~DemoIFStreamBuf() { close(); }

void DemoIFStreamBuf::open(const char* path) {
  close();
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  replaying_ = app && app->IsPlayingDemo();
  if (!replaying_) {
    const std::string resolved = platform::resolve_path(path ? path : "");
    file_ = std::fopen(resolved.c_str(), "rb");
  }
  // The slot is taken even when fopen failed, so a missing file uses up its place in the order
  // just as a present one does. data_ borrows the app's vector, and close drops the pointer
  // without freeing it.
  if (app && (replaying_ || app->IsRecordingDemo())) {
    data_ = &app->RegisterDemoFile(path ? path : "").second;
    position_ = 0;
  }
}

void DemoIFStreamBuf::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  data_ = nullptr;
  position_ = 0;
}

bool DemoIFStreamBuf::is_open() const noexcept {
  return replaying_ ? data_ != nullptr : file_ != nullptr;
}

std::streamsize DemoIFStreamBuf::xsgetn(char_type* destination, std::streamsize n) {
  if (n <= 0) return 0;
  const auto count = static_cast<std::size_t>(n);
  if (file_ && !data_) return std::fread(destination, 1, count, file_) == count ? n : 0;
  if (file_) {
    // Recording: the store holds the bytes handed out at their places in
    // the file, so a replay that seeks as the recording did reads the same.
    const long at = std::ftell(file_);
    if (at < 0 || std::fread(destination, 1, count, file_) != count) return 0;
    // Reading 4 bytes at offset 10 into an empty slot grows it to 14; resize leaves 0 to 9 as
    // zeros until a read reaches them.
    const std::size_t end = static_cast<std::size_t>(at) + count;
    if (data_->size() < end) data_->resize(end);
    std::memcpy(data_->data() + at, destination, count);
    return n;
  }
  if (!data_) return 0;
  const auto size = static_cast<std::int64_t>(data_->size());
  if (position_ < 0 || position_ >= size) return 0;
  // With 14 stored bytes and position_ at 10, a request for 8 gets the last 4.
  const std::int64_t taken = std::min<std::int64_t>(n, size - position_);
  std::memcpy(destination, data_->data() + position_, static_cast<std::size_t>(taken));
  position_ += taken;
  return static_cast<std::streamsize>(taken);
}

DemoIFStreamBuf::pos_type DemoIFStreamBuf::seekoff(off_type offset,
                                                   std::ios_base::seekdir direction,
                                                   std::ios_base::openmode) {
  if (file_) {
    const int origin = direction == std::ios_base::beg   ? SEEK_SET
                       : direction == std::ios_base::cur ? SEEK_CUR
                                                         : SEEK_END;
    if (std::fseek(file_, static_cast<long>(offset), origin) != 0) return pos_type(off_type(-1));
    return pos_type(off_type(std::ftell(file_)));
  }
  const std::int64_t size = data_ ? static_cast<std::int64_t>(data_->size()) : 0;
  // A position outside the store is kept as it is; xsgetn then gives 0 bytes.
  if (direction == std::ios_base::beg)
    position_ = offset;
  else if (direction == std::ios_base::cur)
    position_ += offset;
  else
    position_ = size + offset;
  return pos_type(off_type(position_));
}

DemoIFStreamBuf::pos_type DemoIFStreamBuf::seekpos(pos_type position,
                                                   std::ios_base::openmode mode) {
  return seekoff(off_type(position), std::ios_base::beg, mode);
}

DemoIFStream::DemoIFStream(const char* path) {
  // buffer_ is constructed after the IStream base, so it is attached here, before read_header
  // pulls bytes through it.
  attach(&buffer_, nullptr);
  buffer_.open(path);
  if (buffer_.is_open()) read_header();
}

DemoIFStream::~DemoIFStream() { close(); }

bool replaying_recorded_input() {
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  return app && app->Demo().IsPlaying();
}

bool recorded_answer(const std::function<bool()>& probe) {
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  const bool replaying = app && app->IsPlayingDemo();
  if (!replaying && !(app && app->IsRecordingDemo())) return probe();
  std::vector<std::uint8_t>& slot = app->RegisterDemoFile("answer").second;
  // An empty slot, where no answer was recorded, counts as no.
  if (replaying) return !slot.empty() && slot.front() != 0;
  const bool answer = probe();
  slot.assign(1, answer ? 1 : 0);
  return answer;
}

}  // namespace talvo::kiln
