#pragma once
// The property window's help with action lists: the chooser that offers the
// action names for an "actions" key (filled once: the built-in names, then
// what the registered listers append), and its re-read of a scene's list
// after the window touched it; and the design-mode fix-up that moves old
// blink settings from "enable_blink" actions to the objects they name.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "studio/kiln/properties/ValueSelecters.h"

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln_game::kv_engine {

class ActionsPropertyValueSelecter : public talvo::properties::StringListPropertyValueSelecter {
public:
    // The shared chooser, made on the first request.
    static std::shared_ptr<ActionsPropertyValueSelecter> instance();

    // For the key "actions" of a set below "root/scenes/<scene>/": reads the
    // set's list again under the manager registered as the scene, so that
    // the packets the design-mode cache shares follow the edit.
    void notify(const std::string& set_id, const std::string& name, void* context) override;
    bool multi_value() override { return false; }
    bool second_option() override { return true; }
    bool third_option() override { return true; }
    // Fills the names when empty, then counts them.
    std::size_t count() override;
    const char* value(std::size_t index) override;

private:
    std::vector<std::string> names_;
};

// Appends names to the chooser's list.
using ActionNameLister = std::function<void(std::vector<std::string>& names)>;
// Appends a lister; listers are never removed. A lister registered after
// the chooser's first fill is not called for it.
void register_action_name_lister(ActionNameLister lister);

// The names the chooser starts with (100: the kinds the reader knows, with
// "lantern_on" and "lantern_off" among them).
const std::vector<std::string>& built_in_action_names();

// The product's lister: appends "set_scene_objects_offset".
void list_set_scene_objects_offset(std::vector<std::string>& names);

// Moves the blink settings of an "enable_blink" action's set to the set
// "<object holder id>/blink" of the object of that name in the current
// scene; every moved (or dropped) key of the action's set is marked as not
// to be written.
void move_blink_parameters(talvo::properties::PropertyHolder& holder, const std::string& object_name);

} // namespace talvo::kiln_game::kv_engine
