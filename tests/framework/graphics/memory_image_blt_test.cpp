/*
 * Checks blits between memory images against a plain per-pixel reference and against values worked
 * out by hand. The randomised tests fill Pictures from seeded noise, build images from them, run
 * ReferenceBlit on the destination Picture and the real blit on the destination image, then
 * compare the whole buffers. ReferenceBlit handles position, clipping and mirroring and takes the
 * colour arithmetic as a callback: the fast or composite rule for draw mode 0, the additive rule
 * for mode 1. It overwrites the Picture in place, so the destination image has to be built first.
 * The rounding in the rules is part of what is compared, down to the last bit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/GraphicsTestUtil.h"

namespace memory_image_blt_test {

using graphics_test::MakeFilled;
using graphics_test::MakeImage;
using graphics_test::Noise;
using graphics_test::PixelAt;
using graphics_test::Pixels;
using Kiln::Color;
using Kiln::IntRect;
using Kiln::MemoryImage;

namespace {

// The blit rules written out pixel by pixel, as plainly as possible, to
// check the optimised paths against. Source rectangles lie inside the source.
struct Picture {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
    // Pixels are stored row by row as 0xAARRGGBB. There is no range check, so callers must clip
    // first, as ReferenceBlit does for the destination.
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Takes one channel out of a pixel: shift 16 is red, 8 green, 0 blue.
std::uint32_t Ch(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// Blends s over d when the destination may have alpha of its own. The effective source alpha a
// gives the result alpha A, and w is the source's share of the result out of 256. The three
// branches round differently, so they cannot be merged without changing results.
std::uint32_t ReferenceComposite(std::uint32_t d, std::uint32_t s, const Color& c)
{
    const std::uint32_t ca = c.mAlpha, cr = c.mRed, cg = c.mGreen, cb = c.mBlue;
    // White skips the colour multiplication altogether. Multiplying by 255 and shifting by 8 would
    // darken a full channel: 255 x 255 >> 8 = 254.
    const bool white = c == Color::White;
    // A source alpha of 128 under a colour alpha of 128 gives 128 x 128 / 255 = 64.
    const std::uint32_t a = white ? s >> 24 : (s >> 24) * ca / 255;
    // Besides leaving d as it is, this return protects the division by A below: A is 0 only when
    // both alphas are 0.
    if (a == 0)
        return d;
    const std::uint32_t da = d >> 24;
    const std::uint32_t A = da + (255 - da) * a / 255;
    const std::uint32_t w = a * 255 / A;
    // Red and blue share one word with 8 free bits above each, enough for a product with a weight
    // of up to 256.
    const std::uint32_t RBd = d & 0x00FF00FF, Gd = d & 0xFF00, RBs = s & 0x00FF00FF, Gs = s & 0xFF00;
    // The mask comes after the sum, so the fractions of red and green still add up and can carry,
    // while the shift has already dropped those of blue. With d = s = 1 in a channel and w = 128,
    // red gets 0.5 + 0.5 = 1 but blue gets 0 + 0 = 0.
    if (white)
        return ((((RBd * (256 - w)) >> 8) + ((RBs * w) >> 8)) & 0x00FF00FF) |
               ((((Gd * (256 - w)) >> 8) + ((Gs * w) >> 8)) & 0xFF00) | (A << 24);
    // A grey colour has one factor k for the three channels. Red and blue are scaled by k and cut
    // to 8 bits before w is applied, whereas green takes w and k in one product and a single shift
    // by 16, so the two can round apart.
    if (cr == cg && cg == cb) {
        const std::uint32_t k = cr;
        const std::uint32_t RB2 = ((RBs * k) >> 8) & 0x00FF00FF;
        return ((((RBd * (256 - w)) >> 8) + ((RB2 * w) >> 8)) & 0x00FF00FF) |
               ((((Gd * (256 - w)) >> 8) + ((Gs * w * k) >> 16)) & 0xFF00) | (A << 24);
    }
    // Red is shifted between its two multiplications because 0xFF0000 x 255 x 255 would overflow
    // 32 bits. Green and blue sit lower in the word and have room for both factors at once.
    const std::uint32_t red =
        ((((((s & 0x00FF0000) * w) >> 8) * cr) >> 8) + (((d & 0x00FF0000) * (256 - w)) >> 8)) & 0x00FF0000;
    const std::uint32_t green = ((((s & 0xFF00) * w * cg) >> 16) + (((d & 0xFF00) * (256 - w)) >> 8)) & 0xFF00;
    const std::uint32_t blue = (((Ch(s, 0) * w * cb) >> 16) + ((Ch(d, 0) * (256 - w)) >> 8)) & 0xFF;
    return red | green | blue | (A << 24);
}

// The rule for a white blit onto an opaque destination: the source alpha is itself the weight and
// the result is opaque.
std::uint32_t ReferenceFast(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t a = s >> 24;
    // An opaque source pixel is copied exactly, where the composite rule would turn 255 into 254.
    if (a == 255)
        return s;
    if (a == 0)
        return d;
    return ((((((d & 0x00FF00FF) * (256 - a)) >> 8) + (((s & 0x00FF00FF) * a) >> 8)) & 0x00FF00FF) |
            (((((d & 0xFF00) * (256 - a)) >> 8) + (((s & 0xFF00) * a) >> 8)) & 0xFF00) | 0xFF000000);
}

// Adds the source to the destination with saturation and keeps the destination's alpha. The
// translucent argument stands for the source image's flag and not for the pixel: without it the
// source alpha is ignored, even when it is 0.
std::uint32_t ReferenceAdd(std::uint32_t d, std::uint32_t s, const Color& c, bool translucent)
{
    auto T = [](std::uint32_t i) { return std::min<std::uint32_t>(i, 255); };
    const std::uint32_t sa = s >> 24;
    std::uint32_t r, g, b;
    if (c == Color::White) {
        if (translucent) {
            r = T(Ch(d, 16) + ((Ch(s, 16) * sa) >> 8));
            g = T(Ch(d, 8) + ((Ch(s, 8) * sa) >> 8));
            b = T(Ch(d, 0) + ((Ch(s, 0) * sa) >> 8));
        } else {
            r = T(Ch(d, 16) + Ch(s, 16));
            g = T(Ch(d, 8) + Ch(s, 8));
            b = T(Ch(d, 0) + Ch(s, 0));
        }
    } else {
        // The colour's alpha is folded into its channels. Color(12, 200, 77, 31) gives the factors
        // 31 x 12 / 255 = 1, 31 x 200 / 255 = 24 and 31 x 77 / 255 = 9.
        const std::uint32_t fR = c.mAlpha * c.mRed / 255, fG = c.mAlpha * c.mGreen / 255, fB = c.mAlpha * c.mBlue / 255;
        if (translucent) {
            r = T(Ch(d, 16) + ((Ch(s, 16) * fR * sa) >> 16));
            g = T(Ch(d, 8) + ((Ch(s, 8) * fG * sa) >> 16));
            // Blue is shifted after each multiplication, unlike red and green. For source 200,
            // factor 9 and alpha 255 the single shift gives 459000 >> 16 = 7, but the two steps
            // give 1800 >> 8 = 7 and then 1785 >> 8 = 6.
            b = T(Ch(d, 0) + ((((Ch(s, 0) * fB) >> 8) * sa) >> 8));
        } else {
            r = T(Ch(d, 16) + ((Ch(s, 16) * fR) >> 8));
            g = T(Ch(d, 8) + ((Ch(s, 8) * fG) >> 8));
            b = T(Ch(d, 0) + ((Ch(s, 0) * fB) >> 8));
        }
    }
    return (d & 0xFF000000) | (r << 16) | (g << 8) | b;
}

// Applies a blit to dest per the rules: destination pixels inside the image
// whose source pixel the (in-source) rectangle maps to them.
template <class PixelRule>
void ReferenceBlit(Picture& dest, Picture& src, int x, int y, const IntRect& sr, bool mirror, PixelRule rule)
{
    for (int j = 0; j < sr.height; ++j) {
        for (int i = 0; i < sr.width; ++i) {
            // Clipping skips destination pixels without moving the mapping, so a cut on the left
            // still shows the source columns that belong to the remaining places.
            const int dx = x + i, dy = y + j;
            if (dx < 0 || dy < 0 || dx >= dest.width || dy >= dest.height)
                continue;
            // Mirroring happens within the source rectangle, not the whole source. With sr.x = 2
            // and width 12, i = 0 reads column 13 and i = 11 reads column 2.
            const int sx = mirror ? sr.x + sr.width - 1 - i : sr.x + i;
            dest.at(dx, dy) = rule(dest.at(dx, dy), src.at(sx, sr.y + j));
        }
    }
}

// With colours above 0, pixels are drawn from that many random entries, which bounds the number of
// distinct colours for BuildPalette. With 0, about three pixels in four take over the alpha of the
// pixel before them.
Picture RandomPicture(Noise& noise, int width, int height, bool opaque, int colours = 0)
{
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < colours; ++i)
        palette.push_back(noise.MixedAlphaPixel());
    Picture p{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (auto& px : p.pixels) {
        // Runs of equal alpha class, so the fast method copies and skips.
        const bool repeat = (noise.Next() % 4) != 0 && &px != p.pixels.data();
        // Palette pictures skip this branch, since a fresh random colour would not be one of the
        // entries. The first pixel has no predecessor and is excluded above.
        if (repeat && colours == 0)
            px = ((&px)[-1] & 0xFF000000u) | (noise.Next() & 0x00FFFFFF);
        else
            px = colours ? palette[noise.Next() % palette.size()] : noise.MixedAlphaPixel();
        // Applied last, so it overrides whatever alpha was chosen and the whole picture is opaque.
        if (opaque)
            px |= 0xFF000000u;
    }
    return p;
}

// Chosen by branch: pure white, grey with scaled alpha, grey, a near-grey that differs by 1 in
// blue and so takes the per-channel branch, a general colour, and alpha 0.
const Color kColours[] = {
    Color::White,           Color(255, 255, 255, 128), Color(100, 100, 100, 255), Color(100, 100, 101, 255),
    Color(12, 200, 77, 31), Color(0, 0, 0, 0)};

// Where a blit lands in the destination and which part of the source it reads.
struct Placement {
    int x, y;
    IntRect src;
};
// For a 16 x 12 source and a 20 x 14 destination: a blit that just fits (3 + 16 = 19, 2 + 12 =
// 14), one cut at the left and top, one cut at the right and bottom, one wholly outside (-20 + 16
// = -4), a single pixel, and a low strip cut at the right.
const Placement kPlacements[] = {{3, 2, IntRect(0, 0, 16, 12)},  {-5, -3, IntRect(2, 1, 12, 9)},
                                 {10, 7, IntRect(1, 2, 14, 10)}, {-20, 0, IntRect(0, 0, 16, 12)},
                                 {0, 0, IntRect(4, 4, 1, 1)},    {6, 5, IntRect(0, 3, 16, 2)}};

} // namespace

TEST(MemoryImageBlt, NormalBlitsMatchTheRulesOnEveryPath)
{
    // The seed is fixed, so a failure repeats. Adding or reordering random draws changes the
    // pictures of the later cases.
    Noise noise(2024);
    for (bool opaqueDest : {true, false}) {
        for (bool palettised : {false, true}) {
            for (const Color& colour : kColours) {
                for (const Placement& p : kPlacements) {
                    for (bool mirror : {false, true}) {
                        Picture src = RandomPicture(noise, 16, 12, false, palettised ? 40 : 0);
                        Picture dest = RandomPicture(noise, 20, 14, opaqueDest);
                        auto srcImage = MakeImage(src.width, src.height, src.pixels);
                        if (palettised) {
                            ASSERT_TRUE(srcImage->BuildPalette());
                        }
                        // Built before ReferenceBlit turns dest from the input into the expected
                        // result.
                        auto destImage = MakeImage(dest.width, dest.height, dest.pixels);
                        // The destination must be opaque and the colour exactly white for the fast
                        // rule. White with alpha 128 already needs the composite rule.
                        const bool fast = opaqueDest && colour == Color::White;
                        ReferenceBlit(dest, src, p.x, p.y, p.src, mirror, [&](std::uint32_t d, std::uint32_t s) {
                            return fast ? ReferenceFast(d, s) : ReferenceComposite(d, s, colour);
                        });
                        if (mirror)
                            destImage->BltImageMirror(srcImage.get(), p.x, p.y, p.src, colour, 0);
                        else
                            destImage->BltImage(srcImage.get(), p.x, p.y, p.src, colour, 0);
                        ASSERT_EQ(Pixels(*destImage), dest.pixels)
                            << "opaque " << opaqueDest << " palette " << palettised << " colour " << colour.mRed << ","
                            << colour.mGreen << "," << colour.mBlue << "," << colour.mAlpha << " at " << p.x << "," << p.y
                            << " mirror " << mirror;
                    }
                }
            }
        }
    }
}

TEST(MemoryImageBlt, AdditiveBlitsMatchTheRules)
{
    Noise noise(77);
    for (bool translucentSource : {false, true}) {
        for (bool palettised : {false, true}) {
            for (const Color& colour : kColours) {
                for (const Placement& p : kPlacements) {
                    for (bool mirror : {false, true}) {
                        Picture src = RandomPicture(noise, 16, 12, false, palettised ? 30 : 0);
                        // The destination has mixed alphas because the additive rule has to leave
                        // them alone.
                        Picture dest = RandomPicture(noise, 20, 14, false);
                        auto srcImage = MakeImage(src.width, src.height, src.pixels, false);
                        // The source flag decides, whatever the pixels.
                        srcImage->ForceAlphaFlags(true, translucentSource);
                        if (palettised) {
                            ASSERT_TRUE(srcImage->BuildPalette());
                        }
                        auto destImage = MakeImage(dest.width, dest.height, dest.pixels);
                        // Expects the rule picked by the forced flag, so a source with translucent
                        // pixels is also added at full strength when the flag is false.
                        ReferenceBlit(dest, src, p.x, p.y, p.src, mirror, [&](std::uint32_t d, std::uint32_t s) {
                            return ReferenceAdd(d, s, colour, translucentSource);
                        });
                        if (mirror)
                            destImage->BltImageMirror(srcImage.get(), p.x, p.y, p.src, colour, 1);
                        else
                            destImage->BltImage(srcImage.get(), p.x, p.y, p.src, colour, 1);
                        ASSERT_EQ(Pixels(*destImage), dest.pixels)
                            << "translucent " << translucentSource << " palette " << palettised << " at " << p.x << ","
                            << p.y << " mirror " << mirror;
                    }
                }
            }
        }
    }
}

TEST(MemoryImageBlt, FastMethodCopiesSkipsAndBlends)
{
    auto dest = MakeFilled(3, 1, 0xFF000000u);
    // Both flags must be clear, or the blit would take the composite method and the copied pixel
    // below would not stay exact.
    ASSERT_FALSE(dest->HasTransparentPixels());
    ASSERT_FALSE(dest->HasTranslucentPixels());
    auto src = MakeImage(3, 1, {0x00FFFFFFu, 0x80FFFFFFu, 0xFF123456u});
    dest->BltImage(src.get(), 0, 0, IntRect(0, 0, 3, 1), Color::White, 0);
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFF000000u);
    // 255 x 128 >> 8 in each channel, opaque.
    EXPECT_EQ(PixelAt(*dest, 1, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(PixelAt(*dest, 2, 0), 0xFF123456u);
}

TEST(MemoryImageBlt, CompositeMethodWhenTheDestinationHasAlpha)
{
    // A transparent pixel elsewhere sets the flag: an opaque white source
    // over opaque black gives 254 (w = 255).
    auto dest = MakeImage(2, 1, {0xFF000000u, 0x00000000u});
    ASSERT_TRUE(dest->HasTransparentPixels());
    auto src = MakeImage(2, 1, {0xFFFFFFFFu, 0x80FFFFFFu});
    dest->BltImage(src.get(), 0, 0, IntRect(0, 0, 2, 1), Color::White, 0);
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFFFEFEFEu);
    // Alpha 128 over alpha 0: A = 128, w = 255.
    EXPECT_EQ(PixelAt(*dest, 1, 0), 0x80FEFEFEu);
}

TEST(MemoryImageBlt, WhiteCompositeOverOpaqueStretchesFollowsTheRule)
{
    // An opaque destination whose transparent flag is set takes the
    // composite method even where four pixels in a row are opaque.
    Noise noise(404);
    for (bool mirror : {false, true}) {
        Picture src = RandomPicture(noise, 23, 5, false);
        Picture dest = RandomPicture(noise, 27, 6, true);
        // Lies outside the blit, which covers columns 2 to 24, so it sets the flag without being
        // drawn on. It has to be set before the image is made from the pixels.
        dest.at(26, 5) = 0x00000000u;
        auto srcImage = MakeImage(src.width, src.height, src.pixels);
        auto destImage = MakeImage(dest.width, dest.height, dest.pixels);
        ASSERT_TRUE(destImage->HasTransparentPixels());
        // A width of 23 is no multiple of four, so three pixels of a row are left over after
        // groups of four.
        const IntRect rect(0, 0, 23, 5);
        ReferenceBlit(dest, src, 2, 1, rect, mirror,
                      [](std::uint32_t d, std::uint32_t s) { return ReferenceComposite(d, s, Color::White); });
        if (mirror)
            destImage->BltImageMirror(srcImage.get(), 2, 1, rect, Color::White, 0);
        else
            destImage->BltImage(srcImage.get(), 2, 1, rect, Color::White, 0);
        EXPECT_EQ(Pixels(*destImage), dest.pixels) << "mirror " << mirror;
    }
}

TEST(MemoryImageBlt, ColourAlphaZeroChangesNothingButMarks)
{
    auto dest = MakeFilled(2, 2, 0x80102030u);
    auto src = MakeFilled(2, 2, 0xFFFFFFFFu);
    const int before = dest->GetChangeCount();
    dest->BltImage(src.get(), 0, 0, IntRect(0, 0, 2, 2), Color(255, 255, 255, 0), 0);
    EXPECT_EQ(Pixels(*dest), std::vector<std::uint32_t>(4, 0x80102030u));
    // A blit that lands on the image counts as a change even if no pixel differs. Contrast the
    // refused blits in OtherDrawModesAndSourcesDrawNothing, which leave the count alone.
    EXPECT_EQ(dest->GetChangeCount(), before + 1);
}

TEST(MemoryImageBlt, AdditiveWhiteAddsTransparentPixelsWhenTheSourceFlagIsClear)
{
    auto dest = MakeFilled(2, 1, 0x40F01010u);
    auto src = MakeImage(2, 1, {0x00202020u, 0xFF303030u}, false);
    src->ForceAlphaFlags(true, false);
    dest->BltImage(src.get(), 0, 0, IntRect(0, 0, 2, 1), Color::White, 1);
    // Red 0xF0 + 0x20 saturates at 0xFF, green and blue are 0x10 + 0x20 = 0x30, and the
    // destination alpha 0x40 stays.
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0x40FF3030u);
    EXPECT_EQ(PixelAt(*dest, 1, 0), 0x40FF4040u);
}

TEST(MemoryImageBlt, MirroredBlitClippedOnTheLeft)
{
    std::vector<std::uint32_t> row(8);
    for (std::uint32_t i = 0; i < 8; ++i)
        row[i] = 0xFF000000u | i;
    auto src = MakeImage(8, 1, row);
    auto dest = MakeFilled(10, 1, 0xFFFFFFFFu);
    // x = -3: k = 3 columns cut; column 0 shows source column 8 - 1 - 3.
    dest->BltImageMirror(src.get(), -3, 0, IntRect(0, 0, 8, 1), Color::White, 0);
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFF000004u);
    // Column 4 is i = 7, the last of the rectangle, and shows source column 8 - 1 - 7 = 0. Column
    // 5 lies past it and keeps its background.
    EXPECT_EQ(PixelAt(*dest, 4, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(*dest, 5, 0), 0xFFFFFFFFu);
}

TEST(MemoryImageBlt, OtherDrawModesAndSourcesDrawNothing)
{
    auto dest = MakeFilled(2, 2, 0u);
    auto src = MakeFilled(2, 2, 0xFFFFFFFFu);
    const int before = dest->GetChangeCount();
    dest->BltImage(src.get(), 0, 0, IntRect(0, 0, 2, 2), Color::White, 2);
    dest->BltImageMirror(src.get(), 0, 0, IntRect(0, 0, 2, 2), Color::White, -1);
    Kiln::Image plain;
    dest->BltImage(&plain, 0, 0, IntRect(0, 0, 2, 2), Color::White, 0);
    dest->BltImage(nullptr, 0, 0, IntRect(0, 0, 2, 2), Color::White, 0);
    // Mode and source are valid here, but the rectangle misses the 2 x 2 destination, and that
    // must not count as a change either.
    dest->BltImage(src.get(), 5, 5, IntRect(0, 0, 2, 2), Color::White, 1);
    EXPECT_EQ(Pixels(*dest), std::vector<std::uint32_t>(4, 0u));
    EXPECT_EQ(dest->GetChangeCount(), before);
}

TEST(MemoryImageBlt, SourceRectanglesAreCutToTheSource)
{
    std::vector<std::uint32_t> row = {0xFF000001u, 0xFF000002u, 0xFF000003u};
    auto src = MakeImage(3, 1, row);
    // On a black destination, copying and adding give the same values, so one set of expectations
    // serves both modes.
    for (int mode : {0, 1}) {
        auto dest = MakeFilled(8, 2, 0xFF000000u);
        // Two columns before the source and three after it are not read.
        dest->BltImage(src.get(), 1, 0, IntRect(-2, 0, 8, 4), Color::White, mode);
        // Source column 0 is i = 2 and lands on 1 + 2 = 3, so the three source pixels fill columns
        // 3 to 5. The height 4 is cut to the single source row.
        EXPECT_EQ(PixelAt(*dest, 2, 0), 0xFF000000u) << mode;
        EXPECT_EQ(PixelAt(*dest, 3, 0), 0xFF000001u) << mode;
        EXPECT_EQ(PixelAt(*dest, 5, 0), 0xFF000003u) << mode;
        EXPECT_EQ(PixelAt(*dest, 6, 0), 0xFF000000u) << mode;
        EXPECT_EQ(PixelAt(*dest, 3, 1), 0xFF000000u) << mode;

        // Mirrored, destination column x + i still shows source column
        // sx + sw - 1 - i.
        auto mirrored = MakeFilled(8, 1, 0xFF000000u);
        mirrored->BltImageMirror(src.get(), 0, 0, IntRect(-2, 0, 6, 1), Color::White, mode);
        // Column i shows source column -2 + 6 - 1 - i = 3 - i: i = 0 asks for column 3, which does
        // not exist, i = 1 shows column 2 and i = 3 shows column 0.
        EXPECT_EQ(PixelAt(*mirrored, 0, 0), 0xFF000000u) << mode;
        EXPECT_EQ(PixelAt(*mirrored, 1, 0), 0xFF000003u) << mode;
        EXPECT_EQ(PixelAt(*mirrored, 3, 0), 0xFF000001u) << mode;
        EXPECT_EQ(PixelAt(*mirrored, 4, 0), 0xFF000000u) << mode;
    }
    auto dest = MakeFilled(4, 4, 0u);
    const int before = dest->GetChangeCount();
    // Adding position and size here would overflow an int, so clipping must not rely on that sum.
    // Nothing is drawn and no change is marked.
    dest->BltImage(src.get(), 0, 0, IntRect(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX), Color::White, 0);
    dest->BltImage(src.get(), INT32_MAX, 0, IntRect(INT32_MIN, 0, INT32_MAX, 1), Color::White, 1);
    EXPECT_EQ(dest->GetChangeCount(), before);
}

TEST(MemoryImageBlt, AdditiveBlocksAreCutToTheDestination)
{
    auto dest = MakeFilled(3, 3, 0xFF101010u);
    auto src = MakeFilled(4, 4, 0xFF010101u);
    // The block covers columns 1 to 4 and rows -2 to 1, which leaves columns 1 and 2 of rows 0 and
    // 1 inside the destination.
    dest->BltImage(src.get(), 1, -2, IntRect(0, 0, 4, 4), Color::White, 1);
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFF101010u);
    EXPECT_EQ(PixelAt(*dest, 1, 0), 0xFF111111u);
    EXPECT_EQ(PixelAt(*dest, 2, 1), 0xFF111111u);
    EXPECT_EQ(PixelAt(*dest, 2, 2), 0xFF101010u);
}

TEST(MemoryImageBlt, AtlasSourcesReadTheirParentWithinTheSubImage)
{
    std::vector<std::uint32_t> pixels(16);
    for (std::uint32_t i = 0; i < 16; ++i)
        pixels[i] = 0xFF000000u | i;
    // The link takes shared ownership of its parent, so the unique pointer is released into a
    // shared one.
    std::shared_ptr<Kiln::Image> atlas(MakeImage(4, 4, pixels).release());
    MemoryImage link(nullptr);
    link.SetLink(atlas, IntRect(1, 1, 2, 2));

    auto dest = MakeFilled(4, 4, 0xFF0000FFu);
    // The rectangle reaches past the link: only its 2 x 2 pixels are drawn.
    dest->BltImage(&link, 0, 0, IntRect(0, 0, 4, 4), Color::White, 0);
    // Parent pixels are numbered y x 4 + x. The link starts at (1, 1), so its corner is number 5
    // and its pixel (1, 1) is parent (2, 2), number 10.
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFF000005u);
    EXPECT_EQ(PixelAt(*dest, 1, 1), 0xFF00000Au);
    EXPECT_EQ(PixelAt(*dest, 2, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(*dest, 0, 2), 0xFF0000FFu);
    // Drawing from a link must read the parent's pixels and not build a copy in the link.
    EXPECT_FALSE(link.HasBits());

    auto mirrored = MakeFilled(4, 1, 0xFF0000FFu);
    mirrored->BltImageMirror(&link, 0, 0, IntRect(0, 0, 2, 1), Color::White, 1);
    EXPECT_EQ(PixelAt(*mirrored, 0, 0), 0xFF0000FFu | 6u);
    EXPECT_EQ(PixelAt(*mirrored, 1, 0), 0xFF0000FFu | 5u);
}

TEST(MemoryImageBlt, PalettisedSourcesDrawLikeTheirPixels)
{
    Noise noise(5);
    std::vector<std::uint32_t> colours = {0x00000000u, 0x80FF0000u, 0xFF00FF00u, 0x40FFFFFFu};
    std::vector<std::uint32_t> pixels(64);
    for (auto& p : pixels)
        p = colours[noise.Next() % colours.size()];
    auto plain = MakeImage(8, 8, pixels);
    auto indexed = MakeImage(8, 8, pixels);
    ASSERT_TRUE(indexed->BuildPalette());
    for (int mode : {0, 1}) {
        auto a = MakeFilled(8, 8, 0xFF336699u);
        auto b = MakeFilled(8, 8, 0xFF336699u);
        // A tinted, partly transparent colour makes the blit do arithmetic on the palette's
        // colours instead of a plain copy. The offset (1, 1) also cuts off the last row and
        // column.
        a->BltImage(plain.get(), 1, 1, IntRect(0, 0, 8, 8), Color(200, 150, 100, 200), mode);
        b->BltImage(indexed.get(), 1, 1, IntRect(0, 0, 8, 8), Color(200, 150, 100, 200), mode);
        EXPECT_EQ(Pixels(*a), Pixels(*b)) << mode;
    }
    // Drawing must read through the palette and leave the image without unpacked pixels.
    EXPECT_FALSE(indexed->HasBits());
}

} // namespace memory_image_blt_test
