// The engine's screen system: text cursor names, where text cursors are
// drawn near the edges, and custom cursors forced on by a cursor.

#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "game/engine/screen/KelvaneScreenSystem.h"
#include "support/game/engine/screen_fixture_engine.h"

namespace cursor_test {

namespace {

using namespace enginescreen;

// Checks text cursors in three steps: splitting the cursor's name into its parts, placing the text
// so that it stays whole on an 800 by 600 screen, and switching custom cursors on while such a
// cursor is set. Placement is checked both by finding the drawn pixels and by asking the drawer
// for its position. The forcing test sends cursor actions through the session's dispatcher and
// reads the switches recorded by a screen system double.
TEST(TextCursorName, ParsesStyleKeyAndPointerOrGivesTheDefaults)
{
    // The prefix "text" is matched with its case and needs no bracket, so "textless" counts and
    // "Text(a, b)" does not. Fewer than two parts or no closing bracket gives the defaults; blanks
    // around parts are dropped and a fourth part is ignored.
    const struct {
        const char* name;
        bool text;
        const char* style;
        const char* key;
        const char* pointer;
    } cases[] = {
        {"text(default, exit_left)", true, "default", "exit_left", ""},
        {"text( big ,take,  hand )", true, "big", "take", "hand"},
        {"text(a, b, c, d)", true, "a", "b", "c"},
        {"textless", true, "default", "none", ""},
        {"text(one)", true, "default", "none", ""},
        {"text(a, b", true, "default", "none", ""},
        {"text)(a, b)", true, "a", "b", ""},
        {"hand", false, "default", "none", ""},
        {"Text(a, b)", false, "default", "none", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::is_text_cursor_name(c.name), c.text) << c.name;
        // For names that are not text cursors only the first check applies.
        if (!c.text)
            continue;
        const kv::TextCursorName parts = kv::parse_text_cursor_name(c.name);
        EXPECT_EQ(parts.style, c.style) << c.name;
        EXPECT_EQ(parts.key, c.key) << c.name;
        EXPECT_EQ(parts.pointer, c.pointer) << c.name;
    }
}

// The box of the pixels that are not transparent.
struct Box {
    // Starts inside out, so the first visible pixel sets all four sides. Right and bottom are
    // inclusive: a picture 20 wide gives right - left = 19.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box drawn_box(Kiln::MemoryImage& image)
{
    Box box;
    const std::uint32_t* bits = image.GetBits();
    // Rows follow one another in the buffer, and a pixel counts when its top byte, the alpha, is
    // not zero.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (bits[y * image.GetWidth() + x] >> 24) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

TEST_F(EngineScreenFixture, TheTextStaysWholeOnTheScreenNearEveryEdge)
{
    // The 20 by 10 text is centred on the cursor and then pushed inside: x 400 gives 390, x 3
    // would give -7 and becomes 0, x 799 would give 789 and becomes 800 - 20 = 780.
    const struct {
        int x, y, left, top;
    } cases[] = {
        {400, 300, 390, 295}, {3, 300, 0, 295}, {799, 300, 780, 295}, {400, 1, 390, 0}, {400, 599, 390, 590}, {0, 0, 0, 0},
    };
    kv::TextCursorImageDrawer drawer(Solid(20, 10, 0xFFFFFFFF));
    for (const auto& c : cases) {
        // A fresh transparent screen for each case, or pixels of the previous one would widen the
        // box.
        auto screen = Solid(800, 600, 0);
        Kiln::ImageGraphics g(screen.get());
        drawer.draw(g, c.x, c.y);
        const Box box = drawn_box(*screen);
        EXPECT_EQ(box.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(box.top, c.top) << c.x << "," << c.y;
        // The full width shows that the text was moved and not cut off at the edge.
        EXPECT_EQ(box.right - box.left, 19) << c.x << "," << c.y;
    }
}

TEST_F(EngineScreenFixture, TheTextBesideAPointerFollowsItsAnchorsAndStaysOnTheScreen)
{
    // The offset {10, 5} is added first, then the anchor says which side of the 40 by 10 text lies
    // there. At x 100, left gives 110, right 110 - 40 = 70 and center 110 - 20 = 90. The last two
    // cases are pushed inside: 800 becomes 760, and 5 + 10 - 40 = -25 becomes 0.
    const struct {
        const char* h;
        const char* v;
        int x, y, px, py;
    } cases[] = {
        {"left", "top", 100, 100, 110, 105},   {"right", "top", 100, 100, 70, 105}, {"center", "center", 100, 100, 90, 100},
        {"left", "bottom", 100, 100, 110, 95}, {"left", "top", 790, 595, 760, 590}, {"right", "bottom", 5, 2, 0, 0},
    };
    for (const auto& c : cases) {
        kv::TextPointerCursorImageDrawer drawer(Solid(40, 10, 0xFFFFFFFF), std::shared_ptr<Kiln::Image>(), {10, 5}, c.h,
                                                c.v);
        const auto p = drawer.text_position(c.x, c.y);
        EXPECT_EQ(p.x, c.px) << c.h << " " << c.v << " at " << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.py) << c.h << " " << c.v << " at " << c.x << "," << c.y;
    }
}

// The screen system with the framework's custom-cursor switch recorded.
class CursorSystem : public kv::KelvaneScreenSystem {
public:
    using KelvaneScreenSystem::KelvaneScreenSystem;
    std::shared_ptr<logic::BaseGameSession> create_session() override { return std::make_shared<RecordingSession>(); }
    bool custom_cursors_on() const override { return on; }
    // Keeps the state that custom_cursors_on reports and logs each call, so a needless switch
    // shows up as well as a wrong end state.
    void switch_custom_cursors(bool value) override
    {
        on = value;
        switches.push_back(value);
    }
    bool on = false;
    std::vector<bool> switches;
};

TEST_F(EngineScreenFixture, ATextCursorForcesCustomCursorsOnUntilAnotherCursorIsSet)
{
    games.reset();
    auto cursors = std::make_unique<CursorSystem>(*app);
    cursors->start();
    CursorSystem& system = *cursors;
    // Cursors are set by dispatching the action on the session, so the system has to be started
    // first to react to it.
    const auto set_cursor = [&](const std::string& name) {
        system.session()->dispatcher().dispatch(logic::SetCursorAction(name));
    };

    set_cursor("text(default, take)");
    EXPECT_TRUE(system.forced());
    EXPECT_EQ(system.switches, (std::vector<bool>{true}));
    set_cursor("normal");
    EXPECT_FALSE(system.forced());
    EXPECT_EQ(system.switches, (std::vector<bool>{true, false})) << "the next cursor ends the forcing";

    set_cursor("arrow_custom");
    EXPECT_FALSE(system.forced()) << "an ordinary cursor does not force by default";
    EXPECT_EQ(system.switches.size(), 2u);
    // An ordinary cursor is filed under its own name, while text cursors are filed under "text"
    // whatever their arguments.
    ASSERT_EQ(system.cursor_params().count("arrow_custom"), 1u);
    EXPECT_EQ(system.cursor_params().count("text"), 1u) << "every text cursor shares one entry";

    set_cursor("text(default, exit_left)");
    EXPECT_TRUE(system.forced());
    // The framework's cursor number is changed behind the system's back; calculate is where the
    // system notices.
    app->mCursorNum = 1;
    system.calculate();
    EXPECT_FALSE(system.forced()) << "a change of the framework's cursor also ends it";
    EXPECT_FALSE(system.on);

    // Set directly and not through switch_custom_cursors, so that the log stays empty and shows
    // only what the next cursor causes.
    system.on = true;
    system.switches.clear();
    set_cursor("text(default, take)");
    EXPECT_FALSE(system.forced()) << "custom cursors already on: nothing is forced";
    EXPECT_TRUE(system.switches.empty());
    // The system was built on the fixture's app and has to go before it.
    cursors.reset();
}

} // namespace

} // namespace cursor_test
