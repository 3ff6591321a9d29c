// The engine's session and the saved games: requests carried out at the end
// of the update, backups rotated only after a complete write, failures at
// each step of a write, and loading that falls back over refused files
// without applying anything of them.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/engine/screen/KelvaneScreenSystem.h"
#include "game/engine/screen/MessageBoxQuestions.h"
#include "game/engine/session/PlayerQuestions.h"
#include "game/engine/session/SavedGames.h"
#include "game/engine/session/TutorialProfileObject.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/FileLayout.h"
#include "game/world/common/NotInstalled.h"
#include "platform/posix/file.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/WebStatistics.h"
#include "support/AppTestDoubles.h"
#include "support/game/engine/engine_fixture.h"
#include "talvo/Log.h"
#include "talvo/LogTesting.h"

namespace session_test {

namespace {

using enginetest::Bytes;
using enginetest::GameDouble;
using enginetest::HighScoresDouble;
using enginetest::MusicDouble;
using enginetest::Scene;
namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
namespace actions = talvo::kiln_game::actions;
namespace fs = std::filesystem;

// The saved-game tests run with an application (for the recording state
// and the group resource manager) in a folder with the scenario file.
class SavedGames : public apptest::AppFixture {
protected:
    // The order matters: the executable path and the working folder point into the test's own
    // folder before the paths are reset and set up, and the relative xml files below land there
    // because the working folder was changed first.
    void SetUp() override
    {
        AppFixture::SetUp();
        // log_text() looks for game.log in this same folder, next to the executable named here.
        platform::set_executable_path_override(Folder() + "/game.bin");
        talvo::log_testing::reset_log();
        previous_ = fs::current_path();
        fs::current_path(Folder());
        talvo::kiln::paths_testing::reset_paths();
        talvo::kiln::set_user_folder_postfix("Talvorin/Orvelle/talvorin");
        talvo::kiln::set_language("en");
        fs::create_directories("xml/levels");
        core_test::write_file("xml/scenario.xml", enginetest::scenario_xml);
        // A game does not start without its scenes' levels.
        for (const char* scene : {"hall", "attic", "cellar", "garden"})
            core_test::write_file(std::string("xml/levels/") + scene + ".xml", "<root/>");
        app = std::make_unique<apptest::TestApp>();
        grm = std::make_shared<talvo::resources::GroupResourceManager>();
        app->mResourceRegistry = grm;
        // A block is the game counter and the game time. Starting from 7 and 700, which no later
        // test uses, keeps values left over from an earlier test out of the comparisons.
        statistics().apply_game_block({7, 700});
        // The profiles folder is built once per process: start it empty.
        fs::remove_all(kv::profiles_folder());
    }
    // Faults and replaced parts are taken out first, then the files go, then the application, and
    // only then the paths and the working folder they depend on. The base fixture's part comes
    // last, mirroring SetUp().
    void TearDown() override
    {
        platform::set_write_failure_for_tests(0);
        // A test may have installed a file layer that lived on its own stack. The pointer must not
        // outlast it, and the next test has to save through the real layer again.
        kv::set_save_file_system(nullptr);
        fs::remove_all(kv::profiles_folder());
        app->mResourceRegistry.reset();
        app.reset();
        talvo::kiln::paths_testing::reset_paths();
        // The process steps out of the test's folder here, because the working folder is shared by
        // the whole process and the relative paths of later tests hang on it.
        fs::current_path(previous_);
        talvo::log_file_stream()->flush();
        platform::set_executable_path_override("");
        talvo::log_testing::reset_log();
        AppFixture::TearDown();
    }

    std::string log_text() const
    {
        // The stream may still hold lines in its buffer, so without the flush a search could miss
        // a message that was just logged.
        talvo::log_file_stream()->flush();
        return core_test::read_file(Folder() + "/game.log");
    }

    // One instance serves the whole process, so what a load applies to it can be seen here. The
    // tests therefore set it to other values between a save and a load.
    static talvo::kiln::WebStatistics& statistics() { return talvo::kiln::WebStatistics::instance(); }

    // A game told apart by its play time.
    static std::shared_ptr<GameDouble> MakeGame(float play_time)
    {
        // The one scene is entered three times, as a game object, as the current scene and among
        // the scene states, and all three share the same object. The play time is the only thing
        // that differs between two games made here.
        auto game = std::make_shared<GameDouble>();
        auto hall = std::make_shared<Scene>("hall");
        game->add_game_object(hall);
        game->current_scene_ = hall;
        game->scene_states_["hall"] = {hall, true};
        game->scenario_path_ = "root/kv_engine/scenario";
        game->scene_index_ = 0;
        game->play_time_ = play_time;
        return game;
    }
    // A null pointer or a game of another class gives -1, which no test uses as a play time. A
    // failed load thus shows up as a wrong number and not as a crash.
    static float PlayTime(const std::shared_ptr<logic::BaseGame>& game)
    {
        auto* typed = dynamic_cast<GameDouble*>(game.get());
        return typed ? typed->play_time() : -1.0f;
    }

    // Place 0 is the current save and 1 to last_save_backup are the backups, a higher number being
    // older.
    std::string Save(int n) const { return kv::save_file_path(player->id(), n); }
    std::string Read(const std::string& path) const { return core_test::read_file(path); }
    void Write(const std::string& path, const std::string& text) const
    {
        // The player's folder may not exist yet, since several tests clear the whole profiles
        // folder before they write into it.
        fs::create_directories(fs::path(path).parent_path());
        core_test::write_file(path, text);
    }
    // Places without a file are left out of the map, so comparing two maps checks both which files
    // exist and what each of them holds.
    std::map<int, std::string> Files() const
    {
        std::map<int, std::string> files;
        for (int n = 0; n <= kv::last_save_backup; ++n)
            if (fs::exists(Save(n)))
                files[n] = Read(Save(n));
        return files;
    }

