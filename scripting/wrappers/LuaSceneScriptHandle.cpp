/*
 * Passes the engine's life-cycle, mouse and save calls on to one scene script wrapper, held by
 * shared pointer. create builds the wrapper from a class name and gives it a name and an owner;
 * the destructor takes the owner away again. Saving and loading first wrap the raw stream in a
 * scoped Lua view, and lua_debug_draw reaches a script through a weak pointer such as script()
 * gives out.
 */
#include "scripting/wrappers/LuaSceneScriptHandle.h"

#include "framework/graphics/Graphics.h"
#include "scripting/bindings/LuaGraphicsWrapper.h"
#include "scripting/bindings/LuaViews.h"
#include "scripting/host/LuaHost.h"
#include "scripting/wrappers/LuaSceneScriptWrapper.h"

namespace talvo::kiln_game::kv_engine {

std::unique_ptr<LuaSceneScriptHandle> LuaSceneScriptHandle::create(const std::string& class_name, const std::string& name,
                                                                   LuaScriptOwner& owner)
{
    std::unique_ptr<LuaSceneScriptWrapper> made = create_scene_script(class_name);
    if (!made)
        return nullptr;
    // The Lua constructor has already run inside create_scene_script, so during it the name was
    // still "unknown" and there was no owner.
    made->set_name(name);
    made->set_owner(&owner);
    return std::unique_ptr<LuaSceneScriptHandle>(new LuaSceneScriptHandle(std::move(made)));
}

LuaSceneScriptHandle::LuaSceneScriptHandle(std::shared_ptr<LuaSceneScriptWrapper> script) : script_(std::move(script)) {}

// A weak pointer locked elsewhere can keep the wrapper alive past the handle, so its raw owner
// pointer is cleared here.
LuaSceneScriptHandle::~LuaSceneScriptHandle() { script_->set_owner(nullptr); }

void LuaSceneScriptHandle::on_create() { script_->on_create(); }
void LuaSceneScriptHandle::on_attach() { script_->on_attach(); }
void LuaSceneScriptHandle::on_detach() { script_->on_detach(); }
void LuaSceneScriptHandle::on_update(float dt) { script_->on_update(dt); }
void LuaSceneScriptHandle::on_mouse_move() { script_->on_mouse_move(); }
void LuaSceneScriptHandle::on_lb_down() { script_->on_lb_down(); }
void LuaSceneScriptHandle::on_lb_up() { script_->on_lb_up(); }

void LuaSceneScriptHandle::save(io::OStream& stream)
{
    ScopedLuaView<LuaIOStreamWrapper> writer(stream, lua_state());
    script_->save(writer.get());
}

void LuaSceneScriptHandle::load(io::IStream& stream)
{
    ScopedLuaView<LuaIOStreamWrapper> reader(stream, lua_state());
    script_->load(reader.get());
}

std::weak_ptr<LuaScriptWrapperBase> LuaSceneScriptHandle::script() const { return script_; }

void lua_debug_draw(const std::weak_ptr<LuaScriptWrapperBase>& script, Kiln::Graphics& graphics)
{
    // Holding a shared pointer keeps the script alive until the draw is over, even if its handle
    // goes meanwhile.
    const std::shared_ptr<LuaScriptWrapperBase> live = script.lock();
    if (!live)
        return;
    const Kiln::Color colour = graphics.GetColor();
    {
        // The inner scope ends the view before the colour is put back.
        ScopedLuaView<LuaGraphicsWrapper> view(graphics);
        live->on_debug_draw(view.get());
    }
    graphics.SetColor(colour);
}

} // namespace talvo::kiln_game::kv_engine
