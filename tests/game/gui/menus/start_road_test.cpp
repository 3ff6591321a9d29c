// The main menu's road from "start" to a game, with recording doubles of
// the game's scenario, the saved game and the statistics: the new-or-
// continue answers, Escape, with and without a difficulty screen, the fade
// and the attach, and the unreadable save that is reported and kept aside.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/menus/FadeScreen.h"
#include "game/gui/menus/MainMenuScreen.h"
#include "game/gui/menus/MenuPopups.h"
#include "game/logic/FileLayout.h"
#include "game/logic/User.h"
#include "platform/win/win_dialogs.h"
#include "support/game/gui/game_gui_fixture.h"
#include "support/game/gui/menu_engine_double.h"

namespace start_road_test {

namespace {

using namespace gamegui;
namespace kv = talvo::kiln_game::kv_engine;

// A difficulty screen whose choice the test makes.
class ChoiceScreen : public kv::BaseSelectDifficultScreen {
public:
    using BaseSelectDifficultScreen::BaseSelectDifficultScreen;
    // Fills in the rules directly, as a player's pick would; the menu notices them at its next
    // update().
    void choose(int mode) { rules_ = std::make_shared<TestRules>(mode); }
};

// Writes the menu's own reports into the engine's log, so that one list shows the order of engine
// calls and menu calls together.
class RoadMenu : public kv::MainMenuScreen {
public:
    RoadMenu(gui::GameScreenSystem& system, RecordingEngine& engine) : MainMenuScreen(system), engine_(engine) {}

    std::shared_ptr<kv::BaseSelectDifficultScreen> create_difficulty_screen() override
    {
        // A null screen tells the menu that there is nothing to choose, and "start" then goes
        // straight on to the fade.
        if (!offers_difficulty)
            return nullptr;
        // A second owner besides the menu: the test can still call choose() on the screen and
        // compare it after the menu has let go of it.
        difficulty = std::make_shared<ChoiceScreen>(game_system());
        engine_.log.push_back("difficulty screen");
        return difficulty;
    }

