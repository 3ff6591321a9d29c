// The high-score file ("kv_engine.hs"): any file gives a table of at most
// the sane maximum of entries (the defaults when it is damaged), and the
// table written back reads the same, entry for entry.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "game/gui/menus/HighScores.h"

namespace fuzz_high_scores {

using talvo::kiln_game::kv_engine::HighScoreEntry;
using talvo::kiln_game::kv_engine::HighScores;

namespace {

// Times by their bits, so a stored NaN reads back equal.
bool same(const HighScoreEntry& a, const HighScoreEntry& b)
{
    return a.name == b.name && std::memcmp(&a.time, &b.time, sizeof a.time) == 0;
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_high_scores)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_high_scores)(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("kv_engine.hs", data, size);
    const std::string defaults = fuzz::scratch_folder() + "/no_defaults.xml";
    std::vector<HighScoreEntry> written;
    {
        HighScores table;
        table.load(path, defaults);
        if (table.size() > HighScores::max_file_entries)
            std::abort();
        for (std::size_t i = 0; i < table.size(); ++i)
            written.push_back(table.at(i));
        if (!table.save())
            std::abort();
        table.set_path("");
    }
    HighScores again;
    again.load(path, defaults);
    if (again.size() != written.size())
        std::abort();
    for (std::size_t i = 0; i < written.size(); ++i)
        if (!same(again.at(i), written[i]))
            std::abort();
    again.set_path("");
    return 0;
}

} // namespace fuzz_high_scores
