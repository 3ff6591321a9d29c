// The scene input handler over a live scene: its lock counters and record,
// presses and releases (the front-most object, misses, cancelled presses,
// presses handled elsewhere, "lb_down", exits), hover cursors, carried
// objects, and the use of an item in hand on nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <typeinfo>

#include "framework/rasterizer/SoftwareRasterizer.h"
#include "game/logic/ActionExecutor.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/objects/InventoryItemSceneObjects.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/ObjectInHandSceneObject.h"
#include "game/world/renderables/ItemInHandRenderables.h"
#include "game/world/scene/Ambrith3InputHandler.h"
#include "game/world/scene/CameraInputHandler.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "game/world/scene/SceneLua.h"
#include "game/world/services/SceneExitRectsHolder.h"
#include "game/world/services/StatisticsEvents.h"
#include "support/game/world/objects_fixture.h"
#include "talvo/Factory.h"

namespace input_handler_test {

namespace {

using namespace objectstest;
using kv::KelvaneSceneInputHandler;
using kv::MaterialSceneObject;
using Lines = std::vector<std::string>;
using talvo::kiln_game::NamedProperties;

// Sounds, statistics, cursors, clicks and "lb_down" all go into one list, so the tests compare
// their order as well as their presence. The handler under test is called directly, while packets
// reach it through the session's dispatcher.
class InputHandler : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        kv::testing::set_play_sound_probe([this](const std::string& name) { events.push_back("sound " + name); });
        // Setting a sink returns the one before it, which TearDown puts back so that later tests
        // do not write into a destroyed fixture.
        previous_sink_ = kv::set_statistics_sink([this](const std::string& text) { events.push_back("stat " + text); });
        records_ = std::make_unique<logic::PacketActionRegistrator>(&session.dispatcher());
        // An action with a null object, or with one that is not a MaterialSceneObject, is logged
        // as "none". That is how a press on empty ground shows up in the expected lists.
        records_->add(actions::lb_down, [this](const logic::BaseAction& action) {
            const auto object =
                std::dynamic_pointer_cast<MaterialSceneObject>(static_cast<const logic::ObjectAction&>(action).object);
            events.push_back("lb_down " + (object ? object->name() : std::string("none")));
        });
        records_->add(actions::set_cursor, [this](const logic::BaseAction& action) {
            events.push_back("cursor " + static_cast<const logic::SetCursorAction&>(action).cursor);
        });
        records_->add(actions::click_material_object, [this](const logic::BaseAction& action) {
            const auto object =
                std::dynamic_pointer_cast<MaterialSceneObject>(static_cast<const logic::ObjectAction&>(action).object);
            events.push_back("click " + (object ? object->name() : std::string("none")));
        });
        handler = add(std::make_shared<KelvaneSceneInputHandler>());
    }
    void TearDown() override
    {
        records_.reset();
        handler.reset();
        kv::set_statistics_sink(previous_sink_);
        kv::testing::set_play_sound_probe({});
        ObjectsFixture::TearDown();
    }

    // A 10 x 10 picture at (x, y); with actions, a click runs "set_mark".
    std::shared_ptr<MaterialSceneObject> object(const std::string& name, int deep, int x, int y, bool actions)
    {
        // The picture and the node's values are in place before the object is made, so it finds
        // them whenever it reads them. A higher deep puts the object nearer the front.
        pictures->images[name] = solid(10, 10);
        set_value(path_of(name), "position", std::to_string(x) + "; " + std::to_string(y));
        set_value(path_of(name), "dimensions", "10; 10");
        // Without this list the object can still be hit and is told of the click, but the press
        // counts as a miss.
        if (actions)
            set_value(path_of(name) + "/actions", "actions", "set_mark");
        return add(std::make_shared<MaterialSceneObject>(name, deep));
    }
    // Sends a named packet holding one bool through the dispatcher, so the test also covers the
    // handler's listening for it and not just its methods.
    void custom(const std::string& name, const std::string& key, bool value)
    {
        NamedProperties custom_packet(name);
        custom_packet.set_bool_unchecked(key, value);
        session.dispatcher().dispatch(kv::ActionPacket(custom_packet));
    }
    // The move carries the same handled flag as the press. The second clear drops cursor changes
    // caused by the move, leaving only the events of the press and release.
    Lines press_at(int x, int y, bool handled = false)
    {
        events.clear();
        handler->mouse_move(x, y, handled);
        events.clear();
        handler->on_lb_down(handled);
        handler->on_lb_up(handled);
        return std::exchange(events, {});
    }

