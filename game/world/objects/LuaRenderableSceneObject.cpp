/*
 * Passes script calls on to a scene object that may be absent. Each method asks object() afresh,
 * keeps the result for the length of the call, and does nothing or gives a neutral value when
 * there is none. Queries about animation and images go on to the object's renderable and cast it
 * to the type they need, so they also fall back when the renderable is missing or of another kind.
 */
#include "game/world/objects/LuaRenderableSceneObject.h"

#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/scene/KelvaneScene.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The cast of a null renderable is null as well, so an object without one simply counts as not
// animated. The pointer is borrowed from the renderable, and callers use it at once while they
// hold the object.
const Animation3dSceneObjectRenderable* animation_of(const RenderableSceneObject& object)
{
    return dynamic_cast<const Animation3dSceneObjectRenderable*>(object.renderable().get());
}

} // namespace

// The name is copied, so it can be told without going through the object. A null object is
// accepted and gives an empty name.
LuaRenderableSceneObject::LuaRenderableSceneObject(const std::shared_ptr<RenderableSceneObject>& object)
    : object_(object), name_(object ? object->name() : std::string())
{
}

LuaSceneFace* LuaRenderableSceneObject::scene()
{
    const auto o = object();
    // Null for an object outside any scene as well as for one in another kind of scene.
    auto* scene = o ? dynamic_cast<KelvaneScene*>(o->scene()) : nullptr;
    // The scene keeps its Lua face for its life.
    return scene ? scene->lua_scene().get() : nullptr;
}

bool LuaRenderableSceneObject::shown() const
{
    const auto o = object();
    return o && o->shown();
}

bool LuaRenderableSceneObject::hit_test(const math::Point2<int>& point) const
{
    const auto o = object();
    // The point goes to the renderable unchanged, and shown() is not consulted here. Without a
    // renderable nothing is hit.
    return o && o->renderable() && o->renderable()->inside({point.x, point.y});
}

math::Point2<float> LuaRenderableSceneObject::position() const
{
    const auto o = object();
    if (!o)
        return {0.0f, 0.0f};
    const FloatPoint at = o->position();
    return {at.x, at.y};
}

void LuaRenderableSceneObject::set_position(const math::Point2<float>& position)
{
    if (const auto o = object())
        o->set_position(FloatPoint{position.x, position.y});
}

float LuaRenderableSceneObject::alpha() const
{
    const auto o = object();
    // A missing object reads as fully transparent; scale() likewise reads as 0, not as the usual
    // 1.
    return o ? o->alpha() : 0.0f;
}

void LuaRenderableSceneObject::set_alpha(float alpha)
{
    if (const auto o = object())
        o->set_alpha(alpha);
}

float LuaRenderableSceneObject::scale() const
{
    const auto o = object();
    return o ? o->scale() : 0.0f;
}

void LuaRenderableSceneObject::set_scale(float scale)
{
    if (const auto o = object())
        o->set_scale(scale);
}

float LuaRenderableSceneObject::angle() const
{
    const auto o = object();
    return o ? o->angle() : 0.0f;
}

void LuaRenderableSceneObject::set_angle(float radians, const math::Point2<float>& centre)
{
    if (const auto o = object())
        o->set_angle(radians, centre);
}

// Only switches saving on, one property per call; nothing here switches it off again.
void LuaRenderableSceneObject::set_saveable(Saveable which)
{
    const auto o = object();
    if (!o)
        return;
    switch (which) {
    case Saveable::position:
        o->set_position_saveable(true);
        break;
    case Saveable::alpha:
        o->set_alpha_saveable(true);
        break;
    case Saveable::scale:
        o->set_scale_saveable(true);
        break;
    case Saveable::angle:
        o->set_angle_saveable(true);
        break;
    case Saveable::deep_level:
        o->set_deep_level_saveable(true);
        break;
    }
}

math::Point2<float> LuaRenderableSceneObject::rotation_center() const
{
    const auto o = object();
    return o ? o->rotation_center() : math::Point2<float>{0.0f, 0.0f};
}

int LuaRenderableSceneObject::deep_level() const
{
    const auto o = object();
    return o ? o->deep_level() : 0;
}

void LuaRenderableSceneObject::set_deep_level(int level)
{
    if (const auto o = object())
        o->set_deep_level(level);
}

std::string LuaRenderableSceneObject::state() const
{
    const auto o = object();
    return o ? o->state() : std::string();
}

math::Dimensions2<int> LuaRenderableSceneObject::dimensions() const
{
    const auto o = object();
    return o ? o->dimensions() : math::Dimensions2<int>{0, 0};
}

math::Point2<int> LuaRenderableSceneObject::hint_offset() const
{
    const auto o = object();
    // Rebuilt field by field because the object keeps the offset in a different point type.
    return o ? math::Point2<int>{o->hint_offset().x, o->hint_offset().y} : math::Point2<int>{0, 0};
}

// Goes to the object, whereas animation_time() reads from the renderable.
void LuaRenderableSceneObject::set_animation_time(float time)
{
    if (const auto o = object())
        o->set_animation_time(time);
}

bool LuaRenderableSceneObject::animation_paused() const
{
    const auto o = object();
    return o && o->animation_paused();
}

float LuaRenderableSceneObject::animation_time() const
{
    const auto o = object();
    const auto* animation = o ? animation_of(*o) : nullptr;
    // -1 stands for no object or no 3D animation, which keeps it apart from 0, the time of an
    // animation at its start. animation_play_time() follows the same rule.
    return animation ? animation->time() : -1.0f;
}

float LuaRenderableSceneObject::animation_play_time() const
{
    const auto o = object();
    const auto* animation = o ? animation_of(*o) : nullptr;
    return animation ? animation->play_time() : -1.0f;
}

bool LuaRenderableSceneObject::is_animation() const
{
    const auto o = object();
    return o && animation_of(*o);
}

// Where the renderable is, in whole units, as opposed to position(), which gives the object's own
// fractional place.
math::Point2<int> LuaRenderableSceneObject::renderable_position() const
{
    const auto o = object();
    if (!o || !o->renderable())
        return {0, 0};
    const Kiln::IntPoint p = o->renderable()->position();
    return {p.x, p.y};
}

std::shared_ptr<Kiln::Image> LuaRenderableSceneObject::renderable_image() const
{
    const auto o = object();
    // Any renderable that offers the image face will do, not just one class; others give null.
    const auto* image = o ? dynamic_cast<const ImageRenderableFace*>(o->renderable().get()) : nullptr;
    return image ? image->image() : nullptr;
}

// Does its own cast because animation_of() gives only const access. The result points into the
// renderable and is not owned by the caller, so it must not be kept after the renderable is
// replaced or destroyed.
kiln::a3d::AnimationRender* LuaRenderableSceneObject::animation_render() const
{
    const auto o = object();
    auto* animation = o ? dynamic_cast<Animation3dSceneObjectRenderable*>(o->renderable().get()) : nullptr;
    return animation ? &animation->render() : nullptr;
}

} // namespace talvo::kiln_game::kv_engine
