// The game in play over a three-scene fixture (hall, attic, cellar) of
// engine scenes built by a builder double: entering the first scene and the
// game-start actions, the game's custom actions, the requests and changes
// of scene (kept, prepared and new scenes, the resource exchange, visit-once
// scenes, stored and arrival actions, the save, the worker), the
// preparation of the reachable scenes and the preparers themselves, and the
// two endings of the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/util/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/developer/DesignMarks.h"
#include "game/engine/screen/MessageBoxQuestions.h"
#include "game/engine/session/GameConditions.h"
#include "game/engine/session/KelvaneGameSession.h"
#include "game/engine/session/NextScenePreparer.h"
#include "game/engine/session/SavedGames.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionReader.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/FileLayout.h"
#include "game/logic/PropertyPaths.h"
#include "game/logic/SelecterRegistry.h"
#include "game/logic/User.h"
#include "game/world/scene/KVSceneObjectTesting.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "platform/posix/crand.h"
#include "platform/posix/file.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/ConfigStore.h"
#include "support/AppTestDoubles.h"
#include "support/game/engine/engine_fixture.h"
#include "support/game/world/scene_doubles.h"

namespace game_play_test {

namespace {

using namespace enginetest;
using talvo::kiln_game::NamedProperties;
namespace actions = talvo::kiln_game::actions;
using Lines = std::vector<std::string>;

const char* const play_scenario = R"(<?xml version="1.0" encoding="windows-1251"?>
<root><kv_engine><scenario><scenes>
  <hall type="hidden_objects"/>
  <attic type="hidden_objects"/>
  <cellar type="hidden_objects"/>
</scenes></scenario></kv_engine></root>
)";

// Loads every picture as a 1 x 1 image.
class FakeLoader : public kv::KVResourcesLoader {
protected:
    void load_plain_image(ResourceData& record) override
    {
        auto image = std::make_shared<Kiln::MemoryImage>();
        image->Create(1, 1);
        record.image = image;
    }
};

class FakeResources : public kv::SceneResourcesObject {
protected:
    std::shared_ptr<kv::KVResourcesLoader> create_loader() override { return std::make_shared<FakeLoader>(); }
};

const talvo::PersistentClass<FakeResources> fake_resources_factory("class engine_test::FakeResources");
const talvo::PersistentClass<InventoryDouble> inventory_factory("class engine_test::Inventory");
const talvo::PersistentClass<HintDouble> hint_factory("class engine_test::Hint");
const talvo::PersistentClass<ZoomedDouble> zoomed_factory("class engine_test::Zoomed");

// Draws a number when attached and one on each update, kept with whether
// the demo was held then.
class Drawer : public PlainObject {
public:
    void on_game_attached() override
    {
        PlainObject::on_game_attached();
        draw();
    }
    void on_update(float elapsed) override
    {
        PlainObject::on_update(elapsed);
        elapsed_total += elapsed;
        draw();
    }
    std::vector<std::pair<bool, std::int32_t>> draws;
    float elapsed_total = 0;

private:
    void draw()
    {
        const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
        draws.emplace_back(app && app->Demo().IsSuspended(), Kiln::NextRandomInt());
    }
};

// What the builder does for each scene, and the gate a test may hold it at.
struct BuildPlan {
    std::set<std::string> visit_once;
    std::set<std::string> drawing;
    std::map<std::string, std::vector<std::string>> exits;
    std::set<std::string> throwing;
    std::atomic<bool> hold{false};
    std::atomic<int> waiting{0};
    std::atomic<int> built{0};
};

BuildPlan& plan()
{
    static BuildPlan the_plan;
    return the_plan;
}

class PlayBuilder : public kv::KelvaneGameScenario::Builder {
public:
    bool build(const talvo::kiln::xml::Node& entry, const std::shared_ptr<logic::BaseScene>& scene) override
    {
        BuildPlan& p = plan();
        if (p.hold.load()) {
            ++p.waiting;
            while (p.hold.load())
                std::this_thread::yield();
            --p.waiting;
        }
        if (p.throwing.count(entry.name) != 0)
            throw std::runtime_error("the level is broken");
        auto* engine_scene = static_cast<kv::KelvaneScene*>(scene.get());
        engine_scene->set_visit_once(p.visit_once.count(entry.name) != 0);
        scene->push_back_object(std::make_shared<FakeResources>());
        if (p.drawing.count(entry.name) != 0)
            scene->push_back_object(std::make_shared<Drawer>());
        const auto exits = p.exits.find(entry.name);
        if (exits != p.exits.end())
            static_cast<ExitsDouble&>(engine_scene->exit_rects()).exits = exits->second;
        ++p.built;
        return true;
    }
};

class PlayScenario : public kv::KelvaneGameScenario {
protected:
    void register_builders(Builders& builders) override { builders["hidden_objects"] = std::make_shared<PlayBuilder>(); }
};

class Effect : public kv::BaseChangeSceneRenderable {
public:
    void draw_effect(Kiln::Graphics&) override {}
    std::shared_ptr<talvo::kiln_game::BaseRenderable> renderable() const override { return nullptr; }
    bool is_finished() const override { return finished; }
    bool is_removed() const override { return removed; }
    void remove() override { removed = true; }
    bool finished = false;
    bool removed = false;
};

// The engine's game in full play: unlike the fixture's game it updates, takes
// its actions and prepares the next scenes itself; its interface objects,
// change effects, screen captures, saves and questions and its scene builder
// are the test's.
class PlayGame : public kv::KelvaneGame {
public:
    using KelvaneGame::change_scene_effect_;
    using KelvaneGame::counters_;
    using KelvaneGame::current_scene_;
    using KelvaneGame::game_start_actions_pending_;
    using KelvaneGame::global_marks_;
    using KelvaneGame::next_scene_;
    using KelvaneGame::no_auto_load_scenes_;
    using KelvaneGame::preparers_;
    using KelvaneGame::scenario_completed_;
    using KelvaneGame::scene_index_;
    using KelvaneGame::scene_states_;
    using KelvaneGame::stored_actions_;

