// The inventory panel's show controller: counted requests, release timers,
// the slide to the open and the closed position with its growing speed, and
// requests that never go below zero.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/game/world/inventory_fixture.h"

namespace show_controller_test {

namespace {

using namespace invtest;
using State = kv::InventoryShowController::State;

// A panel of four places at (100, 500), 400 x 70, over an inventory of
// the given number of slots.
struct Rig {
    // The controller is built last because it takes its closed base from the panel's place and
    // height at that moment: 500 + 70 = 570. Moving the panel afterwards changes where a slide
    // starts, not where it ends.
    explicit Rig(int slots = 0, int places = 4)
    {
        for (int i = 0; i < slots; ++i)
            inventory.add_item(std::make_shared<kv::InventoryItemsByTypeGameObject>(
                "hall", std::make_shared<kv::ItemsByType>("type" + std::to_string(i), 1, 0)));
        panel.set_dimensions({400, 70});
        panel.set_position({100, 500});
        panel.make_places(places);
        for (int i = 0; i < places; ++i)
            panel.places[static_cast<std::size_t>(i)].position.y = 200 + 10 * i;
        controller = std::make_unique<kv::KVInventoryShowController>(&panel);
    }
    // Updates in steps of 0.01 s until the slide ends (at most 10 s).
    void settle()
    {
        for (int i = 0; i < 1000 && slide(); ++i)
            controller->update(0.01f);
    }
    bool slide() const { return controller->state() == State::opening || controller->state() == State::closing; }

