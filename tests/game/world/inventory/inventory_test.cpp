// The inventory game object: stacking by slot name, lookups, removals that
// wait for the next update, moving and scrolling slots, the drop of items of
// other scenes, holds that survive a new panel, the take that completes on
// arrival, and its saved record (golden bytes, older versions, damaged
// counts).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ActionExecutor.h"
#include "game/logic/ObjectRefs.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/renderables/AddedRenderables.h"
#include "studio/kiln/NamedProperties.h"
#include "support/game/world/inventory_fixture.h"
#include "talvo/io/SharedPtr.h"

namespace inventory_test {

namespace {

using namespace invtest;
using talvo::io::IStream;
using talvo::io::OStream;
using Layout = std::vector<std::vector<std::string>>; // item names per slot, bottom first

// Registered once for the test program.
::testing::Environment* const classes = worldtest::world_classes_environment();

// A session with a game holding the inventory and the current scene.
class World {
public:
    // Every collaborator is in place before attach_game: places is set before anything can make a
    // panel, the scene is entered, the inventory has joined, and the listeners are registered. An
    // action dispatched while the game attaches is therefore recorded too; a later test expects
    // exactly one attach_control right after construction. The listeners capture this, so a World
    // must stay where it was built.
    explicit World(int places = 4, const std::string& scene_name = "hall")
    {
        inventory->places = places;
        scene = std::make_shared<ActionListScene>(scene_name);
        game->enter(scene);
        game->add_game_object(inventory);
        listeners.add(actions::take_inventory_item, [this](const logic::BaseAction& action) {
            const auto& record = static_cast<const logic::ObjectAction&>(action);
            // The cast result is used unchecked: a take is expected to carry an inventory slot
            // object, and any other object would crash the test here.
            taken.push_back(std::dynamic_pointer_cast<kv::InventorySlotGameObject>(record.object)->name());
        });
        listeners.add(actions::attach_control, [this](const logic::BaseAction& action) {
            const auto& record = static_cast<const logic::AttachControlAction&>(action);
            controls.push_back({record.layer, record.priority});
        });
        session.attach_game(game, false);
    }
    // The body runs before the members are destroyed, so the game is detached while the inventory,
    // the scene and the recording vectors still exist.
    ~World() { session.detach_game(); }

    // An item of the scene (or of another scene) with the slot name.
    std::shared_ptr<kv::InventorySlotGameObject> item(const std::string& name, const std::string& slot,
                                                      const std::string& scene_name = {})
    {
        // The owner is a new scene that merely carries the name, so an item never shares a scene
        // pointer with the current scene, even when the names match. An empty scene_name selects
        // the current scene's name.
        auto owner = std::make_shared<ActionListScene>(scene_name.empty() ? scene->name() : scene_name);
        auto object = std::make_shared<ItemObject>(name, slot);
        // The object sits in its scene while the inventory item is built, so the constructor can
        // learn the owner from it. It is taken out afterwards and the temporary scene ends with
        // this call; what the item knows of its scene later, such as owner_scene_name(), is what
        // it kept.
        owner->push_back_object(object);
        auto made = std::make_shared<kv::InventoryItemGameObject>(object);
        owner->remove_object(object.get());
        return made;
    }
    std::shared_ptr<kv::InventorySlotGameObject> global_item(const std::string& name, const std::string& slot)
    {
        return std::make_shared<kv::GlobalInventoryItemGameObject>(std::make_shared<GlobalItemObject>(name, slot));
    }
    void add(const std::string& name, const std::string& slot) { inventory->add_item(item(name, slot)); }

    // Copies names only, so the result can be compared after the slots have changed. The last name
    // of each inner list is the item on top.
    Layout layout() const
    {
        Layout out;
        for (const auto& slot : inventory->slots()) {
            out.emplace_back();
            for (const auto& entry : slot)
                out.back().push_back(entry->name());
        }
        return out;
    }
    bool in_game(const kv::InventorySlotGameObject& entry) const { return entry.game() == game.get(); }

