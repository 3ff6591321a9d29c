#pragma once
// The engine's commands in the developer property window's menu: give a
// global inventory item, add an empty scene object, make an object's input
// mask, test an action or a trigger in the current scene, and add a stored
// action list. The main menu screen registers the pair (lister, runner) in
// design mode. Names typed for new objects and lists that are empty or hold
// a path separator or ".." are refused and asked again, so nothing lands
// outside the scene's folders.

#include <string>
#include <utility>
#include <vector>

#include "studio/kiln/NamedProperties.h"

namespace talvo::properties {
class Properties;
}

namespace talvo::kiln_game::kv_engine {

class KelvaneSceneFace;

// The command names, in the order the runner tests them.
inline constexpr const char* add_to_inventory_command = "Add to inventory";
inline constexpr const char* add_empty_object_command = "Add empty object";
inline constexpr const char* create_input_mask_command = "Create input mask";
inline constexpr const char* test_action_command = "Test action";
inline constexpr const char* test_trigger_command = "Test trigger";
inline constexpr const char* insert_actions_command = "Insert actions";

// Appends the names of the commands that apply to the path, in menu order.
void list_editor_commands(const std::string& path, std::vector<std::string>& names);
// Runs the first command of that name; another name does nothing.
void run_editor_command(const std::string& path, const std::string& command);

// In design mode, offers the pair to the property window and returns its
// id; -1 otherwise (the main menu screen keeps the id while it lives).
int register_editor_commands();
// Takes the pair of the id back; nothing for -1.
void unregister_editor_commands(int id);

// The first set of the path among the registered managers in id order, and
// that manager's id; {null, ""} without one.
std::pair<talvo::properties::Properties*, std::string> find_properties_any_manager(const std::string& path);

// The name of a path exactly one step below the parent ("parent/name", no
// "/" in the name); empty otherwise.
std::string direct_child_name(const std::string& path, const std::string& parent);
// The name after "/triggers/" when no "/" follows it; empty otherwise.
std::string trigger_name(const std::string& path);
// Whether a typed name may name a file or a set below a folder: not empty,
// no "/" or "\", no "..".
bool is_safe_editor_name(const std::string& name);

// The text of the test boxes: "Active", or "Not Active:" and a line per
// condition of the packet's "conditions" with "+" or "-"; empty for an
// inactive packet without conditions.
std::string describe_action_activity(const NamedProperties& packet, KelvaneSceneFace* scene);

void test_action(const std::string& path);
void test_trigger(const std::string& path);

} // namespace talvo::kiln_game::kv_engine
