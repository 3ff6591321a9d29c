#pragma once
// The engine as the script wrappers reach it: the actions they listen to,
// the scene object that owns a scene script, and the game that owns the
// global scripts. The engine's classes implement these faces.

#include <functional>
#include <memory>
#include <string>

#include "scripting/bindings/LuaEngineFaces.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln_game {
class NamedProperties;
}

namespace talvo::kiln_game::kv_engine {

class LuaRenderableOwner;
class LuaScriptWrapperBase;

// An action as a script wrapper hears it.
struct LuaHeardAction {
    std::string name;
    // "game_button_open": the button; "skipable_block_skipped": the block.
    std::string text;
    // "use_inventory_item": the item's and the target object's names ("" when
    // the action carries none).
    std::string item;
    std::string target;
    // "custom_action": the packet.
    std::shared_ptr<const NamedProperties> packet;
};

using LuaActionListener = std::function<void(const LuaHeardAction& action)>;

// Listeners registered with one action dispatcher; dropping the object
// removes them all.
class LuaActionListeners {
public:
    virtual ~LuaActionListeners() = default;
    virtual void listen(const std::string& action, LuaActionListener listener) = 0;
};

// The scene object that owns a scene script.
class LuaScriptOwner {
public:
    virtual ~LuaScriptOwner() = default;
    // The Lua wrapper of the owner's scene, null without a scene.
    virtual std::shared_ptr<LuaSceneFace> lua_scene() = 0;
    // "" without a scene.
    virtual std::string scene_name() = 0;
    // Marks the owner removed: it drops the script at its next update.
    virtual void set_removed() = 0;
    // The owner's parameter texts 1 to 3.
    virtual std::string param(int number) = 0;
    // Fresh listeners over the dispatcher of the owner's scene; null without
    // a scene.
    virtual std::shared_ptr<LuaActionListeners> scene_listeners() = 0;
    // Where the script's renderables live: the owner's scene and its game.
    virtual std::shared_ptr<LuaRenderableOwner> scene_renderables() = 0;
    virtual std::shared_ptr<LuaRenderableOwner> game_renderables() = 0;
    // The owner's scene's renderable object of the name; null when none.
    virtual std::shared_ptr<LuaSceneObjectFace> renderable_object(const std::string& name) = 0;

    // Dragging and turning objects with the cursor; angles in radians.
    virtual void capture_object(LuaSceneObjectFace& object) = 0;
    virtual void release_capture(LuaSceneObjectFace& object) = 0;
    virtual void begin_rotate(LuaSceneObjectFace& object, const math::Point2<float>& point) = 0;
    virtual void end_rotate(LuaSceneObjectFace& object) = 0;
    virtual void set_angle_target(LuaSceneObjectFace& object, float angle, const math::Point2<float>& point,
                                  float speed) = 0;
    virtual void reset_angle_target(LuaSceneObjectFace& object) = 0;
    virtual bool have_angle_target(LuaSceneObjectFace& object) = 0;
};

// A script's debug drawing in the game screen's layers.
class LuaDebugDrawing {
public:
    virtual ~LuaDebugDrawing() = default;
    // Takes it out of its layer.
    virtual void remove() = 0;
};

// The game that owns the global scripts.
class LuaScriptGame {
public:
    virtual ~LuaScriptGame() = default;
    virtual std::shared_ptr<LuaGameFace> lua_wrapper() = 0;
    // Fresh listeners over the game's action dispatcher.
    virtual std::shared_ptr<LuaActionListeners> listeners() = 0;
    // The game screen's layers.
    virtual std::shared_ptr<LuaRenderableOwner> renderables() = 0;
    // In design mode: a renderable that calls the script's on_debug_draw,
    // put into the layers ("add_renderable" with 0 and 3); null otherwise.
    virtual std::shared_ptr<LuaDebugDrawing> add_debug_drawing(std::weak_ptr<LuaScriptWrapperBase> script) = 0;
};

} // namespace talvo::kiln_game::kv_engine
