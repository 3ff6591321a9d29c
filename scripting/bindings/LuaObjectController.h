#pragma once
// Keyed, looping animation of a target's position, alpha, scale and angle,
// made by a script for one of its objects or renderables and advanced by
// that script every update. Each quantity is a channel of keys: the first
// key holds the target's state at creation, and every later key moves from
// the previous key's value to its own over its duration, after its delay.

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "scripting/bindings/LuaValueTypes.h"

namespace talvo::kiln_game::kv_engine {

template <class V>
struct ControllerKey {
    V value{};
    float duration = 0;
    float delay = 0;
    float start = 0;
};

template <class V>
struct ControllerChannel {
    std::uint32_t current = 0;
    float length = 0;
    std::vector<ControllerKey<V>> keys;
    bool loop = false;

    // Ignored for a negative duration or delay.
    void add_key(const V& value, float duration, float delay)
    {
        if (duration < 0 || delay < 0)
            return;
        const float start = keys.empty() ? 0.0f : keys.back().start + keys.back().delay + keys.back().duration;
        length = duration + delay + start;
        keys.push_back({value, duration, delay, start});
    }

    // The key in effect at t (the cached one when it still is).
    std::uint32_t find(float t)
    {
        const std::size_t count = keys.size();
        if (current + 1 < count && keys[current].start <= t && t < keys[current + 1].start)
            return current;
        std::size_t index = count == 0 ? 0 : count - 1;
        for (std::size_t i = 1; i < count; ++i) {
            if (keys[i].start > t) {
                index = i - 1;
                break;
            }
        }
        current = static_cast<std::uint32_t>(index);
        return current;
    }

    // Calls apply(progress, from, to) when a key past the first is moving.
    template <class Apply>
    void evaluate(float t, Apply&& apply)
    {
        if (loop && t > length && length > 0)
            t -= length * std::floor(t / length);
        if (keys.empty())
            return;
        const std::uint32_t index = find(t);
        if (index == 0)
            return;
        const ControllerKey<V>& key = keys[index];
        const float d = t - key.start;
        if (d <= key.delay)
            return;
        float s = key.duration > 0 ? (d - key.delay) / key.duration : 1.0f;
        if (s > 1.0f)
            s = 1.0f;
        apply(s, keys[index - 1].value, key.value);
    }
};

// Raised by a controller that its script has already dropped.
class LuaControllerGone : public std::runtime_error {
public:
    LuaControllerGone() : std::runtime_error("controller used after its script dropped it") {}
};

template <class T>
class LuaObjectController {
public:
    struct AngleData {
        float base = 0;
        float delta = 0;
    };

    // A target that is gone (or refuses use) makes a removed controller.
    explicit LuaObjectController(const std::weak_ptr<T>& target) : target_(target)
    {
        try {
            if (const std::shared_ptr<T> object = target_.lock()) {
                move_.add_key(object->position(), 0, 0);
                alpha_.add_key(object->alpha(), 0, 0);
                scale_.add_key(object->scale(), 0, 0);
                add_angle_key(0, 0, 0);
                return;
            }
        } catch (const std::exception&) {
        }
        removed_ = true;
    }

    void move(const math::PositionF& target, float duration, float delay = 0)
    {
        check();
        move_.add_key(target, duration, delay);
    }
    void alpha(float value, float duration, float delay = 0)
    {
        check();
        alpha_.add_key(value, duration, delay);
    }
    void scale(float value, float duration, float delay = 0)
    {
        check();
        scale_.add_key(value, duration, delay);
    }
    // Rotations add up: each key starts where the previous one ends.
    void angle(float degrees, float duration, float delay = 0)
    {
        check();
        add_angle_key(degrees, duration, delay);
    }

