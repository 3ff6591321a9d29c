// The intermediate layer's inventory: its record with the leading word, the
// dock-like panel with its title and the whirl into the exact spot, the
// dock's cells, place geometry, cursor test and drawing (more slots than
// cells, renderables per state), and the scrolling panel's paging, buttons,
// pass-through strip and text cursor.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/gui/dialogs/SpotsPanel.h"
#include "game/logic/ObjectRefs.h"
#include "game/world/inventory/Ambrith3InventoryControl.h"
#include "game/world/inventory/Ambrith3InventoryGameObject.h"
#include "game/world/inventory/FlyRenderables.h"
#include "game/world/inventory/MacOSLikeInventoryControl.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "studio/kiln_gui/controls/Input.h"
#include "studio/kiln_gui/controls/MacOSLikePanel.h"
#include "support/game/world/panel_doubles.h"

namespace ambrith3_inventory_test {

namespace {

using namespace invtest;

// The panel at (100, 500), 400 x 70, five places 60 pixels apart from
// (10, 10) below a 10-pixel strip; the dock at (10, 20), 300 x 60, cells of
// half its height, 4 pixels apart, left-aligned and at the bottom.
const char* const common_xml = R"(<root><gui><interface><inventory position="100; 500" dimensions="400; 70"
    slots_count="5" inside_by_rect="false">
    <slots><slot_1 position="10; 10" dimensions="50; 50"/><slot_2 position="70; 10" dimensions="50; 50"/>
      <slot_3 position="130; 10" dimensions="50; 50"/><slot_4 position="190; 10" dimensions="50; 50"/>
      <slot_5 position="250; 10" dimensions="50; 50"/></slots>
    <mac_os_like_panel position="10; 20" dimensions="300; 60" start_scale="0.5" max_scale="1" control_offset="4"
      centered="false" flipped="true" content_aligment="left" back_image_offset_y="10"/>
    <title position="0; 0" dimensions="100; 20"><text text_key="root/inventory/title"/></title>
  </inventory></interface><inventory_multi_slot><slots slot_names=""/></inventory_multi_slot></gui></root>)";

// A session with the intermediate inventory and the scene "hall"; the
// actions the panels send are logged.
class World {
public:
    // The listeners are registered before the game is attached, since attaching makes the
    // inventory send its attach action and the log is expected to hold it. The scene and the
    // inventory are already in the game by then.
    World()
    {
        scene = std::make_shared<ActionListScene>("hall");
        game->enter(scene);
        game->add_game_object(inventory);
        // Each listener casts by the action's id alone, so an id must be paired with its own
        // record type. The entry reads "attach", then the layer, then the priority.
        listeners.add(actions::attach_control, [this](const logic::BaseAction& action) {
            const auto& record = static_cast<const logic::AttachControlAction&>(action);
            log.push_back("attach " + std::to_string(record.layer) + " " + std::to_string(record.priority));
        });
        listeners.add(actions::set_cursor, [this](const logic::BaseAction& action) {
            log.push_back("set_cursor " + static_cast<const logic::SetCursorAction&>(action).cursor);
        });
        listeners.add(actions::activate_inventory, [this](const logic::BaseAction&) { log.push_back("activate"); });
        listeners.add(actions::deactivate_inventory, [this](const logic::BaseAction&) { log.push_back("deactivate"); });
        session.attach_game(game, false);
    }
    // The body runs before any member is destroyed, so the game is detached while the inventory,
    // the listeners and the log still exist.
    ~World() { session.detach_game(); }

    // Puts an item into the inventory by way of a short-lived scene of its own, so that the
    // world's scene never holds the object. The wrapper is made while the object is still in that
    // scene; then the object is taken out and the wrapper handed to the inventory. Without a slot
    // name the item's own name serves as its slot, which gives items of different names separate
    // slots.
    std::shared_ptr<kv::InventoryItemGameObject> add(const std::string& name, const std::string& slot = {})
    {
        auto owner = std::make_shared<ActionListScene>("hall");
        auto object = std::make_shared<ItemObject>(name, slot.empty() ? name : slot);
        owner->push_back_object(object);
        auto made = std::make_shared<kv::InventoryItemGameObject>(object);
        owner->remove_object(object.get());
        inventory->add_item(made);
        return made;
    }
    // Returns the entries and leaves the log empty, so each check sees just what happened since
    // the one before it.
    std::vector<std::string> take_log() { return std::exchange(log, {}); }

