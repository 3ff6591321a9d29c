#pragma once

// Drawing with the source's own per-pixel alpha. Sources with alpha
// (Rgba8888, Rgba5551, Rgba4444) are skipped, copied or mixed pixel by pixel;
// every other source is copied exactly as the copy operation copies it.

#include <cstdint>

#include "raster/Assign.h"
#include "raster/Blend.h"

namespace talvo::g {

// The per-pixel rule on packed values: source alpha 0 leaves d, 255 stores
// what the copy stores, anything between mixes the colour channels and keeps
// d's alpha or x field.
template <class D, class S>
constexpr std::uint32_t draw_value(std::uint32_t d, std::uint32_t s) noexcept {
  const std::uint32_t a = alpha_255<S>(s);
  if (a == 0) return d;
  if (a == 255) return assign_pixel<D, S>(d, s);
  return split_blend<D>(d, convert_channels<D, S>(s), a);
}

// Applies the per-pixel rule to destination pixel d.
template <class D, class S>
constexpr void draw_pixel(D& d, const S& s) noexcept {
  d.set_value(draw_value<D, S>(d.value(), s.value()));
}

// source_rect of source drawn to (x, y) of destination; S is a format with
// alpha. The keyed member skips source pixels equal to the source's key in
// every bit of the pixel, alpha included. No clipping or bounds test of their
// own.
template <class D, class S>
void draw_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
               const Rect& source_rect);
template <class D, class S>
void draw_rect_keyed(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                     const Rect& source_rect);

// The case routine: source S with alpha into direct destination D, keyed
// when the source has a colour key.
template <class D, class S>
void draw_case(const BOp& op);

class OpDrawStd : public DirectCases<OpDrawStd, BOp> {
 public:
  // Indexed destinations take indices from a format-9 source only.
  void on_palette() override { assign_index_case(*this); }
  void on_id9() override { assign_index_case(*this); }
  void on_id12() override {}
  void on_id10() override {}
  void on_id11() override {}

  template <class F>
  void on_direct();
};

// F is the destination's format; the cases are chosen by the source.
template <class F>
class OpDrawStdImplementation : public DirectCases<OpDrawStdImplementation<F>, OpDrawStd> {
 public:
  explicit OpDrawStdImplementation(const OpDrawStd& op)
      : DirectCases<OpDrawStdImplementation<F>, OpDrawStd>(op) {}

  void on_palette() override { assign_palette_case<F>(*this); }

  template <class S>
  void on_direct() {
    if constexpr (S::has_alpha) {
      draw_case<F, S>(*this);
    } else {
      assign_case<F, S>(*this);
    }
  }
};

template <class F>
void OpDrawStd::on_direct() {
  apply_implementation<OpDrawStdImplementation<F>>(*this, source_of(*this));
}

}  // namespace talvo::g
