/*
 * Holds the pointer to the installed engine and the fallback behaviour of each engine operation,
 * which is to log and throw. Menus call menu_engine(), which looks the pointer up on each call, so
 * installing another engine takes effect at the next call.
 */
#include "game/gui/menus/MenuEngine.h"

#include <stdexcept>

#include "game/logic/FileLayout.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Being noreturn lets the operations below that return a value consist of this call alone.
// missing("game") logs and throws "The engine's game for the menus is not built yet".
[[noreturn]] void missing(const char* what)
{
    const std::string text = std::string("The engine's ") + what + " for the menus is not built yet";
    talvo::log_error.write(text.c_str()) << '\n';
    throw std::logic_error(text);
}

// Returns a reference to the pointer itself, so set_menu_engine can assign through it. The engine
// is not owned and must outlive its installation.
MenuEngine*& installed()
{
    static MenuEngine* engine = nullptr;
    return engine;
}

} // namespace

MenuEngine::~MenuEngine() = default;

std::shared_ptr<logic::BaseGame> MenuEngine::create_game(GameKind) { missing("game"); }
void MenuEngine::set_difficulty_rules(logic::BaseGame&, std::shared_ptr<talvo::io::Object>) { missing("difficulty"); }
bool MenuEngine::load_scenario(logic::BaseGame&) { missing("scenario"); }
std::uint32_t MenuEngine::scene_index(logic::BaseGame&, const std::string&) { missing("scenario"); }
bool MenuEngine::start_scene(logic::BaseGame&, std::uint32_t) { missing("scenario"); }
std::shared_ptr<talvo::io::Object> MenuEngine::make_difficulty_rules(int) { missing("difficulty"); }
std::string MenuEngine::difficulty_mode_name(const talvo::io::Object&) { missing("difficulty"); }
bool MenuEngine::save_exists(const std::shared_ptr<logic::User>&) { missing("saved game"); }
logic::SavedGameLoad MenuEngine::load_game(const std::shared_ptr<logic::User>&) { missing("saved game"); }
logic::Users* MenuEngine::users(logic::BaseGameSession&) { missing("player list"); }
HighScores* MenuEngine::high_scores(logic::BaseGameSession&) { missing("high-score table"); }
void MenuEngine::enter_music_mode(logic::BaseGameSession&, const std::string&) { missing("music playlist"); }
std::shared_ptr<Kiln::Image> MenuEngine::scenario_complete_image(const logic::BaseAction&) { missing("scenario end"); }

MenuEngine& menu_engine()
{
    static MenuEngine not_installed;
    return installed() ? *installed() : not_installed;
}

// For "default" the result ends in "/default_button_%state%"; the %state% part is left in the text
// unreplaced.
std::string menu_button_sound(const std::string& group) { return sounds_folder() + "/" + group + "_button_%state%"; }

// Passing the returned pointer back later restores the earlier engine.
MenuEngine* set_menu_engine(MenuEngine* engine)
{
    MenuEngine* before = installed();
    installed() = engine;
    return before;
}

} // namespace talvo::kiln_game::kv_engine
