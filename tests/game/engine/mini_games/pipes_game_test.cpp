// The pipes game in a scene: nothing before the scene's resources are in,
// then the board read from the settings, its control faded in and the
// start actions one update later; pieces turn on clicks with their short
// animation; submits decide; a right board fades out, runs its actions and
// leaves. The input lock, the hint and the record of a game, and the
// faults mended: negative sizes, hints before the control.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "game/engine/mini_games/PipesMiniGame.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/world/objects/SceneObjectEffects.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/world/interface_harness.h"
#include "talvo/io/Stream.h"

namespace pipes_game_test {

namespace {

using namespace guidetest;
namespace pipes = talvo::kiln_game::pipes;

// Pictures by resource id, every one loaded once `ready` is set.
class PictureSet : public kv::SceneResourcesObject {
public:
    // An unknown id gives a null picture. Pictures are handed out whether or not `ready` is set;
    // only the counts below tell that loading is over.
    std::shared_ptr<Kiln::Image> image(const std::string& id) const override
    {
        const auto found = pictures.find(id);
        return found == pictures.end() ? nullptr : found->second;
    }
    // 0 of 1 while loading, 1 of 1 when ready: the game compares progress through these two
    // counts.
    std::uint32_t loaded_count() const noexcept override { return ready ? 1 : 0; }
    std::uint32_t resources_count() const noexcept override { return 1; }
    std::map<std::string, std::shared_ptr<Kiln::Image>> pictures;
    bool ready = false;
};

class HintDouble : public logic::BaseGameObject, public kv::HintGameObjectFace, public kv::HintHandlerFace {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    float charge() const override { return 1.0f; }
    // Keeps what the game installs, so a test can call it as a click on the hint would. An empty
    // handler means the game has taken its own back.
    void set_hint_handler(HintHandler h) override { handler = std::move(h); }
    float direct_hint_price() const override { return 0.75f; }
    HintHandler handler;
};

class LockDouble : public logic::BaseSceneObject, public kv::KelvaneSceneInputHandlerFace, public kv::SceneInputLockFace {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    std::shared_ptr<kv::InventorySlotGameObjectFace> item_in_hand() const override { return nullptr; }
    // Each lock adds one and each release takes one away, so a balanced game ends at 0 and a
    // second release would show as -1. The counter is used as an index and must be 0 or 1.
    void enable_input(bool enable, int counter) override { locks[counter] += enable ? -1 : 1; }
    int locks[2] = {0, 0};
};

// A row of three cells: the left opens to the right, the right opens to the left, and the middle
// stands upright. One quarter turn of the middle joins the only chain, so a single click solves
// the board. Each action list holds one `execute`, so the packets differ by name parameter but not
// by kind.
const char* const board_xml = R"(<pipes board_offset="100; 50" hint_image_id="hint" hint_time="2">)"
                              R"(<board dimensions="3; 1"><y_0><x_0 connectors="0; 1; 0; 0"/><x_1 connectors="1; 0; 1; 0"/>)"
                              R"(<x_2 connectors="0; 0; 0; 1"/></y_0></board>)"
                              R"(<target_chains count="1"><target_1 start="0; 0" end="2; 0" type="4"/></target_chains>)"
                              R"(<on_start_actions actions="execute_1"><execute_1 name="begin"/></on_start_actions>)"
                              R"(<wrong_submit_actions actions="execute_1"><execute_1 name="wrong"/></wrong_submit_actions>)"
                              R"(<actions actions="execute_1"><execute_1 name="done"/></actions></pipes>)";

class Pipes : public InterfaceHarness {
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        Settings(board_xml);
        game = std::make_shared<GameDouble>();
        hint = std::make_shared<HintDouble>();
        game->add_game_object(hint);
        scene = std::make_shared<SceneDouble>("hall");
        pictures = std::make_shared<PictureSet>();
        // The one piece picture supplied, and the source of the cell size of 10 that the click
        // positions below count on.
        pictures->pictures["mini_games/pipes/lr"] = solid_image(10, 10);
        pictures->pictures["hint"] = solid_image(4, 4);
        scene->resources = pictures;
        lock = scene->add(std::make_shared<LockDouble>());
        // The scene is entered last, with its resources and its input lock already in place.
        game->enter(scene);
    }
    void TearDown() override
    {
        // Pictures go before the device.
        game.reset();
        hint.reset();
        scene.reset();
        pictures.reset();
        lock.reset();
        InterfaceHarness::TearDown();
    }
    // Puts the game's node under root/scenes/hall/mini_games in the settings of "hall". The name
    // must match that of the scene, and a test that wants another board calls this before Play().
    void Settings(const std::string& game_node)
    {
        Properties("<root/>", "<root/>",
                   {{"hall", "<root><scenes><hall><mini_games>" + game_node + "</mini_games></hall></scenes></root>"}});
    }
    // Without an argument a new game named "pipes" is made. It joins the scene before the game
    // starts, and the tests drive its updates by hand afterwards.
    std::shared_ptr<kv::PipesMiniGameSceneObject> Play(std::shared_ptr<kv::PipesMiniGameSceneObject> object = nullptr)
    {
        if (!object)
            object = std::make_shared<kv::PipesMiniGameSceneObject>("pipes");
        scene->add(object);
        Start(game);
        return object;
    }
    void Click(kv::PipesMiniGameControl& control, int x, int y, bool right = false)
    {
        // The press event carries only the input, so the cursor has to be placed before the event
        // is sent.
        input.set_cursor_position({x, y});
        if (right)
            control.process_event(talvo::kiln::ContextPressEvent(&input));
        else
            control.process_event(talvo::kiln::SelectPressEvent(&input));
    }
    // Compares addresses, so it asks for this very object and not for one of the same name.
    bool InScene(const logic::BaseSceneObject* object) const
    {
        for (std::size_t i = 0; i < scene->object_count(); ++i)
            if (scene->object_at(i).get() == object)
                return true;
        return false;
    }

