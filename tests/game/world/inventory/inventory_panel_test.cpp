// The inventory panel over a property fixture: places read from their nodes
// and hit tests by rectangle and by the panel picture's alpha, the leave
// delay, the entry under the cursor, the window of drawn slots with the
// pictures kept between frames, entries hidden while held or flying back,
// click actions deferred by one update, the item in hand used on a clicked
// entry, and the hand-over to a circles object.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/world/inventory/DialogFlyRenderable.h"
#include "game/world/scene/ItemsByType.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/world/panel_doubles.h"

namespace inventory_panel_test {

namespace {

using namespace invtest;

// Five places of 50 x 50, 60 pixels apart from (10, 10), on a panel of
// 400 x 70 at (100, 500).
std::string common_xml(const std::string& delay)
{
    // Nodes count from 1 and places from 0: slot_1 is place 0 at x = 10, and slot_5 is place 4 at
    // x = 10 + 60 * 4 = 250. The delay goes in as text, so each test can choose its own.
    std::string slots;
    for (int i = 1; i <= 5; ++i)
        slots += "<slot_" + std::to_string(i) + " position=\"" + std::to_string(10 + 60 * (i - 1)) +
                 "; 10\" dimensions=\"50; 50\"/>";
    return R"(<root><gui><interface><inventory position="100; 500" dimensions="400; 70" slots_count="5"
      deactivate_on_cursor_leave_delay=")" +
           delay + R"("><slots>)" + slots + R"(</slots></inventory></interface>
      <inventory_multi_slot><slots slot_names=""/></inventory_multi_slot></gui></root>)";
}

// The lamp's click packet has no delay and the box's has one of 2 s, which separates the two ways
// of scheduling. The lamp also has an any_click list and a list for use on the box. The number at
// the end of set_mark_1 belongs to the node; the packet's name is set_mark.
const char* const hall_xml = R"(<root><scenes><hall><objects>
  <lamp><states><normal click_actions="set_mark_1"><set_mark_1 name="lit"/></normal></states>
    <inventory_actions objects="box"><any_click actions="set_mark_1"><set_mark_1 name="clicked"/></any_click>
      <box actions="set_mark_1"><set_mark_1 name="used"/></box></inventory_actions></lamp>
  <box><states><normal click_actions="set_mark_1"><set_mark_1 name="later" action_delay="2"/></normal></states></box>
</objects></hall></scenes></root>)";

// Loads the hall and the common properties before each test and sends cursor events to a panel the
// test makes itself. The tables must be in place before that panel is built.
class InventoryPanelTest : public InventoryFixture {
protected:
    void SetUp() override
    {
        InventoryFixture::SetUp();
        level("hall", hall_xml);
        level(tables::common_property_manager_id, common_xml("0.5"));
    }

    // The position is set on the input first, because the event is given the input and a (0, 0)
    // pair, not the point. The result tells whether the panel took the move.
    talvo::kiln::EventProcessResult move(TestPanel& panel, Point2<int> to)
    {
        input.set_cursor_position(to);
        return panel.process_event(talvo::kiln::PositionEvent(&input, {0, 0}));
    }
    // Sends the press alone, without a move before it. The panel's idea of whether the cursor is
    // inside therefore stays as the last move left it, and tests that depend on it call move
    // first.
    talvo::kiln::EventProcessResult press(TestPanel& panel, Point2<int> at)
    {
        input.set_cursor_position(at);
        return panel.process_event(talvo::kiln::SelectPressEvent(&input));
    }
    // The screen point inside place i.
    static Point2<int> over_place(int i) { return {100 + 10 + 60 * i + 5, 500 + 15}; }

    talvo::kiln::Input input;
    Resources resources;
};

