// The action-list reader over property trees: list syntax and the kind rule,
// every kind's parameters with their types and defaults, the keys every
// packet carries, custom readers, the skippable-block fallback, nested
// groups, and the design-mode hooks (the packet cache, the announcements,
// the choosers, the name chooser and the blink fix-up).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ActionNames.h"
#include "game/logic/ActionReader.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "game/logic/DeveloperModules.h"
#include "studio/kiln/ConfigStore.h"
#include "support/core_fixture.h"
#include "support/game/logic/condition_doubles.h"
#include "tables/StringKeys.h"
#include "talvo/properties/Holder.h"

namespace action_reader_test {

namespace {

using namespace enginetest;
using talvo::kiln_game::NamedProperties;

// Default manager id and base path for read() and node(). An item's node lies at kBase plus "/"
// plus the item, so "show_object_1" is read from "root/scenes/hall/door/show_object_1".
const std::string kManager = "hall";
const std::string kCommon = tables::common_property_manager_id;
const std::string kBase = "root/scenes/hall/door";

// Records the manager's change announcements.
class Announcements : public talvo::properties::PropertyManagerEvents {
public:
    // Each change becomes one line of owner path, "@" and key, such as
    // "root/scenes/hall/door/show_object_1@name". Repeated announcements are kept as repeated
    // lines, so a test looks for a line and does not compare the whole list.
    void on_property_changed(talvo::properties::Property* property) override
    {
        lines.push_back(property->owner()->id() + "@" + property->name());
    }
    std::vector<std::string> lines;
};

// The reader finds its managers through process-wide pointers, which this fixture aims at its own
// selecter member. A test stores values with node(), then reads lists with read() or read_one();
// values stored after a read show up only in the next one.
class ActionReaderTest : public core_test::LogFixture {
protected:
    // The config store, the switches and the packet cache outlive a single test, so all three are
    // put back to a known state here. Without that, design mode or cached packets from an earlier
    // test would change what this one reads.
    void SetUp() override
    {
        LogFixture::SetUp();
        talvo::kiln::app_config().clear();
        kv::config_switches_testing::reset();
        kv::register_config_switches();
        kv::clear_design_action_packets();
        kv::set_property_manager_selecter(&selecter);
        kv::set_action_list_reader(&kv::property_action_list_reader());
        // Only these two ids have a manager at the start. A test that needs another one registers
        // it itself, as the "cellar" test does.
        selecter.register_property_manager(kManager, "");
        selecter.register_property_manager(kCommon, "");
    }
    // Runs before the fixture's members are destroyed, so the global pointer to selecter is taken
    // back while the object still exists. The base class is torn down last, mirroring SetUp().
    void TearDown() override
    {
        kv::set_selecter_registry(nullptr);
        kv::set_action_list_reader(nullptr);
        kv::set_property_manager_selecter(nullptr);
        kv::clear_design_action_packets();
        kv::config_switches_testing::reset();
        talvo::kiln::app_config().clear();
        LogFixture::TearDown();
    }

    // The value is written first and synced afterwards, so the sync already sees it. A test calls
    // this before its reads, because the hooks run as part of reading.
    void design_mode(bool on)
    {
        talvo::kiln::app_config().set_value("debug/@design_mode", on);
        talvo::kiln::app_config().sync_values();
    }

