// The engine's application: closing the window saves the running game of
// the current player, and in survey mode the first close shows the survey.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/core/widgets/WidgetManager.h"
#include "game/engine/screen/KelvaneApp.h"
#include "game/engine/screen/KelvaneScreenSystem.h"
#include "game/engine/screen/MessageBoxQuestions.h"
#include "game/engine/session/SavedGames.h"
#include "game/logic/BaseGame.h"
#include "game/logic/FileLayout.h"
#include "game/logic/FileLayoutTesting.h"
#include "game/logic/SurveyMode.h"
#include "game/logic/User.h"
#include "game/logic/Users.h"
#include "platform/posix/file.h"
#include "platform/posix/process.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "support/AppTestDoubles.h"
#include "support/FakeRegistry.h"
#include "support/core_fixture.h"
#include "support/game/engine/saved_game_double.h"
#include "support/held_session.h"

namespace app_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace gui = talvo::kiln_game::gui;
namespace logic = talvo::kiln_game::logic;

// Runs the application's close request against doubles, so that saving, the survey and the
// question about a failed save can be checked without drawing. The fixture installs the widget
// manager factory and resets paths and configuration before a test builds its app. Each test then
// takes the session from the app's screen system, gives it a user and a game, and calls can_close,
// which may save, show a screen or ask a question before it answers. Settings that outlive a test,
// such as the survey mode, the executable path and the working folder, are put back in TearDown.
class QuietWidgetManager : public Kiln::WidgetManager {
public:
    using WidgetManager::WidgetManager;
    bool DrawScreen() override { return true; }
};

using enginetest::SavedGameDouble;

class Screens : public kv::KelvaneScreenSystem {
public:
    using KelvaneScreenSystem::KelvaneScreenSystem;
    // The tests reach this held session through screen_system()->session() and attach a user and a
    // game to it by hand.
    std::shared_ptr<logic::BaseGameSession> create_session() override
    {
        return std::make_shared<testsupport::HeldSession>();
    }
};

class EngineApp : public kv::KVApp {
public:
    // Accepts whatever folder it is given and changes nothing.
    bool OverrideWorkingFolder(const std::string&) override { return true; }
    // Puts the screen system above under the app, so Init works with the held session.
    std::unique_ptr<gui::GameScreenSystem> create_screen_system() override { return std::make_unique<Screens>(*this); }
    int surveys = 0;

protected:
    std::shared_ptr<talvo::screens::Screen> create_survey_screen() override
    {
        // The count tells a survey shown once from one shown again at the second close request.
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
        Reset();
        // Must be in place before a test constructs its EngineApp, since the factory is what hands
        // the app a widget manager that draws nothing.
        Kiln::GetAppParts().makeWidgetManager = [](Kiln::KilnAppBase& owner) {
            return std::make_unique<QuietWidgetManager>(&owner);
        };
    }
    void TearDown() override
    {
        // The test that turns survey mode on leaves it on, so it is ended here for the tests that
        // follow.
        gui::set_survey_mode(false);
        // The app goes while the paths and configuration it ran with are still set; only then are
        // they reset.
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
    logic::Users users(kv::profiles_folder());
    const std::shared_ptr<logic::User> player = users.add_user(L"Ann");
    EXPECT_TRUE(app->can_close()) << "no game: nothing to save";
    EXPECT_FALSE(kv::save_exists(player));

    session->set_user(player);
    // The user is set before the game is attached, because the save is looked up under that
    // player.
    session->attach_game(std::make_shared<SavedGameDouble>(), false);
    gui::set_survey_mode(true);
    // can_close does the work as well as giving the answer: this call writes the save and shows
    // the survey, so the checks below depend on it having run first.
    EXPECT_FALSE(app->can_close()) << "the survey is shown instead";
    EXPECT_TRUE(kv::save_exists(player)) << "the game was saved first";
    EXPECT_EQ(app->surveys, 1);
    EXPECT_TRUE(app->can_close()) << "the second request closes";
    EXPECT_EQ(app->surveys, 1);
    session->detach_game();
    session->set_user(nullptr);
}

// A save that cannot be written is told before the window closes: the
// player may go on playing; an unseen box lets the close stand. The save on
// disk stays as it was.
TEST_F(EngineAppTest, ClosingWithASaveThatCannotBeWrittenAsksWhetherToQuit)
{
    // The profiles folder is this test's, not one kept from an earlier test.
    kv::file_layout_testing::reset();
    app = std::make_unique<EngineApp>();
    app->Init();
    const auto session = app->screen_system()->session();
    logic::Users users(kv::profiles_folder());
    const std::shared_ptr<logic::User> player = users.add_user(L"Ann");
    session->set_user(player);
    const auto game = std::make_shared<SavedGameDouble>();
    session->attach_game(game, false);
    // A good save is written while writing still works; its bytes are the reference for the check
    // after the failed attempts.
    ASSERT_TRUE(kv::save_game(game, player));
    const std::string saved = core_test::read_file(kv::save_file_path(player->id(), 0));

    std::vector<std::u16string> boxes;
    int answer = 0;
    // The hook captures boxes and answer by reference, so it is taken out again before they go out
    // of scope.
    const auto previous = platform::set_message_box_hook([&](const platform::message_box_request& r) {
        boxes.push_back(r.text);
        // An answer of 0 stands for a box nobody saw: the reply is then the default one derived
        // from the box's flags.
        return answer != 0 ? answer : platform::message_box_default_answer(r.flags);
    });
    kv::PlayerQuestionsFace* const previous_questions = kv::set_player_questions(&kv::message_box_questions());
    // From here each write fails with ENOSPC, which is where the "No space left on device." in the
    // box comes from.
    platform::set_write_failure_for_tests(ENOSPC);
    const struct {
        int answer;
        bool closes;
    } cases[] = {{platform::IDYES, false}, {platform::IDNO, true}, {0, true}};
    // Yes keeps the player in the game, so can_close gives false; No gives true, and so does the
    // unseen box with its default answer.
    for (const auto& c : cases) {
        boxes.clear();
        answer = c.answer;
        EXPECT_EQ(app->can_close(), c.closes) << c.answer;
        ASSERT_EQ(boxes.size(), 1u) << c.answer;
        const std::u16string folder = platform::utf16_from_utf8(kv::profiles_folder() + "/" + player->id());
        EXPECT_NE(boxes[0].find(folder + u"\nNo space left on device."), std::u16string::npos);
        EXPECT_NE(boxes[0].find(u"With No the game ends"), std::u16string::npos);
        // The game stays attached even when closing is allowed, which lets the next pass make the
        // same request again.
        EXPECT_EQ(session->game(), game);
    }
    platform::set_write_failure_for_tests(0);
    kv::set_player_questions(previous_questions);
    platform::set_message_box_hook(previous);
    EXPECT_EQ(core_test::read_file(kv::save_file_path(player->id(), 0)), saved);
    // The failed attempts must neither change the save at index 0 nor leave a file at index 1.
    EXPECT_FALSE(std::filesystem::exists(kv::save_file_path(player->id(), 1)));
    session->detach_game();
    session->set_user(nullptr);
    kv::file_layout_testing::reset();
}

} // namespace

} // namespace app_test
