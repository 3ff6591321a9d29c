// The list of players ("user_names.dat"): any file gives a list whose ids
// are folder numbers, deleting its players never leaves the profiles
// folder, and the list written back reads the same. A list that does not
// read whole is kept byte for byte beside it, and every player folder with
// a profile is in the list that replaces it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/logic/Users.h"

namespace fuzz_user_names {

using talvo::kiln_game::logic::Users;

namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool lists_id(const Users& users, const std::string& id)
{
    for (std::size_t i = 0; i < users.entry_count(); ++i)
        if (users.entry(i).second == id)
            return true;
    return false;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_user_names)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_user_names)(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    const std::string folder = fuzz::scratch_folder() + "/profiles";
    fs::remove_all(folder);
    fs::create_directories(folder + "/keep");
    // Two players' folders with their profiles.
    for (const char* id : {"0", "3"}) {
        fs::create_directories(folder + "/" + id);
        std::ofstream(folder + "/" + id + "/user.dat") << "profile";
    }
    fuzz::write_scratch_file("profiles/user_names.dat", data, size);

    Users users(folder);
    for (std::size_t i = 0; i < users.entry_count(); ++i) {
        const auto [name, id] = users.entry(i);
        if (!Users::is_valid_id(id) || !users.has_user(name))
            std::abort();
    }
    if (fs::exists(folder + "/user_names.dat.bad")) {
        const std::string kept = read_file(folder + "/user_names.dat.bad");
        if (kept != std::string(reinterpret_cast<const char*>(data), size) || !lists_id(users, "0") || !lists_id(users, "3"))
            std::abort();
    }
    users.save_list();
    Users again(folder);
    if (again.entry_count() != users.entry_count() || fs::exists(folder + "/user_names.dat.bad2"))
        std::abort();
    for (std::size_t i = 0; i < users.entry_count(); ++i)
        if (again.entry(i) != users.entry(i))
            std::abort();
    while (!again.names().empty())
        again.delete_user(*again.names().begin());
    if (!fs::exists(folder + "/keep") || !fs::exists(folder + "/user_names.dat"))
        std::abort();
    return 0;
}

} // namespace fuzz_user_names
