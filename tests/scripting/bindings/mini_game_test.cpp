// Mini-game scripts: the start, skip, complete and leave protocol as the
// packets and statistics events it sends, the closing phase, completion
// answers of broken scripts, and a completed game read back from a save.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "scripting/bindings/LuaViews.h"
#include "studio/kiln/NamedProperties.h"
#include "support/scripting/engine_bindings_fixture.h"
#include "talvo/io/Stream.h"

namespace mini_game_test {

namespace {

using namespace scripting_test;
using Texts = std::vector<std::string>;

// The script classes differ in one point each: Pipes answers through the global "allowed", Closing
// needs two closing updates, Plain defines no can_complete, Broken raises in it and Odd returns a
// number. note() gathers their calls in order.
class MiniGames : public EngineBindingsFixture {
protected:
    void SetUp() override
    {
        EngineBindingsFixture::SetUp();
        ASSERT_EQ(run("allowed = true\n"
                      "class 'Pipes' (MiniGame)\n"
                      "function Pipes:__init() MiniGame.__init(self) end\n"
                      "function Pipes:can_complete() return allowed end\n"
                      "function Pipes:on_complete() note('on_complete') end\n"
                      "function Pipes:on_update(dt) note('update') end\n"
                      "class 'Closing' (MiniGame)\n"
                      "function Closing:__init() super() self.left = 2 end\n"
                      "function Closing:on_update(dt) note('update') end\n"
                      "function Closing:on_update_complete(dt) note('closing') self.left = self.left - 1\n"
                      "  return self.left == 0 end\n"
                      "class 'Plain' (MiniGame)\n"
                      "function Plain:__init() super() end\n"
                      "class 'Broken' (MiniGame)\n"
                      "function Broken:__init() super() end\n"
                      "function Broken:can_complete() error('broken') end\n"
                      "class 'Odd' (MiniGame)\n"
                      "function Odd:__init() super() end\n"
                      "function Odd:can_complete() return 0 end\n"),
                  "");
    }

    // Makes a script of the given Lua class and returns null when it is not a mini-game. The
    // object also becomes the Lua global "game", so scripts talk to the game made last. All games
    // carry the name "Pipes_1", whatever their class.
    std::unique_ptr<kv::LuaSceneMiniGameWrapper> make_game(const std::string& class_name)
    {
        std::unique_ptr<kv::LuaSceneScriptWrapper> script = make_script(class_name, owner, "Pipes_1");
        auto* game = dynamic_cast<kv::LuaSceneMiniGameWrapper*>(script.get());
        if (!game)
            return nullptr;
        // Ownership passes from the base pointer to the returned one; without the release both
        // would delete the same object.
        script.release();
        game->push_lua_object(L);
        lua_setglobal(L, "game");
        return std::unique_ptr<kv::LuaSceneMiniGameWrapper>(game);
    }

    // What was sent since the last call: "kind name=value ...", and the
    // statistics events.
    Texts sent()
    {
        Texts texts;
        for (const auto& packet : executor.sent) {
            std::string text = packet.kind;
            for (const auto& [key, value] : packet.parameters)
                text += " " + key + "=" + value;
            texts.push_back(text);
        }
        // Emptied on each call, so a later check sees just what was sent after this one.
        executor.sent.clear();
        return texts;
    }
    Texts taken_events()
    {
        Texts taken;
        taken.swap(events);
        return taken;
    }

