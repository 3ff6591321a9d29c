// A process that saves a player's game in a loop, killed outright at varied
// moments: after every kill the newest save that loads is the last one the
// writer completed, or the one it was writing when it may have completed
// unreported; never an older one, and never none.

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

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "game/engine/session/SavedGames.h"
#include "game/logic/FileLayout.h"
#include "game/logic/User.h"

extern char** environ;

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
    Writer(const std::string& folder, long first)
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addclose(&actions, ends[1]);
        const std::string first_text = std::to_string(first);
        std::vector<char*> args = {const_cast<char*>(ORVELLE_SAVED_GAME_WRITER), const_cast<char*>(folder.c_str()),
                                   const_cast<char*>(first_text.c_str()), nullptr};
        if (posix_spawn(&pid_, ORVELLE_SAVED_GAME_WRITER, &actions, nullptr, args.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        out_ = ends[0];
    }
    ~Writer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            ::close(out_);
    }
    bool started() const { return pid_ > 0 && out_ >= 0; }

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
        if (line.size() < 3)
            return;
        const long n = std::stol(line.substr(2));
        (line[0] == 'b' ? progress_.begun : progress_.done) = n;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string line_;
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

} // namespace