    std::shared_ptr<GameDouble> game;
    std::shared_ptr<HintDouble> hint;
    std::shared_ptr<SceneDouble> scene;
    std::shared_ptr<PictureSet> pictures;
    std::shared_ptr<LockDouble> lock;
    talvo::kiln::Input input;
};

TEST_F(Pipes, TheRoadOfOneGame)
{
    auto pipes_game = Play();
    EXPECT_EQ(lock->locks[0], 1) << "the scene's input is locked while the game is live";
    // An update before the pictures are loaded makes no control and attaches nothing, so callers
    // must allow for control() being null.
    pipes_game->update(0.1f);
    EXPECT_EQ(pipes_game->control(), nullptr) << "resources still loading";
    EXPECT_TRUE(screen->attached.empty());

    pictures->ready = true;
    pipes_game->update(0.1f);
    const auto control = pipes_game->control();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(screen->attached.size(), 1u);
    EXPECT_EQ(screen->attached[0].control, control.get());
    EXPECT_EQ(screen->attached[0].layer, 1);
    EXPECT_EQ(screen->attached[0].order, -1);
    ASSERT_EQ(screen->added.size(), 1u);
    EXPECT_EQ(screen->added[0].renderable, pipes_game->fade_in());
    EXPECT_EQ(screen->added[0].layer, 0);
    EXPECT_EQ(screen->added[0].sub_layer, 2);
    EXPECT_FALSE(control->visible()) << "hidden behind its fade-in";
    EXPECT_TRUE(screen->packets.empty()) << "the start actions wait one update";

    const auto& board = pipes_game->board();
    EXPECT_EQ(board.width(), 3u);
    EXPECT_EQ(board.height(), 1u);
    EXPECT_EQ(board.cell(1, 0), pipes::PipeConnectors(1, 0, 1, 0));
    ASSERT_EQ(board.chain_count(), 1u);
    EXPECT_EQ(board.chain(0).type, 4);
    EXPECT_EQ(board.chain(0).end, (pipes::PipeNodePosition{2, 0}));
    // The upright picture is the left-right one turned once. A second turn gives the same
    // connectors as the start, so no third picture is made.
    EXPECT_EQ(pipes_game->pipe_images().size(), 2u) << "the straight piece and its one turn";
    EXPECT_EQ(control->cell_renderable(0, 0), nullptr) << "a chain's ends are not drawn";
    ASSERT_NE(control->cell_renderable(1, 0), nullptr);
    // The board's offset plus the cell: 100 + 1 * 10 across and 50 + 0 * 10 down.
    EXPECT_EQ(control->cell_renderable(1, 0)->position(), (talvo::kiln_game::PointI{110, 50}));
    EXPECT_EQ(control->cell_width(), 10);

    pipes_game->update(0.1f);
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"execute"}));
    // The test moves the fade itself, and its end is what makes the control visible.
    pipes_game->fade_in()->update(2.0f);
    EXPECT_TRUE(control->visible()) << "shown when the fade-in ends";

    // Of the two submit buttons one is shown at a time: the failing one while a chain is open, the
    // other when the chains are joined.
    EXPECT_TRUE(control->failed_submit_button()->visible());
    EXPECT_FALSE(control->submit_button()->visible());
    control->on_submit_click();
    control->on_submit_click();
    // One packet from the start actions and one for each of the two wrong submits.
    EXPECT_EQ(screen->packets.size(), 3u) << "each wrong submit runs its actions";
    // (115 - 100) / 10 is column 1 and (55 - 50) / 10 is row 0, the upright piece. The connectors
    // change with the click, while the picture only begins to turn.
    Click(*control, 115, 55);
    EXPECT_TRUE(control->submit_button()->visible()) << "at once, before the turn ends";
    EXPECT_FALSE(control->failed_submit_button()->visible());
    control->on_submit_click();
    EXPECT_TRUE(pipes_game->is_complete());
    // The right submit sends nothing yet; its actions wait for the end of the fade-out.
    EXPECT_EQ(screen->packets.size(), 3u);

    // The submit only marks the game complete. This update hides the control and puts the fade-out
    // on the screen.
    pipes_game->update(0.1f);
    ASSERT_NE(pipes_game->fade_out(), nullptr);
    EXPECT_FALSE(control->visible());
    EXPECT_EQ(screen->added.back().renderable, pipes_game->fade_out());
    const float angle = control->cell_renderable(1, 0)->angle();
    // A second is far longer than a turn, so a turn still running would have moved the angle.
    control->update(1.0f);
    EXPECT_EQ(control->cell_renderable(1, 0)->angle(), angle) << "the running turn stopped where it was";
    // The order counts: the fade-out ends first, then the next update runs the actions and takes
    // the game out of the scene.
    pipes_game->fade_out()->update(2.0f);
    pipes_game->update(0.1f);
    EXPECT_EQ(screen->packets.back().name(), "execute");
    EXPECT_EQ(screen->packets.size(), 4u);
    EXPECT_FALSE(InScene(pipes_game.get()));
    EXPECT_EQ(lock->locks[0], 0) << "given back when the game leaves";
    EXPECT_FALSE(hint->handler) << "the ordinary hint is back";
}

