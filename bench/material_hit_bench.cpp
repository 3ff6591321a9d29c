// The hit test of one mouse move over a scene of 300 material objects with
// input masks: the walk from the front-most object down to the first whose
// mask holds the cursor, against the same walk testing the masks' bounding
// rectangles only. Both sides run in the same loop.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/renderables/InputMasks.h"
#include "peer_support.h"

namespace {

namespace kv = talvo::kiln_game::kv_engine;

constexpr int object_count = 300;
constexpr int moves = 64;

class Object : public kv::MaterialSceneObject {
public:
    using MaterialSceneObject::MaterialSceneObject;
    void give_mask(std::shared_ptr<Kiln::Image> mask, const talvo::math::Vector2<int>& offset)
    {
        input_mask_ = std::move(mask);
        input_offset_ = offset;
    }
};

// A disc of the size's diameter: the corners miss.
std::shared_ptr<kv::InputMaskImage> disc_mask(int size)
{
    Kiln::MemoryImage picture;
    picture.Create(size, size);
    const int r = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = x - r;
            const int dy = y - r;
            picture.GetBits()[y * size + x] = dx * dx + dy * dy <= r * r ? 0xFF000000u : 0u;
        }
    auto mask = std::make_shared<kv::InputMaskImage>();
    mask->init(picture);
    return mask;
}

struct Scene {
    Scene()
    {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> x(0, 760);
        std::uniform_int_distribution<int> y(0, 560);
        std::uniform_int_distribution<int> size(16, 96);
        for (int i = 0; i < object_count; ++i) {
            auto o = std::make_shared<Object>("object" + std::to_string(i), i);
            const int s = size(random);
            o->give_mask(disc_mask(s), {2, 3});
            o->set_position({static_cast<float>(x(random)), static_cast<float>(y(random))});
            objects.push_back(o);
        }
        for (int i = 0; i < moves; ++i)
            points.push_back({x(random), y(random)});
    }

    // Front-most first, as the input handler walks the draw order.
    const kv::MaterialSceneObject* hit(const talvo::math::Point2<int>& point) const
    {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if ((*it)->inside(point))
                return it->get();
        return nullptr;
    }
    const kv::MaterialSceneObject* hit_rectangle(const talvo::math::Point2<int>& point) const
    {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            const Object& o = **it;
            const Kiln::IntPoint at = o.rounded_position();
            const int left = at.x + o.mask_offset().x;
            const int top = at.y + o.mask_offset().y;
            if (point.x >= left && point.y >= top && point.x < left + o.input_mask()->GetWidth() &&
                point.y < top + o.input_mask()->GetHeight())
                return it->get();
        }
        return nullptr;
    }

    std::vector<std::shared_ptr<Object>> objects;
    std::vector<talvo::math::Point2<int>> points;
};

void BM_MaterialHitTest(benchmark::State& state)
{
    Scene scene;
    std::size_t step = 0;
    bench::PeerRun run;
    run.ours = [&] { benchmark::DoNotOptimize(scene.hit(scene.points[step % moves])); };
    run.theirs = [&] { benchmark::DoNotOptimize(scene.hit_rectangle(scene.points[step % moves])); };
    run.untimed = [&] { ++step; };
    bench::run_against_peer(state, run);
    state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_MaterialHitTest)->Unit(benchmark::kMicrosecond);

} // namespace
