// Every filler member against the fill rules written out pixel by pixel, on
// random triangles, textures, tints and destinations.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/rasterizer/SoftwareRasterizer.h"
#include "support/framework/rasterizer/RasterTestUtil.h"

namespace filler_reference_test {

using raster_test::Canvas;
using namespace Kiln;

namespace {

// xorshift32: the same sequence on every run.
class Noise {
public:
    // The seed must not be 0: shifts and XORs of 0 give 0 again, and every value would be the
    // same.
    explicit Noise(std::uint32_t seed) : mState(seed) {}
    std::uint32_t Next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }
    // Gives 0 to n - 1; n must be above 0.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    // A value with alpha 0, 255 or between about a third of the time each.
    std::uint32_t Pixel()
    {
        const int pick = Below(3);
        // The last branch gives 1 to 254, so the two special alphas come from their own branches
        // alone.
        const std::uint32_t a = pick == 0 ? 0u : (pick == 1 ? 255u : 1 + Next() % 254);
        return (a << 24) | (Next() & 0x00FFFFFF);
    }
    // A 16.16 fixed-point value from lo up to, but not including, hi, which must be larger.
    // Fixed(-1, 10) runs from -65536 to 655359.
    std::int32_t Fixed(int lo, int hi) { return lo * 65536 + static_cast<std::int32_t>(Next() % ((hi - lo) * 65536u)); }

private:
    std::uint32_t mState;
};

// Pairs a filler with the index under which the reference knows the same rules. A wrong index
// would compare two different rules.
struct Member {
    const char* name;
    int index;
    TriangleFiller filler;
};

// The indices add up from the parts of the name: Linear 1, Tint 2, VColor 4, Alpha 8, Tex 16 and
// XRGB 32. So TexAlphaTintXRGB is 16 + 8 + 2 + 32 = 58.
const Member kMembers[] = {
    {"VColorARGB", 4, FillTriVColorARGB},
    {"VColorTintARGB", 6, FillTriVColorTintARGB},
    {"Tex", 16, FillTriTex},
    {"TexTintARGB", 18, FillTriTexTintARGB},
    {"TexVColorARGB", 20, FillTriTexVColorARGB},
    {"TexVColorTintARGB", 22, FillTriTexVColorTintARGB},
    {"TexAlphaARGB", 24, FillTriTexAlphaARGB},
    {"TexAlphaLinearARGB", 25, FillTriTexAlphaLinearARGB},
    {"TexAlphaTintARGB", 26, FillTriTexAlphaTintARGB},
    {"TexAlphaTintLinearARGB", 27, FillTriTexAlphaTintLinearARGB},
    {"TexAlphaVColorARGB", 28, FillTriTexAlphaVColorARGB},
    {"TexAlphaVColorLinearARGB", 29, FillTriTexAlphaVColorLinearARGB},
    {"TexAlphaVColorTintARGB", 30, FillTriTexAlphaVColorTintARGB},
    {"TexAlphaVColorTintLinearARGB", 31, FillTriTexAlphaVColorTintLinearARGB},
    {"VColorXRGB", 36, FillTriVColorXRGB},
    {"VColorTintXRGB", 38, FillTriVColorTintXRGB},
    {"TexTintXRGB", 50, FillTriTexTintXRGB},
    {"TexVColorXRGB", 52, FillTriTexVColorXRGB},
    {"TexVColorTintXRGB", 54, FillTriTexVColorTintXRGB},
    {"TexAlphaXRGB", 56, FillTriTexAlphaXRGB},
    {"TexAlphaLinearXRGB", 57, FillTriTexAlphaLinearXRGB},
    {"TexAlphaTintXRGB", 58, FillTriTexAlphaTintXRGB},
    {"TexAlphaTintLinearXRGB", 59, FillTriTexAlphaTintLinearXRGB},
    {"TexAlphaVColorXRGB", 60, FillTriTexAlphaVColorXRGB},
    {"TexAlphaVColorLinearXRGB", 61, FillTriTexAlphaVColorLinearXRGB},
    {"TexAlphaVColorTintXRGB", 62, FillTriTexAlphaVColorTintXRGB},
    {"TexAlphaVColorTintLinearXRGB", 63, FillTriTexAlphaVColorTintLinearXRGB},
};

} // namespace

