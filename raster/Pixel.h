#pragma once

// Pixel format ids, the eight direct pixel structs, the channel rescaling
// tables and the per-pixel conversions the raster routines are built from.
//
// A packed value is a pixel read from its bytes in little-endian order; the
// conversions work on packed values so that inner loops stay shifts, masks and
// table lookups.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace talvo::g {

static_assert(std::endian::native == std::endian::little,
              "packed pixels assume a little-endian host");

// Format ids 1..8 are the direct formats; 9 is an 8-bit palette index; 10, 11
// and 12 are known only by their size.
enum : std::int32_t {
  fmt_none = 0,
  fmt_rgb888 = 1,
  fmt_rgbx8888 = 2,
  fmt_rgba8888 = 3,
  fmt_rgb565 = 4,
  fmt_rgbx5551 = 5,
  fmt_rgba5551 = 6,
  fmt_rgbx4444 = 7,
  fmt_rgba4444 = 8,
  fmt_index8 = 9,
  fmt_raw16 = 10,
  fmt_raw32 = 11,
  fmt_raw16b = 12,
};

// Bytes per pixel by format id 0..12 (id 0 counts as 4).
inline constexpr std::int32_t bytes_per_pixel_table[13] = {4, 3, 4, 4, 2, 2, 2, 2, 2, 1, 2, 4, 2};

// Bytes per pixel of a format id; 0 for ids outside the table.
constexpr std::int32_t bytes_per_pixel(std::int32_t id) noexcept {
  return id >= 0 && id <= 12 ? bytes_per_pixel_table[id] : 0;
}

constexpr bool is_direct_format(std::int32_t id) noexcept { return id >= 1 && id <= 8; }

// ---------------------------------------------------------------------------
// Channel rescaling: a field of S bits with value v becomes the integer
// nearest to v * (2^T - 1) / (2^S - 1). Sixteen tables hold the rule.

namespace detail {

template <int S, int T>
constexpr std::array<std::uint8_t, (1u << S)> make_rescale_table() {
  std::array<std::uint8_t, (1u << S)> table{};
  constexpr std::uint32_t smax = (1u << S) - 1;
  constexpr std::uint32_t tmax = (1u << T) - 1;
  for (std::uint32_t v = 0; v <= smax; ++v) {
    // round(v * tmax / smax); smax is odd, so nothing falls halfway
    table[v] = static_cast<std::uint8_t>((2 * v * tmax + smax) / (2 * smax));
  }
  return table;
}

template <int S, int T>
constexpr bool has_rescale_table = (S == 1 && (T == 4 || T == 8)) ||
                                   (S == 4 && (T == 1 || T == 5 || T == 6 || T == 8)) ||
                                   (S == 5 && (T == 4 || T == 6 || T == 8)) ||
                                   (S == 6 && (T == 4 || T == 5 || T == 8)) ||
                                   (S == 8 && (T == 1 || T == 4 || T == 5 || T == 6));

}  // namespace detail

template <int S, int T>
inline constexpr auto rescale_table = detail::make_rescale_table<S, T>();

// Rescales a field value of S bits to T bits. To and from 8 bits it uses
// exact multiply-and-shift forms of the tables' rule, which vectorise; the
// other pairs look up.
template <int S, int T>
constexpr std::uint32_t rescale(std::uint32_t v) noexcept {
  if constexpr (S == T) {
    return v;
  } else if constexpr (T == 8 && S == 1) {
    return v * 255;
  } else if constexpr (T == 8 && S == 4) {
    return v * 17;
  } else if constexpr (T == 8 && S == 5) {
    // The sums stay below 2^16, so the vectorised loops work in 16-bit lanes.
    return std::uint16_t(std::uint16_t(v * 527 + 23) >> 6);
  } else if constexpr (T == 8 && S == 6) {
    return std::uint16_t(std::uint16_t(v * 259 + 33) >> 6);
  } else if constexpr (S == 8) {
    // round(x / 255) for x = v * (2^T - 1), all within 16 bits.
    const std::uint16_t x = std::uint16_t(v * ((1u << T) - 1) + 128);
    return std::uint16_t(std::uint16_t(x + (x >> 8)) >> 8);
  } else {
    static_assert(detail::has_rescale_table<S, T>, "no rescaling table for this pair of widths");
    return rescale_table<S, T>[v];
  }
}

// ---------------------------------------------------------------------------
// Pixel structs. Each is a plain value of exactly its format's size and
// carries its layout: shifts and widths of red, green, blue and alpha (width
// 0: none) and the mask of its x field (bits that carry no channel).
// Assigning another pixel struct converts it and leaves this pixel's x bits.

template <class T, class S>
constexpr std::uint32_t convert_channels(std::uint32_t s) noexcept;