    bool with_effect = false;
    bool picture_fades = false;
    bool with_thread = true;
    bool real_save = false;
    std::vector<std::string>* log = nullptr;
    std::shared_ptr<Effect> effect;
    std::shared_ptr<Effect> shown;
    std::vector<std::string> questions;
    bool answer = false;

protected:
    std::shared_ptr<logic::BaseGameObject> create_inventory() override { return std::make_shared<InventoryDouble>(); }
    std::shared_ptr<logic::BaseGameObject> create_hint_object() override { return std::make_shared<HintDouble>(); }
    std::shared_ptr<logic::BaseGameObject> create_zoomed_content_factory() override
    {
        return std::make_shared<ZoomedDouble>();
    }
    std::shared_ptr<kv::KelvaneGameScenario> create_scenario() override { return std::make_shared<PlayScenario>(); }
    std::shared_ptr<kv::BaseChangeSceneRenderable> create_change_scene_effect(const std::shared_ptr<logic::BaseScene>&,
                                                                              const std::shared_ptr<logic::BaseScene>&, int&,
                                                                              int&) override
    {
        if (!with_effect)
            return nullptr;
        effect = std::make_shared<Effect>();
        return effect;
    }
    std::shared_ptr<kv::BaseChangeSceneRenderable>
    create_scene_change_renderable(const std::shared_ptr<logic::BaseScene>&,
                                   const std::shared_ptr<logic::BaseScene>&) override
    {
        shown = std::make_shared<Effect>();
        // The capture has faded by the next update, unless a test fades it.
        shown->finished = !picture_fades;
        return shown;
    }
    bool use_scene_change_thread() override { return with_thread; }
    std::shared_ptr<Kiln::Image> capture_screen() override { return std::make_shared<Kiln::MemoryImage>(); }
    void save_after_scene_change() override
    {
        if (log)
            log->push_back("saved");
        if (real_save)
            KelvaneGame::save_after_scene_change();
    }
    bool ask(const std::string& text, const std::string&) override
    {
        questions.push_back(text);
        return answer;
    }
    void notify(const std::string& text, const std::string&, bool) override { questions.push_back(text); }
};
const talvo::PersistentClass<PlayGame> play_game_factory("class engine_test::PlayGame");

class GamePlay : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        WriteScenario(play_scenario);
        plan().visit_once.clear();
        plan().drawing.clear();
        plan().exits.clear();
        plan().throwing.clear();
        plan().hold = false;
        plan().built = 0;
        talvo::kiln::app_config().clear();
        kv::register_config_switches();
        kv::testing::set_resources_idle_probe([] { return true; });
        kv::set_property_manager_selecter(&selecter);
        kv::set_action_list_reader(&kv::property_action_list_reader());
        session =
            std::make_unique<kv::KelvaneGameSession>(std::make_shared<MusicDouble>(), std::make_shared<HighScoresDouble>());
        game->log = &log;
        for (const auto& key :
             {actions::custom_action, actions::attach_scene, actions::detach_scene, actions::show_control_layer,
              actions::freeze_control_layer, actions::set_cursor, actions::set_sub_layer_min_priority, actions::survey,
              actions::scenario_complete, actions::add_renderable})
            session->dispatcher().add_listener(key, [this](const logic::BaseAction& action) { record(action); });
        ASSERT_TRUE(game->init("root/kv_engine/scenario"));
    }
    void TearDown() override
    {
        session.reset();
        game.reset();
        kv::set_action_list_reader(nullptr);
        kv::set_property_manager_selecter(nullptr);
        kv::testing::set_resources_idle_probe({});
        talvo::kiln::app_config().clear();
        EngineFixture::TearDown();
    }

    void record(const logic::BaseAction& action)
    {
        const logic::ActionKey key = action.key();
        const std::string name = key.name();
        if (key == actions::custom_action) {
            const auto& record = static_cast<const kv::ActionPacket&>(action);
            std::string packet_name;
            record.packet.get_string("name", packet_name);
            log.push_back(record.packet.name() + (packet_name.empty() ? "" : ":" + packet_name));
        } else if (key == actions::attach_scene || key == actions::detach_scene) {
            const auto* scene =
                dynamic_cast<const logic::BaseScene*>(static_cast<const logic::ObjectAction&>(action).object.get());
            log.push_back(name + " " + (scene ? scene->name() : "?"));
        } else if (key == actions::show_control_layer || key == actions::freeze_control_layer) {
            const auto& layer = static_cast<const logic::ControlLayerAction&>(action);
            log.push_back(name + " " + std::to_string(layer.layer) + (layer.on ? " on" : " off"));
        } else if (key == actions::set_sub_layer_min_priority) {
            log.push_back(name + " " + std::to_string(static_cast<const logic::LayerFloorAction&>(action).min_priority));
        } else {
            log.push_back(name);
        }
    }
    Lines taken() { return std::exchange(log, {}); }

    // Attaches the game and lets it enter the scene of the index.
    void start(std::uint32_t index = 0)
    {
        ASSERT_TRUE(game->start_scene(index));
        session->attach_game(game, true);
        session->update(0.1f);
    }
    // Starts in the first scene and enters the attic, whose resources load,
    // up to the end of its setup.
    void enter_the_attic(const Kiln::KilnAppBase& app)
    {
        const std::string attic = kv::scene_objects_folder("attic");
        std::filesystem::create_directories(attic);
        core_test::write_file(attic + "/a.png", "x");
        start();
        change_to("attic");
        session->update(0.1f);
        settle();
        // Its setup.
        session->update(0.1f);
        ASSERT_EQ(current(), "attic");
        ASSERT_FALSE(app.Demo().IsSuspended());
    }
    void custom(const std::shared_ptr<NamedProperties>& sent) { session->dispatcher().dispatch(kv::ActionPacket(*sent)); }
    void change_to(const std::string& name, bool start_new = false)
    {
        custom(packet("change_scene", {{"name", name}, {"start_new", start_new ? "true" : "false"}}));
    }
    // Updates until the pending change is done, however long the worker
    // takes; the limit only keeps a change that never ends from holding the
    // run.
    void settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (game->is_scene_change_thread_running() || !game->update_enabled() || game->next_scene()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the change of scene did not end";
                return;
            }
            session->update(0.01f);
            std::this_thread::yield();
        }
    }
    void wait_for_preparers()
    {
        for (auto& [name, preparer] : game->preparers_)
            while (!preparer->is_finished())
                std::this_thread::yield();
    }
    std::string current() const { return game->current_scene_ ? game->current_scene_->name() : "-"; }

    Selecter selecter;
    std::unique_ptr<kv::KelvaneGameSession> session;
    std::shared_ptr<PlayGame> game = std::make_shared<PlayGame>();
    InstalledServices services;
    std::vector<std::string> log;
};

// A restart asked for from a listener waits for the game's next update: the
// old scene is not destroyed while its listener runs. The scene is read
// anew, the game objects are made again and the game-start actions run once
// more; without the conditions module no dialog is reached.
TEST_F(GamePlay, ARestartWaitsForTheNextUpdateAndRebuildsTheSceneAndTheGameObjects)
{
    selecter.register_property_manager("common_scene", "");
    const std::string start_path = "root/scenes/common_scene/stored_actions/on_game_start";
    selecter.set("common_scene", start_path, "actions", "inc_counter");
    selecter.set("common_scene", start_path + "/inc_counter", "name", "starts");
    start();
    settle();
    session->update(0.1f);
    ASSERT_EQ(current(), "hall");
    EXPECT_EQ(game->counter_value("starts"), 1);
    const std::shared_ptr<logic::BaseScene> old_scene = game->current_scene_;
    const std::shared_ptr<logic::BaseGameObject> old_inventory = logic::find_game_object_of<InventoryDouble>(*game);
    const int built = plan().built;

    session->dispatcher().dispatch(logic::FlagAction(actions::restart_current_scene, true));
    EXPECT_TRUE(game->restart_pending());
    EXPECT_EQ(game->current_scene_, old_scene) << "nothing happens inside the listener";
    EXPECT_EQ(plan().built, built);
    taken();
    session->update(0.1f);
    settle();
    session->update(0.1f);
    EXPECT_FALSE(game->restart_pending());
    EXPECT_EQ(current(), "hall");
    EXPECT_NE(game->current_scene_, old_scene) << "the level was read again";
    EXPECT_EQ(plan().built, built + 1);
    EXPECT_NE(logic::find_game_object_of<InventoryDouble>(*game), old_inventory);
    EXPECT_EQ(game->counter_value("starts"), 2) << "the game-start actions ran again";
    const Lines heard = taken();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "set_sub_layer_min_priority -2147483648"), heard.end());

    // The design marks toggle.
    session->dispatcher().dispatch(logic::BaseAction(actions::draw_marks));
    const auto marks = game->design_marks();
    ASSERT_TRUE(marks);
    EXPECT_EQ(taken(), Lines{"add_renderable"});
    session->dispatcher().dispatch(logic::BaseAction(actions::draw_marks));
    EXPECT_FALSE(game->design_marks());
    EXPECT_TRUE(marks->is_removed()) << "twice leaves no overlay";
}

// A restart with Ctrl gathers the level's conditions (a name in the level
// and in the "/ctrl_r" list once), shows them in the conditions dialog and
// applies what it confirms; declined, nothing changes.
TEST_F(GamePlay, ARestartWithCtrlReconcilesTheLevelsConditionsThroughTheDialog)
{
    std::filesystem::create_directories("xml/levels");
    core_test::write_file("xml/levels/hall.xml", R"(<root><scenes><hall>
        <objects><lamp visible="true"/><vase/></objects>
        <on_click><have_global_marks keys="door_open; lit"/><nested><have_not_global_marks keys="lit"/></nested>
          <object_visible name="lamp"/><object_visible name="vase"/></on_click>
        </hall></scenes></root>)");
    selecter.register_property_manager("hall", "");
    selecter.set("hall", kv::scene_params_path("hall") + "/ctrl_r", "global_marks", "lit; extra");
    selecter.set("hall", kv::scene_params_path("hall") + "/ctrl_r", "global_inv_items", "compass");
    struct Registry : kv::SelecterRegistryFace {
        void set_conditions_selecter(const std::string&, const std::string&) override {}
        void set_scenes_selecter(const std::string&, const std::string&) override {}
        void set_strings_selecter(const std::string&, const std::string&, const std::string&,
                                  const std::array<bool, 3>&) override
        {
        }
        void set_engine_selecter(const std::string& set_id, const std::string& key, kv::EngineSelecter kind,
                                 const std::array<bool, 3>&) override
        {
            if (kind == kv::EngineSelecter::global_inventory_items)
                offered.push_back(set_id + " " + key);
        }
        Lines offered;
    } registry;
    kv::SelecterRegistryFace* previous_registry = kv::set_selecter_registry(&registry);
    std::vector<Lines> shown;
    bool confirm = false;
    auto previous = kv::testing::set_game_conditions_editor([&](kv::GameConditions& conditions) {
        Lines lines;
        for (kv::GameCondition& condition : conditions) {
            lines.push_back(condition.kind + " " + condition.name + (condition.state ? " yes" : " no"));
            if (condition.kind == "global_marks")
                condition.state = condition.name == "door_open";
        }
        shown.push_back(lines);
        return confirm;
    });
    start();
    settle();
    session->update(0.1f);
    custom(packet("set_global_mark", {{"name", "lit"}}));
    const auto restart = [&](bool ctrl) {
        session->dispatcher().dispatch(logic::FlagAction(actions::restart_current_scene, ctrl));
        session->update(0.1f);
        settle();
        session->update(0.1f);
    };

    restart(false);
    EXPECT_TRUE(shown.empty()) << "without Ctrl no dialog";
    restart(true);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              (Lines{"global_marks door_open no", "global_marks extra no", "global_marks lit yes",
                     "global_inventory_items compass no", "object_visibility lamp yes", "object_visibility vase no"}));
    EXPECT_TRUE(game->have_global_mark("lit")) << "declined: nothing applied";
    EXPECT_FALSE(game->have_global_mark("door_open"));

    confirm = true;
    restart(true);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(game->have_global_mark("lit"));
    EXPECT_TRUE(game->have_global_mark("door_open"));
    EXPECT_FALSE(game->have_global_mark("extra"));
    EXPECT_EQ(registry.offered, Lines(2, kv::scene_params_path("hall") + "/ctrl_r global_inv_items"))
        << "the property window offers the global items for the list";
    kv::set_selecter_registry(previous_registry);
    kv::testing::set_game_conditions_editor(std::move(previous));
}

