// The hint object as the interface sees it: a wanted hint below a full
// charge answered by the low-battery text, the hidden hint button kept off
// the screen across a save and a load, the indicator's bars and clicks, and
// the balloon's life.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "framework/graphics/Graphics.h"
#include "game/engine/interface/HintGameObject.h"
#include "game/engine/interface/HintIndicator.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/world/interface_harness.h"
#include "talvo/io/Stream.h"

namespace hint_press_test {

namespace {

using namespace guidetest;

// Drives a hint object, its indicator and its balloon against doubles, and checks what the screen
// double records or what a control draws and reports. One route starts the game on the session and
// sends actions or packets; the other builds controls directly and steps their time by hand. The
// fixture supplies a small property tree and a game standing in a scene, and the Balloon fixture
// below extends it with balloon settings and a font. The harness must be set up before the game is
// made, and the game is released before the harness is torn down.
class HintPress : public InterfaceHarness {
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        Properties(R"(<root><gui><interface><hint><indicator dummy_control="true"/></hint></interface></gui></root>)");
        game = std::make_shared<GameDouble>();
        game->enter(std::make_shared<SceneDouble>("hall"));
    }
    void TearDown() override
    {
        game.reset();
        InterfaceHarness::TearDown();
    }
    std::shared_ptr<GameDouble> game;
};

TEST_F(HintPress, AWantedHintBelowFullIsAnsweredByTheLowBatteryText)
{
    auto hint = std::make_shared<kv::HintGameObject>();
    // A new hint starts at 1.0, so this leaves 0.999: the refusal must come from being just below
    // full, not from being empty.
    hint->add_charge(-0.001f);
    game->add_game_object(hint);
    Start(game);
    session->dispatcher().dispatch(logic::ObjectAction(talvo::kiln_game::actions::want_hint, nullptr));
    // Asserted rather than expected, because the packet at index 0 is read next.
    ASSERT_EQ(screen->kinds(), (std::vector<std::string>{"set_hint"}));
    std::string name;
    screen->packets[0].get_string("name", name);
    EXPECT_EQ(name, "root/hints/@cant_hint_low_battery");
    // The refused request costs nothing; the charge is still 1.0 - 0.001.
    EXPECT_FLOAT_EQ(hint->charge(), 0.999f);
}

TEST_F(HintPress, AHiddenButtonStaysOffTheScreenAfterALoad)
{
    auto hint = std::make_shared<kv::HintGameObject>();
    game->add_game_object(hint);
    Start(game);
    ASSERT_EQ(screen->attached.size(), 1u);
    EXPECT_EQ(screen->attached[0].layer, 1);
    EXPECT_EQ(screen->attached[0].order, 2);
    Send("show_hint_button", {{"show", "false"}});
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    // Saved while the button is hidden, so the stream carries the hidden state that the second
    // object has to restore.
    hint->save(stream);
    session->detach_game();
    // Forgets the first game's attachment; whatever is recorded from here on comes from the loaded
    // hint.
    screen->attached.clear();

    auto loaded = std::make_shared<kv::HintGameObject>();
    std::stringbuf in(out.str(), std::ios::in | std::ios::binary);
    talvo::io::IStream input(&in, nullptr);
    loaded->load(input);
    auto other = std::make_shared<GameDouble>();
    other->enter(std::make_shared<SceneDouble>("hall"));
    other->add_game_object(loaded);
    Start(other);
    // The control has to exist even while hidden, since the later show packet only needs to attach
    // it.
    EXPECT_NE(loaded->control(), nullptr) << "made";
    EXPECT_TRUE(screen->attached.empty()) << "not attached";
    Send("show_hint_button", {{"show", "true"}});
    EXPECT_EQ(screen->attached.size(), 1u);
}

TEST_F(HintPress, TheIndicatorDrawsOneBarPerThirdOfTheCharge)
{
    struct Case {
        float charge;
        // Only whole thirds count: 0.33 * 3 = 0.99 gives no bar, 0.34 * 3 = 1.02 gives one, 0.99 *
        // 3 = 2.97 gives two. Bars fill from the right, so the first one starts at x = 20.
        std::vector<int> bars; // left edges
    } cases[] = {{0.33f, {}}, {0.34f, {20}}, {0.99f, {20, 10}}, {1.0f, {20, 10, 0}}};
    for (const Case& c : cases) {
        kv::HintGameObject hint;
        // The hint begins full, so the difference from 1.0 is added: for 0.34 that is -0.66.
        hint.add_charge(c.charge - 1.0f);
        kv::HintGameObjectControl indicator(hint);
        indicator.set_dimensions({30, 12});
        auto image = solid_image(30, 12, 0);
        Kiln::ImageGraphics graphics(image.get());
        indicator.on_draw(&graphics);
        const std::uint32_t* bits = image->GetBits();
        std::vector<int> dark;
        // Scans row 5 of the 30-pixel-wide image and records where each dark run begins, so a bar
        // counts once. The x == 0 test keeps the look to the left from reading the end of row 4.
        for (int x = 0; x < 30; ++x)
            if (bits[5 * 30 + x] == 0xFF2D2E25u && (x == 0 || bits[5 * 30 + x - 1] != 0xFF2D2E25u))
                dark.push_back(x);
        // The scan finds edges in rising order, while the cases list them from the right: 0, 10,
        // 20 becomes 20, 10, 0.
        std::sort(dark.rbegin(), dark.rend());
        EXPECT_EQ(dark, c.bars) << c.charge;
        EXPECT_EQ(bits[0], 0xFF878879u) << "the box";
        EXPECT_EQ(bits[11 * 30 + 25], 0xFF878879u) << "below the bars";
        EXPECT_EQ(bits[5 * 30 + 29], 0xFF878879u) << "the gap at the right edge";
    }
}

class Balloon : public HintPress {
protected:
    void SetUp() override
    {
        HintPress::SetUp();
        // The press area starts at 10; 10 and is 20 by 20, so x runs from 10 up to but not
        // including 30. The balloon's time is 20 seconds.
        Properties(R"(<root><gui><interface><hint><indicator dummy_control="true"><on_indicator_click_hint )"
                   R"(tooltip_base="root/tip" font="f" text_key="root/x" time_to_hint_remove="20" position="5; 6"/>)"
                   R"(<baloon_hint position="10; 10" dimensions="20; 20"/></indicator></hint></interface></gui>)"
                   R"(<tip/></root>)");
        Fonts({{"f", 4}});
    }
    void Press(kv::HintGameObjectControl& control, int x, int y, talvo::kiln::Control* handled = nullptr)
    {
        input.set_cursor_position({x, y});
        talvo::kiln::SelectPressEvent press(&input);
        // Marks the press as already taken by another control before the indicator sees it; null
        // leaves it free.
        press.set_handled_by(handled);
        control.process_event(press);
    }
    talvo::kiln::Input input;
};

TEST_F(Balloon, FadesInStaysFadesOutAndAKeptRequestShowsItAgain)
{
    kv::BaloonHint balloon(session.get(), "root/gui/interface/hint/indicator/on_indicator_click_hint");
    balloon.update(0.25f);
    EXPECT_FALSE(balloon.is_shown()) << "only on request";
    balloon.request_show();
    // A zero step carries out the request without advancing the fade, which is why alpha is still
    // 0 below.
    balloon.update(0.0f);
    ASSERT_TRUE(balloon.is_shown());
    ASSERT_EQ(screen->added.size(), 1u);
    EXPECT_EQ(screen->added[0].layer, 1);
    EXPECT_FLOAT_EQ(balloon.alpha(), 0.0f);
    balloon.update(0.25f);
    // The fade in lasts half a second, so 0.25 / 0.5 gives one half.
    EXPECT_NEAR(balloon.alpha(), 0.5f, 0.01f);
    balloon.update(0.25f);
    EXPECT_FLOAT_EQ(balloon.alpha(), 1.0f);
    // A request made while the balloon shows does not extend it. It is kept, and brings the
    // balloon back at the first update after it has gone.
    balloon.request_show();
    // Counts the two quarter-second steps already made. Quarters are exact in a float, so the
    // comparison with 19.0f is reliable, and the limit of 30 ends the loop if the balloon never
    // goes.
    float shown = 0.5f;
    while (balloon.is_shown() && shown < 30.0f) {
        balloon.update(0.25f);
        shown += 0.25f;
        if (shown == 19.0f) {
            EXPECT_FLOAT_EQ(balloon.alpha(), 1.0f);
        }
    }
    EXPECT_FLOAT_EQ(shown, 20.0f) << "gone after its time";
    EXPECT_TRUE(screen->added[0].renderable->is_removed());
    balloon.update(0.25f);
    EXPECT_TRUE(balloon.is_shown()) << "the request made while shown";
    balloon.hide_soon();
    balloon.update(0.25f);
    balloon.update(0.25f);
    EXPECT_FALSE(balloon.is_shown());
}

TEST_F(Balloon, APressInItsAreaTogglesItAndAnyOtherPressHidesIt)
{
    kv::HintGameObject hint;
    kv::HintGameObjectControl indicator(hint);
    EXPECT_TRUE(indicator.filter_event(talvo::kiln::SelectPressEvent(&input)).get());
    // The y is inside; only x = 10 + 20 = 30 misses, as the right edge is exclusive.
    Press(indicator, 30, 15);
    indicator.on_update(0.0f);
    EXPECT_FALSE(indicator.balloon().is_shown()) << "the right edge is outside";
    talvo::kiln::Control front;
    Press(indicator, 15, 15, &front);
    indicator.on_update(0.0f);
    EXPECT_FALSE(indicator.balloon().is_shown()) << "handled in front";
    // The top left corner itself belongs to the area.
    Press(indicator, 10, 10);
    indicator.on_update(0.0f);
    EXPECT_TRUE(indicator.balloon().is_shown());
    Press(indicator, 10, 10);
    // The remaining time is cut to the half second of the fade out, already before any update.
    EXPECT_FLOAT_EQ(indicator.balloon().time_left(), 0.5f) << "a second press closes it";
}

TEST_F(Balloon, TheTutorialBalloonWaitsForAFullChargeAndShowsItsCount)
{
    auto hint = std::make_shared<kv::HintGameObject>();
    game->add_game_object(hint);
    Start(game);
    kv::TutorialItemInTaskHint balloon(session.get(), "root/gui/interface/hint/indicator/on_indicator_click_hint");
    balloon.set_showings(2);
    hint->add_charge(-0.5f);
    // Twenty-one seconds outlast the wait, so only the half charge holds the balloon back, and no
    // showing is used up.
    for (int i = 0; i < 21; ++i)
        balloon.update(1.0f);
    EXPECT_FALSE(balloon.is_shown()) << "the charge is not full";
    EXPECT_EQ(balloon.showings(), 2);
    hint->add_charge(1.0f);
    // The wait has already run out, so even a short step shows the balloon, and showing it takes
    // one from the count.
    balloon.update(0.1f);
    ASSERT_TRUE(balloon.is_shown()) << "at the first update with a full charge";
    EXPECT_EQ(balloon.showings(), 1);
    // On a shown balloon this starts the fade out as well as a new wait.
    balloon.restart_timer();
    balloon.update(0.25f);
    balloon.update(0.25f);
    EXPECT_FALSE(balloon.is_shown()) << "faded within half a second";
    // Nineteen seconds fall short of the twenty-second wait whether or not the half-second fade
    // counts towards it (19 or 19.5); one more second completes it either way.
    for (int i = 0; i < 19; ++i)
        balloon.update(1.0f);
    EXPECT_FALSE(balloon.is_shown()) << "the wait started again";
    balloon.update(1.0f);
    EXPECT_TRUE(balloon.is_shown());
    EXPECT_EQ(balloon.showings(), 0);
    // Unlike the fade above, this takes effect without an update.
    balloon.hide();
    EXPECT_FALSE(balloon.is_shown()) << "at once";
    // Sixty seconds cover several waits at a full charge, so only the spent count can keep the
    // balloon away.
    for (int i = 0; i < 60; ++i)
        balloon.update(1.0f);
    EXPECT_FALSE(balloon.is_shown()) << "no showings left";
}

} // namespace

} // namespace hint_press_test
