#pragma once
// The engine's tests, over the world's fixture: the engine's game with
// doubles of the later layers' parts, its scenario with a builder double,
// doubles of the music and the high-score table, and the engine's saved
// classes bound to their persistent names.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine/EngineClasses.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/engine/session/KelvaneGameScenario.h"
#include "game/engine/session/KelvaneGameSession.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/PersistentFactories.h"
#include "support/game/world/world_fixture.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"

namespace enginetest {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

using worldtest::Bytes;
using worldtest::GameObjectDouble;
using worldtest::hex;
using worldtest::HintDouble;
using worldtest::InventoryDouble;
using worldtest::memory;
using worldtest::rules_class;
using worldtest::scenario_xml;
using worldtest::Scene;
using worldtest::scene_class;
using worldtest::scene_factory;
using worldtest::TasksDouble;
using worldtest::ZoomedDouble;

// The world's folder fixture under the engine tests' name.
class EngineFixture : public worldtest::WorldFixture {};

// Builds every scene it is given, unless told to refuse.
class BuilderDouble : public kv::KelvaneGameScenario::Builder {
public:
    bool refuse = false;
    std::vector<std::string> built;
    bool build(const talvo::kiln::xml::Node& entry, const std::shared_ptr<logic::BaseScene>&) override
    {
        built.push_back(entry.name);
        return !refuse;
    }
};

class ScenarioDouble : public kv::KelvaneGameScenario {
public:
    std::shared_ptr<BuilderDouble> builder = std::make_shared<BuilderDouble>();

protected:
    void register_builders(Builders& builders) override { builders["hidden_objects"] = builder; }
};

// The game with doubles of the later layers' parts: what the not-built
// operations were asked is recorded.
class GameDouble : public kv::KelvaneGame {
public:
    std::vector<std::string> calls;
    bool with_tasks = false;

    // Test access to the game's state.
    using KelvaneGame::counters_;
    using KelvaneGame::current_scene_;
    using KelvaneGame::game_start_actions_pending_;
    using KelvaneGame::global_marks_;
    using KelvaneGame::next_scene_;
    using KelvaneGame::no_auto_load_scenes_;
    using KelvaneGame::play_time_;
    using KelvaneGame::scenario_completed_;
    using KelvaneGame::scenario_path_;
    using KelvaneGame::scene_index_;
    using KelvaneGame::scene_states_;
    using KelvaneGame::stored_actions_;

    void on_update(float) override { calls.push_back("update"); }
    void handle_action(const logic::BaseAction& action) override { calls.push_back("action " + action.key().name()); }

protected:
    std::shared_ptr<logic::BaseGameObject> create_inventory() override { return std::make_shared<InventoryDouble>(); }
    std::shared_ptr<logic::BaseGameObject> create_hint_object() override { return std::make_shared<HintDouble>(); }
    std::shared_ptr<logic::BaseGameObject> create_tasks_object() override
    {
        return with_tasks ? std::make_shared<TasksDouble>() : nullptr;
    }
    std::shared_ptr<logic::BaseGameObject> create_zoomed_content_factory() override
    {
        return std::make_shared<ZoomedDouble>();
    }
    std::shared_ptr<kv::KelvaneGameScenario> create_scenario() override { return std::make_shared<ScenarioDouble>(); }
    void prepare_next_scenes_resources() override { calls.push_back("prepare_next_scenes"); }
};

inline const std::string game_class = "class engine_test::Game";
inline const talvo::PersistentClass<GameDouble> game_factory(game_class.c_str());

class MusicDouble : public kv::MusicPlaylistFace {
public:
    std::vector<float> updates;
    void update(float elapsed) override { updates.push_back(elapsed); }
    void enter_music_mode(const std::string& mode) override { modes.push_back(mode); }
    std::vector<std::string> modes;
};

class HighScoresDouble : public kv::HighScoreTableFace {
public:
    std::vector<std::string> loaded;
    void load(const std::string& path) override { loaded.push_back(path); }
};

// The engine's saved classes registered once for the test program.
class EngineClassesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        kv::bind_engine_classes(talvo::kiln_game::PersistentFactories::instance());
        talvo::kiln_game::register_persistent_factories();
    }
    void TearDown() override { talvo::kiln_game::unregister_persistent_factories(); }
};

// Adds the environment once, however many of the program's files ask.
inline ::testing::Environment* engine_classes_environment()
{
    static ::testing::Environment* const added = ::testing::AddGlobalTestEnvironment(new EngineClassesEnvironment);
    return added;
}

} // namespace enginetest
