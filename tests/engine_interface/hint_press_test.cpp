// The hint object as the interface sees it: a wanted hint below a full
// charge answered by the low-battery text, and the hidden hint button kept
// off the screen across a save and a load.

#include <gtest/gtest.h>

#include <sstream>

#include "game/engine/interface/HintGameObject.h"
#include "interface_harness.h"
#include "tv/io/Stream.h"

namespace {

using namespace guidetest;

// Each test enters a game double into a scene named hall, adds a hint object and starts the
// harness, then reads what the screen double recorded: packets in one test, attached controls in
// the other. The properties are installed before the game is made, and the game is dropped before
// the harness goes down.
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
    // A new hint starts with a full charge of 1, so this leaves 0.999. The same value is expected
    // at the end: a refused request costs no charge.
    hint->add_charge(-0.001f);
    game->add_game_object(hint);
    Start(game);
    session->dispatcher().dispatch(logic::ObjectAction(talvo::kiln_game::actions::want_hint, nullptr));
    ASSERT_EQ(screen->kinds(), (std::vector<std::string>{"set_hint"}));
    std::string name;
    screen->packets[0].get_string("name", name);
    EXPECT_EQ(name, "root/hints/@cant_hint_low_battery");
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
    hint->save(stream);
    // The first game is detached and the record emptied, so whatever is attached later can only
    // come from the loaded hint.
    session->detach_game();
    screen->attached.clear();

    auto loaded = std::make_shared<kv::HintGameObject>();
    std::stringbuf in(out.str(), std::ios::in | std::ios::binary);
    talvo::io::IStream input(&in, nullptr);
    loaded->load(input);
    auto other = std::make_shared<GameDouble>();
    other->enter(std::make_shared<SceneDouble>("hall"));
    other->add_game_object(loaded);
    Start(other);
    // The loaded object was never told to hide its button, so that state must have come from the
    // saved bytes. The control still has to exist, because showing the button later attaches it.
    EXPECT_NE(loaded->control(), nullptr) << "made";
    EXPECT_TRUE(screen->attached.empty()) << "not attached";
    Send("show_hint_button", {{"show", "true"}});
    EXPECT_EQ(screen->attached.size(), 1u);
}

} // namespace
