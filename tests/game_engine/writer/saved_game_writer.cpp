// Saves one player's game over and over, as fast as it can, for the test
// that kills it part way: each game is told apart by its play time, the
// save's number. Before each save it writes "b N" and after a completed one
// "d N" on its standard output, a line at a time.
//
//     saved_game_writer FOLDER FIRST
//
// FOLDER is the working folder (with xml/scenario.xml); the user-data
// folder comes from XDG_DATA_HOME, as in the test.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine_fixture.h"
#include "game/engine/session/SavedGames.h"
#include "game/logic/User.h"
#include "platform/posix/process.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: saved_game_writer FOLDER FIRST\n");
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
    // Until it is killed; a failed save ends it with an error.
    for (;; ++n) {
        if (!report('b', n))
            return 3;
        if (!kv::save_game(make_game(static_cast<float>(n)), player))
            return 1;
        if (!report('d', n))
            return 3;
    }
}
