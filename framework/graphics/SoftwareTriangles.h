#pragma once
// The face through which memory images hand triangles to the software
// triangle rasteriser, a layer above this one. The rasteriser installs its
// entry here at start-up; until then the matrix and triangle blits of memory
// images have nobody to draw them and throw.

#include <cstdint>

#include "framework/core/types/Color.h"
#include "framework/core/types/IntRect.h"

namespace Kiln {

class MemoryImage;

// A vertex of a triangle strip: destination position, texture coordinates
// (0 to 1 across the texture) and a 0xAARRGGBB colour, read only when vertex
// colours are on.
struct SoftTriVertex {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    std::uint32_t color = 0;
};

// Destination formats: alpha composed and written, or alpha ignored.
constexpr int kSoftTriFormatARGB = 0x8888;
constexpr int kSoftTriFormatXRGB = 0x888;

// Draws count vertices as a triangle strip into bits (pitch bytes per row),
// clipped to clip, which must lie inside the destination.
using SoftwareTriangleDrawer = void (*)(const SoftTriVertex* vertices, int count, MemoryImage* texture, const Color& tint,
                                        int drawMode, const IntRect& clip, std::uint32_t* bits, int pitch, int format,
                                        bool linearBlend, bool vertexColors);

void SetSoftwareTriangleDrawer(SoftwareTriangleDrawer drawer);
// The installed drawer; throws when none is installed.
SoftwareTriangleDrawer GetSoftwareTriangleDrawer();

} // namespace Kiln
