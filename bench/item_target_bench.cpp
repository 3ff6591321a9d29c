// The target search of one mouse move with an item in hand: about 30
// candidates among 150 shown objects with masks; each candidate is tested
// for overlap with the item's picture and, when it overlaps, for cover by
// every object drawn after it. Ours uses the engine's pixel tests; pixman
// does the same tests by compositing the masks (IN for overlap, OUT_REVERSE
// for cover) and scanning the result. Both run in the same loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "pixman_support.h"
#include "studio/kiln/ImageTests.h"
#include "studio/kiln_game/ImageHelpers.h"

namespace {

// Counts, for a series of cursor positions, the candidates that the held item touches and that
// nothing in front hides. One walk, hits(), takes the overlap and cover tests as parameters, so
// the two sides differ in their pixel work alone. Each Mask carries the same disc twice, as a
// 32-bit picture for the engine and as an alpha plane for pixman. The pixman tests share one
// scratch plane, and each test overwrites the area it needs before scanning it.
constexpr int object_count = 150;
constexpr int candidate_every = 5;

// The pixman image is built over alpha's buffer, so alpha must not be resized afterwards. A moved
// vector keeps its buffer, which lets a Mask be moved into the object list.
struct Mask {
    std::shared_ptr<Kiln::MemoryImage> image;
    std::vector<std::uint8_t> alpha;
    std::unique_ptr<bench::PixmanImage> pixman;
    int x = 0, y = 0, size = 0;
};

// A filled disc of the diameter, opaque inside.
Mask disc(int size, int x, int y)
{
    Mask mask;
    mask.image = std::make_shared<Kiln::MemoryImage>();
    mask.image->Create(size, size);
    // pixman wants rows in multiples of 4 bytes: a width of 25 gets a stride of 28. The 32-bit
    // picture has no such padding, hence the different indexing below.
    const int stride = (size + 3) & ~3;
    mask.alpha.assign(std::size_t(stride) * size, 0);
    const int r = size / 2;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            const bool in = (px - r) * (px - r) + (py - r) * (py - r) <= r * r;
            mask.image->GetBits()[py * size + px] = in ? 0xFF000000u : 0u;
            mask.alpha[std::size_t(py) * stride + px] = in ? 0xFF : 0;
        }
    mask.image->MarkBitsChanged();
    mask.pixman = std::make_unique<bench::PixmanImage>(PIXMAN_a8, size, size, mask.alpha.data(), stride);
    mask.x = x;
    mask.y = y;
    mask.size = size;
    return mask;
}

struct Scene {
    Scene()
    {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> x(0, 720), y(0, 520), size(24, 96);
        for (int i = 0; i < object_count; ++i) {
            const int s = size(random);
            objects.push_back(disc(s, x(random), y(random)));
        }
        item = disc(64, 0, 0);
        // 128 exceeds the largest mask side, 96, so every composited area fits; scratch_reaches()
        // relies on the same 128 as its row length.
        scratch.assign(128 * 128, 0);
        scratch_image = std::make_unique<bench::PixmanImage>(PIXMAN_a8, 128, 128, scratch.data(), 128);
    }
    std::vector<Mask> objects;
    Mask item;
    std::vector<std::uint8_t> scratch;
    std::unique_ptr<bench::PixmanImage> scratch_image;
};