    // Each call starts with an empty container and returns the packets in list order. The base is
    // the parent path of the items and not the path of an item itself.
    kv::ActionPackets read(const std::string& list, const std::string& base = kBase, const std::string& manager = kManager)
    {
        kv::ActionPackets packets;
        kv::enum_actions(list, base, manager, packets);
        return packets;
    }
    // For lists that hold exactly one item. The check is EXPECT and not ASSERT, because a fatal
    // gtest assertion needs a function returning void. On an empty result the caller gets an empty
    // packet instead of a null pointer, so a later at() throws and fails the test without a null
    // dereference.
    std::shared_ptr<NamedProperties> read_one(const std::string& item)
    {
        kv::ActionPackets packets = read(item);
        EXPECT_EQ(packets.size(), 1u);
        return packets.empty() ? std::make_shared<NamedProperties>() : packets.front();
    }
    // Stores one value for an item. A path starting with "root/" is used as it stands, anything
    // else is put under kBase: "use_key/conditions" becomes
    // "root/scenes/hall/door/use_key/conditions".
    void node(const std::string& item, const std::string& key, const std::string& value,
              const std::string& manager = kManager)
    {
        selecter.set(manager, item.starts_with("root/") ? item : kBase + "/" + item, key, value);
    }

    Selecter selecter;
};

// The kind-specific parameters of a packet: every key but the common ones.
std::string own_parameters(const NamedProperties& packet)
{
    // "name" is deliberately absent from these ten keys: it is a parameter of the single kinds, so
    // it has to stay in the text that is compared.
    static const std::vector<std::string> common = {"action_delay",
                                                    "execute_once",
                                                    "scene_name",
                                                    "active",
                                                    "conditions",
                                                    "marked_for_hint_conditions",
                                                    "conditions_prop_base",
                                                    "marked_for_hint_conditions_prop_base",
                                                    "prop_base",
                                                    "property_manager_id"};
    // Pairs are joined with ";" in the order of the property map, with no separator at the start.
    // Values are not escaped, so a point keeps its own semicolon, as in "name=;position=512; 384".
    std::string text;
    for (const auto& [key, value] : packet.properties())
        if (std::find(common.begin(), common.end(), key) == common.end())
            text += (text.empty() ? "" : ";") + key + "=" + value;
    return text;
}

// Covers the splitting of the list and the rule that turns an item into a kind: trailing digits
// are dropped together with one underscore before them.
TEST_F(ActionReaderTest, ItemsGiveOnePacketEachNamedAfterTheirKind)
{
    const kv::ActionPackets packets = read("show_object_1; play_sound; fake");
    ASSERT_EQ(packets.size(), 3u);
    const char* names[] = {"show_object", "play_sound", "fake"};
    const char* items[] = {"show_object_1", "play_sound", "fake"};
    // The name loses the number but prop_base keeps it. That lets several items of one kind in the
    // same list have separate nodes.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(packets[i]->name(), names[i]);
        EXPECT_EQ(packets[i]->properties().at("prop_base"), kBase + "/" + items[i]);
        EXPECT_EQ(packets[i]->properties().at("property_manager_id"), kManager);
    }

