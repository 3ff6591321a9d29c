// The grey copy of a covered screen (the inactive-screen drawer's
// conversion of a 1024 x 768 capture) against pixman desaturating the same
// pixels: a grey solid source composited with the HSL saturation operator
// keeps each pixel's luminosity and takes the source's zero saturation.

#include <benchmark/benchmark.h>

#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "peer_support.h"
#include "pixman_support.h"
#include "studio/kiln_gui/screens/InactiveScreenDrawer.h"

namespace {

constexpr int width = 1024;
constexpr int height = 768;
constexpr std::size_t count = std::size_t(width) * height;

void BM_ConvertToGreyVsPixmanDesaturate(benchmark::State& state)
{
    std::vector<std::uint32_t> source(count);
    for (std::size_t i = 0; i < count; ++i)
        source[i] = bench::scramble(std::uint32_t(i)) | 0xFF000000u;

    Kiln::MemoryImage ours;
    ours.Create(width, height);
    std::vector<std::uint32_t> theirs(source);
    bench::PixmanImage target(PIXMAN_a8r8g8b8, width, height, theirs.data(), width * 4);
    const pixman_color_t grey{0x8000, 0x8000, 0x8000, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&grey);

    const auto restore = [&] {
        std::copy(source.begin(), source.end(), ours.GetBits());
        std::copy(source.begin(), source.end(), theirs.begin());
    };
    restore();
    bench::run_against_peer(state, {[&] { talvo::kiln::convert_to_grey(ours); },
                                    [&] {
                                        pixman_image_composite32(PIXMAN_OP_HSL_SATURATION, solid, nullptr, target.handle, 0,
                                                                 0, 0, 0, 0, 0, width, height);
                                    },
                                    restore});
    pixman_image_unref(solid);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(count));
}
BENCHMARK(BM_ConvertToGreyVsPixmanDesaturate)->Unit(benchmark::kMillisecond);

} // namespace
