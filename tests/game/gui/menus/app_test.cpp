// The game framework's application: it makes and starts the game screen
// system, turns the window's creation and focus into session actions, and
// is finished once the screen stack is empty.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/WidgetManager.h"
#include "game/gui/menus/App.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/BaseGame.h"
#include "platform/posix/process.h"
#include "studio/kiln/AppConfigValues.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "support/AppTestDoubles.h"
#include "support/FakeRegistry.h"

namespace app_test {

namespace {

namespace gui = talvo::kiln_game::gui;
namespace actions = talvo::kiln_game::actions;

// Reports a successful draw without drawing, so no test here depends on pixels.
class QuietWidgetManager : public Kiln::WidgetManager {
public:
    using WidgetManager::WidgetManager;
    bool DrawScreen() override { return true; }
};

class GameApp : public gui::App {
public:
    bool OverrideWorkingFolder(const std::string&) override { return true; }
};

class GameAppTest : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        previous_ = std::filesystem::current_path();
        platform::set_executable_path_override(Folder() + "/game");
        Reset();
        // Has to be in place before a test starts the application; set later, it would miss the
        // manager already made.
        Kiln::GetAppParts().makeWidgetManager = [](Kiln::KilnAppBase& owner) {
            return std::make_unique<QuietWidgetManager>(&owner);
        };
    }
    void TearDown() override
    {
        // The application is destroyed first, while the paths, the configuration and the base
        // fixture are still in place for its destructor. It also has to go before heard, which its
        // listeners write to: heard is declared after app, so plain member destruction would end
        // heard first.
        app.reset();
        Reset();
        platform::set_executable_path_override("");
        std::filesystem::current_path(previous_);
        AppFixture::TearDown();
    }
    // The paths and both configurations are shared by the whole process, so they are cleared on
    // both sides of a test; otherwise one test's values would reach the next.
    static void Reset()
    {
        talvo::kiln::paths_testing::reset_paths();
        talvo::kiln::app_config().clear();
        talvo::kiln::user_config().clear();
    }
    // Records the application's actions on the session's dispatcher.
    void Listen()
    {
        // Needs a started session, so it may be called only after Init. The window action is heard
        // too, so an unexpected one would make the exact comparison of the list fail.
        for (const auto& key : {actions::make_app_window, actions::app_got_focus, actions::app_lost_focus})
            app->screen_system()->session()->dispatcher().add_listener(
                key, [this](const talvo::kiln_game::logic::BaseAction& action) { heard.push_back(action.key()); });
    }

    platform::manual_clock clock{10000};
    apptest::FakeRegistry registry;
    std::unique_ptr<GameApp> app;
    std::vector<talvo::kiln_game::logic::ActionKey> heard;

private:
    std::filesystem::path previous_;
};

TEST_F(GameAppTest, InitStartsAGameScreenSystemAndFocusBecomesActions)
{
    app = std::make_unique<GameApp>();
    EXPECT_TRUE(app->is_finished()) << "no screen system yet";
    app->OnGotFocus(); // nothing to dispatch through yet
    app->Init();
    ASSERT_NE(app->screen_system(), nullptr);
    ASSERT_NE(app->screen_system()->session(), nullptr);
    // Listening begins after Init, so whatever starting up dispatches is not in the list.
    Listen();
    app->OnLostFocus();
    app->OnGotFocus();
    EXPECT_EQ(heard, (std::vector<talvo::kiln_game::logic::ActionKey>{actions::app_lost_focus, actions::app_got_focus}));
}

TEST_F(GameAppTest, TheApplicationIsFinishedWhenTheLastScreenIsPopped)
{
    app = std::make_unique<GameApp>();
    app->Init();
    gui::GameScreenSystem& screens = *app->screen_system();
    // A started screen system with an empty stack counts as finished just like a missing one.
    EXPECT_TRUE(app->is_finished());
    auto menu = std::make_shared<talvo::kiln::BasicScreen>();
    screens.push(menu);
    screens.calculate();
    EXPECT_FALSE(app->is_finished());
    screens.pop();
    screens.calculate();
    EXPECT_TRUE(app->is_finished());
}

} // namespace

} // namespace app_test
