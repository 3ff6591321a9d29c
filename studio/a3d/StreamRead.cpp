/*
 * Checks counts and names read from a stream before callers use them, and settles who owns the
 * objects that records create. Both count readers go through check_count, which measures against
 * bytes_left. mark_owned and drop_fresh meet in the block number the stream holds for an identity:
 * a nonzero one prevents destruction. Keepers form a per-thread chain linked through outer_.
 */
#include "studio/a3d/StreamRead.h"

#include "platform/posix/file.h"
#include "talvo/io/Registry.h"

namespace talvo::a3d_io {

std::int64_t bytes_left(io::IStream& s) {
  if (!s || !s.buffer()) return -1;
  const std::int64_t here = s.tellg();
  if (here < 0) return -1;
  // The length is found by moving to the end, so the read position has to be restored before
  // returning.
  if (!s.seekg(0, std::ios_base::end)) {
    s.seekg(here);
    return -1;
  }
  const std::int64_t end = s.tellg();
  if (!s.seekg(here) || end < here) return -1;
  return end - here;
}

bool check_count(io::IStream& s, std::uint64_t count, std::uint32_t min_size) {
  if (!s) return false;
  const std::int64_t left = bytes_left(s);
  // An unknown length (-1) lets the count pass. With 39 bytes left, 10 elements of 4 bytes need 40
  // and fail the stream.
  if (left >= 0 && count * min_size > static_cast<std::uint64_t>(left)) {
    s.fail_();
    return false;
  }
  return true;
}

bool read_count(io::IStream& s, std::uint32_t& count, std::uint32_t min_size) {
  count = 0;
  if (!s.read_uint32(count)) return false;
  if (!check_count(s, count, min_size)) {
    count = 0;
    return false;
  }
  return true;
}

bool read_file_name(io::IStream& s, std::string& name) {
  if (!s.read_string(name)) return false;
  if (platform::is_path_text(name)) return true;
  name.clear();
  s.fail_();
  return false;
}

bool read_vector_count(io::IStream& s, std::uint32_t& count, std::uint32_t min_size) {
  count = 0;
  if (!s.read_uint32(count)) return false;
  if (count == count_escape && !s.read_uint32(count)) {
    count = 0;
    return false;
  }
  if (!check_count(s, count, min_size)) {
    count = 0;
    return false;
  }
  return true;
}

void step_back(io::IStream& s, std::int64_t bytes) {
  if (s && s.buffer()) s.seekg(-bytes, std::ios_base::cur);
}

void mark_owned(io::IStream& s, std::uint32_t identity) {
  if (identity > io::untracked_identity) s.set_block_of_(identity, 1);
}

void drop_fresh(io::IStream& s, const io::RecordRead& r) {
  if (!r.fresh || !r.factory) return;
  if (r.identity > io::untracked_identity && s.block_of_(r.identity) != 0) return;
  // The identity is given up while the object still exists; destruction comes last.
  s.forget_(r.identity);
  r.factory->destroy(r.storage);
}

void skip_object_record(io::IStream& s) { drop_fresh(s, s.read_object_record_(nullptr)); }

namespace {
thread_local ReadKeeper* innermost_keeper = nullptr;
}  // namespace

ReadKeeper::ReadKeeper(io::IStream& s) : stream_(&s), outer_(innermost_keeper) {
  innermost_keeper = this;
}

// Puts the previous head back, so keepers must end in reverse order of creation, as nested scopes
// do.
ReadKeeper::~ReadKeeper() { innermost_keeper = outer_; }

// Walks outwards and overwrites earlier matches, so the outermost keeper of the stream wins.
ReadKeeper* ReadKeeper::find(io::IStream& s) {
  ReadKeeper* found = nullptr;
  for (ReadKeeper* k = innermost_keeper; k; k = k->outer_)
    if (k->stream_ == &s) found = k;
  return found;
}

void ReadKeeper::keep(io::IStream& s, const RefPtr<io::Object>& handle) {
  if (ReadKeeper* k = find(s); k && handle) k->handles_.push_back(handle);
}

void ReadKeeper::keep(io::IStream& s, const std::shared_ptr<io::Object>& object) {
  if (ReadKeeper* k = find(s); k && object) k->objects_.push_back(object);
}

}  // namespace talvo::a3d_io
