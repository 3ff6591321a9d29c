#include "talvo/io/Registry.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "io_log.h"

namespace talvo::io {
namespace {

bool same_kind(const RecordKind& a, const RecordKind& b) noexcept {
  return a.type && b.type && *a.type == *b.type && a.size == b.size;
}

std::size_t format_then_base(const ErrorInfo& info, char* buffer, std::size_t size, int written) {
  std::size_t n = written < 0 ? 0 : static_cast<std::size_t>(written);
  if (n > size - 1) n = size - 1;
  return n + info.ErrorInfo::format(buffer + n, size - n);
}

}  // namespace

RecordKind object_record_kind() noexcept { return RecordKind{&typeid(Object), 0}; }

std::size_t InvalidFactoryNameLengthError::format(char* buffer, std::size_t size) const {
  if (!buffer || size == 0) return 0;
  const int written = std::snprintf(buffer, size, "Invalid factory name length (%u).", length);
  return format_then_base(*this, buffer, size, written);
}

std::size_t InvalidFactoryIdError::format(char* buffer, std::size_t size) const {
  if (!buffer || size == 0) return 0;
  const int written = std::snprintf(
      buffer, size,
      "Invalid factory id (%u) while loading object. There are %u factories loaded at this time.",
      index, count);
  return format_then_base(*this, buffer, size, written);
}

void BasicRegistry::clear_objects() {
  loaded_objects_.clear();
  loaded_pages_.clear();
  object_blocks_.clear();
  handle_objects_.clear();
  written_objects_.clear();
  next_identity_ = 2;
}

void BasicRegistry::clear_factories() {
  loaded_factories_.clear();
  written_names_.clear();
}

bool BasicRegistry::write_object_head(OStream& stream, const void* object,
                                      std::string_view type_name, bool untracked) {
  if (!object) untracked = false;
  std::uint32_t identity = null_identity;
  bool known = false;
  if (object && untracked) {
    identity = untracked_identity;
  } else if (object) {
    if (auto it = written_objects_.find(object); it != written_objects_.end()) {
      identity = it->second;
      known = true;
    } else if (next_identity_ == 0xFFFFFFFF) {
      stream.fail_();  // the counters of one stream are used up
      return false;
    } else {
      identity = next_identity_;
    }
  }
  stream.write_uint32(object_marker);
  stream.write_uint32(identity);
  stream.write_uint32(0);
  if (stream.bad() || !object || known) return false;
  if (!write_factory(stream, type_name)) return false;
  if (!untracked) {
    written_objects_.emplace(object, identity);
    ++next_identity_;
  }
  return true;
}

bool BasicRegistry::read_identity(IStream& stream, RecordHead& head) {
  head.identity = null_identity;
  std::uint32_t word = 0;
  if (!stream.read_uint32(word)) return false;
  std::uint32_t identity = word;
  if (word >= legacy_marker_first && word <= legacy_marker_last) {
    if (!stream.read_uint32(identity)) return false;
    std::uint32_t reserved = 0;
    if (word == object_marker && !stream.read_uint32(reserved)) return false;
  }
  // Otherwise the record has no marker: the word just read is its identity.
  head.identity = identity;
  return identity != null_identity;
}

bool BasicRegistry::read_object_head(IStream& stream, RecordSlot& slot, RecordHead& head,
                                     const RecordKind& kind) {
  if (!read_identity(stream, head)) return false;
  const std::uint32_t identity = head.identity;
  if (identity != untracked_identity) {
    if (const Loaded* loaded = find_loaded(identity)) {
      if (!same_kind(loaded->kind, kind)) {
        detail::log_line(detail::io_error(), "Invalid object reference (", identity, ").");
        stream.fail_();
        return false;
      }
      slot.object = loaded->ptr;
      return false;
    }
  }
  AbstractFactory* factory = read_factory(stream, slot.factory == nullptr);
  if (!slot.factory) slot.factory = factory;
  return !stream.bad();
}

bool BasicRegistry::skip_object_head(IStream& stream) {
  RecordHead head;
  if (!read_identity(stream, head)) return false;
  // A reference carries nothing more, and no body follows it.
  if (head.identity != untracked_identity && find_loaded(head.identity) != nullptr) return false;
  read_factory(stream, false);
  return !stream.bad();
}

namespace {

// Identities below this many times the table's size (or the first few
// thousand) go to the table; writers of this library count from 2, so their
// streams fill it densely.
constexpr std::size_t table_start = 4096;

}  // namespace

const BasicRegistry::Loaded* BasicRegistry::find_loaded(std::uint32_t identity) const {
  const std::size_t page = identity >> loaded_page_bits;
  if (page < loaded_pages_.size() && loaded_pages_[page]) {
    const Loaded& l = loaded_pages_[page][identity & ((1u << loaded_page_bits) - 1)];
    if (l.present) return &l;
  }
  if (loaded_objects_.empty()) return nullptr;
  auto it = loaded_objects_.find(identity);
  return it == loaded_objects_.end() ? nullptr : &it->second;
}

void BasicRegistry::register_loaded(void* object, const RecordHead& head, const RecordKind& kind) {
  const std::uint32_t identity = head.identity;
  if (identity <= untracked_identity) return;
  const std::size_t page = identity >> loaded_page_bits;
  const std::size_t table = loaded_pages_.size() << loaded_page_bits;
  if (page >= loaded_pages_.size() && identity < std::max(table_start, 2 * table))
    loaded_pages_.resize(page + 1);
  if (page < loaded_pages_.size()) {
    auto& entries = loaded_pages_[page];
    if (!entries) entries = std::make_unique<Loaded[]>(std::size_t(1) << loaded_page_bits);
    entries[identity & ((1u << loaded_page_bits) - 1)] = Loaded{object, kind, true};
    loaded_objects_.erase(identity);
    return;
  }
  loaded_objects_.insert_or_assign(identity, Loaded{object, kind, true});
}

std::uint32_t BasicRegistry::block_of(std::uint32_t object) const {
  auto it = object_blocks_.find(object);
  return it == object_blocks_.end() ? 0 : it->second;
}

void BasicRegistry::set_block_of(std::uint32_t object, std::uint32_t block) {
  if (object > untracked_identity) object_blocks_.insert_or_assign(object, block);
}

bool BasicRegistry::held_by_handles(std::uint32_t object) const {
  return handle_objects_.count(object) != 0;
}

void BasicRegistry::set_held_by_handles(std::uint32_t object) {
  if (object > untracked_identity) handle_objects_.insert(object);
}

void BasicRegistry::forget(const RecordHead& head) {
  const std::size_t page = head.identity >> loaded_page_bits;
  if (page < loaded_pages_.size() && loaded_pages_[page])
    loaded_pages_[page][head.identity & ((1u << loaded_page_bits) - 1)] = Loaded{};
  loaded_objects_.erase(head.identity);
}

AbstractFactory* BasicRegistry::read_factory_name(IStream& stream, std::uint32_t length,
                                                  bool resolve) {
  if (length == 0 || length > max_factory_name_length) {
    detail::log_line(detail::io_error(), "Invalid factory name length (", length, ").");
    stream.fail_(InvalidFactoryNameLengthError(length));
    return nullptr;
  }
  std::string name(length, '\0');
  if (!stream.read_bytes(name.data(), length)) {
    detail::log_line(detail::io_error(), "Reading factory name failed.");
    return nullptr;
  }
  AbstractFactory* factory = find_factory(std::string_view(name));
  loaded_factories_.push_back(factory);
  if (resolve && !factory) {
    detail::log_line(detail::io_warning(), '`', name, "' factory not found.");
  }
  return factory;
}

void BasicRegistry::invalid_factory_id(IStream& stream, std::uint32_t index) {
  const auto count = static_cast<std::uint32_t>(loaded_factories_.size());
  detail::log_line(detail::io_error(), "Invalid factory id (", index,
                   ") while loading object. There are ", count, " factories loaded at the time.");
  stream.fail_(InvalidFactoryIdError(index, count));
}

}  // namespace talvo::io
