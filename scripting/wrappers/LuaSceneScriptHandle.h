#pragma once
// A scene script as the engine's script scene object drives it: made from a
// Lua class name, told of its life and of the mouse, and saved into the
// object's stream. Free of Lua and luabind, for the engine's libraries.
// Main thread only.

#include <memory>
#include <string>

namespace Kiln {
class Graphics;
}

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln_game::kv_engine {

class LuaScriptOwner;
class LuaSceneScriptWrapper;
class LuaScriptWrapperBase;

class LuaSceneScriptHandle {
public:
    // An instance of the Lua class, named and owned by the owner; null when
    // the class makes no scene script (a class name that is no Lua name is
    // logged, a failing constructor shown in the "Lua Error" box).
    static std::unique_ptr<LuaSceneScriptHandle> create(const std::string& class_name, const std::string& name,
                                                        LuaScriptOwner& owner);
    // The script no longer reaches its owner; a Lua object still held by
    // scripts is cut off.
    ~LuaSceneScriptHandle();
    LuaSceneScriptHandle(const LuaSceneScriptHandle&) = delete;
    LuaSceneScriptHandle& operator=(const LuaSceneScriptHandle&) = delete;

    // The script's callbacks; a failing one shows the "Lua Error" box.
    void on_create();
    void on_attach();
    void on_detach();
    void on_update(float dt);
    void on_mouse_move();
    void on_lb_down();
    void on_lb_up();

    // The script's own state through the Lua value writer or reader over the
    // stream; a failure throws.
    void save(io::OStream& stream);
    void load(io::IStream& stream);

    // For the debug drawing of design mode.
    std::weak_ptr<LuaScriptWrapperBase> script() const;

private:
    explicit LuaSceneScriptHandle(std::shared_ptr<LuaSceneScriptWrapper> script);

    std::shared_ptr<LuaSceneScriptWrapper> script_;
};

// Calls the script's on_debug_draw with a view of the graphics valid for
// this call, then puts the graphics colour back. Nothing once the script is
// gone.
void lua_debug_draw(const std::weak_ptr<LuaScriptWrapperBase>& script, Kiln::Graphics& graphics);

} // namespace talvo::kiln_game::kv_engine
