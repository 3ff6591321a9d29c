// A frame of a full star sky: dozens of long joins half-grown, each stamped
// dot by dot with a 3 x 3 dot on a 1024 x 768 picture, against Cairo
// stroking the same lines, 3 pixels wide with round caps, into a memory
// surface. Both sides run in the same loop.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/mini_games/StarSkyMiniGame.h"
#include "peer_support.h"

namespace {

namespace kv = talvo::kiln_game::kv_engine;

constexpr int width = 1024;
constexpr int height = 768;
// The number of stars as well as of lines: each star is the start of one line.
constexpr int line_count = 48;

// Stands in for a scene's resources with a single picture. It gives the same dot for whatever name
// is asked, so the name "dot" used below carries no meaning here.
class Dots : public kv::SceneResourcesObjectFace {
public:
    Dots()
    {
        dot_->Create(3, 3);
        std::uint32_t* bits = dot_->GetBits();
        for (int i = 0; i < 9; ++i)
            bits[i] = 0xFFFFFFFFu;
        // The pixels were written straight through the pointer, so the image is told of the change
        // afterwards.
        dot_->MarkBitsChanged();
    }
    std::shared_ptr<Kiln::Image> image(const std::string&) const override { return dot_; }
    bool resource_path(const std::string&, std::string&) const override { return false; }
    std::uint32_t loaded_count() const override { return 1; }
    std::uint32_t resources_count() const override { return 1; }

private:
    std::shared_ptr<Kiln::MemoryImage> dot_ = std::make_shared<Kiln::MemoryImage>();
};

// Keeps the stars beside the lines, because the Cairo side reads its end points from the stars.
struct Sky {
    std::vector<std::shared_ptr<kv::StarSkyStar>> stars;
    std::vector<std::shared_ptr<kv::StarSkyStarConnectionRenderable>> lines;
};

// Stars on a ring joined across it: lines of 300 to 700 pixels, each
// grown half-way.
Sky make_sky(const std::shared_ptr<Dots>& dots)
{
    // The stars are made in a loop of their own, since a line may join a star that comes later on
    // the ring.
    Sky sky;
    for (int i = 0; i < line_count; ++i) {
        const double angle = 2.0 * M_PI * i / line_count;
        auto star = std::make_shared<kv::StarSkyStar>("s" + std::to_string(i));
        // The ring is 360 wide and 324 high in radius around the middle, so it stays inside the
        // picture. Taking off 2 centres the 4 x 4 star on its point: star 0 belongs at (872, 384)
        // and is placed at (870, 382).
        star->set_position({static_cast<int>(width / 2 + 360 * std::cos(angle)) - 2,
                            static_cast<int>(height / 2 + 360 * std::sin(angle) * 0.9) - 2});
        star->set_dimensions({4, 4});
        sky.stars.push_back(star);
    }
    for (int i = 0; i < line_count; ++i) {
        // The partner lies 16 to 22 places further on, so no star is joined to itself. Star 0 goes
        // to star 16, and star 40 goes to 61 % 48, which is star 13. The varying step gives lines
        // of different lengths.
        auto line = std::make_shared<kv::StarSkyStarConnectionRenderable>(
            dots, "dot", sky.stars[i], sky.stars[(i + line_count / 3 + i % 7) % line_count], 0.5f);
        line->set_color(Kiln::Color(200, 220, 255, 255));
        line->update(0.0f);
        // A quarter of a second against the 0.5 given at construction leaves the line half-grown,
        // the same half the Cairo side draws.
        line->update(0.25f);
        sky.lines.push_back(line);
    }
    return sky;
}

// The sky, both pictures and the Cairo settings are made once, outside the comparison. The
// pictures are not cleared between runs; the same lines are drawn over themselves.
void BM_FullSkyFrame(benchmark::State& state)
{
    const auto dots = std::make_shared<Dots>();
    const Sky sky = make_sky(dots);
    Kiln::MemoryImage canvas;
    canvas.Create(width, height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // Width, cap and colour are part of the context and outlast a stroke, so setting them once is
    // enough.
    cairo_set_line_width(cr, 3.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The line colour from make_sky, scaled from 0..255 to Cairo's 0..1. The two have to be
    // changed together.
    cairo_set_source_rgba(cr, 200 / 255.0, 220 / 255.0, 1.0, 1.0);
    bench::run_against_peer(state, {[&] {
                                        Kiln::ImageGraphics graphics{&canvas};
                                        for (const auto& line : sky.lines)
                                            line->draw(graphics);
                                    },
                                    [&] {
                                        for (int i = 0; i < line_count; ++i) {
                                            const auto from = sky.stars[i]->center();
                                            // Repeats the partner formula of make_sky; if one
                                            // changes without the other, the two sides draw
                                            // different lines.
                                            const auto to = sky.stars[(i + line_count / 3 + i % 7) % line_count]->center();
                                            cairo_move_to(cr, from.x, from.y);
                                            // Ends the line at its middle, to match the half-grown
                                            // lines of the other side.
                                            cairo_line_to(cr, from.x + (to.x - from.x) * 0.5,
                                                          from.y + (to.y - from.y) * 0.5);
                                            // Stroking also clears the current path, so the next
                                            // line starts from nothing.
                                            cairo_stroke(cr);
                                        }
                                        // Makes Cairo finish pending drawing into the surface, so
                                        // that the work falls inside the run.
                                        cairo_surface_flush(surface);
                                    },
                                    {}});
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.counters["lines"] = line_count;
}
BENCHMARK(BM_FullSkyFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
