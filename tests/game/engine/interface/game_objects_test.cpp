// The game objects of the interface panel: the info buttons and their
// dialogs, story tasks and their hints at and below full charge, the
// inventory item task counting items down, the exit shine's placement, the
// panels' comings and goings with the interface mode, and each object's
// saved record byte by byte and read back.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "framework/graphics/Image.h"
#include "game/engine/interface/HintCharge.h"
#include "game/engine/interface/InfoGameObject.h"
#include "game/engine/interface/InventoryItemTaskGameObject.h"
#include "game/engine/interface/SceneExitsShineGameObject.h"
#include "game/engine/interface/TasksGameObject.h"
#include "game/world/renderables/ImageEffects.h"
#include "support/game/world/interface_harness.h"
#include "support/stream_bytes.h"
#include "talvo/io/Stream.h"

namespace game_objects_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
using namespace guidetest;

using Bytes = testsupport::StreamBytes;

using testsupport::load;
using testsupport::saved;

// The using-declaration makes charge_ public, so a test can put the charge at an exact level and
// then ask for a hint. Saving and loading do nothing because no test here reads this object's
// record back.
class HintDouble : public kv::HintChargeAccess {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    using HintChargeAccess::charge_;
};

// The game has already entered the scene "hall" when a test body begins. A test then sets its
// properties, adds its object to the game and calls Start, in that order, so that the object finds
// its settings when it is attached.
class GameObjects : public InterfaceHarness {
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        game = std::make_shared<GameDouble>();
        scene = std::make_shared<SceneDouble>("hall");
        game->enter(scene);
    }
    // The kinds and "name" or "text_key" of the packets sent since the mark.
    std::vector<std::string> Sent(std::size_t from = 0)
    {
        std::vector<std::string> out;
        for (std::size_t i = from; i < screen->packets.size(); ++i) {
            std::string value;
            // text_key wins over name when a packet has both. With neither, value stays empty and
            // the entry ends in a space, which is why an expected entry reads "set_game_info "
            // with nothing after it.
            if (!screen->packets[i].get_string("text_key", value))
                screen->packets[i].get_string("name", value);
            out.push_back(screen->packets[i].name() + " " + value);
        }
        return out;
    }

    std::shared_ptr<GameDouble> game;
    std::shared_ptr<SceneDouble> scene;
};

TEST_F(GameObjects, TheInfoButtonFollowsTheKeyAndEachClickAsksForItsText)
{
    // With enabled="true" two buttons are made, first the one for a set key and then the one for
    // no key. The references taken below rely on that order.
    Properties(R"(<root><gui><interface><info enabled="true"/></interface></gui></root>)");
    auto info = std::make_shared<kv::InfoGameObject>();
    game->add_game_object(info);
    Start(game);
    ASSERT_EQ(parts.buttons.size(), 2u);
    ButtonDouble& enabled = *parts.buttons[0];
    ButtonDouble& disabled = *parts.buttons[1];
    ASSERT_EQ(screen->attached.size(), 2u);
    EXPECT_EQ(screen->attached[0].control, &enabled.control_);
    EXPECT_EQ(screen->attached[1].control, &disabled.control_);
    EXPECT_EQ(screen->attached[1].layer, 1);
    EXPECT_EQ(screen->attached[1].order, 1);
    EXPECT_EQ(enabled.holder->id(), "root/gui/interface/info");
    EXPECT_EQ(disabled.spots.at(0), "image root/gui/interface/info/disabled_button/back common_property_manager_id");
    // No key has been set yet, so the button for the missing key is the one that shows. Exactly
    // one of the two is visible at each point checked here.
    EXPECT_FALSE(enabled.control_.visible());
    EXPECT_TRUE(disabled.control_.visible());

    Send("set_game_info", {{"text_key", "root/game_info/@lock"}});
    EXPECT_TRUE(enabled.control_.visible());
    EXPECT_FALSE(disabled.control_.visible());
    // Packets given to Send are recorded along with those the object sends. The mark is taken
    // after the first set_game_info, so that packet stays out of the expected list while the
    // later, empty one is in it.
    const std::size_t mark = screen->packets.size();
    disabled.click(); // only while no key is set
    enabled.click();
    Send("set_game_info");
    EXPECT_EQ(info->info_text_key(), "") << "no text_key clears the key";
    EXPECT_TRUE(disabled.control_.visible());
    // The roles are now swapped: with the key cleared the enabled button sends nothing, and the
    // disabled one asks for the fixed @disabled text. Of the four clicks since the mark only two
    // send a packet.
    enabled.click();
    disabled.click();
    EXPECT_EQ(Sent(mark), (std::vector<std::string>{"show_game_info_dialog root/game_info/@lock", "set_game_info ",
                                                    "show_game_info_dialog root/game_info/@disabled"}));
}

