// Swap blocks and move blocks: the boards read from the settings (sizes
// held to 1..20, blocks off the board dropped), the edge zones that offer a
// swap and its glide, blocks brought from the inventory, drags by fractions
// of a cell with their snap on release, the way out through the target
// and the solution only after the glide; the records' golden bytes and
// every malformed board refused with a stream failure.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "game/engine/mini_games/MoveBlocksMiniGame.h"
#include "game/engine/mini_games/SwapBlocksMiniGame.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "support/game/engine/mini_game_doubles.h"
#include "support/game/world/interface_harness.h"
#include "talvo/io/Stream.h"

namespace block_games_test {

namespace {

using namespace guidetest;
using namespace minigametest;
using SwapControl = mg::SwapBlocksMiniGameControl;
using MoveControl = mg::MoveBlocksMiniGameControl;
using Point = talvo::math::Point2<int>;

// Writes the data through a talvo stream into a memory buffer and returns the raw bytes, so that a
// record can be compared byte for byte with a golden string. The buffer is opened as binary, which
// keeps zero bytes and line ends as they are.
template <class Data>
std::string save_bytes(const Data& data)
{
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    data.save(stream);
    return out.str();
}

// The way back from save_bytes: reads a record from memory into data that exists already. A stream
// failure thrown by load passes straight through to the caller, which the tests of malformed
// records rely on.
template <class Data>
void load_bytes(const std::string& bytes, Data& data)
{
    std::stringbuf in(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream stream(&in, nullptr);
    data.load(stream);
}

// Common ground of both games: one settings holder, one set of pictures and one host that records
// what the control reports. Settings has to run before Build, because Build hands the current
// holder to the new host.
class BlockGames : public InterfaceHarness {
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        // The games' controls take the screen's size.
        app->mWidth = 800, app->mHeight = 600;
        pictures = std::make_shared<Pictures>();
    }
    void TearDown() override
    {
        // The settings' updaters point into the controls: these go first.
        swap.reset();
        move.reset();
        // The host was built from the settings and the pictures, so it goes before both; the
        // base's own TearDown comes last.
        host.reset();
        settings.reset();
        pictures.reset();
        InterfaceHarness::TearDown();
    }
    // Places the node under the hall's mini_games and opens a holder on that game's path. The
    // game's name must match the node's outer element: "swap" opens
    // root/scenes/hall/mini_games/swap. A second call replaces the holder, so a control built on
    // the earlier one has to be reset first.
    void Settings(const std::string& game, const std::string& node)
    {
        Properties("<root/>", "<root/>",
                   {{"hall", "<root><scenes><hall><mini_games>" + node + "</mini_games></hall></scenes></root>"}});
        settings = std::make_shared<talvo::kiln::KilnPropertyHolder>("root/scenes/hall/mini_games/" + game, "hall");
    }
    // Builds a control of either game, data first and callback second. Tests read the filled table
    // directly after this call, so the board has been built from the settings by the time
    // set_callback returns. The data is shared with the caller, who sees the result through a
    // pointer of their own.
    template <class Control>
    std::shared_ptr<Control> Build(const std::string& game, std::shared_ptr<typename Control::SaveableData> data)
    {
        auto control = std::make_shared<Control>();
        control->set_saveable_data(std::move(data));
        // A new host for this control, so its lists of sounds, cursors and ready reports begin
        // empty and the counts in a test belong to this control alone.
        host = std::make_shared<Host>(pictures, settings, game);
        control->set_callback(host);
        return control;
    }

    std::shared_ptr<Pictures> pictures;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> settings;
    std::shared_ptr<Host> host;
    std::shared_ptr<SwapControl> swap;
    std::shared_ptr<MoveControl> move;
    Pointer pointer;
};

// --- swap blocks ------------------------------------------------------------------------

const char* const two_by_two =
    R"(<swap table_dim="2; 2"><board position="100; 50" dimensions="200; 200" time="1"/><table>)"
    R"(<y_1><x_1 type="red" need_type="blue"/><x_2 type="blue" need_type="red"/></y_1>)"
    R"(<y_2><x_1 type="red" need_type="red"/><x_2 type="blue" need_type="blue" placed="%"/></y_2>)"
    R"(</table></swap>)";

// Fills the one percent sign of two_by_two, the placed attribute of x_2 in y_2, with true or
// false. The search stops at the first sign, so another one added earlier in the text would be
// filled instead.
std::string board_text(bool last_placed)
{
    std::string text = two_by_two;
    text.replace(text.find('%'), 1, last_placed ? "true" : "false");
    return text;
}

// Plays a board one swap away from its solution: the top row holds red and blue where blue and red
// are needed, and the bottom row fits already. Tables are indexed by column, then row, from 0, so
// x_2 in y_1 is table[1][0].
class SwapBlocks : public BlockGames {
protected:
    void Play(bool last_placed = true)
    {
        pictures->images["red"] = solid_image(100, 100, 0xFFFF0000);
        pictures->images["blue"] = solid_image(100, 100, 0xFF0000FF);
        Settings("swap", board_text(last_placed));
        data = std::make_shared<SwapControl::SaveableData>();
        swap = Build<SwapControl>("swap", data);
        // Borrowed from the control, so the pointer must not be used once swap is reset or built
        // anew.
        board = swap->board().get();
    }
    std::shared_ptr<SwapControl::SaveableData> data;
    SwapControl::BoardControl* board = nullptr;
};

// Without attributes the table falls back to 3 by 3 blocks that count as placed, so the host hears
// once, during the build, that the game is ready. Data without cells differs from this board: it
// has no cell that could fail the test, and so it is solved.
TEST_F(SwapBlocks, AnUnconfiguredBoardIsThreeByThreeAndNeverSolved)
{
    Settings("swap", "<swap/>");
    auto state = std::make_shared<SwapControl::SaveableData>();
    swap = Build<SwapControl>("swap", state);
    ASSERT_EQ(state->table.size(), 3u);
    for (const auto& column : state->table) {
        ASSERT_EQ(column.size(), 3u);
        for (const auto& cell : column) {
            EXPECT_EQ(cell.type, "block_1");
            EXPECT_EQ(cell.need_type, "");
            EXPECT_TRUE(cell.placed);
        }
    }
    EXPECT_EQ(host->readies, (std::vector<bool>{true}));
    swap->board()->on_update(0.1f);
    EXPECT_FALSE(host->complete) << "every cell needs its need_type";
    EXPECT_TRUE(SwapControl::SaveableData{}.solved()) << "an empty table counts as solved";
}

// Both numbers are limited separately: "0; 25" gives 1 column and 20 rows. A -1 ends at 20 and not
// at 1, as a huge unsigned value would. A single "2" is no pair, so the default of 3 by 3 stays.
TEST_F(SwapBlocks, TheBoardSizeIsHeldToOneToTwenty)
{
    const struct {
        const char* text;
        std::size_t columns, rows;
    } cases[] = {{"0; 25", 1, 20}, {"-1; 3", 20, 3}, {"20; 1", 20, 1}, {"2", 3, 3}};
    for (const auto& c : cases) {
        Settings("swap", std::string(R"(<swap table_dim=")") + c.text + R"("/>)");
        auto state = std::make_shared<SwapControl::SaveableData>();
        swap = Build<SwapControl>("swap", state);
        EXPECT_EQ(state->table.size(), c.columns) << c.text;
        EXPECT_EQ(state->table.front().size(), c.rows) << c.text;
        // The control goes before the next round replaces the settings it was built on.
        swap.reset();
    }
}

// The rows depend on their order, since "normal" is sent only when a swap cursor was showing
// before. Worked example: x 180 is 80 into the first cell and 20 from its right edge, less than
// 25, so columns 0 and 1 are offered; x 175 is exactly 25 away and offers nothing. At (150, 160)
// the pointer is 10 below the top of row 1, so the pair goes up to row 0.
TEST_F(SwapBlocks, EdgeZonesOfferAPairAndItsCursor)
{
    Play();
    ASSERT_EQ(board->cell_width(), 100u);
    ASSERT_EQ(board->absolute_position(), (Point{100, 50}));
    // Cells of 100 pixels from (100, 50): a quarter is 25, the margins 10.
    const struct {
        int x, y;
        int from_x, from_y, to_x, to_y;
        const char* cursor; // "" when nothing is sent
    } moves[] = {
        {215, 65, 1, 0, 0, 0, "swap_blocks_hor"}, // both zones: the horizontal pair wins
        {195, 145, -1, -1, -1, -1, "normal"},     // a corner offers nothing
        {150, 100, -1, -1, -1, -1, ""},           // nothing shown, nothing sent
        {180, 100, 0, 0, 1, 0, "swap_blocks_hor"},
        {175, 100, -1, -1, -1, -1, "normal"}, // exactly a quarter from the edge
        {176, 100, 0, 0, 1, 0, "swap_blocks_hor"},
        {215, 60, -1, -1, -1, -1, "normal"}, // 10 pixels from the top: no horizontal pair
        {150, 130, 0, 0, 0, 1, "swap_blocks_ver"},
        {150, 160, 0, 1, 0, 0, "swap_blocks_ver"},
        {99, 100, -1, -1, -1, -1, "normal"}, // off the board
    };
    for (const auto& m : moves) {
        // Counted before the move, so that one message too many fails as surely as a missing one.
        // The two vertical rows in sequence show that a new pair sends its cursor again, although
        // the name is the same.
        const std::size_t sent = host->cursors.size();
        pointer.move(*board, m.x, m.y);
        EXPECT_EQ(board->swap_from_x(), m.from_x) << m.x << "," << m.y;
        EXPECT_EQ(board->swap_from_y(), m.from_y) << m.x << "," << m.y;
        EXPECT_EQ(board->swap_to_x(), m.to_x) << m.x << "," << m.y;
        EXPECT_EQ(board->swap_to_y(), m.to_y) << m.x << "," << m.y;
        if (*m.cursor) {
            // Fatal on purpose: back() on an empty list would be undefined behaviour.
            ASSERT_EQ(host->cursors.size(), sent + 1) << m.x << "," << m.y;
            EXPECT_EQ(host->cursors.back(), m.cursor);
        } else {
            EXPECT_EQ(host->cursors.size(), sent) << m.x << "," << m.y;
        }
    }
}

// The swap fits the table at once, but the game is complete only when the movers are gone. With a
// glide time of 1, the steps of 0.5 and 0.6 add up to 1.1 and carry the blocks past their end.
TEST_F(SwapBlocks, APressSwapsTheOfferedPairWithAGlideAndTheSolutionFollowsIt)
{
    Play();
    board->on_update(0.0f);
    EXPECT_FALSE(host->complete);
    // The middle of a cell is 50 pixels from its edges, outside the edge zones, so this press has
    // no pair to swap.
    pointer.press(*board, 150, 100);
    EXPECT_EQ(board->mover_a(), nullptr) << "no pair offered";
    pointer.move(*board, 180, 100);
    // Both pictures are taken before the press, because the press exchanges the entries and a
    // later read would find them the other way round.
    const auto red = board->entries()[0][0].image;
    const auto blue = board->entries()[1][0].image;
    pointer.press(*board, 180, 100);
    ASSERT_NE(board->mover_a(), nullptr);
    ASSERT_NE(board->mover_b(), nullptr);
    EXPECT_EQ(host->sounds, (std::vector<std::string>{"swap_blocks"}));
    // The entries are exchanged with their movers; need_type stays.
    EXPECT_EQ(board->entries()[1][0].image, red);
    // An entry refers to its mover weakly, hence the lock. The block that left column 0 is now the
    // entry of column 1, although it is still drawn at its old place.
    EXPECT_EQ(board->entries()[1][0].mover.lock(), board->mover_a());
    EXPECT_EQ(board->entries()[0][0].image, blue);
    EXPECT_EQ(data->table[0][0].type, "blue");
    EXPECT_EQ(data->table[0][0].need_type, "blue");
    EXPECT_EQ(data->table[1][0].type, "red");
    // Mover positions are relative to the board: the first cell is at (0, 0), not at (100, 50).
    EXPECT_EQ(board->mover_a()->position(), (Point{0, 0}));
    pointer.press(*board, 180, 100);
    EXPECT_EQ(host->sounds.size(), 1u) << "no swap while blocks glide";

    board->on_update(0.5f);
    // Halfway both movers are at x 50: one has come from 0 towards 100, the other from 100 towards
    // 0.
    EXPECT_EQ(board->mover_a()->position(), (Point{50, 0}));
    EXPECT_EQ(board->mover_b()->position(), (Point{50, 0}));
    EXPECT_FALSE(host->complete) << "tested only once nothing moves";
    board->on_update(0.6f);
    EXPECT_EQ(board->mover_a(), nullptr);
    EXPECT_EQ(board->mover_b(), nullptr);
    EXPECT_TRUE(host->complete);
}

// The cell in column 1, row 1 begins without its block. Point (250, 200) is (150, 150) within the
// board and so falls into that cell; the three refused calls each break one condition and leave
// the cell open for the fourth.
TEST_F(SwapBlocks, AMissingBlockComesFromTheInventory)
{
    Play(false);
    EXPECT_FALSE(board->all_placed());
    // An unfinished board reports nothing at all, not even a false; the single true comes with the
    // last placed block.
    EXPECT_TRUE(host->readies.empty());
    pointer.move(*board, 180, 100);
    EXPECT_EQ(board->swap_from_x(), -1) << "no swap before every block is placed";
    EXPECT_TRUE(host->cursors.empty());
    EXPECT_FALSE(swap->place_block("red", {250, 200})) << "another type";
    EXPECT_FALSE(swap->place_block("blue", {150, 100})) << "a placed cell";
    EXPECT_FALSE(swap->place_block("blue", {99, 200})) << "off the board";
    EXPECT_TRUE(swap->place_block("blue", {250, 200}));
    EXPECT_TRUE(data->table[1][1].placed);
    EXPECT_EQ(host->readies, (std::vector<bool>{true}));
    EXPECT_FALSE(swap->place_block("blue", {250, 200})) << "all placed";
}

// The table is written column by column: a version, the number of columns, then for each column
// its number of rows and its cells. A cell is a version, its type, its need_type and one byte for
// placed.
TEST_F(SwapBlocks, TheRecordAndEveryMalformedTable)
{
    kv::SwapBlocksMiniGameSceneObject game("swap");
    game.state()->table = {{{"a", "b", true}, {"c", "", false}}};
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    game.save(stream);
    const std::string bytes = out.str();
    const std::string table = word(0) + word(1) + word(2) + word(0) + text("a") + text("b") + std::string(1, '\1') +
                              word(0) + text("c") + text("") + std::string(1, '\0');
    // The scene object puts its own version and the base record in front of the table, so a
    // changed table layout shows up in this comparison as well.
    EXPECT_EQ(bytes, word(0) + base_record("swap", "\0\0\1\0") + table);
    kv::SwapBlocksMiniGameSceneObject loaded;
    std::stringbuf in(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream input(&in, nullptr);
    loaded.load(input);
    EXPECT_EQ(save_bytes(*loaded.state()), table);

    const std::string cell = word(0) + text("x") + text("y") + std::string(1, '\1');
    // The wide and the tall table carry the bytes of their 21 cells in full, so they can only be
    // refused for their size, one above the limit, and not for running out of data.
    std::string wide = word(0) + word(21);
    for (int i = 0; i < 21; ++i)
        wide += word(1) + cell;
    std::string tall = word(0) + word(1) + word(21);
    for (int i = 0; i < 21; ++i)
        tall += cell;
    const struct {
        const char* what;
        std::string bytes;
    } malformed[] = {
        {"columns of unequal length", word(0) + word(2) + word(1) + cell + word(2) + cell + cell},
        {"an empty column", word(0) + word(1) + word(0)},
        {"21 columns", wide},
        {"21 rows", tall},
        {"more columns than bytes", word(0) + word(1000) + word(1) + cell},
        {"cut short", table.substr(0, table.size() - 1)},
    };
    // Fresh data for each record, so one failed load cannot influence the next.
    for (const auto& m : malformed) {
        SwapControl::SaveableData state;
        state.table = {{{"kept", "", true}}};
        EXPECT_THROW(load_bytes(m.bytes, state), talvo::io::Failure) << m.what;
    }
    SwapControl::SaveableData counted;
    // Here the count is given in two steps: 0xFFFFFFFE says that the real count follows, and the
    // next word is that count, 1. The word after it is the row count of the single column.
    load_bytes(word(0) + word(0xFFFFFFFE) + word(1) + word(1) + cell, counted);
    EXPECT_EQ(counted.table.size(), 1u) << "the long count form";
}

// Runs the swap game as an object of a scene with game, inventory and screen, where SwapBlocks
// drives the control alone. It is needed for what happens around the control: the packets sent,
// the ready state and the board that outlives the control.
class SwapGame : public SwapBlocks {
protected:
    void SetUp() override
    {
        SwapBlocks::SetUp();
        pictures->images["red"] = solid_image(100, 100);
        pictures->images["blue"] = solid_image(100, 100);
        const std::string node = board_text(false);
        // The last 7 characters of the node are its closing swap tag. They are cut off so that
        // on_place_block can go inside the element, and the tag is added again after it.
        Properties("<root/>", "<root/>",
                   {{"hall", "<root><scenes><hall><mini_games>" + node.substr(0, node.size() - 7) +
                                 R"(<on_place_block><blue actions="execute_1"><execute_1 name="in"/></blue>)"
                                 R"(</on_place_block></swap></mini_games></hall></scenes></root>)"}});
        game = std::make_shared<GameDouble>();
        scene = std::make_shared<SceneDouble>("hall");
        game->enter(scene);
        inventory = std::make_shared<kv::InventoryGameObject>();
        game->add_game_object(inventory);
        object = std::make_shared<kv::SwapBlocksMiniGameSceneObject>("swap");
        scene->mini_game = object;
        scene->add(object);
        Start(game);
        object->update(0.0f);
        // The first update builds the control. A fatal failure here skips the test body, so the
        // tests may use control() without a check of their own.
        ASSERT_NE(object->control(), nullptr);
        EXPECT_FALSE(object->is_ready()) << "a first build with an unplaced cell";
        // The new callback brings the fixture's pictures and passes the scene object along, so
        // that the control works on the same settings but with known images.
        object->control()->set_callback(std::make_shared<Host>(pictures, object->properties(), "swap", object.get()));
        // Packets from the start of the game are dropped, so a test sees just those it causes
        // itself.
        screen->packets.clear();
    }
    void TearDown() override
    {
        object.reset();
        inventory.reset();
        scene.reset();
        game.reset();
        SwapBlocks::TearDown();
    }
    std::shared_ptr<GameDouble> game;
    std::shared_ptr<SceneDouble> scene;
    std::shared_ptr<kv::InventoryGameObject> inventory;
    std::shared_ptr<kv::SwapBlocksMiniGameSceneObject> object;
};

// An inventory slot reduced to its name, which serves as item name and slot name alike.
class Item : public kv::InventorySlotGameObjectFace {
public:
    explicit Item(std::string name) : name_(std::move(name)) {}
    std::string item_name() const override { return name_; }
    std::string slot_name() const override { return name_; }

private:
    std::string name_;
};

// The return value is true for the refused red block as well as for the accepted blue one, so it
// doesn't tell whether a block was placed. The packets, the ready state and the cell do.
TEST_F(SwapGame, APlacedBlockLeavesTheInventoryAndRunsItsActions)
{
    EXPECT_TRUE(object->use_inventory_item(std::make_shared<Item>("red"), {250, 200})) << "refused: given back";
    EXPECT_TRUE(screen->packets.empty());
    EXPECT_TRUE(object->use_inventory_item(std::make_shared<Item>("blue"), {250, 200}));
    // The one packet is the execute action listed under on_place_block for blue.
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"execute"}));
    EXPECT_TRUE(object->is_ready());
    EXPECT_TRUE(object->state()->table[1][1].placed);
    // A left game keeps its board for the next start.
    object->on_game_detached();
    // Detaching drops the control but not the state, which the scene object holds itself.
    EXPECT_EQ(object->control(), nullptr);
    EXPECT_TRUE(object->state()->table[1][1].placed);
}

// --- move blocks ------------------------------------------------------------------------

class MoveBlocks : public BlockGames {
protected:
    // A row of six cells of 40 pixels: a bar of two at (1, 0) and a stone
    // at (5, 0); the user block is another.
    void Play(const std::string& extra = R"(user_block="ghost" items="bar_1; stone_1")",
              const std::string& items = R"(<bar_1 length="2" ix="1"/><stone_1 length="1" ix="5"/>)",
              const std::string& table_dim = "6; 1")
    {
        // Pictures are listed under name and length: bar_1 of the settings, with length 2, becomes
        // the item bar and has its picture under bar_2. The number in the settings name only tells
        // entries apart.
        pictures->images["bar_2"] = solid_image(80, 40);
        pictures->images["stone_1"] = solid_image(40, 40);
        pictures->images["user_2"] = solid_image(80, 40);
        pictures->images["post_2"] = solid_image(80, 40);
        Settings("move", R"(<move table_dim=")" + table_dim + R"(" )" + extra +
                             R"( time="1"><board position="10; 5" dimensions="240; 40"/><items>)" + items +
                             "</items></move>");
        data = std::make_shared<MoveControl::SaveableData>();
        move = Build<MoveControl>("move", data);
        // Owned by the control, like the swap board: after move.reset() this pointer is dangling
        // until Play sets it again.
        board = move->board().get();
    }
    // A drag from the press to the move, then the release.
    void Drag(Point from, Point to, bool release = true)
    {
        // The distance between the two points moves the block, not the place where it was grabbed.
        // With release set to false the drag stays open and its offset can be read.
        pointer.press(*board, from.x, from.y);
        pointer.move(*board, to.x, to.y);
        if (release)
            pointer.release(*board);
    }
    std::shared_ptr<MoveControl::SaveableData> data;
    MoveControl::BoardControl* board = nullptr;
};

TEST_F(MoveBlocks, AnUnconfiguredGameHasAThreeByThreeBoardAndNoBlocks)
{
    Settings("move", "<move/>");
    data = std::make_shared<MoveControl::SaveableData>();
    move = Build<MoveControl>("move", data);
    EXPECT_EQ(data->table_dim, (talvo::math::Dimensions2<int>{3, 3}));
    EXPECT_TRUE(data->items.empty());
    EXPECT_TRUE(move->board()->pieces().empty());
    move->board()->on_update(1.0f);
    EXPECT_FALSE(host->complete);
}

// "0; 30" becomes 1 column and 20 rows, and the blocks are tested against these limited sizes.
// Only the first cell decides: the bar of length 2 begins in column 0 and stays, although the
// board is one cell wide.
TEST_F(MoveBlocks, TheBoardIsHeldToOneToTwentyAndBlocksOffItAreDropped)
{
    Play(R"(user_block="ghost" items="bar_1; stone_1; bar_2")",
         R"(<bar_1 length="2" ix="0"/><stone_1 length="1" ix="1"/><bar_2 length="2" iy="20"/>)", "0; 30");
    EXPECT_EQ(data->table_dim, (talvo::math::Dimensions2<int>{1, 20}));
    ASSERT_EQ(data->items.size(), 1u) << "the stone at column 1 and the bar at row 20 lie off the board";
    EXPECT_EQ(data->items[0].name, "bar");
    EXPECT_EQ(data->items[0].length, 2);
    EXPECT_EQ(data->items[0].dir, "hor");
    EXPECT_EQ(board->pieces().size(), 1u);
}

// The drag starts at x 70, so a move to 130 is 60 pixels: one whole cell takes ix from 1 to 2, and
// 20 are left as offset. Half a cell, 20 of 40, already snaps onward, hence 3 after the release,
// while 15 falls back. The stone at 5 stops the bar of two at 3, where it covers cells 3 and 4.
TEST_F(MoveBlocks, DragsMoveByWholeCellsAndReleasesSnapToTheNearerOne)
{
    // The bar covers x 50 to 129 on the screen (board at 10, 5).
    const struct {
        const char* what;
        int to_x;
        int during, offset, after;
    } drags[] = {
        {"a cell and a half right", 130, 2, 20, 3},  {"less than half a cell", 85, 1, 15, 1},
        {"exactly half a cell", 90, 1, 20, 2},       {"back against the board's edge", 10, 0, 0, 0},
        {"far right until the stone", 270, 3, 0, 3},
    };
    for (const auto& d : drags) {
        Play();
        Drag({70, 20}, {d.to_x, 20}, false);
        EXPECT_EQ(data->items[0].ix, d.during) << d.what;
        EXPECT_EQ(board->pieces()[0].offset, d.offset) << d.what;
        pointer.release(*board);
        EXPECT_EQ(data->items[0].ix, d.after) << d.what;
        EXPECT_EQ(board->pieces()[0].offset, 0) << d.what;
        EXPECT_EQ(board->drag_index(), -1) << d.what;
        // Play replaces the settings on the next round, so the control built on them goes first.
        move.reset();
    }
    // Against a covered cell: the bar touching the stone stays.
    Play();
    Drag({70, 20}, {270, 20});
    ASSERT_EQ(data->items[0].ix, 3);
    // The bar now covers x 130 to 209. A pull of 30 pixels would be enough to snap one cell on,
    // but the covered neighbour holds the offset at 0.
    Drag({140, 20}, {170, 20}, false);
    EXPECT_EQ(board->pieces()[0].offset, 0);
    pointer.release(*board);
    EXPECT_EQ(data->items[0].ix, 3);
}

TEST_F(MoveBlocks, UprightBlocksMoveDownAndUp)
{
    Play(R"(user_block="ghost" items="post_1")", R"(<post_1 length="2" dir="ver"/>)", "2; 4");
    // The 40 agrees with the height of the picture and not with a share of the board, whose height
    // of 40 over 4 rows would give 10.
    ASSERT_EQ(board->cell_height(), 40) << "one cell high strips, upright blocks too";
    // From y 15 to 65 is 50 pixels: one cell down and an offset of 10, which is less than half a
    // cell, so the release leaves iy at 1.
    Drag({20, 15}, {20, 65}, false);
    EXPECT_EQ(data->items[0].iy, 1);
    EXPECT_EQ(board->pieces()[0].offset, 10);
    pointer.release(*board);
    EXPECT_EQ(data->items[0].iy, 1);
    // piece_at takes points within the board: y 45 lies in row 1, the post's upper cell after the
    // drag, and x 45 is already column 1.
    EXPECT_EQ(board->piece_at({5, 45}), 0);
    EXPECT_EQ(board->piece_at({45, 45}), -1) << "an upright block is one cell wide";
}

// A press makes its sound over an empty cell too. The hand is sent again on each move over a
// block, whereas "normal" is sent once on leaving and not for further moves over empty cells.
TEST_F(MoveBlocks, PressesSoundAndTheHandShowsOverBlocks)
{
    Play();
    pointer.press(*board, 20, 20);
    EXPECT_EQ(board->drag_index(), -1);
    pointer.release(*board);
    pointer.move(*board, 20, 20);
    EXPECT_TRUE(host->cursors.empty());
    pointer.move(*board, 60, 20);
    pointer.move(*board, 61, 20);
    pointer.move(*board, 20, 20);
    pointer.move(*board, 25, 20);
    EXPECT_EQ(host->cursors, (std::vector<std::string>{"hand", "hand", "normal"}));
    pointer.press(*board, 60, 20);
    EXPECT_EQ(board->drag_index(), 0);
    EXPECT_EQ(host->sounds, (std::vector<std::string>{"move_blocks_click", "move_blocks_click"}));
}

TEST_F(MoveBlocks, TheUserBlockGlidesOutThroughTheTargetAndThenSolvesTheGame)
{
    // The user bar from (0, 0) to the target (3, 0): it glides out by its
    // own width. A drag that ends there with more than half a cell left
    // must not snap it off the target.
    Play(R"(user_block="user" target="3; 0" items="user_1")", R"(<user_1 length="2"/>)");
    // Two cells of 40 pixels: the way out is as long as the block itself.
    EXPECT_EQ(board->exit_offset(), (talvo::math::Vector2<int>{80, 0}));
    // The 150 pixels are three cells and 30 more. A plain release would snap an offset of 30 on to
    // column 4, past the target.
    Drag({30, 20}, {30 + 150, 20}, false);
    ASSERT_NE(board->exit_mover(), nullptr) << "the glide starts at once";
    EXPECT_EQ(board->drag_index(), -1) << "the drag ends there";
    EXPECT_EQ(data->items[0].ix, 3);
    // The exit mover uses screen positions, unlike the swap movers: the board's 10 plus three
    // cells of 40 is 130.
    EXPECT_EQ(board->exit_mover()->position(), (Point{130, 5}));
    // During the glide neither a move nor a press may touch the block, so ix stays at the target
    // and the one sound is that of the drag's own press.
    pointer.move(*board, 300, 20);
    pointer.press(*board, 140, 20);
    EXPECT_EQ(host->sounds.size(), 1u) << "presses wait for the glide";
    EXPECT_EQ(data->items[0].ix, 3);

    board->on_update(0.5f);
    // Half the time covers half of the 80 pixels, from 130 to 170.
    EXPECT_EQ(board->exit_mover()->position(), (Point{170, 5}));
    EXPECT_FALSE(host->complete) << "after the glide, not on arrival";
    board->on_update(0.6f);
    EXPECT_TRUE(board->exit_finished());
    EXPECT_TRUE(host->complete);
}

TEST_F(MoveBlocks, TheRecordAndEveryMalformedBoard)
{
    kv::MoveBlocksMiniGameSceneObject game("move");
    auto& state = *game.state();
    state.items = {{"bar", 2, "hor", 1, 0}, {"post", 3, "ver", 0, 1}};
    state.table_dim = {4, 5};
    state.user_block = "bar";
    state.target = {2, 0};
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    game.save(stream);
    // The order of the record: the version and the number of blocks; for each block a version,
    // name, length, direction and first cell; then the board's size, the user block and the
    // target.
    const std::string body = word(0) + word(2) + word(0) + text("bar") + word(2) + text("hor") + word(1) + word(0) +
                             word(0) + text("post") + word(3) + text("ver") + word(0) + word(1) + word(4) + word(5) +
                             text("bar") + word(2) + word(0);
    EXPECT_EQ(out.str(), word(0) + base_record("move", "\0\0\1\0") + body);
    kv::MoveBlocksMiniGameSceneObject loaded;
    std::stringbuf in(out.str(), std::ios::in | std::ios::binary);
    talvo::io::IStream input(&in, nullptr);
    loaded.load(input);
    EXPECT_EQ(save_bytes(*loaded.state()), body);
    MoveControl::SaveableData fresh;
    // Data that was never built has to survive saving and loading. A board without size is
    // therefore accepted as long as it has no blocks, and refused below once it has one.
    load_bytes(save_bytes(MoveControl::SaveableData{}), fresh);
    EXPECT_TRUE(fresh.items.empty()) << "a board not built yet";

    // The count is passed apart from the blocks, so that a record can announce 50 blocks and bring
    // the bytes of one.
    const auto board = [](int columns, int rows, const std::string& items, std::uint32_t count) {
        return word(0) + word(count) + items + word(columns) + word(rows) + text("") + word(0) + word(0);
    };
    const auto item = [](int length, int ix, int iy) {
        return word(0) + text("b") + word(length) + text("hor") + word(ix) + word(iy);
    };
    // Each record breaks one rule. On a board of 3 columns the first cell may be 0 to 2, so 3 is
    // the nearest wrong value; lengths of 0 and 21 lie just outside 1 to 20. The cut record ends
    // inside its last number.
    const struct {
        const char* what;
        std::string bytes;
    } malformed[] = {
        {"a first cell right of the board", board(3, 3, item(1, 3, 0), 1)},
        {"a first cell above the board", board(3, 3, item(1, 0, -1), 1)},
        {"a length of 0", board(3, 3, item(0, 0, 0), 1)},
        {"a length of 21", board(3, 3, item(21, 0, 0), 1)},
        {"21 columns", board(21, 3, item(1, 0, 0), 1)},
        {"blocks on a board without size", board(0, 0, item(1, 0, 0), 1)},
        {"a negative size", board(-1, 3, "", 0)},
        {"more blocks than bytes", board(3, 3, item(1, 0, 0), 50)},
        {"cut short", body.substr(0, body.size() - 2)},
    };
    for (const auto& m : malformed) {
        MoveControl::SaveableData kept;
        EXPECT_THROW(load_bytes(m.bytes, kept), talvo::io::Failure) << m.what;
    }
}

} // namespace

} // namespace block_games_test