    bool offers_difficulty = false;
    std::shared_ptr<ChoiceScreen> difficulty;

protected:
    void count_new_game() override { engine_.log.push_back("new game counted"); }
    void send_statistics_event(const std::string& text) override { engine_.log.push_back("event " + text); }

private:
    // Not owned. The engine must outlive the menu, which StartRoad ensures by declaring the engine
    // first.
    RecordingEngine& engine_;
};

class StartRoad : public GameGuiFixture {
protected:
    void SetUp() override
    {
        GameGuiFixture::SetUp();
        RegisterManagers();
        MakeTexts("<root/>");
        menu = std::make_shared<RoadMenu>(*games, engine);
        // A plain screen lies at the bottom of the stack, so that something other than a fade is
        // on top once the fades are gone.
        games->push(std::make_shared<talvo::kiln::BasicScreen>());
        games->calculate();
        // Registered after the menu was made, which is why "music " stands before "attached" in
        // the expected logs.
        Session().dispatcher().add_listener(actions::attach_game,
                                            [this](const logic::BaseAction&) { engine.log.push_back("attached"); });
        // The id "0" is also the one the save tests pass to save_file_path(), so both mean the
        // same user's file.
        Session().set_user(std::make_shared<logic::User>(L"Anna", "0"));
        // Records the text and answers 1 at once, so no test waits for a person to close a box.
        // The former hook is kept for TearDown().
        previous_box_ = platform::set_message_box_hook([this](const platform::message_box_request& request) {
            boxes.push_back(std::string(request.text.begin(), request.text.end()));
            return 1;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to be gone before the fixture is.
        platform::set_message_box_hook(previous_box_);
        // The session may already be missing here. The game is detached while its user is still
        // set, and the menu is released before the base class takes down the screens it was built
        // on.
        if (games->session()) {
            games->session()->detach_game();
            games->session()->set_user(nullptr);
        }
        menu.reset();
        GameGuiFixture::TearDown();
    }

    // Runs the stack until the fades are gone (at most a few seconds).
    void RunFades()
    {
        // The bound keeps a fade that never ends from hanging the run; the expectations after it
        // then fail instead. The loop also ends on an empty top, because a dynamic_cast of null
        // gives null.
        for (int i = 0; i < 300 && dynamic_cast<kv::FadeScreen*>(games->top().get()); ++i)
            games->calculate();
    }
    template <class T>
    T* Top()
    {
        // Null when the top screen is of another type, so callers check it before use. The pointer
        // does not own the screen and is good only while the screen lives.
        return dynamic_cast<T*>(games->top().get());
    }
    // The menu hears the attach first and leaves the menu music mode.
    std::vector<std::string> StartLog() const
    {
        return {"create game", "scenario", "start at 0", "music ", "attached", "new game counted"};
    }

    // Declared before everything that refers to it: members are destroyed in reverse order, so the
    // menu and the installation go first.
    RecordingEngine engine;
    InstalledEngine installed{engine};
    std::shared_ptr<RoadMenu> menu;
    std::vector<std::string> boxes;

private:
    platform::message_box_hook previous_box_;
};

TEST_F(StartRoad, WithoutASaveOrDifficultyTheFadeStartsANewGame)
{
    menu->on_start_pressed();
    // A pushed screen is looked for on top only after calculate() has run, here and in the other
    // tests.
    games->calculate();
    ASSERT_NE(Top<kv::FadeScreen>(), nullptr);
    EXPECT_TRUE(engine.log.empty()) << "nothing before the screen is dark";
    RunFades();
    EXPECT_EQ(engine.log, StartLog());
    EXPECT_TRUE(menu->stop_when_inactive()) << "the menu stops under the game";
    EXPECT_EQ(Session().game(), engine.made);
}

TEST_F(StartRoad, NewOrContinueAnswersLeadToTheirRoads)
{
    const struct {
        const char* what;
        int answer; // 0: Escape
        bool difficulty;
        // With a difficulty screen the road ends at that screen: nobody chooses in this test, so
        // no game is created. Cancel and Escape must leave the log empty.
        std::vector<std::string> road;
    } cases[] = {
        {"new game", kv::NewOrContinueGameScreen::new_game, false, StartLog()},
        {"new game with a difficulty", kv::NewOrContinueGameScreen::new_game, true, {"difficulty screen"}},
        {"cancel", kv::NewOrContinueGameScreen::cancel, false, {}},
        {"Escape", 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is shared by all rows, so the log of the row before must not count towards
        // this one.
        engine.log.clear();
        engine.saved = true;
        menu->offers_difficulty = c.difficulty;
        menu->on_start_pressed();
        games->calculate();
        auto* question = Top<kv::NewOrContinueGameScreen>();
        ASSERT_NE(question, nullptr);
        // The menu holds the very question that is on the stack, since it reads the answer from it
        // later.
        ASSERT_EQ(question, menu->new_or_continue_screen().get());
        if (c.answer == 0)
            question->on_escape();
        else
            question->set_result(static_cast<kv::NewOrContinueGameScreen::Result>(c.answer));
        // Escape has to end as the same result as the cancel button, so the menu needs no case of
        // its own for it.
        EXPECT_EQ(question->result(), c.answer == 0 ? kv::NewOrContinueGameScreen::cancel : c.answer);
        games->calculate();
        // The answer takes effect when the menu has the focus again; only after this call may the
        // question be gone from the menu.
        menu->on_focus();
        EXPECT_EQ(menu->new_or_continue_screen(), nullptr) << "dropped once read";
        games->calculate();
        RunFades();
        EXPECT_EQ(engine.log, c.road);
        // Puts the menu back for the next row: a started game is detached, and a difficulty screen
        // that nobody answered is closed and taken off the stack.
        games->session()->detach_game();
        if (menu->difficulty_screen()) {
            menu->difficulty_screen()->close();
            games->calculate();
        }
    }
}

TEST_F(StartRoad, EnterLeavesTheQuestionOpen)
{
    engine.saved = true;
    menu->on_start_pressed();
    games->calculate();
    auto* question = Top<kv::NewOrContinueGameScreen>();
    ASSERT_NE(question, nullptr);
    // Enter must not pick an answer by itself: the question stays on top and its result stays
    // none, so a stray key can't start a new game over a save.
    question->on_enter();
    games->calculate();
    EXPECT_EQ(Top<kv::NewOrContinueGameScreen>(), question);
    EXPECT_EQ(question->result(), kv::NewOrContinueGameScreen::none);
}

TEST_F(StartRoad, TheChosenDifficultyStartsTheGameAndIsReported)
{
    menu->offers_difficulty = true;
    menu->on_start_pressed();
    games->calculate();
    ASSERT_NE(menu->difficulty, nullptr);
    // An update() without a choice must change nothing; the one after choose() drops the screen
    // and starts the fade.
    menu->update();
    EXPECT_EQ(menu->difficulty_screen(), menu->difficulty) << "kept while nothing is chosen";
    menu->difficulty->choose(1);
    menu->update();
    EXPECT_EQ(menu->difficulty_screen(), nullptr);
    games->calculate();
    RunFades();
    std::vector<std::string> expected{"difficulty screen"};
    for (const std::string& step : StartLog())
        expected.push_back(step);
    // The event comes last, after the new game is counted. The choice of mode 1 above is reported
    // as "expert".
    expected.push_back("event difficulty&mode=expert");
    EXPECT_EQ(engine.log, expected);
    // The engine was given the same rules that the menu reports as chosen.
    EXPECT_EQ(engine.rules, menu->chosen_difficulty());
}

TEST_F(StartRoad, ContinueAttachesTheSavedGame)
{
    engine.saved = true;
    // With a stored game the load succeeds; the tests that leave it null take the path of a save
    // that can't be read.
    engine.stored_game = std::make_shared<TestGame>();
    menu->on_start_pressed();
    games->calculate();
    Top<kv::NewOrContinueGameScreen>()->set_result(kv::NewOrContinueGameScreen::continue_game);
    games->calculate();
    menu->on_focus();
    games->calculate();
    RunFades();
    // A continued game is loaded and attached without "create game", "scenario" or "new game
    // counted", so it doesn't add to the count of new games.
    EXPECT_EQ(engine.log, (std::vector<std::string>{"load save", "music ", "attached"}));
    EXPECT_EQ(Session().game(), engine.stored_game);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StartRoad, AnUnreadableSaveIsReportedAndKeptAsideBeforeANewGame)
{
    engine.saved = true;
    const std::string save = kv::save_file_path("0", 0);
    // The folder has to exist before the file can be written.
    std::filesystem::create_directories(std::filesystem::path(save).parent_path());
    core_test::write_file(save, "not a saved game");
    // Called directly, past the question and the fade, so the whole road has run when the call
    // returns. The load is tried first, and the new game follows only after it fails.
    menu->continue_game();
    EXPECT_EQ(engine.log, (std::vector<std::string>{"load save", "create game", "scenario", "start at 0", "music ",
                                                    "attached", "new game counted"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("cannot be read"), std::string::npos) << boxes[0];
    EXPECT_FALSE(std::filesystem::exists(save));
    EXPECT_TRUE(std::filesystem::exists(save + ".bad")) << "kept under another name";
}

// A continue that does not bring back the newest save tells the player
// why; a save of a newer version is not called damaged and stays in place.
TEST_F(StartRoad, AContinueThatLosesTheNewestSaveTellsThePlayer)
{
    // The flags set what the load reports. A newer version's save decides the text even when a
    // damaged one was passed over too, as in the fourth row. The file is moved aside only when
    // nothing loads and the newest save isn't a newer version's: the fifth and the last row, but
    // not the sixth.
    const struct {
        const char* what;
        bool older_loads;
        bool damaged;
        bool newer;
        bool current_newer;
        std::string box; // its start; empty: no box
        bool kept_aside;
    } cases[] = {
        {"the newest save reads", true, false, false, false, "", false},
        {"the newest save is damaged", true, true, false, false,
         "The newest saved game could not be read, so an older one was loaded.", false},
        {"the newest save is a newer version's", true, false, true, true,
         "The newest saved game needs a newer version of the game, so an older one was loaded.", false},
        {"a damaged save and then a newer version's", true, true, true, false,
         "The newest saved game needs a newer version of the game", false},
        {"nothing reads", false, true, false, false, "The saved game cannot be read, so a new game starts.", true},
        {"nothing reads, the newest a newer version's", false, true, true, true,
         "The saved game needs a newer version of the game, so a new game starts. The saved game is kept", false},
        {"nothing reads, a backup a newer version's", false, true, true, false,
         "The saved game needs a newer version of the game, so a new game starts.", true},
    };
    const std::string save = kv::save_file_path("0", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the ".bad" file that an earlier row may have left, which would otherwise spoil
        // the check for it below.
        std::filesystem::remove_all(std::filesystem::path(save).parent_path());
        std::filesystem::create_directories(std::filesystem::path(save).parent_path());
        core_test::write_file(save, "the newest save");
        engine.saved = true;
        engine.stored_game = c.older_loads ? std::make_shared<TestGame>() : nullptr;
        engine.passed_over.skipped_damaged = c.damaged;
        engine.passed_over.skipped_newer_version = c.newer;
        engine.passed_over.current_needs_newer_version = c.current_newer;
        boxes.clear();
        menu->continue_game();
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            // Only the start is compared, as the text may go on. In the check after it both
            // searches must give the same position for a save kept aside, so a "damaged" earlier
            // in the text fails the row.
            EXPECT_EQ(boxes[0].substr(0, c.box.size()), c.box) << boxes[0];
            // "damaged" only where a damaged save was kept aside.
            EXPECT_EQ(boxes[0].find("damaged"), c.kept_aside ? boxes[0].find("damaged save is kept as") : std::string::npos)
                << boxes[0];
        }
        if (c.older_loads)
            EXPECT_EQ(Session().game(), engine.stored_game);
        else
            EXPECT_EQ(Session().game(), engine.made) << "a new game starts";
        EXPECT_EQ(std::filesystem::exists(save), !c.kept_aside);
        EXPECT_EQ(std::filesystem::exists(save + ".bad"), c.kept_aside);
        // Without this the next row could find this row's game still attached.
        Session().detach_game();
    }
}

TEST_F(StartRoad, AGameThatCannotStartIsNotAttachedButCounted)
{
    // A failed start stops the road before the attach, so "music " and "attached" are missing from
    // the log and the session has no game. The count doesn't depend on the start succeeding.
    engine.starts = false;
    menu->start_new_game();
    EXPECT_EQ(engine.log, (std::vector<std::string>{"create game", "scenario", "start at 0", "new game counted"}));
    EXPECT_EQ(Session().game(), nullptr);
}

} // namespace

} // namespace start_road_test
