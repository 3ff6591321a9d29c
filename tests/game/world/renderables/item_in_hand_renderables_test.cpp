// The item-in-hand pictures over fixed steps: the pulse shrinks and comes
// back, the contour fades in and out in 0.2 s, and the target hint contracts
// onto its centre while fading in to half opacity.

#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/objects/InventoryItemSceneObjects.h"
#include "game/world/renderables/ItemInHandRenderables.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "studio/a3d/AnimationRender.h"
#include "support/game/world/objects_fixture.h"

namespace item_in_hand_renderables_test {

namespace {

using namespace objectstest;
using kv::InventoryItemInHandRenderable;
using kv::ItemInHandTargetHintRenderable;

TEST(ItemInHandRenderables, PulseShrinksAndComesBack)
{
    InventoryItemInHandRenderable picture({}, nullptr, false);
    picture.pulse();
    // The scale drops by 0.125 for each 0.05 s, 2.5 a second, and is back at 1 when 0.25 s have
    // passed. The last step shows that it then stays there.
    const struct {
        float step, scale;
    } steps[] = {{0.05f, 0.875f}, {0.05f, 0.75f}, {0.05f, 0.625f}, {0.1f, 1.0f}, {0.05f, 1.0f}};
    for (const auto& s : steps) {
        picture.update(s.step);
        EXPECT_NEAR(picture.scale(), s.scale, 1e-4f);
    }
    // A pulse started while one runs starts again at full size.
    picture.pulse();
    picture.update(0.1f);
    picture.pulse();
    // No update lies between the pulse and this check. The scale had reached 0.75, so the restart
    // itself sets it back to 1.
    EXPECT_EQ(picture.scale(), 1.0f);
}

TEST(ItemInHandRenderables, ContourFadesOnlyWhenEnabled)
{
    InventoryItemInHandRenderable with({}, nullptr, true);
    InventoryItemInHandRenderable without({}, nullptr, false);
    with.set_over_target(true);
    without.set_over_target(true);
    with.update(0.1f);
    without.update(0.1f);
    EXPECT_NEAR(with.contour_alpha(), 0.5f, 1e-5f);
    EXPECT_EQ(without.contour_alpha(), 0.0f);
    // The time over the target is now 0.25 s, more than the 0.2 s of the fade, so the value is
    // held at 1. The surplus is not kept: 0.1 s after leaving it is 0.5, not 0.75.
    with.update(0.15f);
    EXPECT_EQ(with.contour_alpha(), 1.0f);
    with.set_over_target(false);
    with.update(0.1f);
    EXPECT_NEAR(with.contour_alpha(), 0.5f, 1e-5f);
    with.update(0.2f);
    EXPECT_EQ(with.contour_alpha(), 0.0f);
}

TEST(ItemInHandRenderables, TargetHintContractsAndFadesIn)
{
    ItemInHandTargetHintRenderable hint(0.35f, {100, 50}, solid(20, 10));
    EXPECT_FALSE(hint.is_removed());
    // A step of no time already places the hint. The given point is its centre, so a 20 by 10
    // picture at full size starts at (100 - 10, 50 - 5).
    hint.update(0.0f);
    EXPECT_EQ(hint.scale(), 1.0f);
    EXPECT_EQ(hint.alpha(), 0.0f);
    EXPECT_EQ(hint.position(), (talvo::math::Point2<int>{90, 45}));
    // Six steps make 0.3 of the 0.35 s. The scale is the share of time left, 0.05 / 0.35 or about
    // 0.14, and the seventh step uses it up.
    for (int i = 0; i < 6; ++i)
        hint.update(0.05f);
    EXPECT_FALSE(hint.is_removed());
    EXPECT_NEAR(hint.scale(), 0.05f / 0.35f, 1e-4f);
    hint.update(0.05f);
    EXPECT_TRUE(hint.is_removed());
    EXPECT_NEAR(hint.alpha(), 0.5f, 0.01f);

    // Without a picture, or with no time, it is gone at once.
    EXPECT_TRUE(ItemInHandTargetHintRenderable(0.35f, {0, 0}, nullptr).is_removed());
    EXPECT_TRUE(ItemInHandTargetHintRenderable(0.0f, {0, 0}, solid(2, 2)).is_removed());
}

TEST(ItemInHandRenderables, FlyBackWithoutInventoryOrSlotEndsAtOnce)
{
    // Both flights are over when their constructor returns, with no update: the first has no
    // inventory to go to, the second an inventory without a place for "key".
    kv::InventoryItemFlyBackRenderable gone(solid(4, 4), {0, 0}, {}, "key");
    EXPECT_TRUE(gone.is_removed());
    auto inventory = std::make_shared<kv::InventoryGameObject>();
    kv::InventoryItemFlyBackRenderable no_slot(solid(4, 4), {0, 0}, inventory, "key");
    EXPECT_TRUE(no_slot.is_removed());
}

TEST(ItemInHandRenderables, ObjectFlyBackWithoutAPictureEndsAtOnceAndHidesNothing)
{
    kv::ObjectInHandFlyBackRenderable gone({}, {0, 0}, {5, 5});
    EXPECT_TRUE(gone.is_removed());
    auto blank = std::make_shared<kv::SceneObjectRenderable>(nullptr, 1);
    kv::ObjectInHandFlyBackRenderable flight(blank, {0, 0}, {5, 5});
    EXPECT_TRUE(flight.is_removed());
    // The flight ends in its constructor and gets no later step that could show the object again,
    // so it must not have hidden it.
    EXPECT_TRUE(blank->is_visible());
}

// An item in hand whose resources are given by the test.
class ScriptedItem : public InventoryItemInHandRenderable {
public:
    using InventoryItemInHandRenderable::InventoryItemInHandRenderable;
    // The keys are the full names the item asks for, folder included, such as
    // "inventory/key_in_hand". A name that is not listed gives null, so each test decides exactly
    // which resources exist.
    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
    std::map<std::string, std::shared_ptr<talvo::kiln::a3d::Animation>> animations;

protected:
    std::shared_ptr<Kiln::Image> load_image(const std::string& name) const override
    {
        const auto found = images.find(name);
        return found == images.end() ? nullptr : found->second;
    }
    std::shared_ptr<talvo::kiln::a3d::Animation> load_animation(const std::string& name) const override
    {
        const auto found = animations.find(name);
        return found == animations.end() ? nullptr : found->second;
    }
};

// Draws an item in hand onto a small screen held in memory and reads back single pixels.
class InHandPictures : public ObjectsFixture {
protected:
    static std::uint32_t pixel(Kiln::MemoryImage& image, int x, int y)
    {
        return image.GetBits()[static_cast<std::size_t>(y) * image.GetWidth() + x];
    }
    // What the picture draws with the cursor at the origin.
    static std::shared_ptr<Kiln::MemoryImage> drawn(InventoryItemInHandRenderable& picture)
    {
        auto screen = std::make_shared<Kiln::MemoryImage>();
        screen->Create(40, 40);
        // Clearing sets every pixel to 0, so an alpha of 0 afterwards means that nothing was drawn
        // there.
        screen->ClearBits();
        Kiln::ImageGraphics graphics(screen.get());
        picture.draw(graphics);
        return screen;
    }
};

TEST_F(InHandPictures, AnAnimationOfAnyNameWinsOverEveryPicture)
{
    Kiln::InstallSoftwareRasterizer(); // animation frames are drawn by triangles
    auto key = add(std::make_shared<kv::InventoryItemSceneObject>("key", 1));
    auto item = std::make_shared<kv::InventoryItemGameObject>(key);
    talvo::kiln::a3d::Animation made;
    made.objects.push_back(a3d_scene::pixel_quad("q", 20, 20, 10, 0, solid(2, 2)));
    std::shared_ptr<talvo::kiln::a3d::Animation> turning = a3d_scene::round_trip(made);
    // The parts get their texture after the round trip, because these are the objects the item
    // will draw.
    for (auto& part : turning->objects)
        part->material.map.texture = solid(2, 2);

    ScriptedItem picture(item, nullptr, false);
    // The picture has the more specific in-hand name and the animation only the plain one, so the
    // animation wins by its kind and not by its name. The sizes tell them apart: the picture is 6
    // by 6, the frame 10 by 10.
    picture.images["inventory/key_in_hand"] = solid(6, 6);
    picture.animations["inventory/key"] = turning;
    const std::shared_ptr<Kiln::Image> frame = picture.in_hand_image();
    ASSERT_TRUE(picture.animation());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 10);
    EXPECT_EQ(frame->GetHeight(), 10);
    const auto screen = drawn(picture);
    EXPECT_EQ(pixel(*screen, 25, 25) >> 24, 255u) << "the frame drawn at the cursor";
    // The red square of the bare item below covers this same pixel, so finding it clear rules the
    // square out.
    EXPECT_EQ(pixel(*screen, 1, 1) >> 24, 0u) << "no placeholder";

    // With nothing to show, a red square marks the cursor.
    ScriptedItem bare(item, nullptr, false);
    EXPECT_EQ(bare.in_hand_image(), nullptr);
    // The screen returned by drawn lives until the end of the whole expression, so reading from it
    // here is valid.
    EXPECT_EQ(pixel(*drawn(bare), 1, 1), 0xFFFF0000u);
}

} // namespace

} // namespace item_in_hand_renderables_test