// The import asks, runs the outside tool with the source path as one
// argument and waits, copies its folder over the scene's objects, deletes
// the folder only when every file was copied, and restarts the scene at
// the next update.
TEST_F(GamePlay, TheImportRunsTheExportToolThenCopiesItsFolderAndRestarts)
{
    namespace fs = std::filesystem;
    std::vector<std::string> boxes;
    int answer = platform::IDNO;
    auto previous_box = platform::set_message_box_hook([&](const platform::message_box_request& request) {
        boxes.push_back(platform::utf8_from_utf16(request.caption) + ": " + platform::utf8_from_utf16(request.text));
        return answer;
    });
    // The tool lies in a folder with blanks; it writes its first argument
    // and the exported files.
    const fs::path tool = fs::path(folder.path()) / "export tools" / "psd tool";
    fs::create_directories(tool.parent_path());
    core_test::write_file(tool, "#!/bin/sh\nmkdir -p psd_scenes/hall/sub &&\n"
                                "printf '%s|%s' \"$1\" \"$#\" > psd_scenes/hall/argument.txt &&\n"
                                "printf picture > psd_scenes/hall/sub/new.png\n");
    fs::permissions(tool, fs::perms::owner_all);
    talvo::kiln::app_config().set_value("debug/@psd_export_tool", tool.string());
    start();
    settle();
    session->update(0.1f);
    ASSERT_EQ(current(), "hall");
    const auto import = [&] {
        boxes.clear();
        session->dispatcher().dispatch(logic::BaseAction(actions::import_scene_from_psd));
    };

    import();
    EXPECT_EQ(boxes, Lines{"Import from PSD: Исходный файл не найден: psd_scenes/hall.psd"});
    fs::create_directories("psd_scenes");
    core_test::write_file("psd_scenes/hall.psd", "8BPS");
    talvo::kiln::app_config().set_value("debug/@psd_export_tool", (fs::path(folder.path()) / "no tool").string());
    import();
    EXPECT_EQ(boxes, Lines{"Import from PSD: Экспортер не найден: " + (fs::path(folder.path()) / "no tool").string()});
    talvo::kiln::app_config().set_value("debug/@psd_export_tool", tool.string());
    import();
    EXPECT_EQ(boxes, Lines{"Import from PSD: Перечитать из psd_scenes/hall.psd"});
    EXPECT_FALSE(fs::exists("psd_scenes/hall")) << "No runs nothing";
    EXPECT_FALSE(game->restart_pending());

    // A file that cannot be copied keeps the export.
    answer = platform::IDYES;
    fs::create_directories("data/objects/hall/argument.txt/blocked");
    import();
    EXPECT_TRUE(fs::exists("psd_scenes/hall/argument.txt")) << "the export stays when a copy failed";
    EXPECT_EQ(core_test::read_file("data/objects/hall/sub/new.png"), "picture");
    EXPECT_TRUE(game->restart_pending());
    fs::remove_all("data/objects/hall/argument.txt");
    settle();
    session->update(0.1f);

    import();
    EXPECT_FALSE(fs::exists("psd_scenes/hall")) << "every file copied: the export folder goes";
    EXPECT_EQ(core_test::read_file("data/objects/hall/argument.txt"), "psd_scenes/hall.psd|1");
    const std::shared_ptr<logic::BaseScene> old_scene = game->current_scene_;
    EXPECT_TRUE(game->restart_pending()) << "the restart waits for the next update";
    session->update(0.1f);
    settle();
    session->update(0.1f);
    EXPECT_NE(game->current_scene_, old_scene);
    EXPECT_EQ(current(), "hall");

    // A tool that fails is reported and nothing is copied.
    core_test::write_file(tool, "#!/bin/sh\nmkdir -p psd_scenes/hall && printf x > psd_scenes/hall/half.png\nexit 2\n");
    import();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Import from PSD: The export tool failed (status 2); nothing was imported");
    EXPECT_FALSE(fs::exists("data/objects/hall/half.png"));
    EXPECT_FALSE(game->restart_pending());

    talvo::kiln::app_config().clear();
    platform::set_message_box_hook(std::move(previous_box));
}

TEST_F(GamePlay, ANewGameEntersItsFirstSceneAtTheNextUpdateAndRunsTheGameStartActionsOnce)
{
    selecter.register_property_manager("common_scene", "");
    const std::string start_path = "root/scenes/common_scene/stored_actions/on_game_start";
    selecter.set("common_scene", start_path, "actions", "set_global_mark");
    selecter.set("common_scene", start_path + "/set_global_mark", "name", "began");
    ASSERT_TRUE(game->start_scene(0));
    session->attach_game(game, true);
    EXPECT_EQ(current(), "-");
    session->update(0.1f);
    EXPECT_EQ(current(), "hall");
    EXPECT_FALSE(game->have_global_mark("began")) << "the first update with a current scene runs them";
    const Lines entered = taken();
    EXPECT_NE(std::find(entered.begin(), entered.end(), "attach_scene hall"), entered.end());
    EXPECT_NE(std::find(entered.begin(), entered.end(), "saved"), entered.end());
    EXPECT_LT(std::find(entered.begin(), entered.end(), "attach_scene hall"),
              std::find(entered.begin(), entered.end(), "saved"));
    session->update(0.1f);
    EXPECT_TRUE(game->have_global_mark("began"));
    EXPECT_EQ(taken(), (Lines{"execute:on_start", "execute:on_visit", "set_global_mark:began"}))
        << "the scene updates before the game";
    game->global_marks_.clear();
    session->update(0.1f);
    EXPECT_FALSE(game->have_global_mark("began")) << "once";
    EXPECT_FLOAT_EQ(game->play_time(), 0.3f);
}

TEST_F(GamePlay, TheGamesCustomActions)
{
    start();
    struct Case {
        std::shared_ptr<NamedProperties> sent;
        std::set<std::string> marks;
        std::map<std::string, std::int32_t> counters;
    };
    game->global_marks_ = {"a", "b", "c"};
    const std::vector<Case> cases = {
        {packet("set_global_mark", {{"name", ""}}), {"", "a", "b", "c"}, {}},
        {packet("reset_global_mark", {{"name", "a;; c"}}), {"", "b"}, {}},
        {packet("set_global_mark"), {"", "b"}, {}},
        {packet("dec_counter", {{"name", "x"}}), {"", "b"}, {{"x", -1}}},
        {packet("inc_counter", {{"name", "y"}}), {"", "b"}, {{"x", -1}, {"y", 1}}},
        {packet("dec_counter", {{"name", "y"}}), {"", "b"}, {{"x", -1}}},
        {packet("no_such_kind", {{"name", "b"}}), {"", "b"}, {{"x", -1}}},
    };
    for (const Case& c : cases) {
        custom(c.sent);
        EXPECT_EQ(game->global_marks_, c.marks) << c.sent->name();
        EXPECT_EQ(game->counters_, c.counters) << c.sent->name();
    }
    EXPECT_EQ(game->counter_value("y"), 0);
    EXPECT_NO_THROW(custom(packet("start_global_script", {{"name", "weather"}}))) << "without Lua no class makes a script";
    EXPECT_NO_THROW(custom(packet("start_global_script", {{"name", ""}, {"class_name", "Weather"}})));

    taken();
    custom(packet("set_objects_min_deep_level", {{"deep_level", "12"}}));
    custom(packet("reset_objects_min_deep_level"));
    custom(packet("enter_music_mode", {{"mode", "calm"}}));
    EXPECT_EQ(taken(), (Lines{"set_objects_min_deep_level", "set_sub_layer_min_priority 12", "reset_objects_min_deep_level",
                              "set_sub_layer_min_priority -2147483648", "enter_music_mode"}));
    EXPECT_EQ(static_cast<MusicDouble&>(*session->music()).modes, Lines{"calm"});
}

