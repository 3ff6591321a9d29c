/*
 * Runs the global scripts, Lua objects that belong to the game and not to a scene. LuaGameScripts
 * keeps them by name in scripts_, and update_script takes each through creation, attachment,
 * updates and removal. LuaGameScriptWrapper is the C++ side of one script: it holds its
 * renderables, controllers and event listeners and passes heard actions on to Lua. Callbacks may
 * change scripts_ while it is being walked, so the loops hold the script by shared pointer and
 * find their place again by name. Loading makes the objects anew and leaves attaching to the next
 * update.
 */
#include "scripting/wrappers/LuaGameScripts.h"

#include <stdexcept>
#include <vector>

#include "framework/graphics/Image.h"
#include "scripting/bindings/LuaControlWrapper.h"
#include "scripting/bindings/LuaTextRenderableWrapper.h"
#include "scripting/bindings/LuaViews.h"
#include "scripting/host/LuaHost.h"
#include "scripting/wrappers/LuaScriptAdopt.h"
#include "scripting/wrappers/LuaScriptStreams.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/Log.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

constexpr const char* create_game_script_prefix = "self_generated_function_create_game_script_";

// The global scripts' classes already given their generated function.
std::set<std::string>& prepared_game_script_classes()
{
    static std::set<std::string> prepared;
    return prepared;
}

// Fixes the adopted type to LuaGameScriptWrapper, which is what makes the static_cast in
// create_script_object valid.
LuaScriptWrapperBase* adopt_game_script(lua_State* state, int index)
{
    return adopt_lua_object<LuaGameScriptWrapper>(state, index);
}

} // namespace

LuaGameScriptWrapper::LuaGameScriptWrapper() = default;

// Controllers are made from the renderables, so they are let go first. The explicit order does not
// depend on how the members are declared.
LuaGameScriptWrapper::~LuaGameScriptWrapper()
{
    renderable_controllers_.clear();
    renderables_.clear();
}

void LuaGameScriptWrapper::on_attach()
{
    // Renderables and listeners are in place before the base call, so the script's own on_attach
    // can already use listen_event.
    renderables_.attach_all();
    event_listeners_ = game_ ? game_->listeners() : nullptr;
    LuaScriptWrapperBase::on_attach();
}

void LuaGameScriptWrapper::on_detach()
{
    // The reverse of on_attach: the script's callback comes first, while its renderables and
    // listeners still exist. The event kinds are forgotten too, so a script that is attached again
    // has to ask for them again.
    LuaScriptWrapperBase::on_detach();
    renderables_.detach_all();
    event_listeners_.reset();
    custom_listeners_.reset();
    custom_event_kinds_.clear();
}

void LuaGameScriptWrapper::on_update(float dt)
{
    // The script goes first, so a controller it creates in this update already advances by the
    // same dt. The purge waits until both are done.
    LuaScriptWrapperBase::on_update(dt);
    renderable_controllers_.advance(dt);
    renderables_.purge();
}

void LuaGameScriptWrapper::save(const std::shared_ptr<LuaIOStreamWrapper>& stream)
{
    // The order is a format shared with load: a version number, the removed flag, then the base
    // class's data. A change in one has to be made in the other.
    io::OStream& out = stream->output();
    write_script_int(out, 0);
    write_script_flag(out, removed_);
    LuaScriptWrapperBase::save(stream);
}

void LuaGameScriptWrapper::load(const std::shared_ptr<LuaIOStreamWrapper>& stream)
{
    io::IStream& in = stream->input();
    read_script_int(in, "global script version");
    removed_ = read_script_flag(in, "global script's removed flag");
    LuaScriptWrapperBase::load(stream);
}

std::shared_ptr<LuaGameFace> LuaGameScriptWrapper::game() const { return game_ ? game_->lua_wrapper() : nullptr; }

