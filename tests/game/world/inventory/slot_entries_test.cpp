// The inventory entries: their state's click actions and their take
// actions, the per-target tables read from a level's property file with the
// keys missing under a target taken from "root/common/item_in_hand", edits
// that reach the tables, design-mode defaults, the three kinds' names and
// paths, and their saved records.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/logic/InventoryChapters.h"
#include "game/logic/ObjectRefs.h"
#include "game/world/scene/ItemsByType.h"
#include "support/game/world/inventory_fixture.h"
#include "talvo/io/SharedPtr.h"

namespace slot_entries_test {

namespace {

using namespace invtest;
using talvo::io::IStream;
using talvo::io::OStream;

// The number at the end of an action key separates nodes of one kind: set_mark_1 and set_mark_2
// both give packets called "set_mark", as the expected names below show. The edge cases of the
// tables also sit in this text: the over list names the door twice, the leave list names a box
// that has no node, and the bare object has no keys.
const char* const hall_xml = R"(<root><scenes><hall><objects><lamp slot_name="lamp">
  <states>
    <normal click_actions="take_from_inventory_1"><take_from_inventory_1 name="lamp"/></normal>
    <lit click_actions="set_mark_1; set_mark_2"><set_mark_1 name="lit"/><set_mark_2 name="warm"/></lit>
  </states>
  <inventory_take_actions actions="set_mark_1"><set_mark_1 name="taken"/></inventory_take_actions>
  <inventory_actions objects="door; box">
    <door actions="set_mark_1" remove_from_inventory="true"><set_mark_1 name="opened"/></door>
    <box remove_after_use="false" over_object_cursor="box_cursor"/>
    <default actions="set_mark_1"><set_mark_1 name="nothing"/></default>
  </inventory_actions>
  <inventory_on_over_actions objects="door; door"><door actions="set_mark_1"><set_mark_1 name="over"/></door></inventory_on_over_actions>
  <inventory_on_leave_actions objects="box"/>
</lamp><bare/></objects></hall></scenes></root>)";

// A scene object of no inventory kind.
class PlainObject : public logic::BaseSceneObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};

// Both values differ from what an unlisted target answers ("normal" and true), so a check can tell
// whether an answer came from this node or from the built-in default.
const char* const common_xml =
    R"(<root><common><item_in_hand over_object_cursor="use" need_fly_back="false"/></common></root>)";

// The "name" of each packet, in order.
std::vector<std::string> names(const kv::ActionPackets& packets)
{
    std::vector<std::string> out;
    for (const auto& packet : packets) {
        // Declared inside the loop so that a packet without a "name" shows as empty text instead
        // of repeating the name of the packet before it. The edit test relies on this when it
        // expects "set_mark:".
        std::string name;
        packet->get_string("name", name);
        out.push_back(packet->name() + ":" + name);
    }
    return out;
}

// Returns the keys in the order the table iterates them. The expected lists are alphabetical
// although the level file names the door before the box, so the comparisons also check that the
// tables are sorted by target.
template <class Table>
std::vector<std::string> keys(const Table& table)
{
    std::vector<std::string> out;
    for (const auto& entry : table)
        out.push_back(entry.first);
    return out;
}

class SlotEntriesTest : public InventoryFixture {
protected:
    void SetUp() override
    {
        InventoryFixture::SetUp();
        level("hall", hall_xml);
        level(tables::common_property_manager_id, common_xml);
    }

    // Builds the entry while its object stands in a scene called "hall", because the entry gets
    // its owner scene from there; an object in no scene gives an empty owner name, as the kinds
    // test shows. The object is taken out again before the return, and the local scene is not
    // handed to the caller, so the tests work with an entry that stands apart from any scene.
    std::shared_ptr<kv::InventoryItemGameObject> entry(const std::string& name, const std::string& sub_scene = {})
    {
        auto scene = std::make_shared<ActionListScene>("hall");
        auto object = std::make_shared<ItemObject>(name, name, sub_scene);
        scene->push_back_object(object);
        auto made = std::make_shared<kv::InventoryItemGameObject>(object);
        scene->remove_object(object.get());
        return made;
    }

    const std::string lamp = "root/scenes/hall/objects/lamp";
};