TEST_F(GamePlay, ForgettingVisitedScenes)
{
    struct Case {
        std::string names;
        std::string auto_load;
        std::set<std::string> left;
        std::set<std::string> no_auto_load;
    };
    const std::vector<Case> cases = {
        {"", "true", {"attic", "cellar"}, {}},
        {"current", "false", {"attic", "cellar"}, {"hall"}},
        {"attic", "true", {"hall", "cellar"}, {}},
        {"cellar", "true", {"hall", "attic", "cellar"}, {}},
        {"all; cellar", "false", {"cellar"}, {"hall", "attic"}},
        {"attic;; hall", "true", {"cellar"}, {}},
    };
    for (const Case& c : cases) {
        auto played = std::make_shared<PlayGame>();
        ASSERT_TRUE(played->init("root/kv_engine/scenario"));
        auto hall = std::make_shared<kv::KelvaneScene>("hall");
        played->current_scene_ = hall;
        played->scene_states_ = {{"hall", {hall, true}}, {"attic", {hall, true}}, {"cellar", {hall, false}}};
        auto sent = packet("remove_from_visited", {{"name", c.names}, {"next_time_auto_load", c.auto_load}});
        played->handle_action(kv::ActionPacket(*sent));
        std::set<std::string> left;
        for (const auto& [name, state] : played->scene_states_)
            left.insert(name);
        EXPECT_EQ(left, c.left) << c.names;
        EXPECT_EQ(played->no_auto_load_scenes_, c.no_auto_load) << c.names;
    }
}

TEST_F(GamePlay, RequestsThatChangeNothing)
{
    start();
    taken();
    custom(packet("change_scene", {{"name", "attic"}}));
    EXPECT_EQ(game->next_scene(), nullptr) << "no start_new";
    change_to("nowhere");
    EXPECT_EQ(game->next_scene(), nullptr) << "an unknown scene";
    change_to("");
    EXPECT_EQ(game->next_scene(), nullptr) << "no name";

    game->with_effect = true;
    change_to("attic");
    ASSERT_NE(game->next_scene(), nullptr);
    const auto pending = game->next_scene();
    change_to("cellar");
    EXPECT_EQ(game->next_scene(), pending) << "a change under way ignores requests";
    session->update(0.1f);
    EXPECT_EQ(current(), "hall") << "the effect still hides the old scene";
    game->effect->finished = true;
    session->update(0.1f);
    settle();
    EXPECT_EQ(current(), "attic");
    EXPECT_EQ(game->change_scene_effect_, nullptr);
}

// The request suspends demo recording and playback; the change ends the
// suspension when the scene is in place: after the old scene's fading
// picture, at once when there is none, and not while the new scene's
// resources still load.
TEST_F(GamePlay, TheDemosSuspensionEndsWithTheChangeOfScene)
{
    const std::string attic = kv::scene_objects_folder("attic");
    std::filesystem::create_directories(attic);
    core_test::write_file(attic + "/a.png", "x");
    const apptest::FakeParts parts;
    apptest::TestApp app;
    start();
    game->with_thread = false;
    game->with_effect = true;
    change_to("attic");
    EXPECT_TRUE(app.Demo().IsSuspended()) << "during the effect";
    game->effect->finished = true;
    session->update(0.1f);
    settle();
    ASSERT_EQ(current(), "attic") << "its resources were not loaded: the change ran at once";
    EXPECT_EQ(game->shown, nullptr) << "no picture of the old scene";
    EXPECT_FALSE(app.Demo().IsSuspended());

    // Back to the loaded hall: its picture fades, then the suspension ends.
    game->with_effect = false;
    change_to("hall");
    session->update(0.1f);
    ASSERT_NE(game->shown, nullptr);
    session->update(0.1f);
    settle();
    EXPECT_EQ(current(), "hall");
    EXPECT_FALSE(app.Demo().IsSuspended());

    // While resources load, the change keeps its hold.
    kv::testing::set_resources_idle_probe([] { return false; });
    change_to("cellar");
    session->update(0.1f);
    EXPECT_EQ(current(), "cellar");
    EXPECT_TRUE(app.Demo().IsSuspended());
    // The game goes before the application.
    session.reset();
    game.reset();
}

// From the first frame that shows the new scene to the end of the change's
// hold (its setup, its resources), the player's input waits, so that a
// recording keeps the click on that frame and its replay takes it at the
// same update; the fade before that frame takes no input for the new scene.
TEST_F(GamePlay, InputOnTheNewSceneWaitsForTheChangesHoldToEnd)
{
    const apptest::FakeParts parts;
    apptest::TestApp app;
    app.Demo().StartRecording();
    Kiln::ImageGraphics nowhere;
    ASSERT_NO_FATAL_FAILURE(enter_the_attic(app));

    // The picture's last frame drawn before the scene has set itself up.
    game->with_thread = false;
    game->picture_fades = true;
    change_to("hall");
    session->update(0.1f);
    settle();
    ASSERT_EQ(current(), "hall");
    const std::shared_ptr<Effect> shown = game->shown;
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(app.InputWaits()) << "while the picture fades";
    shown->finished = true;
    shown->draw(nowhere);
    ASSERT_FALSE(game->is_changing_scene());
    EXPECT_TRUE(app.Demo().IsSuspended());
    EXPECT_TRUE(app.InputWaits()) << "the hall shows, its setup is to come";
    session->update(0.1f);
    EXPECT_FALSE(app.Demo().IsSuspended());
    EXPECT_FALSE(app.InputWaits());

    // No picture; the new scene's resources load after it is entered.
    game->picture_fades = false;
    kv::testing::set_resources_idle_probe([] { return false; });
    change_to("cellar");
    session->update(0.1f);
    ASSERT_EQ(current(), "cellar");
    ASSERT_NE(game->shown, nullptr);
    game->shown->draw(nowhere);
    EXPECT_TRUE(app.Demo().IsSuspended());
    EXPECT_TRUE(app.InputWaits()) << "the cellar shows while its resources load";
    session->update(0.1f);
    EXPECT_TRUE(app.InputWaits());
    kv::testing::set_resources_idle_probe([] { return true; });
    session->update(0.1f);
    EXPECT_FALSE(app.Demo().IsSuspended());
    EXPECT_FALSE(app.InputWaits()) << "the hold has ended";

    // A hold the game's own start gives back: a change of scene is not held
    // up by input kept for the scene before.
    kv::testing::set_resources_idle_probe([] { return false; });
    change_to("attic");
    session->update(0.1f);
    ASSERT_NE(game->shown, nullptr);
    game->shown->draw(nowhere);
    ASSERT_TRUE(app.InputWaits());
    game->with_effect = true;
    change_to("hall");
    EXPECT_TRUE(app.Demo().IsSuspended());
    EXPECT_FALSE(app.InputWaits()) << "a click on the old scene's effect is not kept for the new scene";
    session->update(0.1f);
    EXPECT_FALSE(app.InputWaits()) << "during the effect";
    game->effect->finished = true;
    session->update(0.1f);
    settle();
    ASSERT_EQ(current(), "hall");
    ASSERT_NE(game->shown, nullptr);
    game->shown->draw(nowhere);
    EXPECT_TRUE(app.InputWaits());
    // A game that leaves its session lets the input go; one dropped lets go
    // of the demo too.
    session->detach_game();
    EXPECT_FALSE(app.InputWaits());
    session.reset();
    game.reset();
    EXPECT_FALSE(app.Demo().IsSuspended());
    kv::testing::set_resources_idle_probe(nullptr);
}

// The change ends with the frame that shows its end: once the picture of
// the old scene has faded, its first frame drawn so ends the change and its
// hold on the demo (a click then is taken, and recorded), with no update of
// the game between, on or off the worker.
TEST_F(GamePlay, TheChangeEndsWithTheFrameThatShowsItsEnd)
{
    const apptest::FakeParts parts;
    apptest::TestApp app;
    app.Demo().StartRecording();
    Kiln::ImageGraphics nowhere;
    ASSERT_NO_FATAL_FAILURE(enter_the_attic(app));

    for (const bool worker : {false, true}) {
        const std::string there = worker ? "attic" : "hall";
        game->with_thread = worker;
        game->picture_fades = true;
        change_to(there);
        session->update(0.1f);
        settle();
        ASSERT_EQ(current(), there);
        const std::shared_ptr<Effect> shown = game->shown;
        ASSERT_NE(shown, nullptr) << there;
        session->update(0.1f);
        shown->draw(nowhere);
        EXPECT_TRUE(game->is_changing_scene()) << there << ": the picture still fades";
        EXPECT_TRUE(app.Demo().IsSuspended()) << there;

        shown->finished = true;
        EXPECT_TRUE(game->is_changing_scene()) << there << ": its last frame is not drawn yet";
        shown->draw(nowhere);
        EXPECT_FALSE(game->is_changing_scene()) << there;
        EXPECT_FALSE(app.Demo().IsSuspended()) << there;
        EXPECT_TRUE(shown->removed) << there;
        session->update(0.1f);
        EXPECT_FALSE(app.Demo().IsSuspended()) << there;
    }
    // The game goes before the application.
    session.reset();
    game.reset();
}

