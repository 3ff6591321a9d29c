#pragma once
// The value types scripts use ("Position", "Vector", "Dimensions", "Point3",
// "Color", "Matching") and the geometry on them. Angles that scripts pass
// are degrees; every computation runs in single precision with pi
// 3.1415927. The engine uses the same operations outside Lua.

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"
#include "talvo/math/Point3.h"
#include "talvo/math/Vector2.h"

namespace talvo::math {

using PositionF = Point2<float>;
using VectorF = Vector2<float>;
using DimensionsI = Dimensions2<int>;
using Point3F = Point3<float>;

inline constexpr float lua_pi = 3.1415927f;
// A script's angle in degrees, in radians.
inline float to_radians(float degrees) { return degrees / 180.0f * lua_pi; }

// Componentwise sums and differences of positions and vectors.
inline PositionF operator+(const PositionF& a, const VectorF& b) { return {a.x + b.x, a.y + b.y}; }
inline PositionF operator-(const PositionF& a, const VectorF& b) { return {a.x - b.x, a.y - b.y}; }
inline VectorF operator+(const VectorF& a, const VectorF& b) { return {a.x + b.x, a.y + b.y}; }
inline VectorF operator-(const VectorF& a, const VectorF& b) { return {a.x - b.x, a.y - b.y}; }
inline VectorF operator*(const VectorF& a, float k) { return {a.x * k, a.y * k}; }
inline VectorF operator/(const VectorF& a, float k) { return {a.x / k, a.y / k}; }

inline VectorF to_vector(const PositionF& p) { return {p.x, p.y}; }
inline PositionF to_position(const VectorF& v) { return {v.x, v.y}; }
// The nearest whole point, halves away from zero.
inline Point2<int> rounded_point(const PositionF& p)
{
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

float length(const VectorF& v);
// Turns v in place by the angle in radians: (cos a x - sin a y, cos a y + sin a x).
void rotate(VectorF& v, float radians);

} // namespace talvo::math

namespace talvo::kiln_game {

// Lua "Color": one byte per component, in this order.
struct LuaColor {
    std::uint8_t alpha = 255;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    LuaColor() = default;
    // Each component is taken to its low eight bits.
    LuaColor(int red, int green, int blue, int alpha = 255)
        : alpha(static_cast<std::uint8_t>(alpha)), red(static_cast<std::uint8_t>(red)),
          green(static_cast<std::uint8_t>(green)), blue(static_cast<std::uint8_t>(blue))
    {
    }

    friend bool operator==(const LuaColor&, const LuaColor&) = default;
};

// Lua "Matching": text replacements for the text renderables.
class LuaMatching {
public:
    using Map = std::map<std::wstring, std::wstring>;

    // Both texts from the ANSI code page; a repeated key replaces its value.
    void match(const std::string& key, const std::string& value);
    const Map& matches() const { return matches_; }

private:
    Map matches_;
};

// The geometry functions of the Lua globals of the same names.
float lua_length(const math::PositionF& a, const math::PositionF& b);
// Degrees from a to b, 0 straight up the screen, +90 to the left.
float lua_angle(const math::PositionF& a, const math::PositionF& b);
// Turns the point about the centre; positive degrees turn clockwise on the
// y-down screen.
math::PositionF rotate_point(const math::PositionF& centre, const math::PositionF& point, float degrees);
// The foot of the perpendicular from p on the line through a and b.
math::PositionF line_nearest_point(const math::PositionF& a, const math::PositionF& b, const math::PositionF& p);
// The same held to the segment a-b.
math::PositionF segment_nearest_point(const math::PositionF& a, const math::PositionF& b, const math::PositionF& p);
// Whether the lines a-b and c-e cross: false when parallel (|cross| < 1e-6).
bool line_is_intersect(const math::PositionF& a, const math::PositionF& b, const math::PositionF& c,
                       const math::PositionF& e);
// Whether the segments a-b and c-e meet, ends included; equal slopes give
// false at once.
bool segment_is_intersect(const math::PositionF& a, const math::PositionF& b, const math::PositionF& c,
                          const math::PositionF& e);
// The crossing of the lines a-b and c-e; (0, 0) when they are parallel.
math::PositionF line_intersection(const math::PositionF& a, const math::PositionF& b, const math::PositionF& c,
                                  const math::PositionF& e);

// "x; y" with six significant digits in the "C" locale.
std::string pair_text(float x, float y);
std::string pair_text(int x, int y);

} // namespace talvo::kiln_game