    std::shared_ptr<KelvaneSceneInputHandler> handler;
    Lines events;

private:
    std::unique_ptr<logic::PacketActionRegistrator> records_;
    kv::StatisticsSink previous_sink_;
};

TEST_F(InputHandler, PressClicksTheFrontMostObjectAndJudgesMisses)
{
    // "back" covers 0 to 10 and "front" 5 to 15 on both axes. So (2, 2) meets only "back", (12,
    // 12) only "front", and (7, 7) lies in both, where the deeper number 5 beats 1.
    object("back", 1, 0, 0, true);
    object("front", 5, 5, 5, true);
    object("bare", 2, 40, 40, false);
    const struct {
        int x, y;
        Lines expected;
    } cases[] = {
        {2, 2, {"click back", "lb_down back"}},           {7, 7, {"click front", "lb_down front"}},
        {12, 12, {"click front", "lb_down front"}},       {45, 45, {"click bare", "sound miss_click", "lb_down bare"}},
        {100, 100, {"sound miss_click", "lb_down none"}},
    };
    // The cases share one handler, so each press must also leave nothing behind that would change
    // the next.
    for (const auto& c : cases)
        EXPECT_EQ(press_at(c.x, c.y), c.expected) << c.x << "," << c.y;

    // Handled elsewhere: only objects above the interface are clicked, and
    // no "lb_down" is told.
    EXPECT_EQ(press_at(7, 7, true), Lines{});
}

TEST_F(InputHandler, LocksNeedOneEnableEachAndNeverGoBelowZero)
{
    object("door", 1, 0, 0, true);
    // Two disables bring the count to 2. The first enable lowers it to 1 and the press is still
    // swallowed; only the second reaches 0 and lets the click through.
    custom("enable_input", "enable", false);
    custom("enable_input", "enable", false);
    EXPECT_EQ(handler->script_lock_count(), 2);
    EXPECT_EQ(press_at(2, 2), Lines{});
    custom("enable_input", "enable", true);
    EXPECT_EQ(press_at(2, 2), Lines{});
    custom("enable_input", "enable", true);
    EXPECT_EQ(press_at(2, 2), (Lines{"click door", "lb_down door"}));

    // An unmatched enable leaves the count at 0, so the next disable locks.
    custom("enable_input", "enable", true);
    // The second argument picks the counter: 0 is the code's, 1 the scripts'. Both are tried at 0
    // here, since a count of -1 would make the following disable end at 0 and lock nothing.
    handler->enable_input(true, 0);
    EXPECT_EQ(handler->script_lock_count(), 0);
    EXPECT_EQ(handler->code_lock_count(), 0);
    handler->enable_input(false, 0);
    EXPECT_EQ(press_at(2, 2), Lines{});
    handler->enable_input(true, 0);
    EXPECT_EQ(press_at(2, 2), (Lines{"click door", "lb_down door"}));
}

TEST_F(InputHandler, RecordKeepsTheScriptLocks)
{
    // Both counters are raised, so the record can show which of them it keeps.
    handler->enable_input(false, 1);
    handler->enable_input(false, 0);
    const std::string bytes = saved(*handler);
    // Eight bytes, of which the last four are the script count. The code lock leaves no trace, and
    // the loaded handler below starts with that counter at 0.
    EXPECT_EQ(bytes, std::string("\1\0\0\0\1\0\0\0", 8));

    KelvaneSceneInputHandler back;
    ASSERT_TRUE(load(back, bytes));
    EXPECT_EQ(back.script_lock_count(), 1);
    EXPECT_EQ(back.code_lock_count(), 0);

    const struct {
        std::string bytes;
        std::int32_t count;
    } cases[] = {
        {std::string("\0\0\0\0", 4), 0},
        {std::string("\1\0\0\0\3\0\0\0", 8), 3},
        {std::string("\1\0\0\0\xfe\xff\xff\xff", 8), 0},
    };
    // A record starting with 0 ends after four bytes and gives no locks, a count of 3 is taken as
    // it is, and the -2 of the last case becomes 0, so a loaded handler keeps the rule that counts
    // are never negative.
    for (const auto& c : cases) {
        KelvaneSceneInputHandler loaded;
        // The result is left unchecked on purpose of the comparison: only the count the handler
        // ends up with matters here.
        load(loaded, c.bytes);
        EXPECT_EQ(loaded.script_lock_count(), c.count);
    }
}

