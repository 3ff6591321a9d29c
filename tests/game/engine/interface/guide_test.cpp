// The guide book: thumbnails from the game resources' "guide/" pictures
// (order, scene and text names, locks, the common pictures left out), the
// column layout with a centred short last row and its live re-arranging,
// the thumbnails' zoom over time (zero and broken times included) with the
// panel held still meanwhile, and the guide game object's button and book.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine/interface/GuideControl.h"
#include "game/engine/interface/GuideGameObject.h"
#include "game/engine/session/GuideUnlockedScenesProfileObject.h"
#include "game/gui/dialogs/SpotsPanel.h"
#include "game/logic/User.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/world/interface_harness.h"
#include "support/stream_bytes.h"
#include "talvo/io/Stream.h"

namespace guide_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
using namespace guidetest;
using Bytes = testsupport::StreamBytes;
using Item = kv::KVGuideControl::SmallSceneItem;
using talvo::math::Dimensions2;
using talvo::math::Point2;

// 120 pixels of columns (the panel less the scroll bar), 20 x 10 thumbnails.
const char* const layout = R"(<root><gui><interface><guide><screen columns="3" closed_dim="20; 10"
    item_padding="0; 5" opened_pos="40; 30" opened_dim="80; 60" open_time="0.5" close_time="0.25">
    <panel position="0; 0" dimensions="140; 20"/><scroll position="140; 0" dimensions="20; 20"/>
  </screen></guide></interface></gui></root>)";

// Pictures and, where needed, Entered come before Build, because the thumbnails and their locks
// are there as soon as the guide is constructed. The guide is not attached by Build; a test that
// needs it calls on_attached itself.
class Guide : public InterfaceHarness {
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        game = std::make_shared<GameDouble>();
        // "mill" is the current scene, so a thumbnail whose scene name is "mill" is the one that
        // opens by itself on attach, if it is not locked.
        game->enter(std::make_shared<SceneDouble>("mill"));
    }
    void TearDown() override
    {
        // The guide was built on a reference to the session, so it has to go before the base class
        // takes its own parts down.
        guide.reset();
        InterfaceHarness::TearDown();
    }

    // Pictures of the names, each 8 x 8, plus the common ones.
    void Pictures(const std::vector<std::string>& names)
    {
        // The locked picture is a member of the fixture, so a test can compare pointers to see
        // whether a thumbnail shows it. Both common pictures are present in each test that calls
        // this.
        std::map<std::string, std::shared_ptr<Kiln::Image>> named{{"guide/common/locked", locked_picture},
                                                                  {"guide/common/background", solid_image(8, 8)}};
        for (const std::string& name : names)
            named[name] = solid_image(8, 8);
        Images(named);
    }
    // The player has entered the scenes.
    void Entered(const std::vector<std::string>& scenes)
    {
        Bytes record;
        // The scenes are fed in through the profile object's own loading: a zero word, the number
        // of names and then the names.
        record.i32(0).u32(static_cast<std::uint32_t>(scenes.size()));
        for (const std::string& scene : scenes)
            record.str(scene);
        auto unlocked = std::make_shared<kv::GuideUnlockedScenesProfileObject>();
        testsupport::load(*unlocked, record);
        auto user = std::make_shared<talvo::kiln_game::logic::User>(L"anna", "anna");
        user->add_profile_object(unlocked);
        session->set_user(user);
    }
    void Build(const std::string& common = layout)
    {
        Properties(common);
        Start(game);
        // The guide is made directly here, without the game object and its button, which have a
        // test of their own at the end.
        guide = std::make_shared<kv::KVGuideControl>(*session);
    }
    std::vector<std::string> TextNames() const
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < guide->arranger().size(); ++i)
            out.push_back(guide->item(i)->text_name());
        return out;
    }
    talvo::kiln::EventProcessResult Press(talvo::kiln::Control& control, int x, int y)
    {
        input.set_cursor_position({x, y});
        return control.process_event(talvo::kiln::SelectPressEvent(&input));
    }
    // Presses a closed thumbnail near its top-left corner.
    void Click(Item& item)
    {
        // The absolute position takes in the scrolling of the panel, so the press lands on the
        // thumbnail even when the panel has moved.
        const Point2<int> at = item.absolute_position();
        Press(item, at.x + 2, at.y + 2);
    }
    void SetCommon(const std::string& name, const std::string& value)
    {
        // The value is changed on the live node, so a guide that already exists can notice it and
        // mark its layout for another pass.
        talvo::kiln::common_property_manager()->find(kv::KVGuideControl::path)->own_property(name)->set_value(value);
    }

    std::shared_ptr<GameDouble> game;
    std::shared_ptr<kv::KVGuideControl> guide;
    std::shared_ptr<Kiln::MemoryImage> locked_picture = solid_image(8, 8, 0xFF000000);
    talvo::kiln::Input input;
};

