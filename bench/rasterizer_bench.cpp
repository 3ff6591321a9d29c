// The software path's transformed drawing, each against pixman doing the
// matching composite in the same run (see pixman_support.h for what is
// reported): textured, tinted triangles covering a 1024 x 768 memory image,
// and rotated bilinear blits of a 512 x 512 image. pixman works on
// premultiplied pixels and our rules are not premultiplied, so only the
// times are compared.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "pixman_support.h"

namespace {

using bench::run_against_pixman;
using bench::scramble;

constexpr int width = 1024;
constexpr int height = 768;
constexpr int side = 512;

// A sprite-like picture: opaque tiles, empty tiles and tiles of soft alpha.
std::vector<std::uint32_t> picture(int w, int h, bool opaque)
{
    std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Gives each 32 x 32 tile a number from 0 to 19: below 5 is empty, 5 to 7 soft and the
            // rest opaque. Tile (0, 0) gives 0 and is empty, (1, 0) gives 7919 % 20 = 19 and is
            // opaque, and (0, 3) gives 314187 % 20 = 7 and is soft.
            const std::uint32_t tile = static_cast<std::uint32_t>((x / 32) * 7919 + (y / 32) * 104729) % 20;
            // Stays 255 for the whole picture when opaque is set. In soft tiles alpha is a ramp
            // across the width plus y, wrapped to a byte: x = 0, y = 96 gives 96. The ramp divides
            // by w - 1, so w must be above 1.
            std::uint32_t a = 255;
            if (!opaque && tile < 5)
                a = 0;
            else if (!opaque && tile < 8)
                a = static_cast<std::uint32_t>((x * 255) / (w - 1) + y) & 0xFF;
            // Depends only on the pixel's index, so each run draws the same picture. Empty tiles
            // keep a colour too, which premultiplied() turns into zero.
            const std::uint32_t rgb = scramble(static_cast<std::uint32_t>(y * w + x)) & 0x00FFFFFF;
            p[static_cast<std::size_t>(y) * w + x] = a << 24 | rgb;
        }
    return p;
}

std::vector<std::uint32_t> premultiplied(const std::vector<std::uint32_t>& pixels)
{
    std::vector<std::uint32_t> out(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t p = pixels[i], a = p >> 24;
        std::uint32_t v = a << 24;
        // Handles blue, green and red in turn. The product and division bind tighter than the
        // shift, so each channel is scaled first and then moved into place. The division
        // truncates: 200 at alpha 128 gives 25600 / 255 = 100. A channel can never exceed its
        // alpha, as premultiplied pixels require.
        for (int k = 0; k < 24; k += 8)
            v |= ((p >> k) & 0xFF) * a / 255 << k;
        out[i] = v;
    }
    return out;
}

std::unique_ptr<Kiln::MemoryImage> make_image(const std::vector<std::uint32_t>& pixels, int w, int h)
{
    auto image = std::make_unique<Kiln::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), w, h, true);
    return image;
}

std::vector<std::uint32_t> background()
{
    std::vector<std::uint32_t> base(static_cast<std::size_t>(width) * height);
    // The offset of 99 keeps the colours from matching the picture's at the same index. Each call
    // returns the same pixels, so both sides start from equal targets.
    for (std::size_t i = 0; i < base.size(); ++i)
        base[i] = 0xFF000000u | (scramble(static_cast<std::uint32_t>(i) + 99) & 0x00FFFFFF);
    return base;
}

