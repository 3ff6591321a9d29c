#pragma once

// Binary object streams: the common base with its state bits, exception mask
// and format flags, the output and input streams over a character stream
// buffer, primitive values and strings, and the stream header.
//
// Streams do not throw by themselves: failures set state bits, and
// talvo::io::Failure is thrown only for bits in the exception mask. Values
// are little-endian; counts and lengths are 32-bit words.

#include <bit>
#include <cstdint>
#include <cstring>
#include <ios>
#include <memory>
#include <set>
#include <streambuf>
#include <string>
#include <string_view>
#include <type_traits>

#include "talvo/Exception.h"
#include "talvo/io/Object.h"

static_assert(std::endian::native == std::endian::little,
              "object streams assume a little-endian host");

namespace talvo {
class AbstractFactory;
}

namespace talvo::io {

class Registry;
namespace stream {
class BoostRegistry;

// The get and put areas of any stream buffer. A transfer that fits in them
// is what sbumpc and sputc do byte by byte, without the virtual call.
struct BufferAreas : std::streambuf {
  static char* next_in(std::streambuf& b) { return (b.*&BufferAreas::gptr)(); }
  static char* end_in(std::streambuf& b) { return (b.*&BufferAreas::egptr)(); }
  static void take(std::streambuf& b, int n) { (b.*&BufferAreas::gbump)(n); }
  static char* next_out(std::streambuf& b) { return (b.*&BufferAreas::pptr)(); }
  static char* end_out(std::streambuf& b) { return (b.*&BufferAreas::epptr)(); }
  static void put(std::streambuf& b, int n) { (b.*&BufferAreas::pbump)(n); }
};
}  // namespace stream

// The stream exception; an empty text gives "i/o error".
class Failure : public Exception {
 public:
  explicit Failure(const char* text = nullptr);
  explicit Failure(const ErrorInfo& info) : Exception(info) {}
};

// Thrown by versioned blocks when a stored block is newer than their reader.
class IOVersionException : public Exception {
 public:
  using Exception::Exception;
};

// The studio's stream buffers: they can name themselves and describe the last
// failure of their device.
class StreamBufEx : public std::streambuf {
 public:
  virtual const ErrorInfo* error_info() const { return nullptr; }
  virtual std::string buffer_name() const { return {}; }
};

// What a loaded record stands for; references are checked against it.
struct RecordKind {
  const std::type_info* type = nullptr;  // typeid(Object) for objects
  std::uint32_t size = 0;                // bytes of a shared value
};

// The result of reading one record.
struct RecordRead {
  void* ptr = nullptr;                 // the object (as Object*) or the value
  std::uint32_t identity = 0;          // 0 null, 1 untracked, else the stream identity
  bool fresh = false;                  // created by this read (not a reference)
  AbstractFactory* factory = nullptr;  // what created a fresh record
  void* storage = nullptr;             // what that factory's create_obj returned
};

using HeldObjects = std::set<std::shared_ptr<Object>>;

class Stream {
 public:
  // State bits.
  enum : unsigned { goodbit = 0, eofbit = 0x1, failbit = 0x2, badbit = 0x4, skipbit = 0x8 };
  // Format flags.
  enum : std::uint32_t { reserved_flag = 0x1, length_prefixed = 0x2, no_header = 0x4 };

  // The 17 characters at the start of every stream with header.
  static constexpr std::string_view header_text = "talvo::io::Stream";

  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream();

  // Takes the buffer (may be null) and the registry (may be null, not
  // owned); state 0 (eofbit without a buffer), no exceptions, flags 0x2.
  void attach(StreamBufEx* buffer, Registry* registry);
  void attach(std::streambuf* buffer, Registry* registry);

  void set_registry(Registry* registry);
  // Forgets every object identity and factory name of the stream.
  void reset();

  unsigned rdstate() const noexcept { return state_; }
  unsigned exceptions() const noexcept { return exceptions_; }
  // Sets the mask and throws at once when the state already has a bit of it.
  void exceptions(unsigned mask);
  std::uint32_t flags() const noexcept { return flags_; }
  void set_flags(std::uint32_t flags) noexcept { flags_ = flags; }

  // Adds bits, then throws when the state shares a bit with the mask.
  void setstate(unsigned bits);
  // Sets the state, then applies the mask test.
  void clear(unsigned state = goodbit);