// Reads the tables once after attaching and checks them against the level text. Two keys,
// "any_click" and "default", are expected although the objects list holds just the door and the
// box.
TEST_F(SlotEntriesTest, TheTargetTablesHoldTheListedTargetsDefaultAndAnyClick)
{
    auto lamp_entry = entry("lamp");
    lamp_entry->on_game_attached();
    const std::vector<std::string> targets = {"any_click", "box", "default", "door"};
    EXPECT_EQ(keys(lamp_entry->target_settings()), targets);
    EXPECT_EQ(keys(lamp_entry->target_actions()), targets);
    EXPECT_EQ(names(lamp_entry->target_actions().at("door")), std::vector<std::string>{"set_mark:opened"});
    EXPECT_EQ(names(lamp_entry->target_actions().at("default")), std::vector<std::string>{"set_mark:nothing"});
    // The box has no actions key, yet it must still have a row with an empty list. at() would
    // throw if the row were absent, so this checks both things at once.
    EXPECT_TRUE(lamp_entry->target_actions().at("box").empty());
    // Compares addresses, not contents: a setting has to point at the list stored in
    // target_actions(), so that the two tables cannot drift apart.
    EXPECT_EQ(lamp_entry->target_settings().at("door").actions, &lamp_entry->target_actions().at("door"));

    struct Case {
        std::string target;
        bool releases;
        bool flies_back;
        bool removes;
        std::string cursor;
        bool has_properties;
    };
    // The door sets no remove_after_use and is released, while the box sets it to false and is
    // not. The door takes the cursor "use" from the common node, but the box's own "box_cursor"
    // wins over it. The default and any_click rows keep "normal" and true, so the common node does
    // not apply to them. The window is in no table: it gets the same answers as they do, but has
    // no properties.
    const Case cases[] = {
        // need_fly_back false and the cursor come from the common node.
        {"door", true, false, true, "use", true},       {"box", false, false, false, "box_cursor", true},
        {"default", true, true, false, "normal", true}, {"any_click", true, true, false, "normal", true},
        {"window", true, true, false, "normal", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lamp_entry->releases_after_use(c.target), c.releases) << c.target;
        EXPECT_EQ(lamp_entry->flies_back_after_use(c.target), c.flies_back) << c.target;
        EXPECT_EQ(lamp_entry->removes_from_inventory(c.target), c.removes) << c.target;
        EXPECT_EQ(lamp_entry->over_object_cursor(c.target), c.cursor) << c.target;
        EXPECT_EQ(lamp_entry->target_properties(c.target) != nullptr, c.has_properties) << c.target;
    }
    EXPECT_EQ(keys(lamp_entry->over_settings()), std::vector<std::string>{"door"}) << "a target listed twice";
    EXPECT_EQ(names(lamp_entry->over_actions().at("door")), std::vector<std::string>{"set_mark:over"});
    // The box is listed here without a node below it, and the list alone is enough to give it a
    // row.
    EXPECT_EQ(keys(lamp_entry->leave_settings()), std::vector<std::string>{"box"});
    EXPECT_FALSE(lamp_entry->over_settings().at("door").remove_after_use) << "hover entries read no flags";
    EXPECT_EQ(names(lamp_entry->take_actions()), std::vector<std::string>{"set_mark:taken"});
    EXPECT_EQ(names(lamp_entry->click_actions()), std::vector<std::string>{"take_from_inventory:lamp"});

    auto bare = entry("bare");
    bare->on_game_attached();
    EXPECT_EQ(keys(bare->target_settings()), (std::vector<std::string>{"any_click", "default"})) << "without an objects key";
    EXPECT_TRUE(bare->click_actions().empty());
}

