/*
 * Computes the plane geometry that scripts call, stores text replacements in wide form and formats
 * number pairs. The nearest-point functions rest on the dot product of direction vectors, the
 * crossing functions on their cross product. Both line functions go through cross_lines, so the
 * test and the point agree on what counts as parallel; the segment test does its own arithmetic.
 */
#include "scripting/bindings/LuaValueTypes.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "talvo/Text.h"

namespace talvo::math {

float length(const VectorF& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

void rotate(VectorF& v, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Both sums need the old v, so they are finished before v is assigned.
    const float x = c * v.x - s * v.y;
    const float y = c * v.y + s * v.x;
    v = {x, y};
}

} // namespace talvo::math

namespace talvo::kiln_game {

using math::PositionF;
using math::VectorF;

void LuaMatching::match(const std::string& key, const std::string& value) { matches_[to_wstring(key)] = to_wstring(value); }

float lua_length(const PositionF& a, const PositionF& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

float lua_angle(const PositionF& a, const PositionF& b)
{
    // Negating both differences puts zero at straight up: from (0, 0), b at (0, -10) gives 0, at
    // (-10, 0) 90 and at (10, 0) -90.
    const float radians = std::atan2(-(b.x - a.x), -(b.y - a.y));
    return radians * 180.0f / math::lua_pi;
}

PositionF rotate_point(const PositionF& centre, const PositionF& point, float degrees)
{
    const float r = degrees / 180.0f * math::lua_pi;
    const float vx = point.x - centre.x;
    const float vy = point.y - centre.y;
    const float c = std::cos(r);
    const float s = std::sin(r);
    const float rx = c * vx - s * vy;
    const float ry = s * vx + c * vy;
    return {centre.x + rx, centre.y + ry};
}

PositionF line_nearest_point(const PositionF& a, const PositionF& b, const PositionF& p)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    // The place along the line, 0 at a and 1 at b, not clamped. a and b must differ, since the
    // divisor is their squared distance.
    const float s = (dx * (p.x - a.x) + dy * (p.y - a.y)) / (dx * dx + dy * dy);
    return {a.x + dx * s, a.y + dy * s};
}

PositionF segment_nearest_point(const PositionF& a, const PositionF& b, const PositionF& p)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    // Still multiplied by the squared length, so both end tests run before the division, and equal
    // a and b return a. For a (0, 0), b (10, 0) and p (3, 4), t is 30, dd 100 and f 0.3, giving
    // (3, 0).
    const float t = dx * (p.x - a.x) + dy * (p.y - a.y);
    if (t <= 0.0f)
        return a;
    const float dd = dx * dx + dy * dy;
    if (t >= dd)
        return b;
    const float f = t / dd;
    return {a.x + dx * f, a.y + dy * f};
}

namespace {

struct LineCrossing {
    bool parallel = true;
    PositionF point;
};

LineCrossing cross_lines(const PositionF& a, const PositionF& b, const PositionF& c, const PositionF& e)
{
    const float d1x = b.x - a.x;
    const float d1y = b.y - a.y;
    const float d2x = e.x - c.x;
    const float d2y = e.y - c.y;
    const float den = d1x * d2y - d1y * d2x;
    // den grows with both lengths, so the limit is no fixed angle: perpendicular pairs only 0.0005
    // long give 2.5e-7 and count as parallel.
    if (std::fabs(den) < 1e-6f)
        return {};
    // t runs along c-e. For a (0, 0), b (10, 0), c (5, -5) and e (5, 5), den is 100 and t 0.5,
    // giving (5, 0).
    const float t = (d1x * (a.y - c.y) - d1y * (a.x - c.x)) / den;
    return {false, {c.x + d2x * t, c.y + d2y * t}};
}

} // namespace

bool line_is_intersect(const PositionF& a, const PositionF& b, const PositionF& c, const PositionF& e)
{
    return !cross_lines(a, b, c, e).parallel;
}

PositionF line_intersection(const PositionF& a, const PositionF& b, const PositionF& c, const PositionF& e)
{
    const LineCrossing crossing = cross_lines(a, b, c, e);
    // (0, 0) can also be a true crossing; line_is_intersect tells the two apart.
    return crossing.parallel ? PositionF(0.0f, 0.0f) : crossing.point;
}

bool segment_is_intersect(const PositionF& a, const PositionF& b, const PositionF& c, const PositionF& e)
{
    const float m1 = (a.y - b.y) / (a.x - b.x);
    const float m2 = (c.y - e.y) / (c.x - e.x);
    if (m1 == m2)
        return false;
    const float d1x = b.x - a.x;
    const float d1y = b.y - a.y;
    const float d2x = e.x - c.x;
    const float d2y = e.y - c.y;
    const float wx = a.x - c.x;
    const float wy = a.y - c.y;
    const float den = d1x * d2y - d1y * d2x;
    // s is the place of the crossing along a-b and u, below, the place along c-e; both must lie
    // within 0 to 1.
    const float s = (d2x * wy - d2y * wx) / den;
    if (s < 0.0f || s > 1.0f)
        return false;
    const float u = (d1x * wy - d1y * wx) / den;
    return u >= 0.0f && u <= 1.0f;
}

namespace {

template <class T>
std::string join_pair(T x, T y)
{
    std::ostringstream out;
    // Keeps the decimal point and leaves out digit grouping whatever the global locale is: 1.5 and
    // 2 give "1.5; 2".
    out.imbue(std::locale::classic());
    out << x << "; " << y;
    return out.str();
}

} // namespace

std::string pair_text(float x, float y) { return join_pair(x, y); }
// Whole numbers are written in full: 1234567 stays as it is, where the float overload gives
// 1.23457e+06.
std::string pair_text(int x, int y) { return join_pair(x, y); }

} // namespace talvo::kiln_game
