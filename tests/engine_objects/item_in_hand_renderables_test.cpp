// The item-in-hand pictures over fixed steps: the pulse shrinks and comes
// back, the contour fades in and out in 0.2 s, and the target hint contracts
// onto its centre while fading in to half opacity.

#include <gtest/gtest.h>

#include "game/engine/KelvaneSceneInputHandler.h"
#include "game/engine/inventory/InventoryGameObject.h"
#include "game/engine/renderables/ItemInHandRenderables.h"
#include "game/engine/renderables/SceneObjectRenderables.h"
#include "objects_fixture.h"

namespace {

using namespace objectstest;
using kv::InventoryItemInHandRenderable;
using kv::ItemInHandTargetHintRenderable;

// Steps the renderables by hand through update() with chosen times and reads back scale, alpha,
// position and the removed flag, so the results depend on neither a real clock nor any drawing.
// The fly-back tests call no update at all: they check flights that are already over when
// constructed.
TEST(ItemInHandRenderables, PulseShrinksAndComesBack)
{
    InventoryItemInHandRenderable picture({}, nullptr, false);
    picture.pulse();
    // The scale loses 0.125 in each of the first three steps, reaching 0.625 after 0.15 s. It is
    // back at 1 by 0.25 s, and the last step checks that it stays there.
    const struct {
        float step, scale;
    } steps[] = {{0.05f, 0.875f}, {0.05f, 0.75f}, {0.05f, 0.625f}, {0.1f, 1.0f}, {0.05f, 1.0f}};
    for (const auto& s : steps) {
        picture.update(s.step);
        EXPECT_NEAR(picture.scale(), s.scale, 1e-4f);
    }
    // A pulse started while one runs starts again at full size.
    picture.pulse();
    // By now the scale is down to 0.75, so the exact 1 below can only come from the restart, which
    // takes effect without an update.
    picture.update(0.1f);
    picture.pulse();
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
    // The steps add up to 0.25 s, past the 0.2 s fade. The value must stop at exactly 1, hence the
    // exact comparison.
    with.update(0.15f);
    EXPECT_EQ(with.contour_alpha(), 1.0f);
    with.set_over_target(false);
    with.update(0.1f);
    EXPECT_NEAR(with.contour_alpha(), 0.5f, 1e-5f);
    // Only 0.1 s of the fade out was left, so this step overshoots and the alpha must stop at 0.
    with.update(0.2f);
    EXPECT_EQ(with.contour_alpha(), 0.0f);
}

TEST(ItemInHandRenderables, TargetHintContractsAndFadesIn)
{
    ItemInHandTargetHintRenderable hint(0.35f, {100, 50}, solid(20, 10));
    EXPECT_FALSE(hint.is_removed());
    hint.update(0.0f);
    EXPECT_EQ(hint.scale(), 1.0f);
    EXPECT_EQ(hint.alpha(), 0.0f);
    // The position is the top left corner of a 20 x 10 picture centred on the point: 100 - 10 = 90
    // and 50 - 5 = 45.
    EXPECT_EQ(hint.position(), (talvo::math::Point2<int>{90, 45}));
    for (int i = 0; i < 6; ++i)
        hint.update(0.05f);
    EXPECT_FALSE(hint.is_removed());
    // After 0.30 s of 0.35 s, a seventh of the time is left, and the scale equals that share.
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
    kv::InventoryItemFlyBackRenderable gone(solid(4, 4), {0, 0}, {}, "key");
    EXPECT_TRUE(gone.is_removed());
    auto inventory = std::make_shared<kv::InventoryGameObject>();
    // The inventory exists this time but has no slot for the key, so the flight has no
    // destination.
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
    // The flight is over before any update, so the object it was meant to carry must not be left
    // hidden.
    EXPECT_TRUE(blank->is_visible());
}

} // namespace
