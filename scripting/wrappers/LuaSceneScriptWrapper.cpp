/*
 * Runs a scene script between its owner and Lua: it listens to scene actions while attached,
 * advances controllers on each update and builds renderables, controllers and property nodes on
 * request. A button press travels from a listener through on_action into pending_button_ and
 * reaches Lua in the next on_update, while an inventory use is passed on at once. What needs the
 * scene or the game goes through owner_, and each such use checks it for null. listen_actions_
 * decides at attach whether listeners are made, and it is saved with the script.
 */
#include "scripting/wrappers/LuaSceneScriptWrapper.h"

#include <set>
#include <stdexcept>

#include "scripting/bindings/LuaProperties.h"
#include "scripting/bindings/LuaTextRenderableWrapper.h"
#include "scripting/bindings/LuaViews.h"
#include "scripting/wrappers/LuaScriptAdopt.h"
#include "scripting/wrappers/LuaScriptStreams.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

LuaSceneScriptWrapper::LuaSceneScriptWrapper() = default;

LuaSceneScriptWrapper::~LuaSceneScriptWrapper()
{
    // Controllers are created over renderables held here, so they are dropped before the
    // renderables.
    renderable_controllers_.clear();
    object_controllers_.clear();
    renderables_.clear();
}

void LuaSceneScriptWrapper::on_attach()
{
    // Renderables are attached and listeners registered before the Lua on_attach runs at the end,
    // so the script's callback finds both in place.
    renderables_.attach_all();
    if (listen_actions_) {
        // Old listeners go first, so a repeated attach does not hear an action twice; without an
        // owner or a scene the pointer stays null.
        listeners_.reset();
        if (owner_)
            listeners_ = owner_->scene_listeners();
        if (listeners_) {
            // The listener captures the raw this, which holds because listeners_ is a member and
            // is dropped on detach or with the wrapper.
            const auto hear = [this](const LuaHeardAction& action) { on_action(action); };
            listeners_->listen("game_button_open", hear);
            listeners_->listen("use_inventory_item", hear);
        }
    }
    LuaScriptWrapperBase::on_attach();
}

void LuaSceneScriptWrapper::on_detach()
{
    // The reverse of on_attach: Lua hears of the detach while the renderables are still attached.
    LuaScriptWrapperBase::on_detach();
    // A press still waiting is forgotten, so it cannot show up after a later attach.
    pending_button_.clear();
    renderables_.detach_all();
    listeners_.reset();
    // Cached paths contain the scene name, so they are built afresh after a detach.
    properties_cache_.clear();
}

void LuaSceneScriptWrapper::on_action(const LuaHeardAction& action)
{
    // Only the latest press is kept: "a" and then "b" before one update gives a single
    // on_button("b").
    if (action.name == "game_button_open")
        pending_button_ = action.text;
    else if (action.name == "use_inventory_item")
        on_use_inventory_item(action.item, action.target);
}

void LuaSceneScriptWrapper::update_controllers(float dt)
{
    renderable_controllers_.advance(dt);
    object_controllers_.advance(dt);
    renderables_.purge();
}

void LuaSceneScriptWrapper::on_update(float dt)
{
    // The script's own update comes first, then the controllers it may have changed, then the
    // waiting button.
    LuaScriptWrapperBase::on_update(dt);
    update_controllers(dt);
    if (!pending_button_.empty()) {
        // The text is moved out and the member cleared before the callback, so a press heard
        // during on_button is kept for the next update.
        const std::string button = std::move(pending_button_);
        pending_button_.clear();
        on_button(button);
    }
}

void LuaSceneScriptWrapper::on_button(const std::string& button) { call_lua("on_button", button); }

void LuaSceneScriptWrapper::on_use_inventory_item(const std::string& item, const std::string& target)
{
    call_lua("on_use_inventory_item", item, target);
}

// The field order must match load, as the fields carry no tags.
void LuaSceneScriptWrapper::save(const std::shared_ptr<LuaIOStreamWrapper>& stream)
{
    io::OStream& out = stream->output();
    write_script_int(out, 0);
    LuaScriptWrapperBase::save(stream);
    write_script_flag(out, listen_actions_);
}

void LuaSceneScriptWrapper::load(const std::shared_ptr<LuaIOStreamWrapper>& stream)
{
    io::IStream& in = stream->input();
    // The number is read to step past it; its value selects nothing.
    read_script_int(in, "scene script version");
    LuaScriptWrapperBase::load(stream);
    // Only the flag changes here; on_attach acts on it, so existing listeners stay as they are
    // until then.
    listen_actions_ = read_script_flag(in, "scene script's listen flag");
}

