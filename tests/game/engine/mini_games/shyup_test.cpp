// The shyup game in a scene: items dragged onto targets, the meter and the
// box with the snapping distances exactly at and around their limits, the
// meter text, a press outside leaving through the fade, the completion
// fade, the record with a save during the closing fade, and a negative
// item count.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "game/engine/mini_games/ShyupMiniGame.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/world/objects/SceneObjectEffects.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "support/game/engine/mini_game_doubles.h"
#include "support/game/world/interface_harness.h"
#include "talvo/io/Stream.h"

namespace shyup_test {

namespace {

using namespace guidetest;
using namespace minigametest;

// Loaded and total counts are both fixed at 1, so a caller comparing them sees a finished load
// whatever the map holds. An unknown id gives a null image instead of throwing.
class PictureSet : public kv::SceneResourcesObject {
public:
    std::shared_ptr<Kiln::Image> image(const std::string& id) const override
    {
        const auto found = pictures.find(id);
        return found == pictures.end() ? nullptr : found->second;
    }
    std::uint32_t loaded_count() const noexcept override { return 1; }
    std::uint32_t resources_count() const noexcept override { return 1; }
    std::map<std::string, std::shared_ptr<Kiln::Image>> pictures;
};

// Keeps the handler handed over by the game, so a test can see whether one is set and call it
// directly. The price of 0.75 differs from 0 so that a free hint can be told from a paid one.
class HintDouble : public logic::BaseGameObject, public kv::HintGameObjectFace, public kv::HintHandlerFace {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    float charge() const override { return 1.0f; }
    void set_hint_handler(HintHandler h) override { handler = std::move(h); }
    float direct_hint_price() const override { return 0.75f; }
    HintHandler handler;
};

class LockDouble : public logic::BaseSceneObject, public kv::KelvaneSceneInputHandlerFace, public kv::SceneInputLockFace {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
    std::shared_ptr<kv::InventorySlotGameObjectFace> item_in_hand() const override { return nullptr; }
    // Disabling adds one and enabling takes one away, so 0 means that locks and unlocks balance.
    // The counter indexes a two-element array without a check and must be 0 or 1.
    void enable_input(bool enable, int counter) override { locks[counter] += enable ? -1 : 1; }
    int locks[2] = {0, 0};
};

// The field lies at (100, 50); item 1 at (0, 0) with its place at
// (200, 0), item 2 at (60, 0) with its place at (200, 100); the meter at
// (0, 200), the box from (0, 100) 150 x 80. Every rectangle is 50 x 50.
std::string game_xml(const std::string& count = "2")
{
    // The count is text so that a test can pass a negative one. Both item nodes are written
    // whatever the count says, so a count of 0 or -3 shows what the count alone does while the
    // items are still there to be read.
    return R"(<shy position="0; 0" dimensions="800; 600"><game items_count=")" + count +
           R"(" position="100; 50" dimensions="400; 300">)"
           R"(<item_1 position="0; 0" image_id="a" value="7"><target position="200; 0" dimensions="50; 50"/></item_1>)"
           R"(<item_2 position="60; 0" image_id="b" value="3"><target position="200; 100" dimensions="50; 50"/></item_2>)"
           R"(</game><target position="0; 200" dimensions="50; 50"/><box position="0; 100" dimensions="150; 80"/></shy>)";
}

