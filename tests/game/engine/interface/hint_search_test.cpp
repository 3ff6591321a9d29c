// The hint search over live scenes: the candidate groups in their order,
// random trials with scripted draws that skip covered objects and 1-by-1
// placeholders, the script chooser, the nearest scene found through the
// ways out of the scenes (a cycle, an unreachable scene, a way whose
// conditions fail), the close-up closed before a second search, the
// developer's description box, the assumed item in hand reset when a
// condition throws, and the game layer's buttons (the hint pair, the skip
// pair inside a block, the unlimited-hint switch).

#include <gtest/gtest.h>

#include "game/engine/interface/Ambrith3HintGameObject.h"
#include "game/engine/interface/HintGameObject.h"
#include "game/engine/interface/HintRenderables.h"
#include "game/engine/interface/Hinter.h"
#include "game/engine/screen/KelvaneGameScreen.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineTexts.h"
#include "game/world/common/GameDifficultRules.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/common/InterfaceHelpersTesting.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventorySlotGameObject.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/ObjectInHandSceneObject.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/services/NecessaryObjectsByContourSceneObject.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "game/world/services/SkipableBlocksManager.h"
#include "game/world/services/StatisticsEvents.h"
#include "platform/win/win_dialogs.h"
#include "support/game/engine/engine_objects_fixture.h"

namespace hint_search_test {

namespace {

using namespace objectstest;

// An inventory item lying in the scene, takeable as the test says.
class LyingItem : public kv::MaterialSceneObject, public kv::InventoryItemSceneObjectFace {
public:
    using MaterialSceneObject::MaterialSceneObject;
    bool can_take() const override
    {
        ++asked;
        return takeable;
    }
    bool takeable = true;
    mutable int asked = 0;
};

// A container that holds the names it is given.
class Chest : public kv::MaterialSceneObject, public kv::ContainerSceneObjectFace {
public:
    using MaterialSceneObject::MaterialSceneObject;
    bool contains_item(const std::string& name) const override { return items.count(name) != 0; }
    bool is_hidden_item(const std::string& name) const override { return hidden.count(name) != 0; }
    std::set<std::string> items;
    std::set<std::string> hidden;
};

// The fader behind a close-up, naming the open container.
class Fader : public kv::MaterialSceneObject, public kv::ContainerFaderSceneObjectFace {
public:
    using MaterialSceneObject::MaterialSceneObject;
    const std::string& open_container_name() const override { return open; }
    std::string open;
};

// An inventory entry whose settings lie below "root/inventory/<name>" in the
// hall's property file.
class Pocketed : public kv::InventorySlotGameObject {
public:
    explicit Pocketed(std::string name) : name_(std::move(name)) {}
    std::string owner_scene_name() const override { return "hall"; }
    std::string sub_scene_name() const override { return {}; }
    std::string name() const override { return name_; }
    std::string slot_name() const override { return name_; }
    std::string properties_path() const override { return "root/inventory/" + name_; }

private:
    std::string name_;
};

class HintSearch : public EngineObjectsFixture {
protected:
    void SetUp() override
    {
        EngineObjectsFixture::SetUp();
        set_common("root/gui/interface/hint/indicator", "dummy_control", "true");
        previous_random_ = kv::interface_testing::set_random_source([this] {
            ++draws;
            const std::int32_t value = script.empty() ? 0 : script.front();
            if (!script.empty())
                script.erase(script.begin());
            return value;
        });
        game->current_scene_ = hall;
        hint = std::make_shared<kv::HintGameObject>();
        game->add_game_object(hint);
    }
    void TearDown() override
    {
        if (hint && hint->game())
            game->remove_game_object(hint.get());
        hint.reset();
        for (auto& [name, state] : game->scene_states_)
            state.scene.reset();
        game->scene_states_.clear();
        kv::interface_testing::set_random_source(previous_random_);
        EngineObjectsFixture::TearDown();
    }
    template <class T>
    std::shared_ptr<T> put(const std::shared_ptr<kv::KelvaneScene>& scene, const std::string& name, int x, int y,
                           int size = 10, int deep = 1)
    {
        pictures->images[name] = solid(size, size);
        auto object = std::make_shared<T>(name, deep);
        scene->push_back_object(object);
        object->set_position({float(x), float(y)});
        object->set_dimensions({size, size});
        return object;
    }
    template <class T>
    std::shared_ptr<T> put(const std::string& name, int x, int y, int size = 10, int deep = 1)
    {
        return put<T>(hall, name, x, y, size, deep);
    }
    // The object's current state runs the actions, read from the scene's
    // own property file (the packets' parameters before the list, which
    // reads them).
    void give_actions(const std::string& scene, const std::string& object, const std::string& actions,
                      const std::map<std::string, std::map<std::string, std::string>>& parameters = {})
    {
        const std::string path = "root/scenes/" + scene + "/objects/" + object + "/actions";
        for (const auto& [packet, values] : parameters)
            for (const auto& [key, value] : values)
                set_in(scene, path + "/" + packet, key, value);
        set_in(scene, path, "actions", actions);
    }
    void set_in(const std::string& manager_id, const std::string& path, const std::string& key, const std::string& text)
    {
        talvo::properties::PropertyManager* owner = manager(manager_id);
        talvo::properties::Properties* set = owner->find(path);
        if (!set)
            set = owner->create(path);
        if (talvo::properties::Property* property = set->own_property(key))
            property->set_value(text);
        else
            set->add_property(std::make_shared<talvo::properties::Property>(key, text));
    }
    std::string found(kv::Hinter& hinter, kv::KelvaneSceneFace& scene)
    {
        const auto data = hinter.find_hint(scene, nullptr);
        return data ? data->describe() : "<none>";
    }
    // A scene the game keeps, with its own property file.
    std::shared_ptr<kv::KelvaneScene> keep_scene(const std::string& name, bool visited = true)
    {
        core_test::write_file(folder / (name + ".xml"), "<root/>");
        managers.register_property_manager(name, folder / (name + ".xml"));
        auto scene = std::make_shared<kv::KelvaneScene>(name);
        game->add_game_object(scene);
        game->scene_states_[name] = {scene, visited};
        return scene;
    }

