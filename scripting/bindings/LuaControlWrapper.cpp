/*
 * Lets scripts hold a GUI control without keeping it alive. LuaControlWrapper locks its weak face
 * for each call and converts between the scripts' float points and the controls' integer ones;
 * LuaKilnControl is the face that forwards to a real control while its observer reports it alive.
 * When either layer finds its target gone, setters do nothing and getters return default values.
 */
#include "scripting/bindings/LuaControlWrapper.h"

#include <cmath>

#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln_game {

namespace {

// The casts are required: braces do not allow an implicit conversion from int to float.
math::Point2<float> to_float(const math::Point2<int>& p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

} // namespace

void LuaControlWrapper::show()
{
    if (const auto control = lock())
        control->show();
}

void LuaControlWrapper::hide()
{
    if (const auto control = lock())
        control->hide();
}

void LuaControlWrapper::set_position(const math::Point2<float>& position)
{
    // lround returns long, which the braces would not narrow to int without the casts. (2.5, -2.5)
    // becomes (3, -3).
    if (const auto control = lock())
        control->set_position({static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y))});
}

math::Point2<float> LuaControlWrapper::absolute_position() const
{
    const auto control = lock();
    return control ? to_float(control->absolute_position()) : math::Point2<float>();
}

math::Point2<float> LuaControlWrapper::position() const
{
    const auto control = lock();
    return control ? to_float(control->position()) : math::Point2<float>();
}

math::Dimensions2<int> LuaControlWrapper::dimensions() const
{
    const auto control = lock();
    return control ? control->dimensions() : math::Dimensions2<int>();
}

bool LuaControlWrapper::visible() const
{
    const auto control = lock();
    return control && control->visible();
}

bool LuaControlWrapper::valid() const { return lock() != nullptr; }

// Can be null even while valid() is true, because a face need not have a GUI control behind it.
kiln::Control* LuaControlWrapper::control() const
{
    const auto held = lock();
    return held ? held->control() : nullptr;
}

// control_ is weak and would expire at once, so owned_ keeps the new face alive. Copies of the
// wrapper share that face. It does not own the GUI control itself.
LuaControlWrapper::LuaControlWrapper(kiln::Control& control) : owned_(std::make_shared<LuaKilnControl>(control))
{
    control_ = owned_;
}

std::shared_ptr<LuaControlFace> LuaControlWrapper::lock() const
{
    // Two tests are needed: an owned face never expires while the wrapper lives, so only alive()
    // shows that its control has ended. The returned pointer keeps the face alive during the call.
    std::shared_ptr<LuaControlFace> held = control_.lock();
    return held && held->alive() ? held : nullptr;
}

LuaKilnControl::LuaKilnControl(kiln::Control& control) : control_(&control), observer_(control) {}

LuaKilnControl::~LuaKilnControl() = default;

bool LuaKilnControl::alive() const { return observer_.alive(); }

// The raw pointer may dangle after the control ends, so the other members reach it only through
// this check.
kiln::Control* LuaKilnControl::control() const { return alive() ? control_ : nullptr; }

void LuaKilnControl::show()
{
    if (kiln::Control* c = control())
        c->set_visible(true);
}

void LuaKilnControl::hide()
{
    if (kiln::Control* c = control())
        c->hide();
}

void LuaKilnControl::set_position(const math::Point2<int>& position)
{
    if (kiln::Control* c = control())
        c->set_position(position);
}

math::Point2<int> LuaKilnControl::absolute_position() const
{
    const kiln::Control* c = control();
    return c ? c->absolute_position() : math::Point2<int>();
}

math::Point2<int> LuaKilnControl::position() const
{
    const kiln::Control* c = control();
    return c ? c->position() : math::Point2<int>();
}

math::Dimensions2<int> LuaKilnControl::dimensions() const
{
    const kiln::Control* c = control();
    return c ? c->dimensions() : math::Dimensions2<int>();
}

bool LuaKilnControl::visible() const
{
    const kiln::Control* c = control();
    return c && c->visible();
}

} // namespace talvo::kiln_game
