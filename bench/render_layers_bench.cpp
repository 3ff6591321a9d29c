// Render layers: one frame (update, then draw) of a thousand renderables in
// four layers, unchanged and with one deep-level change per frame, against
// the same renderables kept per layer in a std::vector that is re-ordered
// with std::stable_sort when it changed. Both sides run in the same loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/RenderLayers.h"
#include "peer_support.h"

namespace {

using talvo::kiln_game::BaseRenderable;
using talvo::kiln_game::RenderLayerList;

constexpr int renderable_count = 1000;
constexpr int layer_count = 4;

// Counts its updates and draws, as a cheap renderable would.
class Counter : public BaseRenderable {
public:
    void update(float dt) override { time += dt; }
    void draw(Kiln::Graphics&) override { ++draws; }
    float time = 0;
    int draws = 0;
};

// The peer: per layer a vector kept ordered by deep level.
struct VectorLayers {
    struct Layer {
        // Held by their base, as a screen holds them.
        std::vector<std::shared_ptr<BaseRenderable>> renderables;
        bool dirty = false;
    };
    std::vector<Layer> layers{layer_count};

    void frame(float dt, Kiln::Graphics& g)
    {
        for (Layer& layer : layers) {
            if (layer.dirty) {
                std::stable_sort(layer.renderables.begin(), layer.renderables.end(),
                                 [](const auto& a, const auto& b) { return a->deep_level() < b->deep_level(); });
                layer.dirty = false;
            }
            std::erase_if(layer.renderables, [](const auto& r) { return r->is_removed(); });
            for (const auto& r : layer.renderables)
                r->call_update(dt);
        }
        for (Layer& layer : layers)
            for (const auto& r : layer.renderables)
                if (!r->is_removed())
                    r->draw_if_visible(g);
    }
};

struct Scene {
    Scene()
    {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> level(0, 200);
        for (int i = 0; i < renderable_count; ++i) {
            const int l = level(random);
            auto a = std::make_shared<Counter>();
            a->set_deep_level(l);
            ours.push_back(a);
            list.add(a, i % layer_count);
            auto b = std::make_shared<Counter>();
            b->set_deep_level(l);
            theirs.push_back(b);
            peer.layers[static_cast<std::size_t>(i % layer_count)].renderables.push_back(b);
        }
        for (auto& layer : peer.layers)
            layer.dirty = true;
        canvas.Create(1, 1);
        list.update(0);
        list.draw(graphics);
        peer.frame(0, graphics);
    }

    std::vector<std::shared_ptr<Counter>> ours;
    std::vector<std::shared_ptr<Counter>> theirs;
    RenderLayerList list;
    VectorLayers peer;
    Kiln::MemoryImage canvas;
    Kiln::ImageGraphics graphics{&canvas};
};

void BM_RenderLayerFrame(benchmark::State& state)
{
    Scene scene;
    const bool change = state.range(0) != 0;
    int step = 0;
    bench::PeerRun run;
    run.ours = [&] {
        if (change)
            scene.ours[static_cast<std::size_t>(step % renderable_count)]->set_deep_level(step % 201);
        scene.list.update(0.01f);
        scene.list.draw(scene.graphics);
    };
    run.theirs = [&] {
        if (change) {
            const std::size_t i = static_cast<std::size_t>(step % renderable_count);
            const int level = step % 201;
            if (scene.theirs[i]->deep_level() != level) {
                scene.theirs[i]->set_deep_level(level);
                scene.peer.layers[i % layer_count].dirty = true;
            }
        }
        scene.peer.frame(0.01f, scene.graphics);
    };
    run.untimed = [&] { ++step; };
    bench::run_against_peer(state, run);
    state.SetItemsProcessed(state.iterations() * renderable_count);
}
BENCHMARK(BM_RenderLayerFrame)->ArgName("change")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
