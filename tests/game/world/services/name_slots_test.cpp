// The find-by-name list's Ambrith3 form (fixed name places per task
// context, their record, the burn-out as its effect), the name slots
// (scaled drawing, alpha, the strike-outs and their timing) and the take
// effects (the flight's target, the fog grid, the burn-out's completion).

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "support/game/world/task_list_doubles.h"

namespace name_slots_test {

namespace {

using namespace tasktest;
using Place = kv::Ambrith3NecessaryObjectsByNameSceneObject::NamePlace;

// Shares the task scene's setup and attaches the list in its grid form; objects added before
// grid() is called are there when the list attaches.
class GridList : public TaskScene {
protected:
    std::shared_ptr<kv::Ambrith3NecessaryObjectsByNameSceneObject> grid()
    {
        return attach_list<kv::Ambrith3NecessaryObjectsByNameSceneObject>();
    }
};

// Two orders are kept apart here: the list closes up when a name leaves, while a name's place on
// the panel stays fixed until it is taken.
TEST_F(GridList, ATakenNamesPlaceIsReusedByTheNextNewName)
{
    std::vector<std::shared_ptr<Findable>> items;
    for (const char* name : {"a", "b", "c", "d", "e"})
        items.push_back(add(name));
    auto made = grid();
    send("task_list_size", {{"size", "4"}});
    // Four draws of 0 give a, e, d, c. That is the order one gets when the last candidate fills
    // the gap left by the drawn one: after "a" goes, "e" moves to the front, then "d", then "c",
    // and "b" is left over.
    draws = {0, 0, 0, 0};
    scene->on_update(0.1f);
    ASSERT_EQ(shown(), (Lines{"a", "e", "d", "c"}));
    // Asking for the place of a new name also assigns it one, so this loop is what fills places 0
    // to 3 in list order.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(made->place_of(kv::NecessaryObjectByNameSlot(made->entry_at(i))), i);
    // Taken instantly, the name leaves the list without waiting for a strike-out, and the next
    // update draws "b" to fill it up.
    send("take_object", {{"name", "e"}, {"instantly", "true"}});
    scene->on_update(0.1f);
    // This has to be checked before "b" is looked up, because that lookup hands place 1 to the new
    // name.
    EXPECT_EQ(made->place_at(1), (Place{"", "e", L"e!", false})) << "inactive, keeping the taken title";
    ASSERT_EQ(shown(), (Lines{"a", "d", "c", "b"}));
    // In the list "b" is last, at index 3, but its place is the first inactive one, the place "e"
    // left behind.
    EXPECT_EQ(made->place_of(kv::NecessaryObjectByNameSlot(items[1])), 1u) << "the new name takes place 1, not 4";
    EXPECT_EQ(made->places_count(), 4u);
    EXPECT_EQ(made->place_of(kv::NecessaryObjectByNameSlot(made->entry_at(0))), 0u) << "a name keeps its place";

    // Places are kept for each task context, so another context starts with none and the four of
    // the empty context wait until it is set again.
    send("set_task_context", {{"name", "cellar"}});
    EXPECT_EQ(made->places_count(), 0u);
    EXPECT_EQ(made->place_at(7), Place{}) << "a context without places gives the empty place";
    send("set_task_context", {{"name", ""}});
    // The empty context has four places, so an index past them is an error, unlike any index in a
    // context that has no places at all.
    EXPECT_THROW(made->place_at(7), std::out_of_range);
}

TEST_F(GridList, ThePlacesFollowTheListInTheRecord)
{
    auto made = grid();
    // Looking up a slot is enough to create its place; the name need not be in the list. The place
    // goes under the slot's own context, not the current one.
    made->place_of(kv::NecessaryObjectByNameSlot("", "cup", L"Cup"));
    made->place_of(kv::NecessaryObjectByNameSlot("cellar", "key", L"Key"));
    const std::string bytes = saved_object(*made);
    // The qualified call writes the base list's part alone, so the expected record can be put
    // together without spelling that part out.
    const std::string base = written([&](talvo::io::OStream& s) { made->kv::NecessaryObjectsByNameSceneObject::save(s); });
    // After the base part come the number of contexts and, for each, its name, its number of
    // places and the places. A place is a leading word 1, the context, the name, the title as a
    // character count with two bytes for each character, and the active flag.
    const std::string expected = std::string(Bytes().u32(0)) + base +
                                 std::string(Bytes()
                                                 .u32(2)
                                                 .str("")
                                                 .u32(1)
                                                 .u32(1)
                                                 .str("")
                                                 .str("cup")
                                                 .u32(3)
                                                 .raw(std::string("C\0u\0p\0", 6))
                                                 .u8(1)
                                                 .str("cellar")
                                                 .u32(1)
                                                 .u32(1)
                                                 .str("cellar")
                                                 .str("key")
                                                 .u32(3)
                                                 .raw(std::string("K\0e\0y\0", 6))
                                                 .u8(1));
    EXPECT_EQ(bytes, expected);

    // A place with the leading word 0 has no context field; the long count
    // form is read too.
    kv::Ambrith3NecessaryObjectsByNameSceneObject other;
    // Here 0xFFFFFFFE stands where the count would be and the real count, 1, follows it. The last
    // byte 0 makes the place inactive.
    const std::string short_place =
        std::string(Bytes().u32(0)) + base +
        std::string(
            Bytes().u32(1).str("attic").u32(0xFFFFFFFE).u32(1).u32(0).str("box").u32(1).raw(std::string("B\0", 2)).u8(0));
    read(short_place, [&](talvo::io::IStream& s) { other.load(s); });
    // The place's own context stays empty when the record has no field for it; it is not filled in
    // from the context the place is stored under.
    EXPECT_EQ(other.name_places().at("attic").at(0), (Place{"", "box", L"B", false}));
    // Every shorter length has to fail, the empty record included, so no field may be quietly
    // taken as missing.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(read(bytes.substr(0, cut), [&](talvo::io::IStream& s) { other.load(s); }), talvo::io::Failure) << cut;
    // A very large count with no places after it has to end in the same failure as a record cut
    // short.
    EXPECT_THROW(read(std::string(Bytes().u32(0)) + base + std::string(Bytes().u32(1).str("a").u32(0x10000000)),
                      [&](talvo::io::IStream& s) { other.load(s); }),
                 talvo::io::Failure);
}

TEST_F(GridList, AFoundObjectBurnsOutWhereItLiesAndItsNameLeavesAtOnceWithoutAnimation)
{
    auto cup = add("cup");
    cup->at = {40.4f, 30.6f};
    auto made = grid();
    EXPECT_FLOAT_EQ(made->remove_from_list_delay(), 0.25f);
    scene->on_update(0.1f);
    click(cup);
    // The click creates the effect at once; the effect then runs on its own updates and not on the
    // scene's.
    ASSERT_EQ(effects.size(), 1u);
    auto burn = std::dynamic_pointer_cast<kv::BurnOutTakeItemByNameRenderable>(effects[0]);
    ASSERT_TRUE(burn);
    EXPECT_FALSE(burn->vanish()) << "no game resources here: no animation";
    burn->call_update(0.1f);
    EXPECT_TRUE(burn->is_removed()) << "without an animation it ends at its first update";
    // One click sends both actions, the general one first and the one for finding by name after
    // it.
    EXPECT_EQ(heard(), (Lines{"take_object:cup", "take_object_by_name:cup"}));
}

TEST_F(GridList, AShownOrHiddenListedObjectRefreshesThePanel)
{
    add("cup");
    auto made = grid();
    scene->on_update(0.1f);
    // Taken after the first update, because filling the list may refresh the panel by itself.
    const int before = panel->invalidations;
    // Handed to the list alone: the scene here cannot show or hide.
    const auto tell = [&](const std::string& kind, const std::string& name) {
        talvo::kiln_game::NamedProperties packet(kind);
        packet.set_string("name", name);
        made->on_custom_action(kv::ActionPacket(packet));
    };
    // Neither an object that is not listed nor an empty name may cause a refresh.
    tell("hide_object", "pot");
    tell("show_object", "");
    EXPECT_EQ(panel->invalidations, before);
    tell("hide_object", "cup");
    EXPECT_EQ(panel->invalidations, before + 1);
}

// A font of 10 x 10 letters that notes the colour of each text it draws.
class NotingFont : public Kiln::Font {
public:
    int GetAscent() override { return 8; }
    int GetHeight() override { return 10; }
    // A fixed width for each letter makes the image size easy to foresee: a title of four letters
    // is 40 x 10.
    int StringWidth(const std::wstring& text) override { return int(text.size()) * 10; }
    void DrawString(Kiln::Graphics&, int, int, const std::wstring&, const Kiln::Color& color, const Kiln::IntRect&) override
    {
        // Red alone is kept because the tests use it as a tag that tells which colour setting was
        // drawn with.
        colours.push_back(color.mRed);
    }
    // The copy starts with an empty record of its own, so what a copy draws does not show up in
    // the original's colours.
    std::unique_ptr<Kiln::Font> Duplicate() override { return std::make_unique<NotingFont>(); }
    std::vector<int> colours;
};

// Each case runs in the same scene with new fonts and a new slot, so the noted colours belong to
// that case alone.
TEST_F(GridList, AHiddenNameIsDrawnInTheHiddenLookAndAnEntryOfPartsShowsWithItsParts)
{
    // A name is hidden while its object is not shown; an entry for several
    // parts has no picture and shows while one of its parts does. Without
    // a hidden font the main font draws the hidden name.
    struct Case {
        const char* what;
        bool multi;
        bool shown[2]; // the object's own (the first) or its parts'
        bool hidden_font;
        int colour; // red of the colour drawn: 1 main, 2 hidden
        bool by_hidden_font;
    };
    const Case cases[] = {
        {"a shown object", false, {true, false}, true, 1, false},
        {"a hidden object", false, {false, false}, true, 2, true},
        {"a hidden object, no hidden font", false, {false, false}, false, 2, false},
        {"parts, one shown", true, {true, false}, false, 1, false},
        {"parts, none shown", true, {false, false}, false, 2, false},
    };
    grid();
    for (const Case& c : cases) {
        std::shared_ptr<Findable> object;
        std::vector<std::shared_ptr<Findable>> parts;
        if (c.multi) {
            auto multi = std::make_shared<MultiFindable>("vase");
            // The entry itself is hidden in both of its cases, so it can count as shown only
            // through its parts.
            multi->set_visible(false);
            for (int i = 0; i < 2; ++i) {
                parts.push_back(add("half" + std::to_string(i)));
                parts.back()->set_visible(c.shown[i]);
                multi->part_list.push_back(parts.back());
            }
            object = multi;
            scene->push_back_object(object);
        } else {
            object = add("cup");
            object->set_visible(c.shown[0]);
        }
        auto main_font = std::make_shared<NotingFont>();
        auto hidden_font = std::make_shared<NotingFont>();
        kv::GridSlotSettings settings;
        settings.main_font = main_font;
        settings.hidden_font = c.hidden_font ? hidden_font : nullptr;
        settings.hidden_color = Kiln::Color(2, 0, 0, 255);
        // Much wider than the titles, so the image keeps the plain size of its text.
        settings.column_width = 1000;
        kv::Ambrith3NecessaryObjectByNameSlot slot(object, settings);
        slot.set_color(Kiln::Color(1, 0, 0, 255));
        const std::wstring title = object->task_title();
        // Asking for the size makes the image, and making it draws the title. The slot is not
        // drawn anywhere in this test, so the colours below can be read only after this call.
        EXPECT_EQ(slot.image_size(), (talvo::math::Dimensions2<int>(int(title.size()) * 10, 10))) << c.what;
        const auto& drawn = c.by_hidden_font ? hidden_font->colours : main_font->colours;
        // Exactly one entry is expected, so a name drawn twice or in both looks would fail too.
        EXPECT_EQ(drawn, std::vector<int>{c.colour}) << c.what;
        EXPECT_TRUE((c.by_hidden_font ? main_font : hidden_font)->colours.empty()) << c.what;
        // The object and its parts leave the scene because the next case adds objects under the
        // same names.
        scene->remove_object(object.get());
        for (const auto& part : parts)
            scene->remove_object(part.get());
    }
}

// A slot whose image is a filled rectangle of the given size.
class BoxSlot : public kv::NecessaryObjectByNameSlot {
public:
    BoxSlot(int width, int height) : NecessaryObjectByNameSlot("", "box", L"Box"), width_(width), height_(height) {}
    // Supplying the image here takes fonts out of the test, and its size is then known exactly.
    std::shared_ptr<Kiln::MemoryImage> on_create_image() override
    {
        auto image = std::make_shared<Kiln::MemoryImage>();
        image->Create(width_, height_);
        image->FillRectangle(Kiln::IntRect(0, 0, width_, height_), Kiln::Color(0, 0, 255, 255), 0);
        return image;
    }

private:
    int width_;
    int height_;
};

// Any alpha above zero counts, so the screen has to be cleared before the slot is drawn.
bool painted(Kiln::MemoryImage& image, int x, int y) { return image.ReadPixel(x, y).mAlpha != 0; }

TEST(NameSlot, TheImageIsScaledToTheSlotsWidthAndCentredInItsHeight)
{
    BoxSlot slot(120, 20);
    slot.set_position({10, 0});
    slot.set_size({60, 30});
    Kiln::MemoryImage screen;
    screen.Create(100, 50);
    screen.ClearBits();
    Kiln::ImageGraphics graphics(&screen);
    slot.draw(graphics);
    // Scale 0.5: 60 x 10 at y (30 - 10 + 0.5 -> 20) / 2 = 10.
    EXPECT_FALSE(painted(screen, 30, 9));
    // The probes sit on both sides of the edges: the image fills columns 10..69 and rows 10..19,
    // and the pixels just beyond must stay untouched.
    EXPECT_TRUE(painted(screen, 10, 10));
    EXPECT_TRUE(painted(screen, 69, 19));
    EXPECT_FALSE(painted(screen, 30, 20));
    EXPECT_FALSE(painted(screen, 70, 15));
    // Drawing scales the image for the slot but does not change the size it reports.
    EXPECT_EQ(slot.image_size(), (talvo::math::Dimensions2<int>(120, 20)));

    // Alpha is held to the range 0 to 1: values outside it are stored as the nearer end.
    const float alphas[][2] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
    for (const auto& [given, stored] : alphas) {
        slot.set_alpha(given);
        EXPECT_FLOAT_EQ(slot.alpha(), stored);
    }
    int calls = 0;
    // An empty callback is allowed and must not be called.
    slot.strike_out({});
    slot.strike_out([&] { ++calls; });
    EXPECT_EQ(calls, 1) << "the plain slot finishes at once";

    kv::NecessaryObjectByNameSlot empty("", "none", L"None");
    EXPECT_EQ(empty.image_size(), (talvo::math::Dimensions2<int>(0, 0))) << "no font: no image";
}

TEST(NameSlot, TheGridSlotStrikesByARedLineInHalfASecond)
{
    kv::GridSlotSettings settings;
    settings.taken_color = Kiln::Color(9, 9, 9, 255);
    kv::Ambrith3NecessaryObjectByNameSlot slot("", "box", L"Box", settings);
    EXPECT_FALSE(slot.strike_animation()) << "a slot from strings has no animation";
    int done = 0;
    slot.strike_out([&] { ++done; });
    // Alpha falls evenly from 1 to 0.5 while the strike runs. After three updates 0.3 of the 0.5
    // seconds, or 0.6 of the strike, is done, which gives 1 - 0.5 * 0.6 = 0.7. Steps of 0.1 do not
    // add up exactly in floating point, hence the tolerance.
    const float expected[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};
    for (int i = 0; i < 5; ++i) {
        // Checked before each update, so finishing on the fourth or earlier would be noticed.
        EXPECT_EQ(done, 0) << i;
        slot.update(0.1f);
        EXPECT_NEAR(slot.alpha(), expected[i], 1e-5f) << i;
    }
    EXPECT_EQ(done, 1) << "finished on the fifth update";
    EXPECT_FLOAT_EQ(slot.progress(), 1.0f);
    EXPECT_EQ(slot.color().mRed, 9) << "the taken colour";
    // Updates go on after the strike has ended; they must not report it a second time.
    slot.update(0.1f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(slot.striking());
}

// A grid slot whose image is a filled rectangle of the given size.
class BoxGridSlot : public kv::Ambrith3NecessaryObjectByNameSlot {
public:
    BoxGridSlot(int width, int height)
        : Ambrith3NecessaryObjectByNameSlot("", "box", L"Box", kv::GridSlotSettings{}), width_(width), height_(height)
    {
    }
    std::shared_ptr<Kiln::MemoryImage> on_create_image() override
    {
        auto image = std::make_shared<Kiln::MemoryImage>();
        image->Create(width_, height_);
        image->FillRectangle(Kiln::IntRect(0, 0, width_, height_), Kiln::Color(0, 0, 255, 255), 0);
        return image;
    }

private:
    int width_;
    int height_;
};

// Only pure red counts. The box is blue and the cleared screen has no colour, so each match
// belongs to the line.
bool red(Kiln::MemoryImage& image, int x, int y)
{
    const Kiln::Color c = image.ReadPixel(x, y);
    return c.mRed == 255 && c.mGreen == 0 && c.mBlue == 0;
}

// The rows and columns of a drawing that hold the red line.
struct RedLine {
    int top = -1, bottom = -1, left = -1, right = -1;
};

RedLine red_line(kv::NecessaryObjectByNameSlot& slot)
{
    Kiln::MemoryImage screen;
    // Larger than any slot drawn here, so a line running past the name would be found as well.
    screen.Create(120, 60);
    screen.ClearBits();
    Kiln::ImageGraphics graphics(&screen);
    slot.draw(graphics);
    RedLine line;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (red(screen, x, y)) {
                // Rows are scanned from the top, so the first hit gives the top and the last one
                // the bottom, while the columns need a minimum and a maximum over all rows.
                line.top = line.top < 0 ? y : line.top;
                line.bottom = y;
                line.left = line.left < 0 ? x : std::min(line.left, x);
                line.right = std::max(line.right, x);
            }
    return line;
}

TEST(NameSlot, TheStrikeLineCrossesTheMiddleOfTheNameAsDrawnAndStaysOnceFound)
{
    // The image in a slot 30 high at (10, 5): 40 x 10 at scale 1 lies at
    // y 15..24; 80 x 10 at scale 0.5 is 40 x 5 at y 17..21.
    struct Case {
        int image_width;
        int middle_row;
    };
    // The first image starts at row 15 and is 10 high, so its middle is 15 + 5 = 20. The second
    // starts at 17 and is drawn 5 high, so its middle is 17 + 2 = 19.
    for (const Case& c : {Case{40, 20}, Case{80, 19}}) {
        BoxGridSlot slot(c.image_width, 10);
        slot.set_position({10, 5});
        slot.set_size({40, 30});
        EXPECT_EQ(red_line(slot).top, -1) << "no line before the strike";
        slot.strike_out([] {});
        for (int i = 0; i < 5; ++i)
            slot.update(0.1f);
        ASSERT_FALSE(slot.striking());
        // Drawn after the strike has ended: the line has to stay and not only be part of the
        // animation.
        const RedLine line = red_line(slot);
        EXPECT_EQ(line.top, c.middle_row) << c.image_width;
        EXPECT_EQ(line.bottom, c.middle_row) << c.image_width;
        // Both images are drawn 40 wide from x 10, so the line covers columns 10..49 even for the
        // one that is 80 wide before scaling.
        EXPECT_EQ(line.left, 10) << c.image_width;
        EXPECT_EQ(line.right, 49) << "the name's drawn width, " << c.image_width;
    }

    // A name the panel meets already found is drawn struck out.
    BoxGridSlot taken(40, 10);
    taken.set_position({10, 5});
    taken.set_size({40, 30});
    // This goes straight to the state in which a strike ends, with no updates in between.
    taken.mark_taken();
    EXPECT_FALSE(taken.striking());
    EXPECT_FLOAT_EQ(taken.progress(), 1.0f);
    EXPECT_FLOAT_EQ(taken.alpha(), 0.5f) << "as a line strike ends";
    const RedLine line = red_line(taken);
    EXPECT_EQ(line.top, 20);
    EXPECT_EQ(line.right, 49);
}

// The object is scaled by the smaller of the two ratios between slot and object, centred in the
// slot, and then moved by the wide-screen offset.
TEST(TakeEffects, TheFlightEndsInTheSlotFittedToTheObjectsShape)
{
    struct Case {
        Kiln::IntPoint at;
        kv::IntSize slot;
        kv::IntSize object;
        Kiln::IntPoint wide;
        Kiln::IntPoint position;
        kv::IntSize size;
    };
    // First row: 80 / 100 = 0.8 and 20 / 50 = 0.4, so the object becomes 40 x 20 and starts (80 -
    // 40) / 2 = 20 further right. Second: both ratios are 2, so a small object is enlarged to fill
    // the slot. Third: the width decides with 0.5, and the free height, (50 - 10) / 2 = 20, moves
    // it down before the offset of 8.
    const Case cases[] = {
        {{110, 205}, {80, 20}, {100, 50}, {0, 0}, {110 + 20, 205}, {40, 20}},
        {{110, 205}, {80, 20}, {40, 10}, {64, 0}, {110 + 64, 205}, {80, 20}},
        {{110, 200}, {50, 50}, {100, 20}, {0, 8}, {110, 200 + 20 + 8}, {50, 10}},
    };
    for (const Case& c : cases) {
        const kv::FlightTarget target = kv::flight_target(c.at, c.slot, c.object, c.wide);
        EXPECT_EQ(target.position.x, c.position.x);
        EXPECT_EQ(target.position.y, c.position.y);
        EXPECT_EQ(target.size.width, c.size.width);
        EXPECT_EQ(target.size.height, c.size.height);
    }
}

TEST(TakeEffects, TheFogGridGrowsWithTheMasksArea)
{
    // The first two rows share the smallest step, 10, although their areas differ. A mask of 300 x
    // 300 has four times the area of 150 x 150 and gets four times the step. The jitter fits two
    // thirds of the step, rounded: 6.67 to 7 and 26.67 to 27.
    const int cases[][4] = {{100, 50, 10, 7}, {150, 150, 10, 7}, {300, 300, 40, 27}};
    for (const auto& [w, h, step, jitter] : cases) {
        EXPECT_EQ(kv::BurnOutTakeItemByNameRenderable::fog_step(w, h), step) << w << "x" << h;
        EXPECT_EQ(kv::BurnOutTakeItemByNameRenderable::fog_jitter(step), jitter);
    }
}

// Answers every request with no animation and notes the name, so a test can see both what was
// asked for and how the effect copes without it.
class NoAnimations : public talvo::kiln::Animation3dLoader {
public:
    std::shared_ptr<talvo::kiln::a3d::Animation> load(const std::string& name) override
    {
        asked.push_back(name);
        return nullptr;
    }
    Lines asked;
};

TEST(TakeEffects, ABurnOutWithoutItsAnimationCompletesOnceAtItsFirstUpdate)
{
    NoAnimations loader;
    kv::BurnOutTakeItemByNameRenderable burn(loader, nullptr, {0, 0}, nullptr, {0, 0}, 0.25f);
    // The animation is requested during construction, before any update.
    EXPECT_EQ(loader.asked, (Lines{"game/item_by_name_dissapear"}));
    int finished = 0;
    // The callback has to be set before the first update, because without an animation that update
    // already ends the effect.
    burn.set_on_finish([&] { ++finished; });
    burn.call_update(0.01f);
    EXPECT_TRUE(burn.is_removed());
    EXPECT_EQ(finished, 1);
    // Removing an effect that has already ended must not report the finish again.
    burn.remove();
    EXPECT_EQ(finished, 1);
}

} // namespace

} // namespace name_slots_test