TEST_F(InventoryPanelTest, PlacesComeFromTheirNodesAndAnyIndexNamesOne)
{
    // The panel receives a raw pointer to the world's inventory. Declaring the world first makes
    // it outlive the panel, and the other tests keep this order.
    PanelWorld world;
    TestPanel panel(world.inventory.get());
    EXPECT_EQ(panel.position(), (Point2<int>{100, 500}));
    EXPECT_EQ(panel.dimensions(), (Dimensions2<int>{400, 70}));
    ASSERT_EQ(panel.places_count(), 5);
    // 7 mod 5 is place 2, at x = 10 + 60 * 2 = 130.
    EXPECT_EQ(panel.place_position(7), (Point2<int>{130, 10})) << "index mod places count";
    EXPECT_EQ(panel.place_dimensions(4), (Dimensions2<int>{50, 50}));
    EXPECT_FLOAT_EQ(panel.deactivate_delay(), 0.5f);

    struct Case {
        Point2<int> point;
        int first_visible;
        int slot;
    };
    // Points are relative to the panel, and the answer is the place plus the first visible slot:
    // (135, 20) lies in place 2, and 2 + 4 = 6. A place includes its left edge and excludes its
    // right one, so x = 59 is still in place 0 and x = 60 is not; likewise 299 and 300 for place
    // 4.
    const Case cases[] = {
        {{135, 20}, 4, 6}, {{10, 10}, 0, 0},  {{59, 59}, 0, 0},  {{60, 10}, 0, -1}, // gap between places
        {{5, 5}, 0, -1},   {{250, 10}, 2, 6}, {{299, 59}, 0, 4}, {{300, 10}, 0, -1},
    };
    for (const Case& c : cases) {
        world.inventory->set_first_visible_slot(c.first_visible);
        EXPECT_EQ(panel.place_at(c.point), c.slot) << c.point.x << "," << c.point.y;
    }

    edit(tables::common_property_manager_id, "root/gui/interface/inventory/slots/slot_3", "position", "20; 30");
    EXPECT_EQ(panel.place_position(2), (Point2<int>{20, 30})) << "a place follows its node";

    // Without places every query answers (0, 0) and no point is a slot.
    edit(tables::common_property_manager_id, "root/gui/interface/inventory", "slots_count", "0");
    // The index is taken modulo the number of places, so a count of 0 has to be handled before
    // that division.
    EXPECT_EQ(panel.places_count(), 0);
    EXPECT_EQ(panel.place_position(3), (Point2<int>{0, 0}));
    EXPECT_EQ(panel.place_dimensions(3), (Dimensions2<int>{0, 0}));
    EXPECT_EQ(panel.place_at({15, 15}), -1);
    edit(tables::common_property_manager_id, "root/gui/interface/inventory", "slots_count", "-3");
    EXPECT_EQ(panel.places_count(), 0) << "a negative count makes no places";
}

TEST_F(InventoryPanelTest, LeavingClosesAfterTheDelayAndComingBackCancelsIt)
{
    struct Case {
        const char* what;
        const char* delay;
        std::vector<std::string> steps; // "in", "out", "tick" (0.25 s)
        std::vector<std::string> actions;
    };
    // A tick is 0.25 s, so a delay of 0.5 s needs two after the cursor has left. One tick sends
    // nothing, and the third of the second case shows that the closing is sent once. Coming back
    // after one tick drops the remaining 0.25 s, so the two later ticks close nothing; the second
    // set_cursor comes from entering again.
    const Case cases[] = {
        {"closes when the delay has run out", "0.5", {"in", "out", "tick"}, {"set_cursor normal"}},
        {"closes on the update that ends the delay",
         "0.5",
         {"in", "out", "tick", "tick", "tick"},
         {"set_cursor normal", "deactivate_inventory"}},
        {"coming back cancels",
         "0.5",
         {"in", "out", "tick", "in", "tick", "tick"},
         {"set_cursor normal", "set_cursor normal"}},
        {"moves inside send nothing more", "0.5", {"in", "in", "in"}, {"set_cursor normal"}},
        {"without a delay at once", "0", {"in", "out"}, {"set_cursor normal", "deactivate_inventory"}},
        {"leaving without having entered sends nothing", "0", {"out", "tick"}, {}},
    };
    for (const Case& c : cases) {
        // The common level is loaded again for each case because the delay is part of it, and the
        // panel is made afterwards.
        level(tables::common_property_manager_id, common_xml(c.delay));
        PanelWorld world;
        TestPanel panel(world.inventory.get());
        for (const std::string& step : c.steps) {
            if (step == "tick") {
                panel.on_update(0.25f);
                continue;
            }
            const bool in = step == "in";
            // The panel covers x from 100 to 500 and y from 500 to 570: (150, 520) is inside and
            // must be handled, (50, 50) is outside and must be passed on.
            EXPECT_EQ(move(panel, in ? Point2<int>{150, 520} : Point2<int>{50, 50}).get(), in) << c.what;
        }
        EXPECT_EQ(world.actions_log, c.actions) << c.what;
    }
}