TEST_F(Pipes, TurningPieces)
{
    pictures->ready = true;
    auto pipes_game = Play();
    pipes_game->update(0.0f);
    const auto control = pipes_game->control();
    ASSERT_NE(control, nullptr);
    // A reference into the game's own board, so the checks below see what each click does; `start`
    // is a copy to go back to.
    auto& cell = pipes_game->board().cell(1, 0);
    const pipes::PipeConnectors start = cell;

    Click(*control, 112, 52);
    EXPECT_EQ(cell, pipes::PipeConnectors(0, 1, 0, 1));
    EXPECT_EQ(control->turning_cells().size(), 1u);
    Click(*control, 112, 52, true);
    EXPECT_EQ(cell, pipes::PipeConnectors(0, 1, 0, 1)) << "ignored while it turns, either way";
    // This covers the whole quarter turn, and the empty update after it gives the control a chance
    // to drop the cell from its list.
    control->update(0.125f);
    control->update(0.0f);
    EXPECT_TRUE(control->turning_cells().empty());
    EXPECT_NEAR(control->cell_renderable(1, 0)->angle(), 1.5707964f, 1e-5);

    // Three right clicks are one left click.
    cell = start;
    // Each quarter turn changes upright to left-right or back, so three of them end left-right:
    // 1010, 0101, 1010, 0101. Each turn has to finish before the next click, which would otherwise
    // be ignored.
    for (int i = 0; i < 3; ++i) {
        Click(*control, 112, 52, true);
        control->update(0.125f);
        control->update(0.0f);
    }
    EXPECT_EQ(cell, pipes::PipeConnectors(0, 1, 0, 1));

    const pipes::PipeConnectors end = pipes_game->board().cell(2, 0);
    // (125 - 100) / 10 is column 2, where the chain ends.
    Click(*control, 125, 52);
    EXPECT_EQ(pipes_game->board().cell(2, 0), end) << "a chain's end never turns";
    Click(*control, 135, 52);
    Click(*control, 50, 52);
    EXPECT_EQ(pipes_game->board().cell(0, 0), pipes::PipeConnectors(0, 1, 0, 0))
        << "outside the board: column -5 and column 3";
    // (95 - 100) / 10 and (45 - 50) / 10 both come to 0, so a point less than one cell left of or
    // above the board still counts as its first column or row.
    EXPECT_EQ(control->cell_at({95, 45}), (pipes::PipeNodePosition{0, 0})) << "truncated towards zero";
}

