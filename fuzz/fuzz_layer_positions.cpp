// "layer_positions.xml" files: loaded with and without folding the shadows,
// then every entry looked up again by name.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/kiln_game/LayerPositions.h"

namespace fuzz_layer_positions {

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_layer_positions)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_layer_positions)(const std::uint8_t* data, std::size_t size)
{
    fuzz::write_scratch_file("layer_positions.xml", data, size);
    for (const bool fold : {true, false}) {
        talvo::kiln_game::LayerPositions positions;
        if (!positions.load(fuzz::scratch_folder(), fold))
            continue;
        for (const auto& [name, entry] : positions.entries()) {
            talvo::kiln_game::NamedProperties copy;
            if (!positions.get(name, copy) || !(copy == entry))
                __builtin_trap();
        }
    }
    return 0;
}

} // namespace fuzz_layer_positions
