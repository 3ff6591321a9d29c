#pragma once
// The game's global scripts (Lua class "GlobalScript"): scripts that live
// with the game across scene changes, hear the game's actions they
// subscribe to and may draw renderables over the game screen. The game
// owns one LuaGameScripts, which starts scripts by name and class, drives
// them in name order, drops those that removed themselves and keeps them
// in the saved game. Includes luabind: for binding sources and the script
// classes only. Main thread only.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scripting/bindings/LuaObjectController.h"
#include "scripting/bindings/LuaRenderableWrapper.h"
#include "scripting/wrappers/LuaScriptFaces.h"
#include "scripting/wrappers/LuaScriptWrapperBase.h"

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln_game {
class LuaControlWrapper;
class LuaNamedProperties;
} // namespace talvo::kiln_game

namespace talvo::kiln_game::kv_engine {

class LuaGameScriptWrapper : public LuaScriptWrapperBase {
public:
    LuaGameScriptWrapper();
    ~LuaGameScriptWrapper() override;

    // Set by the holder right after creation; the game outlives it.
    void set_game(LuaScriptGame* game) { game_ = game; }

    void on_attach() override;
    void on_detach() override;
    void on_update(float dt) override;
    // int32 0, the removed flag, the script's own data.
    void save(const std::shared_ptr<LuaIOStreamWrapper>& stream) override;
    void load(const std::shared_ptr<LuaIOStreamWrapper>& stream) override;

    // The Lua-bound operations of "GlobalScript".
    std::shared_ptr<LuaGameFace> game() const;
    void remove() { removed_ = true; }
    bool removed() const { return removed_; }
    std::shared_ptr<LuaRenderableWrapperBase> add_renderable(const std::string& id);
    // A snapshot of the control at its position; null for an empty control.
    std::shared_ptr<LuaRenderableWrapperBase> add_renderable(const LuaControlWrapper& control);
    // An empty text over the game.
    std::shared_ptr<LuaRenderableWrapperBase> add_text_renderable();
    std::shared_ptr<LuaRenderableWrapperBase> keep_renderable(std::shared_ptr<LuaRenderableWrapperBase> wrapper);
    std::shared_ptr<LuaObjectController<LuaRenderableWrapperBase>>
    create_controller(const LuaRenderableWrapperBase* renderable);
    // Only while attached; a Lua error otherwise.
    void listen_event(const std::string& action);
    void listen_custom_event(const std::string& kind);
    // Call the Lua functions of the same names.
    void on_event(const std::string& action);
    void on_custom_event(const std::shared_ptr<LuaNamedProperties>& packet);

    const LuaRenderableList& renderables() const { return renderables_; }

private:
    void on_action(const LuaHeardAction& action);

    LuaScriptGame* game_ = nullptr;
    bool removed_ = false;
    LuaRenderableList renderables_;
    LuaControllerList<LuaRenderableWrapperBase> renderable_controllers_;
    std::shared_ptr<LuaActionListeners> event_listeners_;
    std::shared_ptr<LuaActionListeners> custom_listeners_;
    std::set<std::string> custom_event_kinds_;
};

class LuaGameScripts {
public:
    struct GameScriptEntry {
        std::string class_name;
        bool created = false;
        bool attached = false;
        std::shared_ptr<LuaGameScriptWrapper> script;
        std::weak_ptr<LuaDebugDrawing> debug_renderable;
    };

    explicit LuaGameScripts(LuaScriptGame& game);
    // Drops the scripts without detaching them.
    virtual ~LuaGameScripts();
    LuaGameScripts(const LuaGameScripts&) = delete;
    LuaGameScripts& operator=(const LuaGameScripts&) = delete;

    // Nothing when a script of the name runs or the class makes no script.
    void start_script(const std::string& name, const std::string& class_name);
    void update(float dt);
    void on_mouse_move();
    void on_lb_down();
    void on_lb_up();
    void detach_all();
    void clear();
    // Version 1: the count, then per script in name order its name, class,
    // created and attached flags and its own form.
    void save(io::OStream& stream);
    // A saved script whose class cannot be made fails the load with an error
    // naming the class, as its data cannot be skipped.
    void load(io::IStream& stream);

    const std::map<std::string, GameScriptEntry>& scripts() const { return scripts_; }

private:
    std::shared_ptr<LuaGameScriptWrapper> create_script_object(const std::string& class_name);
    void take_out_debug_renderable(GameScriptEntry& entry);
    void update_script(const std::string& name, float dt);
    // The entry of the name while it still holds the script, else null.
    GameScriptEntry* entry_of(const std::string& name, const std::shared_ptr<LuaGameScriptWrapper>& script);
    template <class Callback>
    void each_attached(Callback callback);

    LuaScriptGame& game_;
    std::map<std::string, GameScriptEntry> scripts_;
};

} // namespace talvo::kiln_game::kv_engine
