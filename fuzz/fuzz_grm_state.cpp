// The group resource manager's state file ("grm.dat"): any file loads
// without a fault, and the state saved after it loads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "grm_support.h"

namespace fuzz_grm_state {
namespace {

using fuzz::QuietGroupResourceManager;

// Only the groups of a are walked. Equal group counts, plus every name of a being found in b,
// stand in for a second walk over b.
void ExpectSameState(const QuietGroupResourceManager& a, const QuietGroupResourceManager& b)
{
    if (a.stored_load_times() != b.stored_load_times())
        std::abort();
    const auto groups = a.groups();
    if (groups.size() != b.groups().size())
        std::abort();
    for (const auto& group : groups) {
        const auto other = b.find_group(group->name());
        if (!other || other->delays() != group->delays() || other->resource_count() != group->resource_count())
            std::abort();
        // The loop below indexes theirs by the length of mine, which relies on the resource counts
        // having just compared equal. Keys are matched by position, so a changed order aborts too.
        const auto mine = group->resources();
        const auto theirs = other->resources();
        for (std::size_t i = 0; i < mine.size(); ++i) {
            if (mine[i].key != theirs[i].key)
                std::abort();
        }
    }
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_grm_state)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_grm_state)(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("grm.dat", data, size);
    QuietGroupResourceManager first;
    first.start(path, "", 1);
    first.load("fuzz::res", "data/extra.png", "");
    // The save has to come before second starts on the same path, or second would read the raw
    // input instead of what first wrote.
    first.save_state();

    QuietGroupResourceManager second;
    second.start(path, "", 1);
    // Compared before either manager is stopped, while both still hold their started state.
    ExpectSameState(first, second);
    first.stop();
    second.stop();
    return 0;
}

} // namespace fuzz_grm_state
