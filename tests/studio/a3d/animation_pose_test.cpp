// Posing an animation for a time: which objects take their pose, the camera
// switch, the length and looping, and the named transformations.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/Controllers.h"
#include "support/studio/a3d/a3d_scene.h"

namespace animation_pose_test {

using namespace a3d_scene;
using talvo::g::Controller;

namespace {

using DiscreteVisibilityKeys = talvo::g::DiscreteInterpolator<talvo::g::DiscreteFloatKey>;
using SwitchKeys = Animation::CameraSwitch;

// Counts how often it is applied.
class CountingController : public Controller {
 public:
  // The time passed in is ignored, because the test needs the number of poses and not their
  // values.
  void apply(float) override { ++applied; }
  int applied = 0;
};

// An animation of one still textured quad.
std::unique_ptr<Animation> one_quad(const std::shared_ptr<Object>& object) {
  // The animation shares the object with the caller, so a test can keep its pointer, pose through
  // the animation and then read the result from the object.
  auto a = std::make_unique<Animation>();
  a->objects.push_back(object);
  return a;
}

// The matrix keeps its translation in the fourth row, so m[3][0] is the x offset left by the last
// pose.
float moved_x(const Object& o) { return o.transformation.transformation.m[3][0]; }

}  // namespace

TEST(AnimationPose, TheSameTimePosesOnceUntilTheCacheIsReset) {
  auto object = quad("q", 0, 0, 1, 1);
  object->material.map.texture = texture(2, 2, 0xFFFFFFFF);
  RefPtr<CountingController> counter(new CountingController());
  object->attach(counter);
  auto a = one_quad(object);

  // The second call with the same time must not reach the controller again, so the count stays at
  // 1 until the time changes to 2.
  a->set_time(1);
  a->set_time(1);
  EXPECT_EQ(counter->applied, 1);
  a->set_time(2);
  EXPECT_EQ(counter->applied, 2);
  a->reset_cache();
  // A reset leaves -1 as the posed time. The next set_time(2) then differs from it and poses
  // again, although 2 was the last time posed before the reset.
  EXPECT_EQ(a->posed_time, -1);
  a->set_time(2);
  EXPECT_EQ(counter->applied, 3);
}

TEST(AnimationPose, HiddenTransparentOrUntexturedObjectsKeepTheirLastPose) {
  struct Case {
    const char* what;
    std::function<void(Object&)> hide_after_5;
  };
  // Both ways of hiding leave the object visible at 2 and hidden at 7, the two times the loop
  // below poses.
  const Case cases[] = {
      {"visibility 0",
       [](Object& o) {
         auto c = controller<DiscreteVisibilityController>(0, 10);
         c->interpolator = keys<DiscreteVisibilityKeys>({{0, 1.0f}, {5, 0.0f}});
         o.attach(c);
       }},
      {"alpha 0",
       [](Object& o) {
         auto c = controller<MaterialAlphaController>(0, 10);
         // The second key at 5 holds alpha at 1 until then. The third, just after it, brings alpha
         // to 0 well before 7, without a long fade in between.
         c->interpolator = keys<FloatKeys>({{0, 1.0f}, {5, 1.0f}, {5.001f, 0.0f}});
         o.material.attach(c);
       }},
  };
  for (const Case& c : cases) {
    auto object = quad("q", 0, 0, 1, 1);
    object->material.map.texture = texture(2, 2, 0xFFFFFFFF);
    // x runs from 0 to 10 over ten seconds, so it equals the time. An object that is still posed
    // at 7 would show 7, while one that keeps its last pose shows the 2 from before.
    move(*object, {{0, {0, 0, 0}}, {10, {10, 0, 0}}}, 0, 10);
    c.hide_after_5(*object);
    auto a = one_quad(object);
    a->set_time(2);
    EXPECT_FLOAT_EQ(moved_x(*object), 2) << c.what;
    a->set_time(7);
    EXPECT_FLOAT_EQ(moved_x(*object), 2) << c.what << ": hidden at 7";
  }

  auto untextured = quad("q", 0, 0, 1, 1);
  move(*untextured, {{0, {0, 0, 0}}, {10, {10, 0, 0}}}, 0, 10);
  auto a = one_quad(untextured);
  a->set_time(3);
  EXPECT_FLOAT_EQ(moved_x(*untextured), 0) << "never posed without a texture";
  // Once the texture is there the object takes part in posing. The next check uses the new time 4,
  // since 3 has been set already and a repeated time does not pose again.
  untextured->material.map.texture = texture(2, 2, 0xFFFFFFFF);
  a->set_time(4);
  EXPECT_FLOAT_EQ(moved_x(*untextured), 4);
}

TEST(AnimationPose, TheCameraSwitchChoosesByNameAndLooksUpOnlyChangedNames) {
  Animation a;
  auto first = ortho_camera({0, 50, 0}, 200, 100);
  auto second = ortho_camera({0, 80, 0}, 200, 100);
  // The map shares ownership of the cameras. The current camera is compared below as a plain
  // pointer with the ones held here.
  a.cameras["first"] = first;
  a.cameras["second"] = second;
  a.camera_switch = std::make_shared<SwitchKeys>();
  for (const auto& [time, name] :
       {std::pair<float, const char*>{0, "first"}, {5, "second"}, {8, "missing"}})
    a.camera_switch->add_key({name, time});

  struct Step {
    float time;
    Camera* camera;
    const char* name;
  };
  // The times also run backwards, from 9 to 2, so the choice has to follow the time asked for and
  // not just step forward through the keys. A name without a camera gives null but is still
  // reported as the current name.
  const Step steps[] = {
      {-1.5f, first.get(), "first"},  // before the first key
      {1, first.get(), "first"},     {6, second.get(), "second"},
      {9, nullptr, "missing"},       {2, first.get(), "first"},
  };
  for (const Step& s : steps) {
    a.set_time(s.time);
    EXPECT_EQ(a.current_camera, s.camera) << s.time;
    EXPECT_EQ(a.current_camera_name, s.name) << s.time;
  }
  // The chosen camera is posed: its view looks from its eye.
  EXPECT_FLOAT_EQ(first->view.m[3][2], 50);

  // The last step left "first" as the current name, so this call changes it back to "missing" and
  // looks it up while the map has no such camera.
  a.set_time(9);
  EXPECT_EQ(a.current_camera, nullptr);
  // A camera under that name now exists, but 9.5 still falls under the key at 8. The name does not
  // change, so the null found at 9 stays in place.
  a.cameras["missing"] = ortho_camera({0, 10, 0}, 20, 20);
  a.set_time(9.5f);
  EXPECT_EQ(a.current_camera, nullptr) << "the same name is not looked up again";
}

TEST(AnimationPose, PlayTimeIsTheLatestEndOfTheControllersThatSpanTime) {
  struct Case {
    const char* what;
    std::function<void(Animation&)> build;
    float expected;
  };
  // The result is the largest max_time among the controllers whose min and max differ, wherever
  // they hang: on objects, materials, maps, morphs, fog, named transformations or the camera side.
  // With none it is 0.
  const Case cases[] = {
      {"nothing spans time", [](Animation&) {}, 0},
      {"ends at 2.5 and 4",
       [](Animation& a) {
         a.objects[0]->attach(controller<DiscreteVisibilityController>(0, 2.5f));
         a.objects[0]->material.map.attach(controller<DiscreteVisibilityController>(1, 4));
       },
       4},
      {"equal min and max are ignored",
       [](Animation& a) {
         // The morph controller spans 1 to 3 and counts. The fog controller has 7 as both ends and
         // is dropped, so the answer is 3 and not 7.
         a.objects[0]->morph.attach(controller<MorphTimeController>(1, 3));
         a.fog.attach(controller<FogDensityController>(7, 7));
       },
       3},
      {"an endless controller",
       [](Animation& a) {
         a.objects[0]->material.second_map.attach(controller<MaterialAlphaController>(0, INFINITY));
       },
       INFINITY},
      {"ends at the smallest normal float",
       [](Animation& a) { a.fog.attach(controller<FogDensityController>(-1, FLT_MIN)); }, 0},
      {"a named transformation",
       [](Animation& a) {
         talvo::g::TransformationController t;
         t.min_time = 2;
         t.max_time = 6;
         a.named_transformations.emplace("anchor", t);
       },
       6},
      {"the camera switch and the camera of its last key",
       [](Animation& a) {
         // The switch spans 0 to 3 and the camera of its last key ends at 9, so the result is 9.
         // The 50 of the early camera must not show up, though the switch does name that camera.
         auto early = ortho_camera({0, 1, 0}, 10, 10);
         early->attach(controller<CameraFovController>(0, 50));  // not the last key's camera
         auto late = ortho_camera({0, 1, 0}, 10, 10);
         late->transformation.min_time = 0;
         late->transformation.max_time = 9;
         a.cameras["early"] = early;
         a.cameras["late"] = late;
         a.camera_switch = std::make_shared<SwitchKeys>();
         a.camera_switch->add_key({"early", 0});
         a.camera_switch->add_key({"late", 3});
       },
       9},
      {"a switch of one key spans no time",
       [](Animation& a) {
         a.camera_switch = std::make_shared<SwitchKeys>();
         // With a single key the first and last times are both 12, which is an empty span, so the
         // 12 does not count.
         a.camera_switch->add_key({"none", 12});
       },
       0},
  };
  for (const Case& c : cases) {
    Animation a;
    a.objects.push_back(quad("q", 0, 0, 1, 1));
    c.build(a);
    // The comparison is exact on purpose of the infinite case: infinity equals itself, while a
    // tolerance check would subtract the two and get NaN.
    EXPECT_EQ(a.play_time(), c.expected) << c.what;
  }
}

TEST(AnimationPose, LoopedWhenAnyControllerRepeats) {
  Animation a;
  a.objects.push_back(quad("q", 0, 0, 1, 1));
  a.objects[0]->material.attach(controller<MaterialAlphaController>(0, 2));
  a.fog.attach(controller<FogDensityController>(0, 2, Controller::clamp));
  // Neither the default mode of the helper's controllers nor clamp counts as looping, and the
  // quad's own transformation does not either.
  EXPECT_FALSE(a.is_looped());

  const std::function<void(Animation&)> repeats[] = {
      [](Animation& a) { a.objects[0]->transformation.loop_mode = Controller::repeat; },
      [](Animation& a) {
        a.objects[0]->morph.attach(controller<MorphTimeController>(0, 1, Controller::ping_pong));
      },
      [](Animation& a) {
        a.fog.attach(controller<FogDensityController>(0, 1, Controller::repeat));
      },
      [](Animation& a) {
        talvo::g::TransformationController t;
        a.named_transformations.emplace("n", t);  // repeats by default
      },
  };
  for (const auto& change : repeats) {
    // A fresh animation for each change keeps them apart, so one repeating controller has to be
    // enough by itself. Ping-pong counts as repeating too.
    Animation b;
    b.objects.push_back(quad("q", 0, 0, 1, 1));
    change(b);
    EXPECT_TRUE(b.is_looped());
  }
}

TEST(AnimationPose, NamedTransformationsMapTheirOriginToPixels) {
  Animation a;
  talvo::g::TransformationController anchor;
  // Halfway, at time 5, the origin is at (5, 20, 10). Without a camera x and the negated y are the
  // answer, (5, -20), and z plays no part.
  anchor.position = keys<VectorKeys>({{0, {0, 0, 0}}, {10, {10, 40, 20}}});
  anchor.min_time = 0;
  anchor.max_time = 10;
  anchor.loop_mode = Controller::clamp;
  a.named_transformations.emplace("anchor", anchor);

  EXPECT_TRUE(a.has_transformation("anchor"));
  EXPECT_FALSE(a.has_transformation("Anchor"));
  // An unknown name is no error: it gives the identity matrix, whose origin maps to (0, 0). Names
  // are matched with their case.
  EXPECT_EQ(a.object_transformation("absent", 1), Kiln::Matrix4::Identity());
  EXPECT_EQ(a.point_position("absent", 1), Point2f(0, 0));

  // Without a camera only y is flipped; the time is mapped by the
  // controller (clamped at 10).
  EXPECT_EQ(a.point_position("anchor", 5), Point2f(5, -20));
  EXPECT_EQ(a.point_position("anchor", 30), Point2f(10, -40));

  // An orthographic camera 50 units up the y axis looking down it, with a
  // 200 x 100 viewport: the axis lands on the centre, x goes right, z up.
  a.cameras["top"] = ortho_camera({0, 50, 0}, 200, 100);
  a.camera_switch = std::make_shared<SwitchKeys>();
  a.camera_switch->add_key({"top", 0});
  // Setting a time makes the switch choose its camera, which the point's projection then goes
  // through.
  a.set_time(0);
  const Point2f p = a.point_position("anchor", 5);
  // At time 5 the origin is again (5, 20, 10). From the centre (100, 50), x goes 5 to the right
  // and z goes 10 up, giving (105, 40). The 20 along the view axis changes only the depth.
  EXPECT_NEAR(p.x, 105, 1e-3);
  EXPECT_NEAR(p.y, 40, 1e-3);
}

}  // namespace animation_pose_test