TEST_F(InputHandler, CancelOutsideAPassedEventIsIgnored)
{
    object("door", 1, 0, 0, true);
    // Puts the cursor on the door beforehand, so the press itself follows the cancel with no other
    // call between them.
    handler->mouse_move(2, 2, false);
    events.clear();
    handler->cancel_input_event(); // not dispatching: ignored
    handler->on_lb_down(false);
    EXPECT_EQ(events, (Lines{"click door", "lb_down door"}));
}

// Moving onto the door and off again gives a single "cursor normal". Once the packet names "wait",
// hovering the door again does not bring its own cursor back, so "cursor wait" is the last event.
TEST_F(InputHandler, HoverSetsCursorsAndThePermanentCursorWins)
{
    object("door", 1, 0, 0, true);
    events.clear();
    handler->mouse_move(2, 2, false);
    EXPECT_EQ(handler->hovered_object()->name(), "door");
    handler->mouse_move(50, 50, false);
    EXPECT_EQ(handler->hovered_object(), nullptr);
    NamedProperties cursor_packet("set_permanent_cursor");
    cursor_packet.set_string_unchecked("cursor_name", "wait");
    session.dispatcher().dispatch(kv::ActionPacket(cursor_packet));
    handler->mouse_move(2, 2, false);
    EXPECT_EQ(events, (Lines{"cursor normal", "cursor wait"}));
    EXPECT_EQ(handler->forced_cursor_name(), "wait");
}

TEST_F(InputHandler, ItemUsedOnNothingIsReportedAndDropped)
{
    // The ampersand in the name matters: it separates fields in the statistics text, so it must
    // come out as %26 in the line expected below.
    auto key = add(std::make_shared<kv::InventoryItemSceneObject>("key&1", 1));
    auto item = std::make_shared<kv::InventoryItemGameObject>(key);
    session.dispatcher().dispatch(logic::ObjectAction(actions::take_item_from_inventory, item));
    ASSERT_EQ(handler->item_in_hand(), item);

    events.clear();
    handler->mouse_move(3, 4, false);
    events.clear();
    handler->on_lb_down(false);
    // The item is used on the press, not on the release, and the position reported is that of the
    // last move. Using it on nothing plays no miss sound.
    EXPECT_EQ(events, (Lines{"stat inventory_item&name=key%261&action=use&on=none&cursor_pos=3; 4", "lb_down none"}));
    // The drop is only noted at this point. The item stays in the hand until the next update,
    // which is why the release below could meet it a second time.
    EXPECT_TRUE(handler->reset_pending());
    EXPECT_TRUE(handler->reset_fly_back());
    // The release does not use it again; the next update drops it.
    events.clear();
    handler->on_lb_up(false);
    EXPECT_EQ(events, Lines{});
    handler->on_update(0.0f);
    EXPECT_EQ(handler->item_in_hand(), nullptr);

    // The packet marks a reset even though the hand is already empty, and its flag replaces the
    // fly-back chosen by the earlier use.
    custom("reset_item_in_hand", "need_fly_back", false);
    EXPECT_TRUE(handler->reset_pending());
    EXPECT_FALSE(handler->reset_fly_back());
}