    // Declaration order matters here: listeners is given the address of the session's dispatcher,
    // so session must be built before it and destroyed after it.
    HeldSession session;
    std::shared_ptr<GameDouble> game = std::make_shared<GameDouble>();
    std::shared_ptr<ActionListScene> scene;
    std::shared_ptr<Inventory> inventory = std::make_shared<Inventory>();
    logic::PacketActionRegistrator listeners{&session.dispatcher()};
    std::vector<std::string> taken;
    std::vector<std::pair<int, int>> controls;
};

class InventoryTest : public InventoryFixture {};

// Stacking depends on the slot name alone, never on the item's own name. In the third case c
// carries slot name x and goes back to slot 0, above a, although slot 1 already exists, so the
// returned indices run 0, 1, 0, 1.
TEST_F(InventoryTest, ItemsStackBySlotNameAndAreFoundByTheirTopOrAnywhere)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> adds; // name, slot name
        Layout slots;
        std::vector<int> indices; // add_item's results
    };
    const Case cases[] = {
        {"one slot per slot name, in order", {{"a", "x"}, {"b", "y"}, {"c", "z"}}, {{"a"}, {"b"}, {"c"}}, {0, 1, 2}},
        {"same slot name, other names", {{"key", "keys"}, {"key2", "keys"}}, {{"key", "key2"}}, {0, 0}},
        {"a later item joins the first slot of its name",
         {{"a", "x"}, {"b", "y"}, {"c", "x"}, {"d", "y"}},
         {{"a", "c"}, {"b", "d"}},
         {0, 1, 0, 1}},
        {"the empty slot name is a name", {{"a", ""}, {"b", ""}}, {{"a", "b"}}, {0, 0}},
        {"slot names are exact", {{"a", "Key"}, {"b", "key"}}, {{"a"}, {"b"}}, {0, 1}},
    };
    for (const Case& c : cases) {
        // A new World per case, since the expected indices count from an empty inventory.
        World world;
        std::vector<int> indices;
        for (const auto& [name, slot] : c.adds)
            indices.push_back(world.inventory->add_item(world.item(name, slot)));
        EXPECT_EQ(world.layout(), c.slots) << c.what;
        EXPECT_EQ(indices, c.indices) << c.what;
        for (const auto& slot : world.inventory->slots())
            for (const auto& entry : slot)
                EXPECT_TRUE(world.in_game(*entry)) << c.what << ": every stacked item is a game object";
    }

    World world;
    world.add("key", "keys");
    world.add("key2", "keys");
    // The two lookups differ in depth: find_item_index compares the top entry of a slot and gives
    // -1 otherwise, while contains_item also sees entries below. With key under key2, key is
    // contained but has no index.
    EXPECT_EQ(world.inventory->find_item_index("key2"), 0);
    EXPECT_EQ(world.inventory->find_item_index("key"), -1) << "only the top of a slot is found";
    EXPECT_TRUE(world.inventory->contains_item("key"));
    EXPECT_TRUE(world.inventory->contains_item("key2"));
    EXPECT_FALSE(world.inventory->contains_item("lamp"));
    EXPECT_EQ(world.inventory->slot_size(0), 2u);
    EXPECT_EQ(world.inventory->item_at(0)->name(), "key2");
    // The argument type picks the overload: an int gives a pointer that is used directly, a
    // std::size_t gives one that has to be locked first.
    EXPECT_EQ(world.inventory->item_at(std::size_t{0}).lock()->item_name(), "key2");
    // With a single slot, 1 is the first index past the end. Both it and a negative index must
    // throw instead of reading outside the slots.
    EXPECT_THROW(world.inventory->item_at(1), std::out_of_range);
    EXPECT_THROW(world.inventory->item_at(-1), std::out_of_range);
    EXPECT_THROW(world.inventory->slot_size(1), std::out_of_range);
}

// A new slot name gets the number of slots plus the number of items in flight: 2 stacked slots and
// 2 flights give 4 for e, which is not in flight itself. Without counting flights, several flying
// items would aim at the same place. A slot name that already exists gives that slot's index, here
// 1 for y.
TEST_F(InventoryTest, AFlyingItemOfANewKindTargetsTheSlotAfterTheOthersInFlight)
{
    World world;
    world.add("a", "x");
    world.add("b", "y");
    world.inventory->add_item_in_flight(world.item("c", "z"));
    world.inventory->add_item_in_flight(world.item("d", "w"));
    EXPECT_EQ(world.inventory->target_slot_index(*world.item("e", "v")), 4);
    EXPECT_EQ(world.inventory->target_slot_index(*world.item("f", "y")), 1) << "an existing slot name";
}

