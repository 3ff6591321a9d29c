/*
 * Predicts pixel values of format conversions so that raster results can be checked against them.
 * A table describes each format's fields; channels() extracts, rescales and repacks them, and
 * copied() adds the rules for what a copy keeps of the destination. Further helpers fill images
 * with repeatable values, read single pixels and take the raw bytes for comparison.
 */
#pragma once

// An independent model of the eight direct formats for the raster tests:
// field positions written out by hand and the rounding rule computed in
// floating point.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "raster/Image.h"
#include "talvo/Exception.h"

namespace raster_test {

struct Field {
  int shift;
  int bits;  // 0: none
};

struct Format {
  std::int32_t id;
  const char* name;
  int bytes;
  Field red, green, blue, alpha;
  std::uint32_t x_mask;
};

inline const std::vector<Format>& formats() {
  static const std::vector<Format> all = {
      {1, "Rgb888", 3, {16, 8}, {8, 8}, {0, 8}, {0, 0}, 0},
      {2, "Rgbx8888", 4, {16, 8}, {8, 8}, {0, 8}, {0, 0}, 0xFF000000u},
      {3, "Rgba8888", 4, {16, 8}, {8, 8}, {0, 8}, {24, 8}, 0},
      {4, "Rgb565", 2, {11, 5}, {5, 6}, {0, 5}, {0, 0}, 0},
      {5, "Rgbx5551", 2, {10, 5}, {5, 5}, {0, 5}, {0, 0}, 0x8000u},
      {6, "Rgba5551", 2, {10, 5}, {5, 5}, {0, 5}, {15, 1}, 0},
      {7, "Rgbx4444", 2, {8, 4}, {4, 4}, {0, 4}, {0, 0}, 0xF000u},
      {8, "Rgba4444", 2, {8, 4}, {4, 4}, {0, 4}, {12, 4}, 0},
  };
  return all;
}

// Valid for ids 1 to 8 only, and the table must stay in id order.
inline const Format& format(std::int32_t id) { return formats()[id - 1]; }

inline std::uint32_t size_mask(const Format& f) {
  // Four bytes are handled apart because shifting a 32-bit value by 32 is undefined.
  return f.bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * f.bytes)) - 1;
}

inline std::uint32_t rescale(std::uint32_t v, int from, int to) {
  if (from == to) return v;
  const double smax = std::pow(2.0, from) - 1, tmax = std::pow(2.0, to) - 1;
  // Adding 0.5 before the floor rounds to nearest: 5-bit 16 becomes 16 * 255 / 31 = 131.6, so 132
  // in 8 bits. A width of 0 in from would divide by zero, so channels() checks the source alpha
  // first.
  return std::uint32_t(std::floor(v * tmax / smax + 0.5));
}

inline std::uint32_t get(std::uint32_t v, Field f) { return (v >> f.shift) & ((1u << f.bits) - 1); }

// Channels of s (format S) in format T, x bits 0.
inline std::uint32_t channels(const Format& t, const Format& s, std::uint32_t v) {
  std::uint32_t out = rescale(get(v, s.red), s.red.bits, t.red.bits) << t.red.shift;
  out |= rescale(get(v, s.green), s.green.bits, t.green.bits) << t.green.shift;
  out |= rescale(get(v, s.blue), s.blue.bits, t.blue.bits) << t.blue.shift;
  if (t.alpha.bits) {
    // A source without alpha counts as opaque, giving 15 in a 4-bit field.
    const std::uint32_t a = s.alpha.bits ? rescale(get(v, s.alpha), s.alpha.bits, t.alpha.bits)
                                         : (1u << t.alpha.bits) - 1;
    out |= a << t.alpha.shift;
  }
  return out;
}

// What the copy operation leaves in destination pixel d.
inline std::uint32_t copied(const Format& d, const Format& s, std::uint32_t dv, std::uint32_t sv) {
  // Equal formats, and Rgba8888 into Rgbx8888, copy the whole value, so source alpha lands in the
  // x bits. Otherwise the destination's x bits survive.
  if (d.id == s.id || (d.id == 2 && s.id == 3)) return sv;
  return (dv & d.x_mask) | channels(d, s, sv);
}

// Deterministic pseudo-random values.
inline std::uint32_t scramble(std::uint32_t i) {
  std::uint32_t x = i * 2654435761u + 0x9E3779B9u;
  x ^= x >> 15;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  return x;
}

// Memory image helpers.
inline void put(talvo::g::ImageRow& image, std::int32_t x, std::int32_t y, std::uint32_t v) {
  const int n = talvo::g::bytes_per_pixel(image.format().id());
  std::uint8_t* p = image.block() + std::ptrdiff_t(y) * image.pitch() + std::ptrdiff_t(x) * n;
  // Stores the low byte first and drops bits beyond the pixel size; at() reads in the same order.
  for (int i = 0; i < n; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// A w x h image of format id holding scrambled values from seed on.
inline void make(talvo::g::ImageRow& image, std::int32_t id, std::int32_t w, std::int32_t h,
                 std::uint32_t seed) {
  // Seeds closer together than w * h give images that share values at shifted positions.
  image.reset(w, h, talvo::g::PelFmt(id));
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      put(image, x, y, scramble(seed + std::uint32_t(y * w + x)));
}

inline std::uint32_t at(const talvo::g::ImageRow& image, std::int32_t x, std::int32_t y) {
  const int n = talvo::g::bytes_per_pixel(image.format().id());
  const std::uint8_t* p = image.block() + std::ptrdiff_t(y) * image.pitch() + std::ptrdiff_t(x) * n;
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= std::uint32_t(p[i]) << (8 * i);
  return v;
}

inline std::vector<std::uint8_t> bytes_of(const talvo::g::ImageRow& image) {
  // Counting by pitch includes any row padding, so a comparison also notices writes there.
  const std::size_t n = std::size_t(image.pitch()) * std::size_t(image.height());
  return std::vector<std::uint8_t>(image.block(), image.block() + n);
}

// Whether f fails with the library's "NOT IMPLEMENTED" error.
inline bool raises_not_implemented(const std::function<void()>& f) {
  // Exceptions of unrelated types pass through to the caller instead of giving false.
  try {
    f();
  } catch (const talvo::Exception& e) {
    return std::string(e.what()) == "NOT IMPLEMENTED";
  }
  return false;
}

}  // namespace raster_test
