#include "game/gui/dialogs/DialogResources.h"

namespace talvo::kiln_game::gui {

bool DialogPageActionDispatcher::check_conditions(const std::string&) { return true; }

} // namespace talvo::kiln_game::gui
