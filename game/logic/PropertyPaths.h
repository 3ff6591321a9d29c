#pragma once
// How the engine names its settings: property paths of scenes, sub-scenes,
// objects, tasks and scripts, object display-name text keys, and the
// resource ids of sub-scene resources and object shadows.
//
// Names from the caller are inserted verbatim (no escaping or trimming), so
// a name holding "/" reaches deeper nodes. A sub-scene part is inserted
// exactly when the sub-scene name is not empty. The constants are built at
// their first call and returned by reference; every other path is built by
// concatenation at each call.

#include <string>

namespace talvo::kiln_game::kv_engine {

// The folder of sub-scenes inside a scene's objects folder: "sub_scenes".
const std::string& sub_scenes_folder();

const std::string& common_params_path();              // "root/common/params"
const std::string& menu_button_style_path();          // "root/gui/button_styles/menu"
const std::string& select_player_button_style_path(); // "root/gui/button_styles/select_player"
const std::string& logoff_button_style_path();        // "root/gui/button_styles/logoff"
// The scene whose objects and settings every scene shares: "common_scene".
const std::string& common_scene_name();

// root/gui/interface/hint/indicator, with "_wide" on a wide screen (asked at
// each call).
std::string hint_indicator_path();
std::string custom_cursor_path(const std::string& name); // root/gui/cursors/custom/{name}
std::string text_cursor_path(const std::string& name);   // root/gui/cursors/text/{name}

// Paths of one scene, all below root/scenes/{scene}.
std::string scene_sub_scenes_path(const std::string& scene);
std::string scene_sounds_path(const std::string& scene);
std::string scene_dialogs_path(const std::string& scene);
std::string scene_stored_actions_path(const std::string& scene);
std::string scene_triggers_path(const std::string& scene);
std::string scene_params_path(const std::string& scene);
std::string scene_on_hint_path(const std::string& scene);
std::string scene_collect_by_name_path(const std::string& scene);
std::string scene_collect_by_type_path(const std::string& scene);
std::string scene_inventory_hint_path(const std::string& scene);
std::string scene_mini_games_path(const std::string& scene);
std::string scene_task_path(const std::string& scene, const std::string& task);
std::string scene_task_hint_path(const std::string& scene, const std::string& task);
std::string scene_lua_script_path(const std::string& scene, const std::string& script);

// Forms that depend on an optional sub-scene.
std::string scene_objects_path(const std::string& scene, const std::string& sub_scene);
std::string scene_object_path(const std::string& scene, const std::string& sub_scene, const std::string& object);
// The attribute of the object's display name in the language texts; this
// tree has no sub-scenes level.
std::string object_name_text_key(const std::string& scene, const std::string& sub_scene, const std::string& object);
// sub_scenes/{sub}/{id}, or the id unchanged without a sub-scene.
std::string sub_scene_resource_id(const std::string& sub_scene, const std::string& resource_id);
// shadows/{object}_shadow, below sub_scenes/{sub}/ with a sub-scene.
std::string shadow_image_id(const std::string& sub_scene, const std::string& object);
// The inverse of sub_scene_resource_id: the sub-scene name of an id that
// begins with "sub_scenes/" and has another "/" after it, with the text
// after that "/" as the rest; otherwise the empty name and the whole id as
// the rest. The rest is stored when a place for it is given.
std::string split_sub_scene_id(const std::string& resource_id, std::string* rest = nullptr);

} // namespace talvo::kiln_game::kv_engine
