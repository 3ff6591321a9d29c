// The pipes board: turning a piece, linking two cells, the path search and
// its chains (a rich board with an unreachable end answers at once), the
// resize, the rotated piece images, and the board's record with the checks
// of a board read from a saved game.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "game/engine/mini_games/PipesBoard.h"
#include "talvo/io/Stream.h"

namespace pipes_board_test {

namespace {

using namespace talvo::kiln_game::pipes;

// The four numbers are the sides in the order top, right, bottom, left. 0 is a closed side, and an
// open side joins only the same number on the facing side.
const PipeConnectors closed(0, 0, 0, 0);
const PipeConnectors cross(1, 1, 1, 1);
const PipeConnectors straight(0, 1, 0, 1); // left-right
const PipeConnectors upright(1, 0, 1, 0);  // top-bottom
const PipeConnectors corner(0, 1, 1, 0);   // right-bottom

// A board from rows of cells.
PipesBoard board_of(const std::vector<std::vector<PipeConnectors>>& rows)
{
    PipesBoard board;
    // The width is taken from the first row, so there must be at least one row and no later row
    // may be longer: cell() throws std::out_of_range past the width.
    board.resize(static_cast<std::uint32_t>(rows.front().size()), static_cast<std::uint32_t>(rows.size()));
    // The rows are indexed [y][x] while cell() takes (x, y); the swap lets a test write its board
    // as it looks.
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            board.cell(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) = rows[y][x];
    return board;
}

// A turn moves the numbers one side on, clockwise, and the count works modulo 4 in both
// directions.
TEST(PipesRules, TurningAPiece)
{
    const PipeConnectors tee(1, 2, 3, 0); // values tell the sides apart
    // One turn takes (1, 2, 3, 0) to (0, 1, 2, 3): the left 0 comes to the top and the top 1 goes
    // to the right. So -1 equals 3 turns and -5 equals -1. INT32_MIN is a multiple of 4 and leaves
    // the piece as it was; it also has no positive counterpart, so rotate() cannot simply negate
    // its argument.
    const struct {
        std::int32_t turns;
        PipeConnectors expected;
    } cases[] = {
        {0, tee},
        {1, PipeConnectors(0, 1, 2, 3)},
        {2, PipeConnectors(3, 0, 1, 2)},
        {3, PipeConnectors(2, 3, 0, 1)},
        {4, tee},
        {5, PipeConnectors(0, 1, 2, 3)},
        {-1, PipeConnectors(2, 3, 0, 1)},
        {-4, tee},
        {-5, PipeConnectors(2, 3, 0, 1)},
        {INT32_MIN, tee},
    };
    // rotate() changes the piece in place, so each case starts from a fresh copy.
    for (const auto& c : cases) {
        PipeConnectors turned = tee;
        turned.rotate(c.turns);
        EXPECT_EQ(turned, c.expected) << c.turns;
    }
    // The two pieces first differ at side 2, where 0 is below 1. Compared from side 3 backwards
    // the answer would be the opposite.
    EXPECT_TRUE(PipeConnectors(0, 0, 0, 1) < PipeConnectors(0, 0, 1, 0)) << "side 0 first, signed";
    // Side 0 decides at once, -1 below 0, whatever the other sides hold. Compared as unsigned
    // numbers, -1 would be the greatest.
    EXPECT_TRUE(PipeConnectors(-1, 5, 5, 5) < PipeConnectors(0, 0, 0, 0));
}

TEST(PipesRules, LinkingTwoCells)
{
    PipesBoard board = board_of(
        {{straight, PipeConnectors(0, 2, 1, 1), PipeConnectors(0, 0, 0, 2)}, {upright, PipeConnectors(1, 0, 0, 0), closed}});
    // Positions are signed, so a caller may ask about (-1, 0) and gets false, not an exception. A
    // cell is not linked to itself either.
    const struct {
        PipeNodePosition a, b;
        bool linked;
    } cases[] = {
        {{0, 0}, {1, 0}, true},   // 1 faces 1
        {{1, 0}, {0, 0}, true},   // either way
        {{1, 0}, {2, 0}, true},   // 2 faces 2
        {{1, 0}, {1, 1}, true},   // bottom 1, top 1
        {{0, 0}, {0, 1}, false},  // closed bottom
        {{0, 0}, {2, 0}, false},  // not neighbours
        {{0, 0}, {1, 1}, false},  // diagonal
        {{0, 0}, {-1, 0}, false}, // outside
        {{0, 0}, {0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cells_linked(c.a, c.b, board), c.linked) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    // The left side of the end cell goes from 2 to 1 while its neighbour's right side stays 2.
    // Both sides are open, yet the link is gone; the neighbour list below relies on this change.
    board.cell(2, 0) = PipeConnectors(0, 0, 0, 1);
    EXPECT_FALSE(cells_linked({1, 0}, {2, 0}, board)) << "values 2 and 1 do not join";

    // Of the four sides of (1, 0), the left joins 1 to 1, the right now meets 2 with 1, above is
    // outside the board, and the bottom joins 1 to 1. Two neighbours remain, in the fixed order of
    // the search.
    const auto neighbours = linked_neighbours({1, 0}, board);
    ASSERT_EQ(neighbours.size(), 2u);
    EXPECT_EQ(neighbours[0], (PipeNodePosition{0, 0})) << "left, right, above, below";
    EXPECT_EQ(neighbours[1], (PipeNodePosition{1, 1}));
}

TEST(PipesRules, Chains)
{
    // A ring round a closed middle, open to the top-left cell on one side.
    PipesBoard board = board_of({
        {straight, straight, PipeConnectors(0, 0, 1, 1)},
        {upright, closed, upright},
        {PipeConnectors(1, 1, 0, 0), straight, PipeConnectors(1, 0, 0, 1)},
    });
    // The top-left piece has a closed bottom, so (1, 2) is reached only the long way: (1, 0), (2,
    // 0), (2, 1), (2, 2), (1, 2). Ends outside the board give false. A chain that starts and ends
    // in one cell still needs a piece that is linked: the straight one passes, the closed one does
    // not.
    const struct {
        const char* what;
        PipeTargetChain chain;
        bool connected;
    } cases[] = {
        {"along the top", {0, {0, 0}, {2, 0}}, true},         {"round the ring", {0, {0, 0}, {1, 2}}, true},
        {"the closed middle", {0, {0, 0}, {1, 1}}, false},    {"an end outside", {0, {0, 0}, {3, 0}}, false},
        {"a start outside", {0, {-1, 0}, {0, 0}}, false},     {"start is end, linked", {0, {1, 0}, {1, 0}}, true},
        {"start is end, closed", {0, {1, 1}, {1, 1}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chain_connected(c.chain, board), c.connected) << c.what;

    EXPECT_TRUE(PipesBoard().all_chains_connected()) << "no chains: complete";
    board.add_chain({7, {0, 0}, {2, 2}});
    // The first chain is connected down the right edge. This one ends in the closed middle, and
    // one failing chain is enough to make the whole board incomplete.
    board.add_chain({0, {0, 0}, {1, 1}});
    EXPECT_FALSE(board.all_chains_connected());
    EXPECT_TRUE(board.is_chain_endpoint({2, 2}));
    EXPECT_TRUE(board.is_chain_endpoint({1, 1}));
    // This cell lies on the first chain's path but is neither its start nor its end.
    EXPECT_FALSE(board.is_chain_endpoint({1, 0}));
    board.clear_chains();
    board.add_chain({7, {0, 0}, {2, 2}});
    EXPECT_TRUE(board.all_chains_connected());
    // One chain is left, so index 1 is the first one past the end.
    EXPECT_THROW(board.chain(1), std::out_of_range);
}

TEST(PipesRules, ARichBoardWithAnUnreachableEndAnswersAtOnce)
{
    // Every simple path of a 20 x 20 board of crosses would take ages.
    PipesBoard board;
    board.resize(max_board_size, max_board_size);
    for (std::uint32_t x = 0; x < max_board_size; ++x)
        for (std::uint32_t y = 0; y < max_board_size; ++y)
            board.cell(x, y) = cross;
    // The other 399 cells stay linked to each other, so the search can only answer false once it
    // has run out of them. It has to enter a cell once, not once for each path that leads there.
    board.cell(19, 19) = closed;
    EXPECT_FALSE(find_path({0, 0}, {19, 19}, board));
    // The cell just above the closed corner is still reached, so the false before it comes from
    // the corner alone.
    EXPECT_TRUE(find_path({0, 0}, {19, 18}, board));
    EXPECT_TRUE(find_path({5, 5}, {5, 5}, board));
}

TEST(PipesRules, Resize)
{
    PipesBoard board;
    board.resize(3, 3);
    // Each cell carries its own x and y, so a cell that lands in the wrong place after the resize
    // shows up.
    for (std::uint32_t x = 0; x < 3; ++x)
        for (std::uint32_t y = 0; y < 3; ++y)
            board.cell(x, y) = PipeConnectors(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 1, 1);
    // One size shrinks while the other grows: column 2 goes and row 3 is new. Cells must be
    // carried over by x and y, since a flat index means another cell once the sizes change.
    board.resize(2, 4);
    EXPECT_EQ(board.width(), 2u);
    EXPECT_EQ(board.height(), 4u);
    for (std::uint32_t x = 0; x < 2; ++x)
        for (std::uint32_t y = 0; y < 3; ++y)
            EXPECT_EQ(board.cell(x, y), PipeConnectors(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 1, 1));
    EXPECT_EQ(board.cell(0, 3), closed);
    EXPECT_EQ(board.cell(1, 3), closed);
    // The valid range is now x 0 to 1 and y 0 to 3; these two calls are one past each.
    EXPECT_THROW(board.cell(2, 0), std::out_of_range);
    EXPECT_THROW(board.cell(0, 4), std::out_of_range);
    EXPECT_EQ(PipesBoard().height(), 0u);
}

TEST(PipesRules, RotatedPieceImages)
{
    // 3 x 3 with pixel value 10 * y + x.
    auto square = std::make_shared<Kiln::MemoryImage>();
    std::uint32_t bits[9];
    // The low byte holds the number and the alpha is full: index 5 is row 1, column 2, so 12.
    for (std::uint32_t i = 0; i < 9; ++i)
        bits[i] = 0xFF000000u | (10 * (i / 3) + i % 3);
    square->SetBits(bits, 3, 3);
    const auto turned = std::dynamic_pointer_cast<Kiln::MemoryImage>(rotate_image_clockwise(*square));
    ASSERT_NE(turned, nullptr);
    // The left column, read upwards, becomes the top row.
    const std::uint32_t expected[9] = {20, 10, 0, 21, 11, 1, 22, 12, 2};
    // Pixel (x, y) of the result comes from (y, 2 - x) of the source: index 7 is (1, 2), taken
    // from (2, 1), which holds 12. The mask leaves the alpha out of the comparison.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(turned->GetBits()[i] & 0xFF, expected[i]) << i;

    auto wide = std::make_shared<Kiln::MemoryImage>();
    // Opaque white, so a single pixel copied by mistake would be seen among the zeros expected
    // below.
    std::vector<std::uint32_t> white(6, 0xFFFFFFFFu);
    wide->SetBits(white.data(), 3, 2);
    const auto blank = std::dynamic_pointer_cast<Kiln::MemoryImage>(rotate_image_clockwise(*wide));
    ASSERT_NE(blank, nullptr);
    // The blank result still has its sides exchanged, 3 x 2 becoming 2 x 3.
    EXPECT_EQ(blank->GetWidth(), 2);
    EXPECT_EQ(blank->GetHeight(), 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(blank->GetBits()[i], 0u) << "a non-square piece turns blank";
}

// Writes each number as four bytes, lowest first: 0xFFFFFFFE becomes FE FF FF FF.
std::string words(std::initializer_list<std::uint32_t> values)
{
    std::string out;
    for (std::uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// One cell's entries: side byte, version word, value.
std::string cell_bytes(std::initializer_list<std::pair<std::uint8_t, std::int32_t>> entries, std::uint32_t count = 4)
{
    // A cell is 8 bytes of header and 9 for each side, 44 in all for four sides. The count is
    // passed apart from the entries, so a case that changes their number must change it too.
    std::string out = words({0, count});
    for (const auto& [side, value] : entries) {
        out.push_back(static_cast<char>(side));
        out += words({0, static_cast<std::uint32_t>(value)});
    }
    return out;
}

std::string board_bytes(const std::string& cells, std::uint32_t width, std::uint32_t height, const std::string& chains)
{
    std::string out = words({0, 0, width});
    for (std::uint32_t x = 0; x < width; ++x) {
        // The record goes column by column and repeats the height in each one, so columns can
        // disagree and the reader has to compare them.
        out += words({height});
        for (std::uint32_t y = 0; y < height; ++y)
            out += cells;
    }
    return out + chains;
}

PipesBoard read_board(const std::string& bytes)
{
    // The stream works on this buffer through a pointer, so the buffer is declared first and
    // outlives it.
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream in(&buffer, nullptr);
    PipesBoard board;
    board.read(in);
    return board;
}

TEST(PipesRecord, GoldenBytesAndBack)
{
    PipesBoard board;
    board.resize(1, 2);
    board.cell(0, 1) = PipeConnectors(1, 0, -2, 1);
    board.add_chain({3, {0, 0}, {0, 1}});
    std::stringbuf out(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&out, nullptr);
    board.write(stream);
    // One chain, then its eight words: 0 and the type 3, then 0, x, y for the start and 0, x, y
    // for the end, 32 bytes in all.
    const std::string chains = words({1, 0, 3, 0, 0, 0, 0, 0, 1});
    // Column by column: width 1, height 2, the untouched cell, then the one that was set. The
    // value -2 has the same bytes as the marker of a long count, but it stands where a value is
    // read, so it comes back as -2.
    const std::string expected = words({0, 0, 1, 2}) + cell_bytes({{0, 0}, {1, 0}, {2, 0}, {3, 0}}) +
                                 cell_bytes({{0, 1}, {1, 0}, {2, static_cast<std::int32_t>(-2)}, {3, 1}}) + chains;
    EXPECT_EQ(out.str(), expected);

    const PipesBoard back = read_board(expected);
    EXPECT_EQ(back.width(), 1u);
    EXPECT_EQ(back.height(), 2u);
    EXPECT_EQ(back.cell(0, 1), PipeConnectors(1, 0, -2, 1));
    ASSERT_EQ(back.chain_count(), 1u);
    EXPECT_EQ(back.chain(0).type, 3);
    EXPECT_EQ(back.chain(0).end, (PipeNodePosition{0, 1}));

    // The long count form, and sides in any order.
    const std::string long_form =
        words({0, 0, 0xFFFFFFFE, 1, 0xFFFFFFFE, 1}) + cell_bytes({{3, 1}, {2, 0}, {1, 1}, {0, 0}}) + words({0xFFFFFFFE, 0});
    // The width, the height and the number of chains are each given as the marker followed by the
    // real count. The sides arrive as 3, 2, 1, 0 and are placed by their side byte, not by their
    // turn.
    EXPECT_EQ(read_board(long_form).cell(0, 0), straight);
}

TEST(PipesRecord, ABoardFromASaveMustKeepTheForm)
{
    const std::string good_cell = cell_bytes({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const std::string no_chains = words({0});
    // Apart from the broken rule the boards follow the form, at sizes just past a limit where
    // there is one. The cut record ends 24 bytes into its first cell. The huge count has no data
    // behind it and must end in Failure, not in an attempt to make that many columns.
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"three sides", board_bytes(cell_bytes({{0, 0}, {1, 0}, {2, 0}}, 3), 1, 1, no_chains)},
        {"five sides", board_bytes(cell_bytes({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0}}, 5), 1, 1, no_chains)},
        {"a side twice", board_bytes(cell_bytes({{0, 0}, {1, 0}, {1, 0}, {3, 0}}), 1, 1, no_chains)},
        {"a fifth side", board_bytes(cell_bytes({{0, 0}, {1, 0}, {2, 0}, {4, 0}}), 1, 1, no_chains)},
        {"21 columns", board_bytes(good_cell, 21, 1, no_chains)},
        {"21 rows", board_bytes(good_cell, 1, 21, no_chains)},
        {"six chains", board_bytes(good_cell, 1, 1, words({6}))},
        {"columns of two lengths", words({0, 0, 2, 1}) + good_cell + words({2}) + good_cell + good_cell + no_chains},
        {"cut short", board_bytes(good_cell, 2, 2, no_chains).substr(0, 40)},
        {"a huge count", words({0, 0, 0xFFFFFFFE, 0x7FFFFFFF})},
    };
    for (const auto& r : refused)
        EXPECT_THROW(read_board(r.bytes), talvo::io::Failure) << r.what;
    // The upper limits themselves are accepted: 20 x 20 and five chains. A chain of 32 zero bytes
    // is a valid one, type 0 from (0, 0) to (0, 0), and equal chains are allowed.
    EXPECT_EQ(read_board(board_bytes(good_cell, 20, 20, words({5}) + std::string(5 * 32, '\0'))).chain_count(), 5u);
}

} // namespace

} // namespace pipes_board_test
