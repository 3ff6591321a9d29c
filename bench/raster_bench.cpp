// Raster copy and fill on 1024 x 768 images, each against pixman doing the
// same operation in the same run (see pixman_support.h for what is reported).

#include <cstdint>
#include <cstring>
#include <memory>

#include "pixman_support.h"
#include "raster/Image.h"

using namespace talvo::g;
using namespace bench;

namespace {

constexpr int width = 1024;
constexpr int height = 768;

// Widened before the multiplication, so the product is formed in 64 bits: 1024 * 768 = 786432.
constexpr std::int64_t pixel_count = std::int64_t(width) * height;

void BM_CopyRgb565ToRgbx8888(benchmark::State& state)
{
    ImageRow source, ours, theirs;
    source.reset(width, height, PelFmt(fmt_rgb565));
    ours.reset(width, height, PelFmt(fmt_rgbx8888));
    theirs.reset(width, height, PelFmt(fmt_rgbx8888));
    scribble(source);
    // The images need their size and format before they are wrapped. pixman's output must land in
    // theirs, which is what the comparison below reads.
    PixmanImage src(PIXMAN_r5g6b5, source), dst(PIXMAN_x8r8g8b8, theirs);
    run_against_pixman(
        state, pixel_count, [&] { ours.copy_from(0, 0, source); },
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, src.handle, nullptr, dst.handle, 0, 0, 0, 0, 0, 0, width, height); });
    // Same colours within one step: pixman widens by bit replication, we round
    // (5-bit 3 gives 24 there, 25 here).
    if (!within_tolerance(ours, theirs, 1, 0x00FFFFFFu))
        state.SkipWithError("results differ from pixman's");
}
BENCHMARK(BM_CopyRgb565ToRgbx8888)->Unit(benchmark::kMicrosecond);

void BM_CopyPaletteToRgbx8888(benchmark::State& state)
{
    Palette palette(fmt_rgbx8888, 256);
    // pixman_indexed_t holds 256 colours and a 32768-entry inverse table, which makes it large for
    // the stack. The inverse table serves drawing to an indexed image, so for a source it can stay
    // zero.
    auto indexed = std::make_unique<pixman_indexed_t>();
    std::memset(indexed.get(), 0, sizeof(pixman_indexed_t));
    indexed->color = 1;
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Both palettes get the same 24-bit colour for an index. Only pixman's entry carries a
        // full alpha on top, hence the colour-only mask in the comparison.
        const std::uint32_t c = scramble(i) & 0xFFFFFF;
        palette.set_entry(i, c);
        indexed->rgba[i] = 0xFF000000u | c;
    }
    ImageRow source, ours, theirs;
    // The format refers to the palette by pointer, and palette is declared before the images so
    // that it outlives them.
    source.reset(width, height, PelFmt(fmt_index8, &palette));
    ours.reset(width, height, PelFmt(fmt_rgbx8888));
    theirs.reset(width, height, PelFmt(fmt_rgbx8888));
    scribble(source);
    PixmanImage src(PIXMAN_c8, source), dst(PIXMAN_x8r8g8b8, theirs);
    // pixman keeps this pointer and does not copy the table, so indexed must live until the last
    // composite.
    pixman_image_set_indexed(src.handle, indexed.get());
    run_against_pixman(
        state, pixel_count, [&] { ours.copy_from(0, 0, source); },
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, src.handle, nullptr, dst.handle, 0, 0, 0, 0, 0, 0, width, height); });
    // The x byte may differ (pixman writes its alpha); compare colours only.
    if (!within_tolerance(ours, theirs, 0, 0x00FFFFFFu))
        state.SkipWithError("results differ from pixman's");
}
BENCHMARK(BM_CopyPaletteToRgbx8888)->Unit(benchmark::kMicrosecond);

void fill_against_pixman(benchmark::State& state, std::int32_t format, int bpp, std::uint32_t colour)
{
    ImageRow ours, theirs;
    ours.reset(width, height, PelFmt(format));
    theirs.reset(width, height, PelFmt(format));
    run_against_pixman(
        state, pixel_count, [&] { ours.fill(colour); },
        [&] {
            // pixman_fill takes its stride in 32-bit words, not bytes: a 565 row of 2048 bytes is
            // passed as 512.
            pixman_fill(reinterpret_cast<std::uint32_t*>(theirs.block()), theirs.pitch() / 4, bpp, 0, 0, width, height,
                        colour);
        });
    // An exact comparison, with no tolerance or mask, because both sides store the given value
    // unconverted. It takes in the x byte as well, and covers the whole pitch of each row.
    if (std::memcmp(ours.block(), theirs.block(), std::size_t(ours.pitch()) * height) != 0) {
        state.SkipWithError("results differ from pixman's");
    }
}

void BM_FillRgbx8888(benchmark::State& state) { fill_against_pixman(state, fmt_rgbx8888, 32, 0x00336699u); }
BENCHMARK(BM_FillRgbx8888)->Unit(benchmark::kMicrosecond);

// The colour is already a 16-bit pixel value, and bpp has to agree with the format, since
// pixman_fill learns the pixel size from bpp alone.
void BM_FillRgb565(benchmark::State& state) { fill_against_pixman(state, fmt_rgb565, 16, 0x3366u); }
BENCHMARK(BM_FillRgb565)->Unit(benchmark::kMicrosecond);

} // namespace
