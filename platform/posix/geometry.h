#pragma once
// The point and rectangle of every platform layer (window geometry, the
// Direct3D stand-in's rectangles): 32-bit fields in the platform's order;
// right and bottom lie just outside the rectangle.

#include <cstdint>

namespace platform {

struct point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const point&, const point&) = default;
};

struct rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    friend bool operator==(const rect&, const rect&) = default;
};

} // namespace platform