// The factor 257 stretches 8 bits to pixman's 16 exactly: 255 becomes 65535 and 200 becomes 51400.
// The caller owns the returned image and must unref it.
pixman_image_t* solid_mask(const Kiln::Color& c)
{
    // Component alpha: each channel of the source times the tint's.
    const pixman_color_t colour{static_cast<std::uint16_t>(c.mRed * 257), static_cast<std::uint16_t>(c.mGreen * 257),
                                static_cast<std::uint16_t>(c.mBlue * 257), static_cast<std::uint16_t>(c.mAlpha * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&colour);
    // Without this pixman would use only the mask's alpha, and the tint's red, green and blue
    // would have no effect.
    pixman_image_set_component_alpha(mask, 1);
    return mask;
}

// Two triangles covering the whole target, the 512 x 512 texture stretched
// over it, tinted; pixman composites the same scaled image through the tint.
void triangles_against_pixman(benchmark::State& state, bool opaqueTexture, bool linear)
{
    Kiln::InstallSoftwareRasterizer();
    const std::vector<std::uint32_t> texels = picture(side, side, opaqueTexture);
    auto texture = make_image(texels, side, side);
    auto target = make_image(background(), width, height);
    const Kiln::Color tint(200, 150, 100, 200);
    Kiln::TexturedTriangle quad[2];
    // Texture coordinates follow from the position, running from 0 to 1 over the target: (1024,
    // 768) maps to (1, 1) and the centre to (0.5, 0.5).
    auto corner = [](Kiln::TriangleVertex& v, float x, float y) {
        v.x = x;
        v.y = y;
        v.u = x / width;
        v.v = y / height;
    };
    // The triangles share the diagonal from the top right to the bottom left corner and have the
    // same winding, so together they cover the target once.
    corner(quad[0][0], 0, 0);
    corner(quad[0][1], width, 0);
    corner(quad[0][2], 0, height);
    corner(quad[1][0], width, 0);
    corner(quad[1][1], width, height);
    corner(quad[1][2], 0, height);

    // These vectors own the pixels and the pixman images get only pointers into them. Declared
    // first, they are destroyed last.
    std::vector<std::uint32_t> theirSrc = premultiplied(texels), theirDest = background();
    bench::PixmanImage s(PIXMAN_a8r8g8b8, side, side, theirSrc.data(), side * 4);
    bench::PixmanImage d(PIXMAN_a8r8g8b8, width, height, theirDest.data(), width * 4);
    pixman_transform_t t;
    // pixman's transform leads from the destination to the source, so the factors are source size
    // over target size: 512 / 1024 = 0.5 across and 512 / 768, about 0.667, down.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(side) / width),
                                pixman_double_to_fixed(double(side) / height));
    pixman_image_set_transform(s.handle, &t);
    // Follows the same flag as our own call, so that both sides sample with the same kind of
    // filter.
    pixman_image_set_filter(s.handle, linear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_t* mask = solid_mask(tint);

    // Neither target is refilled between passes, so each pass blends over the result of the one
    // before.
    run_against_pixman(
        state, std::int64_t(width) * height,
        [&] {
            target->BltTexturedTriangles(texture.get(), quad, 2, Kiln::IntRect(0, 0, width, height), tint, 0, 0.0f, 0.0f,
                                         linear);
        },
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, s.handle, mask, d.handle, 0, 0, 0, 0, 0, 0, width, height); });
    pixman_image_unref(mask);
}

void BM_TrianglesTintedOpaqueNearest(benchmark::State& state) { triangles_against_pixman(state, true, false); }
BENCHMARK(BM_TrianglesTintedOpaqueNearest)->Unit(benchmark::kMicrosecond);

void BM_TrianglesTintedAlphaNearest(benchmark::State& state) { triangles_against_pixman(state, false, false); }
BENCHMARK(BM_TrianglesTintedAlphaNearest)->Unit(benchmark::kMicrosecond);

void BM_TrianglesTintedAlphaBilinear(benchmark::State& state) { triangles_against_pixman(state, false, true); }
BENCHMARK(BM_TrianglesTintedAlphaBilinear)->Unit(benchmark::kMicrosecond);

