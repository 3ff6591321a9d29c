#pragma once
// The scene world's tests: byte builders for saved bodies, a folder posing
// as the program's working and user-data folders with a scenario file, the
// game in play as the scenes see it, a scene that runs action lists, doubles
// of the game objects of the interface, and the world's saved classes bound
// to their persistent names.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/FileLayoutTesting.h"
#include "game/logic/PersistentFactories.h"
#include "game/world/WorldClasses.h"
#include "game/world/common/GamePlayFaces.h"
#include "game/world/common/InterfaceParts.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/XmlDocument.h"
#include "support/core_fixture.h"
#include "support/scene_double.h"
#include "support/stream_bytes.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"

namespace worldtest {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

using Bytes = testsupport::StreamBytes;
using testsupport::hex;
using testsupport::memory;

// A scene whose saved body is the logic scene's alone.
class Scene : public testsupport::MinimalScene {
public:
    using MinimalScene::MinimalScene;
};

// A scene that runs action lists: every execute-once packet runs, delayed
// packets are kept (with their delays) for the test to look at. Its
// resources, mini game, draw order, entered blocks and exit rectangles are
// the test's.
class ActionListScene : public testsupport::MinimalScene, public kv::ExitRectsFace {
public:
    using MinimalScene::MinimalScene;

    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> object)
    {
        push_back_object(object);
        return object;
    }

    std::shared_ptr<logic::BaseSceneObject> active_mini_game() const override { return mini_game; }
    std::size_t ordered_objects_count() const override { return ordered.size(); }
    std::weak_ptr<kv::RenderableSceneObjectFace> ordered_object(std::size_t index) const override
    {
        return ordered.at(index);
    }
    const kv::SkipableBlocksManagerFace& skipable_blocks() const override { return blocks; }
    bool mark_executed_once(const talvo::kiln_game::NamedProperties&) override { return true; }
    void add_delayed_action(const talvo::kiln_game::NamedProperties& packet, float delay) override
    {
        delayed.push_back(packet);
        delays.push_back(delay);
    }
    kv::Rect exit_rect(const std::string& name) const override
    {
        const auto found = exits.find(name);
        return found == exits.end() ? kv::Rect{} : found->second;
    }

    struct Blocks : kv::SkipableBlocksManagerFace {
        bool has_block(const std::string& name) const override { return active.count(name) != 0; }
        std::set<std::string> active;
    } blocks;
    std::shared_ptr<logic::BaseSceneObject> mini_game;
    std::vector<std::weak_ptr<kv::RenderableSceneObjectFace>> ordered;
    std::map<std::string, kv::Rect> exits;
    // The delayed packets and, at the same index, their delays.
    std::vector<talvo::kiln_game::NamedProperties> delayed;
    std::vector<float> delays;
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

// The game in play as its scenes see it: the current scene, the global
// marks and counters, the difficulty rules and the packets kept for scenes
// not yet entered; its updates and the pointer moves told to its script are
// recorded.
class GameDouble : public kv::KelvaneGameFace, public kv::GameMarksFace, public kv::GameInPlayFace {
public:
    using Packets = std::list<std::shared_ptr<talvo::kiln_game::NamedProperties>>;

    void save(talvo::io::OStream& s) const override { BaseGame::save(s); }
    void load(talvo::io::IStream& s) override { BaseGame::load(s); }
    void on_update(float) override { calls.push_back("update"); }
    // Makes the scene current and one of the game's objects.
    void enter(const std::shared_ptr<logic::BaseScene>& scene)
    {
        current_scene_ = scene;
        add_game_object(scene);
    }

    std::shared_ptr<kv::KelvaneSceneFace> current_scene() const override
    {
        return std::dynamic_pointer_cast<kv::KelvaneSceneFace>(current_scene_);
    }
    bool have_global_mark(const std::string& name) const override { return global_marks_.count(name) != 0; }
    const kv::LuaGameWrapperFace* lua_wrapper() const override { return nullptr; }
    void store_scene_action(const std::shared_ptr<talvo::kiln_game::NamedProperties>& packet) override
    {
        std::string scene;
        if (packet && packet->get_string("scene_name", scene) && !scene.empty())
            stored_actions_[scene].push_back(packet);
    }
    const std::set<std::string>& global_marks() const override { return global_marks_; }
    const std::map<std::string, std::int32_t>& counters() const override { return counters_; }
    const std::shared_ptr<logic::BaseScene>& current_base_scene() const noexcept override { return current_scene_; }
    bool is_changing_scene() const noexcept override { return false; }
    bool is_scene_change_thread_running() const noexcept override { return false; }
    const std::shared_ptr<kv::GameDifficultRules>& difficulty_rules() const noexcept override { return difficulty_rules_; }
    void set_difficulty_rules(std::shared_ptr<kv::GameDifficultRules> rules) { difficulty_rules_ = std::move(rules); }
    void pointer_to_lua(Pointer what) override
    {
        calls.push_back(what == Pointer::move    ? "pointer move"
                        : what == Pointer::press ? "pointer press"
                                                 : "pointer release");
    }

    std::vector<std::string> calls;
    std::shared_ptr<logic::BaseScene> current_scene_;
    std::set<std::string> global_marks_;
    std::map<std::string, std::int32_t> counters_;
    std::map<std::string, Packets> stored_actions_;
    std::shared_ptr<kv::GameDifficultRules> difficulty_rules_;
};

inline const std::string scene_class = "class engine_test::Scene";
inline const std::string rules_class = "class talvo::kiln_game::kv_engine::KVGameDifficultRules";
inline const talvo::PersistentClass<Scene> scene_factory(scene_class.c_str());

// The world's saved classes bound to their persistent names and
// registered for the test program.
class WorldClassesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        kv::bind_world_classes(talvo::kiln_game::PersistentFactories::instance());
        talvo::kiln_game::register_persistent_factories();
    }
    void TearDown() override { talvo::kiln_game::unregister_persistent_factories(); }
};

// Adds the environment once, however many of the program's files ask.
inline ::testing::Environment* world_classes_environment()
{
    static ::testing::Environment* const added = ::testing::AddGlobalTestEnvironment(new WorldClassesEnvironment);
    return added;
}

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
class WorldFixture : public core_test::LogFixture {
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

    // Each scene it names gets an empty level, unless it has one: a game
    // does not start without its scenes' levels.
    void WriteScenario(const std::string& text)
    {
        std::filesystem::create_directories(folder / "xml/levels");
        core_test::write_file(folder / "xml/scenario.xml", text);
        const talvo::kiln::xml::Document scenario(folder / "xml/scenario.xml");
        if (const auto scenes = talvo::kiln::xml::select_node(scenario.nodes(), "root/kv_engine/scenario/scenes"))
            for (const talvo::kiln::xml::NodePtr& scene : scenes->children) {
                const std::string level = folder / ("xml/levels/" + scene->name + ".xml");
                if (scene->name.find_first_of("/\\") == std::string::npos && !std::filesystem::exists(level))
                    core_test::write_file(level, "<root/>");
            }
    }

    core_test::EnvironmentOverride environment;

private:
    std::filesystem::path previous_;
};

} // namespace worldtest