// The pointer jumps from outside the panel onto one of the panel's own
// buttons (the product's padlock), which takes the move: a hold released
// there leaves the panel open, and the pointer leaving the button for the
// scene closes it after the delay. A move taken by a control outside the
// panel does not put the cursor on it: the panel closes when the hold ends
// and the leave sends nothing more.
TEST_F(InventoryPanelTest, AMoveOntoThePanelsOwnButtonKeepsItOpenWhenAHoldEnds)
{
    // Both cases send the same events and differ in who took the last move. The state is read
    // right after the hold is released, and on_leave lists what the later leave logs.
    struct Case {
        const char* what;
        bool own;
        kv::InventoryShowController::State after;
        std::vector<std::string> on_leave;
    };
    const Case cases[] = {
        {"onto the panel's button", true, kv::InventoryShowController::opening, {"deactivate_inventory"}},
        {"onto another control", false, kv::InventoryShowController::closing, {}},
    };
    for (const Case& c : cases) {
        PanelWorld world;
        TestPanel panel(world.inventory.get());
        talvo::kiln::Control button;
        // The button is a local whose address the panel holds. It is destroyed before the panel,
        // so it is detached at the end of each round.
        panel.add_control(&button);
        talvo::kiln::Control other;
        kv::KVInventoryShowController controller(&panel);
        // Entering, leaving and letting the delay run out gives a known start: the cursor counts
        // as outside and no closing is pending. What this logs is cleared further down.
        move(panel, {150, 520});
        move(panel, {50, 50});
        panel.on_update(0.5f); // the leave's delay runs out

        input.set_cursor_position({450, 520});
        talvo::kiln::PositionEvent taken(&input, {0, 0});
        // The point lies inside the panel's rectangle in both cases, so position alone can't tell
        // them apart. The panel has to look at which control handled the event, and it returns
        // false either way because the move is already taken.
        taken.set_handled_by(c.own ? &button : &other);
        EXPECT_FALSE(panel.process_event(taken).get()) << c.what;
        // Opening and releasing imitates a hold that ends. The controller keeps opening if the
        // panel believes the cursor is on it and turns to closing otherwise.
        controller.open(1, 0.0f);
        controller.release();
        EXPECT_EQ(controller.state(), c.after) << c.what;

        world.actions_log.clear();
        move(panel, {50, 50});
        // Two updates of 0.25 s make up the fixture's delay of 0.5 s. In the second case the
        // cursor was not counted as inside, so there is no leave to time.
        panel.on_update(0.25f);
        panel.on_update(0.25f);
        EXPECT_EQ(world.actions_log, c.on_leave) << c.what << ": the pointer leaves";
        button.detach();
    }
}