// The change holds the demo under its own name: it never ends a hold that
// other work (a fade) has on it, and keeps its own while the new scene's
// resources load. While the demo is held, by others or by the change, the
// scene's objects wait, since such a stretch lasts longer or shorter from run
// to run; only the scene just entered sets itself up under the change's own
// hold, in one update once its resources are in, and the hold lasts until it
// has.
TEST_F(GamePlay, TheChangeOfSceneLetsGoOnlyOfItsOwnHoldOnTheDemo)
{
    // Scenes with resources not loaded yet: no picture of the old scene.
    for (const char* name : {"attic", "cellar"}) {
        const std::string folder = kv::scene_objects_folder(name);
        std::filesystem::create_directories(folder);
        core_test::write_file(folder + "/a.png", "x");
    }
    const apptest::FakeParts parts;
    apptest::TestApp app;
    app.Demo().StartRecording();
    start();
    game->with_thread = false;
    const char fade = 0;
    app.SetDemoSuspended(true, &fade);
    EXPECT_TRUE(game->objects_held());
    change_to("attic");
    session->update(0.1f);
    settle();
    ASSERT_EQ(current(), "attic");
    EXPECT_TRUE(app.Demo().IsSuspended()) << "the change ended the fade's hold";
    EXPECT_TRUE(game->objects_held());
    app.SetDemoSuspended(false, &fade);
    EXPECT_TRUE(app.Demo().IsSuspended()) << "the scene has not set itself up";
    EXPECT_FALSE(game->objects_held()) << "the scene's setup";
    session->update(0.1f);
    EXPECT_FALSE(app.Demo().IsSuspended());
    EXPECT_FALSE(game->objects_held());

    kv::testing::set_resources_idle_probe([] { return false; });
    change_to("cellar");
    session->update(0.1f);
    ASSERT_EQ(current(), "cellar");
    EXPECT_TRUE(app.Demo().IsSuspended()) << "while the resources load";
    EXPECT_TRUE(game->objects_held()) << "while the resources load";
    session->update(0.1f);
    EXPECT_TRUE(app.Demo().IsSuspended());
    kv::testing::set_resources_idle_probe([] { return true; });
    session->update(0.1f);
    EXPECT_FALSE(app.Demo().IsSuspended()) << "the resources have loaded";
    // The game goes before the application.
    session.reset();
    game.reset();
}

// A scene entered under the change's hold draws the same numbers in a
// recorded and a replayed run, on or off the worker, however many updates its
// loading took: its entry draws from where the hold began, its setup update
// under the hold goes on after them, its objects then wait out the hold, and
// their next update goes on after the setup's numbers. The hold's steps
// follow real time, so its objects see none of their time.
TEST_F(GamePlay, ASceneEnteredUnderTheChangesHoldDrawsTheSameHoweverLongItsLoadingTook)
{
    plan().drawing = {"attic"};
    plan().visit_once = {"attic"};
    const apptest::FakeParts parts;
    apptest::TestApp app;
    app.Demo().StartRecording();
    std::atomic<bool> idle{true};
    kv::testing::set_resources_idle_probe([&idle] { return idle.load(); });
    start();
    std::vector<std::pair<bool, std::int32_t>> first;
    for (const bool with_thread : {false, true})
        for (const int loading : {0, 1, 4}) {
            SCOPED_TRACE(testing::Message() << (with_thread ? "worker" : "in place") << ", loading " << loading);
            game->with_thread = with_thread;
            idle = true;
            change_to("cellar");
            settle();
            session->update(0.1f);
            ASSERT_FALSE(app.Demo().IsSuspended());
            Kiln::SeedRandom(7);
            platform::csrand(7);
            idle = loading == 0;
            change_to("attic");
            settle();
            ASSERT_EQ(current(), "attic");
            // The hold's steps are as long as the machine makes them.
            const float hold_step = 0.05f * static_cast<float>(loading + 1);
            for (int i = 0; i < loading; ++i)
                session->update(hold_step);
            idle = true;
            for (int i = 0; i < 10 && app.Demo().IsSuspended(); ++i)
                session->update(hold_step);
            ASSERT_FALSE(app.Demo().IsSuspended());
            for (int i = 0; i < 3; ++i)
                session->update(0.1f);
            const auto drawer = kv::find_scene_object_of<Drawer>(*game->current_scene_);
            ASSERT_NE(drawer, nullptr);
            const auto& draws = drawer->draws;
            ASSERT_EQ(draws.size(), 5u);
            EXPECT_TRUE(draws[0].first) << "the entry draws under the hold";
            EXPECT_TRUE(draws[1].first) << "the setup draws under the hold";
            for (std::size_t i = 2; i < draws.size(); ++i)
                EXPECT_FALSE(draws[i].first) << "draw " << i << " made under the hold";
            std::vector<std::int32_t> values;
            for (const auto& draw : draws)
                values.push_back(draw.second);
            EXPECT_EQ(std::set<std::int32_t>(values.begin(), values.end()).size(), values.size()) << "a number drawn again";
            EXPECT_FLOAT_EQ(drawer->elapsed_total, 0.3f) << "the time its objects saw";
            if (first.empty())
                first = draws;
            EXPECT_EQ(draws, first);
        }
    kv::testing::set_resources_idle_probe([] { return true; });
    // The game goes before the application.
    session.reset();
    game.reset();
}

TEST_F(GamePlay, KeptScenesComeBeforePreparedOnesAndPreparedOnesBeforeNewOnes)
{
    start();
    auto kept = std::make_shared<kv::KelvaneScene>("attic");
    kept->push_back_object(std::make_shared<FakeResources>());
    game->scene_states_["attic"] = {kept, true};
    change_to("attic");
    EXPECT_EQ(game->next_scene(), kept);
    game->next_scene_.reset();

    game->scene_states_.erase("attic");
    auto preparer = std::make_shared<kv::NextScenePreparer>();
    preparer->start(game->scenario(), 1);
    while (!preparer->is_finished())
        std::this_thread::yield();
    game->preparers_["attic"] = preparer;
    const int built = plan().built;
    change_to("attic");
    ASSERT_NE(game->next_scene(), nullptr);
    EXPECT_EQ(plan().built, built) << "the prepared scene is taken";
    EXPECT_TRUE(game->preparers_.empty());
    game->next_scene_.reset();

    change_to("attic");
    ASSERT_NE(game->next_scene(), nullptr);
    EXPECT_EQ(plan().built, built + 1) << "a new scene";
    change_to("cellar", true);
    EXPECT_EQ(game->next_scene(), game->next_scene()) << "a pending change is replaced only when no effect runs";
}

TEST_F(GamePlay, PreparedScenesAreTakenAndLeftOversHandTheirResourcesOver)
{
    plan().exits["hall"] = {"attic"};
    // The objects folders are read from the first scenario a test program
    // meets, so the folder is asked for.
    const std::string attic = kv::scene_objects_folder("attic");
    std::filesystem::create_directories(attic);
    core_test::write_file(attic + "/a.png", "x");
    start();
    ASSERT_EQ(game->preparers_.count("attic"), 1u);
    wait_for_preparers();
    const auto preparer = game->preparers_.at("attic");

    // A kept scene of that name is preferred; the preparation hands its
    // loaded resources to it.
    auto kept = std::make_shared<kv::KelvaneScene>("attic");
    auto kept_resources = std::make_shared<FakeResources>();
    kept->push_back_object(kept_resources);
    kept->set_visit_once(false);
    game->scene_states_["attic"] = {kept, true};
    change_to("attic");
    EXPECT_EQ(game->next_scene(), kept);
    EXPECT_TRUE(game->preparers_.empty());
    ASSERT_NE(kept->resources_object(), nullptr);
    EXPECT_NE(kept->resources_object(), kept_resources);
    EXPECT_EQ(kept->resources_object()->resources_count(), 1u);
    EXPECT_EQ(kept->resources_object()->loaded_count(), 1u);
    settle();
    EXPECT_EQ(current(), "attic");
}

TEST_F(GamePlay, APreparedSceneIsCollectedWhenItIsLoaded)
{
    plan().exits["hall"] = {"attic", "attic", "cellar"};
    plan().visit_once = {};
    start();
    EXPECT_EQ(game->preparers_.size(), 2u) << "two exits to one scene prepare it once";
    wait_for_preparers();
    session->update(0.1f);
    EXPECT_TRUE(game->preparers_.empty());
    ASSERT_EQ(game->scene_states_.count("attic"), 1u);
    EXPECT_FALSE(game->scene_states_.at("attic").visited);
    EXPECT_EQ(game->scenes_scheme().at("hall"), (std::set<std::string>{"attic", "cellar"}));
    const auto prepared = game->scene_states_.at("attic").scene;
    change_to("attic");
    EXPECT_EQ(game->next_scene(), prepared);
    taken();
    settle();
    const Lines changed = taken();
    EXPECT_EQ(changed.front(), "set_cursor");
    EXPECT_NE(std::find(changed.begin(), changed.end(), "show_control_layer 0 off"), changed.end())
        << "a complete scene changes on the worker";
    EXPECT_EQ(changed.back(), "freeze_control_layer 2 off");
    EXPECT_TRUE(game->update_enabled());
    EXPECT_EQ(current(), "attic");
    EXPECT_TRUE(game->scene_states_.at("attic").visited);
}

