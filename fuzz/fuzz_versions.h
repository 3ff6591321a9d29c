#pragma once
// Values the seed generator and the targets must agree on.

namespace fuzz {

// The product version the demo target plays back (and its seeds record).
inline constexpr const char* kDemoProductVersion = "Orvelle fuzz 1.0";

} // namespace fuzz
