#pragma once
// The program's life: start-up in its fixed order (version, Lua state, log,
// application object, configuration, archives, scripts, skins, statistics,
// screen mode, levels, game resources, main menu), the main loop, and the
// shut-down in its fixed order.

#include <memory>
#include <string>

namespace talvo::kiln_game {
class GameResources;
}

namespace talvo::kiln_game::orvelle {

const char* version_number(); // "1.000"
const char* build_number();   // "172"
// The version, "(", the build and ")": "1.000(172)".
std::string product_version_text();

// The process exit codes.
inline constexpr int exit_normal = 0;
// The player ended a failed script start at "Terminate?".
inline constexpr int exit_scripts_failed = -1;
// An exception left the start-up or the main loop (logged once everything
// made so far was released in order), or no display or no 3-D device could be
// had.
inline constexpr int exit_failure = 2;
// Content the game cannot go without is missing or damaged (an archive, a
// document, a level, a picture of a menu, a font): a box named the file.
inline constexpr int exit_content_unusable = 3;

// Start-up in design mode: the property editor's value selecter registry,
// view holder and window style holder; then, once the game resources are
// made, the editor's chooser of their fonts.
void create_property_editor_registries();
void register_fonts_value_selecter(const std::shared_ptr<GameResources>& resources);
// Start-up after the property levels: in design mode the property editor's
// registries; otherwise every property manager, registered or to come, is
// closed and never writes its file (the content folder is no place for a
// player's run to write, and may not be writable).
void set_up_property_editing(bool design_mode);

// The whole run; the instance handle is published for the framework.
int main(void* instance);

} // namespace talvo::kiln_game::orvelle
