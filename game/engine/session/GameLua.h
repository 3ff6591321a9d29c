#pragma once
// The game as its scripts see it: its Lua object ("Game"), made with the
// game and handed to conditions and scripts, and its global scripts, which
// it starts by name, updates, detaches, clears and keeps in its saved body.
// Free of Lua and luabind. Main thread only.

#include <memory>
#include <string>

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln_game::kv_engine {

class KelvaneGame;
class LuaGameFace;
class LuaGameHandle;
class LuaGameScripts;
class LuaGameWrapper;
class LuaGameWrapperFace;

class KelvaneGameLua {
public:
    explicit KelvaneGameLua(KelvaneGame& game);
    // Drops the scripts without detaching them.
    ~KelvaneGameLua();
    KelvaneGameLua(const KelvaneGameLua&) = delete;
    KelvaneGameLua& operator=(const KelvaneGameLua&) = delete;

    const std::shared_ptr<LuaGameFace>& lua_game() const;
    const LuaGameWrapperFace* condition_wrapper() const;

    // The global scripts (see LuaGameScripts).
    void start_script(const std::string& name, const std::string& class_name);
    void update(float dt);
    void on_mouse_move();
    void on_lb_down();
    void on_lb_up();
    void detach_all();
    void clear();
    void save(io::OStream& stream) const;
    void load(io::IStream& stream);

    LuaGameScripts& scripts() { return *scripts_; }
    const LuaGameScripts& scripts() const { return *scripts_; }

private:
    class Source;
    class ScriptGame;

    std::shared_ptr<Source> source_;
    std::shared_ptr<LuaGameFace> wrapper_;
    std::unique_ptr<LuaGameHandle> handle_;
    std::unique_ptr<ScriptGame> script_game_;
    std::unique_ptr<LuaGameScripts> scripts_;
};

} // namespace talvo::kiln_game::kv_engine
