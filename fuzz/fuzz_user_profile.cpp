// A player's profile ("user.dat") with the engine's profile objects: any
// file loads as a player or is set aside for a fresh one; the player's
// folder stays either way.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/engine/EngineClasses.h"
#include "game/logic/PersistentFactories.h"
#include "game/logic/Users.h"
#include "profile_support.h"

namespace fuzz_user_profile {
namespace {

using talvo::kiln_game::logic::User;
using talvo::kiln_game::logic::Users;

using fuzz::Score;

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_user_profile)(int*, char***)
{
    fuzz::quiet_log();
    // The engine's profile objects (the tutorial, the guide's record) load
    // by their persistent names.
    talvo::kiln_game::kv_engine::bind_engine_classes(talvo::kiln_game::PersistentFactories::instance());
    talvo::kiln_game::register_persistent_factories();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_user_profile)(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    const std::string folder = fuzz::scratch_folder() + "/players";
    fs::remove_all(folder);
    {
        Users users(folder);
        users.add_user(L"Player");
    }
    fs::create_directories(folder + "/0");
    fuzz::write_scratch_file("players/0/user.dat", data, size);
    fuzz::write_scratch_file("players/0/game.sav", data, 0);

    Users users(folder);
    const std::shared_ptr<User> user = users.load_user(L"Player");
    if (!user || user->id() != "0" || !fs::exists(folder + "/0/game.sav"))
        std::abort();
    std::size_t touched = user->strings().size();
    for (const auto& [key, object] : user->profile_objects())
        if (auto* score = dynamic_cast<Score*>(object.get()))
            touched += score->label.size() + score->points + key.size();
    // What was read is written and reads back.
    users.save_user(user);
    const std::shared_ptr<User> again = users.load_user(L"Player");
    if (!again || again->strings() != user->strings() || again->profile_objects().size() != user->profile_objects().size())
        std::abort();
    return touched == SIZE_MAX ? 1 : 0;
}

} // namespace fuzz_user_profile
