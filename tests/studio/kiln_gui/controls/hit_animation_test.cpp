// A hit animation refines a control's hit test to the pixels its animation
// draws, inside the animation's covered rectangle placed at the control.

#include <gtest/gtest.h>

#include <memory>

#include "framework/core/app/Graphics.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "studio/a3d/AnimationRender.h"
#include "support/studio/a3d/a3d_scene.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace hit_animation_test {

namespace {

using namespace guitest;

class HitAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Kiln::InstallGraphicsParts();
    Kiln::InstallSoftwareRasterizer();
  }
  void TearDown() override {
    Kiln::GetGraphicsParts() = {};
    Kiln::SetSoftwareTriangleDrawer(nullptr);
  }

  Log log;
};

TEST_F(HitAnimationTest, OnlyDrawnPixelsOfTheAnimationAreHit) {
  // An 8 x 8 quad at the animation's origin: its upper half opaque, its
  // lower half transparent.
  a3d_scene::Animation made;
  made.objects.push_back(a3d_scene::pixel_quad("q", 0, 0, 8, 0, nullptr));
  std::shared_ptr<a3d_scene::Animation> animation = a3d_scene::round_trip(made);
  animation->objects.at(0)->material.map.texture =
      a3d_scene::texture(16, 16, [](int, int y) { return y < 8 ? 0xFFFF0000u : 0x00000000u; });
  auto render = std::make_shared<talvo::kiln::a3d::AnimationRender>();
  render->set_animation(animation);

  Probe p("p", log, {10, 20}, {50, 50});
  p.set_hit_animation(render);
  struct Case {
    Point2<int> at;
    bool hit;
  };
  const Case cases[] = {
      {{11, 21}, true},  {{16, 22}, true},  {{12, 26}, false},  // transparent half
      {{18, 21}, false}, {{11, 28}, false},                     // beyond the 8 x 8 box
      {{9, 21}, false},                                         // outside the control
  };
  for (const Case& c : cases) EXPECT_EQ(p.inside(c.at), c.hit) << c.at.x << "," << c.at.y;

  // A player without an animation draws nothing and is never hit.
  p.set_hit_animation(std::make_shared<talvo::kiln::a3d::AnimationRender>());
  EXPECT_FALSE(p.inside({11, 21}));
}

}  // namespace

}  // namespace hit_animation_test
