#pragma once
// The engine's half of a scene script (Lua class "Script"): besides the
// base's callbacks it hears the scene's button presses and inventory uses,
// owns the renderables and controllers its script makes and hands out the
// script's property nodes. Its owner, a script scene object, sets its name
// and itself right after creation and drives it. Includes luabind: for
// binding sources and the script classes only. Main thread only.

#include <map>
#include <memory>
#include <string>

#include "scripting/bindings/LuaObjectController.h"
#include "scripting/bindings/LuaRenderableWrapper.h"
#include "scripting/wrappers/LuaScriptFaces.h"
#include "scripting/wrappers/LuaScriptWrapperBase.h"

namespace talvo::kiln_game {
class LuaProperties;
}

namespace talvo::kiln_game::kv_engine {

class LuaSceneScriptWrapper : public LuaScriptWrapperBase {
public:
    LuaSceneScriptWrapper();
    ~LuaSceneScriptWrapper() override;

    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }
    // The owner outlives the script it drives.
    void set_owner(LuaScriptOwner* owner) { owner_ = owner; }
    LuaScriptOwner* owner() const { return owner_; }

    void on_attach() override;
    void on_detach() override;
    void on_update(float dt) override;
    // int32 0, the script's own data, the listen flag.
    void save(const std::shared_ptr<LuaIOStreamWrapper>& stream) override;
    void load(const std::shared_ptr<LuaIOStreamWrapper>& stream) override;
    virtual void on_button(const std::string& button);
    virtual void on_use_inventory_item(const std::string& item, const std::string& target);

    // The Lua-bound operations of "Script".
    std::shared_ptr<LuaProperties> properties(const std::string& node);
    // The Lua wrapper of the owner's scene; null without owner or scene.
    std::shared_ptr<LuaSceneFace> scene() const;
    void remove();
    std::string param(int number) const;
    std::shared_ptr<LuaRenderableWrapperBase> add_renderable(const std::string& id);
    std::shared_ptr<LuaRenderableWrapperBase> add_game_renderable(const std::string& id);
    // An empty text over the owner's game.
    std::shared_ptr<LuaRenderableWrapperBase> add_text_renderable();
    // Null when the renderable is not one of this script's.
    std::shared_ptr<LuaObjectController<LuaRenderableWrapperBase>>
    create_controller(const LuaRenderableWrapperBase* renderable);
    // Null when the owner's scene has no renderable object of its name.
    std::shared_ptr<LuaObjectController<LuaSceneObjectFace>> create_controller(const LuaSceneObjectFace& object);

    bool listen_actions() const { return listen_actions_; }
    const std::string& pending_button() const { return pending_button_; }
    const LuaRenderableList& renderables() const { return renderables_; }

protected:
    // Steps 2 and 3 of the update: the controllers, then the removed
    // renderables.
    void update_controllers(float dt);
    // Ends the button and inventory listeners for good (saved so).
    void stop_listening();
    std::shared_ptr<LuaRenderableWrapperBase> keep_renderable(std::shared_ptr<LuaRenderableWrapperBase> wrapper);

private:
    void on_action(const LuaHeardAction& action);

    std::string name_ = "unknown";
    LuaScriptOwner* owner_ = nullptr;
    std::string pending_button_;
    bool listen_actions_ = true;
    LuaRenderableList renderables_;
    LuaControllerList<LuaRenderableWrapperBase> renderable_controllers_;
    LuaControllerList<LuaSceneObjectFace> object_controllers_;
    std::map<std::string, std::shared_ptr<LuaProperties>> properties_cache_;
    std::shared_ptr<LuaActionListeners> listeners_;
};

// Makes a scene script (or a mini game) from its Lua class name through the
// generated function "self_generated_function_create_script_" + class name;
// null when the class makes no scene script.
std::unique_ptr<LuaSceneScriptWrapper> create_scene_script(const std::string& class_name);

} // namespace talvo::kiln_game::kv_engine