TEST(GuideSceneName, TheLeadingNonLettersAreDroppedByAnAsciiTest)
{
    // Only the leading run is dropped, so "_Z9" keeps its digit. A name without an ASCII letter
    // becomes empty. In the last case \x6C is a plain l, so the name starts there, after the two
    // bytes above the ASCII range.
    const std::pair<std::string, std::string> cases[] = {
        {"01_bridge", "bridge"},
        {"mill", "mill"},
        {"7up", "up"},
        {"123", ""},
        {"", ""},
        {"_Z9", "Z9"},
        // Code-page 1251 letters are not ASCII letters, whatever the locale.
        {"\xC0\xE1_01abc", "abc"},
        {"\xFF\xC0", ""},
        {"02_\xCC\xE5\x6Cst", "lst"}};
    for (const auto& [rest, scene] : cases)
        EXPECT_EQ(kv::guide_scene_name(rest), scene) << rest;
}

TEST_F(Guide, OneThumbnailPerScenePictureInNameOrderLockedUntilEntered)
{
    // The names are given out of order to show that the result is sorted. The text name is "n"
    // plus the part after "guide/", digits included, while the scene name used for the lock has
    // them removed: 01_bridge is matched with the entered scene "bridge".
    Pictures({"guide/02_mill", "guide/01_bridge", "guide/7up", "guide/123", "guide/sub/deep", "other/cave"});
    Entered({"bridge"});
    Build();
    EXPECT_EQ(TextNames(), (std::vector<std::string>{"n01_bridge", "n02_mill", "n7up"}))
        << "the common pictures, a subfolder and a name without a letter give none";
    EXPECT_FALSE(guide->item(0)->locked());
    EXPECT_TRUE(guide->item(1)->locked());
    EXPECT_TRUE(guide->item(2)->locked());
    EXPECT_NE(guide->item(0)->image(), locked_picture);
    EXPECT_EQ(guide->item(1)->image(), locked_picture);
    EXPECT_EQ(guide->item(0)->dimensions(), (Dimensions2<int>{20, 10}));
    EXPECT_EQ(guide->item(0)->parent(), &guide->panel());

    // "mill" is the current scene but was not entered, and the lock wins: it stays closed although
    // attaching would open it otherwise.
    guide->on_attached();
    EXPECT_TRUE(guide->visible());
    EXPECT_EQ(guide->item(1)->state(), Item::closed) << "the current scene's thumbnail is locked";

    // A press on a locked thumbnail is taken and opens nothing.
    EXPECT_TRUE(
        Press(*guide->item(1), guide->item(1)->absolute_position().x + 1, guide->item(1)->absolute_position().y + 1));
    EXPECT_EQ(guide->item(1)->state(), Item::closed);
    EXPECT_FALSE(Press(*guide->item(1), 150, 100)) << "a press elsewhere is left to others";
}

