// Area-average scaling and constant-alpha blending, each against pixman doing
// the nearest operation it has in the same run (see pixman_support.h for what
// is reported).

#include <cstdint>
#include <cstring>

#include "pixman_support.h"
#include "raster/AlphaK.h"
#include "raster/Image.h"
#include "raster/Scale.h"

using namespace talvo::g;
using namespace bench;

namespace {

// Halving 1024 x 1024, the step of a mip-map chain. pixman's bilinear filter
// sampling between the four pixels of each block averages them too, with
// rounded 7-bit weights where we truncate.
void halve_against_pixman(benchmark::State& state, std::int32_t kind)
{
    constexpr std::int32_t size = 1024;
    ImageRow source, ours, theirs;
    source.reset(size, size, PelFmt(fmt_rgba8888));
    theirs.reset(size / 2, size / 2, PelFmt(fmt_rgba8888));
    scribble(source);
    PixmanImage src(PIXMAN_a8r8g8b8, source), dst(PIXMAN_a8r8g8b8, theirs);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(2), pixman_double_to_fixed(2));
    pixman_image_set_transform(src.handle, &scale);
    pixman_image_set_filter(src.handle, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    run_against_pixman(
        state, std::int64_t(size) * size, [&] { scale_image(ours, source, size / 2, size / 2, kind); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, src.handle, nullptr, dst.handle, 0, 0, 0, 0, 0, 0, size / 2, size / 2);
        });
    if (!within_tolerance(ours, theirs, 2, 0xFFFFFFFFu))
        state.SkipWithError("results differ from pixman's");
}

void BM_ScaleHalveRgba8888Clamp(benchmark::State& state) { halve_against_pixman(state, scale_kind_clamp); }
BENCHMARK(BM_ScaleHalveRgba8888Clamp)->Unit(benchmark::kMicrosecond);

void BM_ScaleHalveRgba8888Wrap(benchmark::State& state) { halve_against_pixman(state, scale_kind_wrap); }
BENCHMARK(BM_ScaleHalveRgba8888Wrap)->Unit(benchmark::kMicrosecond);

// Constant alpha 128 over 1024 x 768: pixman's OVER with a solid mask of the
// same weight (it divides by 255 and rounds; we shift by 8 twice).
void blend_against_pixman(benchmark::State& state, std::int32_t format, pixman_format_code_t pixman_format,
                          std::uint32_t compare_mask)
{
    constexpr std::int32_t width = 1024, height = 768;
    constexpr std::uint32_t alpha = 128;
    ImageRow source, ours, theirs;
    source.reset(width, height, PelFmt(format));
    ours.reset(width, height, PelFmt(format));
    theirs.reset(width, height, PelFmt(format));
    scribble(source);
    // opaque sources: pixman weighs by the source's alpha, we do not
    for (std::int32_t i = 0; i < width * height; ++i)
        source.block()[4 * i + 3] = 0xFF;
    scribble(ours);
    std::memcpy(theirs.block(), ours.block(), std::size_t(ours.pitch()) * height);
    PixmanImage src(pixman_format, source), dst(pixman_format, theirs);
    const pixman_color_t weight{0, 0, 0, std::uint16_t(alpha * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&weight);
    ImageContext& context = ours.context();
    BOpAlphaK* op = context.new_alpha_k(alpha);
    const Rect target{0, 0, width, height};
    // One pass each for the comparison, then the timed runs.
    ours.apply_from(&target, source, nullptr, *op);
    pixman_image_composite32(PIXMAN_OP_OVER, src.handle, mask, dst.handle, 0, 0, 0, 0, 0, 0, width, height);
    const bool same = within_tolerance(ours, theirs, 2, compare_mask);
    run_against_pixman(
        state, std::int64_t(width) * height, [&] { ours.apply_from(&target, source, nullptr, *op); },
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, src.handle, mask, dst.handle, 0, 0, 0, 0, 0, 0, width, height); });
    context.release(op);
    pixman_image_unref(mask);
    if (!same)
        state.SkipWithError("results differ from pixman's");
}

void BM_AlphaKRgbx8888(benchmark::State& state) { blend_against_pixman(state, fmt_rgbx8888, PIXMAN_x8r8g8b8, 0x00FFFFFFu); }
BENCHMARK(BM_AlphaKRgbx8888)->Unit(benchmark::kMicrosecond);

void BM_AlphaKRgba8888(benchmark::State& state) { blend_against_pixman(state, fmt_rgba8888, PIXMAN_a8r8g8b8, 0x00FFFFFFu); }
BENCHMARK(BM_AlphaKRgba8888)->Unit(benchmark::kMicrosecond);

} // namespace
