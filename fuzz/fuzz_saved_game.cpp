// A saved game ("game.sav" and its backups): any file is read whole or
// refused without a crash, and a game that is read is written again and
// reads back with the same fields.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/engine/session/SavedGames.h"
#include "game/logic/FileLayout.h"
#include "game/logic/User.h"
#include "saved_game_support.h"

namespace fuzz_saved_game {
namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

std::shared_ptr<logic::User>& player()
{
    static auto user = std::make_shared<logic::User>(L"Anna", "0");
    return user;
}

// The saved game's scenario is read from the working folder, which becomes
// the scratch folder: the paths of the command line are made absolute first.
void make_paths_absolute(int argc, char** argv)
{
    namespace fs = std::filesystem;
    static std::vector<std::string> kept;
    kept.reserve(static_cast<std::size_t>(argc));
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const std::size_t equals = arg.find('=');
        if (arg.rfind("-artifact_prefix=", 0) == 0 || arg.rfind("-exact_artifact_path=", 0) == 0)
            arg = arg.substr(0, equals + 1) + fs::absolute(arg.substr(equals + 1)).string();
        else if (!arg.empty() && arg[0] != '-')
            arg = fs::absolute(arg).string();
        else
            continue;
        kept.push_back(arg);
        argv[i] = kept.back().data();
    }
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_saved_game)(int* argc, char*** argv)
{
    fuzz::quiet_log();
    make_paths_absolute(*argc, *argv);
    fuzz::enter_saved_game_folder(fuzz::scratch_folder());
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_saved_game)(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    const std::string path = kv::save_file_path(player()->id(), 0);
    fs::remove_all(fs::path(path).parent_path());
    fs::create_directories(fs::path(path).parent_path());
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            std::abort();
        if (size != 0 && std::fwrite(data, 1, size, file) != size)
            std::abort();
        std::fclose(file);
    }

    const std::shared_ptr<logic::BaseGame> game = kv::load_game(player());
    auto* read = dynamic_cast<fuzz::SavedGame*>(game.get());
    if (!read)
        return 0;
    // What was read is written and reads back the same.
    if (!kv::save_game(game, player()))
        return 0; // a class the writer has no name for (one that only reads)
    const std::shared_ptr<logic::BaseGame> again = kv::load_game(player());
    auto* second = dynamic_cast<fuzz::SavedGame*>(again.get());
    if (!second || second->global_marks_ != read->global_marks_ || second->counters_ != read->counters_ ||
        second->scene_index_ != read->scene_index_ || second->scene_states_.size() != read->scene_states_.size() ||
        second->object_count() != read->object_count())
        std::abort();
    return 0;
}

} // namespace fuzz_saved_game
