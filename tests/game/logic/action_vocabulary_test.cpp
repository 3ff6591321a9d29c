// The action vocabulary: its names, lists and payload records in their
// fixed order, the key constants and the ids the registry gives them.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

#include "game/logic/ActionKey.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "tables/ActionVocabulary.h"

namespace action_vocabulary_test {

namespace {

using tables::ActionList;
using talvo::kiln_game::AddRenderableAction;
using talvo::kiln_game::logic::ActionKey;
using talvo::kiln_game::logic::ActionKeyRegistry;
using namespace talvo::kiln_game::logic;
namespace actions = talvo::kiln_game::actions;

// One expected entry of the vocabulary, written out by hand and not derived from the table under
// test. A changed order, list or record therefore fails here instead of passing unnoticed.
struct Row {
    // Serves as the id the registry must give and as the index into tables::action_vocabulary.
    std::uint32_t id;
    const char* name;
    ActionList list;
    const std::type_info* record; // null: the packet record of the action lists
};

// Ids 0 to 15 are the app list and 16 to 67 the engine list, without gaps. Inserting a name in the
// middle shifts every id after it, so the rows here, the table and the fixed numbers further down
// have to change together. Several names may share one record type; "custom_action" is the only
// row without one.
const Row vocabulary[] = {
    {0, "attach_game", ActionList::app, &typeid(AttachGameAction)},
    {1, "detach_game", ActionList::app, &typeid(ObjectAction)},
    {2, "attach_input_handler", ActionList::app, &typeid(InputHandlerAction)},
    {3, "detach_input_handler", ActionList::app, &typeid(InputHandlerAction)},
    {4, "set_cursor", ActionList::app, &typeid(SetCursorAction)},
    {5, "save_game", ActionList::app, &typeid(BaseAction)},
    {6, "load_game", ActionList::app, &typeid(BaseAction)},
    {7, "custom_action", ActionList::app, nullptr},
    {8, "add_renderable", ActionList::app, &typeid(AddRenderableAction)},
    {9, "attach_control", ActionList::app, &typeid(AttachControlAction)},
    {10, "make_app_window", ActionList::app, &typeid(BaseAction)},
    {11, "app_lost_focus", ActionList::app, &typeid(BaseAction)},
    {12, "app_got_focus", ActionList::app, &typeid(BaseAction)},
    {13, "survey_screen_pushing", ActionList::app, &typeid(BaseAction)},
    {14, "pause", ActionList::app, &typeid(BaseAction)},
    {15, "resume", ActionList::app, &typeid(BaseAction)},
    {16, "restart_current_scene", ActionList::engine, &typeid(FlagAction)},
    {17, "cheat_start_next_scene", ActionList::engine, &typeid(BaseAction)},
    {18, "user_defined", ActionList::engine, &typeid(BaseAction)},
    {19, "create_input_mask", ActionList::engine, &typeid(ObjectAction)},
    {20, "attach_scene", ActionList::engine, &typeid(ObjectAction)},
    {21, "detach_scene", ActionList::engine, &typeid(ObjectAction)},
    {22, "game_button_open", ActionList::engine, &typeid(TextAction)},
    {23, "skipable_block_skipped", ActionList::engine, &typeid(TextAction)},
    {24, "lb_down", ActionList::engine, &typeid(ObjectAction)},
    {25, "click_material_object", ActionList::engine, &typeid(ObjectAction)},
    {26, "click_takeable_object", ActionList::engine, &typeid(ObjectAction)},
    {27, "click_inventory_item", ActionList::engine, &typeid(ObjectAction)},
    {28, "use_inventory_item", ActionList::engine, &typeid(UseItemAction)},
    {29, "find_camera_mode_click_material_object", ActionList::engine, &typeid(ObjectAction)},
    {30, "take_object", ActionList::engine, &typeid(ObjectAction)},
    {31, "take_object_by_name", ActionList::engine, &typeid(ObjectAction)},
    {32, "take_object_by_type", ActionList::engine, &typeid(ObjectAction)},
    {33, "take_object_by_contour", ActionList::engine, &typeid(ObjectAction)},
    {34, "take_inventory_item", ActionList::engine, &typeid(ObjectAction)},
    {35, "necessary_objects_by_name_taked", ActionList::engine, &typeid(BaseAction)},
    {36, "necessary_objects_by_type_taked", ActionList::engine, &typeid(BaseAction)},
    {37, "necessary_objects_by_contour_taked", ActionList::engine, &typeid(BaseAction)},
    {38, "scene_complete", ActionList::engine, &typeid(ObjectPointerAction)},
    {39, "scenario_complete", ActionList::engine, &typeid(ScenarioCompleteAction)},
    {40, "survey", ActionList::engine, &typeid(BaseAction)},
    {41, "take_item_from_inventory", ActionList::engine, &typeid(ObjectAction)},
    {42, "start_resources_loading", ActionList::engine, &typeid(BaseAction)},
    {43, "resources_loaded", ActionList::engine, &typeid(BaseAction)},
    {44, "draw_deep_level_map", ActionList::engine, &typeid(BaseAction)},
    {45, "draw_input_masks", ActionList::engine, &typeid(BaseAction)},
    {46, "draw_marks", ActionList::engine, &typeid(BaseAction)},
    {47, "make_psd_from_scene", ActionList::engine, &typeid(FlagAction)},
    {48, "import_scene_from_psd", ActionList::engine, &typeid(BaseAction)},
    {49, "glue_scene_objects", ActionList::engine, &typeid(FlagAction)},
    {50, "make_scene_objects_name_html", ActionList::engine, &typeid(BaseAction)},
    {51, "reread_layer_positions", ActionList::engine, &typeid(BaseAction)},
    {52, "show_control_layer", ActionList::engine, &typeid(ControlLayerAction)},
    {53, "freeze_control_layer", ActionList::engine, &typeid(ControlLayerAction)},
    {54, "set_sub_layer_min_priority", ActionList::engine, &typeid(LayerFloorAction)},
    {55, "container_fader_attached", ActionList::engine, &typeid(BaseAction)},
    {56, "container_fader_detached", ActionList::engine, &typeid(BaseAction)},
    {57, "container_opened", ActionList::engine, &typeid(TextAction)},
    {58, "container_closed", ActionList::engine, &typeid(TextAction)},
    {59, "activate_inventory", ActionList::engine, &typeid(BaseAction)},
    {60, "deactivate_inventory", ActionList::engine, &typeid(BaseAction)},
    {61, "want_hint", ActionList::engine, &typeid(ObjectAction)},
    {62, "hint_button_pressed", ActionList::engine, &typeid(BaseAction)},
    {63, "want_game_menu", ActionList::engine, &typeid(BaseAction)},
    {64, "take_inventory_item_from_dialog", ActionList::engine, &typeid(TextAction)},
    {65, "take_camera", ActionList::engine, &typeid(ObjectPointerAction)},
    {66, "container_hint", ActionList::engine, &typeid(ObjectPointerAction)},
    {67, "item_by_name_change_title", ActionList::engine, &typeid(TextAction)},
};

// Compares each table entry with its row by position and not by searching for the name, because
// the position is the id.
TEST(ActionVocabulary, TheTableHoldsTheNamesInTheirOrderWithTheirListsAndPayloadRecords)
{
    // Fatal, since the loop indexes the table with the row ids. With a shorter table it would read
    // past the end.
    ASSERT_EQ(tables::action_vocabulary.size(), std::size(vocabulary));
    for (const Row& row : vocabulary) {
        const tables::ActionName& entry = tables::action_vocabulary[row.id];
        EXPECT_EQ(entry.name, row.name) << row.id;
        EXPECT_EQ(entry.list, row.list) << row.name;
        // The table stores a payload tag, and payload_record() maps it to the C++ type, or to null
        // where the payload is not one of these records.
        const std::type_info* record = payload_record(entry.payload);
        // The types are compared by value through type_info's own operator, because the addresses
        // of two type_info objects for one type need not be equal. The null check comes first, so
        // a missing record fails with the text "none" and is not dereferenced.
        if (row.record)
            EXPECT_TRUE(record && *record == *row.record) << row.name << ": " << (record ? record->name() : "none");
        else
            EXPECT_EQ(record, nullptr) << row.name;
    }
    // The number of app entries is also the id of the first engine entry, "restart_current_scene"
    // at 16.
    EXPECT_EQ(tables::app_action_count, 16u);
}

// Uses a registry of its own, so names interned elsewhere in the process cannot affect the count.
TEST(ActionVocabulary, AFreshRegistryGivesTheNamesTheirIndicesAndNothingElse)
{
    ActionKeyRegistry registry;
    // The vocabulary is already in place after construction: ids 0 to 67 are taken and 68 is the
    // next free one.
    EXPECT_EQ(registry.next_id(), 68u);
    for (const Row& row : vocabulary) {
        // Interning a known name returns its existing id, so "pause" gives 14 however often it is
        // asked for. name() is the way back from id to text.
        EXPECT_EQ(registry.intern(row.name), row.id) << row.name;
        EXPECT_EQ(registry.name(row.id), row.name);
    }
    // Had a single name been missing or spelled differently, intern() would have added it and
    // moved this number to 69 or beyond.
    EXPECT_EQ(registry.next_id(), 68u) << "interning the vocabulary again adds nothing";
}

// Keys made from text go through the registry shared by the process. C++ does not fix the order in
// which globals of different source files are initialized, so a key built early must not be able
// to take an id that belongs to the vocabulary.
TEST(ActionVocabulary, TheProcessRegistryHasTheVocabularyIdsWhateverStartedFirst)
{
    for (const Row& row : vocabulary) {
        EXPECT_EQ(ActionKey(row.name).id(), row.id) << row.name;
        EXPECT_EQ(ActionKey(row.name).name(), row.name);
    }
}

// The constants are written one by one elsewhere, so a constant could carry the text of another.
// Each is therefore compared with a key made from the text that matches its own name.
TEST(ActionVocabulary, EachConstantIsTheKeyOfItsText)
{
    const struct {
        ActionKey key;
        const char* text;
    } constants[] = {
        {actions::attach_game, "attach_game"},
        {actions::detach_game, "detach_game"},
        {actions::attach_input_handler, "attach_input_handler"},
        {actions::detach_input_handler, "detach_input_handler"},
        {actions::set_cursor, "set_cursor"},
        {actions::save_game, "save_game"},
        {actions::load_game, "load_game"},
        {actions::custom_action, "custom_action"},
        {actions::add_renderable, "add_renderable"},
        {actions::attach_control, "attach_control"},
        {actions::make_app_window, "make_app_window"},
        {actions::app_lost_focus, "app_lost_focus"},
        {actions::app_got_focus, "app_got_focus"},
        {actions::survey_screen_pushing, "survey_screen_pushing"},
        {actions::pause, "pause"},
        {actions::resume, "resume"},
        {actions::restart_current_scene, "restart_current_scene"},
        {actions::cheat_start_next_scene, "cheat_start_next_scene"},
        {actions::user_defined, "user_defined"},
        {actions::create_input_mask, "create_input_mask"},
        {actions::attach_scene, "attach_scene"},
        {actions::detach_scene, "detach_scene"},
        {actions::game_button_open, "game_button_open"},
        {actions::skipable_block_skipped, "skipable_block_skipped"},
        {actions::lb_down, "lb_down"},
        {actions::click_material_object, "click_material_object"},
        {actions::click_takeable_object, "click_takeable_object"},
        {actions::click_inventory_item, "click_inventory_item"},
        {actions::use_inventory_item, "use_inventory_item"},
        {actions::find_camera_mode_click_material_object, "find_camera_mode_click_material_object"},
        {actions::take_object, "take_object"},
        {actions::take_object_by_name, "take_object_by_name"},
        {actions::take_object_by_type, "take_object_by_type"},
        {actions::take_object_by_contour, "take_object_by_contour"},
        {actions::take_inventory_item, "take_inventory_item"},
        {actions::necessary_objects_by_name_taked, "necessary_objects_by_name_taked"},
        {actions::necessary_objects_by_type_taked, "necessary_objects_by_type_taked"},
        {actions::necessary_objects_by_contour_taked, "necessary_objects_by_contour_taked"},
        {actions::scene_complete, "scene_complete"},
        {actions::scenario_complete, "scenario_complete"},
        {actions::survey, "survey"},
        {actions::take_item_from_inventory, "take_item_from_inventory"},
        {actions::start_resources_loading, "start_resources_loading"},
        {actions::resources_loaded, "resources_loaded"},
        {actions::draw_deep_level_map, "draw_deep_level_map"},
        {actions::draw_input_masks, "draw_input_masks"},
        {actions::draw_marks, "draw_marks"},
        {actions::make_psd_from_scene, "make_psd_from_scene"},
        {actions::import_scene_from_psd, "import_scene_from_psd"},
        {actions::glue_scene_objects, "glue_scene_objects"},
        {actions::make_scene_objects_name_html, "make_scene_objects_name_html"},
        {actions::reread_layer_positions, "reread_layer_positions"},
        {actions::show_control_layer, "show_control_layer"},
        {actions::freeze_control_layer, "freeze_control_layer"},
        {actions::set_sub_layer_min_priority, "set_sub_layer_min_priority"},
        {actions::container_fader_attached, "container_fader_attached"},
        {actions::container_fader_detached, "container_fader_detached"},
        {actions::container_opened, "container_opened"},
        {actions::container_closed, "container_closed"},
        {actions::activate_inventory, "activate_inventory"},
        {actions::deactivate_inventory, "deactivate_inventory"},
        {actions::want_hint, "want_hint"},
        {actions::hint_button_pressed, "hint_button_pressed"},
        {actions::want_game_menu, "want_game_menu"},
        {actions::take_inventory_item_from_dialog, "take_inventory_item_from_dialog"},
        {actions::take_camera, "take_camera"},
        {actions::container_hint, "container_hint"},
        {actions::item_by_name_change_title, "item_by_name_change_title"},
    };
    // The same count as the vocabulary, so a name added there without a constant in this list is
    // noticed once the numbers are raised.
    ASSERT_EQ(std::size(constants), 68u);
    // A set drops duplicates, so two constants with the same id would leave fewer than 68 entries.
    std::set<std::uint32_t> ids;
    for (const auto& c : constants) {
        // Equality is checked against a key built now, and the text is checked separately, so both
        // directions between id and name are covered.
        EXPECT_EQ(c.key, ActionKey(c.text)) << c.text;
        EXPECT_EQ(c.key.name(), c.text);
        ids.insert(c.key.id());
    }
    EXPECT_EQ(ids.size(), 68u);
    // Fixed numbers at the points where a shift would show: the first id, the only entry without a
    // record and its neighbour, the border between the lists at 15 and 16, and the last id at 67.
    EXPECT_EQ(actions::attach_game.id(), 0u);
    EXPECT_EQ(actions::custom_action.id(), 7u);
    EXPECT_EQ(actions::add_renderable.id(), 8u);
    EXPECT_EQ(actions::resume.id(), 15u);
    EXPECT_EQ(actions::restart_current_scene.id(), 16u);
    EXPECT_EQ(actions::want_game_menu.id(), 63u);
    EXPECT_EQ(actions::item_by_name_change_title.id(), 67u);
}

// Records made for one action set their key themselves, so the constructor takes only the payload
// and a caller cannot pair it with a wrong key. The pointers may be null here because only the
// stored fields are looked at.
TEST(ActionVocabulary, RecordsBeginWithTheirKey)
{
    EXPECT_EQ(SetCursorAction("normal").key(), actions::set_cursor);
    EXPECT_EQ(AttachGameAction(nullptr, true).key(), actions::attach_game);
    EXPECT_EQ(UseItemAction(nullptr, nullptr).key(), actions::use_inventory_item);
    EXPECT_EQ(AttachControlAction(nullptr, 1, -1).key(), actions::attach_control);
    // no_floor is the lowest 32-bit value, -2 to the power of 31, so no 32-bit priority lies below
    // it. The literal needs LL because the minus is applied after 2147483648 has been read, and
    // that number does not fit a 32-bit int.
    EXPECT_EQ(LayerFloorAction(0, 0, LayerFloorAction::no_floor).min_priority, -2147483648LL);
    EXPECT_EQ(LayerFloorAction(0, 0, 5).key(), actions::set_sub_layer_min_priority);
    EXPECT_EQ(AddRenderableAction(nullptr, 2, 3).key(), actions::add_renderable);
    EXPECT_EQ(ScenarioCompleteAction(1.5f, nullptr, nullptr).key(), actions::scenario_complete);
    // ObjectAction serves many names, among them "detach_game", "lb_down" and "want_hint", so
    // unlike the records above it has to be told its key.
    const ObjectAction lb_down(actions::lb_down, nullptr);
    EXPECT_EQ(lb_down.key(), actions::lb_down);
    EXPECT_EQ(lb_down.object, nullptr) << "a press on nothing carries an empty object";
    // The argument was left out in the constructor call, so this pins its default of zero.
    EXPECT_EQ(lb_down.argument, 0);
}

} // namespace

} // namespace action_vocabulary_test
