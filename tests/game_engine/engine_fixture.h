#pragma once
// The engine's tests: byte builders for saved bodies, a folder posing as
// the program's working and user-data folders with a scenario file, and
// doubles of the classes of later layers (scenes, the game objects of the
// interface, the music and the high-score table).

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
#include "game/logic/FileLayoutTesting.h"
#include "game/logic/PersistentFactories.h"
#include "support/core_fixture.h"
#include "support/stream_bytes.h"
#include "studio/kiln/Paths.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"
#include "support/scene_double.h"

namespace enginetest {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

using Bytes = testsupport::StreamBytes;
using testsupport::hex;
using testsupport::memory;

// A scene whose saved body is the logic scene's alone, for the game's
// golden bodies; the scenario makes the engine's own scenes.
class Scene : public testsupport::MinimalScene {
public:
    using MinimalScene::MinimalScene;
};

// The game objects of the interface layers, as far as the game asks.
class GameObjectDouble : public logic::BaseGameObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};
class InventoryDouble : public GameObjectDouble, public kv::InventoryGameObjectFace {
public:
    bool contains_item(const std::string&) const override { return false; }
    std::size_t slots_count() const override { return 0; }
    std::weak_ptr<kv::InventorySlotGameObjectFace> item_at(std::size_t) const override { return {}; }
    std::size_t slot_size(std::size_t) const override { return 0; }
};
class HintDouble : public GameObjectDouble, public kv::HintGameObjectFace {
public:
    float charge() const override { return 1.0f; }
};
class TasksDouble : public GameObjectDouble, public kv::TasksGameObjectFace {
public:
    bool is_task_active(const std::string&) const override { return false; }
    bool is_task_complete(const std::string&) const override { return false; }
};
// Makes what the test's maker makes (nothing without one).
class ZoomedDouble : public GameObjectDouble, public kv::ZoomedContentFactoryFace {
public:
    std::shared_ptr<talvo::kiln::Control> create_content(const std::string& type, const std::string& path) override
    {
        asked.push_back(type + " " + path);
        return make ? make(type, path) : nullptr;
    }
    std::function<std::shared_ptr<talvo::kiln::Control>(const std::string&, const std::string&)> make;
    std::vector<std::string> asked;
};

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

inline const std::string scene_class = "class engine_test::Scene";
inline const std::string game_class = "class engine_test::Game";
inline const std::string rules_class = "class talvo::kiln_game::kv_engine::KVGameDifficultRules";
inline const talvo::PersistentClass<Scene> scene_factory(scene_class.c_str());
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

inline const char* const scenario_xml = R"(<?xml version="1.0" encoding="windows-1251"?>
<root>
  <kv_engine>
    <scenario>
      <scenes>
        <hall type="hidden_objects"/>
        <attic type="hidden_objects" objects_folder="attic_v2"/>
        <cellar type="puzzle"/>
        <garden/>
      </scenes>
    </scenario>
  </kv_engine>
</root>
)";

// A folder that is the working folder (with xml/scenario.xml) and the
// user-data folder.
class EngineFixture : public core_test::LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        environment.set("XDG_DATA_HOME", folder / "appdata");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        talvo::kiln::paths_testing::reset_paths();
        talvo::kiln_game::kv_engine::file_layout_testing::reset();
        talvo::kiln::set_user_folder_postfix("Talvorin/Orvelle/talvorin");
        talvo::kiln::set_language("en");
        WriteScenario(scenario_xml);
    }
    void TearDown() override
    {
        talvo::kiln::paths_testing::reset_paths();
        talvo::kiln_game::kv_engine::file_layout_testing::reset();
        std::filesystem::current_path(previous_);
        LogFixture::TearDown();
    }

    void WriteScenario(const std::string& text)
    {
        std::filesystem::create_directories(folder / "xml");
        core_test::write_file(folder / "xml/scenario.xml", text);
    }

    core_test::EnvironmentOverride environment;

private:
    std::filesystem::path previous_;
};

} // namespace enginetest