std::shared_ptr<LuaRenderableWrapperBase>
LuaGameScriptWrapper::keep_renderable(std::shared_ptr<LuaRenderableWrapperBase> wrapper)
{
    // The script keeps one reference and Lua gets the other; create_controller later finds the
    // renderable in this list.
    renderables_.add(wrapper);
    return wrapper;
}

std::shared_ptr<LuaRenderableWrapperBase> LuaGameScriptWrapper::add_renderable(const std::string& id)
{
    return keep_renderable(std::make_shared<LuaRenderableWrapper>(game_ ? game_->renderables() : nullptr, id));
}

std::shared_ptr<LuaRenderableWrapperBase> LuaGameScriptWrapper::add_text_renderable()
{
    return keep_renderable(std::make_shared<LuaTextRenderableWrapper>(game_ ? game_->renderables() : nullptr));
}

std::shared_ptr<LuaRenderableWrapperBase> LuaGameScriptWrapper::add_renderable(const LuaControlWrapper& wrapper)
{
    kiln::Control* control = wrapper.control();
    if (!control)
        return nullptr;
    // A hidden control is shown just while its picture is made. The flag remembers this, so a
    // control that was visible is not touched.
    const bool hidden = !control->visible();
    if (hidden)
        control->set_visible(true);
    std::shared_ptr<Kiln::Image> image;
    try {
        image = kiln::create_control_render_image(*control);
    } catch (...) {
        // Puts the control back before the error goes on, or a failed picture would leave it
        // showing.
        if (hidden)
            control->hide();
        throw;
    }
    if (hidden)
        control->hide();
    auto renderable = std::make_shared<LuaImageRenderableWrapper>(image, game_ ? game_->renderables() : nullptr);
    // The position is copied once: a control at (40, 25) gives a picture at (40.0, 25.0), which
    // does not follow the control afterwards.
    const math::Point2<int> at = control->position();
    renderable->set_position({static_cast<float>(at.x), static_cast<float>(at.y)});
    return keep_renderable(renderable);
}

std::shared_ptr<LuaObjectController<LuaRenderableWrapperBase>>
LuaGameScriptWrapper::create_controller(const LuaRenderableWrapperBase* renderable)
{
    // Only renderables of this script are found; for one of another script, or null, the result is
    // null.
    const std::shared_ptr<LuaRenderableWrapperBase> own = renderables_.find(renderable);
    return own ? renderable_controllers_.create(own) : nullptr;
}

void LuaGameScriptWrapper::listen_event(const std::string& action)
{
    if (!event_listeners_)
        throw std::runtime_error("listen_event('" + action +
                                 "') is only possible while the global script is attached (from on_attach on)");
    event_listeners_->listen(action, [this](const LuaHeardAction& heard) { on_action(heard); });
}

void LuaGameScriptWrapper::listen_custom_event(const std::string& kind)
{
    // One listener on "custom_action" serves all kinds, and on_action filters by the set. Asking
    // for two kinds thus adds one listener and two set entries; a listener per kind would deliver
    // each packet twice. Without a listener so far, the next call tries again.
    if (!custom_listeners_ && game_) {
        custom_listeners_ = game_->listeners();
        if (custom_listeners_)
            custom_listeners_->listen("custom_action", [this](const LuaHeardAction& heard) { on_action(heard); });
    }
    custom_event_kinds_.insert(kind);
}

void LuaGameScriptWrapper::on_event(const std::string& action) { invoke_lua("on_event", action); }

void LuaGameScriptWrapper::on_custom_event(const std::shared_ptr<LuaNamedProperties>& packet)
{
    invoke_lua("on_custom_event", packet);
}

void LuaGameScriptWrapper::on_action(const LuaHeardAction& action)
{
    // A failing script is reported like any callback and does not reach the
    // dispatcher, which would skip the later listeners.
    if (action.name == "custom_action") {
        // Packets without content, or of a kind the script did not ask for, end here before any
        // view is made for Lua.
        if (!action.packet || !custom_event_kinds_.count(action.packet->name()))
            return;
        ScopedLuaView<LuaNamedProperties> view(*action.packet);
        if (!call_lua("on_custom_event", view.get()))
            log_error.write("Global script failed in on_custom_event of ") << action.packet->name() << '\n';
        return;
    }
    if (!call_lua("on_event", action.name))
        log_error.write("Global script failed in on_event of ") << action.name << '\n';
}

