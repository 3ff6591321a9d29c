#pragma once

// Channel mixing shared by the per-pixel alpha drawing and the constant-alpha
// blend, on packed pixel values. Each colour channel is mixed at the
// destination channel's width as ((d * (256 - a)) >> 8) + ((s * a) >> 8) with
// a factor a of 0 to 255; the destination's alpha or x field keeps its value.

#include <cstdint>
#include <type_traits>

#include "raster/Op.h"
#include "raster/Pixel.h"

namespace talvo::g {

namespace detail {

template <class F>
constexpr std::uint32_t field_mask(int shift, int bits) noexcept {
  return ((1u << bits) - 1) << shift;
}

// The bits of F's red, green and blue fields.
template <class F>
constexpr std::uint32_t colour_mask =
    field_mask<F>(F::red_shift, F::red_bits) | field_mask<F>(F::green_shift, F::green_bits) |
    field_mask<F>(F::blue_shift, F::blue_bits);

template <class F>
constexpr bool has_8888_colours = F::red_bits == 8 && F::red_shift == 16 && F::green_bits == 8 &&
                                  F::green_shift == 8 && F::blue_bits == 8 && F::blue_shift == 0;

template <int Shift, int Bits>
constexpr std::uint32_t split_field(std::uint32_t d, std::uint32_t s, std::uint32_t a) noexcept {
  constexpr std::uint32_t m = (1u << Bits) - 1;
  const std::uint32_t dv = (d >> Shift) & m, sv = (s >> Shift) & m;
  return (((dv * (256 - a)) >> 8) + ((sv * a) >> 8)) << Shift;
}

template <int Shift, int Bits>
constexpr std::uint32_t difference_field(std::uint32_t d, std::uint32_t s,
                                         std::uint32_t a) noexcept {
  constexpr std::int32_t m = (1 << Bits) - 1;
  const std::int32_t dv = std::int32_t(d >> Shift) & m, sv = std::int32_t(s >> Shift) & m;
  return std::uint32_t(dv + (((sv - dv) * std::int32_t(a)) >> 8)) << Shift;
}

}  // namespace detail

// The split blend of colour c (already in D's format) into destination pixel
// d with factor a (0..255); bits outside D's colour fields keep d's value.
template <class D>
constexpr std::uint32_t split_blend(std::uint32_t d, std::uint32_t c, std::uint32_t a) noexcept {
  if constexpr (detail::has_8888_colours<D>) {
    // red and blue in two 16-bit lanes of one product; green alone
    const std::uint32_t na = 256 - a;
    const std::uint32_t rb =
        ((((d & 0xFF00FFu) * na) >> 8) & 0xFF00FFu) + ((((c & 0xFF00FFu) * a) >> 8) & 0xFF00FFu);
    const std::uint32_t g =
        ((((d >> 8) & 0xFFu) * na) & 0xFF00u) + ((((c >> 8) & 0xFFu) * a) & 0xFF00u);
    return (d & ~detail::colour_mask<D>) | rb | g;
  } else {
    return (d & ~detail::colour_mask<D>) | detail::split_field<D::red_shift, D::red_bits>(d, c, a) |
           detail::split_field<D::green_shift, D::green_bits>(d, c, a) |
           detail::split_field<D::blue_shift, D::blue_bits>(d, c, a);
  }
}

// The difference blend: each colour field becomes d + ((s - d) * a >> 8),
// the shift arithmetic, so the result lies between d and s.
template <class D>
constexpr std::uint32_t difference_blend(std::uint32_t d, std::uint32_t c,
                                         std::uint32_t a) noexcept {
  return (d & ~detail::colour_mask<D>) |
         detail::difference_field<D::red_shift, D::red_bits>(d, c, a) |
         detail::difference_field<D::green_shift, D::green_bits>(d, c, a) |
         detail::difference_field<D::blue_shift, D::blue_bits>(d, c, a);
}

// The alpha of a packed pixel of S on the 0..255 scale: the byte, 0 or 255
// for one bit, the nibble times 17.
template <class S>
constexpr std::uint32_t alpha_255(std::uint32_t s) noexcept {
  static_assert(S::has_alpha);
  const std::uint32_t v = (s >> S::alpha_shift) & ((1u << S::alpha_bits) - 1);
  if constexpr (S::alpha_bits == 8) {
    return v;
  } else if constexpr (S::alpha_bits == 1) {
    return v * 255;
  } else {
    return v * 17;
  }
}

// The position and source area of a two-image operation as its routines
// receive them.
inline Point operation_position(const BOp& op) noexcept {
  return op.target ? Point{op.target->left, op.target->top} : Point{};
}
inline Rect operation_source_rect(const BOp& op) {
  return op.source_rect ? *op.source_rect : source_of(op).bounds();
}

}  // namespace talvo::g