TEST_F(InventoryPanelTest, TransparentPixelsOfThePanelPictureAreNotThePanel)
{
    // The left half of the picture is fully transparent.
    std::vector<std::uint32_t> pixels(400 * 70);
    // Alpha is the top byte: 0x00FFFFFF is fully transparent and 0x01FFFFFF has the smallest alpha
    // that is not zero, which pins the threshold. Colour is white on both sides, so a test on
    // colour would not separate them.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 400; ++x)
            pixels[static_cast<std::size_t>(y) * 400 + x] = x < 200 ? 0x00FFFFFFu : 0x01FFFFFFu;
    auto picture = std::make_shared<Kiln::MemoryImage>();
    picture->SetBits(pixels.data(), 400, 70);
    resources.images["interface/inventory"] = picture;

    PanelWorld world;
    TestPanel panel(world.inventory.get());
    EXPECT_TRUE(move(panel, {150, 520}).get()) << "before the picture is loaded the rectangle counts";
    // The panel loads its picture while drawing a frame. The same point (150, 520), which is x =
    // 50 in the picture, is taken before this call and refused after it.
    panel.frame();
    ASSERT_EQ(panel.panel_image(), picture);
    EXPECT_FALSE(move(panel, {150, 520}).get());
    EXPECT_FALSE(panel.is_cursor_inside());
    // x = 350 on the screen is 250 in the picture, in the half with alpha 1.
    EXPECT_TRUE(move(panel, {350, 520}).get()) << "an alpha of 1 is the panel";
    EXPECT_FALSE(move(panel, {550, 520}).get()) << "outside the rectangle";
}

TEST_F(InventoryPanelTest, TheEntryUnderTheCursorIsReportedWhenItChanges)
{
    PanelWorld world;
    world.add("lamp");
    world.add("box");
    TestPanel panel(world.inventory.get());
    for (const Point2<int>& p :
         {over_place(0), over_place(0), over_place(1), over_place(4), Point2<int>{50, 50}, Point2<int>{40, 40}})
        move(panel, p);
    // Six moves give four reports. Staying on place 0 adds none. "(none)" comes once for place 4,
    // which holds no entry, and once for leaving the places; the last move, outside as before,
    // adds nothing.
    EXPECT_EQ(panel.hovered, (std::vector<std::string>{"lamp", "box", "(none)", "(none)"}));
    EXPECT_EQ(panel.hovered_index(), -1);
}

TEST_F(InventoryPanelTest, TheShownSlotsAreDrawnInTheirPlacesAndTheirPicturesKept)
{
    struct Case {
        int slots;
        int first;
        std::vector<std::string> drawn;
    };
    // Each string is the entry, its position in the panel and its size. The window starts at the
    // first visible slot and ends at the fifth place or the last entry, whichever comes first:
    // from 6 of 9 three remain, from 2 of 9 five fit. A start at or past the end draws nothing.
    const Case cases[] = {
        {3, 0, {"s0@10,10 50x50", "s1@70,10 50x50", "s2@130,10 50x50"}},
        {9, 6, {"s6@10,10 50x50", "s7@70,10 50x50", "s8@130,10 50x50"}},
        {9, 2, {"s2@10,10 50x50", "s3@70,10 50x50", "s4@130,10 50x50", "s5@190,10 50x50", "s6@250,10 50x50"}},
        {3, 3, {}},
        {3, 7, {}},
    };
    for (const Case& c : cases) {
        PanelWorld world;
        for (int i = 0; i < c.slots; ++i)
            world.add("s" + std::to_string(i));
        world.inventory->set_first_visible_slot(c.first);
        TestPanel panel(world.inventory.get());
        EXPECT_EQ(panel.frame(), c.drawn) << c.slots << " from " << c.first;
        // The counter is read after the first frame, so the second frame must draw the same list
        // without making a picture.
        const int made = panel.made;
        EXPECT_EQ(panel.frame(), c.drawn);
        EXPECT_EQ(panel.made, made) << "the pictures are kept between frames";
        EXPECT_EQ(panel.renderables().size(), c.drawn.size());
    }

    PanelWorld world;
    for (int i = 0; i < 7; ++i)
        world.add("s" + std::to_string(i));
    TestPanel panel(world.inventory.get());
    world.inventory->set_first_visible_slot(0);
    panel.frame();
    // The first frame made five pictures, s0 to s4. Now s2 to s6 are shown, so s5 and s6 bring the
    // count to 7. Scrolling back needs s0 and s1 again, which were dropped when they left the
    // window: 9.
    world.inventory->set_first_visible_slot(2);
    EXPECT_EQ(panel.frame().front(), "s2@10,10 50x50");
    EXPECT_EQ(panel.made, 7) << "scrolling makes pictures only for the entries that appear";
    world.inventory->set_first_visible_slot(0);
    panel.frame();
    EXPECT_EQ(panel.made, 9) << "an entry scrolled away and back gets a new picture";

    // Editing the multi slots makes every picture again after the next update.
    edit(tables::common_property_manager_id, "root/gui/inventory_multi_slot/slots", "slot_names", " s1 ;s3;");
    // Names are split at semicolons and trimmed, so " s1 " is stored as "s1" and the untrimmed
    // form is not found. The new list can be queried right after the edit, while the pictures wait
    // for the next update.
    EXPECT_TRUE(panel.is_multi_slot("s1"));
    EXPECT_TRUE(panel.is_multi_slot("s3"));
    EXPECT_FALSE(panel.is_multi_slot(" s1 "));
    panel.frame();
    EXPECT_EQ(panel.made, 9) << "not before the update";
    panel.on_update(0.01f);
    panel.frame();
    // All five shown pictures are made again: 9 + 5 = 14.
    EXPECT_EQ(panel.made, 14);
}