TEST_F(InputHandler, AnItemMeetsAnAnimationWhereItsFrameIsDrawn)
{
    Kiln::InstallSoftwareRasterizer(); // animation frames are drawn by triangles
    // A 10 x 10 frame drawn 20 pixels right of and below the object.
    talvo::kiln::a3d::Animation made;
    // With the object at (100, 50), the frame covers 120 to 130 across and 70 to 80 down. The
    // overlap must be judged by this area and not by the object's position.
    made.objects.push_back(a3d_scene::pixel_quad("q", 20, 20, 10, 0, solid(2, 2)));
    std::shared_ptr<talvo::kiln::a3d::Animation> clock_picture = a3d_scene::round_trip(made);
    // The animation read back has parts of its own, so each is given a texture here before the
    // object uses it.
    for (auto& part : clock_picture->objects)
        part->material.map.texture = solid(2, 2);
    pictures->animations["clock"] = clock_picture;
    set_value(path_of("clock"), "position", "100; 50");
    const auto clock = add(std::make_shared<MaterialSceneObject>("clock", 1));
    // Makes sure the clock is shown by an animation; the cast further down is dereferenced without
    // a check of its own.
    ASSERT_TRUE(std::dynamic_pointer_cast<kv::Animation3dSceneObjectRenderable>(clock->renderable()));
    // A picture of one pixel turns the overlap test into a point test. (125, 75) and (121, 71)
    // fall in the drawn frame, (105, 55) lies near the object's position but short of the frame,
    // and (135, 85) is past its far corner.
    const auto dot = solid(1, 1);
    const struct {
        int x, y;
        bool meets;
    } cases[] = {{125, 75, true}, {121, 71, true}, {105, 55, false}, {135, 85, false}};
    // Used only in the failure message, to show where the frame was taken to be.
    const auto box = std::dynamic_pointer_cast<kv::Animation3dSceneObjectRenderable>(clock->renderable())->bounding_box();
    for (const auto& c : cases)
        EXPECT_EQ(kv::item_image_overlaps_object(*dot, {c.x, c.y}, *clock), c.meets)
            << c.x << "," << c.y << " box " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
}

// A hand whose item shows a 10 x 10 picture.
class PictureHand : public KelvaneSceneInputHandler {
public:
    // Returning a fixed picture makes the item's size in the hand known, so the tests can work out
    // which objects it meets.
    std::shared_ptr<Kiln::Image> in_hand_image() const override { return picture; }
    std::shared_ptr<Kiln::Image> picture = solid(10, 10);
};

// Adds a second handler, whose hand already holds the key, beside the one from the base fixture.
// The tests call this one directly. The key has rules for three targets, plus a default list for
// anything else.
class ItemInHand : public InputHandler {
protected:
    void SetUp() override
    {
        InputHandler::SetUp();
        hand = add(std::make_shared<PictureHand>());
        const std::string actions = path_of("key") + "/inventory_actions";
        // Names the targets that have an entry; each entry is a child node of the same name.
        // "default" is not listed, because it is used only when no listed target is met.
        set_value(actions, "objects", "door; box; bin");
        for (const char* target : {"door", "box", "bin"})
            set_value(actions + "/" + target, "actions", "set_mark");
        set_value(actions + "/default", "actions", "play_sound");
        // Each target changes one rule, so a wrong result points to one value. The default entry
        // sets none of them, and there the item is dropped and flies back.
        set_value(actions + "/door", "remove_after_use", "false");
        set_value(actions + "/box", "need_fly_back", "false");
        set_value(actions + "/bin", "remove_from_inventory", "true");
        key = add(std::make_shared<kv::InventoryItemSceneObject>("key", 1));
        item = std::make_shared<kv::InventoryItemGameObject>(key);
        game->add_game_object(item);
        hand->set_item_in_hand(item);
    }
    std::shared_ptr<PictureHand> hand;
    std::shared_ptr<kv::InventoryItemSceneObject> key;
    std::shared_ptr<kv::InventoryItemGameObject> item;
};

TEST_F(ItemInHand, EachTargetsRulesDecideTheDrop)
{
    // The objects are 10 wide with gaps of 10, and each case aims at a middle: 5, 25, 45 and 65.
    // At 200 there is nothing, which must behave like the wall without an entry.
    object("door", 1, 0, 0, false);
    object("box", 2, 20, 0, false);
    object("bin", 3, 40, 0, false);
    object("wall", 4, 60, 0, false);
    const struct {
        int x;
        bool drop, fly_back;
        std::vector<std::string> sent;
    } cases[] = {
        {5, false, false, {"set_mark"}},
        {25, true, false, {"set_mark"}},
        {45, true, false, {"set_mark", "remove_from_inventory:key"}},
        {65, true, true, {"play_sound"}}, // no entry of its own: the default list
        {200, true, true, {"play_sound"}},
    };
    // No update runs between the cases, so the pending drop is never carried out and the same item
    // stays in the hand for all five.
    for (const auto& c : cases) {
        hand->mouse_move(c.x, 5, false);
        // Cleared after the move, so the list holds only the actions sent by the use itself.
        sent.clear();
        hand->use_item_on_target();
        EXPECT_EQ(hand->reset_pending(), c.drop) << c.x;
        // For the bin there is no flight although it does not set need_fly_back: an item removed
        // from the inventory has no place to return to.
        EXPECT_EQ(hand->reset_fly_back(), c.fly_back) << c.x;
        EXPECT_EQ(sent, c.sent) << c.x;
    }
}

