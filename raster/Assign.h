#pragma once

// The copy operation: a rectangle of a source image copied to a position in
// the destination with conversion, skipping source pixels equal to the
// source's colour key.

#include <cstdint>

#include "raster/Op.h"

namespace talvo::g {

// Copy routines: source_rect of source to (x, y) of destination. D and S are
// the pixel structs of the destination's and the source's formats. The keyed
// members leave the destination pixel wherever the source pixel matches the
// source image's colour key. No clipping or bounds test of their own.
template <class D, class S>
void assign_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                 const Rect& source_rect);
template <class D, class S>
void assign_rect_keyed(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                       const Rect& source_rect);
// From a source with a palette: each index byte becomes the palette entry
// converted to D, x field included.
template <class D>
void assign_palette_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                         const Rect& source_rect);
template <class D>
void assign_palette_rect_keyed(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                               const Rect& source_rect);
// Index bytes copied unchanged (format 9 into format 9 or a palette image).
void assign_index_rect(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                       const Rect& source_rect);
void assign_index_rect_keyed(Image& destination, std::int32_t x, std::int32_t y, Image& source,
                             const Rect& source_rect);

// The case routines shared with other two-image operations. Each picks the
// keyed member when the source has a colour key.
// Source S into direct destination D.
template <class D, class S>
void assign_case(const BOp& op);
// A source with a palette into direct destination D.
template <class D>
void assign_palette_case(const BOp& op);
// Destination with a palette or of format 9: index copy from a format-9
// source, nothing from any other.
void assign_index_case(const BOp& op);

class OpAssignStd : public DirectCases<OpAssignStd, BOp> {
 public:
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
class OpAssignStdImplementation : public DirectCases<OpAssignStdImplementation<F>, OpAssignStd> {
 public:
  explicit OpAssignStdImplementation(const OpAssignStd& op)
      : DirectCases<OpAssignStdImplementation<F>, OpAssignStd>(op) {}

  void on_palette() override { assign_palette_case<F>(*this); }

  template <class S>
  void on_direct() {
    assign_case<F, S>(*this);
  }
};

template <class F>
void OpAssignStd::on_direct() {
  apply_implementation<OpAssignStdImplementation<F>>(*this, source_of(*this));
}

}  // namespace talvo::g