TEST_F(InventoryPanelTest, AnEntryHeldOrFlyingBackIsNotDrawnInItsSlot)
{
    PanelWorld world;
    auto lamp = world.add("lamp");
    auto box = world.add("box");
    auto hand = std::make_shared<Hand>();
    // The hand takes part through the scene: the panel is given nothing but the inventory.
    world.scene->push_back_object(hand);
    TestPanel panel(world.inventory.get());

    struct Case {
        const char* what;
        std::shared_ptr<kv::InventorySlotGameObjectFace> held;
        std::shared_ptr<kv::InventorySlotGameObjectFace> flying;
        std::vector<std::string> drawn;
    };
    const std::string l = "lamp@10,10 50x50";
    const std::string b = "box@70,10 50x50";
    // An entry is hidden when the hand names it as held or flying and names no other entry in the
    // remaining role. With the lamp held and the box flying the two disagree, so both are drawn.
    const Case cases[] = {
        {"nothing in hand", nullptr, nullptr, {l, b}},
        {"held", lamp, nullptr, {b}},
        {"flying back", nullptr, box, {l}},
        {"held and flying back", box, box, {l}},
        {"one held, another flying: neither is both", lamp, box, {l, b}},
    };
    for (const Case& c : cases) {
        hand->held = c.held;
        hand->flying = c.flying;
        EXPECT_EQ(panel.frame(), c.drawn) << c.what;
        EXPECT_EQ(panel.renderables().size(), 2u) << c.what << ": hidden pictures are kept";
    }
}