    std::shared_ptr<kv::HintGameObject> hint;
    std::vector<std::int32_t> script;
    int draws = 0;

private:
    kv::interface_testing::RandomSource previous_random_;
};

TEST_F(HintSearch, TheGroupsAreTriedInTheirOrder)
{
    kv::Hinter hinter;
    EXPECT_EQ(found(hinter, *hall), "<none>") << "an empty scene offers nothing";

    // Group 8: an object whose state has an action to point at; hidden,
    // its container stands for it.
    auto door = put<kv::MaterialSceneObject>("door", 0, 0);
    give_actions("hall", "door", "show_object");
    EXPECT_EQ(found(hinter, *hall), "door");
    auto chest = put<Chest>("chest", 200, 0);
    chest->items = {"door"};
    door->set_visible(false);
    EXPECT_EQ(found(hinter, *hall), "chest [door]");
    chest->hidden = {"door"};
    EXPECT_EQ(found(hinter, *hall), "<none>") << "a hidden item of its container has no stand-in";
    chest->hidden.clear();

    // Group 7: the scene's own hint actions come first.
    set_in("hall", "root/scenes/hall/on_hint", "actions", "show_object");
    hall->bind_action_lists("root/scenes/hall/on_hint", "hall");
    EXPECT_EQ(found(hinter, *hall), "on_hint_actions");

    // Group 6: a blinking way to another scene before them.
    auto arch = put<kv::MaterialSceneObject>("arch", 300, 0);
    give_actions("hall", "arch", "change_scene", {{"change_scene", {{"name", "cellar"}}}});
    set_in("hall", "root/scenes/hall/objects/arch/blink", "blink_type", "hos");
    arch->enable_blink();
    EXPECT_EQ(found(hinter, *hall), "arch");

    // Group 3: an inventory item lying in the scene before all of them.
    put<LyingItem>("key", 400, 0);
    EXPECT_EQ(found(hinter, *hall), "key");
}

TEST_F(HintSearch, TheFirstSixGroupsComeInTheirOrder)
{
    kv::Hinter hinter;
    // Candidates of groups 6 and 8: a blinking way out and a door to open.
    put<kv::MaterialSceneObject>("door", 0, 0);
    give_actions("hall", "door", "show_object");
    auto arch = put<kv::MaterialSceneObject>("arch", 300, 0);
    give_actions("hall", "arch", "change_scene", {{"change_scene", {{"name", "cellar"}}}});
    set_in("hall", "root/scenes/hall/objects/arch/blink", "blink_type", "hos");
    arch->enable_blink();
    EXPECT_EQ(found(hinter, *hall), "arch");

    // Group 5: an object to carry to the door.
    set_in("hall", "root/scenes/hall/objects/cup/use_on_objects", "objects", "door");
    set_in("hall", "root/scenes/hall/objects/cup/use_on_objects/door", "actions", "show_object");
    put<kv::ObjectInHandSceneObject>("cup", 100, 0);
    EXPECT_EQ(found(hinter, *hall), "cup -> door");

    // Group 4: an inventory item to use on the door.
    set_in("hall", "root/inventory/key/inventory_actions", "objects", "door");
    set_in("hall", "root/inventory/key/inventory_actions/door", "actions", "show_object");
    auto inventory = std::make_shared<kv::InventoryGameObject>();
    game->add_game_object(inventory);
    inventory->add_item(std::make_shared<Pocketed>("key"));
    {
        const auto data = hinter.find_hint(*hall, inventory.get());
        const auto on_target = std::dynamic_pointer_cast<kv::InventoryItemOnTargetHintData>(data);
        ASSERT_NE(on_target, nullptr) << (data ? data->describe() : "<none>");
        const std::string text = on_target->describe();
        EXPECT_EQ(text.substr(text.find(" -> ")), " -> door") << "the item's name needs the application's game";
    }

    // Group 3: an inventory item lying in the scene.
    put<LyingItem>("coin", 600, 0);
    EXPECT_EQ(hinter.find_hint(*hall, inventory.get())->describe(), "coin");

    // Group 2: an object of the silhouette list.
    set_in("hall", "root/scenes/hall/objects/bell", "contour_group", "brass");
    put<kv::ItemByContourSceneObject>("bell", 400, 0);
    auto contours = std::make_shared<kv::NecessaryObjectsByContourSceneObject>();
    hall->push_back_object(contours);
    talvo::kiln_game::NamedProperties enable("enable_items_by_contour");
    enable.set_string("group", "brass");
    session.dispatcher().dispatch(kv::ActionPacket(enable));
    hall->on_update(0.1f);
    ASSERT_EQ(contours->listed().size(), 1u);
    EXPECT_EQ(hinter.find_hint(*hall, inventory.get())->describe(), "bell");

    // Group 1: an object of the find-by-name list.
    put<kv::ItemByNameSceneObject>("vase", 500, 0);
    auto names = std::make_shared<kv::NecessaryObjectsByNameSceneObject>();
    hall->push_back_object(names);
    hall->on_update(0.1f);
    ASSERT_EQ(names->entries_count(), 1u);
    EXPECT_EQ(hinter.find_hint(*hall, inventory.get())->describe(), "vase");

    game->remove_game_object(inventory.get());
}

TEST_F(HintSearch, RandomTrialsDrawAmongTheRestAndSkipCoveredObjectsAndPlaceholders)
{
    kv::Hinter hinter;
    auto a = put<LyingItem>("a", 0, 0);
    auto b = put<LyingItem>("b", 20, 0);
    auto c = put<LyingItem>("c", 40, 0);
    b->takeable = false;

    // 1 of 3 is b, which fails; then 1 of the remaining 2 is c.
    script = {1, 1};
    EXPECT_EQ(found(hinter, *hall), "c");
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(b->asked, 1) << "each candidate is tried once";

    // c under a larger shown object in front: the trial goes on to a.
    put<kv::MaterialSceneObject>("curtain", 30, 0, 30, 5);
    draws = 0;
    script = {2, 0};
    EXPECT_EQ(found(hinter, *hall), "a");
    EXPECT_EQ(draws, 2);

    // A 1-by-1 item without a mask is a placeholder and never hinted.
    c->set_position({100.0f, 100.0f});
    c->set_dimensions({1, 1});
    a->takeable = false;
    script = {2, 0, 0};
    EXPECT_EQ(found(hinter, *hall), "<none>");
}

TEST_F(HintSearch, TheScriptChooserHandsItemHintsToScriptsAndYieldsNothingForTheRest)
{
    kv::LuaHinter lua;
    auto key = put<LyingItem>("key", 0, 0);
    const auto data = lua.find_hint(*hall, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->describe(), "key");
    sent.clear();
    EXPECT_TRUE(data->apply(*hall));
    EXPECT_EQ(sent, (std::vector<std::string>{"lua_inventory_item_on_scene_hint:key"}));

    hall->remove_object(key.get());
    auto door = put<kv::MaterialSceneObject>("door", 0, 0);
    give_actions("hall", "door", "show_object");
    EXPECT_EQ(lua.find_hint(*hall, nullptr), nullptr) << "the first qualifying group decides, even when empty";
}

TEST_F(HintSearch, TheNearestSceneIsFoundThroughTheWaysOutInNameOrder)
{
    // hall -> attic (nothing; leads back to hall: a cycle)
    // hall -> cellar (nothing) -> vault (a door to open)
    // hall -> yard (a lying key) only through a way whose conditions fail
    // garden (a lying key) is reached from nowhere
    auto attic = keep_scene("attic");
    auto cellar = keep_scene("cellar");
    auto vault = keep_scene("vault");
    auto yard = keep_scene("yard");
    auto garden = keep_scene("garden");
    put<LyingItem>(yard, "yard_key", 0, 0);
    put<LyingItem>(garden, "garden_key", 0, 0);
    auto vault_key = put<LyingItem>(vault, "vault_key", 0, 0);

    put<kv::MaterialSceneObject>("to_attic", 0, 0);
    put<kv::MaterialSceneObject>("to_cellar", 100, 0);
    put<kv::MaterialSceneObject>("to_yard", 200, 0);
    give_actions("hall", "to_attic", "change_scene", {{"change_scene", {{"name", "attic"}}}});
    give_actions("hall", "to_cellar", "change_scene", {{"change_scene", {{"name", "cellar"}}}});
    give_actions("hall", "to_yard", "change_scene",
                 {{"change_scene", {{"name", "yard"}}},
                  {"change_scene/conditions", {{"conditions", "have_marks_1"}}},
                  {"change_scene/conditions/have_marks_1", {{"keys", "never_set"}}}});
    put<kv::MaterialSceneObject>(attic, "back", 0, 0);
    give_actions("attic", "back", "change_scene", {{"change_scene", {{"name", "hall"}}}});
    put<kv::MaterialSceneObject>(cellar, "down", 0, 0);
    give_actions("cellar", "down", "change_scene", {{"change_scene", {{"name", "vault"}}}});

    kv::Hinter hinter;
    std::string scene;
    const auto data = kv::find_hint_in_nearest_scene(*hall, nullptr, hinter, scene);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(scene, "vault");
    EXPECT_EQ(data->describe(), "vault_key");
    added.clear();
    EXPECT_TRUE(data->apply(*hall));
    ASSERT_EQ(added.size(), 1u) << "one marker, on the first step";
    const auto marker = std::dynamic_pointer_cast<kv::BaseHintRenderable>(added[0].renderable);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->position(), (talvo::math::Point2<int>{105, 5})) << "on the way to the cellar";