LuaGameScripts::LuaGameScripts(LuaScriptGame& game) : game_(game) {}

LuaGameScripts::~LuaGameScripts() = default;

std::shared_ptr<LuaGameScriptWrapper> LuaGameScripts::create_script_object(const std::string& class_name)
{
    LuaScriptWrapperBase* made = create_lua_object_by_class(create_game_script_prefix, class_name,
                                                            prepared_game_script_classes(), &adopt_game_script);
    if (!made)
        return nullptr;
    // The shared pointer takes over the raw object that Lua's side handed out. The game is set
    // before the script enters scripts_, so its callbacks from there can reach it.
    std::shared_ptr<LuaGameScriptWrapper> script(static_cast<LuaGameScriptWrapper*>(made));
    script->set_game(&game_);
    return script;
}

void LuaGameScripts::start_script(const std::string& name, const std::string& class_name)
{
    // A name in use keeps its present script, and no second object is made. on_create and
    // on_attach do not run here but in the entry's first update.
    if (scripts_.count(name))
        return;
    std::shared_ptr<LuaGameScriptWrapper> script = create_script_object(class_name);
    if (!script)
        return;
    GameScriptEntry entry;
    entry.class_name = class_name;
    entry.script = std::move(script);
    scripts_.emplace(name, std::move(entry));
}

void LuaGameScripts::take_out_debug_renderable(GameScriptEntry& entry)
{
    // The entry does not own the drawing, so it may be gone already; then there is nothing to
    // remove.
    if (const std::shared_ptr<LuaDebugDrawing> drawing = entry.debug_renderable.lock())
        drawing->remove();
    entry.debug_renderable.reset();
}

// Finds the entry only if it still holds this same script. A name that was cleared and started
// again from a callback has a different script, and the answer is null.
LuaGameScripts::GameScriptEntry* LuaGameScripts::entry_of(const std::string& name,
                                                          const std::shared_ptr<LuaGameScriptWrapper>& script)
{
    const auto found = scripts_.find(name);
    return found != scripts_.end() && found->second.script == script ? &found->second : nullptr;
}

void LuaGameScripts::update_script(const std::string& name, float dt)
{
    // Scripts may start, clear or replace entries from their callbacks: the
    // entry is found again after each call, and the script is held.
    GameScriptEntry* entry = &scripts_.at(name);
    const std::shared_ptr<LuaGameScriptWrapper> script = entry->script;
    if (!entry->created) {
        // Set before the call, so on_create is not repeated if it throws or leads back into an
        // update. The attached flag below works the same way.
        entry->created = true;
        script->on_create();
        if (!(entry = entry_of(name, script)))
            return;
    }
    if (!entry->attached) {
        entry->attached = true;
        entry->debug_renderable = game_.add_debug_drawing(script);
        script->on_attach();
        if (!(entry = entry_of(name, script)))
            return;
    }
    // Tested after attaching, so a script that removes itself in on_create still gets on_attach
    // and then on_detach, but no on_update.
    if (script->removed()) {
        take_out_debug_renderable(*entry);
        script->on_detach();
        // Erasing by name alone could drop a new script that on_detach put under the same name.
        if (entry_of(name, script))
            scripts_.erase(name);
        return;
    }
    script->on_update(dt);
}

void LuaGameScripts::update(float dt)
{
    for (auto it = scripts_.begin(); it != scripts_.end();) {
        // A copy, because the entry and its key may be gone after the update. The walk goes on at
        // the next greater name: if "b" removes itself and starts "c", then "c" still has its turn
        // in this pass, while a new "a" waits for the next one.
        const std::string name = it->first;
        update_script(name, dt);
        it = scripts_.upper_bound(name);
    }
}

