#pragma once
// The developer exports of a scene: the re-read of the artists'
// "layer_positions.xml" into the live properties of its objects and the
// layered PSD picture of the scene with its comment folder.

#include <memory>
#include <string>
#include <vector>

#include "studio/kiln/NamedProperties.h"

namespace talvo::kiln {
class BasePSDLayer;
class PSDLayersGroup;
} // namespace talvo::kiln

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln_game {
class GameResources;
struct ResourceDescription;
} // namespace talvo::kiln_game

namespace talvo::kiln_game::kv_engine {

class KelvaneScene;

// The parameter's two integers as x + "; " + y into the holder's own
// property of that name (added when the set has none); nothing when the
// packet lacks the pair or the holder is unbound.
void copy_point_param_to_property(const NamedProperties& packet, talvo::properties::PropertyHolder& holder,
                                  const std::string& parameter, const std::string& property);
// The same for a text copied unchanged.
void copy_string_param_to_property(const NamedProperties& packet, talvo::properties::PropertyHolder& holder,
                                   const std::string& parameter, const std::string& property);

// The layers of the scene (its shown sub-scene's objects only) and its
// comment folder, bottom first; empty when there is nothing to export.
std::vector<std::shared_ptr<talvo::kiln::BasePSDLayer>> scene_psd_layers(const KelvaneScene& scene);
// "psd_scenes/" + scene [+ "_" + sub-scene] + ".psd".
std::string scene_psd_path(const KelvaneScene& scene);
// Writes the layers on a canvas of the application's screen size; the
// file's relative path, or empty when nothing was written (no layers, no
// application, or a failed write).
std::string export_scene_to_psd(const KelvaneScene& scene);
std::string export_scene_to_psd(const KelvaneScene& scene, int width, int height);
// One layer per ".png" file of the folder and one hidden group per
// sub-folder holding something, placed by the folder's layout file.
void add_folder_layers(const std::string& folder, const std::shared_ptr<talvo::kiln::PSDLayersGroup>& group);

// Binds and releases a holder of the "common_scene" manager at
// "root/scenes/common_scene/objects/" + item for every picture
// "inventory/" + item (item without '/', "_in_hand", "_dialog" and
// "_shadow"), so the property tools know each global item; the names bound.
std::vector<std::string> bind_global_inventory_item_properties(const std::vector<ResourceDescription>& resources);
void add_global_inventory_items_properties_from_folder(const GameResources& resources);

// Copies the files and sub-folders of the source over the destination,
// making folders as needed and overwriting files; false when the source
// could not be listed. all_copied, when given, says whether every file and
// folder was copied.
bool copy_folder_tree(const std::string& source, const std::string& destination, bool* all_copied = nullptr);

// The program the scene import starts: the setting "debug/@psd_export_tool"
// (default "psd_scene_export"), beside the program unless it is an absolute path.
std::string psd_export_tool_path();

} // namespace talvo::kiln_game::kv_engine