TEST_F(Pipes, HintsCostOnlyWhenShown)
{
    auto pipes_game = Play();
    ASSERT_TRUE(hint->handler);
    // The handler is in place from the start of the game and returns the price to charge. Without
    // a control it must return 0 and not fail.
    EXPECT_EQ(hint->handler({}), 0.0f) << "no control yet: nothing shown, nothing charged";
    pictures->ready = true;
    pipes_game->update(0.0f);
    EXPECT_FLOAT_EQ(hint->handler({}), 0.75f);
    // A second hint while the first is showing is charged again and gets a picture of its own.
    EXPECT_FLOAT_EQ(hint->handler({}), 0.75f);
    const auto control = pipes_game->control();
    control->update(0.0f);
    ASSERT_GE(control->layers().layers().size(), 3u);
    EXPECT_EQ(control->layers().layers()[2].renderables.size(), 2u) << "two pictures, each on its own time line";
    const auto picture =
        std::dynamic_pointer_cast<talvo::kiln_game::ImageRenderable>(control->layers().layers()[2].renderables[0]);
    EXPECT_EQ(picture->alpha(), 0.0f);
    // Half a second gives half the alpha, so the fade-in takes one second.
    control->update(0.5f);
    EXPECT_NEAR(picture->alpha(), 0.5f, 0.01f);
    // The rest of the fade-in, the two seconds of `hint_time`, then the fade-out; the empty
    // updates between them let the next stage begin.
    for (float t : {0.5f, 0.0f, 2.0f, 0.0f, 1.0f, 0.0f})
        control->update(t);
    EXPECT_TRUE(picture->is_removed()) << "in, two seconds, out";
}

TEST_F(Pipes, SizesAreClampedAndCellsNeedFourNumbers)
{
    // Wrong in three places: a negative width, a cell with three numbers, and nine chains
    // announced with no nodes for them. The game has to start all the same.
    Settings(R"(<pipes><board dimensions="-3; 25"><y_0><x_0 connectors="1; 1; 1"/></y_0></board>)"
             R"(<target_chains count="9"/></pipes>)");
    pictures->ready = true;
    auto pipes_game = Play();
    pipes_game->update(0.0f);
    EXPECT_EQ(pipes_game->board().width(), 0u) << "a negative size is none";
    // The count of 9 is cut to the limit of five, and the chains without a node are still made.
    EXPECT_EQ(pipes_game->board().chain_count(), 5u);
    // 25 is cut to 20 and 2 is kept: each size is limited by itself.
    pipes_game->set_board_dimensions({25, 2});
    EXPECT_EQ(pipes_game->board().width(), 20u);
    EXPECT_EQ(pipes_game->board().height(), 2u);
    pipes_game->set_cell_connectors("1; 1; 1", 0, 0);
    // Three numbers are not taken in part; the cell keeps its closed state.
    EXPECT_EQ(pipes_game->board().cell(0, 0), pipes::PipeConnectors());
    pipes_game->set_cell_connectors("1; 2; 3; 4", 0, 1);
    EXPECT_EQ(pipes_game->board().cell(0, 1), pipes::PipeConnectors(1, 2, 3, 4));
    // Column 20 is just outside the board. The call is expected to do nothing, as an exception
    // here would fail the test, although cell() itself throws for such a column.
    pipes_game->set_cell_connectors("1; 2; 3; 4", 20, 0);
}

