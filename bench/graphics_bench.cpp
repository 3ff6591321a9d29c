// Memory image blits and fills on 1024 x 768 32-bit images, each against
// pixman doing the matching operation in the same run (see pixman_support.h
// for what is reported). pixman works on premultiplied pixels and our rules
// are not premultiplied, so the results are not compared, only the times.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "pixman_support.h"

namespace {

using bench::run_against_pixman;
using bench::scramble;

// Builds pseudo-random but repeatable pixel buffers, wraps them once as a Kiln::MemoryImage and
// once as a pixman image, and hands a pair of callbacks to run_against_pixman, one for each
// library. Blends share one helper that varies the tint and the destination's alpha flags, while
// the add and the two fills set up their own buffers. Each side draws into its own destination, so
// neither disturbs the other's pixels. Setup happens before the callbacks run, and pixman's solid
// colours are released after them.
constexpr int width = 1024;
constexpr int height = 768;
constexpr std::int64_t pixel_count = std::int64_t(width) * height;

// A sprite-like source: runs of transparent, opaque and translucent pixels.
std::vector<std::uint32_t> sprite_pixels()
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    std::uint32_t alpha = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // A new kind of run is drawn every 37 pixels, and index 0 always draws one, so the initial
        // alpha is never used. Neighbouring runs may draw the same kind and merge into a longer
        // one.
        if (i % 37 == 0) {
            const std::uint32_t pick = scramble(static_cast<std::uint32_t>(i)) % 3;
            alpha = pick == 0 ? 0 : (pick == 1 ? 255 : 0x80);
        }
        // Here 0x80 is only a marker for a translucent run: each pixel in it gets its own alpha
        // from 1 to 254, never 0 or 255, which would belong to the other two kinds. The + 7 takes
        // the alpha from a different scramble input than the colour below.
        const std::uint32_t a = alpha == 0x80 ? 1 + scramble(static_cast<std::uint32_t>(i) + 7) % 254 : alpha;
        pixels[i] = (a << 24) | (scramble(static_cast<std::uint32_t>(i)) & 0x00FFFFFF);
    }
    return pixels;
}

// The same pixels premultiplied, as pixman's a8r8g8b8 wants them.
std::vector<std::uint32_t> premultiplied(const std::vector<std::uint32_t>& pixels)
{
    std::vector<std::uint32_t> out(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t p = pixels[i], a = p >> 24;
        // Integer division rounds down: a channel of 200 at alpha 128 becomes 25600 / 255 = 100.
        // Alpha 0 clears the colour and alpha 255 leaves it unchanged.
        const std::uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
        out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return out;
}

// A pixman image over a whole width x height buffer of a8r8g8b8 pixels.
struct PixmanImage : bench::PixmanImage {
    // The pixels are passed by pointer with a row stride in bytes, so the vector must outlive the
    // image and must not be resized while it is in use. Callers therefore declare the vector
    // first. The non-const reference also keeps a temporary from being passed.
    explicit PixmanImage(std::vector<std::uint32_t>& pixels)
        : bench::PixmanImage(PIXMAN_a8r8g8b8, width, height, pixels.data(), width * 4)
    {
    }
};

std::unique_ptr<Kiln::MemoryImage> make_image(const std::vector<std::uint32_t>& pixels)
{
    auto image = std::make_unique<Kiln::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), width, height, true);
    return image;
}

// Source over an opaque destination; destAlphaFlags forces the composite
// method by marking the destination as having translucent pixels.
void blend_against_pixman(benchmark::State& state, const Kiln::Color& colour, bool destAlphaFlags)
{
    const std::vector<std::uint32_t> src = sprite_pixels();
    const std::vector<std::uint32_t> opaque(static_cast<std::size_t>(width) * height, 0xFF336699u);
    auto source = make_image(src);
    auto dest = make_image(opaque);
    if (destAlphaFlags)
        dest->ForceAlphaFlags(false, true);
    // The result is dropped; calling it here keeps the cost of this call out of the measured
    // callbacks.
    source->GetAlphaRuns();

    std::vector<std::uint32_t> theirSrc = premultiplied(src), theirDest = opaque;
    PixmanImage s(theirSrc), d(theirDest);
    pixman_image_t* mask = nullptr;
    // White would multiply by one, so pixman gets no mask and is spared work that has no effect.
    if (colour != Kiln::Color::White) {
        // Multiplying by 257 stretches 8 bits to pixman's 16 exactly: 255 becomes 65535 and 200
        // becomes 51400.
        const pixman_color_t c{
            static_cast<std::uint16_t>(colour.mRed * 257), static_cast<std::uint16_t>(colour.mGreen * 257),
            static_cast<std::uint16_t>(colour.mBlue * 257), static_cast<std::uint16_t>(colour.mAlpha * 257)};
        mask = pixman_image_create_solid_fill(&c);
        // With component alpha each mask channel scales its own source channel; without it pixman
        // would use the mask's alpha alone and the tint would be lost.
        pixman_image_set_component_alpha(mask, 1);
    }
    // Neither callback restores its destination, so repeated calls blend over the earlier result.
    run_against_pixman(
        state, pixel_count, [&] { dest->BltImage(source.get(), 0, 0, Kiln::IntRect(0, 0, width, height), colour, 0); },
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, s.handle, mask, d.handle, 0, 0, 0, 0, 0, 0, width, height); });
    if (mask)
        pixman_image_unref(mask);
}