TEST_F(Guide, WithoutTheProfileObjectNothingIsLockedAndTheCurrentSceneOpensAtAttach)
{
    Pictures({"guide/01_bridge", "guide/02_mill"});
    Build();
    // Entered was not called, so there is no record of visited scenes, and missing data unlocks
    // the thumbnails instead of locking them all.
    EXPECT_FALSE(guide->item(0)->locked());
    EXPECT_FALSE(guide->item(1)->locked());
    EXPECT_TRUE(guide->back_button() != nullptr);
    EXPECT_EQ(parts.buttons.size(), 1u) << "the back button";
    EXPECT_EQ(parts.buttons[0]->control_.parent(), guide.get());
    guide->on_attached();
    const auto mill = guide->item(1);
    // No update has run since the attach, so the thumbnail skips the zoom and takes its opened
    // place and size immediately. It also moves from the panel to the overlay, where the scrolling
    // does not shift it.
    EXPECT_EQ(mill->state(), Item::open_state) << "zoomed at once";
    EXPECT_EQ(mill->parent(), &guide->overlay());
    EXPECT_EQ(mill->position(), (Point2<int>{40, 30}));
    EXPECT_EQ(mill->dimensions(), (Dimensions2<int>{80, 60}));
    EXPECT_EQ(guide->scroll_callback().open_counter(), 1);
}

TEST_F(Guide, ThumbnailsSitInColumnsWithAShortLastRowCentred)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 7; ++i)
        names.push_back("guide/0" + std::to_string(i) + "_scene");
    Pictures(names);
    Build();
    std::vector<Point2<int>> places;
    for (std::size_t i = 0; i < 7; ++i)
        places.push_back(guide->item(i)->position());
    // Cells of 40: each 20-wide thumbnail at 10 into its cell; rows 10 high
    // with 5 between; the single last one in the middle column.
    EXPECT_EQ(places, (std::vector<Point2<int>>{{10, 0}, {50, 0}, {90, 0}, {10, 15}, {50, 15}, {90, 15}, {50, 30}}));
    // The panel reaches to the far edge of the outermost thumbnails: 90 + 20 = 110 across and 30 +
    // 10 = 40 down. The empty rest of the last column is not counted.
    EXPECT_EQ(guide->panel().dimensions(), (Dimensions2<int>{110, 40}));

    SetCommon("columns", "2");
    EXPECT_TRUE(guide->layout_dirty());
    // A changed property only sets the dirty flag, and the thumbnails are moved in the next
    // update. Several changes made before it can share one pass.
    guide->on_update(0.01f);
    EXPECT_FALSE(guide->layout_dirty());
    EXPECT_EQ(guide->item(2)->position(), (Point2<int>{20, 15})) << "re-arranged in two columns of 60";
    // The seventh thumbnail is alone in the fourth row, at y = 3 * 15 = 45, and centred over the
    // full 120 pixels: (120 - 20) / 2 = 50.
    EXPECT_EQ(guide->item(6)->position(), (Point2<int>{50, 45}));
}

