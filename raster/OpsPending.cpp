// Context factories of the operations this library does not provide yet.
// Each raises "NOT IMPLEMENTED"; the source file that brings an operation
// defines its factory and its block here goes away.

#include "tv/g/Op.h"

namespace talvo::g {

UOpHLineStd* ImageContext::new_hline(std::uint32_t, const Point&, std::int32_t, std::uint32_t) {
  raise_not_implemented();
}

UOpVLineStd* ImageContext::new_vline(std::uint32_t, const Point&, std::int32_t, std::uint32_t) {
  raise_not_implemented();
}

UOpLineStd* ImageContext::new_line(std::uint32_t, const Segment&, std::uint32_t) { raise_not_implemented(); }

OpDrawStd* ImageContext::new_draw() { raise_not_implemented(); }

BOpAlphaK* ImageContext::new_alpha_k(std::uint32_t) { raise_not_implemented(); }

}  // namespace talvo::g
