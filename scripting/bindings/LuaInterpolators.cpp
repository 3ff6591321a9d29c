/*
 * Feeds script keys into interpolation curves and runs the clock they are read by. Each key or
 * point added also passes its time to extend, which keeps the clock's total in step with the
 * curves. Points are split into one curve per axis and also stored whole, so scripts can read them
 * back.
 */
#include "scripting/bindings/LuaInterpolators.h"

#include <stdexcept>

namespace talvo::kiln_game {

namespace {

template <class Added>
const Added& added_entry(const std::vector<Added>& list, int i)
{
    // Rejects 0 and negatives before the cast to an unsigned type.
    if (i < 1 || static_cast<std::size_t>(i) > list.size())
        throw std::out_of_range(lua_subscript_error);
    return list[static_cast<std::size_t>(i) - 1];
}

} // namespace

void LuaInterpolatorClock::update(float dt)
{
    time_ += dt;
    // The overshoot is discarded: with a total of 2, a step from 1.9 by 0.3 restarts at 0, not
    // 0.2. Without looping, time runs on past the total.
    if (loop_ && time_ >= total_time_)
        time_ = 0;
}

void LuaInterpolatorClock::extend(float key_time)
{
    // Keys may come in any order: times 1, 3, 2 leave the total at 3.
    if (key_time > total_time_)
        total_time_ = key_time;
}

void LuaLinearInterpolatorF::add_key(float value, float time)
{
    curve_.add_key({value, time});
    extend(time);
}

void set_start_tangent(g::CubicInterpolator& curve, float tangent)
{
    curve.start_tangent = tangent;
    curve.fixed_start_tangent = true;
    // Clearing this makes the curve work out its coefficients again with the new tangent.
    curve.prepared = false;
}

void set_end_tangent(g::CubicInterpolator& curve, float tangent)
{
    curve.end_tangent = tangent;
    curve.fixed_end_tangent = true;
    curve.prepared = false;
}

void LuaCubicInterpolatorF::add_key(float value, float time)
{
    curve_.add_key(value, time);
    extend(time);
}

void LuaCubicInterpolator::add_point(const math::PositionF& point, float time)
{
    x_.add_key(point.x, time);
    y_.add_key(point.y, time);
    // Kept in the order of the calls, which is the order added_point and added_time index.
    added_.push_back({point, time});
    extend(time);
}

const LuaCubicInterpolator::Added& LuaCubicInterpolator::added(int i) const { return added_entry(added_, i); }
math::PositionF LuaCubicInterpolator::added_point(int i) const { return added(i).point; }
float LuaCubicInterpolator::added_time(int i) const { return added(i).time; }

void LuaCubicInterpolator3::add_point(const math::Point3F& point, float time)
{
    x_.add_key(point.x, time);
    y_.add_key(point.y, time);
    z_.add_key(point.z, time);
    added_.push_back({point, time});
    extend(time);
}

const LuaCubicInterpolator3::Added& LuaCubicInterpolator3::added(int i) const { return added_entry(added_, i); }
math::Point3F LuaCubicInterpolator3::added_point(int i) const { return added(i).point; }
float LuaCubicInterpolator3::added_time(int i) const { return added(i).time; }

} // namespace talvo::kiln_game
