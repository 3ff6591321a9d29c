// The engine's application: closing the window saves the running game of
// the current player, and in survey mode the first close shows the survey.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/core/widgets/WidgetManager.h"
#include "game/engine/screen/KelvaneApp.h"
#include "game/engine/screen/KelvaneScreenSystem.h"
#include "game/engine/session/SavedGames.h"
#include "game/logic/BaseGame.h"
#include "game/logic/FileLayout.h"
#include "game/logic/SurveyMode.h"
#include "game/logic/User.h"
#include "game/logic/Users.h"
#include "platform/posix/process.h"
#include "support/AppTestDoubles.h"
#include "support/FakeRegistry.h"
#include "talvo/kiln/ConfigStore.h"
#include "talvo/kiln/Paths.h"
#include "talvo/kiln/gui/screens/BasicScreen.h"
#include "tv/Factory.h"

namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace gui = talvo::kiln_game::gui;
namespace logic = talvo::kiln_game::logic;

// Runs the engine's application inside the fixture's folder with doubles for drawing, registry,
// clock and survey, and asks it several times whether it may close. The fixture points the
// executable path at that folder, and clears the paths and configuration shared by the whole
// process before and after the test. This widget manager draws nothing and reports success, so no
// real screen is needed.
class QuietWidgetManager : public Kiln::WidgetManager {
public:
    using WidgetManager::WidgetManager;
    bool DrawScreen() override { return true; }
};

class SavedTestGame : public logic::BaseGame {
public:
    void save(talvo::io::OStream& stream) const override { BaseGame::save(stream); }
    void load(talvo::io::IStream& stream) override { BaseGame::load(stream); }
};
// Ties the class to a persistent name when the program starts, before any test saves a game of
// this type.
const talvo::PersistentClass<SavedTestGame> saved_test_game("class engine_screen_test::Game");

class Screens : public kv::KelvaneScreenSystem {
public:
    using KelvaneScreenSystem::KelvaneScreenSystem;
    std::shared_ptr<logic::BaseGameSession> create_session() override { return std::make_shared<logic::BaseGameSession>(); }
};

class EngineApp : public kv::KVApp {
public:
    // Reports success without changing the working folder.
    bool OverrideWorkingFolder(const std::string&) override { return true; }
    std::unique_ptr<gui::GameScreenSystem> create_screen_system() override { return std::make_unique<Screens>(*this); }
    int surveys = 0;

protected:
    std::shared_ptr<talvo::screens::Screen> create_survey_screen() override
    {
        // The count lets the test tell a survey shown once from one shown at each request to
        // close.
        ++surveys;
        return std::make_shared<talvo::kiln::BasicScreen>();
    }
};

class EngineAppTest : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        previous_ = std::filesystem::current_path();
        platform::set_executable_path_override(Folder() + "/game");
        // Comes after the path override, so that paths worked out earlier are forgotten and the
        // next ones start from the test's folder.
        Reset();
        // The application's parts are global, so this factory has to be in place before the test
        // creates and initialises the application.
        Kiln::GetAppParts().makeWidgetManager = [](Kiln::KilnAppBase& owner) {
            return std::make_unique<QuietWidgetManager>(&owner);
        };
    }
    void TearDown() override
    {
        gui::set_survey_mode(false);
        // The application goes first, while the path override and the configuration it ran with
        // are still in place.
        app.reset();
        Reset();
        platform::set_executable_path_override("");
        std::filesystem::current_path(previous_);
        AppFixture::TearDown();
    }
    static void Reset()
    {
        talvo::kiln::paths_testing::reset_paths();
        talvo::kiln::app_config().clear();
        talvo::kiln::user_config().clear();
    }

    // Declared before the application, so the clock and the registry are destroyed after it.
    platform::manual_clock clock{10000};
    apptest::FakeRegistry registry;
    std::unique_ptr<EngineApp> app;

private:
    std::filesystem::path previous_;
};

TEST_F(EngineAppTest, ClosingSavesTheRunningGameAndShowsTheSurveyOnce)
{
    app = std::make_unique<EngineApp>();
    app->Init();
    ASSERT_NE(dynamic_cast<kv::KelvaneScreenSystem*>(app->screen_system()), nullptr);
    const auto session = app->screen_system()->session();
    // The user list is opened on the engine's own profiles folder, so the player created here is
    // one whose saved game the engine can store and find.
    logic::Users users(kv::profiles_folder());
    const std::shared_ptr<logic::User> player = users.add_user(L"Ann");
    EXPECT_TRUE(app->can_close()) << "no game: nothing to save";
    EXPECT_FALSE(kv::save_exists(player));

    // A save belongs to a player, so the user is set before the game is attached and both are in
    // place when closing is requested.
    session->set_user(player);
    session->attach_game(std::make_shared<SavedTestGame>(), false);
    gui::set_survey_mode(true);
    // One call does three things in survey mode: it saves the game, shows the survey and refuses
    // to close. The next call finds the survey already shown and agrees, leaving the count at 1.
    EXPECT_FALSE(app->can_close()) << "the survey is shown instead";
    EXPECT_TRUE(kv::save_exists(player)) << "the game was saved first";
    EXPECT_EQ(app->surveys, 1);
    EXPECT_TRUE(app->can_close()) << "the second request closes";
    EXPECT_EQ(app->surveys, 1);
    // Game and user are taken off the session before the fixture destroys the application.
    session->detach_game();
    session->set_user(nullptr);
}

} // namespace