std::string word(std::uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

TEST_F(Pipes, ASavedGameKeepsItsTurnedPiecesAndReplaysItsEnd)
{
    pictures->ready = true;
    auto pipes_game = Play();
    pipes_game->update(0.0f);
    Click(*pipes_game->control(), 112, 52);
    // The submit comes while the picture is still turning. The record holds the turned connectors
    // and the finished state, and nothing of the animation.
    pipes_game->control()->on_submit_click();

    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    pipes_game->save(stream);
    std::stringbuf board_out(std::ios::out | std::ios::binary);
    talvo::io::OStream board_stream(&board_out, nullptr);
    pipes_game->board().write(board_stream);
    // A 0, the length and text of the name, the board's own record, then one byte that is 1 for a
    // complete game.
    EXPECT_EQ(out.str(), word(0) + word(5) + "pipes" + board_out.str() + std::string("\1", 1));

    auto loaded = std::make_shared<kv::PipesMiniGameSceneObject>();
    std::stringbuf in(out.str(), std::ios::in | std::ios::binary);
    talvo::io::IStream input_stream(&in, nullptr);
    loaded->load(input_stream);
    EXPECT_TRUE(loaded->is_loaded());
    EXPECT_TRUE(loaded->is_complete());
    EXPECT_EQ(loaded->board().cell(1, 0), pipes::PipeConnectors(0, 1, 0, 1));

    // The first game leaves and the logs are emptied, so that what follows comes from the loaded
    // game alone.
    scene->remove_object(pipes_game.get());
    screen->packets.clear();
    screen->added.clear();
    scene->add(loaded);
    // One update both makes the control and starts the fade-out, because the game was saved as
    // complete.
    loaded->update(0.0f);
    ASSERT_NE(loaded->control(), nullptr);
    EXPECT_EQ(loaded->board().cell(1, 0), pipes::PipeConnectors(0, 1, 0, 1)) << "the XML is not read again";
    EXPECT_EQ(loaded->fade_in(), nullptr) << "no fade-in";
    ASSERT_NE(loaded->fade_out(), nullptr) << "the end replays at once";
    loaded->fade_out()->update(2.0f);
    loaded->update(0.0f);
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"execute"})) << "no start actions, the end's actions";
    EXPECT_FALSE(InScene(loaded.get()));

    // The first 13 bytes are kept: two words and the five letters of the name. The board after
    // them starts with two zeros and a width of 21, one over the limit, so the load must fail
    // there.
    std::stringbuf bad(out.str().substr(0, 13) + word(0) + word(0) + word(21), std::ios::in | std::ios::binary);
    talvo::io::IStream bad_stream(&bad, nullptr);
    EXPECT_THROW(kv::PipesMiniGameSceneObject().load(bad_stream), talvo::io::Failure);
}

TEST_F(Pipes, LeavingTheSceneDuringTheFadeGivesTheInputBack)
{
    pictures->ready = true;
    auto pipes_game = Play();
    pipes_game->update(0.0f);
    // The first update made the control and this one runs the start actions, while the fade-in is
    // still on the screen.
    pipes_game->update(0.0f);
    ASSERT_EQ(screen->kinds(), (std::vector<std::string>{"execute"})) << "the start actions ran";
    // Held here because the check after the removal needs the fade itself, to see that it was
    // marked for removal and not left running.
    const auto fade = pipes_game->fade_in();
    ASSERT_NE(fade, nullptr);
    scene->remove_object(pipes_game.get());
    EXPECT_EQ(lock->locks[0], 0);
    EXPECT_TRUE(fade->is_removed());
    EXPECT_EQ(pipes_game->control(), nullptr);

    // Back in the scene: the XML again, the fade-in again, no start actions.
    pipes_game->board().cell(1, 0).rotate(1);
    screen->packets.clear();
    scene->add(pipes_game);
    pipes_game->update(0.0f);
    // As many updates as the first time, when the second one sent the start actions.
    pipes_game->update(0.0f);
    // The turned piece is upright again, so coming back to the scene reads the settings anew,
    // unlike a game loaded from a record.
    EXPECT_EQ(pipes_game->board().cell(1, 0), pipes::PipeConnectors(1, 0, 1, 0));
    EXPECT_NE(pipes_game->fade_in(), nullptr);
    EXPECT_TRUE(screen->packets.empty());
}

} // namespace

} // namespace pipes_game_test
