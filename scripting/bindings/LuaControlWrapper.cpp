#include "scripting/bindings/LuaControlWrapper.h"

#include <cmath>

namespace talvo::kiln_game {

namespace {

math::Point2<float> to_float(const math::Point2<int>& p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

} // namespace

void LuaControlWrapper::show()
{
    if (const auto control = control_.lock())
        control->show();
}

void LuaControlWrapper::hide()
{
    if (const auto control = control_.lock())
        control->hide();
}

void LuaControlWrapper::set_position(const math::Point2<float>& position)
{
    if (const auto control = control_.lock())
        control->set_position({static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y))});
}

math::Point2<float> LuaControlWrapper::absolute_position() const
{
    const auto control = control_.lock();
    return control ? to_float(control->absolute_position()) : math::Point2<float>();
}

math::Point2<float> LuaControlWrapper::position() const
{
    const auto control = control_.lock();
    return control ? to_float(control->position()) : math::Point2<float>();
}

math::Dimensions2<int> LuaControlWrapper::dimensions() const
{
    const auto control = control_.lock();
    return control ? control->dimensions() : math::Dimensions2<int>();
}

bool LuaControlWrapper::visible() const
{
    const auto control = control_.lock();
    return control && control->visible();
}

bool LuaControlWrapper::valid() const { return !control_.expired(); }

} // namespace talvo::kiln_game
