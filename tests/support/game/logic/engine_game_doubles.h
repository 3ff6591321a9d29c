#pragma once
// Doubles of the engine's game, with its current scene, marks, counters and
// Lua wrapper, and of the screen system and application that reach it.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/EditorFaces.h"
#include "game/logic/EngineFaces.h"
#include "support/AppTestDoubles.h"
#include "support/held_session.h"

namespace enginetest {

// Records the streams it is saved to.
class Game : public talvo::kiln_game::kv_engine::KelvaneGameFace, public talvo::kiln_game::kv_engine::GameMarksFace {
public:
    void save(talvo::io::OStream& stream) const override { saves.push_back(&stream); }
    void load(talvo::io::IStream&) override {}
    std::shared_ptr<talvo::kiln_game::kv_engine::KelvaneSceneFace> current_scene() const override { return scene; }
    bool have_global_mark(const std::string& name) const override { return marks.count(name) != 0; }
    const talvo::kiln_game::kv_engine::LuaGameWrapperFace* lua_wrapper() const override { return wrapper; }
    const std::set<std::string>& global_marks() const override { return marks; }
    const std::map<std::string, std::int32_t>& counters() const override { return counter_values; }

    void add(const std::shared_ptr<talvo::kiln_game::logic::BaseGameObject>& object)
    {
        objects_.push_back(object);
        set_owner(*object, this);
    }
    // Makes the scene one of the game's objects (its owner is the game); the
    // current scene stays as it is.
    void own(const std::shared_ptr<talvo::kiln_game::kv_engine::KelvaneSceneFace>& owned)
    {
        objects_.push_back(owned);
        set_owner(*owned, this);
    }

    std::shared_ptr<talvo::kiln_game::kv_engine::KelvaneSceneFace> scene;
    std::set<std::string> marks;
    std::map<std::string, std::int32_t> counter_values;
    const talvo::kiln_game::kv_engine::LuaGameWrapperFace* wrapper = nullptr;
    mutable std::vector<const void*> saves;
};

using Session = testsupport::HeldSession;

class ScreenSystem : public talvo::kiln_game::gui::GameScreenSystemFace {
public:
    std::shared_ptr<talvo::kiln_game::logic::BaseGameSession> session() const override { return held; }
    std::shared_ptr<talvo::kiln_game::logic::BaseGameSession> held;
};

class EngineApp : public apptest::TestApp, public talvo::kiln_game::kv_engine::KelvaneAppFace {
public:
    talvo::kiln_game::gui::GameScreenSystemFace* screen_system() const override { return screens; }
    talvo::kiln_game::gui::GameScreenSystemFace* screens = nullptr;
};

} // namespace enginetest
