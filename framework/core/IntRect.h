#pragma once
// An integer rectangle: position and size.

#include <algorithm>

namespace Kiln {

struct IntRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    IntRect() = default;
    IntRect(int x_, int y_, int width_, int height_) : x(x_), y(y_), width(width_), height(height_) {}

    // The common part of two rectangles; all zeros when they do not meet.
    IntRect Intersection(const IntRect& other) const
    {
        const int left = std::max(x, other.x);
        const int top = std::max(y, other.y);
        const int right = std::min(x + width, other.x + other.width);
        const int bottom = std::min(y + height, other.y + other.height);
        if (right <= left || bottom <= top)
            return {};
        return {left, top, right - left, bottom - top};
    }

    friend bool operator==(const IntRect&, const IntRect&) = default;
};

} // namespace Kiln
