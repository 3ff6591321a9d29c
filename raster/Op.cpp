/*
 * Holds the parts raster operations share: the common failure, the source check, and a context
 * whose factories here allocate with new.
 */
#include "raster/Op.h"

#include "raster/Assign.h"
#include "raster/Fill.h"
#include "talvo/Exception.h"

namespace talvo::g {

void raise_not_implemented() { talvo::throw_not_implemented("NOT IMPLEMENTED"); }

Op::~Op() = default;

Image& source_of(const BOp& op) {
  if (!op.source) throw_logic_error(TALVO_SOURCE_LOCATION, "operation has no source image");
  return *op.source;
}

ImageContext::~ImageContext() = default;

UOpFillStd* ImageContext::new_fill(std::uint32_t colour) { return new UOpFillStd(colour); }

OpAssignStd* ImageContext::new_assign() { return new OpAssignStd(); }

// Op's virtual destructor lets this base pointer destroy the derived operation fully.
void ImageContext::release(Op* op) noexcept { delete op; }

ImageContext& image_context() noexcept {
  static ImageContext context;
  return context;
}

}  // namespace talvo::g