    // Declared first because the listeners below take the address of its dispatcher when they are
    // constructed; members are initialized in the order of declaration.
    HeldSession session;
    std::shared_ptr<GameDouble> game = std::make_shared<GameDouble>();
    std::shared_ptr<ActionListScene> scene;
    std::shared_ptr<kv::Ambrith3InventoryGameObject> inventory = std::make_shared<kv::Ambrith3InventoryGameObject>();
    logic::PacketActionRegistrator listeners{&session.dispatcher()};
    std::vector<std::string> log;
};

// The dock with pictures that log their draws.
class Dock : public kv::MacOSLikeInventoryControl {
public:
    using MacOSLikeInventoryControl::MacOSLikeInventoryControl;

    // The cells rebuilt, then laid out by the magnifying panel.
    void step()
    {
        on_update(0.0f);
        panel().on_update(0.0f);
    }
    // Draws one frame and returns what the pictures logged. The target of 4 x 4 pixels is enough,
    // because the checks read the log and not the pixels. Clearing first keeps the entries of an
    // earlier frame out of the result.
    std::vector<std::string> frame()
    {
        drawn.clear();
        Kiln::MemoryImage target;
        target.Create(4, 4);
        Kiln::ImageGraphics graphics(&target);
        on_draw(&graphics);
        return drawn;
    }

    // The recorders are given the address of this vector, so it is cleared and refilled in place.
    // The counter below grows with every picture made and is never reset, so tests compare running
    // totals.
    std::vector<std::string> drawn;
    int made = 0;

protected:
    std::shared_ptr<kv::InventorySlotRenderable>
    make_renderable(const std::shared_ptr<kv::InventorySlotGameObject>& entry) override
    {
        ++made;
        return std::make_shared<Recorder>(entry->name(), &drawn);
    }
};

class Ambrith3InventoryTest : public InventoryFixture {
protected:
    // The panel's layout is loaded after the base set-up and before any test body builds a World,
    // whose panel takes its layout from it.
    void SetUp() override
    {
        InventoryFixture::SetUp();
        level(tables::common_property_manager_id, common_xml);
    }

    // Puts the cursor in place before the event is sent, with a zero shift. The result converts to
    // bool, and false means that the panel did not take the event, so that it may go on to
    // something behind.
    talvo::kiln::EventProcessResult move(talvo::kiln::Control& panel, Point2<int> to)
    {
        input.set_cursor_position(to);
        return panel.process_event(talvo::kiln::PositionEvent(&input, {0, 0}));
    }
    talvo::kiln::EventProcessResult press(talvo::kiln::Control& panel, Point2<int> at)
    {
        input.set_cursor_position(at);
        return panel.process_event(talvo::kiln::SelectPressEvent(&input));
    }