    std::unique_ptr<apptest::TestApp> app;
    std::shared_ptr<talvo::resources::GroupResourceManager> grm;
    // The id "0" is also the name of the player's folder below the profiles folder, which is why
    // the tests look in "/0".
    std::shared_ptr<logic::User> player = std::make_shared<logic::User>(L"Anna", "0");

private:
    fs::path previous_;
};

// Each case lays out files, saves once and compares all places. With {0, 1, 3} present, 0 moves to
// 1, 1 to 2 and 3 to 4, so the gap moves along. With {2, 5} place 0 is free already and nothing
// moves.
TEST_F(SavedGames, ASaveShiftsTheBackupsThatExistAndDropsTheTenth)
{
    const struct {
        const char* what;
        std::vector<int> present;
        std::map<int, std::string> after; // backup number: what it held before ("new" the save)
    } cases[] = {
        {"nothing yet", {}, {{0, "new"}}},
        {"only backups", {2, 5}, {{0, "new"}, {2, "2"}, {5, "5"}}},
        {"a gap", {0, 1, 3}, {{0, "new"}, {1, "0"}, {2, "1"}, {4, "3"}}},
        {"full",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {{0, "new"}, {1, "0"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"}}},
    };
    for (const auto& c : cases) {
        fs::remove_all(kv::profiles_folder());
        // Each file holds its own place number as text, so afterwards the contents tell where it
        // came from: "3" found in place 4 has moved by one.
        for (int n : c.present)
            Write(Save(n), std::to_string(n));
        ASSERT_TRUE(kv::save_game(MakeGame(1.0f), player)) << c.what;
        std::map<int, std::string> found = Files();
        ASSERT_EQ(found.count(0), 1u) << c.what;
        // The bytes of a real save are not spelled out in the table. Its first 17 characters, the
        // length of the stream's name, are checked, and the entry is then replaced by the word
        // "new" that the table uses.
        EXPECT_EQ(found[0].substr(0, 17), "talvo::io::Stream") << c.what;
        found[0] = "new";
        EXPECT_EQ(found, c.after) << c.what;
        EXPECT_FALSE(fs::exists(Save(0) + ".tmp")) << c.what;
    }
}

TEST_F(SavedGames, TheNewestReadableSaveIsLoadedWithItsBlocks)
{
    grm->get_group("hall")->add_ignore("image|a.png|");
    statistics().apply_game_block({3, 30});
    ASSERT_TRUE(kv::save_game(MakeGame(5.0f), player));
    // The statistics and the ignore list are changed after the save. Getting 3, 30 and the old
    // entry back therefore shows that the load applied the blocks of the file, not that they had
    // simply stayed in place.
    statistics().apply_game_block({4, 40});
    grm->get_group("hall")->set_ignores({});

    const auto game = kv::load_game(player);
    EXPECT_EQ(PlayTime(game), 5.0f);
    EXPECT_EQ(statistics().game_counter(), 3u);
    EXPECT_EQ(statistics().game_time(), 30);
    EXPECT_EQ(grm->get_group("hall")->ignores(), std::set<std::string>{"image|a.png|"});
    EXPECT_TRUE(kv::save_exists(player));
}

// Fails the chosen step of a write, with the error code chosen (none: the
// call failed without saying why).
class FailingFiles : public kv::SaveFileSystem {
public:
    // The name of the step to fail. It is compared with the names passed to Fails(), so after a
    // clear() no step matches and the calls go through to the real layer.
    std::string step;
    int error = 0;
    // When the step is the chosen one the real call is not made at all, so nothing of it reaches
    // the disk. The open, write and flush steps work the same way.
    bool make_folders(const std::string& path) override { return !Fails("folders") && SaveFileSystem::make_folders(path); }
    int open_for_writing(const std::string& path) override
    {
        return Fails("open") ? -1 : SaveFileSystem::open_for_writing(path);
    }
    bool write(int file, const char* bytes, std::size_t count) override
    {
        return !Fails("write") && SaveFileSystem::write(file, bytes, count);
    }
    bool flush(int file) override { return !Fails("flush") && SaveFileSystem::flush(file); }
    // The real close runs first, so the file handle is given back even when this step is to fail.
    // It also means that the chosen errno is set last and not overwritten by the real call.
    bool close(int file) override { return SaveFileSystem::close(file) && !Fails("close"); }
    bool rename(const std::string& from, const std::string& to) override
    {
        // Only the rename of the finished ".tmp" file can fail, the shifting of backups goes
        // through. The length is tested first because size() - 4 would wrap around for a shorter
        // name, and Fails() comes last so that other renames leave errno alone.
        return !(from.size() > 4 && from.compare(from.size() - 4, 4, ".tmp") == 0 && Fails("rename")) &&
               SaveFileSystem::rename(from, to);
    }

private:
    bool Fails(const char* this_step) const
    {
        if (step != this_step)
            return false;
        // With error 0 errno is not touched, which stands for a call that failed without giving a
        // cause.
        if (error != 0)
            errno = error;
        return true;
    }
};

// Two good saves with play times 1 and 2 come first, then a third with play time 3 fails at the
// chosen step. Whatever the step, the load afterwards has to give 2, the newest save that was
// completed.
TEST_F(SavedGames, AFailedWriteLeavesThePreviousSaveLoadable)
{
    const struct {
        const char* step;
        // Whether the backups had already moved when the step failed. Only the last rename comes
        // after the shift, so every earlier step has to leave all places untouched.
        bool rotated;
        const char* logged;
        int error;
        const char* reason; // told to the player
    } cases[] = {
        {"folders", false, "cannot be made", EACCES, "Permission denied"},
        {"open", false, "game.sav.tmp cannot be created", 0, nullptr},
        {"open", false, "game.sav.tmp cannot be created (Read-only file system)", EROFS, "Read-only file system"},
        {"write", false, "game.sav.tmp cannot be written", ENOSPC, "No space left on device"},
        {"flush", false, "game.sav.tmp cannot be flushed to the disk", EIO, "Input/output error"},
        {"close", false, "game.sav.tmp cannot be closed", EDQUOT, "Disk quota exceeded"},
        {"rename", true, "cannot be renamed to", EROFS, "Read-only file system"},
    };
    FailingFiles files;
    kv::set_save_file_system(&files);
    for (const auto& c : cases) {
        fs::remove_all(kv::profiles_folder());
        // The two saves that follow have to succeed, so the step left over from the case before is
        // cleared. The error code can stay, as it is used only when a step matches.
        files.step.clear();
        ASSERT_TRUE(kv::save_game(MakeGame(1.0f), player));
        ASSERT_TRUE(kv::save_game(MakeGame(2.0f), player));
        const std::map<int, std::string> before = Files();
        files.step = c.step;
        files.error = c.error;
        talvo::kiln::WriteFailure failure;
        EXPECT_FALSE(kv::save_game(MakeGame(3.0f), player, &failure)) << c.step;
        EXPECT_EQ(failure.folder, kv::profiles_folder() + "/0") << c.step;
        // With a system error the player gets the system's own words for it. Without one there is
        // nothing to quote, and the reason names the step and the file instead.
        if (c.reason)
            EXPECT_EQ(failure.reason, c.reason) << c.step;
        else
            EXPECT_EQ(failure.reason, Save(0) + ".tmp cannot be created") << "no system error: the step is the reason";
        // The half-made file is removed after a failure at any of the steps, including the rename,
        // where it was already complete.
        EXPECT_FALSE(fs::exists(Save(0) + ".tmp")) << c.step;
        if (c.rotated) {
            // Here the shift was done and the final rename was not: place 0 is empty and the save
            // with play time 2 sits in place 1. The load below still gives 2 because it goes on to
            // the next place.
            EXPECT_FALSE(fs::exists(Save(0))) << c.step;
            EXPECT_EQ(Read(Save(1)), before.at(0)) << c.step;
        } else {
            EXPECT_EQ(Files(), before) << c.step << ": nothing rotated";
        }
        EXPECT_EQ(PlayTime(kv::load_game(player)), 2.0f) << c.step;
        EXPECT_TRUE(kv::save_exists(player)) << c.step << ": the menu offers what a load finds";
        // The log is not reset between the cases, so it also holds the lines of earlier ones. The
        // second "open" case is told from the first by the system's words in brackets.
        EXPECT_NE(log_text().find(c.logged), std::string::npos) << c.step << "\n" << log_text();
    }
}

// With the real file layer: a full disk, and a file where the player's
// folder should be (which stops even a user whom permissions do not), leave
// every save as it was and say where and why.
TEST_F(SavedGames, AFullDiskOrAFileInTheWayChangesNothingAndSaysWhy)
{
    // All eleven places are filled. A rotation done too early would thus be visible as a moved
    // file, and as the loss of the one in place 10.
    for (int n = 0; n <= kv::last_save_backup; ++n)
        Write(Save(n), "save " + std::to_string(n));
    const std::map<int, std::string> before = Files();
    platform::set_write_failure_for_tests(ENOSPC);
    talvo::kiln::WriteFailure full;
    EXPECT_FALSE(kv::save_game(MakeGame(3.0f), player, &full));
    platform::set_write_failure_for_tests(0);
    EXPECT_EQ(Files(), before) << "no backup moved, none dropped";
    EXPECT_FALSE(fs::exists(Save(0) + ".tmp"));
    EXPECT_EQ(full.folder, kv::profiles_folder() + "/0");
    EXPECT_EQ(full.reason, "No space left on device");

    fs::remove_all(kv::profiles_folder());
    // A plain file now has the name of the player's folder, so the folder cannot be made and the
    // system answers "Not a directory". The file itself has to survive the attempt.
    Write(kv::profiles_folder() + "/0", "a file");
    talvo::kiln::WriteFailure blocked;
    EXPECT_FALSE(kv::save_game(MakeGame(3.0f), player, &blocked));
    EXPECT_EQ(blocked.folder, kv::profiles_folder() + "/0");
    EXPECT_EQ(blocked.reason, "Not a directory");
    EXPECT_EQ(Read(kv::profiles_folder() + "/0"), "a file");

    // Nothing to save is no failure to tell of.
    talvo::kiln::WriteFailure none;
    // A null game and a running playback both make save_game() return false, yet the failure stays
    // unset. A caller can tell from failed() whether the player has to be asked, which the return
    // value alone does not say.
    EXPECT_FALSE(kv::save_game(nullptr, player, &none));
    app->Demo().StartPlaying();
    EXPECT_FALSE(kv::save_game(MakeGame(3.0f), player, &none));
    app->Demo().EndPlayback();
    EXPECT_FALSE(none.failed());
}

// The player is told where and why, and chooses: going on is the default
// of a box on the way to the menu, quitting of one on the way out.
TEST_F(SavedGames, AFailedSaveAsksThePlayerWhetherToGoOn)
{
    const talvo::kiln::WriteFailure failure{"/home/anna/.local/share/Orvelle/profiles/0", "No space left on device",
                                            "detail"};
    std::vector<platform::message_box_request> boxes;
    // 0 stands for a player who accepts the preselected button: the hook then works out the
    // default from the flags of the box, so the flags decide the outcome of those cases.
    int answer = 0;
    const auto previous = platform::set_message_box_hook([&](const platform::message_box_request& r) {
        boxes.push_back(r);
        return answer != 0 ? answer : platform::message_box_default_answer(r.flags);
    });
    // The save module asks through the installed questions. With the message box version in place
    // its question arrives at the hook above, so both layers are covered.
    kv::PlayerQuestionsFace* const previous_questions = kv::set_player_questions(&kv::message_box_questions());
    // The rows with answer 0 show the defaults: on the way to the menu the game goes on, on the
    // way to the desktop it does not. An explicit Yes or No has the same effect in both.
    const struct {
        kv::LeaveTo leave;
        int answer;
        bool goes_on;
        const char16_t* leaving;
    } cases[] = {
        {kv::LeaveTo::menu, platform::IDYES, true, u"the game returns to the menu"},
        {kv::LeaveTo::menu, platform::IDNO, false, u"the game returns to the menu"},
        {kv::LeaveTo::menu, 0, true, u"the game returns to the menu"},
        {kv::LeaveTo::desktop, platform::IDYES, true, u"the game ends"},
        {kv::LeaveTo::desktop, platform::IDNO, false, u"the game ends"},
        {kv::LeaveTo::desktop, 0, false, u"the game ends"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        answer = c.answer;
        EXPECT_EQ(kv::goes_on_after_failed_save(failure, c.leave), c.goes_on) << c.answer;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].flags & platform::MB_TYPEMASK, platform::MB_YESNO);
        // The second button of a Yes/No box is No. It is made the default only for the desktop;
        // for the menu no default flag is set, which leaves the first button, Yes.
        EXPECT_EQ(boxes[0].flags, platform::MB_YESNO | platform::MB_ICONWARNING |
                                      (c.leave == kv::LeaveTo::menu ? 0u : platform::MB_DEFBUTTON2));
        EXPECT_EQ(boxes[0].caption, u"Game not saved");
        EXPECT_EQ(boxes[0].owner, nullptr);
        // The folder and the reason of the failure are put into the text, while its third part,
        // "detail", must not appear there. The closing sentence depends on where the player is
        // leaving to.
        EXPECT_EQ(boxes[0].text, u"The game could not be saved in the folder\n"
                                 u"/home/anna/.local/share/Orvelle/profiles/0\n"
                                 u"No space left on device.\n\n"
                                 u"Go on playing? With No " +
                                     std::u16string(c.leaving) + u", and what was done since the last save is lost.");
    }
    kv::set_player_questions(previous_questions);
    // The hook holds references to boxes and answer, so it has to be taken out before these locals
    // go out of scope.
    platform::set_message_box_hook(previous);
}

// The questions as the save module puts them: what the player is told, the
// answer offered first, and what the answer does, with the log line of each.
class RecordedQuestions : public kv::PlayerQuestionsFace {
public:
    kv::PlayerAnswer ask_yes_no(const std::string& title, const std::string& text, kv::PlayerAnswer preselected) override
    {
        // The question is stored before the set answer is returned, so a test can see the
        // preselection even when the answer is a different one.
        asked.push_back({title, text, preselected});
        return answer;
    }
    struct Question {
        std::string title;
        std::string text;
        kv::PlayerAnswer preselected;
    };
    std::vector<Question> asked;
    kv::PlayerAnswer answer = kv::PlayerAnswer::yes;
};

// The same decision is checked without any message box. The preselected answer follows the way
// out, while the result follows the answer given: on the way to the desktop No is preselected, but
// a Yes still goes on.
TEST_F(SavedGames, AFailedSaveAsksThroughThePlayersQuestions)
{
    const talvo::kiln::WriteFailure failure{"/home/anna/.local/share/Orvelle/profiles/0", "No space left on device",
                                            "detail"};
    RecordedQuestions questions;
    kv::PlayerQuestionsFace* const previous = kv::set_player_questions(&questions);
    const struct {
        kv::LeaveTo leave;
        kv::PlayerAnswer answer;
        bool goes_on;
        kv::PlayerAnswer preselected;
        const char* leaving;
        const char* logged;
    } cases[] = {
        {kv::LeaveTo::menu, kv::PlayerAnswer::yes, true, kv::PlayerAnswer::yes, "the game returns to the menu",
         "The player goes on playing without a save\n"},
        {kv::LeaveTo::menu, kv::PlayerAnswer::no, false, kv::PlayerAnswer::yes, "the game returns to the menu",
         "The player leaves the game without a save\n"},
        {kv::LeaveTo::desktop, kv::PlayerAnswer::yes, true, kv::PlayerAnswer::no, "the game ends",
         "The player goes on playing without a save\n"},
        {kv::LeaveTo::desktop, kv::PlayerAnswer::no, false, kv::PlayerAnswer::no, "the game ends",
         "The player leaves the game without a save\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.leaving) + (c.answer == kv::PlayerAnswer::yes ? ", yes" : ", no"));
        questions.asked.clear();
        questions.answer = c.answer;
        // Two cases share each log sentence. Searching only what was added after this point keeps
        // a line from an earlier case from standing in for a missing one.
        const std::size_t logged_before = log_text().size();
        EXPECT_EQ(kv::goes_on_after_failed_save(failure, c.leave), c.goes_on);
        ASSERT_EQ(questions.asked.size(), 1u);
        EXPECT_EQ(questions.asked[0].title, "Game not saved");
        EXPECT_EQ(questions.asked[0].text, "The game could not be saved in the folder\n"
                                           "/home/anna/.local/share/Orvelle/profiles/0\n"
                                           "No space left on device.\n\n"
                                           "Go on playing? With No " +
                                               std::string(c.leaving) + ", and what was done since the last save is lost.");
        EXPECT_EQ(questions.asked[0].preselected, c.preselected);
        EXPECT_NE(log_text().substr(logged_before).find(c.logged), std::string::npos) << log_text();
    }

    // Without any questions installed the save module fails loudly, and
    // neither choice is logged.
    kv::set_player_questions(nullptr);
    const std::size_t logged_before = log_text().size();
    EXPECT_THROW(kv::goes_on_after_failed_save(failure, kv::LeaveTo::menu), kv::NotInstalled);
    EXPECT_EQ(log_text().substr(logged_before).find("without a save"), std::string::npos) << log_text();
    // The questions object lives on this test's stack, so the former questions go back in before
    // it is destroyed.
    kv::set_player_questions(previous);
}

// Places 0 to 3 each fail in a different way: text that is no save, a file cut in half, a newer
// statistics block and an unknown class. The load tries them in order of age and settles on place
// 4.
TEST_F(SavedGames, RefusedFilesAreSkippedLeftOnDiskAndNothingOfThemIsApplied)
{
    // game4.sav is good; each newer one is refused for another reason.
    statistics().apply_game_block({4, 44});
    grm->get_group("g")->add_ignore("k4");
    ASSERT_TRUE(kv::save_game(MakeGame(4.0f), player));
    const std::string good = Read(Save(0));
    fs::rename(Save(0), Save(4));

    // The statistics block is found by its bytes: version 0, counter 4 and time 44, which is 2c in
    // hexadecimal, with the lowest byte first. The values set above must therefore match the ones
    // searched for here.
    const std::size_t statistics_at = good.find(std::string(Bytes().u32(0).u32(4).raw(std::string("\x2c\0\0\0", 4))));
    ASSERT_NE(statistics_at, std::string::npos);
    std::string newer_statistics = good;
    // The lowest byte of the version comes first, so setting it to 1 turns version 0 into version
    // 1, which the log line checked below names.
    newer_statistics[statistics_at] = 1;
    std::string unknown_game = good;
    const std::size_t name_at = unknown_game.find("engine_test::Game");
    ASSERT_NE(name_at, std::string::npos);
    // One changed letter makes the class name "Xngine_test::Game", for which no class is known,
    // while the length of the file and all other bytes stay the same.
    unknown_game[name_at] = 'X';
    std::string newer_ignores = good;
    // This change lies behind the counter and time found above, which stay readable. Such a file
    // is refused only after its statistics have been met, so it shows whether a load applies
    // blocks before the whole file has been accepted.
    newer_ignores[statistics_at + 16] = 1;
    Write(Save(0), "not a saved game");
    Write(Save(1), good.substr(0, good.size() / 2));
    Write(Save(2), newer_statistics);
    Write(Save(3), unknown_game);
    Write(Save(5), newer_ignores); // older than the good one: never reached
    Write(Save(7), newer_ignores);

    // 9, 99 and "k9" differ from what the good file holds, so the checks below can tell the values
    // of the load from those that were there before.
    statistics().apply_game_block({9, 99});
    grm->get_group("g")->set_ignores({"k9"});
    const auto game = kv::load_game(player);
    EXPECT_EQ(PlayTime(game), 4.0f);
    EXPECT_EQ(statistics().game_counter(), 4u);
    EXPECT_EQ(grm->get_group("g")->ignores(), std::set<std::string>{"k4"});
    const std::string log = log_text();
    for (int n : {0, 1, 2, 3})
        EXPECT_NE(log.find("The saved game " + Save(n) + " cannot be read"), std::string::npos) << n << "\n" << log;
    EXPECT_NE(log.find("Attempt to load a newer version (1) of io-block ws_ingame_data"), std::string::npos) << log;
    for (int n : {0, 1, 2, 3, 4, 5, 7})
        EXPECT_TRUE(fs::exists(Save(n))) << n;

    // With the good one gone too, nothing comes back and nothing changed.
    fs::remove(Save(4));
    // The successful load has set the statistics and the ignores to those of the good file, so the
    // marks are put back before the next attempt. Places 5 and 7 are now tried as well, and the 4
    // and 44 they contain must not show up.
    statistics().apply_game_block({9, 99});
    grm->get_group("g")->set_ignores({"k9"});
    EXPECT_EQ(kv::load_game(player), nullptr);
    EXPECT_EQ(statistics().game_counter(), 9u);
    EXPECT_EQ(statistics().game_time(), 99);
    EXPECT_EQ(grm->get_group("g")->ignores(), std::set<std::string>{"k9"});
}

// A save that a newer version of the game wrote, found by a load, keeps its
// place: the saves after it rotate through the other places, and deleting
// the ended game leaves it.
TEST_F(SavedGames, ASaveOfANewerVersionIsNeitherRotatedAwayNorDeleted)
{
    statistics().apply_game_block({5, 55});
    ASSERT_TRUE(kv::save_game(MakeGame(1.0f), player));
    std::string newer = Read(Save(0));
    // The same search as in the test before, with counter 5 and time 55, which is 37 in
    // hexadecimal.
    const std::size_t statistics_at = newer.find(std::string(Bytes().u32(0).u32(5).raw(std::string("\x37\0\0\0", 4))));
    ASSERT_NE(statistics_at, std::string::npos);
    newer[statistics_at] = 1;

    // Eleven saves with play times 0 to 10 leave 10 - n in place n. With the newer save in place 0
    // the load gets 9 from place 1. With 0 to 2 damaged and the newer save in 3 it gets 6 from
    // place 4.
    const struct {
        int place;                // of the newer version's save
        std::vector<int> damaged; // places before it that do not read
        float loaded;             // the play time the load gives
    } cases[] = {{0, {}, 9.0f}, {3, {0, 1, 2}, 6.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        fs::remove_all(kv::profiles_folder());
        for (int n = 0; n <= kv::last_save_backup; ++n)
            ASSERT_TRUE(kv::save_game(MakeGame(static_cast<float>(n)), player));
        for (int n : c.damaged)
            Write(Save(n), "not a saved game");
        Write(Save(c.place), newer);

        // This form of the load also reports what it passed over. current_needs_newer_version is
        // narrower than skipped_newer_version: it is set only when the newer save is in place 0.
        const logic::SavedGameLoad found = kv::load_saved_game(player);
        EXPECT_EQ(PlayTime(found.game), c.loaded);
        EXPECT_EQ(found.skipped_damaged, !c.damaged.empty());
        EXPECT_TRUE(found.skipped_newer_version);
        EXPECT_EQ(found.current_needs_newer_version, c.place == 0);
        EXPECT_NE(log_text().find("The saved game " + Save(c.place) +
                                  " cannot be read: a newer version of the game "
                                  "wrote it (Attempt to load a newer version (1) of io-block ws_ingame_data"),
                  std::string::npos)
            << log_text();

        // Eleven saves go into the ten places that are left, so the one with play time 100 drops
        // out and 101 to 110 remain.
        for (int n = 100; n <= 110; ++n)
            ASSERT_TRUE(kv::save_game(MakeGame(static_cast<float>(n)), player));
        const std::map<int, std::string> files = Files();
        EXPECT_EQ(files.size(), 11u);
        EXPECT_EQ(Read(Save(c.place)), newer);
        std::set<std::string> saves; // the ten newest, one in each other place
        for (const auto& [n, bytes] : files)
            if (n != c.place)
                saves.insert(bytes);
        // Each save has its own play time and therefore its own bytes. Ten different contents in
        // ten places mean that none was lost or stored twice while the rotation stepped over the
        // kept place.
        EXPECT_EQ(saves.size(), 10u);
        EXPECT_EQ(saves.count(newer), 0u);
        EXPECT_EQ(PlayTime(kv::load_game(player)), 110.0f) << "the newest save is not the first tried";

        kv::delete_save(player);
        EXPECT_EQ(Files(), (std::map<int, std::string>{{c.place, newer}}));
    }
}

// A save during a playback is turned down before the rotation: the whole map is compared, so even
// a moved backup would be noticed.
TEST_F(SavedGames, APlaybackWritesNothing)
{
    ASSERT_TRUE(kv::save_game(MakeGame(1.0f), player));
    const auto before = Files();
    app->Demo().StartPlaying();
    EXPECT_FALSE(kv::save_game(MakeGame(2.0f), player));
    app->Demo().EndPlayback();
    EXPECT_EQ(Files(), before);
}

TEST_F(SavedGames, OnlyAGameOfAPlayerWithAnIdIsSaved)
{
    EXPECT_FALSE(kv::save_game(nullptr, player));
    EXPECT_FALSE(kv::save_game(MakeGame(1.0f), nullptr));
    // The id becomes part of the path, and "../0" would lead out of the profiles folder. Saving,
    // loading and asking for a save all turn such a user down without throwing.
    const auto stranger = std::make_shared<logic::User>(L"Eve", "../0");
    EXPECT_FALSE(kv::save_game(MakeGame(1.0f), stranger));
    EXPECT_EQ(kv::load_game(stranger), nullptr);
    EXPECT_FALSE(kv::save_exists(stranger));
    EXPECT_TRUE(Files().empty());
}

TEST_F(SavedGames, ASaveExistsWheneverALoadHasAFileToTry)
{
    // A crash between the backups' shift and the final rename leaves the
    // game in game1.sav alone; any other single file counts the same.
    for (int n = 0; n <= kv::last_save_backup; ++n) {
        fs::remove_all(kv::profiles_folder());
        EXPECT_FALSE(kv::save_exists(player)) << n;
        ASSERT_TRUE(kv::save_game(MakeGame(static_cast<float>(n)), player));
        // The single save is moved to place n, leaving all other places empty. Its play time is n
        // too, so a save left from an earlier round would not pass for it.
        if (n > 0)
            fs::rename(Save(0), Save(n));
        EXPECT_TRUE(kv::save_exists(player)) << n;
        EXPECT_EQ(PlayTime(kv::load_game(player)), static_cast<float>(n)) << n;
    }
}

TEST_F(SavedGames, DeletingRemovesTheSaveAndItsBackups)
{
    ASSERT_TRUE(kv::save_game(MakeGame(1.0f), player));
    ASSERT_TRUE(kv::save_game(MakeGame(2.0f), player));
    // The backup in place 10 lies behind a gap, as only 0 and 1 are filled by the saves. Deleting
    // therefore has to go through all places and not stop at the first empty one.
    Write(Save(10), "an old backup");
    EXPECT_TRUE(kv::save_exists(player));
    kv::delete_save(player);
    EXPECT_FALSE(kv::save_exists(player));
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(kv::load_game(player), nullptr) << "the ended game does not come back";
    // Deleting with no files there, and for a user whose id is turned down, has to pass quietly.
    kv::delete_save(player); // nothing left to delete
    kv::delete_save(std::make_shared<logic::User>(L"Eve", "../0"));
}

// A replay answers whether a save exists as its recording found it, and
// deletes none: it writes no saves, so the disk does not follow it.
TEST_F(SavedGames, APlaybackFindsTheSavesItsRecordingFoundAndDeletesNone)
{
    // The recording takes in two answers, no before the save and yes after it. The replay has to
    // ask in the same order to get the same answers.
    app->Demo().StartRecording();
    EXPECT_FALSE(kv::save_exists(player));
    ASSERT_TRUE(kv::save_game(MakeGame(1.0f), player));
    EXPECT_TRUE(kv::save_exists(player));
    app->Demo().StopRecording();
    const auto recorded = app->Demo().RecordedFiles();

    // The disk is emptied before the replay. A yes during the replay can then come only from the
    // recording, the more so as the replay's own save_game() writes nothing.
    kv::delete_save(player);
    ASSERT_TRUE(Files().empty());
    // The replay starts over in the recording's store, as a new run would.
    app->Demo().StartPlaying({}, apptest::RecordingOfFiles(recorded));
    EXPECT_FALSE(kv::save_exists(player));
    EXPECT_FALSE(kv::save_game(MakeGame(1.0f), player));
    EXPECT_TRUE(kv::save_exists(player)) << "the replay found no save where its recording found one";
    app->Demo().EndPlayback();

    ASSERT_TRUE(kv::save_game(MakeGame(2.0f), player));
    const auto before = Files();
    // This playback is started with a save on disk, so that there is something a delete could
    // remove.
    app->Demo().StartPlaying();
    kv::delete_save(player);
    app->Demo().EndPlayback();
    EXPECT_EQ(Files(), before) << "the replay deleted the player's saves";
}

class Tutorial : public logic::BaseProfileObject {
public:
    Tutorial() : BaseProfileObject("tutorial") {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};
const talvo::PersistentClass<Tutorial> tutorial_factory("class engine_test::Tutorial");

// The session with a tutorial of its own (the engine's is not built yet).
class Session : public kv::KelvaneGameSession {
public:
    using KelvaneGameSession::KelvaneGameSession;

protected:
    // The object made here ends up among the user's profile objects under the name "tutorial",
    // given by the constructor of Tutorial.
    std::shared_ptr<logic::BaseProfileObject> create_tutorial_profile_object() override
    {
        return std::make_shared<Tutorial>();
    }
};

TEST_F(SavedGames, TheSessionCarriesOutItsRequestsAtTheEndOfItsUpdate)
{
    auto music = std::make_shared<MusicDouble>();
    auto scores = std::make_shared<HighScoresDouble>();
    Session session(music, scores);
    EXPECT_EQ(scores->loaded, std::vector<std::string>{kv::high_scores_path()});
    session.set_user(player);
    EXPECT_EQ(player->profile_objects().count("tutorial"), 1u);
    auto first = MakeGame(1.0f);
    session.attach_game(first, true);

    // A dispatched action only marks the request. Two of them before one update leave a single
    // mark and so lead to a single save.
    session.dispatcher().dispatch(logic::BaseAction(actions::save_game));
    session.dispatcher().dispatch(logic::BaseAction(actions::save_game));
    EXPECT_TRUE(session.save_requested());
    EXPECT_FALSE(kv::save_exists(player)) << "nothing before the update";
    session.update(0.25f);
    EXPECT_FALSE(session.save_requested());
    EXPECT_TRUE(kv::save_exists(player));
    // A second save would have moved the first one to place 1, so the missing backup is the proof.
    EXPECT_FALSE(fs::exists(Save(1))) << "saved once";
    EXPECT_EQ(music->updates, std::vector<float>{0.25f});

    // A save and a load in one frame: the save first, then the file just
    // written comes back as a new game.
    first->play_time_ = 8.0f;
    // The load is dispatched first on purpose: the order of the requests does not matter. The save
    // on disk still has play time 1, so getting 8 back means that the save ran before the load.
    session.dispatcher().dispatch(logic::BaseAction(actions::load_game));
    session.dispatcher().dispatch(logic::BaseAction(actions::save_game));
    session.update(0.25f);
    ASSERT_NE(session.game(), nullptr);
    EXPECT_NE(session.game(), first);
    EXPECT_EQ(PlayTime(session.game()), 8.0f);
    // Replacing the game also cuts the link from the old one to the session, while the new one
    // points to it. The test still holds the old game, so it can look.
    EXPECT_EQ(first->session(), nullptr);
    EXPECT_EQ(session.game()->session(), &session);

    // Nothing to load: the game stays.
    fs::remove_all(kv::profiles_folder() + "/0");
    const auto kept = session.game();
    session.dispatcher().dispatch(logic::BaseAction(actions::load_game));
    session.update(0.25f);
    EXPECT_EQ(session.game(), kept);
}

// A requested save that fails asks the player; leaving detaches the game,
// going on keeps it, and the saves on disk stay as they were.
TEST_F(SavedGames, TheSessionsFailedSaveLetsThePlayerLeaveOrGoOn)
{
    Session session(std::make_shared<MusicDouble>(), std::make_shared<HighScoresDouble>());
    session.set_user(player);
    auto game = MakeGame(1.0f);
    session.attach_game(game, true);
    // A good save is made before the disk is "full", so there is something that the two failed
    // saves could damage.
    ASSERT_TRUE(kv::save_game(game, player));
    const std::map<int, std::string> before = Files();
    std::vector<std::u16string> boxes;
    int answer = platform::IDYES;
    const auto previous = platform::set_message_box_hook([&](const platform::message_box_request& r) {
        boxes.push_back(r.text);
        return answer;
    });
    kv::PlayerQuestionsFace* const previous_questions = kv::set_player_questions(&kv::message_box_questions());
    platform::set_write_failure_for_tests(ENOSPC);
    session.dispatcher().dispatch(logic::BaseAction(actions::save_game));
    session.update(0.25f);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(u"No space left on device"), std::u16string::npos);
    EXPECT_EQ(session.game(), game) << "the player goes on";

    // The fault is still on, so the same request fails again and only the answer differs. This
    // time the session lets go of its game.
    answer = platform::IDNO;
    session.dispatcher().dispatch(logic::BaseAction(actions::save_game));
    session.update(0.25f);
    // The fault is lifted before the session ends, as a closing session writes the profile of its
    // player.
    platform::set_write_failure_for_tests(0);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(session.game(), nullptr) << "the player leaves";
    EXPECT_EQ(Files(), before);
    kv::set_player_questions(previous_questions);
    platform::set_message_box_hook(previous);
    session.set_user(nullptr);
}

// The inner block ends the session, and its destructor does the writing. Only the profile is kept
// then: with no save requested, the attached game leaves no file.
TEST_F(SavedGames, AClosingSessionSavesItsPlayersProfile)
{
    {
        Session session(std::make_shared<MusicDouble>(), std::make_shared<HighScoresDouble>());
        session.users().add_user(L"Anna");
        session.set_user(player);
        session.attach_game(MakeGame(1.0f), true);
    }
    EXPECT_TRUE(fs::exists(kv::profiles_folder() + "/0/user.dat"));
    EXPECT_FALSE(kv::save_exists(player)) << "the game is not saved";
}

TEST_F(SavedGames, ASessionNeedsItsPartsAndGivesANewPlayerTheEnginesTutorial)
{
    // Both parts are required, and a null for either one stops the constructor before a session
    // exists.
    EXPECT_THROW(kv::KelvaneGameSession(nullptr, std::make_shared<HighScoresDouble>()), std::invalid_argument);
    EXPECT_THROW(kv::KelvaneGameSession(std::make_shared<MusicDouble>(), nullptr), std::invalid_argument);
    kv::KelvaneGameSession session(std::make_shared<MusicDouble>(), std::make_shared<HighScoresDouble>());
    session.set_user(player);
    ASSERT_EQ(player->profile_objects().count("tutorial"), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<kv::TutorialProfileObject>(player->profile_objects().at("tutorial")), nullptr);
    session.set_user(nullptr);
}

TEST_F(SavedGames, TheScreenSystemsMakeTheirSessionsFromTheInstalledParts)
{
    kv::Ambrith3ScreenSystem ambrith3(*app);
    kv::KelvaneScreenSystem kelvane(*app);
    // The makers are looked up when a session is made, not when the screen system is, so the same
    // two screen systems can be tried before and after the parts are installed.
    EXPECT_THROW(kelvane.create_session(), kv::NotInstalled) << "no parts installed";

    auto scores = std::make_shared<HighScoresDouble>();
    // The maker refers to the local scores and hands out that same object, so the test can check
    // that the session uses it. It has to be replaced again before scores goes away.
    const auto previous_scores = kv::set_high_score_table_maker([&] { return scores; });
    EXPECT_THROW(ambrith3.create_session(), kv::NotInstalled) << "the music is still missing";
    const auto previous_music = kv::set_music_playlist_maker([] { return std::make_shared<MusicDouble>(); });

    const auto engines = std::dynamic_pointer_cast<kv::KelvaneGameSession>(kelvane.create_session());
    ASSERT_NE(engines, nullptr);
    // The engine's session must not be of the intermediate layer's type, so the two screen systems
    // really make different sessions.
    EXPECT_EQ(std::dynamic_pointer_cast<kv::Ambrith3GameSession>(engines), nullptr);
    EXPECT_EQ(engines->high_scores(), scores);
    EXPECT_EQ(scores->loaded, std::vector<std::string>{kv::high_scores_path()});

    const auto layers = std::dynamic_pointer_cast<kv::Ambrith3GameSession>(ambrith3.create_session());
    ASSERT_NE(layers, nullptr);
    layers->set_user(player);
    EXPECT_TRUE(player->profile_objects().empty()) << "the intermediate layer's session adds no tutorial";
    layers->set_user(nullptr);

    kv::set_music_playlist_maker(previous_music);
    kv::set_high_score_table_maker(previous_scores);
}

} // namespace

} // namespace session_test
