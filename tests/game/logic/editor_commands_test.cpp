/*
 * Runs the level editor's menu commands against a small running game and checks which commands a
 * property path offers and what they change. The fixture registers an almost empty level called
 * "hall", points the program at a test dialog module and puts a shown door and a hidden lamp into
 * the scene. A test queues dialog answers, writes property sets, runs a command by path and menu
 * text, then looks at the properties, files, message boxes and dispatched actions. The dialog
 * module reaches the queue through an exported function, so the queue has to be filled before the
 * command runs.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionLists.h"
#include "game/logic/ActionReader.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "game/logic/DeveloperModules.h"
#include "game/logic/EditorCommands.h"
#include "game/logic/InventoryChapters.h"
#include "game/logic/PropertyEventsListener.h"
#include "game/logic/PropertyLevels.h"
#include "platform/posix/process.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/ConfigValues.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/PropertyWnd.h"
#include "support/game/logic/tool_doubles.h"
#include "support/game/logic/tool_fixture.h"
#include "support/property_managers_bridge.h"
#include "talvo/properties/PropertySet.h"

namespace editor_commands_test {

namespace {

// What the name dialog answers, in order: a text, or nothing to cancel.
std::deque<std::optional<std::string>>& answers()
{
    static std::deque<std::optional<std::string>> queue;
    return queue;
}

// The texts the dialog proposed.
std::vector<std::string>& proposed()
{
    static std::vector<std::string> texts;
    return texts;
}

} // namespace

// Found by the test module in the program's exported symbols.
extern "C" __attribute__((visibility("default"))) bool name_dialog_test_answer(std::string* text)
{
    // Recorded before the answer is chosen, so cancelled dialogs count too and proposed().size()
    // equals the number of times the dialog asked.
    proposed().push_back(*text);
    // An empty queue cancels just as an empty optional does, so a command that keeps asking after
    // refusals ends when the answers run out. Only a queued cancel is popped; with {"door",
    // nullopt} the first call answers "door" and the second cancels.
    if (answers().empty() || !answers().front()) {
        if (!answers().empty())
            answers().pop_front();
        return false;
    }
    *text = *answers().front();
    // The copy above must come first, since popping destroys the string that front() refers to.
    answers().pop_front();
    return true;
}

namespace {

// The doubles by name: a batched build meets other doubles of the same names.
namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
using tooltest::MaterialObject;
using tooltest::ResourcesObject;
using tooltest::RunningGame;
using tooltest::ToolFixture;
using Strings = std::vector<std::string>;

// Cuts each UTF-16 unit down to one char, so it is right for ASCII only. The Cyrillic message
// further down is compared as UTF-16 instead.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Holds the level, the game and what the game's listeners saw. The listeners capture this fixture,
// and the global selecter instance points at one of its members, so TearDown has to release both
// before the fixture goes.
class EditorCommands : public ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        answers().clear();
        proposed().clear();
        // Clears the config store, so it must run before design mode is set below.
        reset_modules();
        talvo::kiln::app_config().set_value("debug/@design_mode", true);
        talvo::kiln::app_config().sync_values();
        platform::set_executable_path_override(std::string(ORVELLE_NAME_DIALOG_MODULE) + "/program");
        talvo::kiln::PropertyManagerSelecter::set_instance(&selecter);
        Write("hall.xml", "<root/>");
        selecter.register_property_manager("hall", Work() + "/hall.xml");
        // The reader is a global setting; the former one is kept here and put back in TearDown.
        previous_reader = kv::set_action_list_reader(&kv::property_action_list_reader());
        world = std::make_unique<RunningGame>();
        door = world->scene->add(std::make_shared<MaterialObject>("door", Kiln::IntPoint{10, 10}, kv::IntSize{20, 20}));
        lamp = world->scene->add(std::make_shared<MaterialObject>("lamp", Kiln::IntPoint{50, 10}, kv::IntSize{20, 20}));
        // Hidden on purpose: the door and the lamp differ in this, and only the shown one may get
        // an input mask.
        lamp->is_shown = false;
        world->session->dispatcher().add_listener(talvo::kiln_game::actions::restart_current_scene,
                                                  [this](const logic::BaseAction&) { ++restarts; });
        world->session->dispatcher().add_listener(talvo::kiln_game::actions::create_input_mask,
                                                  [this](const logic::BaseAction& action) {
                                                      // The cast is unchecked and relies on this action
                                                      // kind being sent as an ObjectAction.
                                                      const auto& record = static_cast<const logic::ObjectAction&>(action);
                                                      masked.push_back(record.object.get());
                                                  });
    }
    void TearDown() override
    {
        kv::set_action_list_reader(previous_reader);
        // The game is released while the level is still open and the selecter instance still set.
        world.reset();
        reset_modules();
        selecter.close_all();
        talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
        platform::set_executable_path_override({});
        ToolFixture::TearDown();
    }

    // Forgets the loaded dialogs and the switch values, so the next instance() call searches again
    // with the design mode and program folder then in force.
    static void reset_modules()
    {
        kv::GameConditionsDialog::reset();
        talvo::kiln::app_config().clear();
        kv::config_switches_testing::reset();
        kv::register_config_switches();
    }

    // Gives the set of the path in the level the property with the value.
    void Set(const std::string& path, const std::string& name, const std::string& value)
    {
        // The value is passed as the default of a read, and the read leaves the property in the
        // set. That makes it a short way to create both, and the returned text is not needed.
        selecter.property_holder(path, "hall")->get_string(name, value);
    }
    std::string Value(const std::string& path, const std::string& name)
    {
        talvo::properties::Properties* set = selecter.find_property_manager("hall")->find(path);
        talvo::properties::Property* property = set ? set->property(name) : nullptr;
        return property ? property->value() : "<none>";
    }
    Strings List(const std::string& path)
    {
        Strings names;
        kv::list_editor_commands(path, names);
        return names;
    }
    Strings BoxTexts()
    {
        Strings texts;
        for (const auto& box : boxes)
            texts.push_back(narrow(box.caption) + "|" + narrow(box.text));
        return texts;
    }

    talvo::kiln::PropertyManagerSelecter selecter;
    std::unique_ptr<RunningGame> world;
    std::shared_ptr<MaterialObject> door;
    std::shared_ptr<MaterialObject> lamp;
    kv::ActionListReader* previous_reader = nullptr;
    int restarts = 0;
    // Addresses for comparison only; nothing reads through them.
    std::vector<const void*> masked;
};

using Managers = testsupport::PropertyManagersBridge;

TEST_F(EditorCommands, ALevelsActionListsFillThePacketCacheAndFollowItsEdits)
{
    Managers managers(selecter);
    // The bridge is a local object, so the former selecter has to be restored before this test
    // returns.
    kv::PropertyManagerSelecterFace* before = kv::set_property_manager_selecter(&managers);
    Set("root/scenes/hall/room", "actions", "show_object_1");
    Set("root/scenes/hall/room/show_object_1", "name", "door");
    // This list names hide_object_1, but no set is made for that action, and no packet is expected
    // for it below.
    Set("root/scenes/hall/dialogs/talk", "actions", "hide_object_1");
    talvo::properties::PropertyManager* level = selecter.find_property_manager("hall");
    // Watching the level lets later property edits reach the packets that the check below puts
    // into the cache.
    kv::level_design_checks().watch(*level);
    kv::level_design_checks().check_actions("hall");
    std::shared_ptr<talvo::kiln_game::NamedProperties> packet =
        kv::design_action_packet("root/scenes/hall/room/show_object_1");
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(kv::design_action_packet("root/scenes/hall/dialogs/talk/hide_object_1"), nullptr);
    // The packet was fetched before this edit and is not fetched again, so reading "window" from
    // it shows that the cached packet itself was updated.
    level->find("root/scenes/hall/room/show_object_1")->property("name")->set_value("window");
    std::string name;
    ASSERT_TRUE(packet->get_string("name", name));
    EXPECT_EQ(name, "window");
    kv::read_level_action_lists("no_such_level"); // nothing to read
    // The listener and the packet cache outlive the test and the fixture does not touch them, so
    // they are undone here.
    level->remove_listener(&kv::KVPropertyEventsListener::instance());
    kv::clear_design_action_packets();
    kv::set_property_manager_selecter(before);
}

TEST_F(EditorCommands, TheMenuOffersTheCommandsThatApplyInItsOrder)
{
    // Only the two sets given action_delay here are expected to offer "Test action".
    Set("root/scenes/hall/objects", "action_delay", "0");
    Set("root/scenes/hall/actions/show_object_1", "action_delay", "0");
    const std::string item = kv::global_inventory_item_path("key");
    struct Case {
        std::string path;
        Strings names;
    };
    // The pairs mark the limits: a command for a child applies exactly one step below its parent,
    // so objects/door gets the mask command while objects/door/blink gets nothing. A bare "key" is
    // no inventory path. The names are compared in order, so a changed menu order fails too.
    const Case cases[] = {
        {"root/scenes/hall/objects", {"Add empty object", "Test action"}},
        {"root/scenes/hall/objects/door", {"Create input mask"}},
        {"root/scenes/hall/objects/lamp", {}},
        {"root/scenes/hall/objects/door/blink", {}},
        {"root/scenes/hall/stored_actions", {"Insert actions"}},
        {"root/scenes/hall/stored_actions/list_1", {}},
        {"root/scenes/hall/triggers/t1", {"Test trigger"}},
        {"root/scenes/hall/triggers/t1/conditions", {}},
        {"root/scenes/hall/actions/show_object_1", {"Test action"}},
        {item, {"Add to inventory"}},
        {"key", {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(List(test.path), test.names) << test.path;

    // Giving an inventory item is still listed without a scene, while the object, action and
    // trigger commands disappear.
    world->game->scene.reset(); // no current scene
    EXPECT_EQ(List(item), (Strings{"Add to inventory"}));
    EXPECT_EQ(List("root/scenes/hall/objects"), Strings{});
    EXPECT_EQ(List("root/scenes/hall/triggers/t1"), Strings{});
    kv::run_editor_command(item, "Add to inventory"); // nothing to give it to
}

TEST_F(EditorCommands, ThePairIsOfferedToThePropertyWindowOnlyInDesignMode)
{
    talvo::kiln::PropertyWnd::destroy_instance();
    const int id = kv::register_editor_commands();
    EXPECT_GE(id, 0);
    kv::unregister_editor_commands(id);
    talvo::kiln::app_config().set_value("debug/@design_mode", false);
    talvo::kiln::app_config().sync_values();
    // The switches are registered afresh and synced again, so that they take up the false value
    // stored above.
    kv::config_switches_testing::reset();
    kv::register_config_switches();
    talvo::kiln::app_config().sync_values();
    // Outside design mode the answer is -1, which cannot be mistaken for an id, since ids start at
    // 0 or above.
    EXPECT_EQ(kv::register_editor_commands(), -1);
    talvo::kiln::PropertyWnd::destroy_instance();
}

TEST_F(EditorCommands, PathHelpersSplitOnlyOneStep)
{
    EXPECT_EQ(kv::direct_child_name("a/b/c", "a/b"), "c");
    // Two steps below the parent give an empty name, the same answer as for the parent itself.
    EXPECT_EQ(kv::direct_child_name("a/b/c/d", "a/b"), "");
    EXPECT_EQ(kv::direct_child_name("a/b", "a/b"), "");
    EXPECT_EQ(kv::direct_child_name("a/bcd", "a/b"), ""); // a longer name, not a step below
    EXPECT_EQ(kv::trigger_name("x/triggers/t1"), "t1");
    EXPECT_EQ(kv::trigger_name("x/triggers/t1/conditions"), "");
    EXPECT_EQ(kv::trigger_name("x/trigger/t1"), "");
    // An accepted name becomes both a file name and a step in a property path, so separators of
    // either kind are refused, and ".." is refused anywhere, even inside "a..b".
    for (const char* bad : {"", "a/b", "a\\b", "..", "a..b", "../x"})
        EXPECT_FALSE(kv::is_safe_editor_name(bad)) << bad;
    EXPECT_TRUE(kv::is_safe_editor_name("chair_2"));
}

TEST_F(EditorCommands, AddEmptyObjectRefusesUnsafeAndExistingNamesThenMakesTheObject)
{
    // This picture is what makes the answer "door" a duplicate.
    Write("data/objects/hall/door.png");
    // The first four answers are refused in turn, as existing, unsafe, empty and unsafe, and
    // "chair" is accepted. After a refusal the dialog opens again with the refused text, so the
    // proposals are "empty" followed by those four.
    answers() = {"door", "../evil", "", "a/b", "chair"};
    kv::run_editor_command("root/scenes/hall/objects", "Add empty object");
    EXPECT_EQ(proposed(), (Strings{"empty", "door", "../evil", "", "a/b"}));
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, u"Error");
    EXPECT_EQ(boxes[0].text, u"Такой объект уже существует");
    // Joined to data/objects/hall, "../evil" would have landed one folder up, at this path.
    EXPECT_FALSE(std::filesystem::exists(Work() + "/data/objects/evil.png"));
    EXPECT_TRUE(std::filesystem::exists(Work() + "/data/objects/hall/chair.png"));
    EXPECT_EQ(Value("root/scenes/hall/objects/chair", "object_type"), "material");
    EXPECT_EQ(world->scene->resources_made, 1);
    // The new object is expected at index 0, ahead of the door and the lamp that the fixture
    // added.
    EXPECT_NE(std::dynamic_pointer_cast<ResourcesObject>(world->scene->object_at(0)), nullptr);
    EXPECT_EQ(restarts, 1);
}

TEST_F(EditorCommands, ACancelledNameDialogCreatesNothing)
{
    Write("data/objects/hall/door.png");
    answers() = {"door", std::nullopt};
    kv::run_editor_command("root/scenes/hall/objects", "Add empty object");
    EXPECT_EQ(proposed(), (Strings{"empty", "door"}));
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(world->scene->resources_made, 0);
    // Counts the folder's entries by walking to the end iterator; the one entry is door.png, so
    // the cancel left no file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Work() + "/data/objects/hall"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(EditorCommands, WithoutTheEditorDialogsTheNamingCommandsDoNothing)
{
    platform::set_executable_path_override("/nonexistent/program");
    // Drops any earlier answer, so the next instance() call searches the folder that does not
    // exist.
    kv::GameConditionsDialog::reset();
    // An answer is waiting, so the empty list of proposals shows that the dialog was never opened,
    // not that it was cancelled.
    answers() = {"chair"};
    kv::run_editor_command("root/scenes/hall/objects", "Add empty object");
    kv::run_editor_command("root/scenes/hall/stored_actions", "Insert actions");
    EXPECT_TRUE(proposed().empty());
    EXPECT_EQ(restarts, 0);
}

TEST_F(EditorCommands, InsertActionsAddsAnEmptyListUnderTheStoredActions)
{
    // "a/b" is refused and asked for again, then "opening" is taken, which makes the two proposals
    // counted at the end.
    answers() = {"a/b", "opening"};
    kv::run_editor_command("root/scenes/hall/stored_actions", "Insert actions");
    EXPECT_EQ(Value("root/scenes/hall/stored_actions/opening", "actions"), "");
    EXPECT_EQ(Value("root/scenes/hall/stored_actions/a/b", "actions"), "<none>");
    // This path lies one step below the stored actions, where the command does not apply, so no
    // third question is asked.
    kv::run_editor_command("root/scenes/hall/stored_actions/opening", "Insert actions");
    EXPECT_EQ(proposed().size(), 2u);
}

TEST_F(EditorCommands, CreateInputMaskSendsTheShownObject)
{
    kv::run_editor_command("root/scenes/hall/objects/lamp", "Create input mask");
    EXPECT_TRUE(masked.empty());
    kv::run_editor_command("root/scenes/hall/objects/door", "Create input mask");
    ASSERT_EQ(masked.size(), 1u);
    // The listener kept the address of the object as the action holds it. Casting to the
    // io::Object base first matters because a base part can have a different address from the
    // whole object.
    EXPECT_EQ(masked[0], static_cast<const void*>(static_cast<talvo::io::Object*>(door.get())));
    // An unknown menu text is ignored, even on a path that has commands.
    kv::run_editor_command("root/scenes/hall/objects/door", "No such command");
    EXPECT_EQ(masked.size(), 1u);
}

TEST_F(EditorCommands, TheTestReportListsEachConditionOfAnInactiveList)
{
    talvo::kiln_game::NamedProperties packet;
    packet.set_name("show_object");
    EXPECT_EQ(kv::describe_action_activity(packet, world->scene.get()), "Active");
    // One failing condition makes the whole list inactive, and the report still shows both: "-"
    // for false_1, which fails, and "+" for true_1, which holds.
    packet.set_string("conditions", "false_1; true_1");
    packet.set_string("conditions_prop_base", "root/scenes/hall/actions/show_object_1/conditions");
    packet.set_string("property_manager_id", "hall");
    EXPECT_EQ(kv::describe_action_activity(packet, world->scene.get()), "Not Active:\n\nfalse_1: -\ntrue_1: +");
}

TEST_F(EditorCommands, TestTriggerAndTestActionShowTheirReports)
{
    // The conditions sit in a set below the trigger, while the command is run on the trigger's own
    // path.
    Set("root/scenes/hall/triggers/t1/conditions", "conditions", "true_1");
    kv::run_editor_command("root/scenes/hall/triggers/t1", "Test trigger");
    // show_object_1 is listed twice, so one "Test action" shows two boxes; with the trigger's box
    // that makes three.
    Set("root/scenes/hall/room", "actions", "show_object_1; hide_object_1; show_object_1");
    Set("root/scenes/hall/room/show_object_1", "action_delay", "0");
    kv::run_editor_command("root/scenes/hall/room/show_object_1", "Test action");
    EXPECT_EQ(BoxTexts(), (Strings{"Test trigger|Active", "Test action|Active", "Test action|Active"}));
    // Testing the action also leaves an else_actions set with an empty list below it, so the
    // command is not a pure read.
    EXPECT_EQ(Value("root/scenes/hall/room/show_object_1/else_actions", "actions"), "");
    // Missing sets end the tests silently.
    kv::run_editor_command("root/scenes/hall/triggers/t2", "Test trigger");
    kv::run_editor_command("root/scenes/hall/none/show_object_1", "Test action");
    // Still three boxes, so neither of the two missing paths showed a report.
    EXPECT_EQ(boxes.size(), 3u);
}

} // namespace

} // namespace editor_commands_test
