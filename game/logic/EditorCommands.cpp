/*
 * Adds commands to the property window that edit or test the content of the running scene. The
 * window passes a property path: list_editor_commands decides from its shape and from the current
 * scene which commands apply, and run_editor_command maps the chosen name to its action. The
 * actions fetch the scene anew and check the path again where they depend on it, so they do
 * nothing when it no longer fits. Edits go through files, property sets and dispatched actions,
 * while the test commands evaluate conditions and show the answer in a message box. Registration
 * happens only in design mode.
 */
#include "game/logic/EditorCommands.h"

#include <filesystem>
#include <memory>

#include "framework/graphics/MemoryImage.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionLists.h"
#include "game/logic/Actions.h"
#include "game/logic/Conditions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/DeveloperModules.h"
#include "game/logic/EditorFaces.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/FileLayout.h"
#include "game/logic/InventoryChapters.h"
#include "game/logic/PropertyPaths.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/PropertyWnd.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "talvo/Log.h"
#include "talvo/Text.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::kv_engine {

namespace {

bool ends_with(const std::string& text, const std::string& tail)
{
    // The length test must come first: sizes are unsigned, and the subtraction would wrap for a
    // text shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

talvo::LogChannel& channel()
{
    static talvo::LogChannel log("kv_engine.editor", talvo::log_error_flag);
    return log;
}

// The scene's sub-scene; false, with an error line, for a scene class that
// does not tell it.
bool scene_sub_name(const KelvaneSceneFace& scene, std::string& sub_scene)
{
    // Editing is a separate interface that a scene class may lack, hence the cast at run time.
    const auto* editable = dynamic_cast<const EditableSceneFace*>(&scene);
    if (!editable) {
        channel() << "error: the scene " << scene.name() << " has no editing face; the editor commands skip it" << std::endl;
        return false;
    }
    sub_scene = editable->sub_scene_name();
    return true;
}

bool objects_path(const KelvaneSceneFace& scene, std::string& path)
{
    std::string sub_scene;
    if (!scene_sub_name(scene, sub_scene))
        return false;
    path = scene_objects_path(scene.name(), sub_scene);
    return true;
}

std::string last_step(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "a/b/c" gives "c"; a path without a slash is its own last step.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_inventory_item_path(const std::string& path)
{
    // Rebuilds the full inventory path from the last step and compares, so the path layout stays
    // defined in one place. "x/key" passes only if the path built for "key" is "x/key".
    return path.find('/') != std::string::npos && global_inventory_item_path(last_step(path)) == path;
}

// The shown renderable object of the name in the scene's draw-ordered list.
std::shared_ptr<RenderableSceneObjectFace> shown_ordered_object(const KelvaneSceneFace& scene, const std::string& name)
{
    std::shared_ptr<RenderableSceneObjectFace> object = find_ordered_object(scene, name);
    // Hidden and absent objects are treated alike: both give null.
    return object && object->shown() ? object : nullptr;
}

std::shared_ptr<talvo::properties::PropertyHolder> holder_in(const std::string& path, const std::string& manager_id)
{
    talvo::kiln::PropertyManagerSelecter* selecter = talvo::kiln::PropertyManagerSelecter::instance();
    if (!selecter)
        return nullptr;
    return selecter->property_holder(path, manager_id);
}

// Asks for a name through the editor dialogs' text dialog until the name is
// acceptable to check; false when cancelled or without the dialog.
template <class Check>
bool ask_name(std::string& name, Check check)
{
    GameConditionsDialog* dialogs = GameConditionsDialog::instance();
    if (!dialogs)
        return false;
    // name is both the proposal and the answer, so after a refusal the dialog opens again with the
    // text just typed.
    name = "empty";
    name.reserve(256);
    for (;;) {
        if (!dialogs->enter_text(name))
            return false;
        if (!is_safe_editor_name(name)) {
            platform::message_box(nullptr, u"The name must not be empty or hold \"/\", \"\\\" or \"..\"", u"Error",
                                  platform::MB_OK | platform::MB_ICONERROR);
            continue;
        }
        // check tells the user itself why it refuses; false simply asks again. The loop ends only
        // with an accepted name or a cancel.
        if (check(name))
            return true;
    }
}

void add_to_inventory(const std::string& path)
{
    std::shared_ptr<KelvaneSceneFace> scene = app_current_scene();
    if (!scene || !is_inventory_item_path(path))
        return;
    // The item is added through an ordinary action packet, the way scene content does it, instead
    // of by changing the inventory directly.
    auto packet = std::make_shared<NamedProperties>();
    packet->set_name("add_global_inventory_item");
    packet->set_string("name", last_step(path));
    dispatch_custom_actions(ActionPackets{packet}, scene.get());
}

void add_empty_object(const std::string& path)
{
    std::shared_ptr<KelvaneSceneFace> scene = app_current_scene();
    std::string objects;
    std::string sub_scene;
    // Only the path of the scene's object list itself is accepted, not that of an object in it.
    // The sub-scene is also needed below for the folder and the property path.
    if (!scene || !objects_path(*scene, objects) || path != objects || !scene_sub_name(*scene, sub_scene))
        return;
    const std::string folder = scene_objects_folder(scene->name(), sub_scene);
    std::string name;
    std::string file;
    // file is captured by reference, so after success it still holds the path built from the
    // accepted name. An existing file is refused here, which keeps the image written below from
    // replacing an object's picture.
    const bool named = ask_name(name, [&](const std::string& typed) {
        file = folder + "/" + typed + ".png";
        if (!std::filesystem::exists(file))
            return true;
        platform::message_box(nullptr, u"Такой объект уже существует", u"Error", platform::MB_OK | platform::MB_ICONERROR);
        return false;
    });
    if (!named)
        return;
    // The new object starts as a picture of one pixel with the value 0, written straight into the
    // bits; the image is told of the change before it is saved.
    Kiln::MemoryImage image;
    image.Create(1, 1);
    image.GetBits()[0] = 0;
    image.MarkBitsChanged();
    if (!save_image_as_png(file, &image)) {
        channel() << "error: cannot write " << file << std::endl;
        return;
    }
    // The reference cast cannot throw: scene_sub_name() has already succeeded with the same cast
    // on this scene.
    const auto& editable = dynamic_cast<const EditableSceneFace&>(*scene);
    // The old resources object leaves before its replacement enters, so the scene does not hold
    // both. The replacement is made only now, when the picture is on disk.
    if (std::shared_ptr<logic::BaseSceneObject> old = editable.resources_scene_object())
        scene->remove_object(old.get());
    scene->add_object(editable.make_resources_object(), 0);
    if (std::shared_ptr<talvo::properties::PropertyHolder> holder =
            holder_in(scene_object_path(scene->name(), sub_scene, name), scene->name()))
        holder->get_string("object_type", "material");
    // Comes last, so that the restarted scene finds the picture, the resources object and the
    // property in place.
    logic::game_object_dispatcher(*scene).dispatch(logic::FlagAction(actions::restart_current_scene, false));
}

void create_input_mask(const std::string& path)
{
    std::shared_ptr<KelvaneSceneFace> scene = app_current_scene();
    std::string objects;
    if (!scene || !objects_path(*scene, objects))
        return;
    // Only an object directly under the list qualifies; deeper paths, such as a property set
    // inside an object, give an empty name.
    const std::string name = direct_child_name(path, objects);
    if (name.empty())
        return;
    // The action needs the object under another base type. The cast of a null pointer is null too,
    // so one test covers a missing, a hidden and an unsuitable object.
    auto object = std::dynamic_pointer_cast<talvo::io::Object>(shown_ordered_object(*scene, name));
    if (!object)
        return;
    logic::game_object_dispatcher(*scene).dispatch(logic::ObjectAction(actions::create_input_mask, object));
}

void insert_actions(const std::string& path)
{
    std::shared_ptr<KelvaneSceneFace> scene = app_current_scene();
    if (!scene || !ends_with(path, "/stored_actions"))
        return;
    std::string name;
    // Any name that passes the general rule will do, even one already in use, since the read below
    // gives a default and does not assign.
    if (!ask_name(name, [](const std::string&) { return true; }))
        return;
    if (std::shared_ptr<talvo::properties::PropertyHolder> holder = holder_in(path + "/" + name, scene->name()))
        holder->get_string("actions", "");
}

std::u16string utf16(const std::string& text)
{
    std::u16string out;
    // Where wchar_t has 32 bits, one character can need two UTF-16 units: U+1F600 becomes D83D
    // DE00. A plain narrowing copy would lose it.
    for (wchar_t c : talvo::to_wstring(text))
        platform::append_utf16(out, static_cast<char32_t>(c));
    return out;
}

void show_test_box(const std::string& text, const char* caption)
{
    platform::message_box(nullptr, utf16(text), utf16(caption), platform::MB_OK | platform::MB_ICONINFORMATION);
}

} // namespace

bool is_safe_editor_name(const std::string& name)
{
    // The name becomes part of a file name and of a property path, so separators would move it to
    // another level. ".." is refused anywhere in the text, so "a..b" fails as well.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

std::string direct_child_name(const std::string& path, const std::string& parent)
{
    // The 2 stands for the slash and at least one character after it; it also keeps the index
    // within the path. With the parent "a/b", "a/b/c" gives "c", while "a/b/" is too short,
    // "a/bc/d" has no slash at that place and "a/b/c/d" is refused below as too deep.
    if (path.size() < parent.size() + 2 || !path.starts_with(parent) || path[parent.size()] != '/')
        return {};
    std::string name = path.substr(parent.size() + 1);
    return name.find('/') == std::string::npos ? name : std::string();
}

std::string trigger_name(const std::string& path)
{
    static const std::string marker = "/triggers/";
    // The first marker in the path counts. "x/triggers/t" gives "t"; "x/triggers/t/conditions"
    // gives an empty text, so only the trigger itself is offered for a test.
    const std::size_t at = path.find(marker);
    if (at == std::string::npos)
        return {};
    std::string name = path.substr(at + marker.size());
    return name.find('/') == std::string::npos ? name : std::string();
}

std::pair<talvo::properties::Properties*, std::string> find_properties_any_manager(const std::string& path)
{
    talvo::kiln::PropertyManagerSelecter* selecter = talvo::kiln::PropertyManagerSelecter::instance();
    if (!selecter)
        return {nullptr, {}};
    // Managers are asked in the order of ids(), and the first that has the path wins. The set is a
    // borrowed pointer, and the id comes along so that callers can reach the same manager again.
    for (const std::string& id : selecter->ids())
        if (talvo::properties::PropertyManager* manager = selecter->find_property_manager(id))
            if (talvo::properties::Properties* set = manager->find(path))
                return {set, id};
    return {nullptr, {}};
}

void list_editor_commands(const std::string& path, std::vector<std::string>& names)
{
    if (is_inventory_item_path(path))
        names.emplace_back(add_to_inventory_command);
    std::shared_ptr<KelvaneSceneFace> scene = app_current_scene();
    if (!scene)
        return;
    std::string objects;
    if (objects_path(*scene, objects)) {
        const std::string child = direct_child_name(path, objects);
        // The branches exclude each other: the object list itself, then a shown object in it, then
        // a list of stored actions whose path does not begin with the object list's path.
        if (path == objects)
            names.emplace_back(add_empty_object_command);
        else if (!child.empty() && shown_ordered_object(*scene, child))
            names.emplace_back(create_input_mask_command);
        else if (!path.starts_with(objects) && ends_with(path, "/stored_actions"))
            names.emplace_back(insert_actions_command);
    }
    if (!trigger_name(path).empty())
        names.emplace_back(test_trigger_command);
    // An "action_delay" property is what marks a set as an action here, whichever manager holds
    // it.
    talvo::properties::Properties* set = find_properties_any_manager(path).first;
    if (set && set->property("action_delay"))
        names.emplace_back(test_action_command);
}

void run_editor_command(const std::string& path, const std::string& command)
{
    // The same constants are used for listing and running, so a command added to the list needs a
    // branch here; an unknown name does nothing.
    if (command == add_to_inventory_command)
        add_to_inventory(path);
    else if (command == add_empty_object_command)
        add_empty_object(path);
    else if (command == create_input_mask_command)
        create_input_mask(path);
    else if (command == test_action_command)
        test_action(path);
    else if (command == test_trigger_command)
        test_trigger(path);
    else if (command == insert_actions_command)
        insert_actions(path);
}

int register_editor_commands()
{
    if (!design_mode())
        return -1;
    return talvo::kiln::PropertyWnd::instance()->add_commands(&list_editor_commands, &run_editor_command);
}

void unregister_editor_commands(int id)
{
    if (id >= 0)
        talvo::kiln::PropertyWnd::instance()->remove_commands(id);
}

std::string describe_action_activity(const NamedProperties& packet, KelvaneSceneFace* scene)
{
    if (is_action_active(packet, scene))
        return "Active";
    std::string conditions;
    if (!packet.get_string("conditions", conditions))
        return {};
    std::string text = "Not Active:\n";
    std::vector<std::string> names;
    talvo::kiln::split_list(names, conditions);
    for (const std::string& name : names) {
        // A copy with one condition keeps the property base and manager id, so each item reads its
        // own parameters. The full check stops at the first failure, but here every item is tried:
        // for "a;b;c" with only b failing, the lines end in +, - and +. A "random" item is drawn
        // anew, so its sign can differ from the draw behind the overall answer.
        NamedProperties single = packet;
        single.set_string("conditions", name);
        text += "\n" + name + ": " + (is_action_active(single, scene) ? "+" : "-");
    }
    return text;
}

void test_action(const std::string& path)
{
    const auto [set, manager_id] = find_properties_any_manager(path);
    const std::size_t slash = path.rfind('/');
    if (!set || slash == std::string::npos)
        return;
    // An action's set lies under the set that lists it: for "s/intro/show" the list is read from
    // "s/intro" and the action looked for is "show".
    const std::string parent = path.substr(0, slash);
    const std::string action = path.substr(slash + 1);
    talvo::properties::PropertyManager* manager =
        talvo::kiln::PropertyManagerSelecter::instance()->find_property_manager(manager_id);
    talvo::properties::Properties* parent_set = manager ? manager->find(parent) : nullptr;
    talvo::properties::Property* actions = parent_set ? parent_set->property("actions") : nullptr;
    if (!actions)
        return;
    const std::string list = actions->value();
    std::vector<std::string> names;
    talvo::kiln::split_list(names, list);
    ActionPackets packets;
    enum_actions(list, parent, manager_id, packets);
    std::shared_ptr<KelvaneSceneFace> scene = app_current_scene();
    // Names and packets are paired by position, so this relies on enum_actions() keeping the order
    // of the list. The loop ends with the shorter of the two.
    for (std::size_t i = 0; i < names.size() && i < packets.size(); ++i) {
        // There is no stop at the first match: an action listed twice gets a box for each place.
        if (names[i] != action)
            continue;
        // Reads the "actions" entry of the action's else branch with an empty default and drops
        // the result, so that the entry is there to be edited.
        if (std::shared_ptr<talvo::properties::PropertyHolder> holder =
                holder_in(parent + "/" + names[i] + "/else_actions", manager_id))
            holder->get_string("actions", "");
        show_test_box(describe_action_activity(*packets[i], scene.get()), test_action_command);
    }
}

void test_trigger(const std::string& path)
{
    // A trigger keeps its conditions in a set of its own below it; without that set there is
    // nothing to test.
    const std::string conditions_path = path + "/conditions";
    const auto [set, manager_id] = find_properties_any_manager(conditions_path);
    if (!set)
        return;
    talvo::properties::Property* conditions = set->property("conditions");
    std::shared_ptr<KelvaneSceneFace> scene = app_current_scene();
    if (!conditions || !scene)
        return;
    // The packet is made up for the test and not dispatched. It has to carry all three keys that
    // is_action_active() reads, because a packet lacking one counts as active.
    NamedProperties packet;
    packet.set_name("condition");
    packet.set_string("conditions", conditions->value());
    packet.set_string("conditions_prop_base", conditions_path);
    packet.set_string("property_manager_id", scene->name());
    show_test_box(describe_action_activity(packet, scene.get()), test_trigger_command);
}

} // namespace talvo::kiln_game::kv_engine