TEST_F(GamePlay, WhatIsPreparedFromAScene)
{
    selecter.register_property_manager("hall", "");
    selecter.set("hall", "root/scenes/hall/objects/door/on_click/change_scene", "name", "attic");
    selecter.set("hall", "root/scenes/hall/objects/door/on_click/change_scene_2", "name", "cellar");
    selecter.set("hall", "root/scenes/hall/objects/gate/change_scene", "name", "nowhere");
    std::set<std::string> names;
    kv::KelvaneScene hall("hall");
    static_cast<ExitsDouble&>(hall.exit_rects()).exits = {"", "attic"};
    kv::collect_next_scene_names(hall, names);
    EXPECT_EQ(names, (std::set<std::string>{"", "attic", "nowhere"}));

    plan().exits["hall"] = {"attic", "cellar", "nowhere"};
    game->no_auto_load_scenes_ = {"cellar"};
    auto complete = std::make_shared<kv::KelvaneScene>("attic");
    auto resources = std::make_shared<FakeResources>();
    complete->push_back_object(resources);
    std::filesystem::create_directories(kv::scene_objects_folder("attic"));
    resources->prepare_load("attic");
    game->scene_states_["attic"] = {complete, false};
    start();
    EXPECT_TRUE(game->preparers_.empty()) << "a complete kept scene, a scene not auto-loaded and an unknown one";
    EXPECT_EQ(game->preload_groups(), (std::set<std::string>{"attic", "hall", "nowhere"}));
}

TEST_F(GamePlay, StoredActionsAreQueuedBeforeTheArrivalActionsAndTheGameIsSavedLast)
{
    start();
    session->update(0.1f);
    game->store_action_for_scene(packet("show_object", {{"name", "box"}, {"scene_name", "attic"}}));
    taken();
    game->with_thread = false;
    change_to("attic");
    session->update(0.1f);
    const Lines changed = taken();
    ASSERT_GE(changed.size(), 3u);
    EXPECT_EQ(changed[changed.size() - 2], "attach_scene attic");
    EXPECT_EQ(changed.back(), "saved");
    session->update(0.1f);
    EXPECT_EQ(taken(), (Lines{"show_object:box", "execute:on_start", "execute:on_visit"}));
}

// A scene that hides the interface or blocks its input for a while and is
// left before the delayed end of that falls due carries the end out as it
// goes, at once and while it is still the game's scene; its other
// delayed packets keep their delays. Neither the next room nor the save
// after the change keeps the passing state.
TEST_F(GamePlay, LeavingASceneFinishesItsPassingChangesOfTheInterfaceAndTheInput)
{
    for (const bool with_thread : {false, true}) {
        SCOPED_TRACE(with_thread ? "worker" : "main thread");
        game = std::make_shared<PlayGame>();
        game->log = &log;
        ASSERT_TRUE(game->init("root/kv_engine/scenario"));
        start();
        settle();
        auto* hall = dynamic_cast<kv::KelvaneScene*>(game->current_base_scene().get());
        ASSERT_NE(hall, nullptr);
        hall->add_delayed_action(*packet("show_interface", {{"instantly", "false"}}), 3.0f);
        hall->add_delayed_action(*packet("inc_counter", {{"name", "later"}}), 3.0f);
        hall->add_delayed_action(*packet("enable_input", {{"enable", "true"}}), 2.0f);
        std::vector<std::string> instantly;
        logic::PacketActionRegistrator watch(&session->dispatcher());
        watch.add(actions::custom_action, [&instantly](const logic::BaseAction& action) {
            const NamedProperties& sent = static_cast<const kv::ActionPacket&>(action).packet;
            std::string flag;
            if (sent.name() == "show_interface" && sent.get_string("instantly", flag))
                instantly.push_back(flag);
        });
        session->update(1.0f);
        taken();

        game->with_thread = with_thread;
        change_to("attic");
        settle();
        const Lines changed = taken();
        const auto at = [&changed](const std::string& line) {
            return std::find(changed.begin(), changed.end(), line) - changed.begin();
        };
        ASSERT_LT(at("show_interface"), static_cast<std::ptrdiff_t>(changed.size()));
        EXPECT_LT(at("show_interface"), at("enable_input"));
        EXPECT_LT(at("enable_input"), at("detach_scene hall"));
        EXPECT_LT(at("detach_scene hall"), at("saved"));
        EXPECT_EQ(instantly, Lines{"true"});
        ASSERT_EQ(hall->action_state().delayed_actions().size(), 1u);
        EXPECT_EQ(hall->action_state().delayed_actions().front().packet.name(), "inc_counter");

        // Back in the hall nothing of the visit before comes again.
        change_to("hall");
        settle();
        session->update(5.0f);
        EXPECT_EQ(std::count(log.begin(), log.end(), "show_interface"), 0);
        session->detach_game();
        taken();
    }
}

// The save after a change of scene that cannot be written tells the player
// in the new scene; leaving for the menu is carried out by an update after
// the change, going on keeps the game in play. With and without the worker.
TEST_F(GamePlay, AFailedSaveAfterAChangeOfSceneLetsThePlayerLeaveOrGoOn)
{
    for (const bool with_thread : {false, true}) {
        SCOPED_TRACE(with_thread ? "worker" : "no worker");
        game = std::make_shared<PlayGame>();
        game->log = &log;
        game->real_save = true;
        ASSERT_TRUE(game->init("root/kv_engine/scenario"));
        session->set_user(std::make_shared<logic::User>(L"Anna", "0"));
        start();
        session->update(0.1f);
        const auto saves = [] {
            std::map<int, std::string> files;
            for (int n = 0; n <= kv::last_save_backup; ++n)
                if (std::filesystem::exists(kv::save_file_path("0", n)))
                    files[n] = core_test::read_file(kv::save_file_path("0", n));
            return files;
        };
        const std::map<int, std::string> before = saves();
        ASSERT_EQ(before.count(0), 1u) << "the first scene's save";
        std::vector<std::u16string> boxes;
        int answer = platform::IDYES;
        const auto previous = platform::set_message_box_hook([&](const platform::message_box_request& r) {
            boxes.push_back(r.text);
            return answer;
        });
        kv::PlayerQuestionsFace* const previous_questions = kv::set_player_questions(&kv::message_box_questions());
        platform::set_write_failure_for_tests(ENOSPC);
        game->with_thread = with_thread;
        change_to("attic");
        settle();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(platform::utf16_from_utf8(kv::profiles_folder() + "/0\nNo space left on device.")),
                  std::u16string::npos);
        EXPECT_EQ(current(), "attic");
        session->update(0.1f);
        EXPECT_EQ(session->game(), game) << "the player goes on";

        answer = platform::IDNO;
        change_to("hall");
        settle();
        session->update(0.1f);
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_EQ(session->game(), nullptr) << "the player leaves";
        platform::set_write_failure_for_tests(0);
        EXPECT_EQ(saves(), before);
        kv::set_player_questions(previous_questions);
        platform::set_message_box_hook(previous);
        session->set_user(nullptr);
    }
}

TEST_F(GamePlay, VisitOnceScenesStartAfreshAtEveryVisit)
{
    plan().visit_once = {"attic"};
    start();
    game->with_thread = false;
    change_to("attic");
    session->update(0.1f);
    EXPECT_EQ(current(), "attic");
    EXPECT_EQ(game->scene_states_.count("attic"), 0u);
    EXPECT_EQ(game->no_auto_load_scenes_, (std::set<std::string>{"attic"}));
    const auto first = game->current_base_scene();
    change_to("hall");
    session->update(0.1f);
    change_to("attic");
    session->update(0.1f);
    EXPECT_NE(game->current_base_scene(), first);
    session->update(0.1f);
    const Lines arrived = taken();
    EXPECT_NE(std::find(arrived.begin(), arrived.end(), "execute:on_start"), arrived.end());
}

TEST_F(GamePlay, ChangingToTheCurrentSceneRunsDirectlyAndVisitsAgain)
{
    start();
    session->update(0.1f);
    taken();
    change_to("hall");
    session->update(0.1f);
    const Lines changed = taken();
    EXPECT_EQ(std::count(changed.begin(), changed.end(), "show_control_layer 0 off"), 0);
    EXPECT_NE(std::find(changed.begin(), changed.end(), "detach_scene hall"), changed.end());
    session->update(0.1f);
    EXPECT_EQ(taken(), Lines{"execute:on_visit"});
}

TEST_F(GamePlay, TheSurveyEndsTheGameBeforeTheScenarioEnd)
{
    start();
    session->update(0.1f);
    custom(packet("scenario_complete"));
    custom(packet("survey"));
    EXPECT_EQ(game->scene_index(), -1);
    taken();
    session->update(0.1f);
    EXPECT_EQ(taken(), (Lines{"detach_scene hall", "survey"}));
    EXPECT_EQ(session->game(), nullptr);
}

