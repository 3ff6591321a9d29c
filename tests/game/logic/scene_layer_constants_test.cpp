// The keys and texts that the modules of the scene layers (scene objects,
// scene input and effects, inventory and hints, the in-game interface, mini
// games, menus and dialogs) read: each exists with its value before the first
// scene, script or mini game is attached, and reading them adds no name to
// the key registry.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "game/logic/ActionKey.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "tables/ActionVocabulary.h"
#include "tables/StringKeys.h"

namespace scene_layer_constants_test {

namespace {

namespace actions = talvo::kiln_game::actions;
namespace logic = talvo::kiln_game::logic;

// Pairs a key constant with the name it has to carry. The name is written by the KEY macro, so it
// cannot drift from the constant that was read.
struct Key {
    logic::ActionKey key;
    const char* name;
};

// Pairs a shared text with its expected value written out. Both members only refer to characters
// held elsewhere, so they must point at constants that live as long as the table of reads.
struct Text {
    std::string_view text;
    const char* literal;
};

// One row of the table. The module's name is only a label for failure messages and is not compared
// with anything, so one row may name two modules. An empty list means that the row has nothing of
// that kind to check.
struct ModuleReads {
    const char* module;
    std::vector<Key> keys;
    std::vector<Text> texts;
};

// The # operator turns the argument into text without expanding it: KEY(pause) becomes Key {
// actions::pause, "pause" }. A constant that does not exist stops the build, and one whose
// identifier differs from the key's name fails the test.
#define KEY(k)                                                                                                              \
    Key { actions::k, #k }
// The three texts below recur in many rows and are copied into them. They are set up before main
// runs, so they are ready when the table is first built inside a test.
const Text common{tables::common_property_manager_id, "common_property_manager_id"};
const Text lang{tables::lang_property_manager_id, "lang_property_manager_id"};
// Here the expected value is not the constant's identifier, as it is for the two above: the
// constant is normal_cursor and its text is "normal".
const Text normal{tables::normal_cursor, "normal"};

// Module by module, what its code reads; modules that read nothing of theirs
// are left out.
const std::vector<ModuleReads>& scene_layer_reads()
{
    // Built on the first call, which comes after the test has noted the registry's next id.
    // Copying the key constants therefore falls inside the measured span: a constant that added
    // its name only when first read would move that id. A new row lists its keys with KEY and
    // gives its texts as one of the shared three or as a pair of constant and literal.
    static const std::vector<ModuleReads> reads = {
        // Scene objects.
        {"CirclesSceneObject",
         {KEY(click_material_object), KEY(container_fader_attached), KEY(custom_action), KEY(attach_control)},
         {common}},
        {"ObjectInHandSceneObject", {}, {normal}},
        {"ButtonSceneObject", {KEY(game_button_open)}, {}},
        {"ContainerSceneObject",
         {KEY(click_material_object), KEY(take_inventory_item), KEY(custom_action), KEY(container_fader_attached),
          KEY(container_opened), KEY(add_renderable), KEY(container_fader_detached), KEY(container_closed)},
         {common, {tables::container_opening_event, "container_opening_event"}}},
        {"ContainerFrameSceneObject", {}, {common}},
        {"TakeableSceneObject", {KEY(click_takeable_object)}, {}},
        {"MultiItemByNameSceneObject", {KEY(take_object), KEY(item_by_name_change_title)}, {}},
        {"InventoryItemSceneObject", {KEY(click_inventory_item)}, {}},
        {"UltraVioletSceneObject", {KEY(custom_action)}, {}},
        {"DarknessSceneObject", {KEY(custom_action)}, {common}},
        {"LanternSceneObject", {KEY(custom_action)}, {}},
        {"UltraVioletLanternSceneObject", {KEY(custom_action)}, {}},
        {"DynamicSceneObject", {KEY(click_material_object)}, {}},
        {"TriggerSceneObject", {KEY(custom_action)}, {}},
        {"BlinksSceneObject", {KEY(custom_action)}, {common, {tables::small_blink_type, "small"}}},
        {"ItemsByNameGroupManagerSceneObject", {KEY(custom_action), KEY(take_object_by_name)}, {}},
        {"CameraSceneObject",
         {KEY(find_camera_mode_click_material_object), KEY(show_control_layer), KEY(add_renderable), KEY(take_camera)},
         {}},
        {"GrassCutterSceneObject", {KEY(add_renderable)}, {}},
        {"KeyHolderSceneObject, SoundsSceneObject", {KEY(custom_action)}, {common}},
        {"ClickPenaltySceneObject", {KEY(lb_down), KEY(custom_action), KEY(set_cursor)}, {common, normal}},
        {"NecessaryObjectsByTypeSceneObject",
         {KEY(custom_action), KEY(click_takeable_object), KEY(cheat_start_next_scene), KEY(take_object),
          KEY(take_object_by_type), KEY(necessary_objects_by_type_taked)},
         {}},
        {"NecessaryObjectsByContourSceneObject",
         {KEY(custom_action), KEY(click_takeable_object), KEY(attach_control), KEY(take_object), KEY(take_object_by_contour),
          KEY(necessary_objects_by_contour_taked)},
         {}},
        {"CompleteConditionSceneObject", {KEY(scene_complete)}, {}},
        // Scene input and the dialog pages.
        {"KelvaneSceneInputHandler",
         {KEY(custom_action), KEY(take_item_from_inventory), KEY(add_renderable), KEY(set_cursor), KEY(lb_down),
          KEY(click_inventory_item), KEY(use_inventory_item)},
         {common, normal}},
        {"CameraInputHandler", {KEY(find_camera_mode_click_material_object)}, {}},
        {"DialogPageInventoryItemActionDispatcher", {KEY(take_inventory_item_from_dialog)}, {}},
        // Mini-game scene objects.
        {"BaseMiniGameSceneObject", {KEY(attach_control)}, {common}},
        {"FindDifferenciesMiniGameSceneObject", {KEY(attach_control), KEY(item_by_name_change_title)}, {}},
        {"PipesMiniGameSceneObject", {KEY(attach_control), KEY(add_renderable)}, {}},
        {"StarSkyMiniGameSceneObject", {KEY(attach_control), KEY(add_renderable)}, {}},
        {"ShyupMiniGameSceneObject", {KEY(attach_control), KEY(add_renderable)}, {}},
        {"BeeRondoMiniGameSceneObject", {KEY(attach_control)}, {}},
        // Menus, screens and scene services.
        {"HighScoresScreen", {}, {common, lang}},
        {"OptionsScreen", {}, {common, lang, {tables::options_root, "root/gui/options"}}},
        {"MusicPlaylist", {}, {common}},
        {"NewOrContinueGameScreen",
         {},
         {common, lang, {tables::new_or_continue_game_root, "root/gui/new_or_continue_game"}}},
        {"SelectPlayerScreen", {}, {common, lang, {tables::select_player_root, "root/gui/select_player"}}},
        {"NewPlayerScreen", {}, {common, lang, {tables::new_player_root, "root/gui/new_player"}}},
        {"LuaGameScripts", {KEY(add_renderable)}, {}},
        {"SceneExitRectsHolder", {KEY(make_app_window)}, {common}},
        {"AddedRenderables", {KEY(add_renderable)}, {}},
        {"GameMenuScreen", {KEY(pause), KEY(resume)}, {common, lang, {tables::game_menu_root, "root/gui/game_menu"}}},
        {"FlyFromInventoryItemDialogRenderable", {}, {common}},
        {"InventorySlotGameObject", {}, {common, normal}},
        {"InventorySlotItemRenderable", {}, {common, lang}},
        {"MacOSLikeInventoryControl", {KEY(set_cursor), KEY(activate_inventory)}, {common, normal}},
        {"KVSelectDifficultScreen", {}, {common}},
        {"Ambrith3NecessaryObjectsByNameControl", {}, {lang}},
        {"NecessaryObjectsByNameControl", {KEY(want_hint)}, {common, lang}},
        {"ZoomObjectsManager", {KEY(set_cursor), KEY(attach_control)}, {common, lang, normal}},
        {"TutorialItemInTaskHint", {KEY(add_renderable)}, {common, lang}},
        {"TasksControl", {}, {common, lang}},
        {"KVGuideControl", {}, {common}},
        {"HintGameObjectControl", {}, {common}},
        // Hint search, interface panels, renderables and mini-game controls.
        {"KVDoHint", {}, {{tables::exit_hint_prefix, "game/exit_hint_"}}},
        {"DiaryControl", {}, {common, lang, normal}},
        {"InventoryItemTaskControl", {}, {common, lang, normal}},
        {"ZoomedContentFactory", {}, {lang}},
        {"CirclesControl", {KEY(set_cursor)}, {common, normal}},
        {"NecessaryObjectsByContourControl", {KEY(want_hint)}, {common}},
        {"InventoryItemInHandRenderable", {}, {common}},
        {"PipesMiniGameControl", {}, {lang}},
        {"StarSkyMiniGameControl", {}, {lang}},
        {"ShyupMiniGameControl", {}, {lang}},
        {"MiniGameCallback", {KEY(set_cursor)}, {common, normal}},
        // Hint control, dialogs and the keypad.
        {"Ambrith3HintGameObjectControl", {KEY(add_renderable), KEY(hint_button_pressed)}, {common}},
        {"KVDialogControl", {}, {normal}},
        {"BaloonHint", {KEY(add_renderable)}, {common, lang}},
        {"EnterQuestPasswordControl", {}, {lang}},
        {"DialogCursorDrawer", {}, {common, lang, {tables::skip_page_cursor_root, "root/gui/dialog/skip_page_cursor"}}},
    };
    return reads;
}
#undef KEY

// Goes through the rows and checks a key from three sides: its own name, its row in the vocabulary
// table, and a key made again from the name. A key read by several modules is checked once per
// row, so a failure shows up under each module that depends on it.
TEST(SceneLayerConstants, EveryKeyAndTextAModuleReadsHoldsItsValue)
{
    auto& registry = logic::ActionKeyRegistry::instance();
    // This is the id that the next new name would get. If it is the same at the end, no name was
    // added in between.
    const std::uint32_t names_before = registry.next_id();
    for (const ModuleReads& module : scene_layer_reads()) {
        // The traces nest, so a failure prints the module and, inside the inner loop, the key as
        // well. Without them the shared lines below would not tell which row failed.
        SCOPED_TRACE(module.module);
        for (const Key& key : module.keys) {
            SCOPED_TRACE(key.name);
            EXPECT_EQ(key.key.name(), key.name);
            // A vocabulary key: its id is its row, and any key made from its
            // name is the same key.
            ASSERT_LT(key.key.id(), tables::action_vocabulary.size());
            // The check above has to be ASSERT: it ends the test for an id past the table, which
            // would otherwise be used as an index here. For a valid id the row's name must match,
            // so reordering the table without the constants is noticed.
            EXPECT_EQ(tables::action_vocabulary[key.key.id()].name, key.name);
            // Making a key from its name goes through the registry. A known name gives the
            // existing id back; an unknown one would become a new entry, and the last check of the
            // test would see it.
            EXPECT_EQ(logic::ActionKey(std::string(key.name)), key.key);
        }
        // A string_view compares with a literal by its characters, so it does not matter whether
        // both point at the same memory.
        for (const Text& text : module.texts)
            EXPECT_EQ(text.text, text.literal);
    }
    // Covers the building of the table as well as the keys made from names in the loop, so it has
    // to stay after both.
    EXPECT_EQ(registry.next_id(), names_before);
}

// The dialog window, the click penalty and the other senders of the ordinary
// cursor build their action from the text.
TEST(SceneLayerConstants, TheOrdinaryCursorTravelsAsTheSetCursorText)
{
    // The text is turned into a std::string explicitly, because a string_view does not convert to
    // one by itself.
    const logic::SetCursorAction action{std::string(tables::normal_cursor)};
    // The sender passes only the cursor's text; the action brings its own key, and that key is
    // what listeners for set_cursor register under.
    EXPECT_EQ(action.key(), actions::set_cursor);
    // Compared with the literal and not with the constant, so a changed constant is noticed here
    // too.
    EXPECT_EQ(action.cursor, "normal");
}

} // namespace

} // namespace scene_layer_constants_test
