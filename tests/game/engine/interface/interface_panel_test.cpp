// The interface panel: its game-menu button, background settings (wide
// variants), the slide of control layer 1 under explicit time steps, the
// completion of a running slide by a new request, and the intermediate
// game's interface counter replayed by a recreated panel.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/engine/interface/InterfaceControl.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "support/game/world/interface_harness.h"

namespace interface_panel_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
using namespace guidetest;

// Puts the panel on layer 1 of the double screen. The tests send packets and then step the layer
// by hand, so no slide moves on its own clock.
class InterfacePanel : public InterfaceHarness {
protected:
    // The game screen drops the panel before the session goes.
    void TearDown() override
    {
        panel.reset();
        InterfaceHarness::TearDown();
    }
    // The settings must be in place before the game starts and the panel is attached, because the
    // panel takes them up then. The panel is on its layer before attach, which is also when its
    // button is made.
    void Make(const std::string& common = "<root/>")
    {
        Properties(common);
        game = std::make_shared<CountingGame>();
        Start(game);
        panel = std::make_shared<kv::InterfaceControl>();
        screen->layers[1].add_control(panel.get());
        panel->attach(game.get());
    }
    talvo::kiln::Control& layer() { return screen->layers[1]; }
    // Null when the layer has no effect or one of another type. The effect belongs to the layer
    // and a new request replaces it, so ask again after each request.
    kv::ShowHideInterfaceEffect* effect()
    {
        return dynamic_cast<kv::ShowHideInterfaceEffect*>(layer().visibility_change_effect().get());
    }
    // One update of the layer with the effect advanced by the seconds first.
    void Step(float seconds)
    {
        // Without a running slide the layer is still updated, so a step is harmless after an
        // instant switch.
        if (kv::ShowHideInterfaceEffect* running = effect())
            running->update(seconds);
        layer().widget()->Update();
    }

    std::shared_ptr<CountingGame> game;
    std::shared_ptr<kv::InterfaceControl> panel;
};

TEST_F(InterfacePanel, TheGameMenuButtonAndTheBackgroundSettings)
{
    Make(R"(<root><gui><interface background="panel/back" background_offset="3; 4"/></gui></root>)");
    EXPECT_EQ(panel->background_name(), "panel/back");
    // The offset is one string split at the semicolon: "3; 4" gives x 3 and y 4.
    EXPECT_EQ(panel->background_offset().x, 3);
    EXPECT_EQ(panel->background_offset().y, 4);
    ASSERT_EQ(parts.buttons.size(), 1u);
    const ButtonDouble& button = *parts.buttons[0];
    EXPECT_EQ(button.sound, "data/sounds/game_menu_button_%state%");
    EXPECT_EQ(button.spots, (std::vector<std::string>{"image root/gui/interface/menu/back common_property_manager_id",
                                                      "text |root/gui/interface/menu/text common_property_manager_id"}));
    ASSERT_NE(button.holder, nullptr);
    EXPECT_EQ(button.holder->id(), "root/gui/interface/menu");
    EXPECT_EQ(button.control_.parent(), panel.get());
    button.click();
    EXPECT_EQ(screen->menu_requests, 1);

    // A detached panel drops its button and stops listening.
    panel->attach(nullptr);
    EXPECT_EQ(panel->game_menu_button(), nullptr);
    Send("hide_interface", {{"instantly", "true"}});
    EXPECT_TRUE(screen->layer_switches.empty());
}

TEST_F(InterfacePanel, AWideScreenReadsTheWideKeysAndDefaults)
{
    // Wide() comes before Make(), because the panel chooses between the plain and the wide keys
    // while it is being set up.
    Wide();
    Make();
    EXPECT_EQ(panel->background_name(), "interface/background_wide");
    // The default is written back under the wide key when it is read. The plain key is left unset,
    // which shows that it was not used.
    EXPECT_EQ(Stored("background_wide"), "interface/background_wide");
    EXPECT_EQ(Stored("background"), "<none>");
    EXPECT_EQ(parts.buttons.at(0)->holder->id(), "root/gui/interface/menu_wide");
}

