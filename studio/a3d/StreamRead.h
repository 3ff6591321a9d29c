#pragma once

// Reading helpers shared by the animation bodies: counts bounded by the bytes
// left in the stream, and object records whose objects the reader owns.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "talvo/Factory.h"
#include "talvo/RefPtr.h"
#include "talvo/io/Object.h"
#include "talvo/io/Stream.h"

namespace talvo::a3d_io {

// A vector count of this value is followed by the real count.
inline constexpr std::uint32_t count_escape = 0xFFFFFFFE;

// Bytes between the read position and the end; -1 when the stream cannot
// tell (no buffer, bad, or not seekable).
std::int64_t bytes_left(io::IStream& s);

// Fails the stream when count elements of at least min_size bytes each
// cannot fit in what is left; true when they may.
bool check_count(io::IStream& s, std::uint64_t count, std::uint32_t min_size);

// Reads a count word, bounded as above.
bool read_count(io::IStream& s, std::uint32_t& count, std::uint32_t min_size);
// The same with the 0xFFFFFFFE escape: the real count follows.
bool read_vector_count(io::IStream& s, std::uint32_t& count, std::uint32_t min_size);

// Reads a name that a file is looked up by: the stream fails on one that
// holds a byte no file name can hold (a NUL or another control byte).
bool read_file_name(io::IStream& s, std::string& name);

// Seeks back over bytes just read; nothing when the stream cannot.
void step_back(io::IStream& s, std::int64_t bytes);

// An object record the caller takes ownership of. A new object of class T
// is returned and marked as owned, so a later record referring to it fails
// the stream instead of giving it a second owner. A null record gives null;
// a reference to an object read earlier, or an object of another class,
// fails the stream (the object made for it is destroyed) and gives null.
template <class T>
T* read_owned_object(io::IStream& s);

// Reads an object record and drops it: a new object is destroyed.
void skip_object_record(io::IStream& s);

// Marks a loaded object as owned outside the stream's blocks.
void mark_owned(io::IStream& s, std::uint32_t identity);
// Destroys an object made by a record read that nobody took.
void drop_fresh(io::IStream& s, const io::RecordRead& r);

// While it lives, what a read of the stream drops (a replaced camera, the
// interpolators of a converted or skipped controller) stays alive: the
// stream still knows them by identity, and a later record may refer to
// them. One keeper per stream and thread; inner ones for the same stream
// leave the work to the outer.
class ReadKeeper {
 public:
  explicit ReadKeeper(io::IStream& s);
  ~ReadKeeper();
  ReadKeeper(const ReadKeeper&) = delete;
  ReadKeeper& operator=(const ReadKeeper&) = delete;

  // Keep the object for the keeper of the stream; nothing without one.
  static void keep(io::IStream& s, const RefPtr<io::Object>& handle);
  static void keep(io::IStream& s, const std::shared_ptr<io::Object>& object);

 private:
  static ReadKeeper* find(io::IStream& s);

  io::IStream* stream_;
  ReadKeeper* outer_;
  std::vector<RefPtr<io::Object>> handles_;
  std::vector<std::shared_ptr<io::Object>> objects_;
};

template <class T>
T* read_owned_object(io::IStream& s) {
  const io::RecordRead r = s.read_object_record_(nullptr);
  if (!r.ptr) return nullptr;
  T* typed = io::object_cast<T>(static_cast<io::Object*>(r.ptr));
  if (!r.fresh || !typed || !s) {
    drop_fresh(s, r);
    if (s) s.fail_();
    return nullptr;
  }
  mark_owned(s, r.identity);
  return typed;
}

}  // namespace talvo::a3d_io