TEST_F(GameObjects, WithoutEnabledNoButtonsAndTheKeyIsStillKept)
{
    Properties("<root/>");
    auto info = std::make_shared<kv::InfoGameObject>();
    game->add_game_object(info);
    Start(game);
    EXPECT_TRUE(parts.buttons.empty());
    EXPECT_TRUE(screen->attached.empty());
    Send("set_game_info", {{"text_key", "k"}});
    EXPECT_EQ(info->info_text_key(), "k");
    // The record is a zero word followed by the key as a string. Whether the buttons exist has no
    // effect on it.
    EXPECT_EQ(std::string(saved(*info)), std::string(Bytes().u32(0).str("k")));

    // Read back, the key shows the info button on attach.
    session->detach_game();
    // The node now enables the button, so the object read back below can make its buttons in a
    // second game. The first object was attached without them and would not show this.
    Properties(R"(<root><gui><interface><info enabled="true"/></interface></gui></root>)");
    auto loaded = std::make_shared<kv::InfoGameObject>();
    load(*loaded, saved(*info));
    EXPECT_EQ(loaded->info_text_key(), "k");
    auto again = std::make_shared<GameDouble>();
    again->add_game_object(loaded);
    Start(again);
    // The assertion stops the test on a null button, since the next line dereferences it. No
    // set_game_info is sent to this second game, so the visible button can only come from the key
    // that was loaded.
    ASSERT_NE(loaded->info_button(), nullptr);
    EXPECT_TRUE(loaded->info_button()->control().visible());
}

TEST_F(GameObjects, TasksActivateOnceAndCompleteOnlyWhenActive)
{
    Properties("<root/>");
    auto tasks = std::make_shared<kv::TasksGameObject>();
    game->add_game_object(tasks);
    Start(game);
    struct Step {
        const char* kind;
        const char* name;
    };
    // Four of the nine steps change something: "a" is activated, "b" is activated, "a" is
    // completed, "z" is activated. The empty name, the repeated "a", the completion of the
    // inactive "z", the return of the completed "a" and the capital letter in the kind are
    // ignored. The early completion of "z" is not remembered either, as "z" can still become
    // active afterwards.
    const Step steps[] = {{"activate_task", "a"},     {"activate_task", ""},  {"activate_task", "a"},
                          {"set_task_complete", "z"}, {"activate_task", "b"}, {"set_task_complete", "a"},
                          {"activate_task", "a"},     {"activate_task", "z"}, {"Activate_task", "q"}};
    for (const Step& s : steps)
        Send(s.kind, {{"name", s.name}});
    EXPECT_EQ(tasks->active_tasks(), (std::vector<std::string>{"b", "z"}));
    EXPECT_EQ(tasks->completed_tasks(), (std::set<std::string>{"a"}));
    // The panel is told of real changes only, so its count matches the four effective steps and
    // not the nine packets.
    EXPECT_EQ(parts.panels.at(0)->changes, 4);
    EXPECT_TRUE(tasks->is_task_active("z"));
    EXPECT_TRUE(tasks->is_task_complete("a"));
}