struct Rect {
    int x0, y0, x1, y1;
    // Right and bottom are exclusive, so squares that merely touch have an empty meeting.
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Rect rect_of(const Mask& m, int x, int y) { return {x, y, x + m.size, y + m.size}; }
Rect meet(const Rect& a, const Rect& b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool scratch_reaches(Scene& scene, int width, int height, std::uint8_t threshold)
{
    // Stays within the area just composited, as the rest of the plane may hold pixels of earlier
    // tests.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (scene.scratch[std::size_t(y) * 128 + x] >= threshold)
                return true;
    return false;
}

bool pixman_overlap(Scene& scene, int qx, int qy, const Mask& b)
{
    const Rect common = meet(rect_of(scene.item, qx, qy), rect_of(b, b.x, b.y));
    if (common.empty())
        return false;
    const int w = common.x1 - common.x0, h = common.y1 - common.y0;
    // SRC puts the item's common part at the scratch corner, then IN multiplies it by b's alpha,
    // which leaves the pixels opaque in both. With the item at (100, 100) and a 40-pixel b at
    // (130, 90), the common area is 34 x 30, read from (30, 0) in the item and (0, 10) in b.
    pixman_image_composite32(PIXMAN_OP_SRC, scene.item.pixman->handle, nullptr, scene.scratch_image->handle, common.x0 - qx,
                             common.y0 - qy, 0, 0, 0, 0, w, h);
    pixman_image_composite32(PIXMAN_OP_IN, b.pixman->handle, nullptr, scene.scratch_image->handle, common.x0 - b.x,
                             common.y0 - b.y, 0, 0, 0, 0, w, h);
    return scratch_reaches(scene, w, h, 8);
}

bool pixman_covers(Scene& scene, const Mask& a, const Mask& b)
{
    const Rect ra = rect_of(a, a.x, a.y), rb = rect_of(b, b.x, b.y);
    // A b that reaches outside a's square is rejected without compositing; past this point the
    // offsets into a cannot be negative.
    if (rb.x0 < ra.x0 || rb.y0 < ra.y0 || rb.x1 > ra.x1 || rb.y1 > ra.y1)
        return false;
    pixman_image_composite32(PIXMAN_OP_SRC, b.pixman->handle, nullptr, scene.scratch_image->handle, 0, 0, 0, 0, 0, 0, b.size,
                             b.size);
    // OUT_REVERSE keeps b only where a is transparent, so a remaining value of 1 or more means
    // part of b still shows.
    pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, a.pixman->handle, nullptr, scene.scratch_image->handle, b.x - a.x,
                             b.y - a.y, 0, 0, 0, 0, b.size, b.size);
    return !scratch_reaches(scene, b.size, b.size, 1);
}

template <class Overlap, class Covers>
int hits(Scene& scene, int cx, int cy, Overlap overlap, Covers covers)
{
    // Half of the item's 64 pixels, which centres it on the cursor; near the left or top edge the
    // position goes negative.
    const int qx = cx - 32, qy = cy - 32;
    int found = 0;
    // Visits 149, 144 and so on down to 4, which makes 30 candidates.
    for (int c = object_count - 1; c >= 0; c -= candidate_every) {
        const Mask& candidate = scene.objects[std::size_t(c)];
        if (!overlap(qx, qy, candidate))
            continue;
        bool covered = false;
        // A higher index is drawn in front. Object 149 has nothing after it, so overlap alone
        // counts it.
        for (int j = c + 1; j < object_count && !covered; ++j)
            covered = covers(scene.objects[std::size_t(j)], candidate);
        found += covered ? 0 : 1;
    }
    return found;
}

void BM_ItemTargetSearch(benchmark::State& state)
{
    Scene scene;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> x(0, 799), y(0, 599);
    std::vector<std::pair<int, int>> cursor(64);
    for (auto& p : cursor)
        p = {x(random), y(random)};
    std::size_t move = 0;
    int sink = 0;
    bench::run_against_pixman(
        state, 1,
        [&] {
            const auto [cx, cy] = cursor[move % cursor.size()];
            sink += hits(
                scene, cx, cy,
                [&](int qx, int qy, const Mask& b) {
                    return talvo::kiln_game::images_overlap(scene.item.image.get(), {qx, qy}, b.image.get(), {b.x, b.y}, 8,
                                                            1);
                },
                [&](const Mask& a, const Mask& b) {
                    return talvo::kiln_game::image_covers(*a.image, {a.x, a.y}, *b.image, {b.x, b.y}, 1, false);
                });
        },
        [&] {
            const auto [cx, cy] = cursor[move % cursor.size()];
            sink += hits(
                scene, cx, cy, [&](int qx, int qy, const Mask& b) { return pixman_overlap(scene, qx, qy, b); },
                [&](const Mask& a, const Mask& b) { return pixman_covers(scene, a, b); });
            // Advanced here alone, so ours must run before pixman in each round for both to see
            // the same cursor.
            ++move;
        });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ItemTargetSearch);

} // namespace