  bool good() const noexcept { return state_ == 0; }
  bool bad() const noexcept { return (state_ & badbit) != 0; }
  explicit operator bool() const noexcept { return !bad(); }
  bool operator!() const noexcept { return bad(); }

  std::streambuf* buffer() const noexcept { return buffer_; }
  StreamBufEx* named_buffer() const noexcept { return named_buffer_; }
  Registry* registry() const noexcept { return registry_; }
  const std::string& name() const noexcept { return name_; }

  // Builds, reports and throws Failure with the record (null: "i/o error").
  [[noreturn]] void throw_failure_(const ErrorInfo* info);

  // The stream's shared-pointer registry and held shared pointers, created on
  // first use.
  stream::BoostRegistry& boost_registry();
  stream::BoostRegistry* find_boost_registry() const noexcept { return boost_registry_.get(); }
  HeldObjects& held_objects();

  // badbit, with eofbit when no buffer is attached; then the mask test.
  void fail_();
  // The same, throwing with the record when the mask asks.
  void fail_(const ErrorInfo& info);

 protected:
  Stream() noexcept;

  Registry& ensure_registry_();
  void release_shared_();
  // Buffer positions; -1 while bad or without a buffer.
  std::int64_t tell_(std::ios_base::openmode which);
  std::int64_t seek_(std::int64_t offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode which);
  // Returns what the call returns; a throw from the buffer or an object
  // leaves the stream bad and goes on up.
  template <class Call>
  auto guarded_(Call&& call) -> decltype(call());

  std::string name_;
  std::streambuf* buffer_ = nullptr;
  StreamBufEx* named_buffer_ = nullptr;
  Registry* registry_ = nullptr;
  bool owns_registry_ = false;
  unsigned state_ = eofbit;
  unsigned exceptions_ = 0;
  std::uint32_t flags_ = length_prefixed;
  std::unique_ptr<stream::BoostRegistry> boost_registry_;
  std::unique_ptr<HeldObjects> held_objects_;

 private:
  std::string identification_() const;
};

class OStream : public virtual Stream {
 public:
  OStream() noexcept;
  OStream(StreamBufEx* buffer, Registry* registry);
  OStream(std::streambuf* buffer, Registry* registry);
  ~OStream() override;

  bool write_bytes(const void* data, std::size_t count);
  template <class T>
  bool write_value(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "write_value takes plain values");
    if (!(state_ & ~unsigned(skipbit)) && buffer_) {
      char* next = stream::BufferAreas::next_out(*buffer_);
      if (next &&
          sizeof value <= static_cast<std::size_t>(stream::BufferAreas::end_out(*buffer_) - next)) {
        std::memcpy(next, &value, sizeof value);
        stream::BufferAreas::put(*buffer_, int(sizeof value));
        return true;
      }
    }
    return write_bytes(&value, sizeof value);
  }
  bool write_uint32(std::uint32_t value) { return write_value(value); }
  bool write_string(std::string_view text);
  bool write_wstring(std::u16string_view text);
  // 32-bit characters are written as UTF-16 units.
  bool write_wstring(std::wstring_view text);

  void write_header();

  // Writes an object record: the first occurrence of an object in full, later
  // ones as references; null as a null record. An object is known by its
  // address until the next reset, so everything written must stay alive
  // (and not move) until then.
  void write_object(const Object* object, std::string_view type_name, bool untracked = false);
  // The same with the persistent type name of the object's dynamic class.
  void write_object(const Object* object);
  // Writes a shared value record: plain bytes shared by address.
  void write_shared_value(const void* value, std::uint32_t size, std::string_view type_name,
                          bool untracked = false);

  // Output position; -1 when it cannot be told.
  std::int64_t tellp() { return tell_(std::ios_base::out); }
  bool seekp(std::int64_t position) {
    return position >= 0 && seek_(position, std::ios_base::beg, std::ios_base::out) == position;
  }

 private:
  bool write_guard_();
  void save_guarded_(const Object& object);
};

class IStream : public virtual Stream {
 public:
  IStream() noexcept;
  // Attaches the buffer (plain buffers leave named_buffer null).
  IStream(StreamBufEx* buffer, Registry* registry);
  IStream(std::streambuf* buffer, Registry* registry);
  ~IStream() override;

  void attach(StreamBufEx* buffer, Registry* registry);
  void attach(std::streambuf* buffer, Registry* registry);