TEST_F(ItemInHand, TargetIsTheNearestUncoveredObjectWithAnEntry)
{
    // The objects overlap between 5 and 10. At (8, 8) the cursor is nearer the box's middle (10,
    // 10) than the door's (5, 5); at (4, 4) only the door lies under it.
    object("door", 1, 0, 0, false);
    object("box", 5, 5, 5, false);
    const struct {
        int x, y;
        const char* target;
    } cases[] = {{8, 8, "box"}, {4, 4, "door"}, {100, 100, ""}};
    // Moves the hand and names the target it then holds; an empty string stands for no target, as
    // in the last case.
    const auto target_at = [&](int x, int y) {
        hand->mouse_move(x, y, false);
        const auto target = hand->item_target();
        return target ? target->name() : std::string();
    };
    for (const auto& c : cases)
        EXPECT_EQ(target_at(c.x, c.y), c.target) << c.x << "," << c.y;

    // A shown picture drawn above the box hides it from the item.
    pictures->images["curtain"] = solid(12, 12);
    // The curtain covers 4 to 16 and so the whole box, but leaves a strip of the door free. It has
    // no entry for the key, yet it still hides what lies below, and the same point (8, 8) now
    // gives the door.
    set_value(path_of("curtain"), "position", "4; 4");
    add(std::make_shared<MaterialSceneObject>("curtain", 9));
    EXPECT_EQ(target_at(8, 8), "door");
}

// A 10 x 10 object that can be carried, at the origin.
class Carrying : public InputHandler {
protected:
    // place_back decides what happens on letting go: true sends the cup home to (0, 0), false
    // leaves it where it was released.
    std::shared_ptr<kv::ObjectInHandSceneObject> carried(bool place_back)
    {
        pictures->images["cup"] = solid(10, 10);
        set_value(path_of("cup"), "position", "0; 0");
        set_value(path_of("cup"), "dimensions", "10; 10");
        set_value(path_of("cup"), "place_back", place_back ? "true" : "false");
        return add(std::make_shared<kv::ObjectInHandSceneObject>("cup", 3));
    }
    // Press at (5, 5), move by distance along x and release there.
    Lines drag(int distance)
    {
        // Unlike press_at, the list is not cleared after the moves, so cursor events may be in the
        // result. The tests therefore count single lines and do not compare the whole list.
        events.clear();
        handler->mouse_move(5, 5, false);
        handler->on_lb_down(false);
        handler->mouse_move(5 + distance, 5, false);
        handler->on_lb_up(false);
        return std::exchange(events, {});
    }
};

