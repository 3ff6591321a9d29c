#pragma once

// Raster operations and their double dispatch.
//
// Image::apply calls one case of an operation by the image's palette or
// format id (the first dispatch). For a direct format F the case builds the
// operation's implementation object for F on the stack and applies it again:
// to the source image for a two-image operation (second dispatch by the
// source's format), to the same image for a one-image operation. The second
// case calls a routine with both formats fixed at compile time, which walks
// whole rows; nothing is dispatched per pixel.
//
// Adding an operation X:
//   class X : public DirectCases<X, BOp> {            // or UOp
//   public:
//     template <class F> void on_direct() { apply_implementation<XImplementation<F>>(*this,
//     source_of(*this)); }
//     // override on_palette/on_id9/... where "NOT IMPLEMENTED" does not fit
//   };
//   template <class F>
//   class XImplementation : public DirectCases<XImplementation<F>, X> {
//   public:
//     explicit XImplementation(const X& op) : DirectCases<XImplementation<F>, X>(op) {}
//     template <class S> void on_direct();              // the routine for source S into F
//   };
// (a one-image operation applies its implementation to *destination), and
// define its ImageContext factory in the operation's source file. Row loops
// of two-image routines go through walk_rows (raster/RowWalk.h); the copy's
// cases (assign_case and friends, raster/Assign.h) serve any operation that
// copies some of its pairs.

#include <cstdint>

#include "raster/Image.h"
#include "raster/Pixel.h"
#include "raster/Rect.h"

namespace talvo::g {

// Raises talvo::Exception "NOT IMPLEMENTED": the case of every combination of
// formats that no routine serves.
[[noreturn]] void raise_not_implemented();

// Base of every operation. Each virtual case receives the image the operation
// is applied to; the base cases do nothing. The case order is fixed.
class Op {
 public:
  Op() noexcept = default;
  Op(const Op&) noexcept = default;
  Op& operator=(const Op&) noexcept = default;
  virtual ~Op();

  virtual void on_palette() {}  // an image with a palette
  virtual void on_id12() {}
  virtual void on_id9() {}
  virtual void on_id10() {}
  virtual void on_id11() {}
  virtual void on_rgbx4444() {}
  virtual void on_rgba4444() {}
  virtual void on_rgbx5551() {}
  virtual void on_rgba5551() {}
  virtual void on_rgb565() {}
  virtual void on_rgb888() {}
  virtual void on_rgba8888() {}
  virtual void on_rgbx8888() {}

  // Target rectangle in destination coordinates; null for the whole image.
  const Rect* target = nullptr;
  Image* destination = nullptr;
};

// An operation on one image.
class UOp : public Op {};

// An operation from a source image into the destination.
class BOp : public Op {
 public:
  Image* source = nullptr;
  const Rect* source_rect = nullptr;
};

// Serves the eight direct-format cases of Base with one member template of
// Derived, on_direct<F>(), and makes the palette and id 9..12 cases raise
// "NOT IMPLEMENTED"; Derived overrides those where it does something else.
template <class Derived, class Base>
class DirectCases : public Base {
 public:
  template <class... Args>
  explicit DirectCases(Args&&... args) : Base(static_cast<Args&&>(args)...) {}

  void on_palette() override { raise_not_implemented(); }
  void on_id12() override { raise_not_implemented(); }
  void on_id9() override { raise_not_implemented(); }
  void on_id10() override { raise_not_implemented(); }
  void on_id11() override { raise_not_implemented(); }
  void on_rgbx4444() override { self().template on_direct<Rgbx4444>(); }
  void on_rgba4444() override { self().template on_direct<Rgba4444>(); }
  void on_rgbx5551() override { self().template on_direct<Rgbx5551>(); }
  void on_rgba5551() override { self().template on_direct<Rgba5551>(); }
  void on_rgb565() override { self().template on_direct<Rgb565>(); }
  void on_rgb888() override { self().template on_direct<Rgb888>(); }
  void on_rgba8888() override { self().template on_direct<Rgba8888>(); }
  void on_rgbx8888() override { self().template on_direct<Rgbx8888>(); }

 private:
  Derived& self() noexcept { return static_cast<Derived&>(*this); }
};

// Builds Impl from a copy of op's fields and applies it to image; the
// implementation object lives on this frame only.
template <class Impl, class Operation>
void apply_implementation(const Operation& op, Image& image) {
  Impl impl(op);
  image.apply(impl);
}

// The source of a two-image operation; a missing one is a logic error.
Image& source_of(const BOp& op);

class UOpFillStd;
class UOpHLineStd;
class UOpVLineStd;
class UOpLineStd;
class OpAssignStd;
class OpDrawStd;
class BOpAlphaK;
struct Segment;

// Creates operations; the caller owns each and gives it back with release().
// The library holds one context (Image::context); it has no state.
class ImageContext {
 public:
  virtual ~ImageContext();

  virtual UOpFillStd* new_fill(std::uint32_t colour);
  virtual UOpHLineStd* new_hline(std::uint32_t colour, const Point& start, std::int32_t length,
                                 std::uint32_t pattern);
  virtual UOpVLineStd* new_vline(std::uint32_t colour, const Point& start, std::int32_t length,
                                 std::uint32_t pattern);
  virtual UOpLineStd* new_line(std::uint32_t colour, const Segment& segment, std::uint32_t word);
  virtual OpAssignStd* new_assign();
  virtual OpDrawStd* new_draw();
  virtual BOpAlphaK* new_alpha_k(std::uint32_t alpha);

  // Deletes op; null is ignored.
  void release(Op* op) noexcept;
};

// The context shared by all images.
ImageContext& image_context() noexcept;

}  // namespace talvo::g
