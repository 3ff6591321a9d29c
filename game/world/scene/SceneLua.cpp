/*
 * Answers what scripts ask of a scene and carries out their commands. The scene makes its source
 * and wrapper on the first lua_scene call; the source then hands out objects as faces and reaches
 * the cursor, the held item and the marks through the scene's input handler, key holder and game.
 * The free functions go between a script's view and the engine: lua_object_of from an object to
 * its face, scene_object_of back again, and run_lua_actions from a scene wrapper to the engine
 * scene that runs the packets.
 */
#include "game/world/scene/SceneLua.h"

#include <stdexcept>

#include "game/logic/ActionExecutor.h"
#include "game/logic/EngineAccess.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/objects/LuaRenderableSceneObject.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/scene/KelvaneScene.h"
#include "studio/kiln/NamedProperties.h"

namespace talvo::kiln_game::kv_engine {

std::shared_ptr<LuaSceneObjectFace> KelvaneSceneLuaSource::lua_object(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    // An object that is its own face is returned as it is and never enters faces_.
    if (auto own = std::dynamic_pointer_cast<LuaSceneObjectFace>(object))
        return own;
    const auto renderable = std::dynamic_pointer_cast<RenderableSceneObject>(object);
    if (!renderable)
        return nullptr;
    const auto found = faces_.find(renderable.get());
    // The key is a bare address, which a new object may reuse after the old one is destroyed.
    // Comparing the face's object with the one asked for keeps a stale face from being returned
    // for the newcomer.
    if (found != faces_.end() && found->second->object() == renderable)
        return found->second;
    // A new face: the faces of objects that are gone go first.
    std::erase_if(faces_, [](const auto& entry) { return !entry.second->object(); });
    auto face = std::make_shared<LuaRenderableSceneObject>(renderable);
    // Overwrites whatever is left under this address. From now on the same object gets the same
    // face, so scripts share one face per object.
    faces_[renderable.get()] = face;
    return face;
}

std::shared_ptr<LuaSceneObjectFace> lua_object_of(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    auto* scene = object ? dynamic_cast<KelvaneScene*>(object->scene()) : nullptr;
    // The bare pointer outlasts the temporary shared pointer because the scene keeps its wrapper
    // as a member.
    const auto* wrapper = scene ? dynamic_cast<const LuaSceneWrapper*>(scene->lua_scene().get()) : nullptr;
    const auto source = wrapper ? std::dynamic_pointer_cast<KelvaneSceneLuaSource>(wrapper->source()) : nullptr;
    // Going through the source yields the cached face. When a link of the chain is missing, only
    // an object that is its own face gets one; anything else, null included, gives null.
    return source ? source->lua_object(object) : std::dynamic_pointer_cast<LuaSceneObjectFace>(object);
}

const logic::BaseSceneObject* scene_object_of(LuaSceneObjectFace& face)
{
    if (const auto* own = dynamic_cast<const logic::BaseSceneObject*>(&face))
        return own;
    const auto* renderable = dynamic_cast<const LuaRenderableSceneObject*>(&face);
    // Null once the face's object is gone. The result owns nothing, so something else must hold
    // the object while it is used.
    return renderable ? renderable->object().get() : nullptr;
}

SceneInputLuaFace* KelvaneSceneLuaSource::input() const
{
    // Null without a handler or when the handler lacks this face. Callers then answer an empty
    // value or do nothing, so scripts need no test of their own.
    return dynamic_cast<SceneInputLuaFace*>(scene_.input_handler().get());
}

std::int32_t KelvaneSceneLuaSource::play_scene_sound(const std::string& name, bool loop)
{
    SceneServicesFactory* factory = scene_services_factory();
    // A missing factory is reported, not passed over as a missing input handler is; the next line
    // relies on not_installed not returning.
    if (!factory)
        not_installed("The scene sounds of scripts");
    return static_cast<std::int32_t>(factory->play_scene_sound(name, scene_, loop));
}

float KelvaneSceneLuaSource::scene_sound_length(const std::string& name)
{
    // The namespace is needed: the member of the same name would otherwise hide the free function.
    return kv_engine::scene_sound_length(name, scene_);
}

math::Point2<int> KelvaneSceneLuaSource::cursor_position()
{
    const std::shared_ptr<logic::BaseInputHandler>& handler = scene_.input_handler();
    // Needs only the base handler, not the script face that input() looks for.
    return handler ? math::Point2<int>{handler->x(), handler->y()} : math::Point2<int>{};
}

std::shared_ptr<LuaSceneObjectFace> KelvaneSceneLuaSource::overed_object()
{
    const SceneInputLuaFace* handler = input();
    return handler ? lua_object(handler->overed_object()) : nullptr;
}

std::vector<std::shared_ptr<LuaSceneObjectFace>> KelvaneSceneLuaSource::objects()
{
    std::vector<std::shared_ptr<LuaSceneObjectFace>> found;
    for (std::size_t i = 0; i < scene_.object_count(); ++i)
        if (auto object = lua_object(scene_.object_at(i)))
            found.push_back(std::move(object));
    return found;
}

std::shared_ptr<LuaSceneObjectFace> KelvaneSceneLuaSource::object(const std::string& name)
{
    return lua_object(std::dynamic_pointer_cast<logic::BaseSceneObject>(find_renderable_object(scene_, name)));
}

std::vector<std::shared_ptr<LuaSceneObjectFace>> KelvaneSceneLuaSource::draw_order()
{
    std::vector<std::shared_ptr<LuaSceneObjectFace>> found;
    for (const std::weak_ptr<logic::BaseSceneObject>& entry : scene_.ordered_objects())
        if (auto object = lua_object(entry.lock()))
            found.push_back(std::move(object));
    return found;
}

std::string KelvaneSceneLuaSource::item_in_hand()
{
    const std::shared_ptr<KelvaneSceneInputHandlerFace> handler = find_scene_input_handler(scene_);
    const std::shared_ptr<InventorySlotGameObjectFace> item = handler ? handler->item_in_hand() : nullptr;
    // Empty both when there is no handler and when the hand is empty.
    return item ? item->item_name() : std::string();
}

std::string KelvaneSceneLuaSource::item_in_hand_target()
{
    const SceneInputLuaFace* handler = input();
    return handler ? handler->item_in_hand_target() : std::string();
}

void KelvaneSceneLuaSource::reset_item_in_hand(bool flag)
{
    if (SceneInputLuaFace* handler = input())
        handler->reset_item_in_hand(flag);
}

std::string KelvaneSceneLuaSource::name() { return scene_.name(); }

bool KelvaneSceneLuaSource::has_necessary_objects_by_name() { return find_necessary_objects_by_name(scene_) != nullptr; }

void KelvaneSceneLuaSource::cancel_input_event()
{
    if (SceneInputLuaFace* handler = input())
        handler->cancel_input_event();
}

void KelvaneSceneLuaSource::set_cursor(const std::string& cursor)
{
    if (SceneInputLuaFace* handler = input())
        handler->set_cursor(cursor);
}

bool KelvaneSceneLuaSource::have_mark(const std::string& name)
{
    // The holder is referred to weakly; locking keeps it alive for the question, and a holder that
    // is gone means no mark.
    const std::shared_ptr<KeyHolderSceneObjectFace> holder = scene_.key_holder().lock();
    return holder && holder->have_mark(name);
}

bool KelvaneSceneLuaSource::have_global_mark(const std::string& name)
{
    const auto* game = dynamic_cast<const KelvaneGameFace*>(scene_.game());
    return game && game->have_global_mark(name);
}

void run_lua_actions(const LuaPacketList& packets, LuaSceneFace& scene)
{
    const auto* wrapper = dynamic_cast<const LuaSceneWrapper*>(&scene);
    const std::shared_ptr<LuaSceneSource> source = wrapper ? wrapper->source() : nullptr;
    // A wrapper that no longer has a source drops the actions silently. A face of any other kind
    // goes on to the error below.
    if (wrapper && !source)
        return;
    const auto* engine_source = dynamic_cast<const KelvaneSceneLuaSource*>(source.get());
    if (!engine_source) {
        // The name serves only the message. An empty list or a null first packet leaves it blank,
        // and the error is thrown all the same.
        const std::string kind = packets.empty() || !packets.front() ? std::string() : packets.front()->name();
        throw std::logic_error("The script's scene is not a scene of the engine: the action " + kind + " cannot run");
    }
    dispatch_custom_actions(packets, &engine_source->scene());
}

} // namespace talvo::kiln_game::kv_engine

namespace talvo::kiln_game::kv_engine {

std::shared_ptr<LuaSceneFace> KelvaneScene::lua_scene()
{
    // Built once and kept, so later calls return the same wrapper and, through its source, the
    // same cache of faces.
    if (!lua_wrapper_) {
        lua_source_ = std::make_shared<KelvaneSceneLuaSource>(*this);
        lua_wrapper_ = std::make_shared<LuaSceneWrapper>(lua_source_);
    }
    return lua_wrapper_;
}

} // namespace talvo::kiln_game::kv_engine