TEST_F(Carrying, ADragOfTwentyPixelsPutsDownAShorterOneKeepsCarrying)
{
    // The limit is 20 pixels between press and release: 19 still counts as a click that picks the
    // cup up, 20 as a drag that ends by putting it down. 0 and 35 check both sides well away from
    // the limit.
    const struct {
        int distance;
        bool still_carried;
    } cases[] = {{0, true}, {19, true}, {20, false}, {35, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        const auto cup = carried(false);
        const Lines seen = drag(c.distance);
        // Picking up is not a miss.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "sound miss_click"), 0);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "lb_down cup"), 1);
        // After drag the cursor is at 5 + distance, and half of the 10 pixel picture lies left of
        // it, so the left edge equals the distance. For 19 that is 24 - 5 = 19.
        EXPECT_EQ(handler->object_in_hand() == cup, c.still_carried);
        // Its picture is centred on the cursor while carried.
        EXPECT_EQ(cup->renderable()->position().x, c.distance);
        if (c.still_carried) {
            EXPECT_EQ(cup->state_name(), kv::ObjectInHandSceneObject::in_hand_state());
            // The largest possible level keeps the carried picture in front of everything else in
            // the scene.
            EXPECT_EQ(cup->renderable()->deep_level(), std::numeric_limits<std::int32_t>::max());
            // Moving drags it along; the next press puts it down there.
            handler->mouse_move(40, 40, false);
            // The same centring again: 40 - 5 = 35.
            EXPECT_EQ(cup->renderable()->position().x, 35);
            events.clear();
            handler->on_lb_down(false);
            // The press that puts the cup down is told with no object, and it must not sound as a
            // miss although nothing was clicked.
            EXPECT_EQ(events, Lines{"lb_down none"});
            handler->on_lb_up(false);
            EXPECT_EQ(handler->object_in_hand(), nullptr);
            // The object's own position has to follow the picture, or the cup would be drawn in
            // one place and remembered in another.
            EXPECT_EQ(cup->rounded_position().x, 35);
        } else {
            // Not placed back: it stays where it was let go.
            EXPECT_EQ(cup->rounded_position().x, c.distance);
        }
        EXPECT_EQ(cup->state_name(), "normal");
        // The next case makes another object with the same name at the same place, so this one has
        // to leave the scene first.
        hall->remove_object(cup.get());
    }
}

TEST_F(Carrying, PutBackFliesHomeAndShowsTheObjectWhenItLands)
{
    const auto cup = carried(true);
    // Only what joins the scene from here on is of interest: the flight is looked for in this list
    // below.
    added.clear();
    drag(30);
    EXPECT_EQ(handler->object_in_hand(), nullptr);
    // The cup itself is home at once. What travels is a separate renderable, and the cup stays
    // hidden meanwhile so that it is not seen twice.
    EXPECT_EQ(cup->rounded_position().x, 0);
    const auto flight = handler->object_fly_back_renderable();
    ASSERT_NE(flight, nullptr);
    EXPECT_TRUE(std::any_of(added.begin(), added.end(), [&](const auto& entry) { return entry.renderable == flight; }));
    EXPECT_EQ(flight->target_point(), (talvo::math::Point2<int>{0, 0}));
    EXPECT_FALSE(cup->renderable()->is_visible());

    events.clear();
    // At most 12 steps of 0.05, or 0.6 in all, so a flight that never ends fails the check below
    // and does not hang the test.
    for (int step = 0; step < 12 && !flight->done(); ++step)
        flight->update(0.05f);
    EXPECT_TRUE(flight->done());
    // The list was cleared after the release, so the sound belongs to the flight's updates, and it
    // is played once however many steps there were.
    EXPECT_EQ(events, Lines{"sound object_in_hand_fly_back"});
    flight->remove();
    EXPECT_TRUE(cup->renderable()->is_visible());
    // The handler keeps its pointer to the flight until an update finds it finished.
    handler->on_update(0.0f);
    EXPECT_EQ(handler->object_fly_back_renderable(), nullptr);
}

TEST_F(Carrying, ConditionsThatFailKeepItInPlace)
{
    const auto cup = carried(true);
    // No mark named "absent" is given in this test, so the condition fails.
    set_value(path_of("cup") + "/can_take", "conditions", "have_marks_1");
    set_value(path_of("cup") + "/can_take/have_marks_1", "keys", "absent");
    // The first cup was made before the condition was written. It is replaced by a new one that
    // has the condition from the start, and both would otherwise lie at the same place.
    hall->remove_object(cup.get());
    const auto locked = add(std::make_shared<kv::ObjectInHandSceneObject>("cup", 3));
    const Lines seen = drag(30);
    EXPECT_EQ(handler->object_in_hand(), nullptr);
    EXPECT_EQ(locked->rounded_position().x, 0);
    // A press that cannot pick the object up is judged like any other press without effect: one
    // miss sound, and the drag moves nothing.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "sound miss_click"), 1);
}

// The engine's own exits, one at the top left.
class Exits : public InputHandler {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which builds the scene from these services. The cast to
        // SceneExitRectsHolder below relies on it.
        services.engine_exits = true;
        InputHandler::SetUp();
        // A fixed screen shape keeps the exit rectangles independent of the machine running the
        // test. The probe is shared by the class, so the old one is kept for TearDown.
        previous_probe_ = kv::SceneExitRectsHolder::set_screen_probe([] {
            return kv::SceneExitRectsHolder::ScreenShape{false, {0, 0}, 800};
        });
        const std::string exits = "root/scenes/hall/params/exit_rects";
        set_value(exits, "rects", "street");
        set_value(exits + "/street", "position", "0; 0");
        set_value(exits + "/street", "dimensions", "20; 20");
        set_value(exits + "/street", "exit_to_scene", "street_scene");
        set_value(exits + "/street", "cursor", "exit_left");
        // Attached last, when every value of the exit has been written to its node.
        static_cast<kv::SceneExitRectsHolder&>(hall->exit_rects()).attach(exits, "hall");
    }
    void TearDown() override
    {
        kv::SceneExitRectsHolder::set_screen_probe(previous_probe_);
        InputHandler::TearDown();
    }

private:
    kv::SceneExitRectsHolder::ScreenProbe previous_probe_;
};

