// Rebuilding the grass cutter's cut picture from a long saved path: a
// 64 x 64 opaque eraser stamped thousands of times along the segments of a
// zigzag path over a 1024 x 768 lawn, against pixman compositing the same
// eraser at the same points with OUT_REVERSE (the same result for an opaque
// eraser). Both sides run in the same loop.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "game/world/objects/GrassCutterSceneObject.h"
#include "pixman_support.h"

namespace {

namespace kv = talvo::kiln_game::kv_engine;
using Point = talvo::math::Point2<int>;

constexpr int width = 1024;
constexpr int height = 768;
constexpr int eraser_size = 64;
constexpr std::uint32_t step = 2;

std::vector<Point> zigzag()
{
    std::vector<Point> path;
    for (int i = 0; i < 40; ++i)
        path.push_back({(i * 97) % width, i % 2 == 0 ? 40 : height - 40});
    return path;
}

// The points the stamping visits, the same rule as the cutter's.
std::vector<Point> stamp_points(const std::vector<Point>& path)
{
    std::vector<Point> out;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const float dx = static_cast<float>(path[i].x - path[i - 1].x);
        const float dy = static_cast<float>(path[i].y - path[i - 1].y);
        const float length = std::sqrt(dx * dx + dy * dy);
        for (std::uint32_t k = 0; length > 0.0f && static_cast<float>(k * step) <= length; ++k) {
            const float part = static_cast<float>(k * step) / length;
            out.push_back({static_cast<int>(std::lround(path[i - 1].x + dx * part)),
                           static_cast<int>(std::lround(path[i - 1].y + dy * part))});
        }
    }
    return out;
}

void BM_RebuildCutPicture(benchmark::State& state)
{
    const std::vector<Point> path = zigzag();
    const std::vector<Point> points = stamp_points(path);
    Kiln::MemoryImage eraser;
    eraser.Create(eraser_size, eraser_size);
    std::uint32_t* bits = eraser.GetBits();
    std::fill(bits, bits + eraser_size * eraser_size, 0xFF000000u);
    Kiln::MemoryImage cut;
    cut.Create(width, height);
    std::vector<std::uint32_t> theirs(static_cast<std::size_t>(width) * height);
    std::vector<std::uint32_t> their_eraser(static_cast<std::size_t>(eraser_size) * eraser_size, 0xFF000000u);
    bench::PixmanImage destination(PIXMAN_a8r8g8b8, width, height, theirs.data(), width * 4);
    bench::PixmanImage source(PIXMAN_a8r8g8b8, eraser_size, eraser_size, their_eraser.data(), eraser_size * 4);
    bench::run_against_pixman(
        state, static_cast<std::int64_t>(points.size()) * eraser_size * eraser_size,
        [&] {
            std::fill(cut.GetBits(), cut.GetBits() + width * height, 0xFF00A000u);
            for (std::size_t i = 1; i < path.size(); ++i)
                kv::stamp_segment(cut, eraser, path[i - 1], path[i], step);
        },
        [&] {
            std::fill(theirs.begin(), theirs.end(), 0xFF00A000u);
            for (const Point& p : points)
                pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, source.handle, nullptr, destination.handle, 0, 0, 0, 0,
                                         p.x - eraser_size / 2, p.y - eraser_size / 2, eraser_size, eraser_size);
        });
    state.counters["stamps"] = static_cast<double>(points.size());
}
BENCHMARK(BM_RebuildCutPicture)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
