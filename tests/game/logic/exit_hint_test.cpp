// The exit hint's picture: the way out's cursor name first, then the side of
// the screen of the hint point, then the plain hint image.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/logic/ExitHint.h"

namespace exit_hint_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;

TEST(ExitHint, SidesAre250PixelsInFromTheEdges)
{
    const struct {
        float x, y;
        int width, height;
        const char* side;
    } cases[] = {
        // The bottom band wins at either edge.
        {100, 500, 800, 600, "bottom"},
        {0, 599, 800, 600, "bottom"},
        {799, 351, 800, 600, "bottom"},
        {400, 350.5f, 800, 600, "bottom"},
        {400, 350, 800, 600, "top"}, // y = H - 250 is not below it
        {100, 350, 800, 600, "left"},
        // The top band.
        {100, 100, 800, 600, "left_top"},
        {700, 100, 800, 600, "right_top"},
        {400, 100, 800, 600, "top"},
        {249.9f, 249.9f, 800, 600, "left_top"},
        {250, 249.9f, 800, 600, "top"},
        {550, 249.9f, 800, 600, "top"},
        {550.1f, 249.9f, 800, 600, "right_top"},
        // The middle band; y = 250 belongs to it.
        {249, 250, 800, 600, "left"},
        {250, 250, 800, 600, "top"}, // x = 250 is not left
        {550, 300, 800, 600, "top"}, // x = W - 250 is not right
        {551, 300, 800, 600, "right"},
        {400, 300, 800, 600, "top"},
        {-10, 300, 800, 600, "left"},
        {900, 300, 800, 600, "right"},
        // A screen too small for the bands: the tests still run in order.
        {100, 100, 300, 300, "bottom"},
        {100, 20, 300, 300, "left_top"},
        {200, 20, 300, 300, "left_top"},
        {260, 20, 300, 300, "right_top"},
        {1024 - 250, 400, 1024, 768, "top"},
        {1024 - 249, 400, 1024, 768, "right"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::exit_hint_side(c.x, c.y, c.width, c.height), c.side)
            << "(" << c.x << ", " << c.y << ") on " << c.width << " x " << c.height;
}

TEST(ExitHint, TheWayNameIsATextCursorsThirdPieceOrTheWholeName)
{
    const struct {
        const char* cursor;
        const char* way;
    } cases[] = {
        {"exit_left", "exit_left"},
        {"text(default, kitchen, exit_up)", "exit_up"},
        {"text(default,kitchen,exit_up)", "exit_up"},
        {"text( default ,\tkitchen ,  exit_up  )", "exit_up"},
        {"text(default, kitchen)", ""},   // two pieces: empty
        {"text(default, kitchen, )", ""}, // an empty third piece
        {"text(a, b, c, d)", "c"},
        {"text(default)", "text(default)"}, // one piece: the whole name
        {"text()", "text()"},
        {"text(default, kitchen", "text(default, kitchen"},   // no ")"
        {"text default, kitchen)", "text default, kitchen)"}, // no "("
        {"(a, b, c) text", "(a, b, c) text"},                 // "(" before "text"
        {"mytext (a, b, c)", "c"},                            // "text" anywhere, "(" anywhere after it
        {"text(a, b, c) and (d, e, f)", "c"},                 // the first brackets
        {"Text(a, b, c)", "Text(a, b, c)"},                   // case counts
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::exit_hint_way_name(c.cursor), c.way) << c.cursor;
}

TEST(ExitHint, ParsingATextCursorGivesItsPiecesOrLeavesThemAlone)
{
    std::string first = "x", second = "y", third = "z";
    EXPECT_FALSE(kv::parse_text_cursor("text(only)", first, second, third));
    EXPECT_EQ(first + second + third, "xyz");
    ASSERT_TRUE(kv::parse_text_cursor("text( inventory , lamp , normal )", first, second, third));
    EXPECT_EQ(first, "inventory");
    EXPECT_EQ(second, "lamp");
    EXPECT_EQ(third, "normal");
    ASSERT_TRUE(kv::parse_text_cursor("text(default, take)", first, second, third));
    EXPECT_EQ(first, "default");
    EXPECT_EQ(second, "take");
    EXPECT_EQ(third, "");
}

TEST(ExitHint, ThePictureIsTheWaysAnimationThenTheSidesThenTheHintImage)
{
    using Kind = kv::ExitHintPicture::Kind;
    const struct {
        const char* cursor;
        float x, y;
        std::set<std::string> animations;
        Kind kind;
        const char* name;
    } cases[] = {
        // The way's animation wins even when the side has one too.
        {"exit_left",
         100,
         300,
         {"game/exit_hint_exit_left", "game/exit_hint_left"},
         Kind::animation,
         "game/exit_hint_exit_left"},
        {"text(default, cellar, stairs)",
         400,
         500,
         {"game/exit_hint_stairs", "game/exit_hint_bottom"},
         Kind::animation,
         "game/exit_hint_stairs"},
        {"exit_left", 100, 300, {"game/exit_hint_left"}, Kind::animation, "game/exit_hint_left"},
        {"text(default, cellar, stairs)", 400, 500, {"game/exit_hint_bottom"}, Kind::animation, "game/exit_hint_bottom"},
        // Two pieces ask for "game/exit_hint_" itself, then the side.
        {"text(default, exit_left)", 100, 100, {"game/exit_hint_left_top"}, Kind::animation, "game/exit_hint_left_top"},
        {"text(default, exit_left)", 100, 100, {"game/exit_hint_"}, Kind::animation, "game/exit_hint_"},
        // Neither: the plain hint image.
        {"exit_left", 700, 100, {"game/exit_hint_left", "game/exit_hint_top"}, Kind::image, "game/hint"},
        {"exit_left", 700, 100, {}, Kind::image, "game/hint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursor);
        std::vector<std::string> asked;
        const kv::ExitHintPicture picture =
            kv::choose_exit_hint_picture(c.x, c.y, 800, 600, c.cursor, [&](const std::string& name) {
                asked.push_back(name);
                return c.animations.count(name) > 0;
            });
        EXPECT_EQ(picture.kind, c.kind);
        EXPECT_EQ(picture.name, c.name);
        EXPECT_LE(asked.size(), 2u);
    }
}

} // namespace

} // namespace exit_hint_test