TEST_F(Exits, APressOnAnExitChangesSceneAndIsNoMiss)
{
    // The door covers 0 to 10 and the exit 0 to 20, so the press at (5, 5) falls inside both and
    // shows which one wins.
    object("door", 1, 0, 0, true);
    events.clear();
    handler->mouse_move(5, 5, false);
    EXPECT_EQ(handler->hovered_exit(), "street");
    EXPECT_EQ(events, Lines{"cursor exit_left"});
    sent.clear();
    // The exit lies above the door: the door is not clicked.
    EXPECT_EQ(press_at(5, 5), Lines{"lb_down none"});
    // The change of scene is looked for after the scene's update, not straight after the press, so
    // the press can end first.
    hall->on_update(0.0f);
    EXPECT_EQ(sent, Lines{"change_scene:street_scene"});
    // Outside the exit and every object a press is a miss.
    EXPECT_EQ(press_at(25, 5), (Lines{"sound miss_click", "lb_down none"}));
}

// The exits' shine finds the hovered exit through the input handler among
// the scene's objects and its rectangle through the scene's exits.
TEST_F(Exits, TheShineReadsTheHoveredExitAndItsRectangleThroughTheirFaces)
{
    // Searches the scene by interface, with no use of the concrete handler type, and stops at the
    // first object that offers it. An exit that is not hovered reads as an empty name.
    std::shared_ptr<kv::HoveredExitFace> hovered;
    for (std::size_t i = 0; i < hall->object_count() && !hovered; ++i)
        hovered = std::dynamic_pointer_cast<kv::HoveredExitFace>(hall->object_at(i));
    ASSERT_NE(hovered, nullptr);
    EXPECT_EQ(hovered->hovered_exit(), "");
    handler->mouse_move(5, 5, false);
    EXPECT_EQ(hovered->hovered_exit(), "street");
    handler->mouse_move(25, 5, false);
    EXPECT_EQ(hovered->hovered_exit(), "");

    // The scene's exits are reached the same way through their interface. An unknown name gives an
    // empty rectangle and no failure, so a caller can ask without checking first.
    const auto* rects = dynamic_cast<const kv::ExitRectsFace*>(&hall->exit_rects());
    ASSERT_NE(rects, nullptr);
    EXPECT_EQ(rects->exit_rect("street"), (kv::Rect{0, 0, 20, 20}));
    EXPECT_EQ(rects->exit_rect("cellar"), kv::Rect{}) << "an exit the scene does not know";
}

// A mouse listener of the scene that cancels the presses it is told of
// through the scene's script methods.
class CancellingScript : public PlainObject, public kv::ScriptSceneObjectFace {
public:
    void on_mouse_move(const Kiln::IntPoint&) override {}
    // Runs while the handler is passing the press on to its listeners. That is the one time a
    // cancel counts; called outside it, the cancel is ignored.
    void on_lb_down(const Kiln::IntPoint&) override
    {
        if (cancel && script)
            script->cancel_input_event();
    }
    void on_lb_up(const Kiln::IntPoint&) override {}
    // Not owned: the source belongs to the fixture and is destroyed in TearDown, so no press may
    // reach the listener after that.
    kv::KelvaneSceneLuaSource* script = nullptr;
    bool cancel = true;
};

// The scene's own handler, reached by its scripts.
class SceneScripts : public InputHandler {
protected:
    void SetUp() override
    {
        // Asks for a scene with a handler of its own, and like the exits' flag it must be set
        // before the base SetUp builds the scene.
        services.engine_handler = true;
        InputHandler::SetUp();
        // The base fixture has added its own handler as usual. It is taken out and the pointer
        // moved to the scene's handler, since that is the one the scripts' calls arrive at.
        hall->remove_object(handler.get());
        handler = std::dynamic_pointer_cast<KelvaneSceneInputHandler>(hall->input_handler());
        script = std::make_unique<kv::KelvaneSceneLuaSource>(*hall);
    }
    void TearDown() override
    {
        // The source holds a reference to the scene, so it goes before the base fixture takes the
        // scene down.
        script.reset();
        InputHandler::TearDown();
    }
    std::unique_ptr<kv::KelvaneSceneLuaSource> script;
};

