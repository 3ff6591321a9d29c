/*
 * Saves objects and plain shared values to a stream buffer and loads them back. A registry handles
 * the head of each record and decides whether a body follows or the head refers to something
 * already known. With length words switched on, an object's body has its byte count in front,
 * which lets a reader step over an object that it has no factory for. Both directions share the
 * state bits and the exception mask of the base: a failed transfer sets bits, and throws when the
 * mask covers them. The header comes before the records, because reading it settles the length
 * words and the registry.
 */
#include "talvo/io/Stream.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <typeinfo>

#include "io_log.h"
#include "platform/posix/utf.h"
#include "talvo/Allocator.h"
#include "talvo/Factory.h"
#include "talvo/io/Registry.h"
#include "talvo/io/SharedPtr.h"

namespace talvo::io {
namespace {

// One entry of the object trace: head, the tag with its angle brackets
// escaped, tail. The trace's buffer has no file unless one is given to it,
// and its info entries are never echoed, so nothing is formatted then.
void trace_object(const char* head, std::string_view tag = {}, const char* tail = "") {
  if (!object_trace_has_file()) return;
  LogEntry entry = log_object_trace_channel().open_entry();
  if (!entry.stream) return;
  std::string text = head;
  for (char c : tag) {
    if (c == '<')
      text += "&lt;";
    else if (c == '>')
      text += "&gt;";
    else
      text += c;
  }
  text += tail;
  *entry.stream << text << std::endl;
}

// Fills the length word until the body is written; skip_object refuses an object that still has
// it.
constexpr std::uint32_t no_length = 0xFFFFFFFF;
// A count word that read_text takes as an empty text with no characters behind it.
constexpr std::uint32_t string_absent = 0xFFFFFFFF;
// Strings longer than this are read in growing pieces, so a damaged length
// costs no more memory than the data that is really there.
constexpr std::size_t read_piece = 64 * 1024;

// Transfers of at most this many bytes look for room in the buffer's areas.
constexpr std::size_t area_transfer = 256;

// Reads count elements of elem_size bytes into a resizable container.
template <class C>
bool read_elements(IStream& s, C& out, std::size_t count) {
  using E = typename C::value_type;
  std::size_t done = 0;
  while (done < count) {
    // From the second piece on, the container at most doubles: a count of 200000 is read as 65536,
    // 65536 and 68928 elements.
    const std::size_t piece = std::min(count - done, std::max(read_piece, done));
    out.resize(done + piece);
    if (!s.read_bytes(out.data() + done, piece * sizeof(E))) {
      // A short read leaves the container empty, so callers do not see half a text.
      out.clear();
      out.shrink_to_fit();
      return false;
    }
    done += piece;
  }
  return true;
}

// A length word, then the characters.
template <class Char>
bool write_text(OStream& s, std::basic_string_view<Char> text) {
  // 0xFFFFFFFF would read back as the empty string.
  if (text.size() >= string_absent) {
    // A stream that has already failed is left as it is, so a masked failure does not throw a
    // second time here.
    if (!(s.rdstate() & ~unsigned(Stream::skipbit))) s.fail_();
    return false;
  }
  s.write_uint32(static_cast<std::uint32_t>(text.size()));
  if (s.rdstate() & ~unsigned(Stream::skipbit)) return false;
  return s.write_bytes(text.data(), text.size() * sizeof(Char));
}

template <class Text>
bool read_text(IStream& s, Text& text) {
  // Cleared before the count is read, so a failure there also leaves the text empty.
  text.clear();
  std::uint32_t count = 0;
  if (!s.read_uint32(count)) return false;
  if (count == string_absent) return true;
  return read_elements(s, text, count);
}

}  // namespace

Failure::Failure(const char* text) : Exception(text && *text ? text : "i/o error") {}

// Stream

Stream::Stream() noexcept = default;

// Only a registry made by ensure_registry_ is deleted here; one passed in stays with the caller.
Stream::~Stream() {
  release_shared_();
  if (owns_registry_) delete registry_;
}

void Stream::attach(StreamBufEx* buffer, Registry* registry) {
  attach(static_cast<std::streambuf*>(buffer), registry);
  // Set after the call, because the other overload clears it.
  named_buffer_ = buffer;
}

void Stream::attach(std::streambuf* buffer, Registry* registry) {
  release_shared_();
  if (owns_registry_ && registry_ != registry) delete registry_;
  buffer_ = buffer;
  named_buffer_ = nullptr;
  registry_ = registry;
  owns_registry_ = false;
  // Without a buffer the stream starts out at its end, so the first transfer fails. The mask is
  // cleared as well, so attaching does not throw.
  state_ = buffer ? goodbit : eofbit;
  exceptions_ = 0;
  flags_ = length_prefixed;
}

void Stream::set_registry(Registry* registry) {
  // Setting the registry already in place must not release the shared objects or change its
  // ownership.
  if (registry == registry_) return;
  release_shared_();
  if (owns_registry_) delete registry_;
  registry_ = registry;
  owns_registry_ = false;
}

void Stream::reset() {
  release_shared_();
  if (registry_) registry_->reset();
}

// Bits set earlier count too: a mask that covers one of them throws at once.
void Stream::exceptions(unsigned mask) {
  exceptions_ = mask;
  if (state_ & exceptions_) throw_failure_(nullptr);
}

void Stream::setstate(unsigned bits) {
  state_ |= bits;
  if (state_ & exceptions_) throw_failure_(nullptr);
}

// Replaces all the bits, where setstate only adds some; the new state can throw as well.
void Stream::clear(unsigned state) {
  state_ = state;
  if (state_ & exceptions_) throw_failure_(nullptr);
}

void Stream::fail_() { setstate(badbit | (buffer_ ? 0u : eofbit)); }

void Stream::fail_(const ErrorInfo& info) {
  // The bits are set by hand, since setstate would throw first and lose the details in info.
  state_ |= badbit | (buffer_ ? 0u : eofbit);
  if (state_ & exceptions_) throw_failure_(&info);
}

// Names the stream for error texts: the buffer's own name, else the persistent name of its dynamic
// type, else that type's display name. name_ serves only when there is no buffer.
std::string Stream::identification_() const {
  if (named_buffer_) return named_buffer_->buffer_name();
  if (buffer_) {
    const std::type_info& type = typeid(*buffer_);
    if (const std::string* name = find_persistent_type_name(type)) return *name;
    return type_display_name(type);
  }
  return name_;
}

// Throws whatever the mask is; testing it is up to the callers. An error that already has a
// subject goes out unchanged, any other is wrapped in one whose subject is the stream's
// identification.
void Stream::throw_failure_(const ErrorInfo* info) {
  const TextualErrorInfo io_error("i/o error");
  const ErrorInfo& given = info ? *info : io_error;
  // The location names the file as reports have always named it ("src/..."):
  // stored reports and tests compare it.
  static constexpr SourceLocation location{"src/talvo/stream", 75,
                                           "talvo::io::Stream::throw_failure_"};
  if (given.subject && *given.subject) ::talvo::detail::throw_reported(location, Failure(given));
  const std::string subject = identification_();
  const ErrorInfo outer(subject.c_str(), &given);
  ::talvo::detail::throw_reported(location, Failure(outer));
}

// Made on first use. Do not keep the reference across reset, attach or a change of registry, since
// each of them destroys the object through release_shared_; the same goes for held_objects.
stream::BoostRegistry& Stream::boost_registry() {
  if (!boost_registry_) boost_registry_ = std::make_unique<stream::BoostRegistry>();
  return *boost_registry_;
}

HeldObjects& Stream::held_objects() {
  if (!held_objects_) held_objects_ = std::make_unique<HeldObjects>();
  return *held_objects_;
}

void Stream::release_shared_() {
  boost_registry_.reset();
  held_objects_.reset();
}

// Gives a stream without a registry its own Registry2. A legacy stream already has its Registry1
// from read_header by then, so that one stays in use.
Registry& Stream::ensure_registry_() {
  if (!registry_) {
    registry_ = new Registry2;
    owns_registry_ = true;
  }
  return *registry_;
}

// Runs a call into the buffer or into an object's save. An exception passes through even when the
// mask is empty, but the stream is marked broken first, so later transfers stop at their guards.
template <class Call>
auto Stream::guarded_(Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (...) {
    // Not setstate: under a mask it would throw a Failure in place of the exception being handled.
    state_ |= eofbit | badbit;
    throw;
  }
}

// Returns -1 when the stream is bad, has no buffer or cannot tell its position. The header methods
// take a negative result as a stream that cannot go back.
std::int64_t Stream::tell_(std::ios_base::openmode which) {
  if (bad() || !buffer_) return -1;
  const std::streampos pos =
      guarded_([&] { return buffer_->pubseekoff(0, std::ios_base::cur, which); });
  return pos == std::streampos(-1) ? -1 : static_cast<std::int64_t>(std::streamoff(pos));
}

// A seek that the buffer refuses gives -1 and leaves the state bits alone; the caller decides
// whether that is a failure.
std::int64_t Stream::seek_(std::int64_t offset, std::ios_base::seekdir dir,
                           std::ios_base::openmode which) {
  if (bad() || !buffer_) return -1;
  const std::streampos pos = guarded_([&] {
    return dir == std::ios_base::beg ? buffer_->pubseekpos(std::streampos(offset), which)
                                     : buffer_->pubseekoff(offset, dir, which);
  });
  return pos == std::streampos(-1) ? -1 : static_cast<std::int64_t>(std::streamoff(pos));
}

// OStream

OStream::OStream() noexcept = default;

OStream::OStream(StreamBufEx* buffer, Registry* registry) { attach(buffer, registry); }

OStream::OStream(std::streambuf* buffer, Registry* registry) { attach(buffer, registry); }

OStream::~OStream() = default;

inline bool OStream::write_guard_() {
  // A lone skipbit does not stop writing. On a stream that has failed, the guard returns false
  // without adding bits or throwing, unlike read_guard_.
  if (state_ & ~unsigned(skipbit)) return false;
  if (!buffer_) {
    setstate(eofbit | badbit);
    return false;
  }
  return true;
}

bool OStream::write_bytes(const void* data, std::size_t count) {
  if (!write_guard_()) return false;
  if (count == 0) return true;
  // Short transfers that fit go straight into the put area and save a virtual call. A buffer
  // without such an area, or with too little room left, takes the sputn path below.
  if (count <= area_transfer) {
    char* next = stream::BufferAreas::next_out(*buffer_);
    if (next && count <= static_cast<std::size_t>(stream::BufferAreas::end_out(*buffer_) - next)) {
      std::memcpy(next, data, count);
      // The cast cannot overflow, as count is at most 256 here.
      stream::BufferAreas::put(*buffer_, static_cast<int>(count));
      return true;
    }
  }
  const std::streamsize written = guarded_([&] {
    return buffer_->sputn(static_cast<const char*>(data), static_cast<std::streamsize>(count));
  });
  // Bytes the buffer took before it stopped are not taken back, so the output may end in part of a
  // value.
  if (written != static_cast<std::streamsize>(count)) {
    setstate(failbit | badbit);
    return false;
  }
  return true;
}

bool OStream::write_string(std::string_view text) { return write_text(*this, text); }

bool OStream::write_wstring(std::u16string_view text) { return write_text(*this, text); }

bool OStream::write_wstring(std::wstring_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (wchar_t wc : text) {
    // Lone surrogates are stored as they are, so they read back the same.
    const auto c = static_cast<char32_t>(wc);
    // Values above 0x10FFFF have no UTF-16 form and become the replacement character. A character
    // such as 0x1F600 takes two units, so the stored count can exceed text.size().
    platform::append_utf16(units, c > 0x10FFFF ? platform::replacement_char : c);
  }
  return write_wstring(std::u16string_view(units));
}

void OStream::write_header() {
  // A length is filled in by seeking back, so an output without a position goes without length
  // words. This must happen before the flags are written, because the reader learns the setting
  // from them.
  if (tellp() < 0) flags_ &= ~std::uint32_t(length_prefixed);
  write_bytes(header_text.data(), header_text.size());
  write_uint32(flags_);
}

void OStream::save_guarded_(const Object& object) {
  guarded_([&] { object.save(*this); });
}

void OStream::write_object(const Object* object) {
  // Must come before the typeid below, which throws for a null pointer.
  if (!object) {
    write_object(nullptr, std::string_view(), false);
    return;
  }
  write_object(object, persistent_type_name(typeid(*object)), false);
}

void OStream::write_object(const Object* object, std::string_view type_name, bool untracked) {
  Registry& registry = ensure_registry_();
  // False means that the head is the whole record and no body may follow.
  if (!registry.write_object_head(*this, object, type_name, untracked)) {
    trace_object("<reference/>");
    return;
  }
  trace_object("<object tag=\"", type_name, "\">");
  // The closing entry on every way out, the body's failures included.
  struct CloseTrace {
    ~CloseTrace() {
      // An exception leaving a destructor ends the program, so a failing trace entry is dropped.
      try {
        trace_object("</object>");
      } catch (...) {
      }
    }
  } close_trace;
  if (!(flags_ & length_prefixed)) {
    save_guarded_(*object);
    return;
  }
  // The length is known only after the body, so a placeholder goes first and is overwritten later.
  // With start at 100 the word takes bytes 100 to 103 and the body begins at 104; an end of 150
  // gives a length of 46.
  const std::int64_t start = tellp();
  write_uint32(no_length);
  if (bad()) return;
  save_guarded_(*object);
  const std::int64_t end = tellp();
  // The first test also catches an end of -1, from a failed body or an unknown position. The
  // second keeps a real length from equalling the placeholder.
  const bool fits = end >= start + 4 && end - start - 4 < std::int64_t(no_length);
  if (start >= 0 && fits && seekp(start)) {
    write_uint32(static_cast<std::uint32_t>(end - start - 4));
    // Back to the end of the body, or the next record would overwrite it.
    if (!bad() && !seekp(end)) setstate(badbit);
  } else {
    // The placeholder stays: readers cannot skip this object.
    setstate(skipbit | (buffer_ ? 0u : eofbit));
  }
}

void OStream::write_shared_value(const void* value, std::uint32_t size, std::string_view type_name,
                                 bool untracked) {
  Registry& registry = ensure_registry_();
  if (!registry.write_object_head(*this, value, type_name, untracked)) return;
  // The size is written whatever length_prefixed says, since the reader compares it with the size
  // it expects. The value follows as raw memory, in this machine's byte order and layout.
  write_uint32(size);
  write_bytes(value, size);
}

// IStream

IStream::IStream() noexcept = default;

IStream::IStream(StreamBufEx* buffer, Registry* registry) { attach(buffer, registry); }

IStream::IStream(std::streambuf* buffer, Registry* registry) { attach(buffer, registry); }

IStream::~IStream() {
  // The legacy registry is a member of this class and is destroyed before the base part, so the
  // base has to let go of it first.
  if (registry_ == legacy_registry_.get()) set_registry(nullptr);
}

void IStream::attach(StreamBufEx* buffer, Registry* registry) {
  // This has to come first: it moves registry_ away from the legacy registry, which can then be
  // destroyed.
  Stream::attach(buffer, registry);
  legacy_registry_.reset();
}

void IStream::attach(std::streambuf* buffer, Registry* registry) {
  Stream::attach(buffer, registry);
  legacy_registry_.reset();
}

inline bool IStream::read_guard_() {
  if (state_ & ~unsigned(skipbit)) {
    // Reading on after a failure makes it worse: a failbit left alone by read_some becomes badbit
    // here, and the mask can throw once more.
    setstate(badbit | (buffer_ ? 0u : eofbit));
    return false;
  }
  if (!buffer_) {
    setstate(eofbit | badbit);
    return false;
  }
  return true;
}

bool IStream::read_bytes(void* data, std::size_t count) {
  if (!read_guard_()) return false;
  if (count <= area_transfer) {
    char* next = stream::BufferAreas::next_in(*buffer_);
    if (next && count <= static_cast<std::size_t>(stream::BufferAreas::end_in(*buffer_) - next)) {
      std::memcpy(data, next, count);
      stream::BufferAreas::take(*buffer_, static_cast<int>(count));
      return true;
    }
  }
  const std::streamsize got = guarded_([&] {
    return buffer_->sgetn(static_cast<char*>(data), static_cast<std::streamsize>(count));
  });
  // The part that did arrive is already in data, so after a failure its contents are not to be
  // used.
  if (got != static_cast<std::streamsize>(count)) {
    setstate(failbit | badbit);
    return false;
  }
  return true;
}

std::size_t IStream::read_some(void* data, std::size_t count) {
  if (!read_guard_()) return 0;
  std::streamsize got = guarded_([&] {
    return buffer_->sgetn(static_cast<char*>(data), static_cast<std::streamsize>(count));
  });
  if (got < 0) got = 0;
  // Asking for 13 bytes and getting 5 sets failbit alone and returns 5; getting none sets badbit
  // too.
  if (static_cast<std::size_t>(got) < count) setstate(got == 0 ? failbit | badbit : failbit);
  return static_cast<std::size_t>(got);
}

bool IStream::read_string(std::string& text) { return read_text(*this, text); }

bool IStream::read_wstring(std::u16string& text) { return read_text(*this, text); }

bool IStream::read_wstring(std::wstring& text) {
  text.clear();
  std::u16string units;
  if (!read_wstring(units)) return false;
  // An upper bound, since a surrogate pair takes two units but gives one character.
  text.reserve(units.size());
  for (std::size_t i = 0; i < units.size();) {
    text.push_back(static_cast<wchar_t>(
        platform::next_utf16(units.data(), units.size(), i, platform::lone_surrogate::keep)));
  }
  return true;
}

// Recognises the current format by its header text and flags word. Anything else is taken as a
// legacy stream, which is read again from the start with a Registry1 and without length words.
void IStream::read_header() {
  const std::int64_t start = tellg();
  if (start < 0) flags_ &= ~std::uint32_t(length_prefixed);
  // A recognised stream keeps this null registry until the first record, when ensure_registry_
  // makes a Registry2.
  set_registry(nullptr);
  legacy_registry_.reset();

  const unsigned mask = exceptions_;
  if (!buffer_) state_ |= eofbit;
  // A stream already at its end, or without a buffer, throws here even with an empty mask.
  if (state_ & eofbit) throw_failure_(nullptr);

  // Probe without the mask: a short or foreign start is a legacy stream,
  // not a failure.
  const unsigned before = state_;
  struct MaskRestore {
    unsigned& mask;
    unsigned value;
    ~MaskRestore() { mask = value; }
  } restore{exceptions_, mask};
  exceptions_ = 0;
  char probe[17];
  std::uint32_t stored = 0;
  bool recognised = false;
  const bool first_ok = read_bytes(probe, 4);
  // Drops the bits of a short first read, which only shows that the header is not there.
  state_ = before;
  if (first_ok && std::equal(probe, probe + 4, header_text.data())) {
    if (read_some(probe + 4, 13) == 13 &&
        std::equal(probe + 4, probe + 17, header_text.data() + 4)) {
      recognised = read_uint32(stored);
    }
  }
  // Restored by hand because the checks below need it; the guard object covers an exception thrown
  // by the buffer while probing.
  exceptions_ = mask;
  if (recognised) {
    // The length setting comes from the stored word alone, while other flags already set on the
    // stream stay set. The reserved flag is not taken over from the stream.
    flags_ = (flags_ & ~std::uint32_t(length_prefixed)) | (stored & ~std::uint32_t(reserved_flag));
    if (state_ & exceptions_) throw_failure_(nullptr);
    return;
  }

  clear(buffer_ ? goodbit : eofbit);
  legacy_registry_ = std::make_unique<Registry1>();
  set_registry(legacy_registry_.get());
  flags_ &= ~std::uint32_t(length_prefixed);
  // The probe has consumed bytes that belong to the first legacy record. If the stream cannot
  // return exactly to where it began, nothing after them can be read correctly, so it fails.
  if (start < 0 || seek_(start, std::ios_base::beg, std::ios_base::in) != start) {
    fail_(TextualErrorInfo("Failed to open legacy stream."));
  }
}

// Reads one record: the head, the length word if there is one, and the body through the factory's
// new object. When the head needs no body, the result carries the object that the registry
// supplied and fresh stays unset. When this call made the object, fresh is set, and factory and
// storage tell the caller how to destroy it.
RecordRead IStream::read_object_record_(AbstractFactory* factory) {
  RecordRead result;
  Registry& registry = ensure_registry_();
  const RecordKind kind = object_record_kind();
  RecordHead head;
  RecordSlot slot{nullptr, factory};
  const bool body = registry.read_object_head(*this, slot, head, kind);
  result.identity = head.identity;
  if (!body) {
    result.ptr = slot.object;
    return result;
  }
  AbstractFactory* f = factory ? factory : slot.factory;
  if (!f) {
    // Without a factory the body is stepped over and its identity registered with a null object.
    // The skipbit tells the caller that something was left out, and reading can go on.
    if (!skip_object()) return result;
    registry.register_loaded(nullptr, head, kind);
    detail::log_line(detail::io_warning(), "Object skipped.");
    setstate(skipbit);
    return result;
  }

  const bool prefixed = (flags_ & length_prefixed) != 0;
  std::uint32_t length = 0;
  if (prefixed && !read_uint32(length)) return result;
  const std::int64_t start = tellg();
  // Each level is a recursion through load, so the limit bounds the stack that a deep stream can
  // use.
  if (nesting_ >= max_nesting) {
    detail::log_line(detail::io_error(), "Objects nested too deeply.");
    fail_();
    return result;
  }

  void* storage = f->create_obj();
  // The Object may lie at another address than the storage that holds it, so both pointers are
  // kept: load needs the one, destroy the other.
  Object* object = f->as_object(storage);
  if (!object) {
    f->destroy(storage);
    detail::log_line(detail::io_error(), "Factory '", f->name(), "' makes no object.");
    fail_();
    return result;
  }
  // An object that a control block took while its body was read belongs to
  // that block from then on.
  auto discard = [&] {
    registry.forget(head);
    if (registry.block_of(head.identity) == 0) f->destroy(storage);
  };
  struct Nesting {
    unsigned& depth;
    ~Nesting() { --depth; }
  };
  try {
    // Registered before the body is read, so a record inside it can refer back to this object.
    registry.register_loaded(object, head, kind);
    ++nesting_;
    // Takes the level back on a normal end and on an exception alike.
    const Nesting nesting{nesting_};
    object->load(*this);
  } catch (...) {
    discard();
    throw;
  }

  if (prefixed && start >= 0) {
    const std::int64_t end = tellg();
    const std::int64_t expected = start + std::int64_t(length);
    if (end != expected) {
      detail::log_line(log_error, "Object: ", f->name(), " - ",
                       end <= expected ? "loaded less than must" : "loaded more than must");
      // Set by hand, because setstate would throw before the object is discarded. Without a mask
      // the object is still returned, and the bits tell of the mismatch.
      state_ |= eofbit | badbit;
      if (state_ & exceptions_) {
        discard();
        throw_failure_(nullptr);
      }
    }
  }
  result.ptr = object;
  result.fresh = true;
  result.factory = f;
  result.storage = storage;
  return result;
}

Object* IStream::read_object(AbstractFactory* factory) {
  // The record's pointer was stored from an Object*, so the cast back from void* gives the same
  // address.
  return static_cast<Object*>(read_object_record_(factory).ptr);
}

void IStream::reject_object_(const RecordRead& r) {
  detail::log_line(detail::io_error(), "Object of an unexpected class.");
  // Destroys only an object that this read made and no control block has taken. One that an
  // earlier record loaded may be in use elsewhere and is left alone; the stream fails in both
  // cases.
  if (r.fresh && r.factory && block_of_(r.identity) == 0) {
    forget_(r.identity);
    r.factory->destroy(r.storage);
  }
  fail_();
}

RecordRead IStream::read_shared_value_record_(AbstractFactory* factory,
                                              std::uint32_t expected_size) {
  RecordRead result;
  Registry& registry = ensure_registry_();
  // Without a factory the kind names void, and only the size describes the value.
  const RecordKind kind{factory ? &factory->product_type() : &typeid(void), expected_size};
  RecordHead head;
  RecordSlot slot{nullptr, factory};
  const bool body = registry.read_object_head(*this, slot, head, kind);
  result.identity = head.identity;
  if (!body) {
    result.ptr = slot.object;
    return result;
  }
  AbstractFactory* f = factory ? factory : slot.factory;
  std::uint32_t size = 0;
  if (!read_uint32(size)) return result;
  // The bytes go straight into the storage, so the stored size must equal the caller's and the
  // factory's; a larger one would overrun the memory.
  if (size != expected_size || (f && f->value_size() != size)) {
    detail::log_line(detail::io_error(), "Invalid shared value size (", size, ").");
    fail_();
    return result;
  }
  void* storage = f ? f->create_obj() : Allocator::allocate(size);
  // The storage is nobody's until it is registered: a read that throws
  // (masked failures) must not leave it behind.
  const auto free_storage = [&] {
    if (f) {
      f->discard(storage);
    } else {
      Allocator::free(storage);
    }
  };
  try {
    if (!read_bytes(storage, size)) {
      free_storage();
      return result;
    }
    // Registered only after the bytes are in: raw bytes hold no records that could refer back to
    // the value, unlike an object's body.
    registry.register_loaded(storage, head, kind);
  } catch (...) {
    free_storage();
    throw;
  }
  result.ptr = storage;
  result.fresh = true;
  // Null when the storage came from the Allocator, which then has to free it.
  result.factory = f;
  result.storage = storage;
  return result;
}

void* IStream::read_shared_value(AbstractFactory* factory, std::uint32_t expected_size) {
  return read_shared_value_record_(factory, expected_size).ptr;
}

// Zero stands for no control block, and is also the answer without a registry.
std::uint32_t IStream::block_of_(std::uint32_t object) const {
  return registry_ ? registry_->block_of(object) : 0;
}

void IStream::set_block_of_(std::uint32_t object, std::uint32_t block) {
  if (registry_) registry_->set_block_of(object, block);
}

bool IStream::held_by_handles_(std::uint32_t object) const {
  return registry_ && registry_->held_by_handles(object);
}

void IStream::set_held_by_handles_(std::uint32_t object) {
  if (registry_) registry_->set_held_by_handles(object);
}

void IStream::forget_(std::uint32_t identity) {
  // Identities up to untracked_identity are not tracked, so there is nothing to forget for them.
  if (registry_ && identity > untracked_identity) registry_->forget(RecordHead{identity});
}

// Makes the identity known without an object, as read_object_record_ does for a skipped one.
void IStream::register_null_(std::uint32_t identity, const RecordKind& kind) {
  if (registry_ && identity > untracked_identity)
    registry_->register_loaded(nullptr, RecordHead{identity}, kind);
}

// Expects the position just after a record's head, at the length word.
bool IStream::skip_object() {
  std::uint32_t length = 0;
  if (!read_uint32(length)) return false;
  const char* error = nullptr;
  if (!(flags_ & length_prefixed)) {
    error = "Failed to skip object.";
  } else if (length == no_length) {
    // Moves on from behind the length word: a word at 100 holding 46 leads from 104 to 150, where
    // the next record starts.
    error = "Data length is not available for skipping.";
  } else if (!seekg(std::int64_t(length), std::ios_base::cur)) {
    error = "Seek failed while skipping data.";
  }
  if (error) {
    detail::log_line(detail::io_error(), error);
    fail_();
    return false;
  }
  return true;
}

}  // namespace talvo::io