  // Reads exactly count bytes.
  bool read_bytes(void* data, std::size_t count);
  // Reads up to count bytes; returns how many.
  std::size_t read_some(void* data, std::size_t count);
  template <class T>
  bool read_value(T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "read_value takes plain values");
    if (!(state_ & ~unsigned(skipbit)) && buffer_) {
      char* next = stream::BufferAreas::next_in(*buffer_);
      if (next &&
          sizeof value <= static_cast<std::size_t>(stream::BufferAreas::end_in(*buffer_) - next)) {
        std::memcpy(&value, next, sizeof value);
        stream::BufferAreas::take(*buffer_, int(sizeof value));
        return true;
      }
    }
    return read_bytes(&value, sizeof value);
  }
  bool read_uint32(std::uint32_t& value) { return read_value(value); }
  // A length of 0xFFFFFFFF reads as the empty string. A length beyond the
  // data left fails the stream without allocating it.
  bool read_string(std::string& text);
  bool read_wstring(std::u16string& text);
  // UTF-16 surrogate pairs become single characters.
  bool read_wstring(std::wstring& text);

  // Recognises the stream header; a stream without it is read as a legacy
  // stream from its start.
  void read_header();

  // Object bodies read inside one another, at most; a deeper record fails the
  // stream instead of exhausting the call stack.
  static constexpr unsigned max_nesting = 1024;

  // Reads an object record: a new object, the object of a reference, or null.
  // The stream owns nothing: a new object is its caller's, unless a later
  // handle or shared pointer record of the same object takes it. A given
  // factory creates the object whatever the record names.
  Object* read_object(AbstractFactory* factory = nullptr);
  // The same, checked against T: a wrong class fails the stream (badbit) and
  // gives null.
  template <class T>
  T* read_object_as() {
    return checked_cast_<T>(read_object_record_(nullptr));
  }
  // Reads a shared value record of the expected size and returns its
  // storage: new, that of a reference, or null. A record of another size
  // fails the stream.
  void* read_shared_value(AbstractFactory* factory, std::uint32_t expected_size);
  // Moves past an object body by its length word.
  bool skip_object();

  std::int64_t tellg() { return tell_(std::ios_base::in); }
  bool seekg(std::int64_t position) {
    return position >= 0 && seek_(position, std::ios_base::beg, std::ios_base::in) == position;
  }
  bool seekg(std::int64_t offset, std::ios_base::seekdir dir) {
    return seek_(offset, dir, std::ios_base::in) >= 0;
  }

  // Record reads with their identity and whether they created something;
  // the shared-pointer forms build on them.
  RecordRead read_object_record_(AbstractFactory* factory);
  RecordRead read_shared_value_record_(AbstractFactory* factory, std::uint32_t expected_size);
  // Drops an identity from the loaded records.
  void forget_(std::uint32_t identity);
  // Makes later references to the identity read as null.
  void register_null_(std::uint32_t identity, const RecordKind& kind);
  // The control block that owns a loaded object (by identities): 0 none yet,
  // 1 an owner outside the stream's blocks.
  std::uint32_t block_of_(std::uint32_t object) const;
  void set_block_of_(std::uint32_t object, std::uint32_t block);
  // Whether a handle (not a shared pointer) took the loaded object.
  bool held_by_handles_(std::uint32_t object) const;
  void set_held_by_handles_(std::uint32_t object);

 private:
  bool read_guard_();
  template <class T>
  T* checked_cast_(const RecordRead& r) {
    Object* object = static_cast<Object*>(r.ptr);
    if (!object) return nullptr;
    if (T* typed = object_cast<T>(object)) return typed;
    reject_object_(r);
    return nullptr;
  }
  void reject_object_(const RecordRead& r);
  std::unique_ptr<Registry> legacy_registry_;
  unsigned nesting_ = 0;  // object bodies being read
};

// Plain values of the sizes the formats use.
inline bool read_byte(IStream& s, std::uint8_t& v) { return s.read_value(v); }
inline bool read_uint32(IStream& s, std::uint32_t& v) { return s.read_value(v); }
inline bool read_qword(IStream& s, std::uint64_t& v) { return s.read_value(v); }
inline bool read_raw16(IStream& s, float (&v)[4]) { return s.read_bytes(v, sizeof v); }

}  // namespace talvo::io