TEST_F(GamePlay, TheScenarioEndCapturesTheScreenAndHandsTheGameOver)
{
    start();
    std::shared_ptr<logic::BaseGame> handed;
    std::shared_ptr<Kiln::Image> screen;
    session->dispatcher().add_listener(actions::scenario_complete, [&](const logic::BaseAction& action) {
        const auto& record = static_cast<const kv::ScenarioCompleteRecord&>(action);
        handed = record.game;
        screen = record.screen;
    });
    session->update(0.1f);
    custom(packet("scenario_complete"));
    taken();
    session->update(0.1f);
    EXPECT_EQ(taken(), (Lines{"detach_scene hall", "scenario_complete"}));
    EXPECT_EQ(session->game(), nullptr);
    EXPECT_EQ(handed, game);
    EXPECT_NE(screen, nullptr);
    EXPECT_EQ(game->current_base_scene(), nullptr);
}

// Preparers.

class Preparers : public GamePlay {};

TEST_F(Preparers, TakenWhileCreatingWaitsForTheScene)
{
    auto scenario = std::make_shared<PlayScenario>();
    scenario->set_scenes(*talvo::kiln::xml::select_node(talvo::kiln::xml::Document("xml/scenario.xml").nodes(),
                                                        "root/kv_engine/scenario/scenes"));
    plan().hold = true;
    kv::NextScenePreparer preparer;
    preparer.start(scenario, 1);
    while (plan().waiting.load() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(preparer.is_loaded());
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        plan().hold = false;
    });
    const auto scene = preparer.take_scene();
    release.join();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->name(), "attic");
}

TEST_F(Preparers, RestartedCancelledAndThrowing)
{
    auto scenario = std::make_shared<PlayScenario>();
    scenario->set_scenes(*talvo::kiln::xml::select_node(talvo::kiln::xml::Document("xml/scenario.xml").nodes(),
                                                        "root/kv_engine/scenario/scenes"));
    kv::NextScenePreparer preparer;
    preparer.start(scenario, 1);
    preparer.start(scenario, 2);
    while (!preparer.is_finished())
        std::this_thread::yield();
    EXPECT_TRUE(preparer.is_loaded()) << "an empty resource set is complete once started";
    EXPECT_EQ(preparer.take_scene()->name(), "cellar");
    EXPECT_EQ(preparer.take_scene(), nullptr) << "taking clears the job";

    preparer.start(scenario, 0);
    preparer.stop();
    EXPECT_FALSE(preparer.is_loaded());
    EXPECT_EQ(preparer.take_scene(), nullptr);

    plan().throwing = {"attic"};
    preparer.start(scenario, 1);
    while (!preparer.is_finished())
        std::this_thread::yield();
    EXPECT_TRUE(preparer.failed());
    EXPECT_FALSE(preparer.is_loaded());
    EXPECT_EQ(preparer.take_scene(), nullptr);
    EXPECT_NE(log_text().find("the level is broken"), std::string::npos);

    auto given = std::make_shared<kv::KelvaneScene>("hall");
    preparer.start_with_scene(given);
    while (!preparer.is_finished())
        std::this_thread::yield();
    EXPECT_FALSE(preparer.is_loaded()) << "a scene without a resource set";
    EXPECT_EQ(preparer.take_scene(), given);
}

TEST_F(Preparers, AFailedPreparationIsMadeOnTheMainThreadAtTheChange)
{
    plan().exits["hall"] = {"attic"};
    plan().throwing = {"attic"};
    start();
    wait_for_preparers();
    plan().throwing.clear();
    session->update(0.1f);
    EXPECT_TRUE(game->preparers_.empty()) << "the failed job is dropped";
    game->with_thread = false;
    change_to("attic");
    session->update(0.1f);
    EXPECT_EQ(current(), "attic");
}

} // namespace

namespace {

TEST_F(GamePlay, AGameOfEngineScenesComesBackFromItsSave)
{
    plan().exits["hall"] = {"attic"};
    start();
    wait_for_preparers();
    session->update(0.1f);
    ASSERT_EQ(game->scene_states_.count("attic"), 1u) << "prepared";
    auto* hall = dynamic_cast<kv::KelvaneScene*>(game->current_base_scene().get());
    ASSERT_NE(hall, nullptr);
    hall->add_event("container_opening_event");

    auto buffer = memory();
    talvo::io::OStream out(buffer.get(), nullptr);
    game->save(out);
    ASSERT_TRUE(out.good());
    session->detach_game();

    auto read = std::make_shared<PlayGame>();
    auto in_buffer = memory(buffer->str());
    talvo::io::IStream in(in_buffer.get(), nullptr);
    read->load(in);
    auto* read_hall = dynamic_cast<kv::KelvaneScene*>(read->current_base_scene().get());
    ASSERT_NE(read_hall, nullptr);
    EXPECT_EQ(read_hall->name(), "hall");
    EXPECT_TRUE(read_hall->has_event("container_opening_event"));
    ASSERT_NE(read_hall->resources_object(), nullptr);
    EXPECT_TRUE(read_hall->resources_object()->has_loader()) << "prepared for the scene after reading";
    EXPECT_EQ(read_hall->input_handler(), read_hall->object_at(read_hall->object_count() - 1));
    ASSERT_EQ(read->scene_states_.count("attic"), 1u);
    EXPECT_FALSE(read->scene_states_.at("attic").visited);
    EXPECT_NE(dynamic_cast<kv::KelvaneScene*>(read->scene_states_.at("attic").scene.get()), nullptr);
}

// A scene read from a saved game has its own resources still to load; its
// objects make their pictures when they are attached, so the game loads
// them first, as a change of scene does, even when no resource group is
// loading that would start the game screen's loading.
TEST_F(GamePlay, AGameReadFromItsSaveHasItsSceneResourcesLoadedWhenAttached)
{
    const std::string hall = kv::scene_objects_folder("hall");
    std::filesystem::create_directories(hall);
    core_test::write_file(hall + "/a.png", "x");
    core_test::write_file(hall + "/b.png", "x");
    start();
    auto buffer = memory();
    talvo::io::OStream out(buffer.get(), nullptr);
    game->save(out);
    ASSERT_TRUE(out.good());
    session->detach_game();

    auto read = std::make_shared<PlayGame>();
    auto in_buffer = memory(buffer->str());
    talvo::io::IStream in(in_buffer.get(), nullptr);
    read->load(in);
    auto* read_hall = dynamic_cast<kv::KelvaneScene*>(read->current_base_scene().get());
    ASSERT_NE(read_hall, nullptr);
    const std::shared_ptr<kv::SceneResourcesObject> resources = read_hall->resources_object();
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->loaded_count(), 0u) << "nothing is loaded by reading";
    session->attach_game(read, true);
    EXPECT_EQ(resources->resources_count(), 2u);
    EXPECT_EQ(resources->loaded_count(), 2u);
    EXPECT_NE(resources->image("a"), nullptr);
}

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A save from before a content update that dropped the scene the player was
// in (its name changed in the file, as the update leaves it): the game goes
// on in the scene a new game starts in, with its kept state, the other
// scenes' states, the marks and the inventory. One line names the scene,
// the next save keeps nothing of it and the continue after that is plain.
TEST_F(GamePlay, ASaveWhoseSceneTheScenarioNoLongerNamesGoesOnWhereANewGameStarts)
{
    session->set_user(std::make_shared<logic::User>(L"Anna", "0"));
    game->real_save = true;
    start();
    custom(packet("set_global_mark", {{"name", "lit"}}));
    change_to("attic");
    settle();
    session->update(0.1f);
    change_to("cellar");
    settle();
    session->update(0.1f);
    ASSERT_EQ(current(), "cellar");
    const std::string path = kv::save_file_path("0", 0);
    std::string bytes = core_test::read_file(path);
    ASSERT_GT(count_of(bytes, "cellar"), 0u);
    for (std::size_t at = bytes.find("cellar"); at != std::string::npos; at = bytes.find("cellar", at))
        bytes.replace(at, 6, "cellax");
    core_test::write_file(path, bytes);
    session->detach_game();
    taken();

    const auto continue_game = [this] {
        session->dispatcher().dispatch(logic::BaseAction(actions::load_game));
        session->update(0.1f);
        game = std::dynamic_pointer_cast<PlayGame>(session->game());
    };
    continue_game();
    ASSERT_NE(game, nullptr);
    const std::string left_out = "The saved game keeps the state of scene \"cellax\", which the scenario no longer names";
    EXPECT_EQ(count_of(log_text(), left_out), 1u) << log_text();
    EXPECT_EQ(count_of(log_text(), "no longer names"), 1u) << "one line for the scene";
    EXPECT_EQ(current(), "-") << "the dropped scene is not the game's";
    ASSERT_NE(game->next_scene(), nullptr);
    EXPECT_EQ(game->next_scene()->name(), "hall");
    EXPECT_EQ(game->next_scene(), game->scene_states_.at("hall").scene) << "the kept hall";
    EXPECT_EQ(game->scene_index(), 0);
    settle();
    session->update(0.1f);
    EXPECT_EQ(current(), "hall");
    const Lines entered = taken();
    EXPECT_EQ(std::count(entered.begin(), entered.end(), "execute:on_start"), 0) << "a visited scene";
    EXPECT_NE(std::find(entered.begin(), entered.end(), "attach_scene hall"), entered.end());
    EXPECT_EQ(game->scene_states_.count("cellax"), 0u);
    EXPECT_EQ(game->scene_states_.count("attic"), 1u);
    EXPECT_TRUE(game->scene_states_.at("attic").visited);
    EXPECT_TRUE(game->have_global_mark("lit"));
    EXPECT_NE(logic::find_game_object_of<InventoryDouble>(*game), nullptr);
    for (std::size_t i = 0; i < game->object_count(); ++i) {
        const auto* scene = dynamic_cast<const logic::BaseScene*>(game->object_at(i).get());
        EXPECT_TRUE(!scene || scene->name() == "hall") << scene->name();
    }

    session->dispatcher().dispatch(logic::BaseAction(actions::save_game));
    session->update(0.1f);
    EXPECT_EQ(count_of(core_test::read_file(path), "cellax"), 0u) << "the close saves none of it";
    session->detach_game();
    continue_game();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(current(), "hall");
    EXPECT_EQ(count_of(log_text(), "no longer names"), 1u) << "the later continue is plain";
    session->set_user(nullptr);
}