TEST_F(InventoryPanelTest, ClickActionsRunFromTheScenesNextUpdate)
{
    PanelWorld world;
    auto lamp = world.add("lamp");
    world.add("box");
    TestPanel panel(world.inventory.get());
    // Entering the panel logs set_cursor once. The log is compared with exactly that after the
    // press, so an action run during the click would show up.
    move(panel, over_place(0));

    EXPECT_TRUE(press(panel, over_place(0)).get());
    EXPECT_EQ(world.actions_log, (std::vector<std::string>{"set_cursor normal"})) << "nothing runs during the click";
    ASSERT_EQ(world.scene->delayed.size(), 1u);
    // The packet has no delay of its own, so it is queued with -1 instead of 0. That value is also
    // written into the queued packet as "-1.00".
    EXPECT_FLOAT_EQ(world.scene->delays[0], -1.0f);
    EXPECT_EQ(world.scene->delayed[0].name(), "set_mark");
    std::string text;
    EXPECT_TRUE(world.scene->delayed[0].get_string("action_delay", text));
    EXPECT_EQ(text, "-1.00");
    // The change has to go into a copy: the entry's own packet still reads 0.00, so a later click
    // starts from the same data.
    lamp->click_actions().front()->get_string("action_delay", text);
    EXPECT_EQ(text, "0.00") << "the entry's packet is untouched";

    press(panel, over_place(1));
    ASSERT_EQ(world.scene->delayed.size(), 2u);
    EXPECT_FLOAT_EQ(world.scene->delays[1], 2.0f) << "a delay of 2 runs two seconds later";

    // Past the last slot and outside the places nothing happens; the
    // handled flag follows the last cursor move.
    EXPECT_TRUE(press(panel, over_place(3)).get());
    // This move puts the cursor outside, which turns the result of the next press to false. The
    // earlier press over empty place 3 returned true because the last move had been inside.
    // Neither press adds to the two queued packets.
    move(panel, {50, 50});
    EXPECT_FALSE(press(panel, {50, 50}).get());
    EXPECT_EQ(world.scene->delayed.size(), 2u);
}

TEST_F(InventoryPanelTest, TheItemInHandIsUsedOnAClickedEntryAndDroppedWithItsFlyBack)
{
    struct Case {
        const char* what;
        int place;
        std::vector<std::string> hand;
        std::vector<std::string> actions;
    };
    // The lamp is in hand throughout, and the hand is emptied in every case. Clicking the lamp's
    // own slot runs its any_click list and no use. Clicking the box uses the lamp on it, and the
    // box has no any_click list to log. The coins give neither line.
    const Case cases[] = {
        {"its own slot runs only its any_click list",
         0,
         {"drop, fly back"},
         {"custom set_mark:clicked", "set_cursor normal"}},
        {"another item's slot uses it on that item's object",
         1,
         {"use lamp on box", "drop, fly back"},
         {"set_cursor normal"}},
        {"an items-by-type entry is neither used nor run", 2, {"drop, fly back"}, {"set_cursor normal"}},
    };
    for (const Case& c : cases) {
        PanelWorld world;
        auto lamp = world.add("lamp");
        world.add("box");
        // Added after the lamp and the box, so this entry is slot 2, under the third place.
        world.inventory->add_item(
            std::make_shared<kv::InventoryItemsByTypeGameObject>("hall", std::make_shared<kv::ItemsByType>("coins", 5, 0)));
        auto hand = std::make_shared<Hand>();
        hand->held = lamp;
        world.scene->push_back_object(hand);
        TestPanel panel(world.inventory.get());
        press(panel, over_place(c.place));
        EXPECT_EQ(hand->log, c.hand) << c.what;
        EXPECT_EQ(world.actions_log, c.actions) << c.what;
        EXPECT_TRUE(world.scene->delayed.empty()) << c.what << ": no click actions";
    }
}