    // A neighbour never visited is a hit at once.
    game->scene_states_["attic"].visited = false;
    scene.clear();
    const auto unvisited = kv::find_hint_in_nearest_scene(*hall, nullptr, hinter, scene);
    ASSERT_NE(unvisited, nullptr);
    EXPECT_EQ(scene, "attic");
    EXPECT_EQ(unvisited->describe(), "not_visited_scene");

    // Nothing anywhere reachable: no hint.
    game->scene_states_["attic"].visited = true;
    vault->remove_object(vault_key.get());
    EXPECT_EQ(kv::find_hint_in_nearest_scene(*hall, nullptr, hinter, scene), nullptr);
}

TEST_F(HintSearch, APressWithNothingToShowClosesTheOpenCloseUpAndSearchesAgainOnceItHasGone)
{
    auto chest = put<Chest>("chest", 0, 0);
    auto fader = put<Fader>(kv::container_fader_name(), 0, 0, 100, 5);
    fader->open = "chest";
    sent.clear();
    session.dispatcher().dispatch(logic::BaseAction(actions::hint_button_pressed));
    EXPECT_EQ(sent,
              (std::vector<std::string>{"set_global_mark:in_hint", "close_container:chest", "reset_global_mark:in_hint"}));
    EXPECT_TRUE(hint->do_hint().waiting_for_container());

    sent.clear();
    session.dispatcher().dispatch(logic::BaseAction(actions::hint_button_pressed));
    EXPECT_EQ(sent, (std::vector<std::string>{"set_global_mark:in_hint", "reset_global_mark:in_hint"}))
        << "a press during the close-up's fade is ignored";
    hint->update(0.1f);
    EXPECT_TRUE(hint->do_hint().waiting_for_container()) << "the fader still shows";

    // The close-up goes; the search runs again by itself and finds the door.
    put<kv::MaterialSceneObject>("door", 200, 0);
    give_actions("hall", "door", "show_object");
    fader->set_visible(false);
    fader->open.clear();
    sent.clear();
    hint->update(0.1f);
    EXPECT_FALSE(hint->do_hint().waiting_for_container());
    EXPECT_EQ(sent, (std::vector<std::string>{"hint_object:door"}));
    EXPECT_FLOAT_EQ(hint->charge(), 0.0f);
    (void)chest;
}

TEST_F(HintSearch, WithCheatsAndCtrlAHintShownIsDescribedInABox)
{
    std::vector<std::u16string> boxes;
    auto previous_box = platform::set_message_box_hook([&](const platform::message_box_request& request) {
        boxes.push_back(request.caption + u"|" + request.text);
        return 1;
    });
    auto previous_keys = kv::KelvaneGameScreen::InputHandler::key_held();
    bool ctrl = true;
    kv::KelvaneGameScreen::InputHandler::key_held() = [&](int key) { return key == 17 && ctrl; };
    talvo::kiln::app_config().set_value<std::string>("debug/@cheat_enabled", "true");
    talvo::kiln::app_config().sync_values();

    put<kv::MaterialSceneObject>("door", 0, 0);
    give_actions("hall", "door", "show_object");
    session.dispatcher().dispatch(logic::BaseAction(actions::hint_button_pressed));
    EXPECT_EQ(boxes, (std::vector<std::u16string>{u"Hint|door"}));
    EXPECT_FLOAT_EQ(hint->charge(), 0.0f) << "a direct hint costs the direct price";

    boxes.clear();
    ctrl = false;
    hint->add_charge(1.0f);
    session.dispatcher().dispatch(logic::BaseAction(actions::hint_button_pressed));
    EXPECT_TRUE(boxes.empty()) << "only while Ctrl is held";

    talvo::kiln::app_config().set_value<std::string>("debug/@cheat_enabled", "false");
    talvo::kiln::app_config().sync_values();
    kv::KelvaneGameScreen::InputHandler::key_held() = previous_keys;
    platform::set_message_box_hook(previous_box);
}

TEST_F(HintSearch, TheGameLayersButtonsFollowTheChargeAndDrainAfterAHint)
{
    game->remove_game_object(hint.get());
    hint.reset();
    set_common("root/gui/interface/hint/indicator", "charge_time", "90");
    set_common("root/gui/interface/hint/indicator", "dummy_control", "false");
    std::vector<std::string> events;
    auto previous_sink = kv::set_statistics_sink([&](const std::string& event) { events.push_back(event); });
    auto layered = std::make_shared<kv::Ambrith3HintGameObject>();
    game->add_game_object(layered);
    auto* control = dynamic_cast<kv::Ambrith3HintGameObjectControl*>(layered->control().get());
    ASSERT_NE(control, nullptr);
    const auto shown = [&] {
        std::string out;
        out += control->hint_button().visible() ? "hint " : "";
        out += control->charging_hint_button().visible() ? "charging " : "";
        out += control->inactive_hint_button().visible() ? "inactive " : "";
        out += control->skip_button().visible() ? "skip " : "";
        out += control->charging_skip_button().visible() ? "charging_skip " : "";
        return out;
    };

    control->on_update(0.0f);
    EXPECT_EQ(shown(), "hint ") << "a full charge";

    // Half a charge: the charging button tells the time left, doubled in an
    // expert game; the recharged sound plays only while it shows.
    struct Mode {
        int rules;
        float left;
    } modes[] = {{0, 45.0f}, {1, 90.0f}};
    for (const Mode& m : modes) {
        game->set_difficulty_rules(std::make_shared<kv::KVGameDifficultRules>(m.rules));
        layered->add_charge(0.5f - layered->charge());
        control->on_update(0.0f);
        EXPECT_EQ(shown(), "charging ") << "mode " << m.rules;
        EXPECT_FLOAT_EQ(control->charging_hint_button().time_left(), m.left) << "mode " << m.rules;
    }
    game->set_difficulty_rules(nullptr);

    // A press that finds nothing takes nothing: no drain, the button stays.
    layered->add_charge(1.0f);
    control->on_update(0.0f);
    control->on_hint_click();
    EXPECT_FLOAT_EQ(layered->charge(), 1.0f);
    EXPECT_FLOAT_EQ(control->hint_drain_left(), 0.0f);
    control->on_update(0.0f);
    EXPECT_EQ(shown(), "hint ");

    // A hint at the direct price: the charging button drains in half a
    // second, then stays with the time left.
    put<kv::MaterialSceneObject>("door", 0, 0);
    give_actions("hall", "door", "show_object");
    control->on_hint_click();
    EXPECT_FLOAT_EQ(layered->charge(), 0.0f);
    EXPECT_FLOAT_EQ(control->hint_drain_left(), 0.5f);
    control->on_update(0.25f);
    EXPECT_EQ(shown(), "charging ");
    EXPECT_FLOAT_EQ(control->charging_hint_button().time_left(), 0.0f) << "no tooltip while draining";
    control->on_update(0.25f);
    EXPECT_FLOAT_EQ(control->hint_drain_left(), 0.0f);
    EXPECT_FLOAT_EQ(control->charging_hint_button().time_left(), 90.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"hint&state=active", "hint&state=active"}));

    game->remove_game_object(layered.get());
    kv::set_statistics_sink(previous_sink);
}

