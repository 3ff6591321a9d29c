#pragma once
// Lua "Control": a weak handle on a GUI control. Every member answers
// safely once the control is gone. The controls reach it through the face
// below, which the control classes implement.

#include <memory>

#include "talvo/Vitality.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln {
class Control;
}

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
    // False once what it stands for is gone.
    virtual bool alive() const { return true; }
    // The GUI control behind it, null when there is none.
    virtual kiln::Control* control() const { return nullptr; }
};

// A GUI control as scripts reach it; notices the control's end.
class LuaKilnControl : public LuaControlFace {
public:
    explicit LuaKilnControl(kiln::Control& control);
    ~LuaKilnControl() override;

    void show() override;
    void hide() override;
    void set_position(const math::Point2<int>& position) override;
    math::Point2<int> absolute_position() const override;
    math::Point2<int> position() const override;
    math::Dimensions2<int> dimensions() const override;
    bool visible() const override;
    bool alive() const override;
    kiln::Control* control() const override;

private:
    kiln::Control* control_;
    VitalityObserver observer_;
};

class LuaControlWrapper {
public:
    LuaControlWrapper() = default;
    explicit LuaControlWrapper(std::weak_ptr<LuaControlFace> control) : control_(std::move(control)) {}
    // Holds the GUI control through a LuaKilnControl of its own.
    explicit LuaControlWrapper(kiln::Control& control);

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
    // The GUI control it holds; null when it holds none or it is gone.
    kiln::Control* control() const;

private:
    std::shared_ptr<LuaControlFace> lock() const;

    std::weak_ptr<LuaControlFace> control_;
    std::shared_ptr<LuaControlFace> owned_;
};

} // namespace talvo::kiln_game
