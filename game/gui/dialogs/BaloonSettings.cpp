/*
 * Remembers the common path and reads every key once with its default, discarding the values,
 * since the reads are there to create missing keys. Two holders on the same path serve the two
 * managers, and both end with the call.
 */
#include "game/gui/dialogs/BaloonSettings.h"

#include "framework/core/types/Color.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"

namespace talvo::kiln_game::gui {
namespace {

std::string& common_path_slot()
{
    static std::string path;
    return path;
}

} // namespace

void load_common_baloon_settings(const std::string& path)
{
    // A later call replaces the path, and references handed out earlier see the new one.
    common_path_slot() = path;
    talvo::kiln::KilnPropertyHolder language(path, false);
    language.get_string("font", "");
    properties::get_color(language, "color", Kiln::Color(0, 0, 0, 255));
    talvo::kiln::KilnPropertyHolder common(path, true);
    common.get_bool("common_resource", true);
    properties::get_dimensions(common, "dimensions", {50, 50});
    common.get_string("tooltip_base", "");
    common.get_int("min_width", 200);
    common.get_int("max_width", 200);
    properties::get_offset(common, "pointer_offset", {0, 0});
}

const std::string& common_baloon_path() { return common_path_slot(); }

} // namespace talvo::kiln_game::gui
