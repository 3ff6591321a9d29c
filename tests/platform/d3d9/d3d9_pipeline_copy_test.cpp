// Clears and stretched copies of texels, and the row kernels against their
// scalar definitions.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/d3d9/formats.h"
#include "platform/d3d9/pipeline.h"
#include "platform/d3d9/pipeline_kernels.h"

namespace d3d9_pipeline_copy_test {

namespace {

using namespace platform::d3d9;

// Returns a w by h image in which each texel holds argb as fmt stores it. The padding after each
// row stays zero, because the loop writes texels only, so a test can look there for stray writes.
texels make_texels(std::uint32_t w, std::uint32_t h, format fmt, std::uint32_t argb = 0)
{
    texels t;
    t.width = w;
    t.height = h;
    t.fmt = fmt;
    t.bytes_per_texel = storage_bytes(fmt);
    // The pitch counts bytes and is larger than the row's texels, so code that steps from row to
    // row by width instead of pitch lands on the wrong texel.
    t.pitch = std::int32_t(w * t.bytes_per_texel + 4); // rows with padding
    t.bytes.assign(std::size_t(t.pitch) * h, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            encode_texel(fmt, argb, t.at(x, y));
    return t;
}

// Decodes a texel to 32-bit ARGB, so images of different formats compare against the same kind of
// constant.
std::uint32_t read(const texels& t, std::uint32_t x, std::uint32_t y)
{
    std::uint32_t v = 0;
    decode_texel(t.fmt, t.at(x, y), v);
    return v;
}

TEST(PipelineCopy, FillTexelsClipsToTheTexelsInTheirFormat)
{
    for (format fmt : {fmt_a8r8g8b8, fmt_r5g6b5}) {
        texels t = make_texels(5, 4, fmt, 0xFF000000);
        // The rectangle starts above the image and ends right of it. Clipped to 5 by 4 texels it
        // leaves x 3 to 4 and y 0 to 1, four texels in all.
        fill_texels(t, rect{3, -2, 9, 2}, 0xFF10F0C0);
        // The expected colour takes the same trip through encode and decode, since a 16-bit format
        // cannot hold all eight bits of each channel and would not give 0xFF10F0C0 back exactly.
        std::uint8_t expect[4] = {};
        encode_texel(fmt, 0xFF10F0C0, expect);
        std::uint32_t filled = 0;
        decode_texel(fmt, expect, filled);
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 5; ++x)
                EXPECT_EQ(read(t, x, y), (x >= 3 && y < 2) ? filled : 0xFF000000u) << fmt << " " << x << "," << y;
        // Padding bytes past each row stay untouched.
        EXPECT_EQ(t.bytes[std::size_t(t.pitch) - 1], 0);
    }
}

TEST(PipelineCopy, StretchTexelsCopiesScalesAndChecksRectangles)
{
    texels src = make_texels(4, 2, fmt_a8r8g8b8);
    // Both source rows get the same four texels, so filtering between rows cannot change a result
    // and the expected values depend on x alone.
    const std::uint32_t row[4] = {0xFF000000, 0xFFFFFFFF, 0x80102030, 0xFF0000FF};
    for (std::uint32_t x = 0; x < 4; ++x) {
        encode_texel(src.fmt, row[x], src.at(x, 0));
        encode_texel(src.fmt, row[x], src.at(x, 1));
    }
    // The same size in another format: a plain conversion.
    texels same = make_texels(4, 2, fmt_x8r8g8b8);
    ASSERT_TRUE(stretch_texels(src, rect{0, 0, 4, 2}, same, rect{0, 0, 4, 2}, texf_linear));
    // Texel 2 is 0x80102030. The target format has no alpha, so it reads back opaque, while the
    // colour is copied as it is, neither blended nor scaled by the old alpha.
    EXPECT_EQ(read(same, 2, 1), 0xFF102030u);

    // Two texels over four pixels.
    texels wide = make_texels(4, 1, fmt_a8r8g8b8);
    ASSERT_TRUE(stretch_texels(src, rect{0, 0, 2, 1}, wide, rect{0, 0, 4, 1}, texf_point));
    // The centres of pixels 0 to 3 fall at 0.25, 0.75, 1.25 and 1.75 source texels, so point
    // sampling takes texels 0, 0, 1, 1. Pixels 1 and 2 lie on either side of the change.
    EXPECT_EQ(read(wide, 1, 0), 0xFF000000u);
    EXPECT_EQ(read(wide, 2, 0), 0xFFFFFFFFu);
    ASSERT_TRUE(stretch_texels(src, rect{0, 0, 2, 1}, wide, rect{0, 0, 4, 1}, texf_linear));
    // Linear weights are measured between texel centres. Pixel 1 lies at 0.75, a quarter of the
    // way from texel 0 to texel 1: 0.25 * 255 = 63.75, stored as 0x40. Pixels 0 and 3 lie beyond
    // the outer centres and take the edge texel; pixel 3 must not mix in texel 2, which is outside
    // the source rectangle.
    const std::uint32_t linear[4] = {0xFF000000, 0xFF404040, 0xFFBFBFBF, 0xFFFFFFFF};
    for (std::uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(read(wide, x, 0), linear[x]) << x;
    // Shrinking never reads outside the source rectangle.
    texels one = make_texels(1, 1, fmt_a8r8g8b8);
    ASSERT_TRUE(stretch_texels(src, rect{1, 0, 3, 2}, one, rect{0, 0, 1, 1}, texf_linear));
    // The single pixel's centre falls midway between texels 1 and 2, and halves round up: alpha
    // (255 + 128) / 2 = 191.5 gives 0xC0, red (255 + 16) / 2 = 135.5 gives 0x88.
    EXPECT_EQ(read(one, 0, 0), 0xC0889098u) << "the mean of texels 1 and 2";

    // Unlike a fill, a stretch is refused rather than clipped: here the source ends past width 4,
    // next the source is empty, and last the target starts at -1.
    EXPECT_FALSE(stretch_texels(src, rect{0, 0, 5, 1}, wide, rect{0, 0, 4, 1}, texf_point));
    EXPECT_FALSE(stretch_texels(src, rect{1, 0, 1, 1}, wide, rect{0, 0, 4, 1}, texf_point));
    EXPECT_FALSE(stretch_texels(src, rect{0, 0, 1, 1}, wide, rect{-1, 0, 4, 1}, texf_point));
}

// Reference forms of the kernels, channel by channel.
std::uint32_t channel(std::uint32_t v, int k) { return (v >> k) & 0xFF; }
// Divides by 255 to the nearest whole number: 127 gives 0 and 128 gives 1. No tie can occur
// because 255 is odd.
std::uint32_t div255(std::uint32_t x) { return (x + 127) / 255; }
// Builds a pixel by calling f with the bit offsets 0, 8, 16 and 24, not with channel indices, and
// f passes them on to channel(). Each result is capped at 255, which gives the additive formulas
// their saturation: 200 + 100 becomes 255 and does not carry into the next channel.
template <class F>
std::uint32_t per_channel(F f)
{
    std::uint32_t r = 0;
    for (int k = 0; k < 32; k += 8)
        r |= std::min<std::uint32_t>(f(k), 255) << k;
    return r;
}

TEST(PipelineKernels, EveryKernelSetMatchesTheScalarDefinitions)
{
    // The baseline set is tested on each run; the AVX2 set joins only when its pointer is not
    // null, so a machine without it still passes.
    std::vector<const pipe::kernels*> sets = {&pipe::baseline_kernels()};
    if (pipe::avx2_kernels())
        sets.push_back(pipe::avx2_kernels());
    // Sources with every alpha, in runs of 8 equal alphas so that the
    // all-opaque and all-clear shortcuts are taken too.
    std::vector<std::uint32_t> s, d, f;
    // A fixed seed and wrapping unsigned arithmetic give the same pixels on each run, so a failing
    // index can be reproduced.
    std::uint32_t seed = 99;
    for (std::uint32_t a = 0; a < 256; ++a)
        for (int i = 0; i < 8; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Shifting the seed down by 8 leaves the top byte free, so the source alpha is exactly
            // a. The target below keeps its random alpha.
            s.push_back(a << 24 | (seed >> 8));
            d.push_back(seed * 2654435761u);
            f.push_back(seed % 256);
        }
    // Adds eight clear pixels, eight opaque ones and a single one of alpha 7, for 2048 + 17 = 2065
    // pixels. That is one more than a multiple of eight, so the row ends in a partial block.
    for (std::uint32_t a : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 255u, 255u, 255u, 255u, 255u, 255u, 255u, 255u, 7u}) {
        // The clear pixels keep a colour. A premultiplied source of alpha 0 still adds it, here
        // red 0x12 + 0xAB = 0xBD, so a shortcut for that blend cannot go by alpha alone.
        s.push_back(a << 24 | 0x123456);
        d.push_back(0x89ABCDEF);
        f.push_back(a);
    }
    const std::size_t n = s.size();
    for (const pipe::kernels* k : sets) {
        SCOPED_TRACE(k->name);
        std::vector<std::uint32_t> out = d;
        // The kernels write over their target, so out is reset from d before each blend and d
        // stays available for the reference.
        k->blend_alpha(out.data(), s.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t a = s[i] >> 24;
            // Alpha is blended by the same formula as colour, and the sum is rounded once. Source
            // alpha 128 over target alpha 255 gives (128 * 128 + 255 * 127 + 127) / 255 = 191, so
            // an opaque target does not stay opaque.
            ASSERT_EQ(out[i],
                      per_channel([&](int c) { return div255(channel(s[i], c) * a + channel(d[i], c) * (255 - a)); }))
                << i;
        }
        out = d;
        // Only the target term is scaled and rounded here. The source is added as it is, and since
        // its colours may exceed its alpha, the sum can pass 255 and must saturate.
        k->blend_premul(out.data(), s.data(), n);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(out[i],
                      per_channel([&](int c) { return channel(s[i], c) + div255(channel(d[i], c) * (255 - (s[i] >> 24))); }))
                << i;
        out = d;
        k->blend_add(out.data(), s.data(), n);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(out[i], per_channel([&](int c) { return channel(d[i], c) + div255(channel(s[i], c) * (s[i] >> 24)); }))
                << i;
        out = d;
        k->blend_mul(out.data(), s.data(), n);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(out[i], per_channel([&](int c) { return div255(channel(d[i], c) * channel(s[i], c)); })) << i;
        // The weight counts in 256ths and belongs to the second input: 77 for d and 256 - 77 = 179
        // for s. Channels 100 and 200 give (17900 + 15400 + 128) >> 8 = 130. Both inputs are
        // separate from out, so out needs no reset.
        k->lerp_const(out.data(), s.data(), d.data(), 77, n);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(out[i],
                      per_channel([&](int c) { return (channel(s[i], c) * 179 + channel(d[i], c) * 77 + 128) >> 8; }))
                << i;
        out = s;
        // Fog works in place on the source pixels. A factor of 255 keeps the pixel's colour and 0
        // replaces it with the fog colour.
        k->fog(out.data(), f.data(), 0xFF405060, n);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(out[i], per_channel([&](int c) {
                          // Offset 24 is alpha, which fog must leave alone even though the fog
                          // colour has an alpha of its own.
                          if (c == 24)
                              return channel(s[i], c);
                          return div255(channel(s[i], c) * f[i] + channel(0xFF405060, c) * (255 - f[i]));
                      }))
                << i;
        // Positions from 0.3 texels in steps of 0.61 texels.
        const std::int64_t p = std::int64_t(0.3 * 4294967296.0), dp = std::int64_t(0.61 * 4294967296.0);
        std::vector<std::uint32_t> line(n);
        // Positions are 64-bit fixed point with 32 fraction bits. The last of the 1000 lies at 0.3
        // + 999 * 0.61 = 609.69, so the highest texel read is 610, well inside d.
        k->lerp_positions(out.data(), d.data(), p, dp, 1000);
        for (std::size_t i = 0; i < 1000; ++i) {
            const std::int64_t x = p + std::int64_t(i) * dp;
            // The fraction is rounded to 256ths: 0.3 gives 76.8, so 77. A fraction just below 1
            // rounds to 256, which takes the next texel whole, so the weight needs nine bits and
            // must not wrap to 0.
            const std::uint32_t w = std::uint32_t(((x & 0xFFFFFFFF) + (1 << 23)) >> 24);
            const std::size_t j = std::size_t(x >> 32);
            ASSERT_EQ(out[i], per_channel([&](int c) {
                          return (channel(d[j], c) * (256 - w) + channel(d[j + 1], c) * w + 128) >> 8;
                      }))
                << i;
        }
    }
}

// The blends take eight pixels at a time, with the pixels short of a block
// at the end of a row as a partial block: every row length gives the scalar
// results and nothing beyond the row is read into them or written. Sources
// pair every alpha with every channel value.
TEST(PipelineKernels, BlendsMatchTheScalarDefinitionsForEveryRowLengthAndAlpha)
{
    std::vector<const pipe::kernels*> sets = {&pipe::baseline_kernels()};
    if (pipe::avx2_kernels())
        sets.push_back(pipe::avx2_kernels());
    std::vector<std::uint32_t> s, d;
    std::uint32_t seed = 7;
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t c = 0; c < 256; ++c) {
            seed = seed * 1664525u + 1013904223u;
            // Pixel a * 256 + c has alpha a and red c, so red alone covers all 65536 pairs. Green
            // runs the opposite way and blue is scrambled, so mixed-up channels would show.
            s.push_back(a << 24 | c << 16 | (255 - c) << 8 | (c ^ (seed >> 24)));
            d.push_back(seed);
        }
    const auto alpha_ref = [](std::uint32_t sp, std::uint32_t dp) {
        const std::uint32_t a = sp >> 24;
        return per_channel([&](int c) { return div255(channel(sp, c) * a + channel(dp, c) * (255 - a)); });
    };
    const auto premul_ref = [](std::uint32_t sp, std::uint32_t dp) {
        return per_channel([&](int c) { return channel(sp, c) + div255(channel(dp, c) * (255 - (sp >> 24))); });
    };
    const auto add_ref = [](std::uint32_t sp, std::uint32_t dp) {
        return per_channel([&](int c) { return channel(dp, c) + div255(channel(sp, c) * (sp >> 24)); });
    };
    // Marks the pixels just outside a row. Any of the three blends of the opaque green source
    // padding onto this value would change it.
    constexpr std::uint32_t guard = 0xDEADBEEF;
    for (const pipe::kernels* k : sets) {
        SCOPED_TRACE(k->name);
        using kernel = void (*)(std::uint32_t*, const std::uint32_t*, std::size_t);
        // The unary plus turns each lambda into a plain function pointer, which lets three
        // different lambda types share one array. It works only while the lambdas capture nothing.
        const std::pair<kernel, std::uint32_t (*)(std::uint32_t, std::uint32_t)> blends[] = {
            {k->blend_alpha, +alpha_ref}, {k->blend_premul, +premul_ref}, {k->blend_add, +add_ref}};
        for (const auto& [blend, ref] : blends) {
            // Every pixel once, in one long row.
            std::vector<std::uint32_t> out = d;
            // This row is a multiple of eight long, so it never reaches the partial block; the
            // short rows below do.
            blend(out.data(), s.data(), s.size());
            for (std::size_t i = 0; i < s.size(); ++i)
                ASSERT_EQ(out[i], ref(s[i], d[i])) << i;
            // Short rows of every length, with guards around them.
            for (std::size_t n = 1; n <= 17; ++n)
                for (std::size_t at = 0; at < 64; at += 9) {
                    std::vector<std::uint32_t> row(n + 2, guard), src(n + 2, 0xFF00FF00u);
                    for (std::size_t i = 0; i < n; ++i) {
                        // The highest index is 63 * 997 + 16 = 62827, inside the 65536 pixels, so
                        // no wrap is needed. The source index below can pass the end and is
                        // wrapped.
                        row[i + 1] = d[at * 997 + i];
                        // A step of 4099 is 16 * 256 + 3, so neighbouring pixels differ by 16 in
                        // alpha and 3 in red, and a short row mixes alphas within one block.
                        src[i + 1] = s[(at * 1013 + i * 4099) % s.size()];
                    }
                    // The blend overwrites the row, and the reference needs the target pixels as
                    // they were.
                    const std::vector<std::uint32_t> before = row;
                    blend(row.data() + 1, src.data() + 1, n);
                    ASSERT_EQ(row[0], guard) << n;
                    ASSERT_EQ(row[n + 1], guard) << n;
                    for (std::size_t i = 1; i <= n; ++i)
                        ASSERT_EQ(row[i], ref(src[i], before[i])) << n << " " << i;
                }
        }
    }
}

// Long rows are also tested sixteen pixels at a time: runs of sixteen
// opaque or clear pixels, and runs where one pixel or one half differs from
// the rest, give the scalar results wherever the run starts in the row.
TEST(PipelineKernels, BlendsMatchTheScalarDefinitionsOverRunsOfSixteenAlike)
{
    std::vector<const pipe::kernels*> sets = {&pipe::baseline_kernels()};
    if (pipe::avx2_kernels())
        sets.push_back(pipe::avx2_kernels());
    // A run of sixteen pixels of one alpha, except pixels odd_from to
    // odd_to (excluded), which take another.
    struct run {
        std::uint32_t alpha;
        std::size_t odd_from, odd_to;
        std::uint32_t odd_alpha;
    };
    // A range of 16 to 16 is empty, so the run is uniform. The others aim at the tests for alike
    // pixels: {255, 15, 16, 254} is opaque but for a nearly opaque last pixel, and {0, 8, 16, 255}
    // is clear in its first half and opaque in its second.
    const run runs[] = {
        {255, 16, 16, 0}, {0, 16, 16, 0}, {255, 0, 8, 0}, {0, 8, 16, 255},  {255, 15, 16, 254},
        {0, 0, 1, 1},     {255, 7, 8, 0}, {0, 8, 9, 255}, {128, 16, 16, 0}, {255, 3, 11, 128},
    };
    const auto alpha_ref = [](std::uint32_t sp, std::uint32_t dp) {
        const std::uint32_t a = sp >> 24;
        return per_channel([&](int c) { return div255(channel(sp, c) * a + channel(dp, c) * (255 - a)); });
    };
    const auto premul_ref = [](std::uint32_t sp, std::uint32_t dp) {
        return per_channel([&](int c) { return channel(sp, c) + div255(channel(dp, c) * (255 - (sp >> 24))); });
    };
    const auto add_ref = [](std::uint32_t sp, std::uint32_t dp) {
        return per_channel([&](int c) { return channel(dp, c) + div255(channel(sp, c) * (sp >> 24)); });
    };
    for (const pipe::kernels* k : sets) {
        SCOPED_TRACE(k->name);
        using kernel = void (*)(std::uint32_t*, const std::uint32_t*, std::size_t);
        const std::pair<kernel, std::uint32_t (*)(std::uint32_t, std::uint32_t)> blends[] = {
            {k->blend_alpha, +alpha_ref}, {k->blend_premul, +premul_ref}, {k->blend_add, +add_ref}};
        for (const auto& [blend, ref] : blends)
            for (std::size_t at : {0u, 1u, 5u, 8u, 16u}) // pixels before the runs
                for (std::size_t tail : {0u, 3u, 8u, 13u}) {
                    // Translucent pixels in front shift the runs against the blocks: with 5 of
                    // them, each run straddles two groups of sixteen counted from the row's start.
                    std::vector<std::uint32_t> s(at, 0x80102030u);
                    std::uint32_t seed = std::uint32_t(at * 31 + tail);
                    for (const run& r : runs)
                        for (std::size_t i = 0; i < 16; ++i) {
                            seed = seed * 1664525u + 1013904223u;
                            const std::uint32_t a = i >= r.odd_from && i < r.odd_to ? r.odd_alpha : r.alpha;
                            s.push_back(a << 24 | (seed >> 8));
                        }
                    // The tail varies what remains after the last full group. With nothing in
                    // front, 160 + 13 pixels leave one block of eight and five single pixels.
                    s.insert(s.end(), tail, 0xFF405060u);
                    std::vector<std::uint32_t> d(s.size());
                    for (std::size_t i = 0; i < d.size(); ++i)
                        d[i] = std::uint32_t(i * 2654435761u);
                    std::vector<std::uint32_t> out = d;
                    blend(out.data(), s.data(), s.size());
                    for (std::size_t i = 0; i < s.size(); ++i)
                        ASSERT_EQ(out[i], ref(s[i], d[i])) << at << " " << tail << " " << i;
                }
    }
}

// The rectangle forms of the blends give what the row forms give row by
// row, for every row length and count, and touch no pixel outside the
// rectangle (in the padding between the rows or after the last row).
TEST(PipelineKernels, RectangleBlendsMatchTheRowBlendsAndStayInTheRectangle)
{
    std::vector<const pipe::kernels*> sets = {&pipe::baseline_kernels()};
    if (pipe::avx2_kernels())
        sets.push_back(pipe::avx2_kernels());
    constexpr std::uint32_t guard = 0xDEADBEEF;
    // Pitches count pixels, not bytes. They differ from each other so that swapping them shows,
    // and both exceed the longest row of 17.
    constexpr std::ptrdiff_t d_pitch = 23, s_pitch = 19;
    // The source has exactly the nine rows of the tallest case, while the target has three more to
    // catch writes below the rectangle.
    std::vector<std::uint32_t> src(std::size_t(s_pitch) * 9), target(std::size_t(d_pitch) * 12, guard);
    std::uint32_t seed = 5;
    for (std::uint32_t& p : src) {
        seed = seed * 1664525u + 1013904223u;
        // Runs of opaque, clear and partly clear pixels.
        const std::uint32_t kind = (seed >> 29) % 3;
        // The top three bits of the seed choose the kind: 0, 3 and 6 give opaque, 1, 4 and 7
        // clear, 2 and 5 keep the seed's own alpha. Clear pixels keep their colour, which the
        // premultiplied blend still adds.
        p = (kind == 0 ? 0xFF000000u : kind == 1 ? 0u : (seed & 0xFF000000u)) | (seed & 0x00FFFFFFu);
    }
    for (const pipe::kernels* k : sets) {
        SCOPED_TRACE(k->name);
        using row_kernel = void (*)(std::uint32_t*, const std::uint32_t*, std::size_t);
        using rect_kernel =
            void (*)(std::uint32_t*, std::ptrdiff_t, const std::uint32_t*, std::ptrdiff_t, std::size_t, std::size_t);
        const std::pair<rect_kernel, row_kernel> blends[] = {{k->blend_alpha_rows, k->blend_alpha},
                                                             {k->blend_premul_rows, k->blend_premul},
                                                             {k->blend_add_rows, k->blend_add}};
        for (const auto& [rect, row] : blends)
            for (std::size_t n : {0u, 1u, 3u, 4u, 7u, 8u, 9u, 16u, 17u})
                for (std::size_t rows : {1u, 2u, 5u, 9u}) {
                    // Both buffers start out identical, with a pattern in columns 1 to 20 of the
                    // first ten rows and guards elsewhere, so any later difference comes from the
                    // blends.
                    std::vector<std::uint32_t> dst = target, expect = target;
                    for (std::size_t r = 0; r < 10; ++r)
                        for (std::size_t x = 0; x < 20; ++x)
                            dst[r * d_pitch + 1 + x] = expect[r * d_pitch + 1 + x] = std::uint32_t(r * 977 + x * 131071);
                    rect(dst.data() + 1, d_pitch, src.data(), s_pitch, n, rows);
                    // The row kernels act as the reference here, as the tests above compare them
                    // with the scalar formulas. With n = 0 neither form may change anything.
                    for (std::size_t r = 0; r < rows; ++r)
                        row(expect.data() + 1 + r * d_pitch, src.data() + r * s_pitch, n);
                    // Comparing whole buffers checks the blended pixels, the padding between rows
                    // and the rows below in one step.
                    ASSERT_EQ(dst, expect) << n << " x " << rows;
                }
    }
}

} // namespace

} // namespace d3d9_pipeline_copy_test
