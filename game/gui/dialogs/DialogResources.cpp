/*
 * Supplies defaults for implementers: conditions hold for any path, and missing pictures are
 * reported without the common flag.
 */
#include "game/gui/dialogs/DialogResources.h"

#include "game/logic/ResourcesLoader.h"

namespace talvo::kiln_game::gui {

bool DialogPageActionDispatcher::check_conditions(const std::string&) { return true; }

void DialogResources::report_missing_image(const std::string& name, bool, const std::string& owner)
{
    report_left_out_picture(name, owner);
}

} // namespace talvo::kiln_game::gui