// A slot that is already shown leaves the window alone; otherwise the window moves so that the
// slot lands near its middle, held back at both ends. With ten slots and four places, slot 7 gives
// first 5 and place 2, while slot 9 would need a window beyond the end and gets first 6 and place
// 3. In all rows the place is the slot index, raised to 0 if negative, minus the first visible
// slot.
TEST_F(InventoryTest, ScrollingShowsTheSlotAndGivesItsPlace)
{
    struct Step {
        int index;
        int first;
        int place;
    };
    struct Case {
        const char* what;
        int slots;
        int places;
        int first;
        std::vector<Step> steps;
    };
    // Two rows go beyond the existing slots. With 5 slots, index 6 gives first 3, so the window
    // covers 3 to 6 and ends at the requested slot, not at slot 4. In the odd window, going
    // forward to 6 puts it at place 2, but going back to 3 puts it at place 3.
    const Case cases[] = {
        {"ten slots, four places", 10, 4, 0, {{7, 5, 2}, {9, 6, 3}, {2, 0, 2}}},
        {"already shown", 10, 4, 3, {{3, 3, 0}, {6, 3, 3}}},
        {"a negative index is slot 0", 10, 4, 5, {{-3, 0, 0}}},
        {"past the last slot: the window ends at it", 5, 4, 0, {{6, 3, 3}}},
        {"fewer slots than places", 2, 4, 1, {{1, 1, 0}, {3, 1, 2}, {5, 2, 3}}},
        {"odd window", 9, 5, 0, {{6, 4, 2}, {8, 4, 4}, {3, 0, 3}}},
    };
    for (const Case& c : cases) {
        World world(c.places);
        for (int i = 0; i < c.slots; ++i)
            world.add("item" + std::to_string(i), "slot" + std::to_string(i));
        world.inventory->set_first_visible_slot(c.first);
        // The steps of a case build on each other: each starts from the window that the previous
        // one left, so their order is part of the expectation.
        for (const Step& s : c.steps) {
            // scroll_to_slot takes its argument by reference and overwrites the slot index with
            // the place, so it needs a copy that may change.
            int index = s.index;
            world.inventory->scroll_to_slot(index);
            EXPECT_EQ(world.inventory->first_visible_slot(), s.first) << c.what << ", slot " << s.index;
            EXPECT_EQ(index, s.place) << c.what << ", slot " << s.index;
        }
    }
}

// With two places, adding the third slot moves the window to 1, so that slots 1 and 2 are shown.
// An item that was in flight joins as slot 3 without moving the window, even though that slot lies
// outside it.
TEST_F(InventoryTest, AddingScrollsToTheNewSlotUnlessTheItemWasInFlight)
{
    World world(2);
    world.add("a", "x");
    world.add("b", "y");
    world.add("c", "z");
    EXPECT_EQ(world.inventory->first_visible_slot(), 1);
    world.inventory->set_first_visible_slot(0);
    auto flown = world.item("d", "w");
    world.inventory->add_item_in_flight(flown);
    world.inventory->add_item(flown);
    EXPECT_EQ(world.inventory->first_visible_slot(), 0);
}

// A removal has two stages. The item leaves its slot at once and the window is clamped, but it
// stays a game object, listed in pending_game_removals, until the next game update takes it out.
TEST_F(InventoryTest, RemovalsTakeTheLowestEntryAndLeaveTheGameAtTheNextUpdate)
{
    struct Case {
        const char* what;
        int places;
        int first;
        std::string remove;
        Layout slots;
        int first_after;
    };
    // Slot 1 holds b twice with c between them, so removing b must show which copy went: {c, b} is
    // left when the lowest goes, {b, c} would be left if the top went.
    const Layout start = {{"a"}, {"b", "c", "b"}, {"d"}, {"e"}, {"f"}};
    // After a removal the first visible slot is at most slots minus places. Removing f leaves 4
    // slots for 4 places, so 1 becomes 0; removing d leaves 4 slots for 2 places, so 3 becomes 2.
    // Removing one b leaves its slot in place, so nothing is clamped. With no places the value
    // stays at 4 even though slot 4 is gone.
    const Case cases[] = {
        {"the lowest of two", 4, 1, "b", {{"a"}, {"c", "b"}, {"d"}, {"e"}, {"f"}}, 1},
        {"a name under another", 4, 1, "c", {{"a"}, {"b", "b"}, {"d"}, {"e"}, {"f"}}, 1},
        {"the last item of the last slot, the last four shown", 4, 1, "f", {{"a"}, {"b", "c", "b"}, {"d"}, {"e"}}, 0},
        {"a slot in the middle", 2, 3, "d", {{"a"}, {"b", "c", "b"}, {"e"}, {"f"}}, 2},
        {"no such name", 4, 1, "zz", start, 1},
        {"no places: no clamp", 0, 4, "f", {{"a"}, {"b", "c", "b"}, {"d"}, {"e"}}, 4},
    };
    for (const Case& c : cases) {
        World world(c.places);
        for (const auto& slot : start)
            for (const std::string& name : slot)
                world.inventory->add_item(world.item(name, "slot_of_" + slot.front()));
        world.inventory->set_first_visible_slot(c.first);
        // Holds its own pointers to all items, so the removed one can still be asked for its game
        // after the inventory and the game have let go of it.
        std::vector<std::shared_ptr<kv::InventorySlotGameObject>> before;
        for (const auto& slot : world.inventory->slots())
            before.insert(before.end(), slot.begin(), slot.end());
        world.inventory->remove_item(c.remove);
        EXPECT_EQ(world.layout(), c.slots) << c.what;
        EXPECT_EQ(world.inventory->first_visible_slot(), c.first_after) << c.what;
        const std::size_t pending = world.inventory->pending_game_removals().size();
        EXPECT_EQ(pending, c.remove == "zz" ? 0u : 1u) << c.what;
        for (const auto& entry : before)
            EXPECT_TRUE(world.in_game(*entry)) << c.what << ": still a game object before the update";
        world.game->update(0.01f);
        // Counting how many left, and comparing with the pending count, shows that the update
        // removes the listed item and no other: one in most rows, none for the unknown name.
        std::size_t gone = 0;
        for (const auto& entry : before)
            gone += world.in_game(*entry) ? 0 : 1;
        EXPECT_EQ(gone, pending) << c.what;
        EXPECT_TRUE(world.inventory->pending_game_removals().empty()) << c.what;
    }
}