    // Jumps to the time and applies it; nothing once removed, and the
    // removed flag when the target is gone.
    void set_time(float t)
    {
        check();
        if (removed_)
            return;
        const std::shared_ptr<T> object = target_.lock();
        if (!object) {
            removed_ = true;
            return;
        }
        time_ = t;
        try {
            apply(*object, t);
        } catch (const std::exception&) {
            removed_ = true; // the target refuses use: it is gone for scripts
        }
    }

private:
    void apply(T& target, float t)
    {
        T* object = &target;
        move_.evaluate(t, [&](float s, const math::PositionF& from, const math::PositionF& to) {
            object->set_position({from.x + (to.x - from.x) * s, from.y + (to.y - from.y) * s});
        });
        alpha_.evaluate(t, [&](float s, float from, float to) {
            float value = from + (to - from) * s;
            value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
            object->set_alpha(value);
        });
        scale_.evaluate(t, [&](float s, float from, float to) { object->set_scale(from + (to - from) * s); });
        angle_.evaluate(t, [&](float s, const AngleData&, const AngleData& to) {
            object->set_angle(to.base + to.delta * s, rotation_center_);
        });
    }

public:
    void set_move_loop()
    {
        check();
        move_.loop = true;
    }
    void set_alpha_loop()
    {
        check();
        alpha_.loop = true;
    }
    void set_scale_loop()
    {
        check();
        scale_.loop = true;
    }
    void set_angle_loop()
    {
        check();
        angle_.loop = true;
    }
    void set_rotation_center(const math::PositionF& centre)
    {
        check();
        rotation_center_ = centre;
    }
    void remove() { removed_ = true; }
    void pause()
    {
        check();
        paused_ = true;
    }
    void resume()
    {
        check();
        paused_ = false;
    }
    float time() const
    {
        check();
        return time_;
    }
    float total_time() const
    {
        check();
        float total = move_.length;
        for (const float length : {alpha_.length, scale_.length, angle_.length})
            total = length > total ? length : total;
        return total;
    }

    bool removed() const { return removed_; }
    bool paused() const { return paused_; }

    // The owner's step: false when the controller is removed (the owner
    // then drops it), else advances an unpaused controller by dt.
    bool advance(float dt)
    {
        if (removed_)
            return false;
        if (!paused_)
            set_time(time_ + dt);
        return true;
    }
    // Called by the owner as it drops the controller: a script still
    // holding it gets errors from now on.
    void drop()
    {
        removed_ = true;
        dropped_ = true;
    }

private:
    void check() const
    {
        if (dropped_)
            throw LuaControllerGone();
    }

    void add_angle_key(float degrees, float duration, float delay)
    {
        AngleData data;
        if (angle_.keys.empty()) {
            const std::shared_ptr<T> object = target_.lock();
            data.base = object ? object->angle() : 0.0f;
        } else {
            data.base = angle_.keys.back().value.base + angle_.keys.back().value.delta;
        }
        data.delta = degrees / 180.0f * math::lua_pi;
        angle_.add_key(data, duration, delay);
    }

    std::weak_ptr<T> target_;
    bool removed_ = false;
    bool paused_ = false;
    bool dropped_ = false;
    float time_ = 0;
    ControllerChannel<math::PositionF> move_;
    ControllerChannel<float> alpha_;
    ControllerChannel<float> scale_;
    math::PositionF rotation_center_;
    ControllerChannel<AngleData> angle_;
};

// The controllers of one script in creation order: advance runs each and
// drops the removed ones.
template <class T>
class LuaControllerList {
public:
    using Controller = LuaObjectController<T>;

    std::shared_ptr<Controller> create(const std::weak_ptr<T>& target)
    {
        controllers_.push_back(std::make_shared<Controller>(target));
        return controllers_.back();
    }

    void advance(float dt)
    {
        for (auto it = controllers_.begin(); it != controllers_.end();) {
            if ((*it)->advance(dt)) {
                ++it;
            } else {
                (*it)->drop();
                it = controllers_.erase(it);
            }
        }
    }

    void clear()
    {
        for (const auto& controller : controllers_)
            controller->drop();
        controllers_.clear();
    }

    ~LuaControllerList() { clear(); }

    std::size_t size() const { return controllers_.size(); }

private:
    std::vector<std::shared_ptr<Controller>> controllers_;
};

} // namespace talvo::kiln_game::kv_engine
