// The grass cutter: stamping the eraser along segments on small memory
// images, the heading and the turn before driving, the drive that cuts, and
// the path saved and the cut picture rebuilt from it.

#include <gtest/gtest.h>

#include <cmath>

#include "game/world/objects/GrassCutterSceneObject.h"
#include "support/game/world/objects_fixture.h"

namespace grass_cutter_test {

namespace {

using namespace objectstest;
using kv::GrassCutterSceneObject;
namespace math = talvo::math;

std::shared_ptr<Kiln::MemoryImage> filled(int width, int height, std::uint32_t argb)
{
    return a3d_scene::texture(width, height, argb);
}

int alpha_at(Kiln::MemoryImage& image, int x, int y)
{
    return static_cast<int>(image.GetBits()[static_cast<std::size_t>(y) * image.GetWidth() + x] >> 24);
}

TEST(GrassCutterStamps, StepsAlongTheSegmentAndClampTheAlpha)
{
    struct Case {
        std::uint32_t step;
        int length;
        std::vector<int> cut;
    };
    const Case cases[] = {
        {5, 12, {0, 5, 10}},
        {1, 3, {0, 1, 2, 3}},
        {0, 3, {0, 1, 2, 3}}, // a step of 0 counts as 1
        {4, 0, {}},           // no length, no stamp
    };
    const auto eraser = filled(1, 1, 0xFF000000u);
    for (const Case& c : cases) {
        auto cut = filled(20, 1, 0xFF00FF00u);
        kv::stamp_segment(*cut, *eraser, {0, 0}, {c.length, 0}, c.step);
        std::vector<int> seen;
        for (int x = 0; x < 20; ++x)
            if (alpha_at(*cut, x, 0) == 0)
                seen.push_back(x);
        EXPECT_EQ(seen, c.cut) << "step " << c.step;
        EXPECT_EQ(cut->GetBits()[0] & 0x00FFFFFFu, 0x0000FF00u) << "the colour stays";
    }

    // A half-transparent eraser lowers to at most 255 - its alpha, once;
    // the eraser is centred and clipped to the picture.
    auto cut = filled(4, 4, 0xFF000000u);
    const auto soft = filled(3, 3, 0x80000000u);
    kv::stamp_eraser(*cut, *soft, {0, 0});
    kv::stamp_eraser(*cut, *soft, {0, 0});
    EXPECT_EQ(alpha_at(*cut, 0, 0), 127);
    EXPECT_EQ(alpha_at(*cut, 1, 1), 127);
    EXPECT_EQ(alpha_at(*cut, 2, 2), 255);
    kv::stamp_eraser(*cut, *soft, {50, 50});
    EXPECT_EQ(alpha_at(*cut, 3, 3), 255);

    EXPECT_FLOAT_EQ(kv::heading({0, 0}, {0, -5}), 0.0f);
    EXPECT_FLOAT_EQ(kv::heading({0, 0}, {5, 0}), 3.14159265f / 2.0f);
    EXPECT_FLOAT_EQ(kv::heading({0, 0}, {-5, 0}), -3.14159265f / 2.0f);
    EXPECT_FLOAT_EQ(std::fabs(kv::heading({0, 0}, {0, 5})), 3.14159265f);
}

class GrassCutter : public ObjectsFixture {
protected:
    static std::pair<int, int> at(const GrassCutterSceneObject& object)
    {
        const Kiln::IntPoint p = object.cutter_renderable()->position();
        return {p.x, p.y};
    }
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        pictures->images["lawn"] = filled(100, 100, 0xFF00FF00u);
        pictures->images["eraser"] = filled(4, 4, 0xFF000000u);
        pictures->images["mower"] = filled(8, 8, 0xFF0000FFu);
        const std::string node = path_of("lawn") + "/grasscutter";
        set_value(path_of("lawn"), "position", "200; 100");
        set_value(node, "dodge_image", "eraser");
        set_value(node, "grass_cutter", "mower");
        set_value(node, "start_pos", "10; 90");
        set_value(node, "rotation_center", "4; 4");
        set_value(node, "dodge_step", "2");
    }
    std::shared_ptr<GrassCutterSceneObject> lawn() { return add(std::make_shared<GrassCutterSceneObject>("lawn", 2)); }
};

TEST_F(GrassCutter, TurnsThenDrivesAndCutsItsPath)
{
    auto object = lawn();
    ASSERT_TRUE(object->cut_image());
    ASSERT_TRUE(object->cutter_renderable());
    EXPECT_EQ(at(*object), (std::pair<int, int>{206, 186}));
    EXPECT_EQ(object->cutter_renderable()->deep_level(), 3);

    // Straight up: no turn, 50 pixels at 100 per second.
    object->click_at({210, 140});
    ASSERT_TRUE(object->move());
    object->click_at({250, 150});
    EXPECT_EQ(object->path().size(), 2u) << "ignored while moving";
    object->update(0.25f);
    EXPECT_EQ(at(*object), (std::pair<int, int>{206, 161}));
    Kiln::MemoryImage& cut = *object->cut_image();
    EXPECT_EQ(alpha_at(cut, 10, 70), 0);
    EXPECT_EQ(alpha_at(cut, 10, 50), 255) << "not yet reached";
    object->update(0.25f);
    EXPECT_FALSE(object->move());
    EXPECT_EQ(alpha_at(cut, 10, 41), 0) << "cut up to the target";
    EXPECT_EQ(alpha_at(cut, 30, 60), 255);

    // Straight down turns by pi first (pi per second), without driving.
    object->click_at({210, 190});
    EXPECT_FLOAT_EQ(std::fabs(object->cutter_angle()), 3.14159265f);
    object->update(0.5f);
    ASSERT_TRUE(object->move());
    EXPECT_EQ(object->move()->travelled, 0.0f);
    EXPECT_NEAR(std::fabs(object->move()->current_angle), 3.14159265f / 2.0f, 1e-4f);
    // Turning the other way (the two ways are equal), it settles on the
    // heading only once it passes it, and drives from the next update.
    object->update(0.5f);
    object->update(0.1f);
    EXPECT_EQ(object->move()->current_angle, object->cutter_angle());
    EXPECT_EQ(object->move()->travelled, 0.0f);
    object->update(0.1f);
    EXPECT_FLOAT_EQ(object->move()->travelled, 10.0f);
}

TEST_F(GrassCutter, TheHeadingIsNotThePatchsAngle)
{
    set_value(path_of("lawn") + "/grasscutter", "start_angle", "1.5");
    auto object = lawn();
    EXPECT_FLOAT_EQ(object->cutter_angle(), 1.5f);
    // Turns, hit tests and scripts ask the patch through its base: the
    // grass itself stands unturned, so a relative turn starts from 0.
    const kv::RenderableSceneObject& patch = *object;
    EXPECT_EQ(patch.angle(), 0.0f);
    object->set_angle(0.25f);
    EXPECT_FLOAT_EQ(patch.angle(), 0.25f);
    EXPECT_FLOAT_EQ(object->cutter_angle(), 1.5f);
}

TEST_F(GrassCutter, APathSavedMidMoveRebuildsTheWholeCut)
{
    auto object = lawn();
    object->click_at({210, 140});
    object->update(0.1f);
    const std::string bytes = saved(*object);
    hall->remove_object(object.get());

    auto again = std::make_shared<GrassCutterSceneObject>();
    ASSERT_TRUE(load(*again, bytes));
    EXPECT_EQ(again->path(), (std::vector<math::Point2<int>>{{10, 90}, {10, 40}}));
    add(again);
    ASSERT_TRUE(again->cut_image());
    EXPECT_FALSE(again->move());
    EXPECT_EQ(alpha_at(*again->cut_image(), 10, 42), 0) << "the interrupted segment shows cut";
    EXPECT_EQ(at(*again), (std::pair<int, int>{206, 136}));
    EXPECT_EQ(saved(*again), bytes) << "the same record";

    // A zero step from the level counts as 1; a long-count marker is read.
    set_value(path_of("lawn") + "/grasscutter", "dodge_step", "0");
    EXPECT_EQ(again->dodge_step(), 1u);
    std::string marked = bytes;
    const std::size_t count_at = bytes.size() - 5 - 2 * 8 - 4;
    marked.insert(count_at, std::string("\xFE\xFF\xFF\xFF", 4));
    GrassCutterSceneObject from_marked;
    ASSERT_TRUE(load(from_marked, marked));
    EXPECT_EQ(from_marked.path().size(), 2u);
}

} // namespace

} // namespace grass_cutter_test