// However a scene the scenario does not name becomes the next scene, the
// change refuses it with a line and the game stays where it is.
TEST_F(GamePlay, ASceneTheScenarioDoesNotNameIsNeverEntered)
{
    start();
    ASSERT_EQ(current(), "hall");
    for (const bool direct : {false, true}) {
        game->next_scene_ = std::make_shared<Scene>("nowhere");
        if (direct)
            game->change_scene();
        else
            session->update(0.1f);
        EXPECT_EQ(current(), "hall") << direct;
        EXPECT_EQ(game->next_scene(), nullptr) << direct;
        EXPECT_EQ(game->scene_states_.count("nowhere"), 0u) << direct;
    }
    EXPECT_EQ(count_of(log_text(), "Scene \"nowhere\" is not entered: the scenario does not name it"), 2u) << log_text();
}

// A save whose scene objects alone carry names the scenario does not name,
// while the kept states still name their scenes: the current scene
// ("cellar" as the first object of the game, saved before the kept states),
// the scene of a change under way ("attic", made anew and named only there)
// or both. The game goes on in a scene it enters: the pending one while it is
// named, else the current one while that is named, else where a new game
// starts. A kept state under another name than its scene's is left out,
// also one that holds another scene of the scenario. Nothing of the renamed
// scenes is entered, kept or saved again.
TEST_F(GamePlay, ASaveWhoseSceneObjectsAloneNameNoSceneGoesOnInASceneItEnters)
{
    struct Case {
        bool pending;
        bool rename_current;
        bool rename_pending;
        bool misfiled; // the attic's state holds the hall
        const char* goes_on_in;
        std::set<std::string> kept; // once loaded
    };
    const Case cases[] = {
        {false, true, false, false, "hall", {"attic", "hall"}},
        {true, false, true, false, "cellar", {"cellar", "hall"}},
        {true, true, true, false, "hall", {"hall"}},
        {true, true, false, false, "attic", {"hall"}},
        {false, false, false, true, "cellar", {"cellar", "hall"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.goes_on_in) + (c.pending ? " with a change under way" : "") +
                     (c.rename_current ? ", current renamed" : "") + (c.rename_pending ? ", pending renamed" : "") +
                     (c.misfiled ? ", misfiled" : ""));
        const std::string player = std::to_string(&c - cases);
        session->set_user(std::make_shared<logic::User>(L"Anna", player));
        game = std::make_shared<PlayGame>();
        game->log = &log;
        game->real_save = true;
        ASSERT_TRUE(game->init("root/kv_engine/scenario"));
        start();
        custom(packet("set_global_mark", {{"name", "lit"}}));
        change_to("attic");
        settle();
        session->update(0.1f);
        change_to("cellar");
        settle();
        session->update(0.1f);
        ASSERT_EQ(current(), "cellar");
        if (c.misfiled)
            game->scene_states_.at("attic").scene = game->scene_states_.at("hall").scene;
        if (c.pending) {
            game->with_effect = true;
            change_to("attic", true);
            ASSERT_NE(game->next_scene(), nullptr);
        }
        session->dispatcher().dispatch(logic::BaseAction(actions::save_game));
        session->update(0.1f);
        const std::string path = kv::save_file_path(player, 0);
        std::string bytes = core_test::read_file(path);
        ASSERT_GT(count_of(bytes, "cellar"), 1u) << "the object and its kept state";
        if (c.rename_current)
            bytes.replace(bytes.find("cellar"), 6, "cellax");
        if (c.rename_pending) {
            ASSERT_EQ(count_of(bytes, "attic"), 1u) << "the new attic alone";
            bytes.replace(bytes.find("attic"), 5, "attix");
        }
        core_test::write_file(path, bytes);
        session->detach_game();
        game.reset();
        taken();
        const std::size_t log_before = log_text().size();
        const auto new_lines = [&](const std::string& part) { return count_of(log_text().substr(log_before), part); };

        const auto continue_game = [this] {
            session->dispatcher().dispatch(logic::BaseAction(actions::load_game));
            session->update(0.1f);
            game = std::dynamic_pointer_cast<PlayGame>(session->game());
        };
        continue_game();
        ASSERT_NE(game, nullptr);
        const std::size_t renamed = (c.rename_current ? 1u : 0u) + (c.rename_pending ? 1u : 0u);
        EXPECT_EQ(new_lines("no longer names"), renamed) << log_text();
        if (c.rename_current) {
            EXPECT_EQ(new_lines("keeps the state of scene \"cellax\", which the scenario no longer names"), 1u);
        }
        if (c.rename_pending) {
            EXPECT_EQ(new_lines("keeps the state of scene \"attix\", which the scenario no longer names"), 1u);
        }
        EXPECT_EQ(new_lines("keeps the state of scene \"hall\" as that of scene \"attic\"; that state is left out"),
                  c.misfiled ? 1u : 0u);
        EXPECT_EQ(new_lines("is not entered"), 0u);
        std::set<std::string> kept;
        for (const auto& [name, state] : game->scene_states_) {
            ASSERT_NE(state.scene, nullptr) << name;
            EXPECT_EQ(state.scene->name(), name) << "a kept state is its scene's";
            kept.insert(name);
        }
        EXPECT_EQ(kept, c.kept);
        game->with_effect = false;
        settle();
        session->update(0.1f);
        EXPECT_EQ(current(), c.goes_on_in);
        const Lines entered = taken();
        for (const std::string& line : entered)
            EXPECT_TRUE(line.rfind("attach_scene ", 0) != 0 || line == "attach_scene " + std::string(c.goes_on_in)) << line;
        EXPECT_TRUE(game->have_global_mark("lit"));
        EXPECT_NE(logic::find_game_object_of<InventoryDouble>(*game), nullptr);
        for (std::size_t i = 0; i < game->object_count(); ++i) {
            const auto* scene = dynamic_cast<const logic::BaseScene*>(game->object_at(i).get());
            EXPECT_TRUE(!scene || scene->name() == c.goes_on_in) << scene->name();
        }

        // The close saves none of it, and the continue after it is plain.
        session->dispatcher().dispatch(logic::BaseAction(actions::save_game));
        session->update(0.1f);
        bytes = core_test::read_file(path);
        EXPECT_EQ(count_of(bytes, "cellax"), 0u);
        EXPECT_EQ(count_of(bytes, "attix"), 0u);
        session->detach_game();
        continue_game();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(current(), c.goes_on_in);
        EXPECT_EQ(new_lines("no longer names"), renamed) << "the later continue is plain";
        EXPECT_EQ(new_lines("is not entered"), 0u);
        session->detach_game();
        game.reset();
        session->set_user(nullptr);
    }
}

// A save of a game in no scene at all, with none to go to, goes on where a
// new game starts too, with its marks.
TEST_F(GamePlay, ASaveInNoSceneGoesOnWhereANewGameStarts)
{
    session->set_user(std::make_shared<logic::User>(L"Anna", "0"));
    session->attach_game(game, true);
    custom(packet("set_global_mark", {{"name", "lit"}}));
    session->update(0.1f);
    ASSERT_EQ(current(), "-");
    ASSERT_EQ(game->next_scene(), nullptr);
    session->dispatcher().dispatch(logic::BaseAction(actions::save_game));
    session->update(0.1f);
    session->detach_game();
    game.reset();

    session->dispatcher().dispatch(logic::BaseAction(actions::load_game));
    session->update(0.1f);
    game = std::dynamic_pointer_cast<PlayGame>(session->game());
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->next_scene(), nullptr);
    EXPECT_EQ(game->scene_index(), 0);
    settle();
    session->update(0.1f);
    EXPECT_EQ(current(), "hall");
    EXPECT_TRUE(game->have_global_mark("lit"));
    session->detach_game();
    session->set_user(nullptr);
}
} // namespace

} // namespace game_play_test
