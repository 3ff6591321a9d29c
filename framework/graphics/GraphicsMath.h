#pragma once
// Coordinate helpers of the drawing context: conversions toward zero that
// saturate instead of overflowing, and a rectangle intersection that cannot
// overflow.

#include <climits>
#include <cmath>
#include <cstdint>

#include "framework/core/types/IntRect.h"

namespace Kiln::graphics_math {

// trunc(v) as an int; out-of-range values saturate and NaN gives 0.
inline int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

inline int Saturate(std::int64_t v) { return v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : static_cast<int>(v)); }

// a + b without overflow.
inline int AddSat(int a, int b) { return Saturate(static_cast<std::int64_t>(a) + b); }

// The common part of two rectangles: all zeros when either extent is
// negative; a zero width or height keeps its left and top.
inline IntRect Intersect(const IntRect& a, const IntRect& b)
{
    const std::int64_t left = a.x > b.x ? a.x : b.x;
    const std::int64_t top = a.y > b.y ? a.y : b.y;
    const std::int64_t ar = static_cast<std::int64_t>(a.x) + a.width;
    const std::int64_t br = static_cast<std::int64_t>(b.x) + b.width;
    const std::int64_t ab = static_cast<std::int64_t>(a.y) + a.height;
    const std::int64_t bb = static_cast<std::int64_t>(b.y) + b.height;
    const std::int64_t right = ar < br ? ar : br;
    const std::int64_t bottom = ab < bb ? ab : bb;
    if (right - left < 0 || bottom - top < 0)
        return {};
    return {static_cast<int>(left), static_cast<int>(top), Saturate(right - left), Saturate(bottom - top)};
}

} // namespace Kiln::graphics_math