// Attaches once and then changes the property tree step by step. Nothing is attached again or
// updated between an edit and its check, so each edit has to reach the entry through its
// listeners. The steps build on one another, so their order matters.
TEST_F(SlotEntriesTest, EditsOfTheTreeReachTheTablesAndTheLists)
{
    auto lamp_entry = entry("lamp");
    lamp_entry->on_game_attached();
    // Both holders are fetched before the list shrinks, to prove by pointer that the targets which
    // stay are not rebuilt when the box is dropped.
    auto door_holder = lamp_entry->target_properties("door");
    auto default_holder = lamp_entry->target_properties("default");

    edit("hall", lamp + "/inventory_actions", "objects", "door");
    EXPECT_EQ(keys(lamp_entry->target_settings()), (std::vector<std::string>{"any_click", "default", "door"}));
    EXPECT_EQ(lamp_entry->target_properties("door"), door_holder) << "a kept target keeps its holder";
    EXPECT_EQ(lamp_entry->target_properties("default"), default_holder);

    // Switching the removal off first takes away one possible reason for not flying back. What
    // remains is the common node's false, and the next edit turns that into true without touching
    // the door's own node.
    edit("hall", lamp + "/inventory_actions/door", "remove_from_inventory", "false");
    EXPECT_TRUE(lamp_entry->flies_back_after_use("door") == false) << "need_fly_back still false from the common node";
    edit(tables::common_property_manager_id, "root/common/item_in_hand", "need_fly_back", "true");
    EXPECT_TRUE(lamp_entry->flies_back_after_use("door")) << "a key missing under the target follows the common node";

    edit("hall", lamp + "/inventory_actions/door", "actions", "set_mark_1; set_mark_2");
    // The door has no set_mark_2 node, so the added action still yields a packet, but one whose
    // name is empty.
    EXPECT_EQ(names(lamp_entry->target_actions().at("door")), (std::vector<std::string>{"set_mark:opened", "set_mark:"}));
    edit("hall", lamp + "/inventory_take_actions", "actions", "");
    EXPECT_TRUE(lamp_entry->take_actions().empty());
    edit("hall", lamp + "/inventory_on_over_actions", "objects", "");
    EXPECT_TRUE(lamp_entry->over_settings().empty());
}

// set_state() alone leaves the click actions as they were; on_update() is what replaces them. The
// check between the two calls fixes that delay, so code that needs the new list has to let an
// update pass first.
TEST_F(SlotEntriesTest, AStateChangeReachesTheClickActionsAtTheNextUpdate)
{
    auto lamp_entry = entry("lamp");
    lamp_entry->on_game_attached();
    lamp_entry->set_state("lit");
    EXPECT_EQ(names(lamp_entry->click_actions()), std::vector<std::string>{"take_from_inventory:lamp"});
    lamp_entry->on_update(0.5f);
    EXPECT_EQ(names(lamp_entry->click_actions()), (std::vector<std::string>{"set_mark:lit", "set_mark:warm"}));
    lamp_entry->set_state("broken");
    lamp_entry->on_update(0.5f);
    EXPECT_TRUE(lamp_entry->click_actions().empty()) << "a state without a node";
    EXPECT_EQ(names(lamp_entry->take_actions()), std::vector<std::string>{"set_mark:taken"})
        << "the take actions do not depend on the state";
}

// Detaching empties the inventory target table and stops it from following the tree, while the
// table of hover targets keeps its row. The edit made in between must stay without effect until
// the next attach, which then reads "window" in place of the door and the box.
TEST_F(SlotEntriesTest, DetachingForgetsTheInventoryTargetsAndAttachingReadsThemAgain)
{
    auto lamp_entry = entry("lamp");
    lamp_entry->on_game_attached();
    lamp_entry->on_game_detached();
    EXPECT_TRUE(lamp_entry->target_settings().empty());
    EXPECT_EQ(keys(lamp_entry->over_settings()), std::vector<std::string>{"door"}) << "hover tables stay";
    edit("hall", lamp + "/inventory_actions", "objects", "window");
    EXPECT_TRUE(lamp_entry->target_settings().empty()) << "no holder listens while detached";
    lamp_entry->on_game_attached();
    EXPECT_EQ(keys(lamp_entry->target_settings()), (std::vector<std::string>{"any_click", "default", "window"}));
}