void LuaSceneScriptWrapper::stop_listening()
{
    listen_actions_ = false;
    listeners_.reset();
}

std::shared_ptr<LuaProperties> LuaSceneScriptWrapper::properties(const std::string& node)
{
    // operator[] makes a null entry for a new node, which is filled through the reference. Scene
    // "hall", script "lamp" and node "door" give "root/scenes/hall/lua_scripts/lamp/door"; an
    // empty node stops at "lamp".
    std::shared_ptr<LuaProperties>& cached = properties_cache_[node];
    if (!cached) {
        const std::string scene_name = owner_ ? owner_->scene_name() : std::string();
        std::string path = "root/scenes/" + scene_name + "/lua_scripts/" + name_;
        if (!node.empty())
            path += "/" + node;
        cached = std::make_shared<LuaProperties>(std::make_shared<kiln::KilnPropertyHolder>(path, scene_name));
    }
    return cached;
}

std::shared_ptr<LuaSceneFace> LuaSceneScriptWrapper::scene() const { return owner_ ? owner_->lua_scene() : nullptr; }

void LuaSceneScriptWrapper::remove()
{
    if (owner_)
        owner_->set_removed();
}

std::string LuaSceneScriptWrapper::param(int number) const { return owner_ ? owner_->param(number) : std::string(); }

std::shared_ptr<LuaRenderableWrapperBase>
LuaSceneScriptWrapper::keep_renderable(std::shared_ptr<LuaRenderableWrapperBase> wrapper)
{
    // The list shares ownership with the caller, and create_controller later accepts just the
    // renderables found in it.
    renderables_.add(wrapper);
    return wrapper;
}

std::shared_ptr<LuaRenderableWrapperBase> LuaSceneScriptWrapper::add_renderable(const std::string& id)
{
    // Without an owner the renderable is still made and kept, over a null LuaRenderableOwner.
    return keep_renderable(std::make_shared<LuaRenderableWrapper>(owner_ ? owner_->scene_renderables() : nullptr, id));
}

std::shared_ptr<LuaRenderableWrapperBase> LuaSceneScriptWrapper::add_game_renderable(const std::string& id)
{
    return keep_renderable(std::make_shared<LuaRenderableWrapper>(owner_ ? owner_->game_renderables() : nullptr, id));
}

std::shared_ptr<LuaRenderableWrapperBase> LuaSceneScriptWrapper::add_text_renderable()
{
    return keep_renderable(std::make_shared<LuaTextRenderableWrapper>(owner_ ? owner_->game_renderables() : nullptr));
}

std::shared_ptr<LuaObjectController<LuaRenderableWrapperBase>>
LuaSceneScriptWrapper::create_controller(const LuaRenderableWrapperBase* renderable)
{
    // The raw pointer from Lua serves as a search key; the controller gets the list's shared
    // pointer.
    const std::shared_ptr<LuaRenderableWrapperBase> own = renderables_.find(renderable);
    return own ? renderable_controllers_.create(own) : nullptr;
}

std::shared_ptr<LuaObjectController<LuaSceneObjectFace>>
LuaSceneScriptWrapper::create_controller(const LuaSceneObjectFace& object)
{
    // The controller is made for the object the owner finds under this name, not for the reference
    // passed in.
    const std::shared_ptr<LuaSceneObjectFace> found = owner_ ? owner_->renderable_object(object.name()) : nullptr;
    return found ? object_controllers_.create(found) : nullptr;
}

std::unique_ptr<LuaSceneScriptWrapper> create_scene_script(const std::string& class_name)
{
    static std::set<std::string> prepared;
    std::unique_ptr<LuaScriptWrapperBase> made(create_lua_object_by_class(
        "self_generated_function_create_script_", class_name, prepared, &adopt_lua_object<LuaScriptWrapperBase>));
    // An object of another script class fails the cast and is destroyed by made; release comes
    // after the check so that ownership is not lost on that path.
    auto* script = dynamic_cast<LuaSceneScriptWrapper*>(made.get());
    if (!script)
        return nullptr;
    made.release();
    return std::unique_ptr<LuaSceneScriptWrapper>(script);
}

} // namespace talvo::kiln_game::kv_engine