// The game layer's buttons over a scene with the engine's skippable blocks.
class HintButtons : public HintSearch {
protected:
    void SetUp() override
    {
        services.engine_services = true;
        HintSearch::SetUp();
        game->remove_game_object(hint.get());
        hint.reset();
        set_common("root/gui/interface/hint/indicator", "charge_time", "90");
        set_common("root/gui/interface/hint/indicator", "dummy_control", "false");
        previous_sink_ = kv::set_statistics_sink([this](const std::string& event) { events.push_back(event); });
        layered = std::make_shared<kv::Ambrith3HintGameObject>();
        game->add_game_object(layered);
        control = dynamic_cast<kv::Ambrith3HintGameObjectControl*>(layered->control().get());
    }
    void TearDown() override
    {
        talvo::kiln::app_config().set_value<std::string>("debug/@unlimit_hint", "false");
        talvo::kiln::app_config().sync_values();
        control = nullptr;
        game->remove_game_object(layered.get());
        layered.reset();
        kv::set_statistics_sink(previous_sink_);
        HintSearch::TearDown();
    }
    kv::SkipableBlocksManager& blocks() { return dynamic_cast<kv::SkipableBlocksManager&>(hall->skipable_blocks_manager()); }
    std::string shown()
    {
        std::string out;
        out += control->hint_button().visible() ? "hint " : "";
        out += control->charging_hint_button().visible() ? "charging " : "";
        out += control->inactive_hint_button().visible() ? "inactive " : "";
        out += control->skip_button().visible() ? "skip " : "";
        out += control->charging_skip_button().visible() ? "charging_skip " : "";
        return out;
    }
    void hide_hint_in_skip_mode(bool hide)
    {
        set_in(talvo::kiln::common_property_manager_id, "root/gui/interface/hint/indicator", "hide_hint_in_skip_mode",
               hide ? "true" : "false");
    }