// With design mode on, attaching writes default keys into the property tree where they are absent
// and leaves existing ones alone. The bare object shows the writing and the lamp shows what is
// kept. The mode has to be on before on_game_attached(), since the checks follow that call
// directly.
TEST_F(SlotEntriesTest, DesignModeWritesTheDefaultsIntoTheTree)
{
    design_mode(true);
    auto bare = entry("bare");
    bare->on_game_attached();
    const std::string normal = "root/scenes/hall/objects/bare/states/normal";
    EXPECT_EQ(value("hall", normal, "click_actions"), "take_from_inventory");
    EXPECT_EQ(value("hall", normal + "/take_from_inventory", "name"), "bare");
    // Compared as a number because the text form of the written value does not matter: "-1" and
    // "-1.0" would both pass. The value -1 is exact as a float, so plain equality is enough.
    EXPECT_EQ(talvo::properties::text_to_float(value("hall", normal + "/take_from_inventory", "action_delay")), -1.0f);
    EXPECT_EQ(names(bare->click_actions()), std::vector<std::string>{"take_from_inventory:bare"});
    EXPECT_EQ(value("hall", "root/scenes/hall/objects/bare/inventory_actions/default", "actions"), "random_hint");

    auto lamp_entry = entry("lamp");
    lamp_entry->on_game_attached();
    // The door's own node has no need_fly_back key in the level text, so the value found here was
    // written on attaching. It is false because the door removes the item; for the box below, the
    // reason is that the item is not released.
    EXPECT_EQ(value("hall", lamp + "/inventory_actions/door", "need_fly_back"), "false")
        << "removed from the inventory: no fly back";
    EXPECT_EQ(value("hall", lamp + "/inventory_actions/box", "need_fly_back"), "false") << "not released: no fly back";
    EXPECT_EQ(value("hall", lamp + "/states/normal", "click_actions"), "take_from_inventory_1") << "kept";
    EXPECT_EQ(value("hall", lamp + "/inventory_actions/default", "actions"), "set_mark_1") << "kept";
    // Both keys have to change: the box starts with remove_after_use false and with the
    // need_fly_back false that design mode wrote. After the two edits it flies back like any
    // released target.
    edit("hall", lamp + "/inventory_actions/box", "remove_after_use", "true");
    edit("hall", lamp + "/inventory_actions/box", "need_fly_back", "true");
    EXPECT_TRUE(lamp_entry->flies_back_after_use("box"));
    // EXPECT checks carry on after a failure, so a failed check above does not keep this line from
    // switching the mode off for the tests that follow.
    design_mode(false);
}

// Runs the three kinds of entry through the same getters, using pointers to their common base.
// None of them is attached, so names, paths and the state "normal" must be available from
// construction alone.
TEST_F(SlotEntriesTest, TheKindsNameTheirSceneSubSceneSlotAndPath)
{
    auto scene_item = entry("lamp", "drawer");
    // The item is called "map" and its slot "maps", so the table can tell a slot name from an item
    // name; for the other two kinds both are the same word.
    auto global = std::make_shared<kv::GlobalInventoryItemGameObject>(std::make_shared<GlobalItemObject>("map", "maps"));
    auto by_type =
        std::make_shared<kv::InventoryItemsByTypeGameObject>("attic", std::make_shared<kv::ItemsByType>("coin", 5, 3));
    struct Case {
        std::shared_ptr<kv::InventorySlotGameObject> entry;
        std::string owner;
        std::string sub_scene;
        std::string name;
        std::string slot;
        std::string path;
    };
    const Case cases[] = {
        {scene_item, "hall", "drawer", "lamp", "lamp", "root/scenes/hall/sub_scenes/drawer/objects/lamp"},
        {global, "common_scene", "", "map", "maps", kv::global_inventory_item_path("map")},
        {by_type, "attic", "", "coin", "coin", "root/scenes/attic/objects/coin"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.entry->owner_scene_name(), c.owner) << c.name;
        EXPECT_EQ(c.entry->sub_scene_name(), c.sub_scene) << c.name;
        EXPECT_EQ(c.entry->name(), c.name);
        EXPECT_EQ(c.entry->item_name(), c.name);
        EXPECT_EQ(c.entry->slot_name(), c.slot) << c.name;
        EXPECT_EQ(c.entry->properties_path(), c.path) << c.name;
        EXPECT_EQ(c.entry->state(), "normal");
    }
    // The factory picks the kind from the type of the scene object. A global one belongs to
    // "common_scene" without standing in any scene, an ordinary one outside a scene has an empty
    // owner, and an object of neither type gives null. Calling the global kind's constructor
    // directly with an ordinary object throws instead of returning null.
    EXPECT_EQ(kv::make_inventory_item(std::make_shared<GlobalItemObject>("m", "m"))->owner_scene_name(), "common_scene");
    EXPECT_EQ(kv::make_inventory_item(std::make_shared<ItemObject>("k", "k"))->owner_scene_name(), "");
    EXPECT_EQ(kv::make_inventory_item(std::make_shared<PlainObject>()), nullptr);
    EXPECT_THROW(kv::GlobalInventoryItemGameObject(std::make_shared<ItemObject>("k", "k")), std::invalid_argument);
}

using testsupport::saved;

