/*
 * Converts packed pixel values between the direct formats and keeps palettes whose entries are
 * stored as little-endian bytes. PelFmt sends a value through its palette when it has one and
 * through convert_value otherwise; for direct formats both ways reach convert_from, where source
 * and target are fixed at compile time. Palette also keeps one converted array for lookups.
 * cache_format_ says which target that array holds, so code that changes entries must reset it to
 * fmt_none.
 */
#include "raster/PelFmt.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace talvo::g {

namespace {

// Converts packed value v of direct format S to target_id (same-format rules
// of PelFmt::convert included).
template <class S>
std::uint32_t convert_from(std::uint32_t v, std::int32_t target_id) noexcept {
  // Drops bits above the pixel's size: 0x12345678 read as Rgb565 becomes 0x5678.
  v &= S::value_mask;
  std::uint32_t out = 0;
  visit_direct_format(target_id, [&](auto t) {
    using T = decltype(t);
    if constexpr (std::is_same_v<T, S>) {
      // Unchanged, except that the x byte of Rgbx8888 is cleared.
      out = std::is_same_v<S, Rgbx8888> ? v & 0x00FFFFFFu : v;
    } else {
      out = convert_channels<T, S>(v);
    }
  });
  return out;
}

std::size_t entry_bytes(std::int32_t format) noexcept {
  return static_cast<std::size_t>(bytes_per_pixel(format));
}

std::uint32_t load_bytes(const std::uint8_t* p, std::size_t n) noexcept {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint32_t(p[i]) << (8 * i);
  return v;
}

void store_bytes(std::uint8_t* p, std::size_t n, std::uint32_t v) noexcept {
  for (std::size_t i = 0; i < n; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

std::uint32_t convert_value(std::uint32_t value, std::int32_t source_id,
                            std::int32_t target_id) noexcept {
  std::uint32_t out = 0;
  // This visit fixes S and the one inside convert_from fixes T; a non-direct id on either side
  // skips its callback and leaves out at 0.
  visit_direct_format(source_id,
                      [&](auto s) { out = convert_from<decltype(s)>(value, target_id); });
  return out;
}

// ---------------------------------------------------------------------------
// Palette

Palette::Palette(std::int32_t entry_format, std::uint32_t count, const void* entries)
    : entry_format_(entry_format), count_(count) {
  const std::size_t n = std::size_t(count) * entry_bytes(entry_format);
  if (count != 0) {
    entries_ = std::make_unique<std::uint8_t[]>(n);
    if (entries && n) std::memcpy(entries_.get(), entries, n);
  }
}

// The member initialisers run first, so the assignment starts from an empty palette.
Palette::Palette(const Palette& other) { *this = other; }

Palette& Palette::operator=(const Palette& other) {
  if (this == &other) return *this;
  // The copy is allocated before any member changes, so a failed allocation leaves this palette as
  // it was.
  std::unique_ptr<std::uint8_t[]> copy;
  if (other.count_ != 0) {
    const std::size_t n = std::size_t(other.count_) * entry_bytes(other.entry_format_);
    copy = std::make_unique<std::uint8_t[]>(n);
    if (n) std::memcpy(copy.get(), other.entries_.get(), n);
  }
  entries_ = std::move(copy);
  entry_format_ = other.entry_format_;
  count_ = other.count_;
  cache_format_ = fmt_none;  // the cache array is dropped at the next rebuild
  return *this;
}

Palette::~Palette() = default;

std::uint32_t Palette::entry(std::uint32_t index) const noexcept {
  if (index >= count_ || !entries_) return 0;
  const std::size_t n = entry_bytes(entry_format_);
  return load_bytes(entries_.get() + std::size_t(index) * n, n);
}

void Palette::set_entry(std::uint32_t index, std::uint32_t value) noexcept {
  if (index >= count_ || !entries_) return;
  const std::size_t n = entry_bytes(entry_format_);
  store_bytes(entries_.get() + std::size_t(index) * n, n, value);
  // Makes the next converted() call rebuild, since the array still holds the old entry.
  cache_format_ = fmt_none;
}

std::uint32_t Palette::convert_entry(std::uint32_t index, std::int32_t target_id) const noexcept {
  if (index >= count_) return 0;
  return convert_value(entry(index), entry_format_, target_id);
}

const std::uint8_t* Palette::converted(std::int32_t target_id) {
  if (cache_format_ == target_id && cache_format_ != fmt_none && cache_) return cache_.get();
  // Cleared before the allocation: if that throws, the palette is left with no cache and a later
  // call rebuilds it.
  cache_.reset();
  cache_format_ = fmt_none;
  const std::size_t n = entry_bytes(target_id);
  const std::size_t slots = std::max<std::size_t>(count_, 256);
  // A palette of 16 entries converted to Rgb565 takes 256 * 2 = 512 bytes, the last 480 of them
  // zero; the minimum of 1 covers a target whose pixel size is 0.
  auto cache = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(slots * n, 1));
  for (std::uint32_t i = 0; i < count_; ++i) {
    store_bytes(cache.get() + std::size_t(i) * n, n, convert_entry(i, target_id));
  }
  cache_ = std::move(cache);
  cache_format_ = target_id;
  return cache_.get();
}

std::uint32_t Palette::nearest_index(Rgba8888 colour) const noexcept {
  std::uint32_t best_index = 0;
  std::uint32_t best_distance = std::numeric_limits<std::uint32_t>::max();
  for (std::uint32_t i = 0; i < count_; ++i) {
    // An entry of a format that is not direct converts to 0: black.
    const Rgbx8888 e = Rgbx8888::from_value(convert_entry(i, fmt_rgbx8888));
    const int dr = int(e.red) - int(colour.red);
    const int dg = int(e.green) - int(colour.green);
    const int db = int(e.blue) - int(colour.blue);
    // At most 3 * 255 * 255 = 195075, so the int sum cannot overflow and the first entry always
    // beats the starting maximum. Alpha takes no part.
    const std::uint32_t d = std::uint32_t(dr * dr + dg * dg + db * db);
    if (d == 0) return i;
    if (d < best_distance) {
      best_distance = d;
      best_index = i;
    }
  }
  return best_index;
}

void Palette::read_entry(std::uint8_t out[4], std::uint32_t index) const noexcept {
  const std::uint32_t v = entry(index);
  if (entry_format_ == fmt_rgba8888 || entry_format_ == fmt_rgbx8888) {
    // The value 0x80402010 gives 0x40, 0x20, 0x10 and, for Rgba8888, 0x80.
    out[0] = std::uint8_t(v >> 16);
    out[1] = std::uint8_t(v >> 8);
    out[2] = std::uint8_t(v);
    if (entry_format_ == fmt_rgba8888) out[3] = std::uint8_t(v >> 24);
  } else {
    std::memset(out, 0, 4);
  }
}

// ---------------------------------------------------------------------------
// PelFmt

PelFmt::PelFmt(const PelFmt& other) { *this = other; }

PelFmt& PelFmt::operator=(const PelFmt& other) {
  if (this == &other) return *this;
  std::unique_ptr<Palette> copy;
  // Copied before the old palette is deleted, so a throw here leaves this object unchanged.
  if (other.palette_) copy = std::make_unique<Palette>(*other.palette_);
  // A borrowed palette is only let go, since its owner still uses it.
  if (owns_palette_) delete palette_;
  id_ = other.id_;
  palette_ = copy.release();
  owns_palette_ = palette_ ? 1 : 0;
  return *this;
}

PelFmt::~PelFmt() {
  if (owns_palette_) delete palette_;
}

std::uint32_t PelFmt::convert(std::uint32_t value, std::int32_t target_id) const noexcept {
  // With a palette, id_ plays no part: value is an index and the entry's own format is the source.
  if (palette_) return palette_->convert_entry(value, target_id);
  return convert_value(value, id_, target_id);
}

std::uint32_t PelFmt::from_rgba(Rgba8888 colour) const noexcept {
  if (palette_) return palette_->nearest_index(colour);
  return convert_value(colour.value(), fmt_rgba8888, id_);
}

}  // namespace talvo::g