    // The panel points to the inventory and the controller to the panel, so this order of members
    // must stay.
    kv::InventoryGameObject inventory;
    Panel panel{&inventory};
    std::unique_ptr<kv::KVInventoryShowController> controller;
};

class ShowControllerTest : public InventoryFixture {};

// A new controller is not at rest: it first slides to its closed position, one pixel above where
// the panel was put, 500 - 1 = 499. Tests that need a resting panel call settle() first.
TEST_F(ShowControllerTest, ItStartsClosingToOnePixelAboveItsPlace)
{
    Rig rig;
    EXPECT_EQ(rig.controller->closed_base(), 570);
    EXPECT_EQ(rig.controller->state(), State::closing);
    EXPECT_EQ(rig.controller->speed(), 0.0f);
    rig.settle();
    EXPECT_EQ(rig.controller->state(), State::closed);
    EXPECT_EQ(rig.panel.position(), (Point2<int>{100, 499}));
}

// The open y is the closed base minus the y of the last requested place: two places use place 1,
// so 570 - 210 = 360. Counts beyond the places wrap around, so six means index 5, and 5 modulo 4
// is 1. A smaller count still adds a request but does not lower the shown count.
TEST_F(ShowControllerTest, OpenSlidesToThePlaceCountsPositionAndNeverShrinks)
{
    struct Case {
        const char* what;
        std::vector<unsigned> opens;
        unsigned shown;
        int y; // the panel's y once settled
    };
    const Case cases[] = {
        {"two places", {2}, 2, 570 - 210},
        {"four places", {4}, 4, 570 - 230},
        {"two after four does not move it", {4, 2}, 4, 570 - 230},
        {"six after four: place 5 is place 1", {4, 6}, 6, 570 - 210},
        {"count 0 asks for the last place", {0}, 0, 499},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.settle();
        for (unsigned count : c.opens) {
            rig.controller->open(count, 0.0f);
            // Settling after each open makes the next one start from an open panel, not from one
            // that is still sliding.
            rig.settle();
        }
        EXPECT_EQ(rig.controller->shown_count(), c.shown) << c.what;
        EXPECT_EQ(rig.panel.position(), (Point2<int>{100, c.y})) << c.what;
        EXPECT_EQ(rig.controller->requests(), static_cast<int>(c.opens.size())) << c.what;
    }
}

// Two opens need two releases. The cursor matters only at the last one: it keeps the panel open
// with no request left, until deactivate() closes it.
TEST_F(ShowControllerTest, RequestsAreCountedAndTheLastReleaseClosesUnlessTheCursorIsOver)
{
    for (const bool cursor : {false, true}) {
        Rig rig;
        rig.controller->open(3, 0.0f);
        rig.controller->open(3, 0.0f);
        rig.settle();
        rig.panel.cursor_inside = cursor;
        rig.controller->release();
        EXPECT_EQ(rig.controller->state(), State::open_state) << cursor;
        rig.controller->release();
        EXPECT_FALSE(rig.controller->is_requested());
        EXPECT_EQ(rig.controller->state(), cursor ? State::open_state : State::closing) << cursor;
        rig.controller->deactivate();
        EXPECT_EQ(rig.controller->state(), State::closing) << "nothing holds it";
        EXPECT_EQ(rig.controller->shown_count(), 0u);
    }
}

// The count stops at zero. If the two early releases were stored as -2, the open would only raise
// it to -1 and the panel would not count as requested.
TEST_F(ShowControllerTest, AReleaseWithoutARequestIsIgnored)
{
    Rig rig;
    rig.controller->release();
    rig.controller->release();
    EXPECT_EQ(rig.controller->requests(), 0);
    rig.controller->open(1, 0.0f);
    EXPECT_TRUE(rig.controller->is_requested()) << "one open is one request, whatever came before";
    rig.controller->deactivate();
    EXPECT_EQ(rig.controller->state(), State::opening) << "a requested panel stays";
}

TEST_F(ShowControllerTest, TimersReleaseTheirRequestsWhenTheyRunOut)
{
    Rig rig;
    // Only a positive time starts a timer; with 0 or a negative time the request stays until it is
    // released by hand.
    rig.controller->open(2, 1.5f);
    rig.controller->open(2, 0.0f);
    rig.controller->open(2, -1.0f);
    EXPECT_EQ(rig.controller->release_timers().size(), 1u);
    for (int i = 0; i < 14; ++i)
        rig.controller->update(0.1f);
    EXPECT_EQ(rig.controller->requests(), 3);
    // Fourteen steps make 1.4 s, and 0.11 brings the sum to 1.51, past 1.5 whatever the rounding
    // of the steps. Just one of the three requests ends.
    rig.controller->update(0.11f);
    EXPECT_EQ(rig.controller->requests(), 2);
    EXPECT_TRUE(rig.controller->release_timers().empty());
}

// The count is the smaller of slots and places, but at least 1: 9 slots on 4 places give 4, and an
// empty inventory or a panel without places gives 1. As no request is made, deactivate() can close
// it at once.
TEST_F(ShowControllerTest, ActivateOpensForTheShownSlotsWithoutARequest)
{
    struct Case {
        int slots;
        int places;
        unsigned shown;
    };
    for (const Case& c : {Case{0, 4, 1}, Case{2, 4, 2}, Case{9, 4, 4}, Case{3, 0, 1}}) {
        Rig rig(c.slots, c.places);
        rig.controller->activate();
        EXPECT_EQ(rig.controller->shown_count(), c.shown) << c.slots << " slots, " << c.places << " places";
        EXPECT_FALSE(rig.controller->is_requested());
        rig.controller->deactivate();
        EXPECT_EQ(rig.controller->state(), State::closing);
    }
}

TEST_F(ShowControllerTest, TheSpeedGrowsBy150Every32Milliseconds)
{
    Rig rig;
    // From 5000 to the target 570 - 200 = 370 are 4630 pixels. Ten steps at no more than 2000
    // pixels per second cover at most 640, so the slide cannot end during the measurement.
    rig.panel.set_position({100, 5000}); // a long way to go
    rig.controller->open(1, 0.0f);
    EXPECT_EQ(rig.controller->speed(), 500.0f);
    for (int i = 0; i < 10; ++i)
        rig.controller->update(0.032f);
    // An opening slide starts at 500, and ten steps of 32 ms add 10 * 150. The tolerance covers
    // the rounding of the summed steps.
    EXPECT_NEAR(rig.controller->speed(), 2000.0f, 0.01f);
    EXPECT_EQ(rig.controller->state(), State::opening);

    // The order matters: deactivate() has no effect while the request stands, and the release then
    // starts the closing slide, whose speed begins again at 0.
    rig.controller->deactivate();
    rig.controller->release(); // the closing slide starts only without requests
    EXPECT_EQ(rig.controller->state(), State::closing);
    EXPECT_EQ(rig.controller->speed(), 0.0f);
}

// With no place to measure from, the opened position falls back to the closed one. The state still
// becomes open, so open and closed differ here by state and not by position.
TEST_F(ShowControllerTest, APanelWithoutPlacesOpensToItsClosedPosition)
{
    Rig rig(2, 0);
    EXPECT_EQ(rig.controller->opened_position(1), (Point2<int>{100, 499}));
    rig.controller->open(1, 0.0f);
    rig.settle();
    EXPECT_EQ(rig.panel.position(), (Point2<int>{100, 499}));
    EXPECT_EQ(rig.controller->state(), State::open_state);
}

} // namespace

namespace {

// This controller adds the configured offset to the panel's original position: (100, 500) plus
// (10, -80) is (110, 420), for any count. After the edit the same controller answers (100, 400),
// so the offset must not be stored once at construction.
TEST_F(ShowControllerTest, TheAmbrith3ControllerOpensByTheConfiguredOffsetAndFollowsItsEdits)
{
    level(tables::common_property_manager_id,
          R"(<root><gui><interface><inventory opened_offset="10; -80"/></interface></gui></root>)");
    kv::InventoryGameObject inventory;
    Panel panel(&inventory);
    panel.set_dimensions({400, 70});
    panel.set_position({100, 500});
    panel.make_places(4);
    kv::Ambrith3InventoryShowController controller(&panel);
    EXPECT_EQ(kv::inventory_panel_path(), "root/gui/interface/inventory");
    EXPECT_EQ(controller.opened_position(1), (Point2<int>{110, 420}));
    EXPECT_EQ(controller.opened_position(4), (Point2<int>{110, 420})) << "the count does not matter";
    edit(tables::common_property_manager_id, "root/gui/interface/inventory", "opened_offset", "0; -100");
    EXPECT_EQ(controller.opened_position(1), (Point2<int>{100, 400}));
    controller.open(2, 0.0f);
    for (int i = 0; i < 300 && controller.state() != State::open_state; ++i)
        controller.update(0.01f);
    EXPECT_EQ(panel.position(), (Point2<int>{100, 400}));
}

// No offset is configured here and the panel has no places, so the result comes from the default
// alone: 500 - 100 = 400.
TEST_F(ShowControllerTest, TheAmbrith3OffsetDefaultsTo100PixelsUp)
{
    kv::InventoryGameObject inventory;
    Panel panel(&inventory);
    panel.set_dimensions({400, 70});
    panel.set_position({100, 500});
    kv::Ambrith3InventoryShowController controller(&panel);
    EXPECT_EQ(controller.opened_offset(), (Point2<int>{0, -100}));
    EXPECT_EQ(controller.opened_position(3), (Point2<int>{100, 400}));
}

} // namespace

} // namespace show_controller_test
