#pragma once

// Rectangle fill with one raw pixel value.

#include <cstdint>

#include "raster/Op.h"

namespace talvo::g {

// Stores colour into every pixel of rect, unconverted: N = 4 stores all 32
// bits, 3 the low three bytes, 2 the low 16 bits.
template <int N>
void fill_rect(Image& image, const Rect& rect, std::uint32_t colour);

extern template void fill_rect<2>(Image&, const Rect&, std::uint32_t);
extern template void fill_rect<3>(Image&, const Rect&, std::uint32_t);
extern template void fill_rect<4>(Image&, const Rect&, std::uint32_t);

// Fills the target rectangle of the destination with a raw pixel value of the
// destination's format. Images with a palette or of ids 9..12 raise
// "NOT IMPLEMENTED".
class UOpFillStd : public DirectCases<UOpFillStd, UOp> {
 public:
  explicit UOpFillStd(std::uint32_t colour) noexcept : colour(colour) {}

  template <class F>
  void on_direct();

  std::uint32_t colour;
};

template <class F>
class UOpFillStdImplementation : public DirectCases<UOpFillStdImplementation<F>, UOpFillStd> {
 public:
  explicit UOpFillStdImplementation(const UOpFillStd& op)
      : DirectCases<UOpFillStdImplementation<F>, UOpFillStd>(op) {}

  // The routine depends only on the pixel size of the image's format.
  template <class P>
  void on_direct() {
    fill_rect<P::bytes>(*this->destination, *this->target, this->colour);
  }
};

template <class F>
void UOpFillStd::on_direct() {
  apply_implementation<UOpFillStdImplementation<F>>(*this, *destination);
}

}  // namespace talvo::g
