#pragma once

// The 32-bit ARGB pixels of any framework image, row by row.

#include <cstdint>
#include <vector>

namespace Kiln {
class Image;
}

namespace talvo::kiln {

// width x height values (0xAARRGGBB); empty for an empty image.
std::vector<std::uint32_t> image_pixels(Kiln::Image& image);

}  // namespace talvo::kiln