TEST_F(SceneScripts, ScriptsCancelPressesSetCursorsAndLockInput)
{
    // The cast in SetUp gives null if the scene has no handler of this type, and everything below
    // would then fail on a null pointer.
    ASSERT_NE(handler, nullptr);
    object("door", 1, 0, 0, true);
    handler->mouse_move(2, 2, false);
    EXPECT_EQ(script->cursor_position(), (talvo::math::Point2<int>{2, 2}));
    const kv::SceneInputLuaFace& input = *handler;
    ASSERT_NE(input.overed_object(), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<MaterialSceneObject>(input.overed_object())->name(), "door");

    // A listener that cancels: no click, no "lb_down", the release swallowed.
    auto listener = add(std::make_shared<CancellingScript>());
    // From here the listener can cancel. Until the pointer is set it does nothing.
    listener->script = script.get();
    events.clear();
    handler->on_lb_down(false);
    handler->on_lb_up(false);
    EXPECT_EQ(events, Lines{});
    // The same press at the same place now goes through, which shows that a cancel lasts for one
    // press and leaves no lock behind.
    listener->cancel = false;
    events.clear();
    handler->on_lb_down(false);
    EXPECT_EQ(events, (Lines{"click door", "lb_down door"}));
    handler->on_lb_up(false);

    // "set_cursor" is sent only when the name changes.
    events.clear();
    script->set_cursor("hand");
    script->set_cursor("hand");
    EXPECT_EQ(events, Lines{"cursor hand"});
}

TEST_F(SceneScripts, HandlersAreMadeFromTheirSavedNames)
{
    const struct {
        const char* name;
        // The first two names must lead to the same class: the handler is known under two
        // namespaces, and either may stand in saved data.
        const std::type_info& type;
    } cases[] = {
        {"class talvo::kelvane::KelvaneSceneInputHandler", typeid(KelvaneSceneInputHandler)},
        {"class talvo::kiln_game::kv_engine::KelvaneSceneInputHandler", typeid(KelvaneSceneInputHandler)},
        {"class talvo::kelvane::CameraInputHandler", typeid(kv::CameraInputHandler)},
        {"class talvo::kiln_game::ambrith_3::Ambrith3InputHandler", typeid(kv::Ambrith3InputHandler)},
    };
    for (const auto& c : cases) {
        talvo::AbstractFactory* factory = talvo::find_factory(c.name);
        ASSERT_NE(factory, nullptr) << c.name;
        void* made = factory->create_obj();
        // The factory hands out an untyped pointer, and only the factory can turn it into an
        // Object. destroy gets the untyped pointer back, since the two addresses need not be
        // equal.
        talvo::io::Object* object = factory->as_object(made);
        ASSERT_NE(object, nullptr) << c.name;
        // Compares the exact type made. A cast would not do, because it would also accept a
        // derived handler where the engine's own is expected.
        EXPECT_TRUE(typeid(*object) == c.type) << c.name;
        factory->destroy(made);
    }
}

} // namespace

namespace {

// A game that replaces the scene's input handler (shooting the bats) takes
// it out of the scene while the handler is still in the press that started
// the game: the press ends, and "lb_down" is still told.
TEST_F(InputHandler, APressWhoseClickTakesTheHandlerOutOfTheSceneStillEnds)
{
    object("starter", 1, 0, 0, true);
    logic::PacketActionRegistrator replace(&session.dispatcher());
    // Removes the handler in the middle of its own press. The fixture's shared pointer keeps it
    // alive, so what is tested is the handler working on without a scene.
    replace.add(actions::click_material_object, [this](const logic::BaseAction&) { hall->remove_object(handler.get()); });
    Lines pressed;
    ASSERT_NO_THROW(pressed = press_at(2, 2));
    // "lb_down" comes after the click, so it is sent when the handler has already left the scene,
    // and it must still name the object that was pressed.
    EXPECT_EQ(pressed, (Lines{"click starter", "lb_down starter"}));
    EXPECT_EQ(handler->scene(), nullptr);
}

} // namespace

} // namespace input_handler_test