template <class Callback>
void LuaGameScripts::each_attached(Callback callback)
{
    // Collected first: a callback may start scripts.
    std::vector<std::shared_ptr<LuaGameScriptWrapper>> targets;
    for (const auto& [name, entry] : scripts_) {
        if (entry.created && entry.attached && !entry.script->removed())
            targets.push_back(entry.script);
    }
    // The shared pointers keep the scripts alive for their call even if an earlier callback clears
    // scripts_.
    for (const auto& script : targets)
        callback(*script);
}

void LuaGameScripts::on_mouse_move()
{
    each_attached([](LuaGameScriptWrapper& script) { script.on_mouse_move(); });
}

void LuaGameScripts::on_lb_down()
{
    each_attached([](LuaGameScriptWrapper& script) { script.on_lb_down(); });
}

void LuaGameScripts::on_lb_up()
{
    each_attached([](LuaGameScriptWrapper& script) { script.on_lb_up(); });
}

void LuaGameScripts::detach_all()
{
    for (auto it = scripts_.begin(); it != scripts_.end();) {
        const std::string name = it->first;
        GameScriptEntry& entry = it->second;
        if (entry.attached) {
            // Only the attached flag falls; created stays, so a later update attaches the script
            // again without a second on_create. The entry is not used after on_detach, which may
            // erase it.
            entry.attached = false;
            take_out_debug_renderable(entry);
            const std::shared_ptr<LuaGameScriptWrapper> script = entry.script;
            script->on_detach();
        }
        it = scripts_.upper_bound(name);
    }
}

void LuaGameScripts::clear()
{
    // Detaching comes first because it needs the entries. Scripts started from an on_detach are
    // dropped here as well.
    detach_all();
    scripts_.clear();
}

void LuaGameScripts::save(io::OStream& stream)
{
    // Version and count lead, then a record for each script: name, class, two flags and the
    // script's own data. Two scripts give 1, 2 and two such records.
    write_script_int(stream, 1);
    write_script_int(stream, static_cast<std::int32_t>(scripts_.size()));
    ScopedLuaView<LuaIOStreamWrapper> writer(stream, lua_state());
    for (const auto& [name, entry] : scripts_) {
        write_script_text(stream, name);
        write_script_text(stream, entry.class_name);
        write_script_flag(stream, entry.created);
        write_script_flag(stream, entry.attached);
        entry.script->save(writer.get());
    }
}

void LuaGameScripts::load(io::IStream& stream)
{
    const std::int32_t version = read_script_int(stream, "global scripts' version");
    scripts_.clear();
    const std::int32_t count = read_script_int(stream, "global scripts' count");
    if (count < 0)
        throw std::runtime_error("Saved global scripts have a negative count");
    ScopedLuaView<LuaIOStreamWrapper> reader(stream, lua_state());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string name = read_script_text(stream, "global script's name");
        // Version 0 has no class in its records; there the script's name is also its class.
        const std::string class_name = version > 0 ? read_script_text(stream, "global script's class") : name;
        GameScriptEntry entry;
        entry.class_name = class_name;
        entry.created = read_script_flag(stream, "global script's created flag");
        // Read only to move past it: the entry stays unattached, so the next update runs on_attach
        // and renderables and listeners are set up anew. The created flag is kept, so on_create
        // does not run twice.
        read_script_flag(stream, "global script's attached flag");
        entry.script = create_script_object(class_name);
        // The record does not tell the length of the script's data, so without an object to read
        // it the next record cannot be found.
        if (!entry.script)
            throw std::runtime_error("Saved global script '" + name + "' of the class '" + class_name +
                                     "' cannot be made, so the saved game cannot be read on");
        entry.script->load(reader.get());
        if (stream.bad())
            throw std::runtime_error("Saved global script '" + name + "' ends before its data");
        // If a name occurs twice in the data, the later record wins, unlike start_script, which
        // keeps the first.
        scripts_.insert_or_assign(name, std::move(entry));
    }
}

} // namespace talvo::kiln_game::kv_engine
