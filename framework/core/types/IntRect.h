#pragma once
// An integer rectangle: position and size.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Kiln {

struct IntRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    IntRect() = default;
    IntRect(int x_, int y_, int width_, int height_) : x(x_), y(y_), width(width_), height(height_) {}

    // The common part of two rectangles: all zeros when they are apart; a
    // zero width or height (rectangles that touch) keeps its position.
    IntRect Intersection(const IntRect& other) const
    {
        const std::int64_t left = std::max(x, other.x);
        const std::int64_t top = std::max(y, other.y);
        const std::int64_t right = std::min(std::int64_t{x} + width, std::int64_t{other.x} + other.width);
        const std::int64_t bottom = std::min(std::int64_t{y} + height, std::int64_t{other.y} + other.height);
        if (right - left < 0 || bottom - top < 0)
            return {};
        return {int(left), int(top), Clamp(right - left), Clamp(bottom - top)};
    }

    friend bool operator==(const IntRect&, const IntRect&) = default;

private:
    static int Clamp(std::int64_t v) { return int(std::min<std::int64_t>(v, std::numeric_limits<int>::max())); }
};

} // namespace Kiln
