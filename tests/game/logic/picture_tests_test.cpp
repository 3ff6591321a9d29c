// The picture tests of scene objects: rectangles, a renderable's picture,
// crossing, cover and the draw order, on small memory images.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "game/logic/PictureTests.h"
#include "studio/kiln/ImageTests.h"
#include "support/game/logic/engine_doubles.h"

namespace picture_tests_test {

namespace {

using namespace enginetest;

std::shared_ptr<MaterialObject> material(const std::shared_ptr<Kiln::Image>& input, int x, int y)
{
    auto object = std::make_shared<MaterialObject>("m");
    object->input = input;
    object->at = {x, y};
    return object;
}

std::shared_ptr<RenderableObject> with_image(const std::shared_ptr<Kiln::Image>& image, int x, int y)
{
    auto renderable = std::make_shared<ImageRenderable>();
    renderable->picture = image;
    renderable->at = {x, y};
    auto object = std::make_shared<RenderableObject>("i");
    object->renderable_ = renderable;
    return object;
}

std::shared_ptr<RenderableObject> with_animation(kv::FloatPoint at, kv::FloatRect box)
{
    auto renderable = std::make_shared<AnimationRenderable>();
    renderable->exact_at = at;
    renderable->box = box;
    auto object = std::make_shared<RenderableObject>("a");
    object->renderable_ = renderable;
    return object;
}

TEST(PictureTests, Rectangles)
{
    const struct {
        kv::Rect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {20, 20, 20, 20}},
        {{0, 0, 10, 10}, {5, -5, 15, 5}, {5, 0, 10, 5}},
        {{0, 0, 10, 10}, {2, 2, 4, 4}, {2, 2, 4, 4}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::intersect_rect(c.a, c.b), c.expected);
        kv::Rect in_place = c.a;
        kv::intersect_rect_in_place(in_place, c.b);
        EXPECT_EQ(in_place, c.expected);
    }
    const kv::FloatVector size = kv::rect_size({1.5f, 2.0f, 4.0f, 3.5f});
    EXPECT_FLOAT_EQ(size.x, 2.5f);
    EXPECT_FLOAT_EQ(size.y, 1.5f);
}

TEST(PictureTests, AnImageRenderableGivesItsOwnImage)
{
    ImageRenderable renderable;
    renderable.picture = solid(4, 4);
    EXPECT_EQ(kv::object_renderable_image(&renderable), renderable.picture);
    EXPECT_EQ(kv::object_renderable_image(&renderable), renderable.picture);
    EXPECT_EQ(kv::object_renderable_image(nullptr), nullptr);
}

TEST(PictureTests, AnAnimationIsDrawnIntoANewImageOfItsRoundedBox)
{
    AnimationRenderable renderable;
    renderable.box = {10.4f, 20.5f, 13.6f, 22.5f};
    const auto first = kv::object_renderable_image(&renderable);
    const auto second = kv::object_renderable_image(&renderable);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetWidth(), 3);  // 3.2
    EXPECT_EQ(first->GetHeight(), 2); // 2.0
    ASSERT_EQ(renderable.rendered_at.size(), 2u);
    EXPECT_FLOAT_EQ(renderable.rendered_at[0].x, -10.0f);
    EXPECT_FLOAT_EQ(renderable.rendered_at[0].y, -21.0f); // 20.5 rounds away from zero
}

TEST(PictureTests, AnyOtherRenderableIsDrawnAtTheOriginAndPutBack)
{
    DrawnRenderable renderable;
    renderable.at = {7, 9};
    renderable.size = {3, 2};
    auto image = kv::object_renderable_image(&renderable);
    ASSERT_EQ(renderable.drawn_at.size(), 1u);
    EXPECT_EQ(renderable.drawn_at[0].x, 0);
    EXPECT_EQ(renderable.position().x, 7);
    EXPECT_EQ(renderable.position().y, 9);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->ReadPixel(2, 1).GetAlpha(), 255);

    renderable.visible = false;
    image = kv::object_renderable_image(&renderable);
    EXPECT_EQ(image->ReadPixel(1, 1).GetAlpha(), 0);
    EXPECT_EQ(renderable.position().x, 7);

    renderable.throw_on_draw = true;
    EXPECT_THROW(kv::object_renderable_image(&renderable), std::runtime_error);
    EXPECT_EQ(renderable.position().x, 7);
    EXPECT_EQ(renderable.position().y, 9);
}

