// The high-score file ("kv_engine.hs"): any file gives a table of at most
// the sane maximum of entries (the defaults when it is damaged), and the
// table written back reads the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "game/gui/menus/HighScores.h"

using talvo::kiln_game::kv_engine::HighScores;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("kv_engine.hs", data, size);
    const std::string defaults = fuzz::scratch_folder() + "/no_defaults.xml";
    std::size_t count = 0;
    {
        HighScores table;
        table.load(path, defaults);
        if (table.size() > HighScores::max_file_entries)
            std::abort();
        count = table.size();
        if (!table.save())
            std::abort();
        table.set_path("");
    }
    HighScores again;
    again.load(path, defaults);
    if (again.size() != count)
        std::abort();
    again.set_path("");
    return 0;
}