TEST_F(InventoryPanelTest, AClickedItemGoesToTheFirstEnabledCirclesObjectThatWantsIt)
{
    // The two lists are the expected logs of the disabled object and of the enabled one behind it
    // in the scene.
    struct Case {
        const char* what;
        bool draw_first;
        std::vector<std::string> first;
        std::vector<std::string> second;
        bool taken;
    };
    const Case cases[] = {
        {"not drawn yet: put at once", false, {}, {"open", "put lamp"}, true},
        {"drawn: flies with its picture", true, {}, {"open", "fly lamp"}, true},
    };
    for (const Case& c : cases) {
        PanelWorld world;
        world.add("lamp");
        // Both objects want the lamp, and the disabled one stands first, so the panel must skip it
        // by its state and go on searching.
        auto off = std::make_shared<Circles>(false, std::set<std::string>{"lamp"});
        auto on = std::make_shared<Circles>(true, std::set<std::string>{"lamp"});
        world.scene->push_back_object(off);
        world.scene->push_back_object(on);
        TestPanel panel(world.inventory.get());
        // A frame gives the entry a picture, and the panel then hands over a flight. Without one
        // there is nothing to fly, and the item is put directly.
        if (c.draw_first)
            panel.frame();
        press(panel, over_place(0));
        EXPECT_EQ(off->log, c.first) << c.what;
        EXPECT_EQ(on->log, c.second) << c.what;
        // The item is queued for removal rather than taken out of the inventory during the click.
        ASSERT_EQ(world.inventory->pending_game_removals().size(), 1u) << c.what;
        EXPECT_EQ(world.inventory->pending_game_removals().front()->name(), "lamp");
        EXPECT_TRUE(world.scene->delayed.empty()) << c.what << ": the click actions do not run";
        if (c.draw_first) {
            ASSERT_NE(on->image, nullptr);
            // The flying picture has the size of the place, 50 x 50, and starts at the panel's
            // position plus the place's: (100 + 10, 500 + 10).
            EXPECT_EQ(on->image->GetWidth(), 50);
            EXPECT_EQ(on->image->GetHeight(), 50);
            EXPECT_EQ(on->start, (Point2<int>{110, 510}));
            // To fill the flying picture the entry's renderable is drawn at the origin of a new
            // image. Its position must then be put back to (10, 10), or the next use of it would
            // appear in the panel's corner.
            EXPECT_EQ(panel.drawn.back(), "lamp@0,0 50x50") << "drawn into the picture at (0, 0)";
            EXPECT_EQ(panel.renderables().begin()->second->position(), (Point2<float>{10.0f, 10.0f}));
        }
    }

    // Nobody wants it: the click actions run.
    PanelWorld world;
    world.add("lamp");
    auto other = std::make_shared<Circles>(true, std::set<std::string>{"box"});
    // This object is open and enabled but wants the box, so being open is not enough to receive
    // the lamp.
    other->opened = true;
    world.scene->push_back_object(other);
    TestPanel panel(world.inventory.get());
    press(panel, over_place(0));
    EXPECT_TRUE(other->log.empty());
    EXPECT_EQ(world.scene->delayed.size(), 1u);
    // Since nobody took the lamp, it stays in the inventory and its click packet is queued as
    // usual.
    EXPECT_TRUE(world.inventory->pending_game_removals().empty());
}

} // namespace

namespace {

using namespace invtest;

class InventoryMakesPanelTest : public InventoryFixture {};

TEST_F(InventoryMakesPanelTest, TheInventoryMakesThePanelAndTheDialogFlight)
{
    // This fixture loads no tables of its own, so the common level comes first: the panel made on
    // attaching reads its places from it.
    level(tables::common_property_manager_id, common_xml("0"));
    Resources resources;
    HeldSession session;
    auto game = std::make_shared<GameDouble>();
    auto inventory = std::make_shared<kv::InventoryGameObject>();
    game->add_game_object(inventory);
    session.attach_game(game, false);
    // The checks below go through this pointer, so the test stops here if attaching the game made
    // no panel.
    ASSERT_NE(inventory->control(), nullptr);
    EXPECT_EQ(inventory->control()->places_count(), 5);
    EXPECT_EQ(inventory->control()->inventory(), inventory.get());
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(10, 10);
    auto flight = inventory->create_dialog_flight(image, {1, 2}, inventory->control(), 0);
    // The flight is returned through a more general pointer; the cast checks that the object
    // behind it is the dialog flight.
    EXPECT_NE(dynamic_cast<kv::FlyFromInventoryItemDialogRenderable*>(flight.get()), nullptr);
    session.detach_game();
}

} // namespace

} // namespace inventory_panel_test
