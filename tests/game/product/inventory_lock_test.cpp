// The product's inventory panel: the lock button keeps the panel open, the
// lock lives in the inventory, and a locked panel counts the cursor over it
// only over a slot that holds an item and keeps the last cursor elsewhere.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/gui/buttons/ButtonWithSpots.h"
#include "game/product/ProductGame.h"
#include "game/product/ProductScreens.h"
#include "game/world/inventory/InventoryShowController.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/world/inventory_fixture.h"

namespace inventory_lock_test {

namespace {

using namespace invtest;
namespace ov = talvo::kiln_game::orvelle;

// The panel at (100, 500), 400 x 70, with five places 60 pixels apart from
// (10, 10); the lock button at (350, 10) in it.
const char* const panel_xml = R"(<root><gui><interface><inventory position="100; 500" dimensions="400; 70"
    slots_count="5" inside_by_rect="true">
    <slots><slot_1 position="10; 10" dimensions="50; 50"/><slot_2 position="70; 10" dimensions="50; 50"/>
      <slot_3 position="130; 10" dimensions="50; 50"/><slot_4 position="190; 10" dimensions="50; 50"/>
      <slot_5 position="250; 10" dimensions="50; 50"/></slots>
    <lock position="350; 10" dimensions="40; 40"/>
  </inventory></interface></gui></root>)";

class LockWorld {
public:
    LockWorld()
    {
        game->add_game_object(inventory);
        listeners.add(actions::set_cursor, [this](const logic::BaseAction& action) {
            log.push_back(static_cast<const logic::SetCursorAction&>(action).cursor);
        });
        session.attach_game(game, false);
    }
    ~LockWorld() { session.detach_game(); }

    void add(const std::string& name)
    {
        auto owner = std::make_shared<ActionListScene>("hall");
        auto object = std::make_shared<ItemObject>(name, name);
        owner->push_back_object(object);
        auto made = std::make_shared<kv::InventoryItemGameObject>(object);
        owner->remove_object(object.get());
        inventory->add_item(made);
    }

    HeldSession session;
    std::shared_ptr<GameDouble> game = std::make_shared<GameDouble>();
    std::shared_ptr<ov::OVInventoryGameObject> inventory = std::make_shared<ov::OVInventoryGameObject>();
    logic::PacketActionRegistrator listeners{&session.dispatcher()};
    std::vector<std::string> log;
};

class InventoryLock : public InventoryFixture {
protected:
    void SetUp() override
    {
        InventoryFixture::SetUp();
        level(tables::common_property_manager_id, panel_xml);
    }
    void hover(talvo::kiln::Control& panel, Point2<int> to)
    {
        input.set_cursor_position(to);
        panel.process_event(talvo::kiln::PositionEvent(&input, {0, 0}));
    }

    talvo::kiln::Input input;
};

TEST_F(InventoryLock, TheButtonLocksAndUnlocksThroughTheInventory)
{
    LockWorld world;
    ov::OVInventoryControl panel(world.inventory.get());
    ASSERT_NE(panel.lock_button(), nullptr);
    EXPECT_EQ(panel.lock_button()->parent(), &panel);
    EXPECT_EQ(panel.lock_button()->position(), (Point2<int>{350, 10}));
    EXPECT_FALSE(panel.lock_button()->checked());

    panel.on_lock_clicked();
    EXPECT_TRUE(world.inventory->panel_locked());
    EXPECT_EQ(world.inventory->lock_count(), 1);
    EXPECT_TRUE(panel.lock_button()->checked());

    // A panel made again shows the lock the inventory holds.
    ov::OVInventoryControl again(world.inventory.get());
    EXPECT_TRUE(again.lock_button()->checked());

    panel.on_lock_clicked();
    EXPECT_FALSE(world.inventory->panel_locked());
    EXPECT_EQ(world.inventory->lock_count(), 0) << "two clicks give the count back";
    EXPECT_FALSE(panel.lock_button()->checked());
    world.inventory->unlock_panel();
    EXPECT_EQ(world.inventory->lock_count(), 0) << "no unlock below zero";
}

// The product's inventory is the intermediate layer's: its panel slides by
// the configured offset ("opened_offset", 0 -100 by default) from where it
// stands, not to the first place's height above its bottom edge.
TEST_F(InventoryLock, ThePanelOpensByTheIntermediateLayersOffset)
{
    LockWorld world;
    ASSERT_NE(world.inventory->control(), nullptr);
    auto* controller = dynamic_cast<kv::Ambrith3InventoryShowController*>(world.inventory->show_controller().get());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->opened_position(1), (Point2<int>{100, 400}));
}

TEST_F(InventoryLock, ALockedPanelIsHoveredOnlyOverAnItemAndKeepsTheCursor)
{
    LockWorld world;
    world.add("lamp");
    ov::OVInventoryControl panel(world.inventory.get());

    // Unlocked: the panel's rectangle counts, and no item gives "normal".
    hover(panel, {300, 520});
    EXPECT_TRUE(panel.is_cursor_inside()) << "an empty place of the unlocked panel";
    world.log.clear();
    panel.on_hovered_item_changed(nullptr);
    EXPECT_EQ(world.log, (std::vector<std::string>{"normal"}));

    world.inventory->lock_panel();
    struct Case {
        Point2<int> at;
        bool hovered;
    };
    for (const Case& c : {Case{{135, 535}, true}, Case{{195, 535}, false}, Case{{460, 520}, false}, Case{{50, 50}, false}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        hover(panel, c.at);
        EXPECT_EQ(panel.is_cursor_inside(), c.hovered);
    }
    world.log.clear();
    panel.on_hovered_item_changed(nullptr);
    EXPECT_TRUE(world.log.empty()) << "a locked panel keeps the last cursor";
    world.inventory->unlock_panel();
}

} // namespace

} // namespace inventory_lock_test
