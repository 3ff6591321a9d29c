// Tracker modules: arbitrary bytes opened as the song loader opens a module
// file, then played as the music plays a song: rendered, looped, moved to
// an order and to a time, its gain and ramping changed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_entry.h"
#include "platform/audio/sources.h"

namespace fuzz_music_module {
namespace {

constexpr std::uint32_t rate = 44100;
constexpr std::size_t chunk = 512;

// Renders a few chunks; the module never gives more frames than asked.
void render(platform::audio::module_source& module, int chunks)
{
    float frames[2 * chunk];
    for (int i = 0; i < chunks; ++i) {
        const std::size_t read = module.read(frames, chunk);
        if (read > chunk)
            std::abort();
        if (read == 0)
            return;
    }
}

} // namespace

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_music_module)(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    const std::unique_ptr<platform::audio::module_source> module = platform::audio::open_module(data, size, rate, error);
    if (!module) {
        // A refused module says why.
        if (error.empty())
            std::abort();
        return 0;
    }
    const std::int32_t orders = module->order_count();
    if (orders < 0)
        std::abort();
    module->set_looping(false);
    module->set_ramping(true);
    render(*module, 16);
    if (orders > 0) {
        module->set_order_row(orders - 1, 0);
        render(*module, 4);
    }
    module->set_gain(2.0);
    module->set_ramping(false);
    module->set_seconds(1.5);
    render(*module, 4);
    module->set_looping(true);
    module->seek(0);
    render(*module, 8);
    return 0;
}

} // namespace fuzz_music_module