    // An empty list gives no packets and a closing ";" adds none, yet an empty item between two
    // separators gives a packet with an empty name. "a__7" loses only one underscore and becomes
    // "a_"; "123" would be left with nothing and stays whole; "hint_object_" has no digits, so its
    // underscore stays. Repeated items are not merged.
    const struct {
        const char* list;
        std::vector<std::string> kinds;
    } cases[] = {
        {"", {}},
        {"a;;b", {"a", "", "b"}},
        {"show_object12; a__7; 123; hint_object_", {"show_object", "a_", "123", "hint_object_"}},
        {"play_sound; play_sound", {"play_sound", "play_sound"}},
        {"fake;", {"fake"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // The output starts with a leftover packet, so the comparison also proves that
        // enum_actions() replaces the old content and does not append to it.
        kv::ActionPackets output = {std::make_shared<NamedProperties>("stale")};
        kv::enum_actions(c.list, kBase, kManager, output);
        std::vector<std::string> kinds;
        for (const auto& packet : output)
            kinds.push_back(packet->name());
        EXPECT_EQ(kinds, c.kinds);
    }
    // The list form gives the same packets.
    kv::ActionPacketList list;
    kv::enum_actions("set_mark_2; fake", kBase, kManager, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front()->properties().at("prop_base"), kBase + "/set_mark_2");
}

// No values are stored for these items, so each packet shows purely the defaults. A change to a
// default, a key or a parameter's type shows up as a different text.
TEST_F(ActionReaderTest, EveryKindReadsItsParametersWithTheirDefaults)
{
    // Keys within a row are in alphabetical order, since that is how own_parameters() meets them.
    // Defaults appear in the text form of their type: 120 seconds as "120.00", a point as "0; 0",
    // a flag as "true" or "false".
    const std::map<std::string, std::string> expected = {
        {"set_mark", "name="},
        {"reset_mark", "name="},
        {"set_global_mark", "name="},
        {"reset_global_mark", "name="},
        {"inc_counter", "name="},
        {"dec_counter", "name="},
        {"lua_function", "name="},
        {"show_object", "name=;show_time=0.00"},
        {"hide_object", "hide_time=0.00;name=;remove_on_hide=false"},
        {"remove_object", "name="},
        {"restore_object", "name="},
        {"set_animation_time", "name=;time=0.00"},
        {"pause_animation", "name=;pause=true"},
        {"set_takeable", "name="},
        {"reset_takeable", "name="},
        {"zoom_object", "object="},
        {"take_object", "instantly=false;name="},
        {"enable_blink", "enable=true;object_name="},
        {"set_object_state", "object_name=;state_name="},
        {"set_objects_min_deep_level", "deep_level=0"},
        {"reset_objects_min_deep_level", ""},
        {"drop_object", "click_enabled=false;name=;position=512; 384;time=1.00;x_ra=0.00;x_rb=0.00;y_ra=0.00;y_rb=0.00"},
        {"break_drop", "name="},
        {"rotate_object", "angle=0.00;name=;relative=true;rotation_center=0; 0;time=1.00"},
        {"set_object_cursor", "cursor=normal;name="},
        {"add_particles", "image_id=;obj_name=;offset=0; 0;particles_name=;psi="},
        {"remove_particles", "obj_name=;particles_name="},
        {"hide_all_zoomed", ""},
        {"show_sub_scene", "name="},
        {"set_hint", "name=root/hints/@default_hint;other_dialog_policy=skip_current"},
        {"random_hint", "text_key_base=root/hints/random_hint"},
        {"set_game_info", "text_key=root/game_info/@default_info"},
        {"show_game_info_dialog", "text_key=root/game_info/@default_info"},
        {"hint_object", "infinite=false;name="},
        {"charge_hint", "percent=1.00"},
        {"fast_remove_hints", ""},
        {"show_hint_button", "show=true"},
        {"remove_from_inventory", "name="},
        {"remove_inventory_slot", "name="},
        {"take_from_inventory", "name="},
        {"add_global_inventory_item", "name="},
        {"inventory_item_takeable", "name=;takeable=false"},
        {"inventory_item_set_state", "name=;state="},
        {"show_inventory", "time=3.00"},
        {"reset_item_in_hand", "need_fly_back=true"},
        {"show_inventory_item_dialog", "common=true;inventory_item="},
        {"items_by_type_task", "name="},
        {"task_list_size", "size=4"},
        {"push_item_in_task", "name="},
        {"inventory_item_task", "item_names=;view_type=name"},
        {"clear_task_list", ""},
        {"enable_group", "name="},
        {"item_by_name_change_group", "group_name=new_group;items="},
        {"enable_items_by_contour", "group="},
        {"set_task_context", "name="},
        {"activate_task", "name="},
        {"set_task_complete", "name="},
        {"show_dialog", "changable_spots=false;common=false;name="},
        {"add_diary_record", "name="},
        {"current_dialog_next_page", ""},
        {"show_interface", "instantly=true"},
        {"hide_interface", "instantly=true"},
        {"set_permanent_cursor", "cursor_name="},
        {"ultra_violet_on", ""},
        {"ultra_violet_off", ""},
        {"enable_input", "enable=true"},
        {"switch_interface_mode", "mode="},
        {"enable_container", "enable=true;name="},
        {"open_container", "name="},
        {"close_container", "name="},
        {"enable_close_container", "enable=true"},
        {"enable_circles", "enable=true;name="},
        {"open_circles", "name="},
        {"close_circles", "name="},
        {"enter_skipable_block", "name=;time=120.00"},
        {"leave_skipable_block", "name="},
        {"close_skipable_block", "name="},
        {"skip_block", "name="},
        {"check_minigame_enter_skip", ""},
        {"execute", "name="},
        {"start_global_script", "class_name=;name="},
        {"start_script", "class_name=;name=;param_1=;param_2=;param_3="},
        {"stop_script", "name=;remove=false"},
        {"attach_script", "name="},
        {"start_trigger", "name="},
        {"stop_trigger", "name="},
        {"do_trigger", "name="},
        {"play_sound", "name="},
        {"enable_sound_group", "enable=true;name="},
        {"set_sound_group_volume", "name=;time=0.00;volume=1.00"},
        {"enter_music_mode", "mode="},
        {"start_mini_game", "name=;type="},
        {"change_scene", "effect=default;name=;start_new=false"},
        {"remove_from_visited", "name=;next_time_auto_load=true"},
        {"scenario_complete", ""},
        {"survey", ""},
        {"actions_group", "actions_group_actions=;actions_group_prop_base=" + kBase + "/actions_group/actions"},
        {"fake", ""},
    };
    // Both sizes are pinned before the loop. A map keeps one row per key, so a row entered twice
    // would leave the table short of 98. A new kind needs a row here and a new count in both
    // lines.
    ASSERT_EQ(kv::action_kinds().size(), 98u);
    ASSERT_EQ(expected.size(), 98u);
    for (const std::string& kind : kv::action_kinds()) {
        SCOPED_TRACE(kind);
        // Fatal on purpose: a kind without a row ends the test here, before at() would throw on
        // it.
        ASSERT_EQ(expected.count(kind), 1u);
        const auto packet = read_one(kind);
        EXPECT_EQ(packet->name(), kind);
        EXPECT_EQ(own_parameters(*packet), expected.at(kind));
    }
}

// Shows how stored text is turned into a typed value and written back. The packet holds the
// normalized text and not the stored one, except for plain strings, which keep even their outer
// spaces.
TEST_F(ActionReaderTest, ValuesAreStoredInTheTextFormOfTheirType)
{
    // Times are rounded to two decimals (0.126 gives "0.13") and read up to the first foreign
    // character ("1.5s" gives "1.50"). Text without a number gives zero and not the default: "abc"
    // for size yields "0" although the default is 4. Flags are true only for the exact word
    // "true". A point accepts a comma as separator, but with one number missing the whole default
    // "512; 384" returns.
    const struct {
        const char* item;
        const char* key;
        const char* stored;
        const char* packet;
    } cases[] = {
        {"show_object_1", "show_time", "0.126", "0.13"}, {"show_object_2", "show_time", "1.5s", "1.50"},
        {"show_object_3", "show_time", "abc", "0.00"},   {"take_object", "instantly", "1", "false"},
        {"take_object_2", "instantly", "True", "false"}, {"take_object_3", "instantly", "true", "true"},
        {"task_list_size", "size", "-7", "-7"},          {"task_list_size_2", "size", "abc", "0"},
        {"drop_object", "position", "5; -3", "5; -3"},   {"drop_object_2", "position", "5,6", "5; 6"},
        {"drop_object_3", "position", "7", "512; 384"},  {"set_mark", "name", " spaced ", " spaced "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Each row uses an item number of its own, so a value stored for one case cannot reach
        // another that reads the same kind.
        node(c.item, c.key, c.stored);
        EXPECT_EQ(read_one(c.item)->properties().at(c.key), c.packet);
    }
}

// Covers the keys that do not depend on the kind, where they are read from, and the exceptions
// some kinds make.
TEST_F(ActionReaderTest, EveryPacketCarriesTheCommonKeys)
{
    // The whole map is compared, so a key too many fails as surely as a missing one. The two
    // condition lists point to child nodes of the item, "conditions" and "marked_for_hint", and
    // those paths are in the packet even when the nodes hold nothing.
    const auto plain = read_one("show_object_1");
    EXPECT_EQ(plain->properties(), (NamedProperties::PropertyMap{
                                       {"action_delay", "0.00"},
                                       {"active", "true"},
                                       {"conditions", ""},
                                       {"conditions_prop_base", kBase + "/show_object_1/conditions"},
                                       {"execute_once", "false"},
                                       {"marked_for_hint_conditions", ""},
                                       {"marked_for_hint_conditions_prop_base", kBase + "/show_object_1/marked_for_hint"},
                                       {"name", ""},
                                       {"prop_base", kBase + "/show_object_1"},
                                       {"property_manager_id", kManager},
                                       {"scene_name", ""},
                                       {"show_time", "0.00"}}));

    // For this kind the target is "name", and the common "scene_name" is left out of the packet
    // even though the node has a value for it.
    node("change_scene", "scene_name", "attic");
    node("change_scene", "name", "cellar");
    const auto change = read_one("change_scene");
    EXPECT_EQ(change->properties().count("scene_name"), 0u);
    EXPECT_EQ(change->properties().at("name"), "cellar");

    // Sixteen kinds are kept from the hint unless their node says otherwise.
    int kept = 0;
    for (const std::string& kind : kv::action_kinds()) {
        // The suffix gives every kind an item without stored values, so the "change_scene" node
        // filled above has no influence and only the defaults are counted.
        const auto packet = read_one(kind + "_9");
        const std::string& marked = packet->properties().at("marked_for_hint_conditions");
        // An empty condition list means the action is marked for the hint; the literal "false"
        // keeps it out. kept counts the second group.
        EXPECT_EQ(marked, kv::hint_marked_by_default(kind) ? "" : "false") << kind;
        kept += marked == "false";
    }
    EXPECT_EQ(kept, 16);
    // A kind that no table knows behaves like a marked one and gets the empty list.
    EXPECT_EQ(read_one("lantern_on")->properties().at("marked_for_hint_conditions"), "");

    // An item with conditions, hint marking, delay, once-only mark and scene.
    node("use_key", "action_delay", "0.5");
    node("use_key", "execute_once", "true");
    node("use_key", "scene_name", "attic");
    node("use_key", "active", "false");
    // The conditions come from the key "conditions" of the child node with the same name, not from
    // the item's own node. The hint marking works the same way through "marked_for_hint".
    node("use_key/conditions", "conditions", "have_marks_1");
    node("set_hint/marked_for_hint", "conditions", "random");
    // "use_key" is no built-in kind, yet all its common keys are read. They do not depend on the
    // kind being known.
    const auto item = read_one("use_key");
    EXPECT_EQ(item->properties().at("action_delay"), "0.50");
    EXPECT_EQ(item->properties().at("execute_once"), "true");
    EXPECT_EQ(item->properties().at("scene_name"), "attic");
    EXPECT_EQ(item->properties().at("active"), "false");
    EXPECT_EQ(item->properties().at("conditions"), "have_marks_1");
    EXPECT_EQ(read_one("set_hint")->properties().at("marked_for_hint_conditions"), "random");
}

// Readers are asked in the order of their registration until one returns true, and only for kinds
// the built-in table does not know.
TEST_F(ActionReaderTest, CustomReadersTakeTheKindsNoTableReads)
{
    node("set_scene_objects_offset_1", "offset", "5; -3");
    node("lantern_on", "radius", "40");
    // Without a reader: the common keys only.
    EXPECT_EQ(own_parameters(*read_one("set_scene_objects_offset_1")), "");

    std::vector<std::string> asked;
    // Returning false declines the kind and passes it to the next reader. This one only notes that
    // it was asked, and with which name.
    kv::register_custom_action_reader([&](const std::string& kind, talvo::properties::PropertyHolder&, NamedProperties&) {
        asked.push_back(kind);
        return false;
    });
    // Stands between the two recording readers, so the record shows whether it ended the search
    // for its own kind and let others through.
    kv::register_custom_action_reader(kv::read_set_scene_objects_offset);
    kv::register_custom_action_reader(
        [&](const std::string& kind, talvo::properties::PropertyHolder& holder, NamedProperties& packet) {
            // The prefix tells this reader's entries from those of the first one. It accepts
            // whatever reaches it, so it has to be registered last.
            asked.push_back("last " + kind);
            packet.set_string("radius", holder.get_string("radius", ""));
            return true;
        });
    const auto offset = read_one("set_scene_objects_offset_1");
    // The reader is given the kind without the number, while its holder still reads the node of
    // "set_scene_objects_offset_1".
    EXPECT_EQ(offset->name(), "set_scene_objects_offset");
    EXPECT_EQ(own_parameters(*offset), "offset=5; -3");
    EXPECT_EQ(own_parameters(*read_one("lantern_on")), "radius=40");
    // Known kinds and "fake" never reach the readers.
    read("fake; show_object");
    // The offset kind is noted once, because the second reader accepted it and the last was not
    // reached. "lantern_on" is noted twice: declined by the first two readers, taken by the last.
    EXPECT_EQ(asked, (std::vector<std::string>{"set_scene_objects_offset", "lantern_on", "last lantern_on"}));
}

// A value is looked up in the item's own node first, then in the shared node, and only then does
// the built-in default apply.
TEST_F(ActionReaderTest, ASkippableBlockFallsBackToTheSharedSet)
{
    EXPECT_EQ(read_one("enter_skipable_block")->properties().at("time"), "120.00");
    // The shared node belongs to the common manager and not to the scene's, hence the explicit
    // manager argument. The path starts with "root/", so node() does not put it under kBase.
    node("root/common/skipable_block", "time", "30", kCommon);
    node("root/common/skipable_block", "action_delay", "2", kCommon);
    const auto block = read_one("enter_skipable_block_2");
    EXPECT_EQ(block->properties().at("time"), "30.00");
    // The common keys fall back to it too.
    EXPECT_EQ(block->properties().at("action_delay"), "2.00");
    // The shared node still says 30 here, so a result of "5.00" proves that the item's own value
    // wins.
    node("enter_skipable_block_3", "time", "5");
    EXPECT_EQ(read_one("enter_skipable_block_3")->properties().at("time"), "5.00");
}

// The packet carries the nested list as text plus the base its items are to be read from. Those
// two values are what a later enum_actions() call needs.
TEST_F(ActionReaderTest, AGroupHoldsItsNestedListAndNotItsPackets)
{
    // The list is the key "actions" in the child node "actions", so the nested items lie one level
    // deeper, at "actions_group_1/actions/show_object" and so on.
    node("actions_group_1/actions", "actions", "show_object; play_sound");
    const auto group = read_one("actions_group_1");
    EXPECT_EQ(group->properties().at("actions_group_actions"), "show_object; play_sound");
    EXPECT_EQ(group->properties().at("actions_group_prop_base"), kBase + "/actions_group_1/actions");
    // Outside design mode the nested items are not read.
    EXPECT_EQ(selecter.managers.at(kManager)->find(kBase + "/actions_group_1/actions/show_object"), nullptr);
}

TEST_F(ActionReaderTest, DesignModeSharesPacketsAnnouncesReadsAndOffersChoosers)
{
    // Has to come before the first read, or the packets would not be put in the cache that the
    // checks below look into.
    design_mode(true);
    Registry registry;
    kv::set_selecter_registry(&registry);
    Announcements announcements;
    // Attached before the first node() call. The listener is a local object while the manager
    // belongs to the fixture, so it is detached again at the end of the test.
    selecter.managers.at(kManager)->add_listener(&announcements);

    node("show_object_1", "name", "lamp");
    const auto first = read_one("show_object_1");
    // The cache is keyed by the item's full path, number included.
    EXPECT_EQ(kv::design_action_packet(kBase + "/show_object_1"), first);
    node("show_object_1", "name", "vase");
    const auto second = read_one("show_object_1");
    // This compares pointers. Whoever kept the packet from the first read therefore sees the new
    // value "vase" in it without reading again.
    EXPECT_EQ(second, first); // the same object, read again
    EXPECT_EQ(first->properties().at("name"), "vase");

    std::vector<std::string> announced = announcements.lines;
    EXPECT_NE(std::find(announced.begin(), announced.end(), kBase + "/show_object_1@name"), announced.end());
    // No value was ever stored for "action_delay", so a key is announced by being read with its
    // default as well.
    EXPECT_NE(std::find(announced.begin(), announced.end(), kBase + "/show_object_1@action_delay"), announced.end());

    // One chooser for the list itself is offered per read. show_object_1 has been read twice by
    // now, which makes two.
    EXPECT_EQ(std::count(registry.offered.begin(), registry.offered.end(), "actions " + kBase + " actions"), 2);
    EXPECT_NE(std::find(registry.offered.begin(), registry.offered.end(), "engine 0 " + kBase + "/show_object_1 name 011"),
              registry.offered.end());
    EXPECT_NE(std::find(registry.offered.begin(), registry.offered.end(),
                        "conditions " + kBase + "/show_object_1/conditions conditions"),
              registry.offered.end());
    EXPECT_NE(std::find(registry.offered.begin(), registry.offered.end(), "scenes " + kBase + "/show_object_1 scene_name"),
              registry.offered.end());

    // Nested groups are read for their hooks.
    node("actions_group_1/actions", "actions", "play_sound_4");
    read_one("actions_group_1");
    EXPECT_NE(kv::design_action_packet(kBase + "/actions_group_1/actions/play_sound_4"), nullptr);

    // An old "mark_for_hint" key is kept out of the file.
    node("hint_object", "mark_for_hint", "true");
    read_one("hint_object");
    // Storing a value with node() does not set this flag, as the last check of the blink test
    // shows, so here it was set by the read.
    EXPECT_TRUE(selecter.managers.at(kManager)->find(kBase + "/hint_object")->own_property("mark_for_hint")->is_changed());

    // A manager id without a manager is logged once, and the read goes on.
    const auto orphan = read("set_mark; reset_mark", "root/x", "no_such_manager");
    // Both items still give packets, and these carry the manager id exactly as it was passed in.
    ASSERT_EQ(orphan.size(), 2u);
    EXPECT_EQ(orphan[0]->properties().at("property_manager_id"), "no_such_manager");
    selecter.managers.at(kManager)->remove_listener(&announcements);
}

// Indices 0 to 99 are the built-in names and the names added by listers follow, here one at index
// 100, which makes 101 in all.
TEST_F(ActionReaderTest, TheNameChooserListsTheBuiltInNamesThenTheListersOnce)
{
    kv::ActionsPropertyValueSelecter chooser;
    EXPECT_FALSE(chooser.multi_value());
    EXPECT_TRUE(chooser.second_option());
    EXPECT_TRUE(chooser.third_option());
    EXPECT_TRUE(chooser.fourth_option());
    int calls = 0;
    // The lister appends to the vector it is given and counts its calls, which shows whether the
    // chooser builds its list more than once.
    kv::register_action_name_lister([&](std::vector<std::string>& names) {
        ++calls;
        kv::list_set_scene_objects_offset(names);
    });
    ASSERT_EQ(chooser.count(), 101u);
    EXPECT_STREQ(chooser.value(0), "set_mark");
    // The built-in names are not limited to the kinds the reader has parameters for: "lantern_on"
    // is offered although reading it gives only the common keys unless a custom reader takes it.
    EXPECT_STREQ(chooser.value(47), "lantern_on");
    EXPECT_STREQ(chooser.value(99), "survey");
    EXPECT_STREQ(chooser.value(100), "set_scene_objects_offset");
    EXPECT_EQ(chooser.count(), 101u);
    // The list is built on first use and kept. Two count() calls and several value() calls have
    // led to a single call of the lister.
    EXPECT_EQ(calls, 1);
    // The first index past the end throws and does not return null or an empty text.
    EXPECT_THROW(chooser.value(101), std::out_of_range);
    EXPECT_EQ(kv::ActionsPropertyValueSelecter::instance(), kv::ActionsPropertyValueSelecter::instance());
    // Every kind the reader knows is offered.
    const auto& names = kv::built_in_action_names();
    // Checked in one direction only: every kind must be among the names, but a name need not be a
    // kind.
    for (const std::string& kind : kv::action_kinds())
        EXPECT_NE(std::find(names.begin(), names.end(), kind), names.end()) << kind;
}

// notify() gets the path and key that were touched. It returns nothing that is checked here, so
// its effect is observed through the packet cache, which is why design mode is switched on.
TEST_F(ActionReaderTest, TheNameChooserRereadsAScenesListWhenItsActionsKeyIsTouched)
{
    design_mode(true);
    // The manager is registered under the scene's name, the part of the path that follows
    // "root/scenes/".
    selecter.register_property_manager("cellar", "");
    selecter.set("cellar", "root/scenes/cellar/shelf/use", "actions", "play_sound_1");
    kv::ActionsPropertyValueSelecter chooser;
    // Neither call may cause a read: the first has a scene path but another key, the second has
    // the right key but a path outside the scenes.
    chooser.notify("root/scenes/cellar/shelf/use", "click_actions", nullptr);
    chooser.notify("root/gui/menu", "actions", nullptr);
    EXPECT_EQ(kv::design_action_packet("root/scenes/cellar/shelf/use/play_sound_1"), nullptr);
    chooser.notify("root/scenes/cellar/shelf/use", "actions", nullptr);
    const auto packet = kv::design_action_packet("root/scenes/cellar/shelf/use/play_sound_1");
    ASSERT_NE(packet, nullptr);
    // No manager id was passed to notify(), so "cellar" can only have been worked out from the
    // path.
    EXPECT_EQ(packet->properties().at("property_manager_id"), "cellar");
}

// is_changed() on the old keys is what tells a retired key from an untouched one. The keys stay in
// the node, so they can still be looked up after the call.
TEST_F(ActionReaderTest, OldBlinkSettingsMoveToTheObjectTheyName)
{
    node("enable_blink_1", "blink_name", "glow");
    node("enable_blink_1", "blink_type", "pulse");
    node("enable_blink_1", "offset", "3; 4");
    node("enable_blink_1", "area_dim", "10");
    node("enable_blink_1", "blink_delay_min", "1");
    talvo::properties::PropertyManager& hall = *selecter.managers.at(kManager);
    {
        // No current scene: every key is retired, nothing is copied.
        talvo::properties::PropertyHolder holder(&hall, kBase + "/enable_blink_1");
        // The second argument names the object that the settings belong to. Even with nowhere to
        // copy them, the old keys are marked.
        kv::move_blink_parameters(holder, "lamp");
    }
    talvo::properties::Properties* action = hall.find(kBase + "/enable_blink_1");
    for (const char* key : {"blink_name", "blink_type", "offset", "area_dim", "blink_delay_min"})
        EXPECT_TRUE(action->own_property(key)->is_changed()) << key;
    // A set without "blink_name" is left alone.
    node("enable_blink_2", "blink_type", "pulse");
    talvo::properties::PropertyHolder other(&hall, kBase + "/enable_blink_2");
    kv::move_blink_parameters(other, "lamp");
    EXPECT_FALSE(hall.find(kBase + "/enable_blink_2")->own_property("blink_type")->is_changed());
}

} // namespace

} // namespace action_reader_test
