#pragma once
// Replacements for the spots of a story dialog's pages, named by the action
// that opens the dialog: under the packet's "prop_base" + "/changeable_spots"
// the lists "image", "text" and "baloon" name the spots, and each spot's
// "value" below "image/", "text/" or "baloon/" + its name gives the
// replacement.

#include <memory>
#include <string>

#include "game/gui/dialogs/DialogSpotChanges.h"
#include "studio/kiln/NamedProperties.h"

namespace talvo::kiln_game::kv_engine {

// Empty when the packet lacks "prop_base" or "property_manager_id".
std::shared_ptr<gui::DialogPageChangeableSpots> build_changeable_spots(const NamedProperties& packet);

} // namespace talvo::kiln_game::kv_engine
