/*
 * Builds the property paths, text keys and resource ids of the engine by joining strings. The
 * scene forms grow from one private root helper, and the longer ones call the shorter ones, so a
 * change to a shared part reaches every path built on it. Apart from the fixed strings, built
 * once, no state is kept; only the hint indicator's path depends on something besides its
 * arguments.
 */
#include "game/logic/PropertyPaths.h"

#include "framework/core/app/App.h"

namespace talvo::kiln_game::kv_engine {

namespace {

std::string scene_path(const std::string& scene) { return "root/scenes/" + scene; }

const std::string& cursors_path()
{
    static const std::string path = "root/gui/cursors";
    return path;
}

} // namespace

const std::string& sub_scenes_folder()
{
    static const std::string folder = "sub_scenes";
    return folder;
}

const std::string& common_params_path()
{
    static const std::string path = "root/common/params";
    return path;
}

const std::string& menu_button_style_path()
{
    static const std::string path = "root/gui/button_styles/menu";
    return path;
}

const std::string& select_player_button_style_path()
{
    static const std::string path = "root/gui/button_styles/select_player";
    return path;
}

const std::string& logoff_button_style_path()
{
    static const std::string path = "root/gui/button_styles/logoff";
    return path;
}

const std::string& common_scene_name()
{
    static const std::string name = "common_scene";
    return name;
}

// The suffix is appended to a local copy at each call, so a change of screen shape shows in the
// next path asked for.
std::string hint_indicator_path()
{
    std::string path = "root/gui/interface/hint/indicator";
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    // Without an application the screen shape is unknown; the plain form
    // serves (the engine asks only while the application runs).
    if (app && app->IsWideScreen())
        path += "_wide";
    return path;
}

std::string custom_cursor_path(const std::string& name) { return cursors_path() + "/custom/" + name; }

std::string text_cursor_path(const std::string& name) { return cursors_path() + "/text/" + name; }

std::string scene_sub_scenes_path(const std::string& scene) { return scene_path(scene) + "/" + sub_scenes_folder(); }

std::string scene_sounds_path(const std::string& scene) { return scene_path(scene) + "/sounds"; }

std::string scene_dialogs_path(const std::string& scene) { return scene_path(scene) + "/dialogs"; }

std::string scene_stored_actions_path(const std::string& scene) { return scene_path(scene) + "/stored_actions"; }

std::string scene_triggers_path(const std::string& scene) { return scene_path(scene) + "/triggers"; }

std::string scene_params_path(const std::string& scene) { return scene_path(scene) + "/params"; }

// Goes through the stored actions path: scene "attic" gives
// "root/scenes/attic/stored_actions/on_hint".
std::string scene_on_hint_path(const std::string& scene) { return scene_stored_actions_path(scene) + "/on_hint"; }

std::string scene_collect_by_name_path(const std::string& scene) { return scene_path(scene) + "/collect_in_groups/by_name"; }

std::string scene_collect_by_type_path(const std::string& scene) { return scene_path(scene) + "/collect_in_groups/by_type"; }

std::string scene_inventory_hint_path(const std::string& scene) { return scene_path(scene) + "/inventory_hint"; }

std::string scene_mini_games_path(const std::string& scene) { return scene_path(scene) + "/mini_games"; }

std::string scene_task_path(const std::string& scene, const std::string& task)
{
    return scene_path(scene) + "/tasks/" + task;
}

// The hint is a child of the task's own node: scene "attic" and task "door" give
// "root/scenes/attic/tasks/door/hint".
std::string scene_task_hint_path(const std::string& scene, const std::string& task)
{
    return scene_task_path(scene, task) + "/hint";
}

std::string scene_lua_script_path(const std::string& scene, const std::string& script)
{
    return scene_path(scene) + "/lua_scripts/" + script;
}

// The sub-scenes node sits directly under the scene, beside its objects node: "attic" alone gives
// "root/scenes/attic/objects", and with sub-scene "box" it gives
// "root/scenes/attic/sub_scenes/box/objects".
std::string scene_objects_path(const std::string& scene, const std::string& sub_scene)
{
    if (sub_scene.empty())
        return scene_path(scene) + "/objects";
    return scene_sub_scenes_path(scene) + "/" + sub_scene + "/objects";
}

std::string scene_object_path(const std::string& scene, const std::string& sub_scene, const std::string& object)
{
    return scene_objects_path(scene, sub_scene) + "/" + object;
}

// The "@" goes before the object name alone, whatever the depth: "attic", "box", "key" give
// "root/object_names/attic/box/@key", and an empty sub-scene gives "root/object_names/attic/@key".
std::string object_name_text_key(const std::string& scene, const std::string& sub_scene, const std::string& object)
{
    if (sub_scene.empty())
        return "root/object_names/" + scene + "/@" + object;
    return "root/object_names/" + scene + "/" + sub_scene + "/@" + object;
}

// The form built here must stay in step with split_sub_scene_id, which takes it apart again.
std::string sub_scene_resource_id(const std::string& sub_scene, const std::string& resource_id)
{
    if (sub_scene.empty())
        return resource_id;
    return sub_scenes_folder() + "/" + sub_scene + "/" + resource_id;
}

// Only the object name carries the suffix: object "key" in sub-scene "box" gives
// "sub_scenes/box/shadows/key_shadow".
std::string shadow_image_id(const std::string& sub_scene, const std::string& object)
{
    if (sub_scene.empty())
        return "shadows/" + object + "_shadow";
    return sub_scenes_folder() + "/" + sub_scene + "/shadows/" + object + "_shadow";
}

// For "sub_scenes/box/items/key" the prefix is 11 characters long and the next slash is at 14, so
// the name is the 3 characters "box" and the rest is "items/key". The rest must not point at
// resource_id itself, because the id is read again after the rest is written.
std::string split_sub_scene_id(const std::string& resource_id, std::string* rest)
{
    const std::string prefix = sub_scenes_folder() + "/";
    if (resource_id.starts_with(prefix)) {
        const std::size_t slash = resource_id.find('/', prefix.size());
        // An id such as "sub_scenes/box" has no second slash and falls through to the plain case,
        // so its whole text becomes the rest.
        if (slash != std::string::npos) {
            if (rest)
                *rest = resource_id.substr(slash + 1);
            return resource_id.substr(prefix.size(), slash - prefix.size());
        }
    }
    if (rest)
        *rest = resource_id;
    return {};
}

} // namespace talvo::kiln_game::kv_engine