TEST_F(InterfacePanel, HidingAtOnceAndSlidingOverDistanceByPps)
{
    Make(R"(<root><gui><interface show_hide_distance="100" show_hide_pps="200"/></gui></root>)");
    Send("hide_interface", {{"instantly", "true"}});
    EXPECT_FALSE(layer().visible()) << "in the same frame";
    EXPECT_EQ(effect(), nullptr);
    Send("show_interface", {{"instantly", "true"}});
    EXPECT_TRUE(layer().visible());

    Send("hide_interface", {{"instantly", "false"}});
    ASSERT_NE(effect(), nullptr);
    EXPECT_EQ(effect()->distance(), 100.0f);
    EXPECT_EQ(effect()->pps(), 200.0f);
    const struct {
        float seconds;
        int offset;
        bool visible;
    } steps[] = {{0.0f, 0, true}, {0.1f, 20, true}, {0.2f, 60, true}, {0.19f, 98, true}, {0.01f, 100, false}};
    for (const auto& s : steps) {
        Step(s.seconds);
        EXPECT_EQ(effect()->offset(), s.offset) << s.seconds;
        EXPECT_EQ(layer().visible(), s.visible) << s.seconds;
    }
    // The two instant switches come first; the whole slide adds a single entry and not one per
    // step.
    EXPECT_EQ(screen->layer_switches, (std::vector<std::pair<int, bool>>{{1, false}, {1, true}, {1, false}}));
}

TEST_F(InterfacePanel, ANewRequestCompletesTheRunningSlideFirst)
{
    Make(R"(<root><gui><interface show_hide_distance="100" show_hide_pps="100"/></gui></root>)");
    Send("hide_interface", {{"instantly", "false"}});
    // Half a second at 100 per second leaves the hide at 50 when the show request arrives.
    Step(0.5f);
    const kv::ShowHideInterfaceEffect* hiding = effect();
    Send("show_interface", {{"instantly", "false"}});
    ASSERT_NE(effect(), nullptr);
    EXPECT_NE(effect(), hiding) << "a finished effect never runs again";
    EXPECT_TRUE(effect()->showing);
    EXPECT_EQ(effect()->progress(), 0.0f);
    // The hide is carried to its end first, so the show begins at 100 and not at the 50 reached so
    // far. From there 0.25 seconds bring it to 75 and another 0.75 to the end.
    EXPECT_EQ(effect()->offset(), 100) << "the show starts fully displaced";
    EXPECT_TRUE(layer().visible());
    Step(0.25f);
    EXPECT_EQ(effect()->offset(), 75);
    Step(0.75f);
    EXPECT_FALSE(effect()->showing) << "finished";
    EXPECT_TRUE(layer().visible());
}

TEST_F(InterfacePanel, ADistanceOfZeroSwitchesAtOnce)
{
    Make(R"(<root><gui><interface show_hide_distance="0"/></gui></root>)");
    // The request asks for a slide, but with no distance to cover the layer is hidden without a
    // step.
    Send("hide_interface", {{"instantly", "false"}});
    EXPECT_FALSE(layer().visible());
}

TEST_F(InterfacePanel, OtherKindsAndPacketsWithoutTheFlagAreIgnored)
{
    Make();
    Send("hide_interface");
    // Kinds are compared with case, so the capital letter makes this an unknown packet even though
    // it carries the flag.
    Send("Hide_interface", {{"instantly", "true"}});
    Send("show_inventory", {{"instantly", "true"}});
    EXPECT_TRUE(screen->layer_switches.empty());
    EXPECT_EQ(game->counter, 0);
}

TEST_F(InterfacePanel, ARecreatedPanelReplaysTheInterfaceCounter)
{
    Make();
    Send("hide_interface", {{"instantly", "true"}});
    Send("hide_interface", {{"instantly", "true"}});
    Send("show_interface", {{"instantly", "true"}});
    // A hide counts -1 and a show +1, so two hides and one show leave -1.
    EXPECT_EQ(game->counter, -1);
    screen->layer_switches.clear();
    panel->create();
    // The replay sends as many switches as the counter is away from zero, with its sign as the
    // direction: -1 gives one hide, 2 gives two shows.
    EXPECT_EQ(screen->layer_switches, (std::vector<std::pair<int, bool>>{{1, false}}));
    game->counter = 2;
    screen->layer_switches.clear();
    panel->create();
    EXPECT_EQ(screen->layer_switches, (std::vector<std::pair<int, bool>>{{1, true}, {1, true}}));
    // One button came from the attach in Make() and two from the create() calls.
    EXPECT_EQ(parts.buttons.size(), 3u) << "each creation builds its button";
    EXPECT_EQ(parts.buttons[0]->control_.parent(), panel.get()) << "the double keeps the old one";
}

} // namespace

} // namespace interface_panel_test
