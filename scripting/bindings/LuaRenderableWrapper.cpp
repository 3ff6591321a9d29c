#include "scripting/bindings/LuaRenderableWrapper.h"

#include <algorithm>
#include <cmath>

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Shows one renderable on the interface: a control of the screen's size
// that updates and draws it.
class RenderableControl : public kiln::Control {
public:
    explicit RenderableControl(std::shared_ptr<LuaRenderableTarget> renderable) : renderable_(std::move(renderable))
    {
        const Kiln::KilnAppBase* application = Kiln::GetKilnApp();
        if (application)
            set_dimensions({application->GetWidth(), application->GetHeight()});
    }

    void on_update(float seconds) override { renderable_->update(seconds); }
    void on_draw(Kiln::Graphics* g) override
    {
        if (g)
            renderable_->draw(*g);
    }

private:
    std::shared_ptr<LuaRenderableTarget> renderable_;
};

} // namespace

LuaRenderableWrapperBase::~LuaRenderableWrapperBase() = default;

void LuaRenderableWrapperBase::check() const
{
    if (dropped_)
        throw LuaRenderableGone();
}

void LuaRenderableWrapperBase::drop()
{
    detach();
    removed_ = true;
    dropped_ = true;
}

void LuaRenderableWrapperBase::show()
{
    check();
    visible_ = true;
    if (const auto target = renderable())
        target->show();
}

void LuaRenderableWrapperBase::hide()
{
    check();
    visible_ = false;
    if (const auto target = renderable())
        target->hide();
}

void LuaRenderableWrapperBase::set_above_interface(bool above)
{
    check();
    interface_layer_.reset();
    above_interface_ = above;
    if (exist())
        attach();
}

void LuaRenderableWrapperBase::attach_to_interface(int layer)
{
    check();
    interface_layer_ = std::make_shared<int>(layer);
    if (exist())
        attach();
}

void LuaRenderableWrapperBase::remove()
{
    check();
    detach();
    removed_ = true;
}

void LuaRenderableWrapperBase::set_deep_level(int level)
{
    check();
    deep_level_ = level;
    if (const auto target = renderable())
        target->set_deep_level(level);
}

void LuaRenderableWrapperBase::set_position(const math::PositionF& position)
{
    check();
    position_ = position;
    if (const auto target = renderable())
        target->set_position(position);
}

void LuaRenderableWrapperBase::set_alpha(float alpha)
{
    check();
    alpha_ = alpha;
    color_ = LuaColor(255, 255, 255, static_cast<int>(alpha * 255.0f + 0.5f));
    if (const auto target = renderable())
        target->set_alpha(alpha);
}

void LuaRenderableWrapperBase::set_color(const LuaColor& color)
{
    check();
    color_ = color;
    alpha_ = static_cast<float>(color.alpha) / 255.0f;
    if (const auto target = renderable())
        target->set_color(color);
}

void LuaRenderableWrapperBase::set_scale(float scale)
{
    check();
    scale_ = scale;
    if (const auto target = renderable())
        target->set_scale(scale);
}

void LuaRenderableWrapperBase::set_angle(float radians, const math::PositionF& centre)
{
    check();
    angle_ = radians;
    rotation_center_ = centre;
    if (const auto target = renderable())
        target->set_angle(radians, centre.x, centre.y);
}

void LuaRenderableWrapperBase::set_draw_mode(int mode)
{
    check();
    draw_mode_ = mode;
    if (const auto target = renderable())
        target->set_draw_mode(mode);
}

void LuaRenderableWrapperBase::set_colorop(int operation)
{
    check();
    colorop_ = operation;
    if (const auto target = renderable())
        target->set_colorop(operation);
}

void LuaRenderableWrapperBase::set_alphaop(int operation)
{
    check();
    alphaop_ = operation;
    if (const auto target = renderable())
        target->set_alphaop(operation);
}

int LuaRenderableWrapperBase::deep_level() const
{
    check();
    return deep_level_;
}
math::PositionF LuaRenderableWrapperBase::position() const
{
    check();
    return position_;
}
float LuaRenderableWrapperBase::alpha() const
{
    check();
    return alpha_;
}
LuaColor LuaRenderableWrapperBase::color() const
{
    check();
    return color_;
}
float LuaRenderableWrapperBase::scale() const
{
    check();
    return scale_;
}
float LuaRenderableWrapperBase::angle() const
{
    check();
    return angle_;
}
math::PositionF LuaRenderableWrapperBase::rotation_center() const
{
    check();
    return rotation_center_;
}
bool LuaRenderableWrapperBase::visible() const
{
    check();
    return visible_;
}

math::DimensionsI LuaRenderableWrapperBase::dimensions() const
{
    check();
    const auto target = renderable();
    return target ? target->dimensions() : math::DimensionsI();
}

bool LuaRenderableWrapperBase::inside(const math::PositionF& point) const
{
    check();
    const auto target = renderable();
    return target && target->hit_test({static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y))});
}

bool LuaRenderableWrapperBase::exist() const
{
    check();
    return !renderable_.expired();
}