TEST_F(GameObjects, TheTaskPanelComesAndGoesWithTheInterfaceModeAndTheFlagIsSaved)
{
    Properties("<root/>");
    auto tasks = std::make_shared<kv::TasksGameObject>();
    EXPECT_FALSE(tasks->panel_hidden()) << "the default modes have tasks";
    game->add_game_object(tasks);
    Start(game);
    PanelDouble& panel = *parts.panels.at(0);
    ASSERT_EQ(screen->attached.size(), 1u);
    EXPECT_EQ(screen->attached[0].order, 1);
    // The mode is a list of panel names, and this one lacks "tasks". The panel's control is then
    // taken off its parent, while the task object itself goes on working.
    Send("switch_interface_mode", {{"mode", "inventory"}});
    EXPECT_TRUE(tasks->panel_hidden());
    EXPECT_EQ(panel.control_.parent(), nullptr);
    // A task activated while the panel is hidden must still be kept, because the panel shows it
    // when it comes back.
    Send("activate_task", {{"name", "a"}});
    const std::string hidden = saved(*tasks);
    // The record holds a zero word, the count and names of the active tasks, the count and names
    // of the completed ones, and one byte for the hidden flag. Here that is one active task, no
    // completed one and the flag at 1.
    EXPECT_EQ(hidden, std::string(Bytes().u32(0).u32(1).str("a").u32(0).u8(1)));
    Send("switch_interface_mode", {{"mode", "inventory; tasks"}});
    EXPECT_FALSE(tasks->panel_hidden());
    EXPECT_EQ(panel.control_.parent(), &screen->layers[1]);
    Send("set_task_complete", {{"name", "a"}});
    Send("activate_task", {{"name", "c"}});
    Send("activate_task", {{"name", "b"}});
    // Active tasks are written in the order of activation, so "c" stands before "b". Sorting them
    // would change the saved bytes and the order after loading.
    EXPECT_EQ(std::string(saved(*tasks)), std::string(Bytes().u32(0).u32(2).str("c").str("b").u32(1).str("a").u8(0)));

    kv::TasksGameObject loaded;
    load(loaded, hidden);
    EXPECT_EQ(loaded.active_tasks(), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(loaded.panel_hidden());
    // A count word of 0xFFFFFFFE says that the real count follows in the next word, here 1 for
    // "x". Loading into an object that already holds "a" also shows that a load replaces the old
    // tasks and the old flag instead of adding to them.
    load(loaded, Bytes().u32(0).u32(0xFFFFFFFE).u32(1).str("x").u32(2).str("p").str("q").u8(0));
    EXPECT_EQ(loaded.active_tasks(), (std::vector<std::string>{"x"})) << "the long count";
    EXPECT_EQ(loaded.completed_tasks(), (std::set<std::string>{"p", "q"}));
    EXPECT_FALSE(loaded.panel_hidden());
}

TEST_F(GameObjects, ATaskHintNeedsTheFullChargeAndSpendsIt)
{
    // The hint sits in the properties of the scene "hall", not in the common ones. Its action is
    // named set_game_info_1, and the packet goes out with the kind set_game_info.
    Properties(
        "<root/>", "<root/>",
        {{"hall",
          R"(<root><scenes><hall><tasks><key><hint actions="set_game_info_1"><set_game_info_1 text_key="root/hints/@key"/></hint></key></tasks></hall></scenes></root>)"}});
    auto tasks = std::make_shared<kv::TasksGameObject>();
    auto hint = std::make_shared<HintDouble>();
    game->add_game_object(hint);
    game->add_game_object(tasks);
    Start(game);
    struct Case {
        float charge;
        const char* task;
        float after;
        std::vector<std::string> sent;
    };
    // Just below full, at 0.99, the charge is kept and a set_hint packet explains the refusal. At
    // 1.0 the hint is given and the charge drops to 0. A task without a hint costs nothing even at
    // full charge, and nothing is sent.
    const Case cases[] = {
        {0.99f, "key", 0.99f, {"set_hint"}},
        {1.0f, "key", 0.0f, {"set_game_info"}},
        {1.0f, "no_hint", 1.0f, {}},
    };
    for (const Case& c : cases) {
        hint->charge_ = c.charge;
        const std::size_t mark = screen->packets.size();
        tasks->request_task_hint(c.task);
        EXPECT_FLOAT_EQ(hint->charge(), c.after) << c.charge << " " << c.task;
        std::vector<std::string> kinds = screen->kinds();
        // kinds() covers all packets since the start, so those of the earlier cases are cut off
        // before comparing.
        kinds.erase(kinds.begin(), kinds.begin() + static_cast<std::ptrdiff_t>(mark));
        EXPECT_EQ(kinds, c.sent) << c.charge << " " << c.task;
    }
    std::string text;
    // The first packet of the whole test is the refusal from the 0.99 case, and its name is the
    // text shown for too little charge.
    ASSERT_TRUE(screen->packets.at(0).get_string("name", text));
    EXPECT_EQ(text, "root/hints/@cant_hint_low_battery");
}

TEST_F(GameObjects, TheItemTaskCountsTakenItemsDown)
{
    Properties("<root/>");
    auto task = std::make_shared<kv::InventoryItemTaskGameObject>();
    EXPECT_TRUE(task->panel_hidden()) << "the default modes lack the item task";
    game->add_game_object(task);
    Start(game);
    PanelDouble& panel = *parts.panels.at(0);
    EXPECT_TRUE(screen->attached.empty());

    // Names are split at semicolons, spaces around them are dropped, and repeats are merged into
    // one entry with a higher total. "A; B;A" thus gives A with a total of 2 and B with 1, in the
    // order of first appearance.
    Send("inventory_item_task", {{"item_names", "A; B;A"}, {"view_type", "name"}});
    ASSERT_EQ(task->item_task_size(), 2u);
    EXPECT_EQ(task->item_task(0).name, "A");
    EXPECT_EQ(task->item_task_total(0), 2u);
    EXPECT_EQ(task->item_task_remaining(1), 1u);
    EXPECT_EQ(task->view_type(), 0u);
    EXPECT_THROW(task->item_task(2), std::out_of_range);

    // A goes 2, 1, 0 and B goes 1, 0. The surplus B and A leave the counts at 0, which matters
    // because an unsigned count would wrap to a huge number. The panel still hears of the surplus
    // items, but not of C, which is not in the task.
    for (const char* taken : {"A", "C", "B", "B", "A", "A"})
        task->on_item_taken(taken);
    EXPECT_EQ(task->item_task_remaining(0), 0u);
    EXPECT_EQ(task->item_task_remaining(1), 0u);
    EXPECT_TRUE(task->item_task_complete(0));
    EXPECT_EQ(panel.taken, (std::vector<std::string>{"A", "B", "B", "A", "A"})) << "matching names only";

    Send("inventory_item_task", {{"item_names", "A"}});
    EXPECT_EQ(task->item_task_size(), 2u) << "without view_type nothing changes";
    // A complete packet replaces the whole list, so A and B are gone and X is the only entry. The
    // view type changes from 0 for "name" to 1 for "image".
    Send("inventory_item_task", {{"item_names", "X"}, {"view_type", "image"}});
    EXPECT_EQ(task->view_type(), 1u);
    EXPECT_EQ(std::string(saved(*task)), std::string(Bytes().u32(0).u32(1).u32(1).u32(0).str("X").u32(1).u32(1).u8(1)));

    // The panel was never attached before this point, since neither the default modes nor any
    // packet so far asked for it. Adding its name to the mode attaches it.
    Send("switch_interface_mode", {{"mode", "inventory; inventory_item_task"}});
    ASSERT_EQ(screen->attached.size(), 1u);
    EXPECT_EQ(screen->attached[0].order, -2);
    EXPECT_FALSE(task->panel_hidden());
    // An empty item_names together with a view_type clears the task, unlike the packet without
    // view_type above, which is ignored.
    Send("inventory_item_task", {{"item_names", ""}, {"view_type", "image"}});
    EXPECT_EQ(task->item_task_size(), 0u);

    kv::InventoryItemTaskGameObject loaded;
    // The long form of the count is used here, 0xFFFFFFFE and then 1. Each entry is a zero word,
    // the name, the remaining number and the total; 2 and 3 differ so that a swap of the two would
    // show.
    load(loaded, Bytes().u32(0).u32(1).u32(0xFFFFFFFE).u32(1).u32(0).str("Y").u32(2).u32(3).u8(0));
    ASSERT_EQ(loaded.item_task_size(), 1u);
    EXPECT_EQ(loaded.item_task(0).name, "Y");
    EXPECT_EQ(loaded.item_task_remaining(0), 2u);
    EXPECT_EQ(loaded.item_task_total(0), 3u);
    EXPECT_FALSE(loaded.panel_hidden());
}

// The scene's input handler as the shine asks it.
class HoverDouble : public logic::BaseSceneObject, public kv::HoveredExitFace {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    const std::string& hovered_exit() const override { return exit; }
    // hovered_exit() returns a reference to this string, so a test moves the cursor by assigning
    // to it, and the next update of the shine sees the new exit. An empty string means that no
    // exit is hovered.
    std::string exit;
};

TEST_F(GameObjects, TheExitShineIsPlacedByItsAlignmentForEachScreenKind)
{
    struct Case {
        const char* what;
        bool wide;
        const char* settings;
        int x;
        int y;
    };
    // Placement starts from the first corner of the exit's rectangle, (100, 200), and the picture
    // is 41 by 20. Centre and bottom give 100 - 20 = 80, with half of 41 taken as 20, and 200 - 20
    // = 180. Right and centre with the offset give 100 - 41 + 5 = 64 and 200 - 10 - 5 = 185. The
    // wide case only adds its offset of -10 to both.
    const Case cases[] = {
        {"centre and bottom", false, R"(h_align="center" v_align="bottom")", 80, 180},
        {"the defaults: top-left", false, "", 100, 200},
        {"right and centre with an offset", false, R"(h_align="right" v_align="center" offset="5; -5")", 64, 185},
        {"an unknown word keeps top-left", false, R"(h_align="Right" v_align="middle")", 100, 200},
        {"a wide screen reads its own node", true, "", 90, 190},
    };
    for (const Case& c : cases) {
        // 800 by 600 selects the mode_3_4 node and 1280 by 720 the mode_wide node. The size is set
        // before the shine is updated, as it picks the settings and the key of the cache.
        app->mWidth = c.wide ? 1280 : 800;
        app->mHeight = c.wide ? 720 : 600;
        // The screen is shared by all cases, so what the last one added is dropped here. The game,
        // the scene and the shine are made anew, and no cached settings carry over.
        screen->added.clear();
        game = std::make_shared<GameDouble>();
        scene = std::make_shared<SceneDouble>("hall");
        game->enter(scene);
        // Both nodes are present in every case. If the wrong one were read, the offset of -10
        // would appear in the narrow cases or be absent in the wide one.
        Properties(std::string(R"(<root><common><exit_rects><door><shine><mode_3_4 )") + c.settings +
                   R"(/><mode_wide offset="-10; -10"/></shine></door></exit_rects></common></root>)");
        Images({{"game/scene_exits_shine/door", solid_image(41, 20)}});
        scene->exits["door"] = kv::Rect{100, 200, 300, 260};
        auto hover = scene->add(std::make_shared<HoverDouble>());
        auto shine = std::make_shared<kv::SceneExitsShineGameObject>();
        game->add_game_object(shine);
        Start(game);
        // The shine gets to know the scene, and through it the hover handler, from this action, so
        // it is dispatched before the first update.
        session->dispatcher().dispatch(logic::ObjectAction(talvo::kiln_game::actions::attach_scene, scene));
        hover->exit = "door";
        shine->update(0.0f);
        ASSERT_EQ(screen->added.size(), 1u) << c.what;
        EXPECT_EQ(screen->added[0].layer, 0);
        EXPECT_EQ(screen->added[0].sub_layer, 3);
        // The added object is held by a base type, and its position can be read only after the
        // cast. A null result ends the test before it is used.
        auto* fader = dynamic_cast<kv::AlphaFaderImageRenderable*>(screen->added[0].renderable.get());
        ASSERT_NE(fader, nullptr);
        EXPECT_EQ(fader->position(), (talvo::kiln_game::PointI{c.x, c.y})) << c.what;
        EXPECT_EQ(shine->settings_cache().count(c.wide ? "wide" : "3_4"), 1u) << c.what;
    }
}

TEST_F(GameObjects, TheShineFollowsTheCursorFromExitToExit)
{
    Properties("<root/>");
    Images({{"game/scene_exits_shine/door", solid_image(4, 4)}, {"game/scene_exits_shine/stairs", solid_image(4, 4)}});
    auto hover = scene->add(std::make_shared<HoverDouble>());
    auto shine = std::make_shared<kv::SceneExitsShineGameObject>();
    game->add_game_object(shine);
    Start(game);
    session->dispatcher().dispatch(logic::ObjectAction(talvo::kiln_game::actions::attach_scene, scene));
    EXPECT_EQ(std::string(saved(*shine)), std::string(Bytes().u32(0)));

    hover->exit = "door";
    shine->update(0.0f);
    // This shine is kept so that its removal can still be checked once the object has moved on to
    // another exit.
    const auto first = shine->shine();
    hover->exit = "stairs";
    shine->update(0.0f);
    EXPECT_TRUE(first->is_removed()) << "replaced in the same frame";
    EXPECT_EQ(screen->added.size(), 2u);
    shine->update(0.0f);
    EXPECT_EQ(screen->added.size(), 2u) << "the same exit: nothing new";
    hover->exit = "cellar"; // no picture: no glow, nothing sent
    shine->update(0.0f);
    // The old glow is dropped even though the new exit has no picture to put in its place, so
    // "stairs" does not go on shining while the cursor is on "cellar".
    EXPECT_EQ(shine->shine(), nullptr);
    EXPECT_EQ(screen->added.size(), 2u);
    hover->exit.clear();
    shine->update(0.0f);
    EXPECT_EQ(shine->hovered_exit(), "");

    hover->exit = "door";
    shine->update(0.0f);
    const auto last = shine->shine();
    session->dispatcher().dispatch(logic::ObjectAction(talvo::kiln_game::actions::detach_scene, scene));
    EXPECT_TRUE(last->is_removed());
    // hover still names "door", so a shine that kept asking the handler would add a fourth picture
    // here.
    shine->update(0.0f);
    EXPECT_EQ(screen->added.size(), 3u) << "no handler after the scene left";
    // The three entries are door, stairs and cellar. An exit without a picture has its settings
    // cached too, and the second visit to door reuses the entry it already had.
    EXPECT_EQ(shine->settings_cache().at("3_4").size(), 3u);
    // The local pointer keeps the shine alive after the game lets go of it, so its cache can still
    // be read on the next line.
    game->remove_game_object(shine.get());
    EXPECT_TRUE(shine->settings_cache().empty()) << "forgotten on detach";
}

} // namespace

} // namespace game_objects_test
