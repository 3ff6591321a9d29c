/*
 * Gives the application its engine-specific parts: resource loaders, the screen system and the
 * steps taken before the window may close. can_close first saves a running game and can refuse
 * because of a failed save, then may put the survey in the way once, and only after both asks the
 * base. The derived applications differ only in the screen system they make.
 */
#include "game/engine/screen/KelvaneApp.h"

#include "game/engine/screen/KelvaneScreenSystem.h"
#include "game/engine/session/SavedGames.h"
#include "game/gui/menus/SurveyScreen.h"
#include "game/logic/BaseGame.h"
#include "game/logic/DeveloperModules.h"
#include "game/logic/SurveyMode.h"
#include "game/world/renderables/InputMasks.h"
#include "resources/ResourceManager.h"

namespace talvo::kiln_game::kv_engine {

KelvaneApp::KelvaneApp() = default;

KelvaneApp::~KelvaneApp()
{
    // Released by hand, as a member would otherwise go after this body, when the modules are
    // already unloaded.
    survey_.reset();
    ActionsDebugger::destroy();
    GameConditionsDialog::destroy();
}

void KelvaneApp::RegisterResourceLoaders()
{
    gui::App::RegisterResourceLoaders();
    if (mResourceRegistry)
        register_input_mask_loader(*mResourceRegistry);
}

bool KelvaneApp::can_close()
{
    if (gui::GameScreenSystem* system = screen_system()) {
        const std::shared_ptr<logic::BaseGameSession> session = system->session();
        talvo::kiln::WriteFailure failure;
        // A true answer from goes_on_after_failed_save means the player stays in the game, so
        // closing is refused.
        if (session && session->user() && session->game() && !save_game(session->game(), session->user(), &failure) &&
            failure.failed() && goes_on_after_failed_save(failure, LeaveTo::desktop))
            return false;
        if (gui::is_survey_mode() && !survey_) {
            // Keeping the survey in survey_ lets the next request to close pass.
            survey_ = create_survey_screen();
            if (survey_) {
                system->push(survey_);
                return false;
            }
        }
    }
    return gui::App::can_close();
}

std::unique_ptr<gui::GameScreenSystem> KelvaneApp::create_screen_system()
{
    return std::make_unique<KelvaneScreenSystem>(*this);
}

std::shared_ptr<talvo::screens::Screen> KelvaneApp::create_survey_screen()
{
    gui::GameScreenSystem* system = screen_system();
    return system ? std::make_shared<gui::SurveyScreen>(*system) : nullptr;
}

Ambrith3App::Ambrith3App() = default;

Ambrith3App::~Ambrith3App() = default;

std::unique_ptr<gui::GameScreenSystem> Ambrith3App::create_screen_system()
{
    return std::make_unique<Ambrith3ScreenSystem>(*this);
}

KVApp::KVApp() = default;

KVApp::~KVApp() = default;

} // namespace talvo::kiln_game::kv_engine
