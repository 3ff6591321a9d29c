#pragma once
// The engine's links of the application chain: KelvaneApp registers the
// input-mask resources, makes the engine's screen system, saves the running
// game when the window is asked to close (showing the survey once in survey
// mode) and unloads the developer modules at its end; Ambrith3App makes the
// intermediate layer's screen system; KVApp changes nothing.

#include <memory>

#include "game/gui/menus/App.h"
#include "game/logic/EngineFaces.h"

namespace talvo::screens {
class Screen;
}

namespace talvo::kiln_game::kv_engine {

class KelvaneApp : public gui::App, public KelvaneAppFace {
public:
    KelvaneApp();
    // Releases the survey screen, then unloads the actions debugger and the
    // editor dialogs modules when they were loaded.
    ~KelvaneApp() override;

    void RegisterResourceLoaders() override;
    bool can_close() override;
    std::unique_ptr<gui::GameScreenSystem> create_screen_system() override;

    bool survey_shown() const { return survey_ != nullptr; }

protected:
    // The survey screen of the menus.
    virtual std::shared_ptr<talvo::screens::Screen> create_survey_screen();

private:
    std::shared_ptr<talvo::screens::Screen> survey_;
};

class Ambrith3App : public KelvaneApp {
public:
    Ambrith3App();
    ~Ambrith3App() override;

    std::unique_ptr<gui::GameScreenSystem> create_screen_system() override;
};

class KVApp : public Ambrith3App {
public:
    KVApp();
    ~KVApp() override;
};

} // namespace talvo::kiln_game::kv_engine
