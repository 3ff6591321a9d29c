// Saves one player's game over and over, as fast as it can, for the test
// that kills it part way: each game is told apart by its play time, the
// save's number. Before each save it writes "b N" and after a completed one
// "d N" on its standard output, a line at a time.
//
//     saved_game_writer FOLDER FIRST [hold]
//
// FOLDER is the working folder (with xml/scenario.xml); the user-data
// folder comes from XDG_DATA_HOME, as in the test.
//
// With "hold" it takes SIGTERM, SIGHUP and SIGINT as the program does, as a
// request to close, and stops half-way through writing each save: it writes
// "w N" and goes on when a byte comes on its standard input, writing
// "s SIGNAL" meanwhile when such a signal comes. After a save, a signal that
// came is taken ("c SIGNAL"): one last save is made, as the program saves on
// its window's close, and it ends with status 0. A second signal ends it at
// once.

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/engine/session/SavedGames.h"
#include "game/logic/User.h"
#include "platform/posix/close_signals.h"
#include "platform/posix/process.h"
#include "support/game/engine/engine_fixture.h"

namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

bool report(char what, long n)
{
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%c %ld\n", what, n);
    return ::write(1, line, static_cast<std::size_t>(length)) == length;
}

std::shared_ptr<enginetest::GameDouble> make_game(float play_time)
{
    auto game = std::make_shared<enginetest::GameDouble>();
    auto hall = std::make_shared<enginetest::Scene>("hall");
    game->add_game_object(hall);
    game->current_scene_ = hall;
    game->scene_states_["hall"] = {hall, true};
    game->scenario_path_ = "root/kv_engine/scenario";
    game->scene_index_ = 0;
    game->play_time_ = play_time;
    return game;
}

bool report(const char* what, const char* text)
{
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%s %s\n", what, text);
    return ::write(1, line, static_cast<std::size_t>(length)) == length;
}

// The save being written.
long g_saving = 0;

// Waits for the byte that lets the save go on, telling of a signal that
// comes meanwhile; false when the input ends.
bool hold()
{
    if (!report('w', g_saving))
        return false;
    bool told = false;
    for (;;) {
        pollfd waits[2] = {{0, POLLIN, 0}, {platform::close_signal_descriptor(), POLLIN, 0}};
        if (::poll(waits, told ? 1 : 2, -1) < 0)
            continue;
        if (!told && (waits[1].revents & POLLIN) != 0) {
            told = true;
            if (!report("s", platform::close_signal_name(platform::close_signal_waiting())))
                return false;
        }
        if ((waits[0].revents & (POLLIN | POLLHUP)) != 0) {
            char byte;
            return ::read(0, &byte, 1) == 1;
        }
    }
}

// Writes the first half of a save, holds, then writes the rest.
class HeldFiles : public kv::SaveFileSystem {
public:
    bool write(int file, const char* bytes, std::size_t count) override
    {
        const std::size_t half = count / 2;
        return kv::SaveFileSystem::write(file, bytes, half) && hold() &&
               kv::SaveFileSystem::write(file, bytes + half, count - half);
    }
};

} // namespace

int main(int argc, char** argv)
{
    const bool held = argc == 4 && std::string(argv[3]) == "hold";
    if (argc != 3 && !held) {
        std::fprintf(stderr, "usage: saved_game_writer FOLDER FIRST [hold]\n");
        return 2;
    }
    const std::string folder = argv[1];
    long n = std::strtol(argv[2], nullptr, 10);
    if (::chdir(folder.c_str()) != 0)
        return 2;
    platform::set_executable_path_override(folder + "/game.bin");
    talvo::kiln::set_user_folder_postfix("Talvorin/Orvelle/talvorin");
    talvo::kiln::set_language("en");
    kv::bind_engine_classes(talvo::kiln_game::PersistentFactories::instance());
    talvo::kiln_game::register_persistent_factories();
    const auto player = std::make_shared<logic::User>(L"Anna", "0");
    HeldFiles held_files;
    if (held) {
        kv::set_save_file_system(&held_files);
        if (!platform::install_close_signals())
            return 4;
    }
    // Until it is killed or closed; a failed save ends it with an error.
    for (bool closing = false;; ++n) {
        g_saving = n;
        if (!report('b', n))
            return 3;
        if (!kv::save_game(make_game(static_cast<float>(n)), player))
            return 1;
        if (!report('d', n))
            return 3;
        if (closing)
            return 0;
        if (const int signal = platform::take_close_signal()) {
            closing = true;
            if (!report("c", platform::close_signal_name(signal)))
                return 3;
        }
    }
}