// The slot is taken out and put back at the target index, and those between move by one towards
// the gap: 0 to 3 turns a b c d into b c d a. Equal indices, a source of 4 with four slots, and a
// target of -1 leave the order unchanged; nothing is clamped to a nearby slot.
TEST_F(InventoryTest, MovingASlotShiftsTheOnesBetween)
{
    struct Case {
        int from;
        int to;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {0, 3, {"b", "c", "d", "a"}}, {3, 0, {"d", "a", "b", "c"}}, {1, 2, {"a", "c", "b", "d"}},
        {2, 2, {"a", "b", "c", "d"}}, {4, 0, {"a", "b", "c", "d"}}, {0, -1, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        World world;
        for (const char* name : {"a", "b", "c", "d"})
            world.add(name, name);
        world.inventory->move_slot(c.from, c.to);
        std::vector<std::string> order;
        for (const auto& slot : world.layout())
            order.push_back(slot.front());
        EXPECT_EQ(order, c.order) << c.from << " to " << c.to;
    }
}

// One foreign item condemns its whole slot: apple belongs to hall but goes with pear, which came
// from garden. The global map has no owner scene to compare and stays. The drop is the same with
// design mode on or off; only the warning boxes depend on it.
TEST_F(InventoryTest, ItemsOfAnotherSceneAreDroppedWithTheirSlotUnlessGlobal)
{
    for (const bool design : {false, true}) {
        design_mode(design);
        boxes.clear();
        World world;
        world.inventory->add_item(world.item("apple", "fruit", "hall"));
        world.inventory->add_item(world.item("pear", "fruit", "garden")); // makes the fruit slot foreign
        world.inventory->add_item(world.global_item("map", "map"));
        world.inventory->add_item(world.item("rope", "rope", "garden"));
        world.inventory->add_item(world.item("coin", "coin", "hall"));
        // A copy of the slot, not a reference: after the drop index 0 is the map slot, and the
        // copied pointers keep apple and pear alive for the check below.
        const auto pear_slot = world.inventory->slots()[0];
        // A different scene object with the same name. The coin stays although its owner was yet
        // another object named hall, so scenes are matched by name and not by pointer.
        auto other = std::make_shared<ActionListScene>("hall");
        world.session.dispatcher().dispatch(logic::ObjectAction(actions::attach_scene, other));
        EXPECT_EQ(world.layout(), (Layout{{"map"}, {"coin"}})) << design;
        // No update runs between the dispatch and this check: dropping for a scene change removes
        // the items from the game at once, unlike remove_item.
        for (const auto& entry : pear_slot)
            EXPECT_FALSE(world.in_game(*entry)) << "the whole slot leaves the game";
        // One box per dropped slot, in slot order, naming the foreign item and not the apple that
        // went with it. The size is asserted first because the boxes are indexed next.
        ASSERT_EQ(boxes.size(), design ? 2u : 0u);
        if (design) {
            EXPECT_EQ(boxes[0].text, u"Have non global item (pear) in inventory from other scene.");
            EXPECT_EQ(boxes[0].caption, u"Warning");
            EXPECT_EQ(boxes[1].text, u"Have non global item (rope) in inventory from other scene.");
        }
        design_mode(false);
    }
}

// The slots themselves survive while the inventory is outside a game; only the items' membership
// and the panel come and go. That is why adding the inventory again restores both items without
// another add_item.
TEST_F(InventoryTest, JoiningAGameAddsTheStackedItemsAndLeavingRemovesThem)
{
    World world;
    world.add("a", "x");
    world.add("b", "x");
    const auto stacked = world.inventory->slots()[0];
    world.game->remove_game_object(world.inventory.get());
    for (const auto& entry : stacked)
        EXPECT_FALSE(world.in_game(*entry));
    EXPECT_EQ(world.inventory->control(), nullptr) << "the panel goes with the game";
    world.game->add_game_object(world.inventory);
    for (const auto& entry : stacked)
        EXPECT_TRUE(world.in_game(*entry));
    EXPECT_NE(world.inventory->control(), nullptr);
}

// Requests on the controller come from two sources: holds, which the inventory counts itself, and
// takes, which live only on the controller and its release timers. When the window is made again
// the controller is replaced, and only the holds are carried over.
TEST_F(InventoryTest, HoldsSurviveANewPanelAndOnlyRequestsAreReleased)
{
    World world;
    world.add("a", "x");
    world.add("b", "y");
    ASSERT_EQ(world.controls, (std::vector<std::pair<int, int>>{{1, -1}}));
    world.inventory->hold_open();
    world.inventory->hold_open();
    EXPECT_TRUE(world.inventory->is_held_open());
    EXPECT_EQ(world.inventory->controller()->requests(), 2);

    // A take's release is due when the window is made again.
    world.inventory->show_controller()->open(3, 0.0f);
    world.inventory->on_item_arrived(world.item("c", "z"));
    ASSERT_EQ(world.inventory->release_timers().size(), 1u);
    // A value other than 0, so that the return to 0 with the new panel can be seen.
    world.inventory->set_first_visible_slot(2);
    world.session.dispatcher().dispatch(logic::BaseAction(actions::make_app_window));
    EXPECT_EQ(world.inventory->panels_made, 2);
    EXPECT_EQ(world.controls.size(), 2u);
    EXPECT_EQ(world.inventory->first_visible_slot(), 0);
    // The timer must go together with the request it belongs to. If it stayed, it would run out
    // later and release one of the two holds on the new controller.
    EXPECT_TRUE(world.inventory->release_timers().empty());
    EXPECT_EQ(world.inventory->controller()->requests(), 2) << "the holds, applied to the new controller";
    // Slots x, y and z exist by now, so the new controller is opened for three.
    EXPECT_EQ(world.inventory->controller()->shown_count(), 3u);

    world.inventory->release_hold();
    world.inventory->release_hold();
    world.inventory->release_hold(); // no hold left: ignored
    EXPECT_EQ(world.inventory->hold_count(), 0);
    EXPECT_EQ(world.inventory->controller()->requests(), 0);
    EXPECT_EQ(world.inventory->controller()->state(), kv::InventoryShowController::closing);
    // Two seconds are longer than the release delay of a take, so a timer left behind would have
    // run by now.
    world.game->update(2.0f);
    EXPECT_EQ(world.inventory->controller()->requests(), 0);
}

// The arrival does all of its work in one call: the item leaves the flights, joins its slot and is
// announced by take_inventory_item. Only the release of the panel waits, so the player can see the
// item arrive.
TEST_F(InventoryTest, AnArrivedItemJoinsItsSlotRunsItsTakeAndIsReleasedASecondLater)
{
    World world;
    auto lamp = world.item("lamp", "lamp");
    world.inventory->add_item_in_flight(lamp);
    world.inventory->show_controller()->open(1, 0.0f);
    world.inventory->on_item_arrived(lamp);
    EXPECT_EQ(world.layout(), (Layout{{"lamp"}}));
    EXPECT_EQ(world.taken, std::vector<std::string>{"lamp"});
    EXPECT_TRUE(world.inventory->items_in_flight().empty());
    EXPECT_EQ(world.inventory->controller()->requests(), 1);
    // Two halves add up to exactly 1 in binary floating point, so the second update reaches the
    // end of the delay without a rounding margin.
    world.game->update(0.5f);
    EXPECT_EQ(world.inventory->controller()->requests(), 1);
    world.game->update(0.5f);
    EXPECT_EQ(world.inventory->controller()->requests(), 0);
}

TEST_F(InventoryTest, InventoryActionsChangeBlocksStatesAndSlots)
{
    World world;
    // Sends a packet through the session's dispatcher, so the actions reach the inventory by its
    // own subscription and not by a direct call.
    auto run = [&](const std::string& kind, std::map<std::string, std::string> parameters) {
        talvo::kiln_game::NamedProperties packet(kind);
        for (const auto& [key, text] : parameters)
            packet.set_string(key, text);
        world.session.dispatcher().dispatch(kv::ActionPacket(packet));
    };
    // Blocks are counted per name, and a list is split at the semicolons. Here key goes 1, 2, 1
    // and lamp goes 1, 0, so one unblock frees lamp but not key.
    run("inventory_item_takeable", {{"name", "key; lamp"}, {"takeable", "false"}});
    run("inventory_item_takeable", {{"name", "key"}, {"takeable", "false"}});
    run("inventory_item_takeable", {{"name", "key; lamp"}, {"takeable", "true"}});
    EXPECT_FALSE(world.inventory->is_takeable("key")) << "blocked twice, unblocked once";
    EXPECT_TRUE(world.inventory->is_takeable("lamp"));
    run("inventory_item_takeable", {{"name", "key"}, {"takeable", "true"}});
    // One unblock more than there were blocks. It must not leave a negative count, which would
    // swallow a later block; names that reach zero are dropped from the map, so it ends up empty.
    run("inventory_item_takeable", {{"name", "key"}, {"takeable", "true"}});
    EXPECT_TRUE(world.inventory->is_takeable("key"));
    EXPECT_TRUE(world.inventory->take_blocks().empty());

    world.add("a", "s");
    world.add("b", "s");
    world.add("c", "s");
    world.add("d", "t");
    // This action goes by slot name and clears the whole stack of three, while
    // remove_from_inventory below goes by item name and skips names it does not find.
    run("remove_inventory_slot", {{"name", "s"}});
    EXPECT_EQ(world.layout(), (Layout{{"d"}}));
    run("remove_from_inventory", {{"name", "d; nothing"}});
    EXPECT_TRUE(world.layout().empty());

    world.add("lamp", "l");
    world.add("oil", "l");
    std::vector<std::string> handed;
    world.listeners.add(actions::take_item_from_inventory, [&](const logic::BaseAction& action) {
        handed.push_back(
            std::dynamic_pointer_cast<kv::InventorySlotGameObject>(static_cast<const logic::ObjectAction&>(action).object)
                ->name());
    });
    // Lamp lies under oil, so only the second request finds its item on top of a slot.
    run("take_from_inventory", {{"name", "lamp"}});
    run("take_from_inventory", {{"name", "oil"}});
    EXPECT_EQ(handed, std::vector<std::string>{"oil"}) << "an item under another is not handed over";

    run("inventory_item_set_state", {{"name", "oil"}, {"state", "empty"}});
    // The state change also goes by the top entry: lamp is under oil and keeps its normal state.
    run("inventory_item_set_state", {{"name", "lamp"}, {"state", "lit"}});
    EXPECT_EQ(world.inventory->item_at(0)->state(), "empty");
    EXPECT_EQ(world.inventory->slots()[0][0]->state(), "normal");

    // The mode is a list of the interface parts to show, and the inventory is hidden when it is
    // not in it. Repeating the same mode changes nothing.
    run("switch_interface_mode", {{"mode", "tasks"}});
    EXPECT_TRUE(world.inventory->hidden_by_mode());
    run("switch_interface_mode", {{"mode", "tasks"}});
    run("switch_interface_mode", {{"mode", "inventory; tasks"}});
    EXPECT_FALSE(world.inventory->hidden_by_mode());
    // One attach came from the World's construction and one from showing the panel again; the
    // repeated hiding mode adds none.
    EXPECT_EQ(world.controls.size(), 2u);

    // The request carries its own release time: after 2.9 s it still stands, and at 3.1 s it is
    // gone.
    run("show_inventory", {{"time", "3.0"}});
    EXPECT_EQ(world.inventory->controller()->shown_count(), 1u);
    EXPECT_EQ(world.inventory->controller()->requests(), 1);
    world.game->update(2.9f);
    EXPECT_EQ(world.inventory->controller()->requests(), 1);
    world.game->update(0.2f);
    EXPECT_EQ(world.inventory->controller()->requests(), 0);

    const Layout before = world.layout();
    run("take_object", {{"name", "x"}, {"instantly", "true"}}); // no such object: nothing changes
    EXPECT_EQ(world.layout(), before);
    run("play_sound", {{"name", "x"}}); // another kind: ignored
}

// Saved records

std::string saved(const kv::InventoryGameObject& inventory)
{
    auto buffer = memory();
    OStream out(buffer.get(), nullptr);
    inventory.save(out);
    return buffer->str();
}

// load has no result of its own here; a damaged record is reported through the state of the
// stream, which is what this returns.
bool load(kv::InventoryGameObject& inventory, const std::string& bytes)
{
    auto buffer = memory(bytes);
    IStream in(buffer.get(), nullptr);
    inventory.load(in);
    return !talvo::kiln_game::logic::detail::failed(in);
}

// The record without objects: empty lists, the blocks and the three fields.
Bytes record(std::int32_t version, std::uint32_t slots = 0, std::uint32_t flights = 0, std::uint32_t games = 0,
             std::uint32_t scenes = 0, std::uint32_t blocks = 1)
{
    Bytes b;
    // The version comes first, then the counts of slots, flights, game removals, scene removals
    // and blocks. The fields after the blocks depend on the version, so callers append them.
    b.i32(version).u32(slots).u32(flights).u32(games).u32(scenes).u32(blocks);
    // The entry is written only for a count of exactly 1. Any other count stands alone, which lets
    // a damaged block count be followed by no data.
    if (blocks == 1)
        b.str("key").i32(2);
    return b;
}

// Two equal block actions must be saved as one entry with count 2, the same that record() writes.
// The tail is the hidden flag, the first visible slot and the hold count, in that order. The
// inventory needs no game for any of this.
TEST_F(InventoryTest, TheRecordWithoutItemsIsVersion3WithItsFields)
{
    kv::InventoryGameObject inventory;
    inventory.set_first_visible_slot(5);
    talvo::kiln_game::NamedProperties block("inventory_item_takeable");
    block.set_string("name", "key");
    block.set_string("takeable", "false");
    inventory.on_action(kv::ActionPacket(block));
    inventory.on_action(kv::ActionPacket(block));
    EXPECT_EQ(hex(saved(inventory)), hex(record(3).u8(0).i32(5).i32(0)));
}

TEST_F(InventoryTest, OlderVersionsKeepTheFieldsTheyLack)
{
    struct Case {
        std::int32_t version;
        std::string tail;
        bool hidden;
        int first;
        int holds;
    };
    // Each version appends one field: 1 the hidden flag, 2 the first visible slot, 3 the hold
    // count. A reader must stop where the version ends; reading on would fail at the end of the
    // stream, and the missing fields stay at the values of a new inventory.
    const Case cases[] = {
        {0, "", false, 0, 0},
        {1, Bytes().u8(1), true, 0, 0},
        {2, Bytes().u8(1).i32(7), true, 7, 0},
        {3, Bytes().u8(0).i32(7).i32(2), false, 7, 2},
    };
    for (const Case& c : cases) {
        kv::InventoryGameObject inventory;
        ASSERT_TRUE(load(inventory, std::string(record(c.version)) + c.tail)) << c.version;
        EXPECT_EQ(inventory.hidden_by_mode(), c.hidden) << c.version;
        EXPECT_EQ(inventory.first_visible_slot(), c.first) << c.version;
        EXPECT_EQ(inventory.hold_count(), c.holds) << c.version;
        EXPECT_EQ(inventory.take_blocks(), (std::map<std::string, std::int32_t>{{"key", 2}})) << c.version;
    }
}

// Loading is all or nothing. The fields may be replaced only once the complete record has been
// read and checked, whatever point the damage is at.
TEST_F(InventoryTest, ADamagedRecordLeavesTheInventoryAsItWas)
{
    const std::string huge = Bytes().u32(0x7FFFFFFF);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Most rows announce far more entries than there are bytes left, at each count in turn. The
    // last three differ: a complete record whose hold count is negative, one that ends after the
    // hidden flag, and a block name that promises 10 bytes but has 2.
    const Case cases[] = {
        {"slot count", std::string(Bytes().i32(3).u32(0x7FFFFFFF))},
        {"escaped slot count", std::string(Bytes().i32(3).u32(0xFFFFFFFE).u32(0x10000000))},
        {"item count of a slot", std::string(Bytes().i32(3).u32(1).u32(0x40000000))},
        {"flight count", std::string(Bytes().i32(3).u32(0).u32(0x20000000))},
        {"game removal count", std::string(Bytes().i32(3).u32(0).u32(0).u32(0x20000000))},
        {"scene removal count", std::string(Bytes().i32(3).u32(0).u32(0).u32(0).u32(0x20000000))},
        {"block count", std::string(record(3, 0, 0, 0, 0, 0xFFFFFFFF))},
        {"a negative count", std::string(Bytes().i32(3).i32(-1))},
        {"a negative hold count", std::string(record(3).u8(0).i32(0).i32(-4))},
        {"cut after the blocks", std::string(record(3).u8(1))},
        {"cut in a name", std::string(Bytes().i32(3).u32(0).u32(0).u32(0).u32(0).u32(1).u32(10).raw("ab"))},
    };
    for (const Case& c : cases) {
        kv::InventoryGameObject inventory;
        // Starts from values that differ from a new inventory's, first slot 4 and one hold, so
        // that a reset to defaults would be noticed as well as a partial load.
        ASSERT_TRUE(load(inventory, std::string(record(3).u8(0).i32(4).i32(1))));
        EXPECT_FALSE(load(inventory, c.bytes)) << c.what;
        EXPECT_EQ(inventory.first_visible_slot(), 4) << c.what;
        EXPECT_EQ(inventory.hold_count(), 1) << c.what;
        EXPECT_EQ(inventory.take_blocks().size(), 1u) << c.what;
    }
}

// Neither order is alphabetical and the two differ from each other, so a record sorted by name, or
// by anything else that ignores the order of taking, cannot pass both rounds.
TEST_F(InventoryTest, ItemsInFlightAreSavedInTheOrderTheyWereTaken)
{
    // Whatever the items' addresses, the record lists them as taken.
    for (const std::vector<std::string>& order :
         {std::vector<std::string>{"lamp", "key", "map"}, std::vector<std::string>{"map", "lamp", "key"}}) {
        World world;
        for (const auto& name : order)
            world.inventory->add_item_in_flight(world.item(name, name));
        const std::string bytes = saved(*world.inventory);
        // A second save must give the same bytes: saving changes nothing in the inventory.
        EXPECT_EQ(saved(*world.inventory), bytes);
        kv::InventoryGameObject loaded;
        ASSERT_TRUE(load(loaded, bytes));
        std::vector<std::string> flying;
        for (const auto& [item, arrived] : loaded.items_in_flight())
            flying.push_back(item->name());
        EXPECT_EQ(flying, order);
    }
}

// The record is written while one item is in flight and another waits for its removal, the two
// states that normally end within an update or a flight. The first World is gone before the second
// is built, so whatever is found afterwards comes from the bytes.
TEST_F(InventoryTest, ASavedGameComesBackWithItsSlotsAndCompletesItsFlightsAtTheFirstUpdate)
{
    std::string bytes;
    {
        World world;
        world.add("a", "x");
        world.add("b", "x");
        world.inventory->add_item(world.global_item("map", "map"));
        world.inventory->add_item_in_flight(world.item("lamp", "lamp"));
        // No update follows before the save, so a has left its slot but is still a game object.
        // The game and the inventory's pending list therefore both save it.
        world.inventory->remove_item("a");
        auto buffer = memory();
        OStream out(buffer.get(), nullptr);
        world.game->save(out);
        bytes = buffer->str();
    }
    World world;
    // The new World's own inventory and scene are taken out first, so that the search below can
    // find only the loaded ones.
    world.game->remove_game_object(world.inventory.get());
    world.game->remove_game_object(world.scene.get());
    auto buffer = memory(bytes);
    IStream in(buffer.get(), nullptr);
    world.game->load(in);
    ASSERT_FALSE(talvo::kiln_game::logic::detail::failed(in));
    std::shared_ptr<Inventory> inventory;
    std::shared_ptr<ActionListScene> scene;
    for (std::size_t i = 0; i < world.game->object_count(); ++i) {
        if (auto found = std::dynamic_pointer_cast<Inventory>(world.game->object_at(i)))
            inventory = found;
        if (auto found = std::dynamic_pointer_cast<ActionListScene>(world.game->object_at(i)))
            scene = found;
    }
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(inventory->control(), nullptr) << "the loaded inventory is live";
    EXPECT_EQ(inventory->slots().size(), 2u);
    EXPECT_EQ(inventory->slots()[0].size(), 1u);
    EXPECT_EQ(inventory->item_at(0)->name(), "b");
    EXPECT_EQ(inventory->item_at(0)->owner_scene_name(), "hall");
    EXPECT_NE(std::dynamic_pointer_cast<kv::GlobalInventoryItemGameObject>(inventory->item_at(1)), nullptr);
    ASSERT_EQ(inventory->items_in_flight().size(), 1u);
    // A flight cannot be resumed after loading, so lamp comes back as already arrived and is
    // completed by the first update.
    EXPECT_TRUE(inventory->items_in_flight().begin()->second) << "marked arrived";
    ASSERT_EQ(inventory->pending_game_removals().size(), 1u);
    EXPECT_EQ(inventory->pending_game_removals().front()->name(), "a");
    // Compares pointers, not names: if the inventory had loaded its own copy of a, the next update
    // would remove that copy and leave the game's one behind.
    bool shared = false;
    for (std::size_t i = 0; i < world.game->object_count(); ++i)
        shared = shared || world.game->object_at(i) == inventory->pending_game_removals().front();
    EXPECT_TRUE(shared) << "an item the game also saved is one object";

    // The loaded scene is made current by hand before the update, as the flights are completed
    // there.
    world.game->current_scene_ = scene;
    world.game->update(0.01f);
    EXPECT_EQ(world.taken, std::vector<std::string>{"lamp"});
    // Index 2 because b and map already take slots 0 and 1.
    EXPECT_EQ(inventory->find_item_index("lamp"), 2);
    EXPECT_TRUE(inventory->items_in_flight().empty());
    // The request that opened the panel for the flight is not in the record, so completing the
    // flight must not leave one on the controller.
    EXPECT_EQ(inventory->controller()->requests(), 0) << "no flight, no request";
}

} // namespace

} // namespace inventory_test