TEST_F(Guide, AThumbnailZoomsOverTimeAndBackIntoItsSlot)
{
    Pictures({"guide/01_bridge", "guide/02_cave", "guide/03_dock", "guide/04_hill"});
    Build();
    guide->on_attached();
    const auto hill = guide->item(3); // alone in the second row, centred
    ASSERT_EQ(hill->position(), (Point2<int>{50, 15}));
    Click(*hill);
    EXPECT_EQ(hill->state(), Item::opening);
    EXPECT_EQ(hill->parent(), &guide->overlay());
    // The thumbnail ends at 15 + 10 = 25 in a panel view 20 high, so the panel moves up by 5. The
    // opening then starts from the absolute place (50, 10) and not from the slot's own y of 15.
    EXPECT_EQ(guide->panel().position(), (Point2<int>{0, -5})) << "scrolled first to show it whole";
    EXPECT_EQ(hill->absolute_position(), (Point2<int>{50, 10})) << "it stays where it was";
    EXPECT_EQ(guide->scroll_callback().open_counter(), 1);
    EXPECT_EQ(guide->description_spot()->markup().text(), L"root/guide/@n04_hill");

    // Half of the open_time of 0.5 s has passed, which puts the progress at 0.25 / 0.5 = 0.5.
    hill->on_update(0.25f);
    EXPECT_FLOAT_EQ(hill->t(), 0.5f);
    // Halfway between the closed centre (60, 15) and the opened one (80, 60).
    EXPECT_EQ(hill->dimensions(), (Dimensions2<int>{50, 35}));
    // The centre is at (70, 37.5) and the size is 50 by 35, so the corner is at 70 - 25 = 45 and
    // 37.5 - 17.5 = 20. Centre and size are what move evenly, and the corner follows from them.
    EXPECT_EQ(hill->position(), (Point2<int>{45, 20}));
    hill->on_update(0.25f);
    EXPECT_EQ(hill->state(), Item::open_state);
    EXPECT_EQ(hill->position(), (Point2<int>{40, 30}));
    EXPECT_EQ(hill->dimensions(), (Dimensions2<int>{80, 60}));

    guide->scroll_bar().scroll_to(0);
    EXPECT_EQ(guide->panel().position(), (Point2<int>{0, -5})) << "the panel keeps still while one is open";

    // (0, 0) lies outside the opened thumbnail, whose corner is at (40, 30). Once open it takes a
    // press wherever it falls, unlike a closed one.
    EXPECT_TRUE(Press(*hill, 0, 0)) << "any press closes an open thumbnail";
    EXPECT_EQ(hill->state(), Item::closing);
    EXPECT_EQ(guide->description_spot()->markup().text(), L"");
    hill->on_update(0.25f);
    EXPECT_EQ(hill->state(), Item::closed);
    EXPECT_EQ(hill->parent(), &guide->panel());
    // The slot is given relative to the panel, so y is 15 again although the panel is still
    // scrolled by -5 at this moment.
    EXPECT_EQ(hill->position(), (Point2<int>{50, 15}));
    EXPECT_EQ(hill->dimensions(), (Dimensions2<int>{20, 10}));
    EXPECT_EQ(guide->scroll_callback().open_counter(), 0);
    guide->scroll_bar().scroll_to(0);
    EXPECT_EQ(guide->panel().position(), (Point2<int>{0, 0})) << "scrolling works again";
}

TEST_F(Guide, APressWhileOpeningReversesFromWhereItStands)
{
    Pictures({"guide/01_bridge"});
    Build();
    guide->on_attached();
    const auto bridge = guide->item(0);
    Click(*bridge);
    bridge->on_update(0.2f);
    EXPECT_FLOAT_EQ(bridge->t(), 0.4f);
    Press(*bridge, 0, 0);
    EXPECT_EQ(bridge->state(), Item::closing);
    // Closing starts from the progress reached and not from 1. The 0.05 s are 0.2 of the 0.25 s
    // close_time, so 0.4 becomes 0.2.
    bridge->on_update(0.05f);
    EXPECT_FLOAT_EQ(bridge->t(), 0.2f);
    Press(*bridge, 0, 0);
    EXPECT_EQ(bridge->state(), Item::closing) << "a further press keeps it closing";
    bridge->on_update(0.05f);
    EXPECT_EQ(bridge->state(), Item::closed) << "home after 0.1 s of a 0.25 s close";
    // The second press on a closing thumbnail must not release the scroll hold again. The counter
    // ends at 0, and the panel can scroll.
    EXPECT_EQ(guide->scroll_callback().open_counter(), 0);
}

TEST_F(Guide, TimesOfZeroOrLessOrNotANumberZoomAtOnce)
{
    Pictures({"guide/01_bridge"});
    Build();
    // A step divided by such a time would be infinite, negative or not a number, and a progress of
    // that kind might never reach its end. The thumbnail would then hold the scrolling for good.
    for (const char* time : {"0", "-1", "nan"}) {
        SetCommon("open_time", time);
        SetCommon("close_time", time);
        // The guide is built anew for each time, after both properties are set, so each round
        // starts with a closed thumbnail and an open counter of 0.
        guide = std::make_shared<kv::KVGuideControl>(*session);
        guide->on_attached();
        const auto bridge = guide->item(0);
        Click(*bridge);
        bridge->on_update(0.01f);
        EXPECT_EQ(bridge->state(), Item::open_state) << time;
        EXPECT_EQ(bridge->dimensions(), (Dimensions2<int>{80, 60})) << time;
        Press(*bridge, 0, 0);
        bridge->on_update(0.01f);
        EXPECT_EQ(bridge->state(), Item::closed) << time;
        EXPECT_FALSE(std::isnan(bridge->t())) << time;
        EXPECT_EQ(bridge->parent(), &guide->panel()) << time;
        EXPECT_EQ(guide->scroll_callback().open_counter(), 0) << time << ": the guide can scroll again";
    }
}