    talvo::kiln::Input input;
    Resources resources;
};

// The record

TEST_F(Ambrith3InventoryTest, TheRecordIsALeadingWordAndTheInventorysRecord)
{
    kv::Ambrith3InventoryGameObject inventory;
    // A value other than zero, so that a record which lost the field couldn't pass by matching a
    // default.
    inventory.set_first_visible_slot(3);
    auto buffer = memory();
    {
        // The stream lives only inside this block, so it is finished before the bytes are read
        // from the buffer.
        talvo::io::OStream out(buffer.get(), nullptr);
        inventory.save(out);
    }
    const std::string bytes = buffer->str();
    kv::InventoryGameObject plain;
    plain.set_first_visible_slot(3);
    auto plain_buffer = memory();
    {
        talvo::io::OStream out(plain_buffer.get(), nullptr);
        plain.save(out);
    }
    // The record is four zero bytes followed by exactly what the plain inventory writes. Any field
    // added between them or after them would break this equality.
    EXPECT_EQ(bytes, std::string(4, '\0') + plain_buffer->str());

    // The leading word's value is not checked.
    std::string changed = bytes;
    // Changing the first byte makes the leading word differ from what save writes. Loading must
    // still succeed, and getting 3 back shows that reading went on right behind the four bytes.
    changed[0] = '\x07';
    kv::Ambrith3InventoryGameObject loaded;
    auto in_buffer = memory(changed);
    talvo::io::IStream in(in_buffer.get(), nullptr);
    loaded.load(in);
    EXPECT_FALSE(talvo::kiln_game::logic::detail::failed(in));
    EXPECT_EQ(loaded.first_visible_slot(), 3);
}

TEST_F(Ambrith3InventoryTest, ItsPanelIsTheDockWithATitleAttachedWithOrderOne)
{
    World world;
    EXPECT_EQ(world.take_log(), (std::vector<std::string>{"attach 1 1"}));
    ASSERT_NE(std::dynamic_pointer_cast<kv::MacOSLikeInventoryControl>(world.inventory->control()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kv::Ambrith3InventoryShowController>(world.inventory->show_controller()), nullptr);
    // The test keeps its own reference to the old title. That title therefore stays alive, and the
    // comparison after the window action can't be fooled by a new one created at the same address.
    const std::shared_ptr<talvo::kiln_game::gui::StaticSpotsPanel> title = world.inventory->title_panel();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->parent(), world.inventory->control().get());
    EXPECT_EQ(title->panel().spots().size(), 1u);

    // The window action makes the inventory build its panel again. The title must be rebuilt along
    // with it and hang on the new control, not on the one that was replaced.
    world.session.dispatcher().dispatch(logic::BaseAction(actions::make_app_window));
    EXPECT_NE(world.inventory->title_panel(), title) << "a new panel gets a new title";
    EXPECT_EQ(world.inventory->title_panel()->parent(), world.inventory->control().get());
}

TEST_F(Ambrith3InventoryTest, ATakeWhirlsToTheSpotWhereTheItemWillBeDrawn)
{
    // The open position (100, 500) and place 2 at (160, 10), 50 x 50.
    class Controller : public kv::KVInventoryShowController {
    public:
        using KVInventoryShowController::KVInventoryShowController;
        // A fixed answer for any slot count, so the expected target depends on the place alone.
        Point2<int> opened_position(unsigned) override { return {100, 500}; }
    };
    World world;
    Panel panel(world.inventory.get());
    panel.places = {{{10, 10}, {50, 50}}, {{100, 10}, {50, 50}}, {{160, 10}, {50, 50}}};
    Controller controller(&panel);
    Dimensions2<int> size{100, 50}; // twice as wide as high: 50 x 25, 12 pixels down
    // The size goes in as the picture's and comes out as the fitted one. Horizontally 100 + 160 =
    // 260. Vertically half of the 25 spare pixels, cut to 12, is added: 500 + 10 + 12 = 522.
    EXPECT_EQ(kv::inventory_place_target(controller, panel, 2, size), (Point2<int>{260, 522}));
    EXPECT_EQ(size, (Dimensions2<int>{50, 25}));

    auto picture = std::make_shared<Kiln::MemoryImage>();
    picture->Create(10, 10);
    const auto flight = world.inventory->create_take_flight(picture, {5, 5}, world.inventory->control(), 0);
    EXPECT_NE(std::dynamic_pointer_cast<kv::WhirlFlyToInventorySlotRenderable>(flight), nullptr) << "always a whirl";
}

// The dock

TEST_F(Ambrith3InventoryTest, TheDockHasACellPerSlotAndAPlaceHalfAStepBeyond)
{
    World world;
    Dock dock(world.inventory.get());
    EXPECT_EQ(dock.back_image_offset_y(), 10);
    EXPECT_FALSE(dock.inside_by_rect());
    // No cells: a square of start scale x height, centred across, at the bottom.
    EXPECT_EQ(dock.places_count(), 1);
    // Half of the height 60 gives a side of 30. Centring in the width of 300 leaves (300 - 30) / 2
    // = 135 on the left, and resting on the bottom leaves 60 - 30 = 30 above.
    EXPECT_EQ(dock.place_dimensions(0), (Dimensions2<int>{30, 30}));
    EXPECT_EQ(dock.place_position(0), (Point2<int>{10 + 135, 20 + 30}));

    world.add("a");
    world.add("b");
    world.add("c");
    EXPECT_TRUE(dock.cells().empty()) << "cells follow at the next update";
    dock.step();
    ASSERT_EQ(dock.cells().size(), 3u);
    // There is one place more than there are cells, so an item that is about to be added already
    // has somewhere to fly to.
    EXPECT_EQ(dock.places_count(), 4);
    EXPECT_EQ(world.inventory->first_visible_slot(), 0);
    const Point2<int> last = dock.place_position(2);
    const Dimensions2<int> cell = dock.place_dimensions(2);
    // Cells are 30 wide and 4 apart, so each step is 34 and the third cell starts at 2 * 34 = 68
    // from the dock's left edge.
    EXPECT_EQ(last, (Point2<int>{10 + 68, 20 + 30}));
    // The extra place lies (4 + 30) / 2 = 17 pixels right of the last cell, not a full step of 34.
    EXPECT_EQ(dock.place_position(3), (Point2<int>{last.x + (4 + cell.width) / 2, last.y}));
    EXPECT_EQ(dock.place_dimensions(3), cell);

    // Cell k is slot k, whatever the first visible slot.
    world.inventory->set_first_visible_slot(2);
    EXPECT_EQ(dock.place_at({10 + 34 + 5, 20 + 35}), 1);
    EXPECT_EQ(dock.place_at({10 + 31, 20 + 35}), -1) << "between two cells";
}

TEST_F(Ambrith3InventoryTest, TheDockDrawsOnlySlotsThatHaveACellAndRenewsPicturesByState)
{
    World world;
    Dock dock(world.inventory.get());
    // Kept so that its state can be changed later in the test.
    const auto a = world.add("a");
    world.add("b");
    dock.step();
    // Cells of 30 x 30.5 at y 29.5 in the dock, which lies at (10, 20).
    EXPECT_EQ(dock.frame(), (std::vector<std::string>{"a@10,49 30x30", "b@44,49 30x30"}));
    world.add("c"); // no cell yet
    // The inventory has three slots now, but the cells are rebuilt only by an update. Drawing in
    // between must stop at the two cells there are, and it makes no picture for the third slot.
    EXPECT_EQ(dock.frame(), (std::vector<std::string>{"a@10,49 30x30", "b@44,49 30x30"}));
    EXPECT_EQ(dock.made, 2);
    dock.step();
    EXPECT_EQ(dock.frame().size(), 3u);
    // The pictures of the first two items are kept when the cells are rebuilt, so the count goes
    // up by one and not by three.
    EXPECT_EQ(dock.made, 3);

    a->set_state("broken");
    dock.frame();
    EXPECT_EQ(dock.made, 4) << "a new state, a new picture";
    // No step follows, so three cells face two slots: drawing must be limited by the slots as well
    // as by the cells. The item that moves up keeps its picture.
    world.inventory->remove_item("b");
    EXPECT_EQ(dock.frame(), (std::vector<std::string>{"a@10,49 30x30", "c@44,49 30x30"})) << "c moves into the second cell";
    EXPECT_EQ(dock.item_renderables().size(), 2u) << "b's picture is released in the same draw";
}

TEST_F(Ambrith3InventoryTest, TheDockCountsTheCursorOverItOnlyOverACellAndActivatesOnEntering)
{
    World world;
    Dock dock(world.inventory.get());
    dock.set_position({100, 500});
    dock.set_dimensions({400, 70});
    world.add("a");
    world.add("b");
    dock.step();
    // Drops what building the world and the dock logged, such as the attach action.
    world.take_log();
    // The dock starts at (110, 520) on screen, so x = 115 is inside the first cell. Entering
    // resets the cursor, then sets the text for the item, then activates the inventory, in that
    // order.
    move(dock, {100 + 10 + 5, 500 + 20 + 35}); // over cell 0
    EXPECT_EQ(world.take_log(),
              (std::vector<std::string>{"set_cursor normal", "set_cursor text(inventory, a, normal)", "activate"}));
    EXPECT_TRUE(dock.is_cursor_inside());
    // At x = 141 the cursor is between the first cell, which ends at 140, and the second, which
    // starts at 144. That is still inside the panel's rectangle, yet it counts as leaving and
    // deactivates the inventory.
    move(dock, {100 + 10 + 31, 500 + 20 + 35}); // between the cells
    EXPECT_FALSE(dock.is_cursor_inside());
    EXPECT_EQ(world.take_log(), (std::vector<std::string>{"deactivate", "set_cursor normal"}));
    move(dock, {100 + 380, 500 + 5});
    EXPECT_TRUE(world.take_log().empty()) << "still inside the rectangle: nothing new";
    // Leaving the rectangle logs nothing, since the inventory was already deactivated in the gap.
    // Coming back to a point that is over no cell activates it again, so activation follows entry
    // into the rectangle while is_cursor_inside follows the cells.
    move(dock, {10, 10});
    move(dock, {100 + 380, 500 + 5});
    EXPECT_EQ(world.take_log(), (std::vector<std::string>{"activate"}));
}

// The scrolling panel

TEST_F(Ambrith3InventoryTest, PagingKeepsTheLastPageFull)
{
    struct Case {
        int first, places, slots, back, forward;
    };
    // Back is first less places, held to 0. Forward is first plus places, held to the last full
    // page: from 5 with 12 slots, 10 is cut to 12 - 5 = 7. With 3 slots that limit would be -2, so
    // it is held to 0. With no places at all both stay at 0.
    const Case cases[] = {
        {0, 5, 12, 0, 5}, {5, 5, 12, 0, 7}, {7, 5, 12, 2, 7}, {2, 5, 12, 0, 7},
        {0, 5, 5, 0, 0},  {0, 5, 3, 0, 0},  {0, 5, 6, 0, 1},  {0, 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kv::inventory_page_back(c.first, c.places), c.back) << c.first << " " << c.places;
        EXPECT_EQ(kv::inventory_page_forward(c.first, c.places, c.slots), c.forward)
            << c.first << " " << c.places << " " << c.slots;
    }
}

TEST_F(Ambrith3InventoryTest, TheScrollButtonsPageAndFollowThePage)
{
    // The pictures are put in before the panel is built, because the buttons are created along
    // with it. The next button gets one picture and the previous button two, to show how the
    // missing states are filled.
    resources.images["buttons/inventory_next_normal"] = std::make_shared<Kiln::MemoryImage>();
    resources.images["buttons/inventory_prev_normal"] = std::make_shared<Kiln::MemoryImage>();
    resources.images["buttons/inventory_prev_active"] = std::make_shared<Kiln::MemoryImage>();
    World world;
    // Six items in five places leave just one slot to scroll.
    for (int i = 0; i < 6; ++i)
        world.add("item " + std::to_string(i));
    // Sets the start explicitly, so that the checks don't depend on where adding the items left
    // the page.
    world.inventory->set_first_visible_slot(0);
    kv::Ambrith3InventoryControl panel(world.inventory.get());
    ASSERT_NE(panel.next_button(), nullptr);
    ASSERT_NE(panel.prev_button(), nullptr);
    const auto& next = *panel.next_button();
    EXPECT_EQ(next.active_image(), next.normal_image()) << "only the normal picture: all four states";
    EXPECT_EQ(next.selected_image(), next.normal_image());
    EXPECT_EQ(next.disabled_image(), next.normal_image());
    // When an active picture exists, the selected state takes that one and not the normal one.
    EXPECT_EQ(panel.prev_button()->selected_image(), panel.prev_button()->active_image());
    EXPECT_EQ(panel.prev_button()->parent(), &panel);

    // The buttons' enabled state is refreshed by the update, so each check of it has to come after
    // one. At the first slot there is nothing to go back to.
    panel.on_update(0.0f);
    EXPECT_FALSE(panel.prev_button()->enabled());
    EXPECT_TRUE(panel.next_button()->enabled());
    // Forward from 0 would be 5, but the last full page starts at 6 - 5 = 1. Back from 1 would be
    // -4 and is held to 0.
    panel.scroll_forward();
    EXPECT_EQ(world.inventory->first_visible_slot(), 1);
    panel.on_update(0.0f);
    EXPECT_TRUE(panel.prev_button()->enabled());
    EXPECT_FALSE(panel.next_button()->enabled());
    panel.scroll_back();
    EXPECT_EQ(world.inventory->first_visible_slot(), 0);

    world.inventory->remove_item("item 5");
    world.game->update(0.0f);
    panel.on_update(0.0f);
    EXPECT_FALSE(panel.prev_button()->enabled());
    EXPECT_FALSE(panel.next_button()->enabled()) << "five slots in five places";
}

TEST_F(Ambrith3InventoryTest, TheStripAboveTheFirstPlaceLetsTheCursorThrough)
{
    World world;
    world.add("lamp");
    kv::Ambrith3InventoryControl panel(world.inventory.get());
    EXPECT_EQ(panel.prev_button(), nullptr) << "no pictures, no buttons";
    EXPECT_FALSE(panel.inside_by_rect()) << "from the node";
    world.take_log();

    // The panel begins at y = 500 and its first place at y = 510, so y = 505 is in the strip. The
    // event is left for others, yet the panel notes that the cursor is inside and activates the
    // inventory.
    EXPECT_FALSE(move(panel, {300, 505})) << "the strip is not handled";
    EXPECT_EQ(world.take_log(), (std::vector<std::string>{"set_cursor normal", "activate"}));
    EXPECT_TRUE(panel.was_inside());
    EXPECT_FALSE(press(panel, {300, 505}));

    // The first place covers x from 110 to 160 and y from 510 to 560. The cursor text is the
    // single new entry: the inventory was activated in the strip and isn't activated twice.
    EXPECT_TRUE(move(panel, {115, 515})) << "over the first place";
    EXPECT_EQ(world.take_log(), (std::vector<std::string>{"set_cursor text(inventory, lamp, normal)"}));

    // Another control outside the panel takes a move.
    talvo::kiln::Control other;
    input.set_cursor_position({10, 10});
    talvo::kiln::PositionEvent taken(&input, {0, 0});
    // The event arrives already marked as handled by another control. The panel must still use it
    // to notice that the cursor has left, or the inventory would stay active.
    taken.set_handled_by(&other);
    panel.process_event(taken);
    EXPECT_FALSE(panel.was_inside());
    EXPECT_EQ(world.take_log(), (std::vector<std::string>{"deactivate"}));
}

} // namespace

} // namespace ambrith3_inventory_test
