#pragma once

// Per-stream registries of objects and factory names, and the record format
// of object streams.
//
// Object record: word 0xFFFFFF01, word identity (0 null, 1 untracked, else a
// per-stream counter), word 0; then, for the first occurrence only, the
// factory reference, the body length (streams with length_prefixed) and the
// body. Earlier builds wrote 0xFFFFFF00 or 0xFFFFFF02 without the reserved
// word, or the identity alone.
//
// Factory reference (Registry2): a new name as 0, length, bytes; a known one
// as its index (from 1). Legacy streams (Registry1): a new name as length,
// bytes; a known one as 0, index.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "talvo/Exception.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"

namespace talvo::io {

inline constexpr std::uint32_t object_marker = 0xFFFFFF01;
inline constexpr std::uint32_t legacy_marker_first = 0xFFFFFF00;
inline constexpr std::uint32_t legacy_marker_last = 0xFFFFFF02;
inline constexpr std::uint32_t null_identity = 0;
inline constexpr std::uint32_t untracked_identity = 1;
inline constexpr std::uint32_t max_factory_name_length = 4096;

// "Invalid factory name length (" length ")."
class InvalidFactoryNameLengthError : public ErrorInfo {
 public:
  explicit InvalidFactoryNameLengthError(std::uint32_t length) noexcept : length(length) {}
  std::size_t format(char* buffer, std::size_t size) const override;
  std::uint32_t length;
};

// "Invalid factory id (" index ") while loading object. There are " count
// " factories loaded at this time."
class InvalidFactoryIdError : public ErrorInfo {
 public:
  InvalidFactoryIdError(std::uint32_t index, std::uint32_t count) noexcept
      : index(index), count(count) {}
  std::size_t format(char* buffer, std::size_t size) const override;
  std::uint32_t index;
  std::uint32_t count;
};

// The identity of the record being read.
struct RecordHead {
  std::uint32_t identity = 0;
};

// The object and factory of the record being read.
struct RecordSlot {
  void* object = nullptr;
  AbstractFactory* factory = nullptr;
};

// The kind every object record has.
RecordKind object_record_kind() noexcept;

class Registry {
 public:
  virtual ~Registry() = default;

  void reset() {
    clear_objects();
    clear_factories();
  }
  virtual void clear_objects() = 0;
  virtual void clear_factories() = 0;

  // Writes a record head; true when a body must follow.
  virtual bool write_object_head(OStream& stream, const void* object, std::string_view type_name,
                                 bool untracked) = 0;
  // Reads a record head; true when a body follows. A reference sets
  // slot.object when its record has the expected kind and fails the stream
  // otherwise.
  virtual bool read_object_head(IStream& stream, RecordSlot& slot, RecordHead& head,
                                const RecordKind& kind) = 0;
  virtual void register_loaded(void* object, const RecordHead& head, const RecordKind& kind) = 0;
  virtual void forget(const RecordHead& head) = 0;
  // Reads past a record head without resolving its factory; true when a
  // body follows (a new record), false for a null object or a reference.
  virtual bool skip_object_head(IStream& stream) = 0;

  // Who owns each loaded object (by identity): the identity of its control
  // block, 1 for an owner outside the stream, 0 for none yet; and whether
  // handles took it. Forgotten with the objects.
  virtual std::uint32_t block_of(std::uint32_t object) const = 0;
  virtual void set_block_of(std::uint32_t object, std::uint32_t block) = 0;
  virtual bool held_by_handles(std::uint32_t object) const = 0;
  virtual void set_held_by_handles(std::uint32_t object) = 0;
};

class BasicRegistry : public Registry {
 public:
  void clear_objects() override;
  void clear_factories() override;
  bool write_object_head(OStream& stream, const void* object, std::string_view type_name,
                         bool untracked) override;
  bool read_object_head(IStream& stream, RecordSlot& slot, RecordHead& head,
                        const RecordKind& kind) override;
  void register_loaded(void* object, const RecordHead& head, const RecordKind& kind) override;
  void forget(const RecordHead& head) override;
  bool skip_object_head(IStream& stream) override;
  std::uint32_t block_of(std::uint32_t object) const override;
  void set_block_of(std::uint32_t object, std::uint32_t block) override;
  bool held_by_handles(std::uint32_t object) const override;
  void set_held_by_handles(std::uint32_t object) override;

  // A factory reference in the registry's format.
  virtual bool write_factory(OStream& stream, std::string_view name) = 0;
  virtual AbstractFactory* read_factory(IStream& stream, bool resolve) = 0;

  std::size_t loaded_factory_count() const noexcept { return loaded_factories_.size(); }

 protected:
  // Reads the marker and identity of a record head into head; false when
  // the read failed or the record is a null object.
  bool read_identity(IStream& stream, RecordHead& head);
  // Reads a name of the given length and appends its factory (or null).
  AbstractFactory* read_factory_name(IStream& stream, std::uint32_t length, bool resolve);
  // Logs and fails the stream for an index outside the loaded factories.
  void invalid_factory_id(IStream& stream, std::uint32_t index);

  struct Loaded {
    void* ptr = nullptr;
    RecordKind kind;
    bool present = false;
  };
  // The loaded record of an identity, or null.
  const Loaded* find_loaded(std::uint32_t identity) const;

  // Loaded records by identity: the small identities this library writes
  // (counters from 2) in a table of pages, any other in a map. Pages stay
  // small enough for the allocator to keep them in its heap, so a stream
  // does not map (and fault in) one large block after another.
  static constexpr std::uint32_t loaded_page_bits = 11;
  std::vector<std::unique_ptr<Loaded[]>> loaded_pages_;
  std::unordered_map<std::uint32_t, Loaded> loaded_objects_;
  std::unordered_map<std::uint32_t, std::uint32_t> object_blocks_;
  std::unordered_set<std::uint32_t> handle_objects_;
  std::vector<AbstractFactory*> loaded_factories_;
  // Written objects and their identities; counters start at 2.
  std::unordered_map<const void*, std::uint32_t> written_objects_;
  std::uint32_t next_identity_ = 2;
  // Written names (owned copies) and their indices.
  std::unordered_map<std::string, std::uint32_t, FactoryNameHash, std::equal_to<>> written_names_;
};

// The current format.
class Registry2 : public BasicRegistry {
 public:
  bool write_factory(OStream& stream, std::string_view name) override;
  AbstractFactory* read_factory(IStream& stream, bool resolve) override;
};

// The format of streams without header.
class Registry1 : public BasicRegistry {
 public:
  bool write_factory(OStream& stream, std::string_view name) override;
  AbstractFactory* read_factory(IStream& stream, bool resolve) override;
};

}  // namespace talvo::io
