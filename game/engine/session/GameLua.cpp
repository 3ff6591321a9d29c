#include "game/engine/session/GameLua.h"

#include "game/engine/interface/InfoGameObject.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/RenderLayers.h"
#include "game/world/inventory/InventoryControl.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/renderables/LuaDebugDrawRenderable.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/LuaActionListening.h"
#include "game/world/scene/LuaScriptRenderables.h"
#include "scripting/bindings/LuaGameSceneWrappers.h"
#include "scripting/wrappers/LuaGameHandle.h"
#include "scripting/wrappers/LuaGameScripts.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The info object's text as the wrapper reads it; it holds the object
// weakly, as the wrapper caches only a weak pointer to it.
class InfoText : public LuaInfoSource {
public:
    explicit InfoText(std::weak_ptr<InfoGameObject> info) : info_(std::move(info)) {}
    std::string text() const override
    {
        const auto info = info_.lock();
        return info ? info->info_text_key() : std::string();
    }

private:
    std::weak_ptr<InfoGameObject> info_;
};

} // namespace

// What the game's Lua object asks of the game.
class KelvaneGameLua::Source : public LuaGameSource {
public:
    explicit Source(KelvaneGame& game) : game_(game) {}

    std::shared_ptr<LuaSceneFace> current_scene() override
    {
        const std::shared_ptr<KelvaneScene> scene = std::dynamic_pointer_cast<KelvaneScene>(game_.current_base_scene());
        return scene ? scene->lua_scene() : nullptr;
    }
    // The hint object is its own Lua face.
    std::shared_ptr<LuaHintSource> find_hint_object() override { return logic::find_game_object_of<LuaHintSource>(game_); }
    std::shared_ptr<LuaInfoSource> find_info_object() override
    {
        const std::shared_ptr<InfoGameObject> info = logic::find_game_object_of<InfoGameObject>(game_);
        if (!info)
            return nullptr;
        // Kept while the game keeps the object, so the wrapper's weak cache holds.
        if (!info_text_ || info_.lock() != info) {
            info_ = info;
            info_text_ = std::make_shared<InfoText>(info);
        }
        return info_text_;
    }
    kiln::Control* inventory_control() override
    {
        const auto inventory = logic::find_game_object_of<InventoryGameObject>(game_);
        return inventory ? inventory->control().get() : nullptr;
    }
    void press_hint_button() override
    {
        if (game_.session())
            logic::game_dispatcher(game_).dispatch(logic::BaseAction(actions::hint_button_pressed));
    }
    bool item_in_inventory(const std::string& name) override
    {
        const auto inventory = logic::find_game_object_of<InventoryGameObjectFace>(game_);
        return inventory && inventory->contains_item(name);
    }
    bool have_global_mark(const std::string& name) override { return game_.have_global_mark(name); }
    int counter_value(const std::string& name) override { return game_.counter_value(name); }

private:
    KelvaneGame& game_;
    std::weak_ptr<InfoGameObject> info_;
    std::shared_ptr<InfoText> info_text_;
};

// What the global scripts ask of the game.
class KelvaneGameLua::ScriptGame : public LuaScriptGame {
public:
    ScriptGame(KelvaneGame& game, const KelvaneGameLua& owner)
        : game_(game), owner_(owner), renderables_(std::make_shared<LuaScriptRenderablesOwner>(game))
    {
    }

    std::shared_ptr<LuaGameFace> lua_wrapper() override { return owner_.lua_game(); }
    // None without a session: a script then hears nothing.
    std::shared_ptr<LuaActionListeners> listeners() override
    {
        if (!game_.session())
            return nullptr;
        return std::make_shared<DispatcherLuaListeners>(logic::game_dispatcher(game_));
    }
    std::shared_ptr<LuaRenderableOwner> renderables() override { return renderables_; }
    std::shared_ptr<LuaDebugDrawing> add_debug_drawing(std::weak_ptr<LuaScriptWrapperBase> script) override
    {
        if (!design_mode() || !game_.session())
            return nullptr;
        auto drawing = std::make_shared<LuaDebugDrawRenderable>(std::move(script));
        logic::game_dispatcher(game_).dispatch(AddRenderableAction(drawing, 0, 3));
        return drawing;
    }

private:
    KelvaneGame& game_;
    const KelvaneGameLua& owner_;
    std::shared_ptr<LuaScriptRenderablesOwner> renderables_;
};

KelvaneGameLua::KelvaneGameLua(KelvaneGame& game)
    : source_(std::make_shared<Source>(game)), wrapper_(std::make_shared<LuaGameWrapper>(source_)),
      handle_(std::make_unique<LuaGameHandle>(wrapper_)), script_game_(std::make_unique<ScriptGame>(game, *this)),
      scripts_(std::make_unique<LuaGameScripts>(*script_game_))
{
}

KelvaneGameLua::~KelvaneGameLua() = default;

const std::shared_ptr<LuaGameFace>& KelvaneGameLua::lua_game() const { return wrapper_; }

const LuaGameWrapperFace* KelvaneGameLua::condition_wrapper() const { return handle_.get(); }

void KelvaneGameLua::start_script(const std::string& name, const std::string& class_name)
{
    scripts_->start_script(name, class_name);
}

void KelvaneGameLua::update(float dt) { scripts_->update(dt); }
void KelvaneGameLua::on_mouse_move() { scripts_->on_mouse_move(); }
void KelvaneGameLua::on_lb_down() { scripts_->on_lb_down(); }
void KelvaneGameLua::on_lb_up() { scripts_->on_lb_up(); }
void KelvaneGameLua::detach_all() { scripts_->detach_all(); }
void KelvaneGameLua::clear() { scripts_->clear(); }
void KelvaneGameLua::save(io::OStream& stream) const { scripts_->save(stream); }
void KelvaneGameLua::load(io::IStream& stream) { scripts_->load(stream); }

} // namespace talvo::kiln_game::kv_engine