    std::shared_ptr<kv::Ambrith3HintGameObject> layered;
    kv::Ambrith3HintGameObjectControl* control = nullptr;
    std::vector<std::string> events;

private:
    kv::StatisticsSink previous_sink_;
};

TEST_F(HintButtons, InsideABlockTheSkipPairTakesThePlaceOfTheHintPair)
{
    ASSERT_NE(control, nullptr);
    blocks().enter("intro", 10.0f);
    blocks().update(5.0f);
    ASSERT_EQ(blocks().current_block(), "intro");

    // Half the skip charge: only the charging skip button, with its time
    // left, however full the hint charge is.
    control->on_update(0.0f);
    EXPECT_EQ(shown(), "charging_skip ");
    EXPECT_FLOAT_EQ(control->skip_time_left(), 5.0f);
    EXPECT_FLOAT_EQ(control->charging_skip_button().time_left(), 5.0f);

    // With the hint pair kept beside it: the inactive hint button at a full
    // charge, the charging one with its own time left below it.
    hide_hint_in_skip_mode(false);
    control->on_update(0.0f);
    EXPECT_EQ(shown(), "inactive charging_skip ");
    layered->add_charge(-0.5f);
    control->on_update(0.0f);
    EXPECT_EQ(shown(), "charging charging_skip ");
    EXPECT_FLOAT_EQ(control->charging_hint_button().time_left(), 45.0f);
    hide_hint_in_skip_mode(true);
    layered->add_charge(1.0f);

    // The skip charge fills: the skip button; a click skips the block and
    // the charging skip button drains for half a second.
    blocks().update(5.0f);
    control->on_update(0.0f);
    EXPECT_EQ(shown(), "skip ");
    sent.clear();
    control->on_skip_click();
    EXPECT_EQ(sent, (std::vector<std::string>{"skip_block:intro"}));
    EXPECT_EQ(blocks().current_block(), "") << "the scene skipped the block";
    EXPECT_FLOAT_EQ(control->skip_drain_left(), 0.5f);
    control->on_update(0.25f);
    EXPECT_EQ(shown(), "charging_skip ");
    EXPECT_FLOAT_EQ(control->charging_skip_button().time_left(), 0.0f) << "no tooltip while draining";

    // Out of the block after the drain: the hint pair again.
    control->on_update(0.25f);
    EXPECT_FLOAT_EQ(control->skip_drain_left(), 0.0f);
    EXPECT_EQ(shown(), "hint ");
}

