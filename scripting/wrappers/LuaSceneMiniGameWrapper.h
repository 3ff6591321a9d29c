#pragma once
// The engine's half of a mini-game script (Lua class "MiniGame"): a scene
// script that enters the scene's skippable block when it starts, leaves it
// when the player leaves, shows the game information text, completes with
// an optional closing phase and reports its start, skip, completion and
// leave as usage statistics. Includes luabind: for binding sources and the
// script classes only. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "scripting/wrappers/LuaSceneScriptWrapper.h"

namespace talvo::kiln_game::kv_engine {

// Where the mini games' statistics events go; by default the application's
// statistics sender, which queues them only while statistics are enabled.
using LuaStatisticsSink = std::function<void(const std::string& event)>;
// Installs the sink (empty: the default) and returns the one before.
LuaStatisticsSink set_lua_statistics_sink(LuaStatisticsSink sink);

class LuaSceneMiniGameWrapper : public LuaSceneScriptWrapper {
public:
    LuaSceneMiniGameWrapper();
    ~LuaSceneMiniGameWrapper() override;

    void on_attach() override;
    void on_detach() override;
    void on_update(float dt) override;
    // int32 0, the scene script's form, then complete, started and the
    // closing phase.
    void save(const std::shared_ptr<LuaIOStreamWrapper>& stream) override;
    void load(const std::shared_ptr<LuaIOStreamWrapper>& stream) override;
    // A failing call counts as true.
    virtual bool on_update_complete(float dt);
    virtual void on_complete();
    virtual bool can_complete();

    // Completes the game unless it is complete or may not complete now.
    bool complete();
    bool is_complete() const { return complete_; }
    bool started() const { return started_; }
    bool update_complete_pending() const { return update_complete_pending_; }

private:
    void on_mini_game_action(const LuaHeardAction& action);
    void start_mini_game();
    void finish_mini_game(bool forced);
    void leave_mini_game();
    // Runs one packet through the executor with the owner's scene.
    void send(const std::string& kind, std::initializer_list<std::pair<const char*, std::string>> parameters);
    void set_game_info(const std::string& text_key);
    void statistics(const char* action) const;

    bool complete_ = false;
    bool started_ = false;
    bool update_complete_pending_ = false;
    bool skipping_ = false;
    bool skip_requested_ = false;
    bool start_pending_ = true;
    std::shared_ptr<LuaActionListeners> mini_game_listeners_;
};

} // namespace talvo::kiln_game::kv_engine
