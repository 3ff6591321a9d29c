#pragma once

// Pixel format descriptors and palettes.

#include <cstdint>
#include <memory>

#include "raster/Pixel.h"

namespace talvo::g {

// Entries of one direct format, with a cache of the entries converted to
// another format. Not thread-safe: converted() rebuilds the cache in place.
class Palette {
 public:
  Palette() noexcept = default;
  // count entries of entry_format (1..8), copied from entries (zeros when null).
  Palette(std::int32_t entry_format, std::uint32_t count, const void* entries = nullptr);
  Palette(const Palette& other);
  Palette& operator=(const Palette& other);
  ~Palette();

  std::int32_t entry_format() const noexcept { return entry_format_; }
  std::uint32_t size() const noexcept { return count_; }
  // Entry i is at i * bytes_per_pixel(entry_format()); null for an empty palette.
  const std::uint8_t* entries() const noexcept { return entries_.get(); }

  // Packed value of entry index in the entry format (0 past the end).
  std::uint32_t entry(std::uint32_t index) const noexcept;
  // Stores a packed value into entry index and drops the converted cache.
  void set_entry(std::uint32_t index, std::uint32_t value) noexcept;

  // Entry index converted to target_id; 0 for a format outside 1..8 on either
  // side and for an index past the end.
  std::uint32_t convert_entry(std::uint32_t index, std::int32_t target_id) const noexcept;

  // All entries converted to target_id, packed at its bytes per pixel. The
  // array holds at least 256 entries (zeros past the count), so every 8-bit
  // index can be looked up. Valid until the next call with another target,
  // the next change of the palette or its destruction.
  const std::uint8_t* converted(std::int32_t target_id);
  std::int32_t converted_format() const noexcept { return cache_format_; }

  // Index of the entry nearest to the colour's red, green and blue; the first
  // of equally near entries; 0 for an empty palette.
  std::uint32_t nearest_index(Rgba8888 colour) const noexcept;

  // Writes entry index as red, green, blue (and alpha for entry format 3)
  // into out; entry format 2 leaves out[3]; other formats give four zeros.
  void read_entry(std::uint8_t out[4], std::uint32_t index) const noexcept;

 private:
  std::int32_t entry_format_ = fmt_none;
  std::uint32_t count_ = 0;
  std::unique_ptr<std::uint8_t[]> entries_;
  std::unique_ptr<std::uint8_t[]> cache_;
  std::int32_t cache_format_ = fmt_none;
};

// A format id and, for indexed pixels, a palette. A PelFmt made with a palette
// pointer borrows it; a PelFmt assigned or copied from one with a palette owns
// a deep copy.
class PelFmt {
 public:
  PelFmt() noexcept = default;
  explicit PelFmt(std::int32_t id) noexcept : id_(id) {}
  // Borrows the palette, which must outlive this PelFmt.
  PelFmt(std::int32_t id, Palette* palette) noexcept : id_(id), palette_(palette) {}
  PelFmt(const PelFmt& other);
  PelFmt& operator=(const PelFmt& other);
  virtual ~PelFmt();

  std::int32_t id() const noexcept { return id_; }
  Palette* palette() const noexcept { return palette_; }
  bool owns_palette() const noexcept { return owns_palette_ != 0; }

  // Converts a pixel value (a palette index when there is a palette) to the
  // packed value of target_id; 0 when the source or target is not direct.
  std::uint32_t convert(std::uint32_t value, std::int32_t target_id) const noexcept;
  // The colour in this format: the nearest entry's index with a palette, the
  // converted value otherwise (0 for a format that is not direct).
  std::uint32_t from_rgba(Rgba8888 colour) const noexcept;

 private:
  std::int32_t id_ = fmt_none;
  Palette* palette_ = nullptr;
  std::int32_t owns_palette_ = 0;
};

}  // namespace talvo::g