TEST(PictureTests, TheCoarseCrossingTestSamplesEveryEighthPixel)
{
    // Each mask is opaque at one pixel only: (3, 5) of the common area.
    auto dot = mask(16, 16, [](int x, int y) { return x == 3 && y == 5; });
    auto a = material(dot, 0, 0);
    auto b = material(dot, 0, 0);
    EXPECT_TRUE(kv::objects_crossing(*a, *b, true));
    EXPECT_FALSE(kv::objects_crossing(*a, *b, false));

    // On the grid: (8, 8) from the common area's top-left.
    auto grid = mask(16, 16, [](int x, int y) { return x == 8 && y == 8; });
    EXPECT_TRUE(kv::objects_crossing(*material(grid, 0, 0), *material(grid, 0, 0), false));
    // Apart.
    EXPECT_FALSE(kv::objects_crossing(*material(grid, 0, 0), *material(grid, 100, 0), true));
}

TEST(PictureTests, TheMaskSitsAtTheRoundedPositionPlusItsOffset)
{
    auto dot = mask(4, 4, [](int x, int y) { return x == 0 && y == 0; });
    auto a = material(dot, 10, 10);
    auto b = material(dot, 0, 0);
    b->offset = {10, 10};
    EXPECT_TRUE(kv::objects_crossing(*a, *b, true));
    b->offset = {11, 10};
    EXPECT_FALSE(kv::objects_crossing(*a, *b, true));
}

TEST(PictureTests, AMaterialObjectWithoutMaskUsesItsRenderable)
{
    auto a = material(nullptr, 0, 0);
    auto renderable = std::make_shared<ImageRenderable>();
    renderable->picture = solid(4, 4);
    renderable->at = {2, 2};
    a->renderable_ = renderable;
    EXPECT_TRUE(kv::objects_crossing(*a, *with_image(solid(4, 4), 5, 5), true));
    EXPECT_FALSE(kv::objects_crossing(*a, *with_image(solid(4, 4), 6, 6), true));

    // A drawn renderable is drawn for the test.
    auto drawn = std::make_shared<DrawnRenderable>();
    drawn->at = {0, 0};
    drawn->size = {4, 4};
    auto c = std::make_shared<RenderableObject>("c");
    c->renderable_ = drawn;
    EXPECT_TRUE(kv::objects_crossing(*c, *with_image(solid(4, 4), 3, 3), true));
}

TEST(PictureTests, AnObjectWithoutPictureCrossesAndCoversNothing)
{
    RenderableObject nothing("none");
    auto image = with_image(solid(8, 8), 0, 0);
    auto empty_image = with_image(nullptr, 0, 0);
    EXPECT_FALSE(kv::objects_crossing(nothing, *image, true));
    EXPECT_FALSE(kv::objects_crossing(*image, nothing, true));
    EXPECT_FALSE(kv::objects_crossing(*empty_image, *image, true));
    EXPECT_FALSE(kv::object_covers(nothing, *image));
    EXPECT_FALSE(kv::object_covers(*image, nothing));
    EXPECT_FALSE(kv::object_covers(*empty_image, *image));
}

class CoverTest : public apptest::AppFixture {};

TEST_F(CoverTest, ImagesCoverWhereTheSampledOpaquePixelsOfBAreOpaqueInA)
{
    apptest::TestApp app;
    app.mWidth = 100;
    app.mHeight = 100;
    auto big = with_image(solid(32, 32), 0, 0);
    auto small = with_image(solid(16, 16), 8, 8);
    EXPECT_TRUE(kv::object_covers(*big, *small));
    EXPECT_FALSE(kv::object_covers(*small, *big)); // B reaches outside A
    // A hole on the sampling grid uncovers B; one off the grid does not.
    auto on_grid = with_image(mask(32, 32, [](int x, int y) { return !(x == 16 && y == 16); }), 0, 0);
    auto off_grid = with_image(mask(32, 32, [](int x, int y) { return !(x == 13 && y == 13); }), 0, 0);
    EXPECT_FALSE(kv::object_covers(*on_grid, *small));
    EXPECT_TRUE(kv::object_covers(*off_grid, *small));
    // Transparent pixels of B need no cover.
    auto ring = with_image(mask(16, 16, [](int x, int y) { return x > 0 || y > 0; }), 8, 8);
    auto holed = with_image(mask(32, 32, [](int x, int y) { return !(x == 8 && y == 8); }), 0, 0);
    EXPECT_TRUE(kv::object_covers(*holed, *ring));
}

