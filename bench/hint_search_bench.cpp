// One hint press on a scene of 300 inventory items with 200 x 200 disc
// masks under a full-screen veil: nothing can be hinted, so the search's
// random trial puts every item through the cover test (is any shown object
// in front of it hiding it), walking the draw order to the front. Against
// the same walk with pixman doing each cover test: the front mask composited
// OUT_REVERSE over a copy of the item's mask, then the rest searched for a
// pixel left. Both sides run in the same loop.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "game/engine/interface/HintGameObject.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineFaces.h"
#include "game/world/renderables/InputMasks.h"
#include "pixman_support.h"

namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

constexpr int object_count = 300;
constexpr int mask_size = 200;
constexpr int screen_width = 1024;
constexpr int screen_height = 768;

// A shown object with an input mask that the player could take.
class Item : public logic::BaseSceneObject, public kv::MaterialSceneObjectFace, public kv::InventoryItemSceneObjectFace {
public:
    Item(std::string name, int deep, std::shared_ptr<Kiln::Image> mask, Kiln::IntPoint at, bool takeable)
        : name_(std::move(name)), deep_(deep), mask_(std::move(mask)), at_(at), takeable_(takeable)
    {
    }
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}

    const std::string& name() const override { return name_; }
    std::int32_t deep_level() const override { return deep_; }
    int render_layer() const override { return 1; }
    bool visible() const override { return true; }
    bool shown() const override { return true; }
    std::shared_ptr<kv::SceneObjectRenderableInterface> renderable() const override { return nullptr; }
    Kiln::IntPoint rounded_position() const override { return at_; }
    const std::string& state_name() const override { return state_; }
    std::shared_ptr<Kiln::Image> input_mask() const override { return mask_; }
    Kiln::IntPoint mask_offset() const override { return {0, 0}; }
    bool blink_attached() const override { return false; }
    const kv::ActionPackets& current_state_actions() const override { return actions_; }
    bool can_take() const override { return takeable_; }

private:
    std::string name_;
    std::int32_t deep_;
    std::shared_ptr<Kiln::Image> mask_;
    Kiln::IntPoint at_;
    bool takeable_;
    std::string state_ = "normal";
    kv::ActionPackets actions_;
};

class NoBlocks : public kv::SkipableBlocksManagerFace {
public:
    bool has_block(const std::string&) const override { return false; }
};

// A scene whose draw order is its object order.
class Scene : public kv::KelvaneSceneFace {
public:
    Scene() : KelvaneSceneFace("bench") {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}

    std::shared_ptr<kv::SceneResourcesObject> resources_object() const override { return nullptr; }
    std::shared_ptr<logic::BaseSceneObject> active_mini_game() const override { return nullptr; }
    std::size_t ordered_objects_count() const override { return ordered.size(); }
    std::weak_ptr<kv::RenderableSceneObjectFace> ordered_object(std::size_t index) const override { return ordered[index]; }
    std::weak_ptr<kv::KeyHolderSceneObjectFace> key_holder() const override { return {}; }
    std::shared_ptr<kv::ItemsByNameGroupManagerSceneObjectFace> items_by_name_group_manager() const override
    {
        return nullptr;
    }
    const kv::SkipableBlocksManagerFace& skipable_blocks() const override { return blocks; }
    bool was_executed_once(const talvo::kiln_game::NamedProperties&) const override { return false; }

    void put(const std::shared_ptr<Item>& item)
    {
        push_back_object(item);
        ordered.push_back(item);
    }

    std::vector<std::shared_ptr<kv::RenderableSceneObjectFace>> ordered;
    NoBlocks blocks;
};

// The picture's alpha, one byte a pixel, rows 4-byte aligned for pixman.
struct AlphaPlane {
    AlphaPlane(int w, int h) : width(w), height(h), pitch((w + 3) & ~3), bytes(std::size_t(pitch) * h) {}
    int width;
    int height;
    int pitch;
    std::vector<std::uint8_t> bytes;
};

struct Placed {
    Kiln::IntPoint at;
    const AlphaPlane* plane;
    pixman_image_t* image;
};

// A disc filling the square; its mask as the game loads one and as an
// alpha plane.
std::shared_ptr<kv::InputMaskImage> disc(int size, AlphaPlane& plane)
{
    Kiln::MemoryImage picture;
    picture.Create(size, size);
    const int r = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool inside = (x - r) * (x - r) + (y - r) * (y - r) <= r * r;
            picture.GetBits()[y * size + x] = inside ? 0xFF000000u : 0u;
            plane.bytes[std::size_t(y) * plane.pitch + x] = inside ? 0xFF : 0;
        }
    auto mask = std::make_shared<kv::InputMaskImage>();
    mask->init(picture);
    return mask;
}

