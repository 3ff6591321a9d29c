/*
 * Puts std::streambuf buffering on top of AbstractFile and builds file streams on it. BasicFileBuf
 * is either reading, through read_ahead_, or writing, through buffer_; overflow and underflow
 * enter a mode and leave_modes_ ends it, so a switch between them needs a move of the file first.
 * file_pos_ caches where the file stands, -1 meaning unknown, and lets some tells and short moves
 * be answered from memory. FileBuf adds a File of its own, which OFStream and IFStream open in
 * binary before they write or read the header.
 */
#include "talvo/io/FileStream.h"

#include <algorithm>

namespace talvo::io {
namespace {

using traits = std::char_traits<char>;

constexpr std::size_t default_buffer_size = 4096;

}  // namespace

// BasicFileBuf

BasicFileBuf::BasicFileBuf() noexcept = default;

BasicFileBuf::~BasicFileBuf() {
  if (writing_) flush_put_();
  if (owns_buffer_) delete[] buffer_;
}

// Waiting bytes belong to the old file, so they are flushed before file_ changes. The old file is
// not closed.
void BasicFileBuf::attach(AbstractFile* file, const char* name) {
  if (writing_) flush_put_();
  file_ = file;
  name_ = name ? name : "";
  forget_file_state_();
}

void BasicFileBuf::forget_file_state_() noexcept {
  leave_modes_();
  failed_ = false;
  file_pos_ = -1;
}

const ErrorInfo* BasicFileBuf::error_info() const { return file_ ? &file_->error_info() : nullptr; }

bool BasicFileBuf::allocate_() {
  if (!buffer_) {
    const std::size_t page = std::max(1u, page_size());
    // Rounds up to whole pages: a page of 16384 gives (4096 + 16383) / 16384 * 16384 = 16384, and
    // a page of 4096 gives 4096.
    buffer_size_ = (default_buffer_size + page - 1) / page * page;
    buffer_ = new char[buffer_size_];
    owns_buffer_ = true;
  }
  if (!read_ahead_) {
    // One byte per character with the pass-through conversion.
    read_ahead_size_ = std::max<std::size_t>(buffer_size_, 1);
    read_ahead_ = std::make_unique<char[]>(read_ahead_size_);
  }
  return true;
}

// Doesn't flush, so callers run flush_put_ first or the waiting bytes are lost. With both areas
// null the next character goes through overflow or underflow, which pick the mode.
void BasicFileBuf::leave_modes_() noexcept {
  reading_ = false;
  writing_ = false;
  put_high_ = nullptr;
  putback_active_ = false;
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
}

void BasicFileBuf::drop_putback_() noexcept {
  if (!putback_active_) return;
  putback_active_ = false;
  setg(saved_back_, saved_next_, saved_end_);
}

std::int64_t BasicFileBuf::file_position_() {
  if (file_pos_ < 0) file_pos_ = file_->seek(0, seek_current);
  return file_pos_;
}

std::int64_t BasicFileBuf::move_file_(std::int64_t offset, int origin) {
  file_pos_ = file_->seek(offset, origin);
  return file_pos_;
}

// With 10 bytes in the area and the put position moved back to 4, all 10 are written and the file
// then moves back 6. A failure drops the area and sets failed_, which blocks further reading and
// writing until a positioning, close or attach clears it.
bool BasicFileBuf::flush_put_() {
  if (!writing_) return true;
  // Bytes written before a move back within the put area count too.
  char* const end = written_end_();
  const std::int64_t behind = end - pptr();
  put_high_ = nullptr;
  const std::size_t count = static_cast<std::size_t>(end - pbase());
  if (count > 0) {
    const std::size_t written = file_->write(pbase(), count);
    if (file_pos_ >= 0) {
      // Appending moves the file to its end first, so the position is unknown afterwards.
      file_pos_ = (file_->mode() & open_append) ? -1 : file_pos_ + std::int64_t(written);
    }
    // The file goes back to where the put position was, so what follows is
    // written there.
    if (written != count || (behind > 0 && move_file_(-behind, seek_current) < 0)) {
      writing_ = false;
      failed_ = true;
      setp(nullptr, nullptr);
      return false;
    }
  }
  setp(buffer_, buffer_ + buffer_size_ - 1);
  return true;
}

// Refuses while reading_ is set. Called with eof it flushes without adding a character.
BasicFileBuf::int_type BasicFileBuf::overflow(int_type c) {
  if (!writing_) {
    if (!is_open() || !(file_->mode() & open_write) || reading_ || failed_) return traits::eof();
    allocate_();
    writing_ = true;
    // The last character of the buffer is kept for the overflowing one.
    setp(buffer_, buffer_ + buffer_size_ - 1);
    // The first character waits in the new put area.
    if (pptr() < epptr() && !traits::eq_int_type(c, traits::eof())) {
      *pptr() = traits::to_char_type(c);
      pbump(1);
      return c;
    }
  }
  const bool has_char = !traits::eq_int_type(c, traits::eof());
  if (has_char) {
    *pptr() = traits::to_char_type(c);
    // This may step one past epptr into the reserved slot, so a 4096-byte buffer goes out as one
    // write of 4096 bytes. With a one-byte buffer the area is empty and each character comes
    // through here.
    pbump(1);
  }
  if (!flush_put_()) return traits::eof();
  return has_char ? c : traits::not_eof(c);
}

BasicFileBuf::int_type BasicFileBuf::underflow() {
  if (!reading_) {
    if (!is_open() || !(file_->mode() & open_read) || writing_ || failed_) return traits::eof();
    allocate_();
    reading_ = true;
    setg(read_ahead_.get(), read_ahead_.get(), read_ahead_.get());
  }
  // The pushed-back characters are used up, so reading resumes in the saved get area, which may
  // still hold unread ones.
  if (putback_active_) {
    drop_putback_();
    if (gptr() < egptr()) return traits::to_int_type(*gptr());
  }
  if (gptr() < egptr()) return traits::to_int_type(*gptr());

  char* start = read_ahead_.get();
  const std::size_t got = file_->read(start, read_ahead_size_);
  if (file_pos_ >= 0) {
    // Text-mode reads deliver fewer characters than file bytes.
    file_pos_ = (file_->mode() & open_binary) ? file_pos_ + std::int64_t(got) : -1;
  }
  setg(start, start, start + got);
  if (got == 0) return traits::eof();
  return traits::to_int_type(*gptr());
}

// Stepping back inside the get area may overwrite a character there, but the file isn't changed.
BasicFileBuf::int_type BasicFileBuf::pbackfail(int_type c) {
  if (!reading_) return traits::eof();
  const bool is_eof = traits::eq_int_type(c, traits::eof());
  if (gptr() > eback()) {
    gbump(-1);
    if (is_eof || traits::eq(traits::to_char_type(c), *gptr())) return traits::to_int_type(*gptr());
    *gptr() = traits::to_char_type(c);
    return c;
  }
  if (is_eof || putback_active_) return traits::eof();
  saved_back_ = eback();
  saved_next_ = gptr();
  saved_end_ = egptr();
  putback_active_ = true;
  // Stored in the last slot, so further characters can be put back in front of it, putback_size in
  // all. After that the putback_active_ test refuses more.
  putback_[putback_size - 1] = traits::to_char_type(c);
  setg(putback_, putback_ + putback_size - 1, putback_ + putback_size);
  return c;
}

std::streamsize BasicFileBuf::showmanyc() {
  if (!is_open() || writing_ || failed_) return -1;
  if (putback_active_) return egptr() - gptr();
  const std::int64_t position = file_position_();
  const auto size = static_cast<std::int64_t>(file_->size());
  return position >= 0 && size > position ? static_cast<std::streamsize>(size - position) : 0;
}

// Clears failed_, so a seek can revive the buffer after a failed write. The putback area is
// dropped because seekoff measures the unread rest from the real get area.
bool BasicFileBuf::prepare_positioning_() {
  failed_ = false;
  if (writing_ && !flush_put_()) {
    failed_ = true;
    return false;
  }
  drop_putback_();
  return true;
}

char* BasicFileBuf::written_end_() const {
  return put_high_ && put_high_ > pptr() ? put_high_ : pptr();
}

bool BasicFileBuf::put_area_positions_() const {
  // Only a file written alone, in binary and not appending, stores the put
  // area byte for byte at the position it was taken at.
  return writing_ && file_pos_ >= 0 && !putback_active_ &&
         (file_->mode() & (open_read | open_append | open_binary)) == open_binary;
}

// file_pos_ is the position of pbase(). At 100 with 10 bytes written, targets 100 to 110 are
// accepted; 104 puts pptr() at base + 4, while put_high_ keeps the end at base + 10 so the later
// bytes are still flushed.
bool BasicFileBuf::move_in_put_area_(std::int64_t target) {
  char* const end = written_end_();
  if (target < file_pos_ || target > file_pos_ + (end - pbase())) return false;
  put_high_ = end;
  char* const base = pbase();
  char* const limit = epptr();
  setp(base, limit);
  pbump(static_cast<int>(target - file_pos_));
  return true;
}

BasicFileBuf::pos_type BasicFileBuf::seekoff(off_type offset, std::ios_base::seekdir dir,
                                             std::ios_base::openmode) {
  const pos_type failure(off_type(-1));
  if (is_open() && dir != std::ios_base::end && put_area_positions_()) {
    // A tell, or a move to a place the put area holds, stays in the buffer.
    failed_ = false;
    const std::int64_t here = file_pos_ + (pptr() - pbase());
    const std::int64_t target = dir == std::ios_base::cur ? here + offset : std::int64_t(offset);
    if (offset == 0 && dir == std::ios_base::cur) return pos_type(off_type(here));
    if (move_in_put_area_(target)) return pos_type(off_type(target));
  }
  if (!is_open() || !prepare_positioning_()) return failure;
  // In text mode characters and file bytes don't match, so a nonzero distance can't be computed.
  if (offset != 0 && !(file_->mode() & open_binary)) return failure;

  if (dir == std::ios_base::cur && reading_) {
    // The file is ahead of the reader by the unread part: with the file at 4096 and 1000 bytes
    // unread, the reader is at 3096.
    const std::int64_t unread = file_->file_bytes(gptr(), egptr());
    const std::int64_t position = file_position_();
    if (position < 0) return failure;
    const std::int64_t logical = position - unread;
    if (offset == 0) return pos_type(off_type(logical));
    if (offset >= eback() - gptr() && offset <= egptr() - gptr()) {
      setg(eback(), gptr() + offset, egptr());
      return pos_type(off_type(logical + offset));
    }
    // The move starts from the file's place, not the reader's: in that case an offset of 1500
    // moves the file by 500, to 4596.
    const std::int64_t moved = move_file_(offset - unread, seek_current);
    if (moved >= 0) leave_modes_();
    return pos_type(off_type(moved));
  }

  const int origin = dir == std::ios_base::beg   ? seek_begin
                     : dir == std::ios_base::end ? seek_end
                                                 : seek_current;
  // A tell while file_pos_ is still unknown also comes here; it sets file_pos_, and later tells of
  // a binary write-only file are answered from the put area.
  const std::int64_t moved = move_file_(offset, origin);
  if (moved >= 0) leave_modes_();
  return pos_type(off_type(moved));
}

BasicFileBuf::pos_type BasicFileBuf::seekpos(pos_type position, std::ios_base::openmode) {
  const pos_type failure(off_type(-1));
  if (position != failure && is_open() && put_area_positions_()) {
    failed_ = false;
    if (move_in_put_area_(off_type(position))) return position;
  }
  if (position == failure || !is_open() || !prepare_positioning_()) return failure;
  const std::int64_t moved = move_file_(off_type(position), seek_begin);
  if (moved >= 0) leave_modes_();
  return pos_type(off_type(moved));
}

// Has an effect only before the first buffer exists. A buffer passed in stays the caller's and
// must outlive its use here.
std::streambuf* BasicFileBuf::setbuf(char* buffer, std::streamsize size) {
  if (reading_ || writing_ || failed_ || buffer_) return this;
  if (buffer && size > 0) {
    buffer_ = buffer;
    buffer_size_ = static_cast<std::size_t>(size);
    owns_buffer_ = false;
  } else if (!buffer && size == 0) {
    buffer_ = new char[1];  // unbuffered
    buffer_size_ = 1;
    owns_buffer_ = true;
  }
  return this;
}

// Hands the waiting bytes to the file but doesn't call its flush, so they need not be on the disk
// yet.
int BasicFileBuf::sync() { return writing_ && !flush_put_() ? -1 : 0; }

// Only the pass-through conversion is used; other locales change nothing.
void BasicFileBuf::imbue(const std::locale&) {}

// The file is closed even when the flush failed; either failure gives a null result.
BasicFileBuf* BasicFileBuf::close() {
  if (!is_open()) return nullptr;
  bool ok = !writing_ || flush_put_();
  leave_modes_();
  if (!file_->close()) ok = false;
  failed_ = false;
  file_pos_ = -1;
  return ok ? this : nullptr;
}

// FileBuf

FileBuf::FileBuf() { attach(&own_file_, nullptr); }

FileBuf::FileBuf(File::Handle handle, int mode) {
  own_file_.attach(handle, mode);
  attach(&own_file_, nullptr);
}

// own_file_ is destroyed before the base destructor runs, so the last flush has to happen here.
FileBuf::~FileBuf() { close(); }

FileBuf* FileBuf::open(const char* path, int mode) {
  if (is_open() || !path) return nullptr;
  forget_file_state_();
  return own_file_.open(path, mode) ? this : nullptr;
}

// OFStream

OFStream::OFStream() { attach(&file_buffer_, nullptr); }

// The delegated constructor has finished by then, so an exception from open still runs the
// destructor.
OFStream::OFStream(const char* path, int mode, unsigned mask) : OFStream() {
  open(path, mode, mask);
}

OFStream::~OFStream() = default;

void OFStream::open(const char* path, int mode, unsigned mask) {
  if (file_buffer_.is_open()) {
    file_buffer_.close();
    reset();
  }
  clear(goodbit);
  exceptions(mask);
  // Records patch their lengths behind them, which appending cannot do.
  if (mode & open_append) {
    const TextualErrorInfo refused("append mode is not supported", path ? path : "");
    fail_(refused);
    return;
  }
  // The write and binary bits are added to whatever the caller passes; truncation has to be asked
  // for in mode.
  if (!file_buffer_.open(path, mode | open_write | open_binary)) {
    const ErrorInfo failure(path ? path : "", file_buffer_.error_info());
    fail_(failure);
    return;
  }
  if (!(flags_ & no_header)) write_header();
}

// Closing a stream that isn't open returns false but leaves badbit alone; was_open tells the two
// cases apart.
bool OFStream::close() {
  const bool was_open = file_buffer_.is_open();
  const bool closed = file_buffer_.close() != nullptr;
  reset();
  if (was_open && !closed) {
    setstate(badbit);  // data may not have reached the file
    return false;
  }
  return closed;
}

// IFStream

IFStream::IFStream() { attach(&file_buffer_, nullptr); }

IFStream::IFStream(const char* path, int mode, unsigned mask) : IFStream() {
  open(path, mode, mask);
}

IFStream::~IFStream() = default;

// An open file is closed first and its close result ignored. The header is read only after a
// successful open, and not at all when no_header is set.
void IFStream::open(const char* path, int mode, unsigned mask) {
  if (file_buffer_.is_open()) {
    file_buffer_.close();
    reset();
  }
  clear(goodbit);
  exceptions(mask);
  if (!file_buffer_.open(path, mode | open_read | open_binary)) {
    const ErrorInfo failure(path ? path : "", file_buffer_.error_info());
    fail_(failure);
    return;
  }
  if (!(flags_ & no_header)) read_header();
}

bool IFStream::close() {
  const bool closed = file_buffer_.close() != nullptr;
  reset();
  return closed;
}

}  // namespace talvo::io