void BM_BlendRectOpaqueDest(benchmark::State& state) { blend_against_pixman(state, Kiln::Color::White, false); }
BENCHMARK(BM_BlendRectOpaqueDest)->Unit(benchmark::kMicrosecond);

// The destination pixels are the same opaque ones as in the benchmark above; only the flag
// differs, so the two times compare the methods on equal data.
void BM_BlendRectComposite(benchmark::State& state) { blend_against_pixman(state, Kiln::Color::White, true); }
BENCHMARK(BM_BlendRectComposite)->Unit(benchmark::kMicrosecond);

void BM_BlendRectTinted(benchmark::State& state) { blend_against_pixman(state, Kiln::Color(200, 150, 100, 200), false); }
BENCHMARK(BM_BlendRectTinted)->Unit(benchmark::kMicrosecond);

void BM_AddRect(benchmark::State& state)
{
    const std::vector<std::uint32_t> src = sprite_pixels();
    std::vector<std::uint32_t> base(static_cast<std::size_t>(width) * height);
    // The mask keeps each starting channel at 63 or less, so the first add has room for 192 more
    // before a channel reaches 255.
    for (std::size_t i = 0; i < base.size(); ++i)
        base[i] = 0xFF000000u | (scramble(static_cast<std::uint32_t>(i) + 99) & 0x003F3F3F);
    auto source = make_image(src);
    auto dest = make_image(base);
    std::vector<std::uint32_t> theirSrc = premultiplied(src), theirDest = base;
    PixmanImage s(theirSrc), d(theirDest);
    run_against_pixman(
        state, pixel_count,
        [&] { dest->BltImage(source.get(), 0, 0, Kiln::IntRect(0, 0, width, height), Kiln::Color::White, 1); },
        [&] { pixman_image_composite32(PIXMAN_OP_ADD, s.handle, nullptr, d.handle, 0, 0, 0, 0, 0, 0, width, height); });
}
BENCHMARK(BM_AddRect)->Unit(benchmark::kMicrosecond);

void BM_FillOpaque(benchmark::State& state)
{
    std::vector<std::uint32_t> theirs(static_cast<std::size_t>(width) * height, 0);
    auto ours = make_image(theirs);
    const Kiln::Color colour(0x12, 0x34, 0x56);
    // pixman_fill counts its stride in 32-bit words, hence width here and not width * 4 as for the
    // images.
    run_against_pixman(
        state, pixel_count, [&] { ours->FillRectangle(Kiln::IntRect(0, 0, width, height), colour, 0); },
        [&] { pixman_fill(theirs.data(), width, 32, 0, 0, width, height, colour.ToInt()); });
    const std::uint32_t* bits = ours->GetBits();
    // An opaque fill involves no blending or premultiplying, so unlike the other cases the two
    // buffers can be compared bit for bit.
    if (!std::equal(theirs.begin(), theirs.end(), bits))
        state.SkipWithError("results differ from pixman's");
}
BENCHMARK(BM_FillOpaque)->Unit(benchmark::kMicrosecond);

// A translucent fill against pixman's OVER of a solid colour.
void BM_FillTranslucent(benchmark::State& state)
{
    std::vector<std::uint32_t> base(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < base.size(); ++i)
        base[i] = 0xFF000000u | (scramble(static_cast<std::uint32_t>(i)) & 0x00FFFFFF);
    auto ours = make_image(base);
    std::vector<std::uint32_t> theirs = base;
    PixmanImage d(theirs);
    const Kiln::Color colour(200, 100, 50, 128);
    // pixman wants the solid colour premultiplied: red is 200 * 128 / 255 = 100, then 100 * 257 =
    // 25700. Dividing before widening gives the same rounding as premultiplied().
    const pixman_color_t c{static_cast<std::uint16_t>(200 * 128 / 255 * 257),
                           static_cast<std::uint16_t>(100 * 128 / 255 * 257),
                           static_cast<std::uint16_t>(50 * 128 / 255 * 257), static_cast<std::uint16_t>(128 * 257)};
    pixman_image_t* solid = pixman_image_create_solid_fill(&c);
    run_against_pixman(
        state, pixel_count, [&] { ours->FillRectangle(Kiln::IntRect(0, 0, width, height), colour, 0); },
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, d.handle, 0, 0, 0, 0, 0, 0, width, height); });
    pixman_image_unref(solid);
}
BENCHMARK(BM_FillTranslucent)->Unit(benchmark::kMicrosecond);

} // namespace
