#pragma once
// The interpolators scripts build: keys (or points) added one by one, a
// playing time advanced by update, restarting at 0 once it reaches the
// total time when looping. The total time is the largest key time added.

#include <vector>

#include "scripting/bindings/LuaValueTypes.h"
#include "studio/a3d/Interpolator.h"

namespace talvo::kiln_game {

class LuaInterpolatorClock {
public:
    // Adds dt; with the loop flag a time at or past the total restarts at 0.
    void update(float dt);
    void set_time(float t) { time_ = t; }
    // The flag cannot be cleared.
    void set_loop() { loop_ = true; }
    float time() const { return time_; }
    float total_time() const { return total_time_; }

protected:
    void extend(float key_time);

private:
    float time_ = 0;
    float total_time_ = 0;
    bool loop_ = false;
};

class LuaLinearInterpolatorF : public LuaInterpolatorClock {
public:
    // Keys ordered by time; a repeated time is dropped.
    void add_key(float value, float time);
    float value() const { return value(time()); }
    // The first key's value before it, the last one's after; 0 without keys.
    float value(float t) const { return curve_.value(t); }

private:
    g::LinearInterpolator<g::LinearFloatKey> curve_;
};

// Fixed tangents of a curve: set, and recomputed at the next evaluation.
void set_start_tangent(g::CubicInterpolator& curve, float tangent);
void set_end_tangent(g::CubicInterpolator& curve, float tangent);

class LuaCubicInterpolatorF : public LuaInterpolatorClock {
public:
    void add_key(float value, float time);
    void set_ra(float v) { set_start_tangent(curve_, v); }
    void set_rb(float v) { set_end_tangent(curve_, v); }
    float value() { return value(time()); }
    // 0 without keys.
    float value(float t) { return curve_.value(t); }

private:
    g::CubicInterpolator curve_;
};

// Raised for an index of the added points outside 1..count.
inline constexpr const char* lua_subscript_error = "invalid vector<T> subscript";

class LuaCubicInterpolator : public LuaInterpolatorClock {
public:
    struct Added {
        math::PositionF point;
        float time = 0;
    };

    void add_point(const math::PositionF& point, float time);
    void set_x_ra(float v) { set_start_tangent(x_, v); }
    void set_x_rb(float v) { set_end_tangent(x_, v); }
    void set_y_ra(float v) { set_start_tangent(y_, v); }
    void set_y_rb(float v) { set_end_tangent(y_, v); }
    unsigned points_count() const { return static_cast<unsigned>(added_.size()); }
    // Counted from 1; std::out_of_range with lua_subscript_error outside.
    math::PositionF added_point(int i) const;
    float added_time(int i) const;
    math::PositionF point() { return point(time()); }
    math::PositionF point(float t) { return {x_.value(t), y_.value(t)}; }

private:
    const Added& added(int i) const;

    g::CubicInterpolator x_;
    g::CubicInterpolator y_;
    std::vector<Added> added_;
};

class LuaCubicInterpolator3 : public LuaInterpolatorClock {
public:
    struct Added {
        math::Point3F point;
        float time = 0;
    };

    void add_point(const math::Point3F& point, float time);
    void set_x_ra(float v) { set_start_tangent(x_, v); }
    void set_x_rb(float v) { set_end_tangent(x_, v); }
    void set_y_ra(float v) { set_start_tangent(y_, v); }
    void set_y_rb(float v) { set_end_tangent(y_, v); }
    void set_z_ra(float v) { set_start_tangent(z_, v); }
    void set_z_rb(float v) { set_end_tangent(z_, v); }
    unsigned points_count() const { return static_cast<unsigned>(added_.size()); }
    math::Point3F added_point(int i) const;
    float added_time(int i) const;
    math::Point3F point() { return point(time()); }
    math::Point3F point(float t) { return {x_.value(t), y_.value(t), z_.value(t)}; }

private:
    const Added& added(int i) const;

    g::CubicInterpolator x_;
    g::CubicInterpolator y_;
    g::CubicInterpolator z_;
    std::vector<Added> added_;
};

} // namespace talvo::kiln_game
