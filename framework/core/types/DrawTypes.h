#pragma once
// Small records handed between the drawing context and the images: polygon
// points, spans, fractional rectangles and textured triangle vertices.

#include <algorithm>
#include <cstdint>

#include "framework/core/types/IntRect.h"

namespace Kiln {

// A polygon vertex.
struct IntPoint {
    int x = 0;
    int y = 0;
};

// A horizontal run of pixels: row y, columns x .. x + width - 1.
struct Span {
    int y = 0;
    int x = 0;
    int width = 0;
};

// A rectangle of doubles.
struct DoubleRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    DoubleRect() = default;
    DoubleRect(double x_, double y_, double width_, double height_) : x(x_), y(y_), width(width_), height(height_) {}

    // The common part; a negative width or height gives all zeros, a zero
    // one is kept.
    DoubleRect Intersection(const DoubleRect& other) const
    {
        const double left = std::max(x, other.x);
        const double top = std::max(y, other.y);
        const double w = std::min(x + width, other.x + other.width) - left;
        if (w < 0.0)
            return {};
        const double h = std::min(y + height, other.y + other.height) - top;
        if (h < 0.0)
            return {};
        return {left, top, w, h};
    }

    friend bool operator==(const DoubleRect&, const DoubleRect&) = default;
};

// A vertex of a textured triangle (36 bytes): screen position, depth and
// reciprocal w, two sets of texture coordinates, and a 0xAARRGGBB colour
// (0 stands for the draw colour).
struct TriangleVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    float u = 0.0f;
    float v = 0.0f;
    float u2 = 0.0f;
    float v2 = 0.0f;
    std::uint32_t color = 0;
};
static_assert(sizeof(TriangleVertex) == 36);

// A triangle: three consecutive vertices.
using TexturedTriangle = TriangleVertex[3];

} // namespace Kiln
