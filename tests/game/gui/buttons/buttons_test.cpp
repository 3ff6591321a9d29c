// Buttons made of spots, their image and text spots read from property
// nodes, the menu buttons centred in their layout rectangles, the
// game-resource loaders and the fader push effect.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "game/gui/buttons/ButtonSpots.h"
#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/gui/buttons/FaderPushScreenEffect.h"
#include "game/gui/buttons/GameResourcesLoaders.h"
#include "game/gui/menus/MenuButton.h"
#include "game/logic/GameResources.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/gui/game_gui_fixture.h"
#include "support/studio/kiln_gui/control_doubles.h"
#include "talvo/properties/PropertySet.h"

namespace buttons_test {

namespace {

using namespace gamegui;
using State = gui::ButtonWithSpots::State;
using guitest::BlankImage;
using guitest::PixelAt;

// A spot that logs its calls and answers from fixed values.
class LogSpot : public gui::ButtonWithSpots::BaseSpot {
public:
    LogSpot(std::string name, Log& log, Point2<int> at = {0, 0}, Dimensions2<int> size = {10, 10})
        : name_(std::move(name)), log_(log), at_(at), size_(size)
    {
    }
    void update(float, State) override { log_.push_back(name_ + " update"); }
    void draw(Kiln::Graphics*, State state) override
    {
        log_.push_back(name_ + " draw " + std::to_string(static_cast<int>(state)));
    }
    Point2<int> position(State) override { return at_; }
    Dimensions2<int> dimensions(State) override { return size_; }
    bool inside(const Point2<int>& local, State) override
    {
        // Half-open on both axes: the default 10x10 spot at 0, 0 holds 9, 9 but not 10, 10.
        return at_.x <= local.x && local.x < at_.x + size_.width && at_.y <= local.y && local.y < at_.y + size_.height;
    }

private:
    std::string name_;
    Log& log_;
    Point2<int> at_;
    Dimensions2<int> size_;
};

// Frame() empties the log, updates the button, then draws it into a throw-away picture. Update has
// to come first, because spots are sorted there and the draw goes by that order.
class ButtonTest : public GameGuiFixture {
protected:
    void Frame(gui::ButtonWithSpots& button)
    {
        log.clear();
        button.on_update(0.01f);
        auto picture = BlankImage(100, 100);
        Kiln::ImageGraphics g(picture.get());
        button.on_draw(&g);
    }
    void Hover(talvo::kiln::Control& button, Point2<int> at)
    {
        input.set_cursor_position(at);
        talvo::kiln::PositionEvent move(&input, {});
        button.process(move);
    }
    Log log;
    talvo::kiln::Input input;
};

// Lower deep levels come first, and spots of one level keep the order they were added in. Changes
// just mark the button, and the next update sorts. Here c at -1, b at 0 and a at 5 turn the order
// a, b into c, b, a.
TEST_F(ButtonTest, SpotsDrawByDeepLevelThenAdditionOnceSortedAtAnUpdate)
{
    gui::ButtonWithSpots button;
    auto a = std::make_shared<LogSpot>("a", log), b = std::make_shared<LogSpot>("b", log),
         c = std::make_shared<LogSpot>("c", log);
    button.add_spot(a);
    button.add_spot(b);
    button.add_spot(nullptr);
    EXPECT_EQ(button.spots().size(), 2u);
    Frame(button);
    EXPECT_EQ(log, (Log{"a update", "b update", "a draw 0", "b draw 0"}));

    c->set_deep_level(-1);
    button.add_spot(c);
    a->set_deep_level(5);
    EXPECT_TRUE(button.needs_sort());
    Frame(button);
    EXPECT_EQ(log, (Log{"c update", "b update", "a update", "c draw 0", "b draw 0", "a draw 0"}));
    b->set_deep_level(0); // unchanged
    EXPECT_FALSE(button.needs_sort());
    button.clear_spots();
    // The test still holds a, so the button has to clear the back pointer itself; otherwise a spot
    // that outlives its button would point at nothing.
    EXPECT_EQ(a->owner(), nullptr);
}

// One spot key against the button's checked flag. Key 0 shows in both states, 1 while checked, 2
// while unchecked; 3 and -1 stand for keys outside that set and show nothing.
struct KeyCase {
    int key;
    bool checked;
    bool shown;
};

TEST_F(ButtonTest, KeysShowSpotsByTheCheckedFlag)
{
    const KeyCase cases[] = {{0, false, true}, {0, true, true},  {1, false, false}, {1, true, true},
                             {2, false, true}, {2, true, false}, {3, false, false}, {-1, true, false}};
    for (const KeyCase& c : cases) {
        gui::ButtonWithSpots button;
        button.set_dimensions({50, 50});
        button.add_spot(std::make_shared<LogSpot>("s", log), c.key);
        button.set_checked(c.checked);
        Frame(button);
        // A shown spot logs one update and one draw, hence 2. A hidden one logs nothing, so it is
        // not updated either.
        EXPECT_EQ(log.size(), c.shown ? 2u : 0u) << c.key << " " << c.checked;
        EXPECT_EQ(button.inside({5, 5}), c.shown) << c.key << " " << c.checked;
    }
}

// inside() takes a point in the parent's coordinates, and the spots see it less the button's
// position. 35 becomes 25, between the spots at 0 to 19 and 30 to 59; 45 becomes 35, on the second
// spot; 55 becomes 45, on that spot too, but the rectangle ends at 49.
TEST_F(ButtonTest, APointMustBeInTheRectangleAndOnAShownSpot)
{
    gui::ButtonWithSpots button;
    button.set_position({10, 10});
    button.set_dimensions({40, 40});
    EXPECT_FALSE(button.inside({20, 20})) << "no spots, no hit";
    button.add_spot(std::make_shared<LogSpot>("a", log, Point2<int>{0, 0}, Dimensions2<int>{20, 20}));
    button.add_spot(std::make_shared<LogSpot>("b", log, Point2<int>{30, 30}, Dimensions2<int>{30, 30}));
    EXPECT_TRUE(button.inside({15, 15}));
    EXPECT_FALSE(button.inside({35, 35})) << "inside the rectangle, on no spot";
    EXPECT_TRUE(button.inside({45, 45}));
    EXPECT_FALSE(button.inside({55, 55})) << "on a spot, outside the rectangle";
}

// With no spots the corners are the starting values of a minimum and a maximum search, so a size
// must not be worked out from them: the subtraction would overflow. With spots, the far corner is
// 5 + 10 = 15 and 8 + 20 = 28. The second spot counts although its key 1 hides it while the button
// is unchecked.
TEST_F(ButtonTest, TheSpotBoundsCoverSpotsOfEveryKey)
{
    gui::ButtonWithSpots button;
    EXPECT_EQ(button.spots_top_left(), (Point2<int>{INT_MAX, INT_MAX}));
    EXPECT_EQ(button.spots_bottom_right(), (Point2<int>{INT_MIN, INT_MIN}));
    button.add_spot(std::make_shared<LogSpot>("a", log, Point2<int>{5, -3}, Dimensions2<int>{10, 4}));
    button.add_spot(std::make_shared<LogSpot>("b", log, Point2<int>{-2, 8}, Dimensions2<int>{3, 20}), 1);
    EXPECT_EQ(button.spots_top_left(), (Point2<int>{-2, -3}));
    EXPECT_EQ(button.spots_bottom_right(), (Point2<int>{15, 28}));
}

// Image spots. --------------------------------------------------------------------

class ImageSpotTest : public ButtonTest {
protected:
    void TearDown() override
    {
        images.reset(); // memory images go before the application
        ButtonTest::TearDown();
    }
    std::shared_ptr<gui::ImageButtonSpot> Spot(const std::string& attributes)
    {
        RegisterManagers("<root><s " + attributes + "/></root>");
        return gui::make_image_button_spot("root/s", talvo::kiln::common_property_manager_id, images);
    }
    std::shared_ptr<MapImageLoader> images = std::make_shared<MapImageLoader>();
};

struct AlignCase {
    const char* h;
    const char* v;
    Point2<int> expected;
};

// The anchor is 50, 40 and the picture 101 by 31. Centring takes away half, rounded down: 50 - 50
// = 0 and 40 - 15 = 25. Right and bottom take away the whole: -51 and 9. A word in other letter
// case, an unknown word or an empty one falls back to left and top.
TEST_F(ImageSpotTest, AlignmentWordsMoveTheImageByExactMatchOnly)
{
    images->images["pic"] = Solid(101, 31, 0xFFFFFFFF);
    const AlignCase cases[] = {{"left", "top", {50, 40}},
                               {"center", "center", {0, 25}},
                               {"right", "bottom", {-51, 9}},
                               {"Center", "Bottom", {50, 40}},
                               {"", "", {50, 40}},
                               {"middle", "centre", {50, 40}}};
    for (const AlignCase& c : cases) {
        auto spot = Spot(std::string("normal_image=\"pic\" normal_position=\"50; 40\" h_align=\"") + c.h + "\" v_align=\"" +
                         c.v + "\"");
        EXPECT_EQ(spot->position(State::normal), c.expected) << c.h << " " << c.v;
    }
}

// 15 * 0.5 = 7.5 becomes 8, where cutting off would give 7. Drawing uses the scaled size but
// hit-testing the picture's own, so 14, 3 is a hit although the drawn picture is 8 by 2, and a
// state scaled to 0 can be hit while nothing is seen. A state without a picture does not borrow
// the normal one.
TEST_F(ImageSpotTest, ScalesRoundHalfAwayFromZeroAndAMissingStateImageShowsNothing)
{
    images->images["pic"] = Solid(15, 4, 0xFFFFFFFF);
    auto spot = Spot("normal_image=\"pic\" normal_scale=\"0.5\" selected_image=\"pic\" selected_scale=\"0\"");
    EXPECT_EQ(spot->dimensions(State::normal), (Dimensions2<int>{8, 2}));
    EXPECT_EQ(spot->dimensions(State::active), (Dimensions2<int>{0, 0}));
    EXPECT_FALSE(spot->inside({1, 1}, State::active)) << "no active image";
    EXPECT_TRUE(spot->inside({14, 3}, State::normal)) << "hit-tested on the unscaled image";

    auto picture = BlankImage(20, 20);
    Kiln::ImageGraphics g(picture.get());
    spot->draw(&g, State::selected);
    EXPECT_EQ(PixelAt(*picture, 0, 0), 0u) << "scale 0 draws nothing";
    EXPECT_TRUE(spot->inside({3, 3}, State::selected)) << "yet is still hit";
}

TEST_F(ImageSpotTest, ATintedStateIsTintedAndAScaledOneCoversItsScaledSize)
{
    // The software device's stretched blit draws without the tint, so only
    // the unscaled tint is read back here.
    images->images["pic"] = Solid(4, 4, 0xFFFFFFFF);
    // The 4x4 picture reaches pixel 3 at scale 1 and pixel 7 at scale 2, so pixel 6, 6 is painted
    // in the second case alone.
    for (const char* scale : {"1", "2"}) {
        auto spot = Spot(std::string("normal_image=\"pic\" normal_color=\"255; 0; 0\" normal_scale=\"") + scale + "\"");
        auto picture = BlankImage(20, 20);
        Kiln::ImageGraphics g(picture.get());
        spot->draw(&g, State::normal);
        if (std::string(scale) == "1") {
            EXPECT_NEAR(static_cast<int>(PixelAt(*picture, 1, 1) >> 16 & 0xFF), 255, 2);
            EXPECT_EQ(PixelAt(*picture, 1, 1) & 0xFFFF, 0u);
        }
        EXPECT_EQ(PixelAt(*picture, 6, 6) != 0, std::string(scale) == "2") << scale;
    }
}

// The spot follows its property node after it is built. Point 5, 5 lies within the 6x6 picture b
// but outside the 2x2 picture a, so the last check needs both edits to have arrived.
TEST_F(ImageSpotTest, AnEditReachesTheLiveSpot)
{
    images->images["a"] = Solid(2, 2, 0xFFFFFFFF);
    images->images["b"] = Solid(6, 6, 0xFFFFFFFF);
    auto spot = Spot("normal_image=\"a\" input_enabled=\"false\"");
    EXPECT_FALSE(spot->inside({1, 1}, State::normal));
    talvo::properties::Properties* set = talvo::kiln::common_property_manager()->find("root/s");
    set->property("normal_image")->set_value("b");
    set->property("input_enabled")->set_value("true");
    EXPECT_EQ(spot->dimensions(State::normal), (Dimensions2<int>{6, 6}));
    EXPECT_TRUE(spot->inside({5, 5}, State::normal));
}

// Text spots. ---------------------------------------------------------------------

class TextSpotTest : public ButtonTest {
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        font = std::make_shared<guitest::RecordingFont>(10, 13, 0, 10);
        fonts->fonts["f"] = font;
    }
    // The attributes and the fonts go into two property trees under the same id, root/s, and the
    // spot reads from both. By default the normal and active states alone name a font, which
    // leaves the selected state without one.
    std::shared_ptr<gui::TextButtonSpot> Spot(const std::wstring& text, const std::string& attributes,
                                              const std::string& lang = "normal_font=\"f\" active_font=\"f\"")
    {
        RegisterManagers("<root><s " + attributes + "/></root>", "<root><s " + lang + "/></root>");
        return gui::make_text_button_spot(text, "root/s", talvo::kiln::common_property_manager_id, fonts);
    }
    std::shared_ptr<MapFontLoader> fonts = std::make_shared<MapFontLoader>();
    std::shared_ptr<guitest::RecordingFont> font;
};

// Four characters of 10 pixels make 40, so centring on 100 starts the text at 80, and bottom
// alignment lifts it by its whole height from 50. Columns 80 to 119 are hit, 120 is not.
TEST_F(TextSpotTest, TheTextIsPlacedByItsAnchorAndAlignmentsAndHitInsideOnly)
{
    auto spot = Spot(L"abcd", "normal_position=\"100; 50\" h_align=\"center\" v_align=\"bottom\"");
    const Dimensions2<int> size = spot->dimensions(State::normal);
    EXPECT_EQ(size.width, 40);
    const Point2<int> at = spot->position(State::normal);
    EXPECT_EQ(at, (Point2<int>{80, 50 - size.height}));
    EXPECT_TRUE(spot->inside(at, State::normal));
    EXPECT_FALSE(spot->inside({at.x + size.width, at.y}, State::normal)) << "right edge";
    EXPECT_FALSE(spot->inside({at.x, at.y + size.height}, State::normal)) << "bottom edge";
    EXPECT_EQ(spot->dimensions(State::selected).width, 0) << "no selected font, no fall-back";
}

TEST_F(TextSpotTest, WithoutMaxWidthTheTextWrapsAt1024)
{
    auto spot = Spot(L"x", "");
    EXPECT_EQ(spot->markup(0).max_width(), 1024);
    EXPECT_EQ(spot->markup(3).max_width(), 1024);
}

// A new key replaces the text at once but not the position worked out for the old one: "ab" is 20
// pixels wide and stands at 100 - 20 = 80, and "abcdef" stays there too. After the two edits that
// follow, the position is worked out again, 100 - 60 = 40.
TEST_F(TextSpotTest, ANewTextKeyKeepsThePlacedPositionsUntilTheNextPlacingChange)
{
    RegisterManagers("<root><s text_key=\"root/t\" normal_position=\"100; 0\" h_align=\"right\"/></root>",
                     "<root><s normal_font=\"f\"/></root>");
    MakeTexts("<root><t>ab</t><u>abcdef</u></root>");
    auto spot = gui::make_text_key_button_spot("root/s", talvo::kiln::common_property_manager_id, fonts);
    const Point2<int> placed = spot->position(State::normal);
    EXPECT_EQ(spot->markup(0).text(), L"ab");
    talvo::kiln::common_property_manager()->find("root/s")->property("text_key")->set_value("root/u");
    EXPECT_EQ(spot->markup(3).text(), L"abcdef");
    EXPECT_EQ(spot->position(State::normal), placed);
    talvo::kiln::common_property_manager()->find("root/s")->property("line_offset")->set_value("0");
    talvo::kiln::common_property_manager()->find("root/s")->property("max_width")->set_value("500");
    EXPECT_EQ(spot->position(State::normal).x, 100 - spot->dimensions(State::normal).width);
}

// The font draws a scaled text into a picture that later draws reuse, so its list of drawn texts
// stays at 1. At scale 2 the 20 pixels reach to 40, so column 35 is painted.
TEST_F(TextSpotTest, AScaledStateDrawsItsTextOnceIntoAPicture)
{
    font->fillWhenDrawn = true;
    auto spot = Spot(L"ab", "normal_scale=\"2\"");
    auto picture = BlankImage(100, 100);
    Kiln::ImageGraphics g(picture.get());
    spot->draw(&g, State::normal);
    ASSERT_NE(spot->cached_image(0), nullptr);
    EXPECT_EQ(font->drawn.size(), 1u);
    spot->draw(&g, State::normal);
    EXPECT_EQ(font->drawn.size(), 1u) << "drawn from the picture";
    EXPECT_NE(PixelAt(*picture, 35, 20), 0u) << "twice as wide as the 20-pixel text";
    // The kept picture has the old colour in it, so a new colour for that state must throw it
    // away.
    spot->set_color(Kiln::Color(1, 2, 3), 0);
    EXPECT_EQ(spot->cached_image(0), nullptr);
}

// Menu buttons. ---------------------------------------------------------------------

struct CentreCase {
    const char* name;
    const char* layout; // attributes of the button node
    int label_chars;    // 10 pixels each
    Point2<int> expected;
};

class MenuButtonTest : public ButtonTest, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(MenuButtonTest, TheButtonIsCentredInItsLayoutRectangle)
{
    const CentreCase& c = GetParam();
    const std::string label(static_cast<std::size_t>(c.label_chars), 'x');
    // No text is set up for the label, so the key itself is shown and its length sets the width.
    // The layout goes into one property tree and the font into the other.
    RegisterManagers(std::string("<root><b text_key=\"") + label + "\" " + c.layout + "/></root>",
                     "<root><style normal_font=\"f\"/></root>");
    auto fonts = std::make_shared<MapFontLoader>();
    fonts->fonts["f"] = std::make_shared<guitest::RecordingFont>(10, 13, 0, 10);
    talvo::kiln::Control parent;
    auto button = gui::make_menu_button(&parent, "root/b", "root/style", talvo::kiln::common_property_manager_id);
    button->set_font_loader(fonts);
    EXPECT_EQ(button->dimensions().width, c.label_chars * 10);
    EXPECT_EQ(button->position(), c.expected);
}

// The offset is half of the rectangle's size less the label's: 10 + (101 - 50) / 2 = 35, and 10 +
// (40 - 50) / 2 = 5 where the label is the wider. Without dimensions the rectangle counts as
// empty, so the label is centred on the position itself: 60 - 20 = 40. The last argument names the
// tests, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MenuButtonTest,
    ::testing::Values(CentreCase{"wider_rectangle", "position=\"10; 0\" dimensions=\"101; 13\"", 5, {35, 0}},
                      CentreCase{"narrower_rectangle", "position=\"10; 0\" dimensions=\"40; 13\"", 5, {5, 0}},
                      CentreCase{"no_dimensions", "position=\"60; 30\"", 4, {40, 24}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, AMenuButtonNarrowerThanItsLabelGoesLeftOfItsRectangle)
{
    RegisterManagers("<root><b text_key=\"abcde\" position=\"10; 0\" dimensions=\"40; 13\"/></root>",
                     "<root><style normal_font=\"f\"/></root>");
    auto fonts = std::make_shared<MapFontLoader>();
    auto wide = std::make_shared<guitest::RecordingFont>(10, 13, 0, 10);
    wide->widths = {{L'e', 11}}; // 51 pixels
    fonts->fonts["f"] = wide;
    talvo::kiln::Control parent;
    gui::StringPushButtonProp button(&parent, "root/b", "root/style", talvo::kiln::common_property_manager_id);
    button.set_font_loader(fonts);
    // An odd difference shows the rounding: -11 / 2 is -5 in C++, which cuts toward zero, so x is
    // 5. Rounding down, as a floor or a shift would, gives 4 and moves the button by a pixel.
    EXPECT_EQ(button.position().x, 10 + (40 - 51) / 2);
    EXPECT_EQ(button.position().x, 5);
}

// A button takes the style named by button_style under its own id, and otherwise the one passed to
// the constructor. a and b thus share one node; c gets root/menu, which neither tree defines, so
// its values are the built-in ones, an empty font name and a scale of 0.95.
TEST_F(ButtonTest, MenuButtonsShareTheirStyleAndFallBackToTheDefault)
{
    RegisterManagers("<root><a/><b/><c/></root>",
                     "<root><a button_style=\"root/shared\"/><b button_style=\"root/shared\"/>"
                     "<shared normal_font=\"big\" normal_color=\"1; 2; 3\" on_select_scale=\"0.5\" sound=\"s_%state%\"/>"
                     "</root>");
    talvo::kiln::Control parent;
    gui::StringPushButtonProp a(&parent, "root/a", "root/menu", talvo::kiln::common_property_manager_id);
    gui::StringPushButtonProp b(&parent, "root/b", "root/menu", talvo::kiln::common_property_manager_id);
    gui::StringPushButtonProp c(&parent, "root/c", "root/menu", talvo::kiln::common_property_manager_id);
    EXPECT_EQ(a.style_id(), "root/shared");
    EXPECT_EQ(b.font_name(0), "big");
    EXPECT_EQ(b.on_select_scale(), 0.5f);
    EXPECT_EQ(b.sound(), "s_%state%");
    EXPECT_EQ(c.style_id(), "root/menu");
    EXPECT_EQ(c.font_name(0), "");
    EXPECT_FLOAT_EQ(c.on_select_scale(), 0.95f);
}

// Loaders. ------------------------------------------------------------------------------

TEST_F(ButtonTest, LoadersGiveNothingOnceTheGameResourcesAreGone)
{
    auto resources = std::make_shared<talvo::kiln_game::GameResources>("data", "data", "fonts", "gui", "sounds");
    // Expires at the reset below if none of the three loaders owns the resources. Each loader must
    // then answer null by itself rather than reach for what is gone.
    const std::weak_ptr<talvo::kiln_game::GameResources> watch = resources;
    auto images = gui::make_game_resources_image_loader(resources);
    auto fonts = gui::make_game_resources_font_loader(resources);
    auto animations = gui::make_game_resources_animation_loader(resources);
    EXPECT_EQ(images->load("unknown"), nullptr);
    resources.reset();
    EXPECT_TRUE(watch.expired()) << "the loaders keep nothing alive";
    EXPECT_EQ(images->load("unknown"), nullptr);
    EXPECT_EQ(fonts->load("unknown"), nullptr);
    EXPECT_EQ(animations->load("unknown"), nullptr);
    gui::TextMarkup_FontLoader none(nullptr);
    EXPECT_EQ(none.load("f"), nullptr);
}

// The fader. -----------------------------------------------------------------------------

class Popup : public talvo::kiln::BasicScreen {
public:
    Popup() { control().set_dimensions({200, 100}); }
    void draw(Kiln::Graphics* g) override
    {
        g->SetColor(Kiln::Color(255, 255, 255));
        g->FillRect(0, 0, 200, 100);
    }
};

// Each call of running() moves the fader on by one step, so it is not a plain question. The
// duration of 0.25 ends on the 25th call, 0.01 a call. After n steps the capture has strength n /
// 25 and the screens beneath lose up to half, 128 becoming 64. After 1 step, 128 * 0.98 = 125.4,
// and white over it at 0.04 gives 130.6, close to 0x83.
TEST_F(ButtonTest, TheFaderDarkensAndFadesTheCaptureInOverItsSteps)
{
    auto popup = std::make_shared<Popup>();
    gui::FaderPushScreenEffect fader(popup.get(), games.get(), 0.25f);
    fader.start();
    ASSERT_NE(fader.capture(), nullptr);
    struct Row {
        int steps;
        bool running;
        std::uint32_t outside; // a pixel of the darkened screens
        std::uint32_t inside;  // a pixel of the capture
    };
    // The screens beneath are grey 0xFF808080.
    const Row rows[] = {{0, true, 0xFF808080, 0xFF808080},
                        {1, true, 0xFF7E7E7E, 0xFF838383},
                        {24, true, 0xFF414141, 0xFFF7F7F7},
                        {25, false, 0xFF404040, 0xFFFFFFFF}};
    // Carried over from row to row: the step counts are totals, so the third row makes 23 calls
    // and the last one 1.
    int done = 0;
    for (const Row& row : rows) {
        bool running = true;
        for (; done < row.steps; ++done)
            running = fader.running();
        if (row.steps > 0) {
            EXPECT_EQ(running, row.running) << row.steps;
        }
        // A new picture for each row, since draw() blends over what is there and a second pass
        // would darken it again.
        auto picture = Solid(800, 600, 0xFF808080);
        Kiln::ImageGraphics g(picture.get());
        fader.draw(&g);
        EXPECT_NEAR(static_cast<int>(PixelAt(*picture, 10, 10) & 0xFF), static_cast<int>(row.outside & 0xFF), 2)
            << row.steps;
        EXPECT_NEAR(static_cast<int>(PixelAt(*picture, 400, 300) & 0xFF), static_cast<int>(row.inside & 0xFF), 2)
            << row.steps;
        // A 200x100 popup centred on 800x600 starts at 300, 250, so this pixel lies just outside
        // its corner.
        EXPECT_NEAR(static_cast<int>(PixelAt(*picture, 299, 249) & 0xFF), static_cast<int>(row.outside & 0xFF), 2)
            << "left of the centred capture";
    }
}

// Zero and a negative duration end the same way: the first running() says false with the strength
// already at 1, so the popup is fully shown with no steps in between.
TEST_F(ButtonTest, AFaderOfNoDurationEndsAtOnce)
{
    auto popup = std::make_shared<Popup>();
    for (float duration : {0.0f, -1.0f}) {
        gui::FaderPushScreenEffect fader(popup.get(), games.get(), duration);
        fader.start();
        EXPECT_FALSE(fader.running()) << duration;
        EXPECT_EQ(fader.alpha(), 1.0f);
    }
}

} // namespace

} // namespace buttons_test