void LuaRenderableWrapperBase::attach()
{
    if (removed_)
        return;
    detach();
    const std::shared_ptr<LuaRenderableTarget> target = create_renderable();
    if (!target)
        return;
    renderable_ = target;
    target->set_deep_level(deep_level_);
    target->set_position(position_);
    alpha_ = static_cast<float>(color_.alpha) / 255.0f;
    target->set_color(color_);
    target->set_scale(scale_);
    target->set_angle(angle_, rotation_center_.x, rotation_center_.y);
    target->set_draw_mode(draw_mode_);
    target->set_colorop(colorop_);
    target->set_alphaop(alphaop_);
    if (!visible_)
        target->hide();
    LuaRenderableHost* destination = host();
    if (!destination)
        return;
    if (interface_layer_) {
        interface_control_ = std::make_shared<RenderableControl>(target);
        destination->attach_control(interface_control_, *interface_layer_);
    } else
        destination->add_renderable(target, above_interface_ ? 1 : 0);
}

void LuaRenderableWrapperBase::detach()
{
    if (const auto target = renderable())
        target->remove();
    renderable_.reset();
    interface_control_.reset();
}

float LuaRenderableWrapperBase::time() const
{
    check();
    const auto target = renderable();
    return target ? target->animation_time() : 0.0f;
}

float LuaRenderableWrapperBase::play_time() const
{
    check();
    const auto target = renderable();
    return target ? target->animation_play_time() : 0.0f;
}

void LuaRenderableWrapperBase::set_time(float seconds)
{
    check();
    if (const auto target = renderable())
        target->set_animation_time(seconds);
}

void LuaRenderableWrapperBase::set_play_k(float factor)
{
    check();
    if (const auto target = renderable())
        target->set_animation_speed(factor);
}

void LuaRenderableWrapperBase::pause()
{
    check();
    if (const auto target = renderable())
        target->pause_animation(true);
}

void LuaRenderableWrapperBase::resume()
{
    check();
    if (const auto target = renderable())
        target->pause_animation(false);
}

void LuaRenderableWrapperBase::set_animation_texture(const std::string& texture, LuaRenderableWrapperBase& source)
{
    check();
    source.check();
    const auto target = renderable();
    kiln::a3d::AnimationRender* render = target ? target->animation_render() : nullptr;
    if (!render)
        return;
    const auto from = source.renderable();
    if (!from || !from->scene_object_renderable())
        return;
    std::shared_ptr<Kiln::Image> picture;
    if (from->text()) {
        from->update_text();
        const math::DimensionsI size = from->dimensions();
        auto image = std::make_shared<Kiln::MemoryImage>();
        image->Create(std::max(size.width, 0), std::max(size.height, 0));
        image->ClearBits();
        const math::PositionF at = from->current_position();
        from->set_position({0, 0});
        try {
            Kiln::ImageGraphics graphics(image.get());
            from->draw(graphics);
        } catch (...) {
            from->set_position(at);
            throw;
        }
        from->set_position(at);
        picture = image;
    } else {
        picture = from->image();
    }
    render->set_texture(texture, picture);
}

std::shared_ptr<LuaRenderableTarget> LuaRenderableWrapper::create_renderable()
{
    const auto owner = owner_.lock();
    return owner ? owner->create_resource_renderable(id_) : nullptr;
}

std::shared_ptr<LuaRenderableTarget> LuaImageRenderableWrapper::create_renderable()
{
    const auto owner = owner_.lock();
    return owner ? owner->create_image_renderable(image_) : nullptr;
}

std::shared_ptr<LuaRenderableWrapperBase> LuaRenderableList::find(const LuaRenderableWrapperBase* wrapper) const
{
    for (const auto& held : wrappers_) {
        if (held.get() == wrapper)
            return held;
    }
    return nullptr;
}

void LuaRenderableList::add(const std::shared_ptr<LuaRenderableWrapperBase>& wrapper)
{
    wrappers_.push_back(wrapper);
    wrapper->attach();
}

void LuaRenderableList::attach_all()
{
    for (const auto& wrapper : wrappers_)
        if (!wrapper->inserted())
            wrapper->attach();
}

void LuaRenderableList::detach_all()
{
    for (const auto& wrapper : wrappers_)
        wrapper->detach();
}

void LuaRenderableList::purge()
{
    for (auto it = wrappers_.begin(); it != wrappers_.end();) {
        if ((*it)->removed()) {
            (*it)->drop();
            it = wrappers_.erase(it);
        } else {
            ++it;
        }
    }
}

void LuaRenderableList::clear()
{
    for (const auto& wrapper : wrappers_)
        wrapper->drop();
    wrappers_.clear();
}

int lua_draw_mode(const std::string& name)
{
    if (name == "additive")
        return 1;
    if (name == "multiplicative")
        return 2;
    if (name == "replace")
        return 3;
    return 0;
}

int lua_colorop(const std::string& name) { return name == "diffuse_alpha" ? 12 : 4; }

int lua_alphaop(const std::string& name)
{
    if (name == "select_arg_1")
        return 2;
    if (name == "select_arg_2")
        return 3;
    return 4;
}

} // namespace talvo::kiln_game::kv_engine