class Shyup : public InterfaceHarness {
protected:
    void SetUp() override
    {
        // The harness comes first because the fixture builds on it. The hint joins the game and
        // the lock joins the scene before the game enters the scene, so both are in place when a
        // test starts play.
        InterfaceHarness::SetUp();
        game = std::make_shared<GameDouble>();
        hint = std::make_shared<HintDouble>();
        game->add_game_object(hint);
        scene = std::make_shared<SceneDouble>("hall");
        pictures = std::make_shared<PictureSet>();
        pictures->pictures["a"] = solid_image(50, 50);
        pictures->pictures["b"] = solid_image(50, 50);
        scene->resources = pictures;
        lock = scene->add(std::make_shared<LockDouble>());
        game->enter(scene);
    }
    void TearDown() override
    {
        // The fixture drops its own references before the harness takes down what they were built
        // on.
        object.reset();
        game.reset();
        hint.reset();
        scene.reset();
        pictures.reset();
        lock.reset();
        InterfaceHarness::TearDown();
    }
    void Play(const std::string& node = game_xml(), std::shared_ptr<kv::ShyupMiniGameSceneObject> made = nullptr)
    {
        // The settings go in before the object joins the scene and the game starts, since going
        // live is when they are read. A test that passes its own object, such as one loaded from a
        // record, gets it placed in the same way as a new one.
        Properties("<root/>", "<root/>",
                   {{"hall", "<root><scenes><hall><mini_games>" + node + "</mini_games></hall></scenes></root>"}});
        object = made ? made : std::make_shared<kv::ShyupMiniGameSceneObject>("shy");
        scene->add(object);
        Start(game);
        // The pictures join their lists and load.
        object->update(0.0f);
        object->update(0.0f);
    }
    // There is no null check: the control exists only while the game is live, so this must not be
    // called before Play or after detach_game.
    kv::ShyupMiniGameControl& Control() { return *object->control(); }
    // Drags item `index` (from 0) by its top-left corner to the field point.
    void Drag(std::size_t index, int x, int y)
    {
        const auto& item = object->items().at(index);
        // The field's origin (100, 50) turns field points into board points, and the 5 pixels keep
        // the press inside the item. The same 5 is added at the drop, so the corner lands exactly
        // on the point asked for: item 1 dragged to (170, 0) is pressed at (105, 55) and released
        // at (275, 55).
        const int px = 100 + item.position.x + 5;
        const int py = 50 + item.position.y + 5;
        pointer.press(Control(), px, py);
        pointer.move(Control(), 100 + x + 5, 50 + y + 5);
        pointer.release(Control());
    }
    // Lets the faders on the screen run for the seconds.
    void RunFaders(float seconds)
    {
        // Goes through all that the screen was given, earlier fades included. Running a fade does
        // not move the game on by itself; the object notices a finished one at its next update,
        // which is why tests follow this with object->update(0.0f).
        for (const auto& added : screen->added)
            added.renderable->update(seconds);
    }
    std::string Saved()
    {
        std::stringbuf out(std::ios::out | std::ios::binary);
        talvo::io::OStream stream(&out, nullptr);
        object->save(stream);
        return out.str();
    }

    std::shared_ptr<GameDouble> game;
    std::shared_ptr<HintDouble> hint;
    std::shared_ptr<SceneDouble> scene;
    std::shared_ptr<PictureSet> pictures;
    std::shared_ptr<LockDouble> lock;
    std::shared_ptr<kv::ShyupMiniGameSceneObject> object;
    Pointer pointer;
};

TEST_F(Shyup, GoingLiveReadsTheItemsFadesInLocksTheInputAndTakesTheHint)
{
    Play();
    ASSERT_NE(object->control(), nullptr);
    ASSERT_EQ(object->items().size(), 2u);
    EXPECT_EQ(object->items()[0].path, "root/scenes/hall/mini_games/shy/game/item_1");
    EXPECT_EQ(object->items()[0].value(), 7u);
    EXPECT_EQ(object->items()[1].position, (talvo::math::Point2<int>{60, 0}));
    EXPECT_FALSE(object->items()[0].done());
    ASSERT_NE(object->fade_in_fader(), nullptr);
    EXPECT_FALSE(Control().visible()) << "hidden while it fades in";
    EXPECT_EQ(lock->locks[0], 1);
    ASSERT_TRUE(hint->handler);
    // The double's own price is 0.75, so the 0 here comes from the game's handler.
    EXPECT_EQ(hint->handler({}), 0.0f) << "a hint during the game costs nothing";
    RunFaders(1.0f);
    object->update(0.0f);
    EXPECT_TRUE(Control().visible());
    EXPECT_EQ(object->fade_in_fader(), nullptr);
    // Detaching has to undo both effects of going live: the lock count returns to 0 and the hint
    // loses its handler.
    session->detach_game();
    EXPECT_EQ(lock->locks[0], 0);
    EXPECT_FALSE(hint->handler);
}