    // A member of the fixture, so it outlives the games created in the test bodies. They share its
    // dispatcher and its removed flag.
    FakeScriptOwner owner;
};

const std::string start_packet = "enter_skipable_block name=Pipes_1 time=120.00";
// The text key contains the game's name in lower case. Below, an empty key takes the information
// away again.
const std::string info_packet = "set_game_info text_key=root/game_info/@pipes_1";
const std::string no_info_packet = "set_game_info text_key=";

TEST_F(MiniGames, TheFirstUpdateEntersTheBlockWhenTheGameMayComplete)
{
    auto game = make_game("Pipes");
    ASSERT_TRUE(game);
    // Set before the first update, the moment at which the game asks can_complete. A refusal there
    // sends nothing, and allowing it later is not noticed by further updates.
    run("allowed = false");
    game->on_attach();
    game->on_update(0.1f);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(taken_events().empty());
    EXPECT_FALSE(game->started());

    run("allowed = true");
    game->on_update(0.1f);
    EXPECT_TRUE(sent().empty()) << "only the next attach or the packet tries again";

    kv::LuaHeardAction check;
    check.name = "custom_action";
    check.packet = std::make_shared<talvo::kiln_game::NamedProperties>("check_minigame_enter_skip");
    // The packet makes the game ask again at once, without waiting for an update.
    owner.dispatcher.dispatch(check);
    EXPECT_EQ(sent(), (Texts{start_packet, info_packet}));
    EXPECT_EQ(taken_events(), Texts{"minigame:Pipes_1&action=start"});
    EXPECT_TRUE(game->started());

    ASSERT_EQ(run("game:check_enter_skip()"), "");
    // The Lua member just sends the packet. The fake executor records it and does not hand it back
    // to the dispatcher, so nothing is started a second time.
    EXPECT_EQ(sent(), Texts{"check_minigame_enter_skip"});
}

TEST_F(MiniGames, CompletingARunningGameSkipsItsBlockFirst)
{
    auto game = make_game("Pipes");
    game->on_attach();
    game->on_update(0.1f);
    // Throws away what the start produced, so the comparisons below hold the completion alone.
    sent(), taken_events(), notes();
    EXPECT_EQ(eval("game:complete()"), "true");
    // The block is skipped before the information is cleared, and the packet is marked as forced,
    // because here the game ends its block and not the player.
    EXPECT_EQ(sent(), (Texts{"skip_block action_delay=-1.00 forced=true name=Pipes_1", no_info_packet}));
    EXPECT_EQ(notes(), "on_complete");
    EXPECT_EQ(taken_events(), Texts{"minigame:Pipes_1&action=complete"});
    EXPECT_TRUE(owner.removed) << "without a closing phase it goes at once";
    // Completing works once: the second call is refused, and the game has stopped listening to the
    // dispatcher.
    EXPECT_EQ(eval("game:complete()"), "false");
    EXPECT_EQ(eval("game:is_complete()"), "true");
    EXPECT_FALSE(game->listen_actions());
    EXPECT_EQ(owner.dispatcher.listening("skipable_block_skipped"), 0);
    EXPECT_EQ(owner.dispatcher.listening("game_button_open"), 0);
}

TEST_F(MiniGames, APlayersSkipFinishesAtTheNextUpdate)
{
    auto game = make_game("Pipes");
    game->on_attach();
    game->on_update(0.1f);
    sent(), taken_events(), notes();
    kv::LuaHeardAction skipped;
    skipped.name = "skipable_block_skipped";
    skipped.text = "Other";
    // The action's text names the block. The game compares it with its own name, so "Other" leaves
    // it running and the next update is an ordinary one.
    owner.dispatcher.dispatch(skipped);
    game->on_update(0.1f);
    EXPECT_EQ(notes(), "update") << "another block's skip is not this game's";
    skipped.text = "Pipes_1";
    // The skip is merely remembered here; the finishing happens in the following update.
    owner.dispatcher.dispatch(skipped);
    game->on_update(0.1f);
    // No skip_block goes out, as the block has been skipped already, and the event says "skip"
    // instead of "complete". The notes hold on_complete without "update", so this update does not
    // reach the Lua on_update.
    EXPECT_EQ(sent(), Texts{no_info_packet});
    EXPECT_EQ(notes(), "on_complete");
    EXPECT_EQ(taken_events(), Texts{"minigame:Pipes_1&action=skip"});
    EXPECT_TRUE(game->is_complete());
}

TEST_F(MiniGames, LeavingSendsTheLeaveOnlyOnceStarted)
{
    auto early = make_game("Pipes");
    early->on_attach();
    // The start belongs to the first update, not to the attach, so a game detached in between has
    // nothing to leave.
    early->on_detach();
    EXPECT_TRUE(sent().empty()) << "detached before its first update";
    EXPECT_TRUE(taken_events().empty());

    auto game = make_game("Pipes");
    game->on_attach();
    game->on_update(0.1f);
    sent(), taken_events();
    game->on_detach();
    EXPECT_EQ(sent(), (Texts{"leave_skipable_block name=Pipes_1", no_info_packet}));
    EXPECT_EQ(taken_events(), Texts{"minigame:Pipes_1&action=leave"});
    // Clearing the started flag is what lets the next attach and update send the start packets
    // again.
    EXPECT_FALSE(game->started());
    game->on_attach();
    game->on_update(0.1f);
    EXPECT_EQ(sent(), (Texts{start_packet, info_packet})) << "the next attach starts again";
}

TEST_F(MiniGames, AClosingPhaseRunsControllersButNotTheLuaUpdate)
{
    auto game = make_game("Closing");
    game->on_attach();
    game->on_update(0.1f);
    // Drops the "update" of the first, ordinary update, so that the list below proves the Lua
    // on_update stays silent during the closing phase.
    notes();
    EXPECT_EQ(eval("game:complete()"), "true");
    EXPECT_FALSE(owner.removed);
    EXPECT_TRUE(game->update_complete_pending());
    // "left" begins at 2: this update brings it to 1 and on_update_complete answers false; the
    // next brings it to 0, the answer is true and the game is removed.
    game->on_update(0.1f);
    EXPECT_FALSE(owner.removed);
    game->on_update(0.1f);
    EXPECT_EQ(notes(), "closing, closing");
    EXPECT_TRUE(owner.removed);
    EXPECT_FALSE(game->update_complete_pending());
}

TEST_F(MiniGames, CompletionAnswersOfBrokenScriptsCountAsYes)
{
    // A missing can_complete, a raising one and one that returns 0 instead of a boolean all let
    // the game complete. An error box appears for the raising one alone.
    const struct {
        const char* class_name;
        std::size_t boxes;
    } cases[] = {{"Plain", 0}, {"Broken", 1}, {"Odd", 0}};
    for (const auto& c : cases) {
        // The boxes and the owner's flag are shared by the cases and would carry the previous
        // result over. The games are completed without an attach, so completing does not require a
        // start.
        boxes.clear();
        owner.removed = false;
        auto game = make_game(c.class_name);
        ASSERT_TRUE(game) << c.class_name;
        EXPECT_EQ(eval("game:complete()"), "true") << c.class_name;
        EXPECT_TRUE(owner.removed) << c.class_name;
        EXPECT_EQ(boxes.size(), c.boxes) << c.class_name << ": the box of the failing call";
    }
}

TEST_F(MiniGames, ACompletedGameReadBackNeitherStartsNorListens)
{
    auto game = make_game("Pipes");
    game->on_attach();
    game->on_update(0.1f);
    ASSERT_EQ(eval("game:complete()"), "true");
    std::stringbuf buffer;
    {
        talvo::io::OStream out(&buffer, nullptr);
        talvo::kiln_game::ScopedLuaView<talvo::kiln_game::LuaIOStreamWrapper> view(out, L);
        game->save(view.get());
    }
    const std::string bytes = buffer.str();
    // int32 0, int32 0, the script's nothing, listen, complete, started, closing.
    EXPECT_EQ(bytes, std::string("\0\0\0\0\0\0\0\0\0\1\0\0", 12));

    sent(), taken_events();
    // Loading fills a game that already exists, so a new one of the same class is made first. It
    // has not been attached yet when its state is read.
    auto loaded = make_game("Pipes");
    {
        std::stringbuf in_buffer(bytes);
        talvo::io::IStream in(&in_buffer, nullptr);
        talvo::kiln_game::ScopedLuaView<talvo::kiln_game::LuaIOStreamWrapper> view(in, L);
        loaded->load(view.get());
    }
    EXPECT_TRUE(loaded->is_complete());
    loaded->on_attach();
    loaded->on_update(0.1f);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(taken_events().empty());
    // Both games use the same owner, so a count of 0 covers the finished game as well as the
    // loaded one.
    EXPECT_EQ(owner.dispatcher.listening("game_button_open"), 0);
    EXPECT_EQ(owner.dispatcher.listening("custom_action"), 0);
}

} // namespace

} // namespace mini_game_test