TEST_F(HintButtons, TheUnlimitedHintSwitchFillsBothCharges)
{
    ASSERT_NE(control, nullptr);
    talvo::kiln::app_config().set_value<std::string>("debug/@unlimit_hint", "true");
    talvo::kiln::app_config().sync_values();

    // A block just entered can be skipped at once.
    blocks().enter("intro", 10.0f);
    control->on_update(0.0f);
    EXPECT_EQ(shown(), "skip ");
    EXPECT_FLOAT_EQ(control->skip_time_left(), 0.0f);
    blocks().close("intro");

    // A hint taken comes back at the next update: after the drain the
    // full hint button, never a charging one with time left.
    put<kv::MaterialSceneObject>("door", 0, 0);
    give_actions("hall", "door", "show_object");
    control->on_update(0.0f);
    EXPECT_EQ(shown(), "hint ");
    control->on_hint_click();
    EXPECT_FLOAT_EQ(layered->charge(), 0.0f);
    layered->on_update(0.1f);
    EXPECT_FLOAT_EQ(layered->charge(), 1.0f);
    control->on_update(0.1f);
    EXPECT_FLOAT_EQ(control->hint_drain_left(), 0.0f) << "the charge stands above the drain";
    EXPECT_EQ(shown(), "hint ");
}

TEST(AssumedItemInHand, AThrowingConditionLeavesNoPhantomItem)
{
    try {
        const kv::AssumedItemInHand assumed("key");
        EXPECT_EQ(kv::assumed_item_in_hand(), "key");
        throw std::runtime_error("a condition failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(kv::assumed_item_in_hand().empty());
}

TEST(TimeLeftTip, TheTextShowsMinutesAndTwoDigitSecondsOfTheTimeLeftPlusOne)
{
    struct Case {
        float left;
        const wchar_t* text;
    } cases[] = {{45.0f, L"0:46"}, {5.5f, L"0:06"}, {3600.0f, L"0:01"}, {119.0f, L"2:00"}, {0.0f, L"0:01"}};
    for (const Case& c : cases)
        EXPECT_EQ(kv::Ambrith3HintGameObjectControl::TimeLeftTipButton::time_text(L"%min%:%sec%", c.left), c.text) << c.left;
}

} // namespace

} // namespace hint_search_test