TEST_F(Shyup, DropsSnapWithinThirtyOfAnItemTargetAndUnderThirtyOfTheMeter)
{
    // Item 1's centre is its corner + (25, 25); its target's centre (225, 25).
    const struct {
        // The point is where the item's corner is dropped. Item and targets are all 50 x 50, so
        // the distance between centres equals the distance between corners: a drop at (182, 18) is
        // 18 and 18 away from (200, 0), which gives about 25.5.
        int x, y;
        talvo::math::Point2<int> lands;
        bool done;
    } drops[] = {
        {170, 0, {200, 0}, true},   // exactly 30 from its place
        {182, 18, {200, 0}, true},  // 18 x 18: about 25.5
        {169, 0, {0, 0}, false},    // 31: back where it came from
        {0, 171, {0, 200}, false},  // 29 from the meter
        {0, 170, {0, 170}, false},  // exactly 30 from the meter: stays in the box
        {300, 250, {0, 0}, false},  // nowhere: back
        {20, 110, {20, 110}, false} // inside the box
    };
    // The limits differ: 30 still snaps to an item target but not to the meter. The box runs from
    // y 100 to 180, so (0, 171) has its corner in the box and the meter still wins. At (0, 170)
    // the corner is in the box while the centre (25, 195) is below it, so the box rule cannot go
    // by the centre.
    for (const auto& d : drops) {
        Play();
        Drag(0, d.x, d.y);
        EXPECT_EQ(object->items()[0].position, d.lands) << d.x << "," << d.y;
        EXPECT_EQ(object->items()[0].done(), d.done) << d.x << "," << d.y;
        EXPECT_EQ(Control().dragged(), nullptr);
        session->detach_game();
        // The old object must leave the scene before the next pass plays, or two games of the same
        // name would stand in it.
        scene->remove_object(object.get());
    }
}

TEST_F(Shyup, ATakenPlaceIsNotFreeAndTheMeterShowsTheValueOfTheItemOnIt)
{
    Play();
    Drag(1, 200, 0); // item 2 onto item 1's place: snaps there, not done
    EXPECT_EQ(object->items()[1].position, (talvo::math::Point2<int>{200, 0}));
    // Any item may rest on a free target, but done() needs the item's own.
    EXPECT_FALSE(object->items()[1].done());
    Drag(0, 200, 0); // the place is taken: back
    EXPECT_EQ(object->items()[0].position, (talvo::math::Point2<int>{0, 0}));

    Drag(0, 0, 200);
    // The meter text follows the items at an update, not at the drop itself.
    object->update(0.0f);
    EXPECT_EQ(Control().game_control()->meter_text(), L"7");
    Drag(1, 0, 200); // the meter holds item 1: item 2 goes back
    // A refused item returns to where this drag began, (200, 0), and not to its first position
    // (60, 0).
    EXPECT_EQ(object->items()[1].position, (talvo::math::Point2<int>{200, 0}));
    // Picked up from the meter, the text empties at the next update; the
    // meter is still taken by the item itself until the drop.
    pointer.press(Control(), 105, 255);
    object->update(0.0f);
    EXPECT_EQ(Control().game_control()->meter_text(), L"");
    // One pixel of movement leaves the item about 1.4 from the meter, well within reach, and below
    // the box, which ends at 180. So neither a snap nor the box explains the result; it is the
    // return to the start of the drag.
    pointer.move(Control(), 106, 256);
    pointer.release(Control());
    EXPECT_EQ(object->items()[0].position, (talvo::math::Point2<int>{0, 200}))
        << "the meter was not free: back where the drag started";
    object->update(0.0f);
    EXPECT_EQ(Control().game_control()->meter_text(), L"7");
}

TEST_F(Shyup, DroppingBackNearItsOwnPlaceDoesNotFindItFree)
{
    Play();
    Drag(0, 200, 0);
    ASSERT_TRUE(object->items()[0].done());
    // The drop is about 7 from the target, which would snap if the place counted as free. The item
    // itself still holds it, so the way back is the return to the drag's start, and that return
    // has to restore done() as well.
    Drag(0, 205, 5); // outside the box: back to its place, done again
    EXPECT_EQ(object->items()[0].position, (talvo::math::Point2<int>{200, 0}));
    EXPECT_TRUE(object->items()[0].done());
}

