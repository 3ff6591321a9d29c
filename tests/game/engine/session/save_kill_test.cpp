// A process that saves a player's game in a loop, killed outright at varied
// moments: after every kill the newest save that loads is the last one the
// writer completed, or the one it was writing when it may have completed
// unreported; never an older one, and never none. Held half-way through a
// save, the writer takes SIGTERM as the program does: it finishes the save,
// saves once more as on a close and ends with 0; a second signal ends it at
// once, and the save before stays whole.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/engine/session/SavedGames.h"
#include "game/logic/FileLayout.h"
#include "game/logic/User.h"
#include "support/game/engine/engine_fixture.h"

extern char** environ;

namespace save_kill_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

// The writer's progress as its lines tell it.
struct Progress {
    long begun = -1;
    long done = -1;
};

class Writer {
public:
    // Held, it stops half-way through each save until released.
    Writer(const std::string& folder, long first, bool held = false)
    {
        int ends[2];
        int input[2];
        if (::pipe(ends) != 0)
            return;
        if (::pipe(input) != 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        for (int fd : {ends[0], ends[1], input[0], input[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        const std::string first_text = std::to_string(first);
        std::vector<char*> args = {const_cast<char*>(ORVELLE_SAVED_GAME_WRITER), const_cast<char*>(folder.c_str()),
                                   const_cast<char*>(first_text.c_str())};
        if (held)
            args.push_back(const_cast<char*>("hold"));
        args.push_back(nullptr);
        if (posix_spawn(&pid_, ORVELLE_SAVED_GAME_WRITER, &actions, nullptr, args.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        ::close(input[0]);
        out_ = ends[0];
        in_ = input[1];
    }
    ~Writer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            ::close(out_);
        if (in_ >= 0)
            ::close(in_);
    }
    bool started() const { return pid_ > 0 && out_ >= 0; }

    // The next line it writes; empty at the end of its output.
    std::string next_line()
    {
        const std::size_t before = lines_.size();
        return read_lines(1) && lines_.size() > before ? lines_.back() : std::string();
    }
    // Lets a held save go on.
    bool release() { return ::write(in_, "g", 1) == 1; }
    bool signal(int sig) { return ::kill(pid_, sig) == 0; }
    // Reads the rest of its output and waits for its end: the status.
    int wait_for_end()
    {
        while (read_lines(1)) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    const std::vector<std::string>& lines() const { return lines_; }

    // Reads lines until `lines` more have come; false at the end of output.
    bool read_lines(int lines)
    {
        while (lines > 0) {
            char c;
            const ssize_t got = ::read(out_, &c, 1);
            if (got <= 0)
                return false;
            if (c != '\n') {
                line_ += c;
                continue;
            }
            take(line_);
            line_.clear();
            --lines;
        }
        return true;
    }
    // Kills it and reads what it wrote before it died; the status says
    // whether the kill ended it.
    bool kill_and_drain()
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        while (read_lines(1)) {
        }
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    const Progress& progress() const { return progress_; }

private:
    void take(const std::string& line)
    {
        lines_.push_back(line);
        if (line.size() < 3 || (line[0] != 'b' && line[0] != 'd'))
            return;
        const long n = std::stol(line.substr(2));
        (line[0] == 'b' ? progress_.begun : progress_.done) = n;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::string line_;
    std::vector<std::string> lines_;
    Progress progress_;
};

class SaveKills : public enginetest::EngineFixture {};

float PlayTime(const std::shared_ptr<logic::BaseGame>& game)
{
    auto* typed = dynamic_cast<enginetest::GameDouble*>(game.get());
    return typed ? typed->play_time() : -1.0f;
}

TEST_F(SaveKills, EveryKillLeavesTheLastCompletedSaveOrTheOneInProgress)
{
    const auto player = std::make_shared<logic::User>(L"Anna", "0");
    std::mt19937 random(20261215u);
    long next = 1;
    long newest = -1; // the save that loaded after the last kill
    int kills = 0;
    int in_progress_kept = 0;
    // Where the kills landed, as the files show it.
    int between_rotation_and_rename = 0;
    int temporary_left = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Writer writer(folder.path(), next);
        ASSERT_TRUE(writer.started());
        // The first round completes a save before it dies, so there is
        // always one to find; later rounds die anywhere, even before their
        // first save begins.
        const int lines = std::uniform_int_distribution<int>(round == 0 ? 2 : 0, 9)(random);
        ASSERT_TRUE(writer.read_lines(lines)) << "the writer ended by itself";
        // A pause of up to 20 ms then varies the moment of the kill. A
        // pause, not a count of yields: on a busy machine each yield gives
        // the processor away for a whole time slice, and a round took
        // minutes.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
        ASSERT_TRUE(writer.kill_and_drain()) << "the writer failed before it was killed";
        ++kills;
        const Progress& p = writer.progress();
        const long completed = p.done >= 0 ? p.done : newest;
        const float loaded = PlayTime(kv::load_game(player));
        if (p.begun > p.done && loaded == static_cast<float>(p.begun)) {
            ++in_progress_kept;
        } else {
            EXPECT_EQ(loaded, static_cast<float>(completed))
                << "begun " << p.begun << ", done " << p.done << ", loaded before " << newest;
        }
        const bool no_current = !std::filesystem::exists(kv::save_file_path(player->id(), 0));
        const bool temporary = std::filesystem::exists(kv::save_file_path(player->id(), 0) + ".tmp");
        between_rotation_and_rename += no_current ? 1 : 0;
        temporary_left += temporary ? 1 : 0;
        newest = static_cast<long>(loaded);
        next = std::max(next, std::max(p.begun, p.done) + 1);
        // Never more than the save and its ten backups.
        int files = 0;
        for (int n = 0; n <= kv::last_save_backup; ++n)
            files += std::filesystem::exists(kv::save_file_path(player->id(), n)) ? 1 : 0;
        EXPECT_LE(files, kv::last_save_backup + 1);
        EXPECT_GE(files, 1);
    }
    EXPECT_GE(kills, 50);
    RecordProperty("in_progress_saves_kept", in_progress_kept);
    RecordProperty("kills_between_rotation_and_rename", between_rotation_and_rename);
    RecordProperty("kills_leaving_a_temporary_file", temporary_left);
    std::printf("in progress kept %d, between rotation and rename %d, temporary file left %d\n", in_progress_kept,
                between_rotation_and_rename, temporary_left);
}

// The writer of the held tests after its first save: held half-way through
// its second, the temporary file half-written beside the complete first.
class HeldSaves : public SaveKills {
protected:
    void StartSecondSave(Writer& writer)
    {
        ASSERT_TRUE(writer.started());
        ASSERT_EQ(writer.next_line(), "b 1");
        ASSERT_EQ(writer.next_line(), "w 1");
        ASSERT_TRUE(writer.release());
        ASSERT_EQ(writer.next_line(), "d 1");
        ASSERT_EQ(writer.next_line(), "b 2");
        ASSERT_EQ(writer.next_line(), "w 2");
        EXPECT_GT(std::filesystem::file_size(Temporary()), 0u);
    }
    std::string Temporary() const { return kv::save_file_path(player->id(), 0) + ".tmp"; }

    const std::shared_ptr<logic::User> player = std::make_shared<logic::User>(L"Anna", "0");
};

// SIGTERM in the middle of a save: the save is finished, the game is saved
// once more as on a close, and the writer ends with status 0; the newest
// save loads, the one before is its backup, no temporary file is left.
TEST_F(HeldSaves, ASignalMidSaveFinishesItAndClosesWithTheGameSaved)
{
    Writer writer(folder.path(), 1, true);
    StartSecondSave(writer);
    ASSERT_TRUE(writer.signal(SIGTERM));
    ASSERT_EQ(writer.next_line(), "s SIGTERM");
    ASSERT_TRUE(writer.release());
    EXPECT_EQ(writer.next_line(), "d 2");
    EXPECT_EQ(writer.next_line(), "c SIGTERM");
    EXPECT_EQ(writer.next_line(), "b 3");
    ASSERT_EQ(writer.next_line(), "w 3");
    ASSERT_TRUE(writer.release());
    const int status = writer.wait_for_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(writer.lines().back(), "d 3");
    EXPECT_EQ(PlayTime(kv::load_game(player)), 3.0f);
    EXPECT_FALSE(std::filesystem::exists(Temporary()));
    std::filesystem::remove(kv::save_file_path(player->id(), 0));
    EXPECT_EQ(PlayTime(kv::load_game(player)), 2.0f) << "the save under way when the signal came";
}

// A second signal while the first is being handled ends the writer at once
// by that signal. The save it was writing is lost, the one before loads,
// and the half-written temporary file it leaves is passed over by loading
// and replaced by the next save.
TEST_F(HeldSaves, ASecondSignalEndsAtOnceAndThePreviousSaveStaysWhole)
{
    Writer writer(folder.path(), 1, true);
    StartSecondSave(writer);
    ASSERT_TRUE(writer.signal(SIGTERM));
    ASSERT_EQ(writer.next_line(), "s SIGTERM");
    ASSERT_TRUE(writer.signal(SIGTERM));
    const int status = writer.wait_for_end();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(writer.lines().back(), "s SIGTERM");
    EXPECT_EQ(PlayTime(kv::load_game(player)), 1.0f);
    ASSERT_TRUE(std::filesystem::exists(Temporary()));

    auto game = std::make_shared<enginetest::GameDouble>();
    auto hall = std::make_shared<enginetest::Scene>("hall");
    game->add_game_object(hall);
    game->current_scene_ = hall;
    game->scene_states_["hall"] = {hall, true};
    game->scenario_path_ = "root/kv_engine/scenario";
    game->scene_index_ = 0;
    game->play_time_ = 4.0f;
    ASSERT_TRUE(kv::save_game(game, player));
    EXPECT_FALSE(std::filesystem::exists(Temporary()));
    EXPECT_EQ(PlayTime(kv::load_game(player)), 4.0f);
    std::filesystem::remove(kv::save_file_path(player->id(), 0));
    EXPECT_EQ(PlayTime(kv::load_game(player)), 1.0f);
}

} // namespace

} // namespace save_kill_test