TEST_F(Guide, APressOnAnEmptyPartOfThePageFadesTheGuideOutAndClosesIt)
{
    Pictures({"guide/01_bridge"});
    Build();
    guide->on_attached();
    // (150, 100) is beyond the panel and its one thumbnail, so no child is under the cursor.
    input.set_cursor_position({150, 100});
    talvo::kiln::PositionEvent move(&input, {0, 0});
    EXPECT_TRUE(guide->process_event(move)) << "every event is taken";
    EXPECT_FALSE(guide->closed());
    EXPECT_TRUE(Press(*guide, 150, 100));
    // The number of updates is limited, so a fade that never finishes makes the test fail instead
    // of hang.
    for (int i = 0; i < 1000 && !guide->closed(); ++i)
        guide->widget()->Update();
    EXPECT_TRUE(guide->closed()) << "after the fade-out";
}

TEST_F(Guide, TheGuideObjectShowsItsButtonAndOpensTheBook)
{
    Pictures({"guide/01_bridge"});
    auto object = std::make_shared<kv::GuideGameObject>();
    game->add_game_object(object);
    // The object has no state of its own to keep, so its record is a single zero word.
    EXPECT_EQ(testsupport::saved(*object), std::string(Bytes().i32(0)));
    {
        // The first word is 7 and not the 0 that saving writes, which shows that its value does
        // not stop the load. The 99 behind it must be left for whatever is read next from the same
        // stream.
        const std::string bytes = Bytes().i32(7).i32(99);
        std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
        talvo::io::IStream in(&buffer, nullptr);
        object->load(in);
        std::int32_t next = 0;
        in.read_value(next);
        EXPECT_EQ(next, 99) << "loading reads one word";
    }

    Properties(layout);
    Start(game);
    ASSERT_NE(object->button(), nullptr);
    ASSERT_EQ(screen->attached.size(), 1u) << "attached even without its animation";
    EXPECT_EQ(screen->attached[0].control, object->button().get());
    EXPECT_EQ(screen->attached[0].layer, 1);
    EXPECT_EQ(screen->attached[0].order, 2);

    // The book is made by the click and not on attach: until here the button was the only control
    // on the screen.
    object->button()->on_click();
    ASSERT_NE(object->guide(), nullptr);
    ASSERT_EQ(screen->attached.size(), 2u);
    EXPECT_EQ(screen->attached[1].control, object->guide().get());
    EXPECT_EQ(screen->attached[1].layer, 2);
    EXPECT_EQ(screen->attached[1].order, 3);
    EXPECT_TRUE(object->guide()->visible()) << "shown when the screen took it";

    Wide();
    // On this action the button is made again from the node for the current screen kind, so the
    // wide size has to be set first.
    session->dispatcher().dispatch(talvo::kiln_game::logic::BaseAction(talvo::kiln_game::actions::make_app_window));
    EXPECT_EQ(object->button()->holder().id(), "root/gui/interface/guide/button_wide");
    EXPECT_NE(object->guide(), nullptr) << "an open guide stays open";
    object->update(0.1f);
    EXPECT_NE(object->guide(), nullptr);
    // Closing only marks the guide. The object lets go of it in its next update, so the book is
    // not destroyed in the middle of its own event.
    object->guide()->set_closed();
    object->update(0.1f);
    EXPECT_EQ(object->guide(), nullptr);
    session->detach_game();
    EXPECT_EQ(object->button(), nullptr);
}

} // namespace

} // namespace guide_test