TEST_F(Shyup, APressOutsideTheFieldLeavesThroughTheFade)
{
    Play();
    // This is field point (50, 50): one pixel past item 1, which covers 0 to 49, and left of item
    // 2, which starts at 60.
    pointer.press(Control(), 150, 100); // inside the field, on no item
    object->update(0.0f);
    EXPECT_FALSE(Control().leave_requested());
    pointer.press(Control(), 10, 10);
    EXPECT_TRUE(Control().leave_requested());
    // The press only records the request; the update turns it into a fade.
    object->update(0.0f);
    ASSERT_NE(object->leave_fader(), nullptr);
    EXPECT_TRUE(object->leaving());
    Drag(0, 200, 0);
    EXPECT_EQ(object->items()[0].position, (talvo::math::Point2<int>{0, 0})) << "no input after the leave";
    RunFaders(0.5f);
    object->update(0.0f);
    EXPECT_TRUE(object->is_leaving());
    EXPECT_FALSE(object->is_complete());
}

TEST_F(Shyup, EveryItemOnItsPlaceCompletesAfterTheClosingFade)
{
    Play();
    Drag(0, 200, 0);
    Drag(1, 200, 100);
    EXPECT_TRUE(object->all_items_done());
    // Completion is found in an update. The last drop makes all_items_done() true but starts no
    // fade, and the game does not count as complete until that fade has run.
    object->update(0.0f);
    ASSERT_NE(object->completion_fader(), nullptr);
    EXPECT_FALSE(object->is_complete());
    RunFaders(2.0f);
    object->update(0.0f);
    EXPECT_TRUE(object->completion_fade_done());
    EXPECT_TRUE(object->is_complete());
}

TEST_F(Shyup, TheFadesStandWhereTheBoardDoesWhenTheLayersAreShifted)
{
    // In the 4:3 layout the screen's layers lie at the negated wide-screen
    // offset; a fade's snapshot is drawn in a layer too. The drags go in
    // unshifted layers, as the pointer double gives board coordinates.
    const auto shift = [this](int x) {
        for (auto& layer : screen->layers)
            layer.set_position({x, 0});
    };
    shift(-128);
    Play();
    ASSERT_NE(object->fade_in_fader(), nullptr);
    // The layer already carries the -128, so the fade's own position has to be 0. Taking the
    // offset into account a second time would put it beside the board.
    EXPECT_EQ(object->fade_in_fader()->position(), (talvo::math::Point2<int>{0, 0}));
    RunFaders(1.0f);
    object->update(0.0f);
    shift(0);
    Drag(0, 200, 0);
    Drag(1, 200, 100);
    // The layers are shifted back before the update because that update creates the completion
    // fade.
    shift(-128);
    object->update(0.0f);
    ASSERT_NE(object->completion_fader(), nullptr);
    EXPECT_EQ(object->completion_fader()->position(), (talvo::math::Point2<int>{0, 0}));
}