// A shared reference met for the first time: the object record (identity,
// factory name, body size, body) and its count block.
Bytes& first_reference(Bytes& b, const std::string& class_name, const std::string& body)
{
    // The length goes in front of the body and is taken from body.size(), so a test can change a
    // body without adjusting a number here.
    b.u32(0xFFFFFF01).u32(2).u32(0).u32(0).str(class_name).u32(static_cast<std::uint32_t>(body.size())).raw(body);
    // The count block has the same layout as the object record: its own name "long", a body length
    // of 4 and then four zero bytes. It follows the whole object body, so the order of the two
    // statements is part of the format.
    return b.u32(0xFFFFFF01).u32(3).u32(0).u32(0).str("long").u32(4).u32(0);
}

// Spells out the expected bytes by hand for each kind, then reads one record back. Any change to
// the order or width of a saved field shows up here, and such a change would also make existing
// saves unreadable.
TEST_F(SlotEntriesTest, TheRecordsOpenWithZeroVersionsAndCarryTheStateAndTheSource)
{
    auto scene_item = entry("lamp");
    scene_item->set_state("lit");
    const std::string object_body = Bytes().str("lamp").str("lamp").str("");
    Bytes item;
    // Two zero words come first, then the state, then the owner scene. The helper appends the
    // object reference to this same buffer and returns it, so the buffer holds the full record by
    // the time it is compared.
    item.i32(0).i32(0).str("lit").str("hall");
    EXPECT_EQ(hex(saved(*scene_item)), hex(first_reference(item, item_class, object_body)));

    auto global = std::make_shared<kv::GlobalInventoryItemGameObject>(std::make_shared<GlobalItemObject>("map", "maps"));
    Bytes global_bytes;
    // The global kind has one more leading word than the scene kind. The text after its state is
    // empty, although owner_scene_name() answers "common_scene" for such an item, so that name is
    // not taken from the record.
    global_bytes.i32(0).i32(0).i32(0).str("normal").str("");
    EXPECT_EQ(hex(saved(*global)),
              hex(first_reference(global_bytes, global_item_class, Bytes().str("map").str("maps").str(""))));

    kv::InventoryItemsByTypeGameObject by_type("attic", std::make_shared<kv::ItemsByType>("coin", 5, 3));
    Bytes type_bytes;
    type_bytes.i32(0).i32(0).str("normal").str("attic");
    const std::string record_body = Bytes().i32(0).str("coin").u32(5).u32(3).u32(3);
    EXPECT_EQ(hex(saved(by_type)),
              hex(first_reference(type_bytes, "class talvo::kiln_game::kv_engine::ItemsByType", record_body)));

    // Read back: the version words are not checked, the state waits for the
    // next attach.
    std::string bytes = saved(*scene_item);
    // Makes the first version word non-zero. The load below must still succeed and give the same
    // entry.
    bytes[0] = 7;
    auto buffer = memory(bytes);
    IStream in(buffer.get(), nullptr);
    kv::InventoryItemGameObject loaded;
    loaded.load(in);
    EXPECT_EQ(loaded.state(), "lit");
    EXPECT_EQ(loaded.owner_scene_name(), "hall");
    EXPECT_EQ(loaded.name(), "lamp");
    EXPECT_EQ(loaded.slot_name(), "lamp");
    // No on_update() is needed after a load: attaching already builds the click actions for the
    // loaded state "lit". This differs from set_state() on an attached entry, where the list waits
    // for the next update.
    loaded.on_game_attached();
    EXPECT_EQ(names(loaded.click_actions()), (std::vector<std::string>{"set_mark:lit", "set_mark:warm"}));

    // A record cut anywhere changes nothing.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 3) {
        // Takes the first 0, 3, 6 and so on bytes, and each piece is shorter than the whole
        // record. Some cuts fall after the state text has been read, so a load that stored each
        // field as it came would leave "lit" behind and fail the check below.
        auto part = memory(bytes.substr(0, cut));
        IStream short_in(part.get(), nullptr);
        kv::InventoryItemGameObject partial;
        partial.load(short_in);
        EXPECT_EQ(partial.state(), "normal") << cut;
        EXPECT_EQ(partial.owner_scene_name(), "") << cut;
        EXPECT_EQ(partial.scene_object(), nullptr) << cut;
    }
}

} // namespace

} // namespace slot_entries_test