#define TALVO_G_PIXEL_LAYOUT(Name, Id, Bytes, RB, RS, GB, GS, BB, BS, AB, AS, XMask)              \
  static constexpr std::int32_t id = Id;                                                          \
  static constexpr int bytes = Bytes;                                                             \
  static constexpr int red_bits = RB, red_shift = RS;                                             \
  static constexpr int green_bits = GB, green_shift = GS;                                         \
  static constexpr int blue_bits = BB, blue_shift = BS;                                           \
  static constexpr int alpha_bits = AB, alpha_shift = AS;                                         \
  static constexpr bool has_alpha = AB != 0;                                                      \
  static constexpr std::uint32_t x_mask = XMask;                                                  \
  /* all bits of a pixel of this size */                                                          \
  static constexpr std::uint32_t value_mask = Bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * Bytes)) - 1; \
  /* the bits a colour-key test compares: all but the x field */                                  \
  static constexpr std::uint32_t key_mask = value_mask & ~XMask;                                  \
  static constexpr Name from_value(std::uint32_t v) noexcept {                                    \
    Name p{};                                                                                     \
    p.set_value(v);                                                                               \
    return p;                                                                                     \
  }                                                                                               \
  template <class Other, class = decltype(Other::x_mask)>                                         \
  constexpr Name& operator=(const Other& other) noexcept {                                        \
    set_value((value() & x_mask) | convert_channels<Name, Other>(other.value()));                 \
    return *this;                                                                                 \
  }

struct Rgb888 {
  TALVO_G_PIXEL_LAYOUT(Rgb888, fmt_rgb888, 3, 8, 16, 8, 8, 8, 0, 0, 0, 0u)
  std::uint8_t blue, green, red;
  constexpr std::uint32_t value() const noexcept {
    return std::uint32_t(blue) | std::uint32_t(green) << 8 | std::uint32_t(red) << 16;
  }
  constexpr void set_value(std::uint32_t v) noexcept {
    blue = std::uint8_t(v), green = std::uint8_t(v >> 8), red = std::uint8_t(v >> 16);
  }
};

struct Rgbx8888 {
  TALVO_G_PIXEL_LAYOUT(Rgbx8888, fmt_rgbx8888, 4, 8, 16, 8, 8, 8, 0, 0, 0, 0xFF000000u)
  std::uint8_t blue, green, red, x;
  constexpr std::uint32_t value() const noexcept {
    return std::uint32_t(blue) | std::uint32_t(green) << 8 | std::uint32_t(red) << 16 |
           std::uint32_t(x) << 24;
  }
  constexpr void set_value(std::uint32_t v) noexcept {
    blue = std::uint8_t(v), green = std::uint8_t(v >> 8), red = std::uint8_t(v >> 16),
    x = std::uint8_t(v >> 24);
  }
};

struct Rgba8888 {
  TALVO_G_PIXEL_LAYOUT(Rgba8888, fmt_rgba8888, 4, 8, 16, 8, 8, 8, 0, 8, 24, 0u)
  std::uint8_t blue, green, red, alpha;
  constexpr std::uint32_t value() const noexcept {
    return std::uint32_t(blue) | std::uint32_t(green) << 8 | std::uint32_t(red) << 16 |
           std::uint32_t(alpha) << 24;
  }
  constexpr void set_value(std::uint32_t v) noexcept {
    blue = std::uint8_t(v), green = std::uint8_t(v >> 8), red = std::uint8_t(v >> 16),
    alpha = std::uint8_t(v >> 24);
  }
  static constexpr Rgba8888 rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                 std::uint8_t a = 255) noexcept {
    return Rgba8888{b, g, r, a};
  }
};

// The 16-bit formats hold one little-endian word.
#define TALVO_G_PIXEL16(Name, ...)                                                  \
  struct Name {                                                                     \
    TALVO_G_PIXEL_LAYOUT(Name, __VA_ARGS__)                                         \
    std::uint16_t bits;                                                             \
    constexpr std::uint32_t value() const noexcept { return bits; }                 \
    constexpr void set_value(std::uint32_t v) noexcept { bits = std::uint16_t(v); } \
  };

TALVO_G_PIXEL16(Rgb565, fmt_rgb565, 2, 5, 11, 6, 5, 5, 0, 0, 0, 0u)
TALVO_G_PIXEL16(Rgbx5551, fmt_rgbx5551, 2, 5, 10, 5, 5, 5, 0, 0, 0, 0x8000u)
TALVO_G_PIXEL16(Rgba5551, fmt_rgba5551, 2, 5, 10, 5, 5, 5, 0, 1, 15, 0u)
TALVO_G_PIXEL16(Rgbx4444, fmt_rgbx4444, 2, 4, 8, 4, 4, 4, 0, 0, 0, 0xF000u)
TALVO_G_PIXEL16(Rgba4444, fmt_rgba4444, 2, 4, 8, 4, 4, 4, 0, 4, 12, 0u)

#undef TALVO_G_PIXEL16
#undef TALVO_G_PIXEL_LAYOUT

static_assert(sizeof(Rgb888) == 3 && sizeof(Rgbx8888) == 4 && sizeof(Rgba8888) == 4);
static_assert(sizeof(Rgb565) == 2 && sizeof(Rgbx5551) == 2 && sizeof(Rgba5551) == 2);
static_assert(sizeof(Rgbx4444) == 2 && sizeof(Rgba4444) == 2);

