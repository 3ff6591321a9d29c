#pragma once
// The scene as its scripts see it: the source behind the scene's Lua
// wrapper ("Scene"). Objects are the scene's renderable objects that scripts
// can drive (LuaSceneObjectFace); the cursor, the object under it and the
// item in hand come from the scene's input handler, the parts that only its
// class answers through SceneInputLuaFace.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scripting/bindings/LuaActions.h"
#include "scripting/bindings/LuaGameSceneWrappers.h"

namespace talvo::kiln_game::logic {
class BaseSceneObject;
}

namespace talvo::kiln_game::kv_engine {

class KelvaneScene;
class LuaRenderableSceneObject;

// What the scene's input handler tells scripts beyond its cursor position.
class SceneInputLuaFace {
public:
    virtual ~SceneInputLuaFace() = default;
    // The object under the cursor; empty when none.
    virtual std::shared_ptr<logic::BaseSceneObject> overed_object() const = 0;
    // The name of the object the item in hand points at; "" when none.
    virtual std::string item_in_hand_target() const = 0;
    virtual void reset_item_in_hand(bool flag) = 0;
    // Cancels the left-button press being handed to the objects.
    virtual void cancel_input_event() = 0;
    // Dispatches "set_cursor" when the name differs from the current one.
    virtual void set_cursor(const std::string& name) = 0;
};

// Lives as long as its scene, which owns it.
class KelvaneSceneLuaSource : public LuaSceneSource {
public:
    explicit KelvaneSceneLuaSource(KelvaneScene& scene) : scene_(scene) {}

    KelvaneScene& scene() const noexcept { return scene_; }

    // Through the scene services' factory; NotInstalled without one.
    std::int32_t play_scene_sound(const std::string& name, bool loop) override;
    // The length of the scene's sound of the name.
    float scene_sound_length(const std::string& name) override;
    math::Point2<int> cursor_position() override;
    std::shared_ptr<LuaSceneObjectFace> overed_object() override;
    std::vector<std::shared_ptr<LuaSceneObjectFace>> objects() override;
    std::shared_ptr<LuaSceneObjectFace> object(const std::string& name) override;
    std::vector<std::shared_ptr<LuaSceneObjectFace>> draw_order() override;
    std::string item_in_hand() override;
    std::string item_in_hand_target() override;
    void reset_item_in_hand(bool flag) override;
    std::string name() override;
    bool has_necessary_objects_by_name() override;
    void cancel_input_event() override;
    void set_cursor(const std::string& cursor) override;
    bool have_mark(const std::string& name) override;
    bool have_global_mark(const std::string& name) override;

    // The script face of one of the scene's objects: the object itself when
    // it is one, else the face kept for a renderable object while that
    // object lives; null for other objects.
    std::shared_ptr<LuaSceneObjectFace> lua_object(const std::shared_ptr<logic::BaseSceneObject>& object);

private:
    SceneInputLuaFace* input() const;

    KelvaneScene& scene_;
    std::map<const logic::BaseSceneObject*, std::shared_ptr<LuaRenderableSceneObject>> faces_;
};

// The script face of an object of an engine scene (lua_object of its
// scene); an object outside one is only its own face.
std::shared_ptr<LuaSceneObjectFace> lua_object_of(const std::shared_ptr<logic::BaseSceneObject>& object);
// The scene object a script face stands for; null once it is gone.
const logic::BaseSceneObject* scene_object_of(LuaSceneObjectFace& face);

// The custom-action executor of scripts: runs the packets through the
// action-list executor (dispatch_custom_actions) in the engine scene that
// the Lua scene stands for. Nothing once that scene is gone; a Lua scene of
// no engine scene throws std::logic_error (a Lua error in the script).
void run_lua_actions(const LuaPacketList& packets, LuaSceneFace& scene);

} // namespace talvo::kiln_game::kv_engine