std::shared_ptr<kv::InputMaskImage> veil(AlphaPlane& plane)
{
    Kiln::MemoryImage picture;
    picture.Create(screen_width, screen_height);
    std::fill(picture.GetBits(), picture.GetBits() + screen_width * screen_height, 0xFF000000u);
    std::fill(plane.bytes.begin(), plane.bytes.end(), std::uint8_t(0xFF));
    auto mask = std::make_shared<kv::InputMaskImage>();
    mask->init(picture);
    return mask;
}

struct Bench {
    Bench() : disc_plane(mask_size, mask_size), veil_plane(screen_width, screen_height), scratch(mask_size, mask_size)
    {
        const std::shared_ptr<Kiln::Image> disc_mask = disc(mask_size, disc_plane);
        const std::shared_ptr<Kiln::Image> veil_mask = veil(veil_plane);
        disc_image =
            std::make_unique<bench::PixmanImage>(PIXMAN_a8, mask_size, mask_size, disc_plane.bytes.data(), disc_plane.pitch);
        veil_image = std::make_unique<bench::PixmanImage>(PIXMAN_a8, screen_width, screen_height, veil_plane.bytes.data(),
                                                          veil_plane.pitch);
        scratch_image =
            std::make_unique<bench::PixmanImage>(PIXMAN_a8, mask_size, mask_size, scratch.bytes.data(), scratch.pitch);
        std::mt19937 random(17);
        std::uniform_int_distribution<int> x(0, screen_width - mask_size);
        std::uniform_int_distribution<int> y(0, screen_height - mask_size);
        for (int i = 0; i < object_count; ++i) {
            const Kiln::IntPoint at{x(random), y(random)};
            scene->put(std::make_shared<Item>("item" + std::to_string(i), i, disc_mask, at, true));
            placed.push_back({at, &disc_plane, disc_image->handle});
        }
        // Not an item: it only hides them all.
        scene->put(std::make_shared<Item>("veil", object_count, veil_mask, Kiln::IntPoint{0, 0}, false));
        placed.push_back({{0, 0}, &veil_plane, veil_image->handle});
        game.add_game_object(scene);
    }
    ~Bench() { game.remove_game_object(scene.get()); }

    // Whether a hides b: b's square lies within a's, and no pixel of b is
    // left once a is taken out of it (every 8th pixel looked at, as ours).
    bool pixman_covers(const Placed& a, const Placed& b)
    {
        const int bw = b.plane->width;
        const int bh = b.plane->height;
        if (b.at.x < a.at.x || b.at.y < a.at.y || b.at.x + bw > a.at.x + a.plane->width ||
            b.at.y + bh > a.at.y + a.plane->height)
            return false;
        pixman_image_composite32(PIXMAN_OP_SRC, b.image, nullptr, scratch_image->handle, 0, 0, 0, 0, 0, 0, bw, bh);
        pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, a.image, nullptr, scratch_image->handle, b.at.x - a.at.x,
                                 b.at.y - a.at.y, 0, 0, 0, 0, bw, bh);
        for (int y = 0; y < bh; y += 8)
            for (int x = 0; x < bw; x += 8)
                if (scratch.bytes[std::size_t(y) * scratch.pitch + x] != 0)
                    return false;
        return true;
    }
    // The same walk as the search: each item against every object in front.
    int pixman_press()
    {
        int uncovered = 0;
        for (std::size_t i = 0; i + 1 < placed.size(); ++i) {
            bool covered = false;
            for (std::size_t j = i + 1; j < placed.size() && !covered; ++j)
                covered = pixman_covers(placed[j], placed[i]);
            uncovered += covered ? 0 : 1;
        }
        return uncovered;
    }

    AlphaPlane disc_plane;
    AlphaPlane veil_plane;
    AlphaPlane scratch;
    std::unique_ptr<bench::PixmanImage> disc_image;
    std::unique_ptr<bench::PixmanImage> veil_image;
    std::unique_ptr<bench::PixmanImage> scratch_image;
    std::vector<Placed> placed;
    logic::BaseGame game;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
};

void BM_HintPress(benchmark::State& state)
{
    Bench bench;
    kv::Hinter hinter;
    if (hinter.find_hint(*bench.scene, nullptr) || bench.pixman_press() != 0) {
        state.SkipWithError("an item is left uncovered");
        return;
    }
    bench::run_against_pixman(
        state, std::int64_t(object_count) * mask_size * mask_size,
        [&] { benchmark::DoNotOptimize(hinter.find_hint(*bench.scene, nullptr)); },
        [&] { benchmark::DoNotOptimize(bench.pixman_press()); });
}
BENCHMARK(BM_HintPress)->Unit(benchmark::kMillisecond);

} // namespace
