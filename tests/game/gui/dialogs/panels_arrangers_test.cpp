// Spots panels with their marked-up text spots, and the column and
// rectangle arrangers with the gliding simple item.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/gui/dialogs/Arrangers.h"
#include "game/gui/dialogs/SpotsPanel.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "support/game/gui/game_gui_fixture.h"
#include "support/studio/kiln_gui/control_doubles.h"
#include "talvo/properties/PropertySet.h"

namespace panels_arrangers_test {

namespace {

using namespace gamegui;

// Spots panels. -------------------------------------------------------------------

class PanelTest : public GameGuiFixture {
protected:
    void SetUp() override
    {
        // The override replaces the base set-up, so it has to be called explicitly.
        GameGuiFixture::SetUp();
        font = std::make_shared<guitest::RecordingFont>(15, 20, 0, 10);
        // Characters are 10 wide except 'w' at 11, which makes "abcw" 3 * 10 + 11 = 41 wide and 20
        // high. The odd width makes the rounding of centred text visible.
        font->widths = {{L'w', 11}};
        fonts->fonts["f"] = font;
    }
    std::shared_ptr<gui::SpotsPanelTextSpot> Spot(const std::string& attributes, const std::string& lang = "font=\"f\"")
    {
        // The same path, root/t, is filled in both managers: layout attributes go to the common
        // one, font and colour to the language one. A test that passes its own language attributes
        // must name the font again.
        RegisterManagers("<root><t " + attributes + "/></root>", "<root><t " + lang + "/></root>");
        return gui::make_spots_panel_text_spot_with_text(L"abcw", "root/t", talvo::kiln::common_property_manager_id, fonts);
    }
    std::shared_ptr<MapFontLoader> fonts = std::make_shared<MapFontLoader>();
    std::shared_ptr<guitest::RecordingFont> font;
};

struct PanelAlignCase {
    const char* h;
    const char* v;
    Point2<int> expected;
};

// The position is the anchor point and the alignment says which part of the text lies on it. From
// (100, 50), "center" moves x back by 41 / 2 = 20 to 80 and "right" by 41 to 59; "bottom" moves y
// up by 20 to 30 and "center" by 10 to 40. Words in another case are not recognised and act as
// left and top, which leave the anchor unmoved.
TEST_F(PanelTest, TheTextIsAnchoredByExactAlignmentWords)
{
    // The text is 41 x 20.
    const PanelAlignCase cases[] = {{"center", "bottom", {80, 30}},
                                    {"right", "center", {59, 40}},
                                    {"Right", "Bottom", {100, 50}},
                                    {"left", "top", {100, 50}}};
    for (const PanelAlignCase& c : cases) {
        auto spot = Spot(std::string("position=\"100; 50\" h_align=\"") + c.h + "\" v_align=\"" + c.v + "\"");
        ASSERT_EQ(spot->dimensions(), (Dimensions2<int>{41, 20}));
        EXPECT_EQ(spot->position(), c.expected) << c.h << " " << c.v;
        gui::SpotsPanel panel;
        panel.add_spot(spot);
        // A null spot is dropped on adding, so the panel can draw its list without meeting one.
        panel.add_spot(nullptr);
        EXPECT_EQ(panel.spots().size(), 1u);
        // The font is shared by all cases of this test, so its record is emptied to make the count
        // below belong to this draw alone.
        font->drawn.clear();
        auto picture = guitest::BlankImage(10, 10);
        Kiln::ImageGraphics g(picture.get());
        panel.draw(&g);
        ASSERT_EQ(font->drawn.size(), 1u);
        EXPECT_EQ(font->drawn[0].x, c.expected.x);
    }
}

TEST_F(PanelTest, FontAndColourComeFromTheLanguageManagerAndAGivenTextIgnoresTheKey)
{
    auto spot = Spot("text_key=\"root/k\"", "font=\"f\" color=\"1; 2; 3\"");
    // The text passed to the maker wins over text_key, which names root/k here.
    EXPECT_EQ(spot->markup().text(), L"abcw");
    EXPECT_EQ(spot->markup().font(), font);
    EXPECT_EQ(spot->markup().color().mBlue, 3);
    // The default width limit, as the attributes give none; the edit below then reaches the
    // existing spot without it being made again.
    EXPECT_EQ(spot->markup().max_width(), 1024);
    talvo::kiln::common_property_manager()->find("root/t")->property("max_width")->set_value("300");
    EXPECT_EQ(spot->markup().max_width(), 300) << "follows edits";
}

TEST_F(PanelTest, AKeyedSpotShowsTheSkinText)
{
    RegisterManagers("<root><t text_key=\"root/hello\"/></root>", "<root/>");
    MakeTexts("<root><hello>Hi</hello></root>");
    auto spot = gui::make_spots_panel_text_spot("root/t", talvo::kiln::common_property_manager_id, fonts);
    EXPECT_EQ(spot->markup().text(), L"Hi");
    spot->set_text(L"given");
    EXPECT_TRUE(spot->text_given());
    // A given text is not locked: changing the key looks the text up again and overwrites "given".
    // A key with no entry shows as its own name, so the gap is visible on screen.
    talvo::kiln::common_property_manager()->find("root/t")->property("text_key")->set_value("root/missing");
    EXPECT_EQ(spot->markup().text(), L"root/missing") << "a later key still replaces the text";
}

// Arrangers. ----------------------------------------------------------------------

// An item that stays where it is told.
struct Box {
    Point2<int> at{0, 0};
    int w = 0;
    int h = 0;
};

// The item keeps a reference to the box in all three functions, so the box must outlive the item
// and must not move in memory. Tests that use a vector therefore size it fully before making
// items.
std::shared_ptr<gui::SimpleArrangerItem> Item(Box& box)
{
    return std::make_shared<gui::SimpleArrangerItem>([&box](const Point2<int>& p) { box.at = p; }, [&box] { return box.at; },
                                                     [&box] {
                                                         return std::pair{box.w, box.h};
                                                     });
}

struct ColumnCase {
    const char* name;
    // Left, top, right and bottom edges, not a size: {10, 40, 310, 40} is 300 wide and has no
    // height.
    gui::ArrangerArea area;
    Point2<int> spacing;
    unsigned columns;
    bool center_last_row;
    // 0 puts the rows at the top of the area, 1 in the middle and 2 at the bottom.
    int v_align;
    int count;
    std::vector<Point2<int>> expected;
    // Left, top, width and height of the space the placed items take up, unlike the area, which is
    // given by its edges.
    gui::ArrangerBounds bounds;
};

class ColumnArrangerTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnArrangerTest, ItemsGoToTheirColumnsAndRows)
{
    const ColumnCase& c = GetParam();
    // Boxes start at (0, 0), so an item the arranger leaves alone still reads (0, 0), as the
    // "no_columns" case expects.
    std::vector<Box> boxes(static_cast<std::size_t>(c.count), Box{{0, 0}, 50, 20});
    gui::ColumnArranger arranger;
    for (Box& box : boxes)
        arranger.add_item(Item(box));
    arranger.set_params(c.area, c.spacing, c.columns, c.center_last_row, c.v_align);
    // New items jump on their first placement, so the boxes hold their final positions right away,
    // with no update in between.
    arranger.arrange();
    std::vector<Point2<int>> placed;
    for (const Box& box : boxes)
        placed.push_back(box.at);
    EXPECT_EQ(placed, c.expected);
    EXPECT_EQ(arranger.bounds(), c.bounds);
}

// In the first case three columns share 300 - 2 * 10 = 280, about 93 each, so they start 103 apart
// and a 50 wide item centred in the first sits at 22. Two rows take 20 + 5 + 20 = 45, and (200 -
// 45) / 2 gives 77. Centring a last row of two shifts it by half a step, 51, from 22 to 73. With
// no columns or no items, the bounds are an empty box at the area's top left corner.
INSTANTIATE_TEST_SUITE_P(
    Tables, ColumnArrangerTest,
    ::testing::Values(
        ColumnCase{"centred_last_row",
                   {0, 0, 300, 200},
                   {10, 5},
                   3,
                   true,
                   1,
                   5,
                   {{22, 77}, {125, 77}, {228, 77}, {73, 102}, {176, 102}},
                   {22, 77, 256, 45}},
        ColumnCase{"last_row_left",
                   {0, 0, 300, 200},
                   {10, 5},
                   3,
                   false,
                   1,
                   5,
                   {{22, 77}, {125, 77}, {228, 77}, {22, 102}, {125, 102}},
                   {22, 77, 256, 45}},
        ColumnCase{
            "top_with_no_height", {10, 40, 310, 40}, {10, 5}, 3, false, 0, 2, {{32, 40}, {135, 40}}, {32, 40, 153, 20}},
        ColumnCase{"bottom", {0, 0, 100, 100}, {0, 0}, 1, true, 2, 2, {{25, 60}, {25, 80}}, {25, 60, 50, 40}},
        ColumnCase{"no_columns", {5, 6, 100, 100}, {0, 0}, 0, true, 1, 2, {{0, 0}, {0, 0}}, {5, 6, 0, 0}},
        ColumnCase{"no_items", {5, 6, 100, 100}, {0, 0}, 3, true, 1, 0, {}, {5, 6, 0, 0}},
        // Narrower than its gaps: the columns have no width and the items
        // sit at the left edge, not far off screen.
        ColumnCase{"narrow_area", {0, 0, 10, 20}, {10, 0}, 3, false, 0, 3, {{-25, 0}, {-15, 0}, {-5, 0}}, {-25, 0, 70, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RectangleCase {
    const char* name;
    bool wrap;
    // 0 is left, 1 is right and 2 is centre; each row is aligned on its own.
    int h_align;
    std::vector<Point2<int>> expected;
};

class RectangleArrangerTest : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RectangleArrangerTest, RowsFlowAndWrap)
{
    std::vector<Box> boxes(3, Box{{0, 0}, 40, 20});
    gui::RectangleArranger arranger;
    for (Box& box : boxes)
        arranger.add_item(Item(box));
    // No vertical alignment is passed; the rows are centred in the height as a block.
    arranger.set_params({0, 0, 100, 100}, {10, 10}, GetParam().wrap, GetParam().h_align);
    arranger.arrange();
    std::vector<Point2<int>> placed;
    for (const Box& box : boxes)
        placed.push_back(box.at);
    EXPECT_EQ(placed, GetParam().expected);
}

// Two items take 40 + 10 + 40 = 90 of the 100, so with wrapping the third starts a new row.
// Centred, the first row begins at (100 - 90) / 2 = 5 and the last at (100 - 40) / 2 = 30; the two
// rows are 50 high and begin at 25. Without wrapping the row is 140 wide and sticks out equally on
// both sides, from -20 to 120.
INSTANTIATE_TEST_SUITE_P(Tables, RectangleArrangerTest,
                         ::testing::Values(RectangleCase{"wrap_centred", true, 2, {{5, 25}, {55, 25}, {30, 55}}},
                                           RectangleCase{"one_row_centred", false, 2, {{-20, 40}, {30, 40}, {80, 40}}},
                                           RectangleCase{"wrap_right", true, 1, {{10, 25}, {60, 25}, {60, 55}}},
                                           RectangleCase{"wrap_left", true, 0, {{0, 25}, {50, 25}, {0, 55}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArrangerItems, AnItemGlidesATenthOfTheWayAtLeastAPixelAndArrives)
{
    struct GlideCase {
        Point2<int> target;
        std::vector<Point2<int>> first_steps;
        int steps_to_arrive;
    };
    // Each step is a tenth of the distance left, in whole pixels: 100 gives 10, then 90 gives 9,
    // then 81 gives 8. For a distance of 1 a tenth would round to nothing, so the one pixel
    // minimum is what lets the item arrive.
    const GlideCase cases[] = {{{100, 0}, {{10, 0}, {19, 0}, {27, 0}}, 0}, {{1, 1}, {{1, 1}}, 1}};
    for (const GlideCase& c : cases) {
        Box box;
        auto item = Item(box);
        item->update(0); // the first placement is over
        // After the first update, set_position only sets a goal; the box moves in later updates.
        item->set_position(c.target);
        EXPECT_EQ(box.at, (Point2<int>{0, 0})) << "no jump after the first placement";
        std::vector<Point2<int>> steps;
        for (std::size_t i = 0; i < c.first_steps.size(); ++i) {
            item->update(1.0f);
            steps.push_back(box.at);
        }
        EXPECT_EQ(steps, c.first_steps);
        int guard = 0;
        // The guard counts only while the item is still short of its target. An item that stalls
        // stops the loop at 1000 and fails the check below instead of hanging the test.
        while (box.at != c.target && ++guard < 1000)
            item->update(0.5f);
        EXPECT_EQ(box.at, c.target);
        EXPECT_LT(guard, 1000);
    }
}

TEST(ArrangerItems, TheFirstPlacementJumpsAndEmptyFunctionsAnswerZero)
{
    Box box;
    auto item = Item(box);
    // No update has run yet, so this counts as the first placement and moves the box at once.
    item->set_position({30, 40});
    EXPECT_EQ(box.at, (Point2<int>{30, 40}));
    // With all three functions empty, placing and updating must do no harm, and position answers
    // zero rather than the (5, 5) just set, since the item has no getter to ask.
    gui::SimpleArrangerItem empty({}, {}, {});
    empty.set_position({5, 5});
    empty.update(1);
    EXPECT_EQ(empty.position(), (Point2<int>{0, 0}));
    EXPECT_EQ(empty.dimensions(), (std::pair<int, int>{0, 0}));
    gui::ColumnArranger arranger;
    // An index past the end throws, and in an empty arranger 0 is already past it.
    EXPECT_THROW(arranger.item(0), std::out_of_range);
}

} // namespace

} // namespace panels_arrangers_test