TEST_F(Shyup, TheRecordAndALoadDuringTheClosingFade)
{
    Play();
    Drag(0, 200, 0);
    Drag(1, 200, 100);
    object->update(0.0f);
    ASSERT_NE(object->completion_fader(), nullptr);
    const char flags[4] = {0, 0, 1, 0};
    const auto item = [](const std::string& n, std::uint32_t value, const std::string& image, int x, int y) {
        // The path, its number and the image id are followed by the rectangle: the position the
        // item was dropped at, then 50 x 50.
        return word(0) + text("root/scenes/hall/mini_games/shy/game/item_" + n) + word(value) + std::string(1, '\1') +
               text(image) + word(static_cast<std::uint32_t>(x)) + word(static_cast<std::uint32_t>(y)) + word(50) + word(50);
    };
    // The length 2 is given because a string built from the literal alone would end at its zero
    // byte.
    const std::string bytes = word(0) + base_record("shy", flags) + std::string("\1\0", 2) + word(2) +
                              item("1", 7, "a", 200, 0) + item("2", 3, "b", 200, 100) + std::string(1, '\1');
    EXPECT_EQ(Saved(), bytes) << "the fade still running is written as done";
    session->detach_game();
    scene->remove_object(object.get());

    auto loaded = std::make_shared<kv::ShyupMiniGameSceneObject>();
    std::stringbuf in(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream input(&in, nullptr);
    loaded->load(input);
    // With a count of 0 in the settings a fresh read would give no items, so the two found below
    // can only come from the record.
    Play(game_xml("0"), loaded);
    EXPECT_EQ(loaded->fade_in_fader(), nullptr) << "a loaded game opens without the fade-in";
    EXPECT_EQ(loaded->items().size(), 2u) << "the items are not read again";
    EXPECT_TRUE(loaded->is_complete()) << "no second closing fade";
    EXPECT_EQ(loaded->completion_fader(), nullptr);

    // One byte short loses the final flag. Thirty bytes cannot even hold the first item's path,
    // which is 43 characters long, so that cut falls before any item is complete.
    for (std::size_t cut : {bytes.size() - 1, std::size_t{30}}) {
        kv::ShyupMiniGameSceneObject broken;
        std::stringbuf part(bytes.substr(0, cut), std::ios::in | std::ios::binary);
        talvo::io::IStream s(&part, nullptr);
        EXPECT_THROW(broken.load(s), talvo::io::Failure) << cut;
    }
}

TEST_F(Shyup, ALoadDuringTheLeavingFadeOpensAgainWithTheFadeIn)
{
    Play();
    pointer.press(Control(), 10, 10);
    object->update(0.0f);
    // The record is taken while the leaving fade runs. Unlike the closing fade, leaving is not
    // carried over: the loaded game starts as an open one.
    const std::string bytes = Saved();
    session->detach_game();
    scene->remove_object(object.get());
    auto loaded = std::make_shared<kv::ShyupMiniGameSceneObject>();
    std::stringbuf in(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream input(&in, nullptr);
    loaded->load(input);
    Play(game_xml(), loaded);
    EXPECT_NE(loaded->fade_in_fader(), nullptr);
    EXPECT_FALSE(loaded->leaving());
}

TEST_F(Shyup, GoingLiveAgainKeepsTheItemsWithoutReadingTheirSettings)
{
    Play();
    Drag(0, 200, 0);
    Drag(1, 20, 110);
    session->detach_game();
    EXPECT_EQ(object->control(), nullptr);
    // Nothing is set up anew here: the object stayed in the scene with its items, and only its
    // control has to be built again. The two updates repeat what Play does after a start.
    Start(game);
    object->update(0.0f);
    object->update(0.0f);
    ASSERT_NE(object->control(), nullptr);
    ASSERT_EQ(object->items().size(), 2u);
    EXPECT_EQ(object->items()[0].position, (talvo::math::Point2<int>{200, 0}));
    EXPECT_TRUE(object->items()[0].done());
    EXPECT_EQ(object->items()[1].position, (talvo::math::Point2<int>{20, 110}));
    EXPECT_EQ(Control().records().size(), 2u);
    EXPECT_EQ(Control().records()[1]->picture->position(), (talvo::math::Point2<int>{20, 110}));
    EXPECT_EQ(Control().records()[1]->item_holder, nullptr) << "the item settings are not read again";
    // The item still finds its place at (200, 100) although its settings holder is null, and with
    // item 1 done before the detach this completes the game.
    Drag(1, 200, 100);
    object->update(0.0f);
    EXPECT_NE(object->completion_fader(), nullptr);
}

TEST_F(Shyup, ANegativeItemCountIsNoItemsAndTheGameCanOnlyBeLeft)
{
    for (const char* count : {"-3", "0"}) {
        Play(game_xml(count));
        EXPECT_TRUE(object->items().empty()) << count;
        // An empty list must not pass as all done, or a game without items would complete itself
        // at its first update.
        EXPECT_FALSE(object->all_items_done());
        object->update(5.0f);
        EXPECT_FALSE(object->is_complete());
        session->detach_game();
        scene->remove_object(object.get());
    }
}

} // namespace

} // namespace shyup_test