// ---------------------------------------------------------------------------
// Packed conversions.

// Converts the packed pixel s of format S into format T channel by channel:
// red, green and blue rescaled into their fields, alpha from S's alpha or the
// maximum when S has none; T's x bits are 0. Channels are formed in 16-bit
// halves so that row loops vectorise in 16-bit lanes.
template <class T, class S>
constexpr std::uint32_t convert_channels(std::uint32_t s) noexcept {
  constexpr auto field = [](std::uint32_t v, int shift, int bits) {
    return std::uint16_t((v >> shift) & ((1u << bits) - 1));
  };
  const std::uint16_t r =
      std::uint16_t(rescale<S::red_bits, T::red_bits>(field(s, S::red_shift, S::red_bits)));
  const std::uint16_t g =
      std::uint16_t(rescale<S::green_bits, T::green_bits>(field(s, S::green_shift, S::green_bits)));
  const std::uint16_t b =
      std::uint16_t(rescale<S::blue_bits, T::blue_bits>(field(s, S::blue_shift, S::blue_bits)));
  std::uint16_t a = 0;
  if constexpr (T::alpha_bits != 0) {
    if constexpr (S::alpha_bits != 0) {
      a = std::uint16_t(
          rescale<S::alpha_bits, T::alpha_bits>(field(s, S::alpha_shift, S::alpha_bits)));
    } else {
      a = std::uint16_t((1u << T::alpha_bits) - 1);
    }
  }
  if constexpr (T::bytes == 2) {
    return std::uint16_t(r << T::red_shift | g << T::green_shift | b << T::blue_shift |
                         a << T::alpha_shift);
  } else {
    // 8-bit channels: blue and green in the low half, red and alpha in the high.
    static_assert(T::blue_shift == 0 && T::green_shift == 8 && T::red_shift == 16);
    const std::uint16_t low = std::uint16_t(g << 8 | b);
    const std::uint16_t high = std::uint16_t(a << 8 | r);
    return std::uint32_t(high) << 16 | low;
  }
}

// What the copy operation stores into destination pixel d (format D) for
// source pixel s (format S): equal formats and Rgba8888 into Rgbx8888 copy the
// whole pixel; every other pair converts and keeps D's x bits.
template <class D, class S>
constexpr bool copies_whole_pixel = std::is_same_v<D, S> ||
                                    (std::is_same_v<D, Rgbx8888> && std::is_same_v<S, Rgba8888>);

template <class D, class S>
constexpr std::uint32_t assign_pixel(std::uint32_t d, std::uint32_t s) noexcept {
  if constexpr (copies_whole_pixel<D, S>) {
    return s;
  } else {
    return (d & D::x_mask) | convert_channels<D, S>(s);
  }
}

// Whether raw source pixel s of format S matches the raw key (x bits ignored).
template <class S>
constexpr bool matches_key(std::uint32_t s, std::uint32_t key) noexcept {
  return ((s ^ key) & S::key_mask) == 0;
}

// ---------------------------------------------------------------------------
// Reading and writing pixels in memory.

template <class F>
inline std::uint32_t load_pixel(const std::uint8_t* p) noexcept {
  if constexpr (F::bytes == 4) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else if constexpr (F::bytes == 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
  }
}

template <class F>
inline void store_pixel(std::uint8_t* p, std::uint32_t v) noexcept {
  if constexpr (F::bytes == 4) {
    std::memcpy(p, &v, 4);
  } else if constexpr (F::bytes == 2) {
    const std::uint16_t h = std::uint16_t(v);
    std::memcpy(p, &h, 2);
  } else {
    p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8), p[2] = std::uint8_t(v >> 16);
  }
}

// ---------------------------------------------------------------------------
// Runtime format id to pixel struct: calls fn(F{}) for a direct id and
// returns true, or returns false for any other id.

template <class Fn>
bool visit_direct_format(std::int32_t id, Fn&& fn) {
  switch (id) {
    case fmt_rgb888:
      fn(Rgb888{});
      return true;
    case fmt_rgbx8888:
      fn(Rgbx8888{});
      return true;
    case fmt_rgba8888:
      fn(Rgba8888{});
      return true;
    case fmt_rgb565:
      fn(Rgb565{});
      return true;
    case fmt_rgbx5551:
      fn(Rgbx5551{});
      return true;
    case fmt_rgba5551:
      fn(Rgba5551{});
      return true;
    case fmt_rgbx4444:
      fn(Rgbx4444{});
      return true;
    case fmt_rgba4444:
      fn(Rgba4444{});
      return true;
    default:
      return false;
  }
}

// Converts a packed value from direct format source_id to direct format
// target_id as PelFmt::convert does; 0 when either id is not direct.
std::uint32_t convert_value(std::uint32_t value, std::int32_t source_id,
                            std::int32_t target_id) noexcept;

}  // namespace talvo::g
