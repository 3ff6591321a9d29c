/*
 * Keeps weak references to an object's phantoms through saving, loading and leaving the scene, and
 * supplies the empty picture that stands in the owner's place. The picture reaches its owner
 * through the owner's weak token, so it may outlive the owner and then reports neutral values.
 */
#include "game/world/objects/PhantomOwnerSceneObject.h"

#include "game/world/scene/KelvaneScene.h"
#include "studio/kiln/Utils.h"
#include "talvo/io/Containers.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

std::string phantom_name(const std::string& owner, std::size_t index)
{
    return owner + "_phantom_" + std::to_string(index + 1);
}

PhantomOwnerSceneObject::PhantomOwnerSceneObject() = default;

PhantomOwnerSceneObject::PhantomOwnerSceneObject(const std::string& name, std::int32_t deep_level)
    : RenderableSceneObject(name, deep_level)
{
}

PhantomOwnerSceneObject::~PhantomOwnerSceneObject() { phantoms_.clear(); }

void PhantomOwnerSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    RenderableSceneObject::save(stream);
    stream.write_uint32(static_cast<std::uint32_t>(phantoms_.size()));
    for (const auto& phantom : phantoms_)
        talvo::io::write_weak_ref(stream, phantom);
}

void PhantomOwnerSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (!stream.read_value(version))
        return;
    RenderableSceneObject::load(stream);
    // Cleared even when the base record failed to load, so no old references remain beside a
    // half-loaded body.
    phantoms_.clear();
    if (!stream)
        return;
    std::uint32_t count = 0;
    if (!stream.read_uint32(count))
        return;
    // The escape value means that the real count is in the next word.
    if (count == talvo::io::long_count_escape && !stream.read_uint32(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::weak_ptr<RenderableSceneObject> phantom;
        // References read before a failure are kept.
        if (!talvo::io::read_weak_ref(stream, phantom))
            return;
        phantoms_.push_back(std::move(phantom));
    }
}

void PhantomOwnerSceneObject::on_detached()
{
    RenderableSceneObject::on_detached();
    // Relies on scene() still answering after the base call; without an engine scene the phantoms
    // are left where they are.
    auto* owner = dynamic_cast<KelvaneScene*>(scene());
    if (!owner)
        return;
    for (const auto& weak : phantoms_) {
        const std::shared_ptr<RenderableSceneObject> phantom = weak.lock();
        // Phantoms that have expired or already left their scene are skipped. The others are
        // queued, so the scene's objects are not removed from within this detach.
        if (phantom && phantom->scene())
            owner->remove_object_later(phantom);
    }
}

std::shared_ptr<SceneObjectRenderableInterface> PhantomOwnerSceneObject::create_renderable(const ScenePictures&)
{
    return std::make_shared<PhantomRenderable>(weak_self());
}

const RenderableSceneObject* PhantomRenderable::owner() const
{
    // The token holds a pointer to the object and expires with it, so a failed lock means that the
    // owner is gone.
    const auto alive = owner_.lock();
    return alive ? *alive : nullptr;
}

Kiln::IntPoint PhantomRenderable::position() const
{
    // The integer form rounds the owner's position, while position_f passes the exact one.
    const RenderableSceneObject* o = owner();
    return o ? o->rounded_position() : Kiln::IntPoint{0, 0};
}

FloatPoint PhantomRenderable::position_f() const
{
    const RenderableSceneObject* o = owner();
    return o ? FloatPoint{o->position().x, o->position().y} : FloatPoint{0.0f, 0.0f};
}

float PhantomRenderable::alpha() const
{
    const RenderableSceneObject* o = owner();
    return o ? o->alpha() : 0.0f;
}

Kiln::Color PhantomRenderable::color() const { return kiln::white_with_alpha(alpha()); }

} // namespace talvo::kiln_game::kv_engine
