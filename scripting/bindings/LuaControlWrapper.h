#pragma once
// Lua "Control": a weak handle on a GUI control. Every member answers
// safely once the control is gone. The controls reach it through the face
// below, which the control classes implement.

#include <memory>

#include "tv/math/Dimensions2.h"
#include "tv/math/Point2.h"

namespace talvo::kiln_game {

// What a script may do with a control.
class LuaControlFace {
public:
    virtual ~LuaControlFace() = default;
    // Through the control's show and hide (which may run its effect).
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void set_position(const math::Point2<int>& position) = 0;
    virtual math::Point2<int> absolute_position() const = 0;
    // Relative to the parent.
    virtual math::Point2<int> position() const = 0;
    virtual math::Dimensions2<int> dimensions() const = 0;
    virtual bool visible() const = 0;
};

class LuaControlWrapper {
public:
    LuaControlWrapper() = default;
    explicit LuaControlWrapper(std::weak_ptr<LuaControlFace> control) : control_(std::move(control)) {}

    void show();
    void hide();
    // Rounded half away from zero.
    void set_position(const math::Point2<float>& position);
    // (0, 0) once the control is gone.
    math::Point2<float> absolute_position() const;
    math::Point2<float> position() const;
    math::Dimensions2<int> dimensions() const;
    // False once the control is gone.
    bool visible() const;
    bool valid() const;

private:
    std::weak_ptr<LuaControlFace> control_;
};

} // namespace talvo::kiln_game
