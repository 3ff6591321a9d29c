#pragma once

// Constant-alpha blending: a rectangle of a source image mixed into the
// destination with one factor for the whole rectangle. 0 leaves the
// destination, 255 stores what the copy stores, and the factors between mix
// the colour channels; the destination's alpha or x field keeps its value.
// Source pixels equal to the source's colour key are skipped.

#include <cstdint>
#include <type_traits>

#include "raster/Assign.h"
#include "raster/Blend.h"

namespace talvo::g {

// Largest meaningful factor; larger ones act as this one.
inline constexpr std::uint32_t max_alpha_factor = 255;

// Pairs that mix with one formula at every factor: the split blend for
// Rgbx8888 from Rgbx8888, the difference blend for Rgb565 from Rgb565.
template <class D, class S>
constexpr bool alpha_k_split_always = std::is_same_v<D, Rgbx8888>&& std::is_same_v<S, Rgbx8888>;
template <class D, class S>
constexpr bool alpha_k_difference_always = std::is_same_v<D, Rgb565>&& std::is_same_v<S, Rgb565>;

// The per-pixel step on packed values with factor a (0..255). For a palette
// source S is D: the entries arrive converted.
template <class D, class S>
constexpr std::uint32_t alpha_k_value(std::uint32_t d, std::uint32_t s, std::uint32_t a) noexcept {
  if constexpr (alpha_k_split_always<D, S>) {
    return split_blend<D>(d, s, a);
  } else if constexpr (alpha_k_difference_always<D, S>) {
    return difference_blend<D>(d, s, a);
  } else {
    if (a == 0) return d;
    if (a >= 255) return assign_pixel<D, S>(d, s);
    return split_blend<D>(d, convert_channels<D, S>(s), a);
  }
}

// Applies the per-pixel step to destination pixel d; a factor above 255 acts
// as 255.
template <class D, class S>
constexpr void alpha_k_pixel(D& d, const S& s, std::uint32_t factor) noexcept {
  const std::uint32_t a = factor < max_alpha_factor ? factor : max_alpha_factor;
  d.set_value(alpha_k_value<D, S>(d.value(), s.value(), a));
}

// source_rect of source blended into (x, y) of destination with factor. The
// keyed members skip source pixels matching the source's colour key. No
// clipping or bounds test of their own.
template <class D, class S>
void alpha_k_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                  const Rect& source_rect, std::uint32_t factor);
template <class D, class S>
void alpha_k_rect_keyed(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                        const Rect& source_rect, std::uint32_t factor);
// From a source with a palette: its entries converted to D, then mixed as D.
template <class D>
void alpha_k_palette_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                          const Rect& source_rect, std::uint32_t factor);
template <class D>
void alpha_k_palette_rect_keyed(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                                const Rect& source_rect, std::uint32_t factor);

class BOpAlphaK;

// The case routines: source S, or a source with a palette, into D.
template <class D, class S>
void alpha_k_case(const BOpAlphaK& op);
template <class D>
void alpha_k_palette_case(const BOpAlphaK& op);

// Images with a palette or of format 9 to 12 raise "NOT IMPLEMENTED" on
// either side.
class BOpAlphaK : public DirectCases<BOpAlphaK, BOp> {
 public:
  explicit BOpAlphaK(std::uint32_t alpha) noexcept : alpha(alpha) {}

  template <class F>
  void on_direct();

  std::uint32_t alpha;
};

// F is the destination's format; the cases are chosen by the source.
template <class F>
class BOpAlphaKImplementation : public DirectCases<BOpAlphaKImplementation<F>, BOpAlphaK> {
 public:
  explicit BOpAlphaKImplementation(const BOpAlphaK& op)
      : DirectCases<BOpAlphaKImplementation<F>, BOpAlphaK>(op) {}

  void on_palette() override { alpha_k_palette_case<F>(*this); }

  template <class S>
  void on_direct() {
    alpha_k_case<F, S>(*this);
  }
};

template <class F>
void BOpAlphaK::on_direct() {
  apply_implementation<BOpAlphaKImplementation<F>>(*this, source_of(*this));
}

}  // namespace talvo::g
