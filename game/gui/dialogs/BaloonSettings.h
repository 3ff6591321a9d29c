#pragma once
// The defaults every dialog balloon falls back on: one property node, read
// once at start-up, whose keys serve each balloon that lacks its own.

#include <string>

namespace talvo::kiln_game::gui {

// The node the start-up names.
inline constexpr const char* common_baloon_settings_path = "root/gui/dialog/baloons/common";

// Stores the path as the common path and reads the node's keys, creating
// each missing one with its default: "font" and "color" in the language
// manager; "common_resource", "dimensions", "tooltip_base", "min_width",
// "max_width" and "pointer_offset" in the common manager.
void load_common_baloon_settings(const std::string& path);

// The common path; empty until the settings were loaded.
const std::string& common_baloon_path();

} // namespace talvo::kiln_game::gui