TEST_F(CoverTest, OnlyThePartOfBInsideTheApplicationAreaCounts)
{
    apptest::TestApp app;
    app.mWidth = 40;
    app.mHeight = 40;
    auto partly_outside = with_image(solid(30, 30), 25, 25);
    auto a_covers_visible = with_image(solid(15, 15), 25, 25);
    EXPECT_TRUE(kv::object_covers(*a_covers_visible, *partly_outside));
    auto a_misses_corner = with_image(solid(14, 14), 26, 26);
    EXPECT_FALSE(kv::object_covers(*a_misses_corner, *partly_outside));
    // Wholly outside: an empty part counts as covered.
    EXPECT_TRUE(kv::object_covers(*with_image(solid(10, 10), 50, 50), *with_image(solid(5, 5), 52, 52)));
}

TEST_F(CoverTest, AnimationsCompareByTheirBoxes)
{
    apptest::TestApp app;
    auto animation = with_animation({10.0f, 10.0f}, {-10.0f, -10.0f, 30.0f, 30.0f}); // (0, 0)-(40, 40)
    auto inside = with_image(mask(20, 20, [](int, int) { return false; }), 10, 10);
    auto across = with_image(solid(20, 20), 30, 30);
    EXPECT_TRUE(kv::object_covers(*animation, *inside));
    EXPECT_FALSE(kv::object_covers(*animation, *across));
    EXPECT_TRUE(kv::object_covers(*with_image(solid(50, 50), 0, 0), *animation));
    EXPECT_TRUE(kv::object_covers(*animation, *with_animation({0.4f, 0.4f}, {5, 5, 10, 10})));
    EXPECT_FALSE(kv::object_covers(*animation, *with_animation({0.0f, 0.0f}, {35, 35, 45, 45})));
    // Animations are never drawn for the cover test.
    auto* renderable = static_cast<AnimationRenderable*>(animation->renderable_.get());
    EXPECT_TRUE(renderable->rendered_at.empty());
}

TEST_F(CoverTest, TheDrawOrderTestLooksOnlyAtShownObjectsAfterB)
{
    apptest::TestApp app;
    auto b = with_image(solid(16, 16), 8, 8);
    auto cover = with_image(solid(32, 32), 0, 0);
    auto hidden_cover = with_image(solid(32, 32), 0, 0);
    const bool no = false;
    hidden_cover->shown_override = &no;
    auto beside = with_image(solid(8, 8), 60, 60);

    using List = std::vector<std::shared_ptr<kv::RenderableSceneObjectFace>>;
    EXPECT_TRUE(kv::is_above_in_draw_order({}, b));
    EXPECT_TRUE(kv::is_above_in_draw_order(List{cover, b, beside}, b)); // covers from below
    EXPECT_TRUE(kv::is_above_in_draw_order(List{b, hidden_cover, beside}, b));
    EXPECT_FALSE(kv::is_above_in_draw_order(List{b, beside, cover}, b));
    EXPECT_TRUE(kv::is_above_in_draw_order(List{cover, beside}, b)); // B is not in the list
}

TEST(ImageTests, OverlapAndCoverOnMemoryImages)
{
    auto a = solid(10, 10);
    auto b = mask(10, 10, [](int x, int y) { return x == 9 && y == 9; });
    EXPECT_TRUE(talvo::kiln_game::images_overlap(*a, {0, 0}, *b, {0, 0}, 1, 0)); // step 0 is 1
    EXPECT_FALSE(talvo::kiln_game::images_overlap(*a, {0, 0}, *b, {0, 0}, 1, 2));
    EXPECT_FALSE(talvo::kiln_game::images_overlap(*a, {0, 0}, *b, {10, 0}, 1, 1)); // touching edges
    EXPECT_TRUE(talvo::kiln_game::image_covers(*a, {0, 0}, *b, {0, 0}, 1, false));
    EXPECT_FALSE(talvo::kiln_game::image_covers(*b, {0, 0}, *a, {0, 0}, 1, false));
    EXPECT_FALSE(talvo::kiln_game::image_covers(*a, {0, 0}, *b, {1, 0}, 1, false));
}

} // namespace

} // namespace picture_tests_test