TEST(FillerReference, EveryMemberFollowsTheRulesPixelForPixel)
{
    constexpr int kWidth = 96, kHeight = 64;
    for (const Member& member : kMembers) {
        // The seed depends on the member's index alone, so adding or moving rows in the table
        // leaves the other members' triangles as they were. The small products cannot cancel the
        // high bits, so it is never 0.
        Noise noise(0x9E3779B9u ^ static_cast<std::uint32_t>(member.index * 7919));
        for (int round = 0; round < 90; ++round) {
            const int tw = 1 + noise.Below(9), th = 1 + noise.Below(7);
            std::vector<std::uint32_t> texels(static_cast<std::size_t>(tw) * th);
            const bool opaqueTexture = noise.Below(2) == 0;
            for (std::uint32_t& t : texels)
                t = opaqueTexture ? (noise.Next() | 0xFF000000u) : noise.Pixel();
            const TriFillTexture texture{texels.data(), tw, tw * th};
            // Values in braces are evaluated from left to right, so the sequence is the same with
            // every compiler. As function arguments they could be drawn in another order.
            const TriFillTint tint{noise.Below(4) == 0 ? 255 : noise.Below(256), noise.Below(256), noise.Below(256),
                                   noise.Below(256)};
            TriFillVertex tri[3];
            for (TriFillVertex& v : tri) {
                // x reaches up to 8 pixels past either side, and is halved in two rounds of three.
                // y stays within the canvas: the filler is given the pixels and the pitch, but no
                // height.
                v.x = noise.Fixed(-8, kWidth + 8) / (round % 3 == 0 ? 1 : 2);
                v.y = noise.Fixed(0, kHeight);
                const std::uint32_t c = noise.Pixel();
                // Channels are 16.16 fixed point as well: 255 becomes 16711680, which fits a
                // signed 32-bit value.
                v.alpha = static_cast<std::int32_t>((c >> 24) << 16);
                v.red = static_cast<std::int32_t>(((c >> 16) & 0xFF) << 16);
                v.green = static_cast<std::int32_t>(((c >> 8) & 0xFF) << 16);
                v.blue = static_cast<std::int32_t>((c & 0xFF) << 16);
                // Coordinates a little past the texture on every side, or
                // every fourth round within it.
                const bool within = round % 4 == 3;
                v.u = within ? static_cast<std::int32_t>(noise.Next() % (tw * 65536u)) : noise.Fixed(-1, tw + 1);
                v.v = within ? static_cast<std::int32_t>(noise.Next() % (th * 65536u)) : noise.Fixed(-1, th + 1);
            }
            // Destinations of mixed alpha, opaque, or transparent.
            Canvas ours(kWidth, kHeight), theirs(kWidth, kHeight);
            // Each kind lasts two rounds: 0 and 1 are mixed, 2 and 3 opaque, 4 and 5 transparent,
            // then it starts again.
            const int kind = (round / 2) % 3;
            for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
                const std::uint32_t p = kind == 0   ? noise.Pixel()
                                        : kind == 1 ? (noise.Next() | 0xFF000000u)
                                                    : (noise.Next() & 0x00FFFFFFu);
                // Both canvases start out equal, so a pixel that neither filler touches compares
                // equal and a stray write by one of them shows.
                ours.pixels[i] = theirs.pixels[i] = p;
            }

            member.filler(tri, ours.bits(), ours.pitch, &texture, &tint);
            raster_test::ref::Fill(member.index, tri, theirs, &texture, tint);
            // The whole canvas is compared, not just the triangle. The first difference ends the
            // test, later members included, and index 200 is reported as 8,2.
            for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
                ASSERT_EQ(ours.pixels[i], theirs.pixels[i])
                    << member.name << " round " << round << " at " << i % kWidth << "," << i / kWidth;
            }
        }
    }
}

} // namespace filler_reference_test