// A 512 x 512 image turned by 0.3 radians about its centre onto the middle
// of the target; pixman composites it with a bilinear affine transform over
// the turned image's bounding box.
void rotated_against_pixman(benchmark::State& state, bool opaque, const Kiln::Color& colour)
{
    const std::vector<std::uint32_t> pixels = picture(side, side, opaque);
    auto source = make_image(pixels, side, side);
    auto target = make_image(background(), width, height);
    const double angle = 0.3;
    // The unturned image would lie centred on the target, with its top left corner at (256, 128).
    const float x = (width - side) / 2.0f, y = (height - side) / 2.0f;

    std::vector<std::uint32_t> theirSrc = premultiplied(pixels), theirDest = background();
    bench::PixmanImage s(PIXMAN_a8r8g8b8, side, side, theirSrc.data(), side * 4);
    bench::PixmanImage d(PIXMAN_a8r8g8b8, width, height, theirDest.data(), width * 4);
    // Destination to source: about the centres, turned back.
    const double c = std::cos(angle), sn = std::sin(angle);
    const double cx = width / 2.0, cy = height / 2.0, scx = side / 2.0, scy = side / 2.0;
    pixman_transform_t t;
    // Leaves the bottom row at 0, 0, 1, which keeps the transform affine. The two rows above are
    // filled in below.
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(c);
    t.matrix[0][1] = pixman_double_to_fixed(-sn);
    // The offsets are chosen so that the target's centre (512, 384) lands on the source's centre
    // (256, 256): in c * cx - sn * cy + scx - c * cx + sn * cy everything but scx cancels. The
    // second row does the same for scy.
    t.matrix[0][2] = pixman_double_to_fixed(scx - c * cx + sn * cy);
    t.matrix[1][0] = pixman_double_to_fixed(sn);
    t.matrix[1][1] = pixman_double_to_fixed(c);
    t.matrix[1][2] = pixman_double_to_fixed(scy - sn * cx - c * cy);
    pixman_image_set_transform(s.handle, &t);
    pixman_image_set_filter(s.handle, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // White leaves the pixels as they are, so pixman is spared the mask and its cost. The null
    // mask is valid for the composite but must not be passed to unref.
    pixman_image_t* mask = colour == Kiln::Color::White ? nullptr : solid_mask(colour);
    // Side of the square that bounds the turned image: 512 * (0.9553 + 0.2955) is about 640.4.
    // That puts bx at 191, by at 63 and bw at 641 after truncation and the added pixel.
    const double extent = side * (std::fabs(c) + std::fabs(sn));
    // The corner is passed as the source offset as well as the destination offset. The transform
    // expects target coordinates, so with a source offset of 0 the image would be sampled from the
    // wrong place.
    const int bx = static_cast<int>(cx - extent / 2), by = static_cast<int>(cy - extent / 2);
    const int bw = static_cast<int>(extent) + 1;

    // The pixel count is the area of the image, which turning does not change, and not that of the
    // larger box pixman goes over.
    run_against_pixman(
        state, std::int64_t(side) * side,
        [&] {
            target->BltImageRotated(source.get(), x, y, Kiln::IntRect(0, 0, side, side), Kiln::IntRect(0, 0, width, height),
                                    colour, 0, angle, side / 2.0f, side / 2.0f);
        },
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, s.handle, mask, d.handle, bx, by, 0, 0, bx, by, bw, bw); });
    if (mask)
        pixman_image_unref(mask);
}

void BM_RotatedBilinearOpaque(benchmark::State& state) { rotated_against_pixman(state, true, Kiln::Color::White); }
BENCHMARK(BM_RotatedBilinearOpaque)->Unit(benchmark::kMicrosecond);

void BM_RotatedBilinearAlpha(benchmark::State& state) { rotated_against_pixman(state, false, Kiln::Color::White); }
BENCHMARK(BM_RotatedBilinearAlpha)->Unit(benchmark::kMicrosecond);

// The tint is the one the triangles use, and the soft picture is kept, so this differs from the
// alpha case only in the colour.
void BM_RotatedBilinearTinted(benchmark::State& state)
{
    rotated_against_pixman(state, false, Kiln::Color(200, 150, 100, 200));
}
BENCHMARK(BM_RotatedBilinearTinted)->Unit(benchmark::kMicrosecond);

} // namespace
