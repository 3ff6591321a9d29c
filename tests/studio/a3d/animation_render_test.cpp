// The animation player: sound tracks started and stopped over time windows
// and laps (with a recording double of the sound functions), jumps in time,
// placement and attachment, and its box, pixel and ray tests.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/crand.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/a3d/SoundFunctions.h"
#include "support/studio/a3d/a3d_device_fixture.h"
#include "support/studio/a3d/a3d_scene.h"
#include "support/studio/a3d/recording_image.h"

namespace animation_render_test {

using namespace a3d_scene;

namespace {

constexpr float pi = 3.14159265f;

// Records every call; handles count from 1; lengths by sound id.
class RecordingSounds : public talvo::kiln::a3d::SoundFunctions {
 public:
  std::int32_t play_sound(std::int32_t id, bool looping) override {
    // The text is built before the counter moves on, so the handle written here is the same one
    // that is returned.
    calls.push_back("play " + std::to_string(id) + (looping ? " loop" : "") + " -> " +
                    std::to_string(next));
    return next++;
  }
  void stop_sound(std::int32_t handle) override {
    calls.push_back("stop " + std::to_string(handle));
  }
  void fade_in_sound(std::int32_t handle, float speed) override {
    // The usual speed leaves no mark in the text, while a different one adds words. The plain
    // strings expected by the tests therefore check the speed as well.
    calls.push_back("fade in " + std::to_string(handle) +
                    (speed == 0.008f ? "" : " at another speed"));
  }
  void fade_out_sound(std::int32_t handle, bool stop, float speed) override {
    calls.push_back("fade out " + std::to_string(handle) + (stop ? " and stop" : "") +
                    (speed == 0.008f ? "" : " at another speed"));
  }
  void set_sound_position(std::int32_t handle, float seconds) override {
    char text[64];
    // Two decimals keep the expected strings free of rounding noise, for example "position 2
    // 2.50".
    std::snprintf(text, sizeof text, "position %d %.2f", handle, seconds);
    calls.push_back(text);
  }
  // A sound without an entry lasts one second. Asking with count first keeps the lookup from
  // adding an empty entry to the map.
  float sound_length(std::int32_t id) override { return lengths.count(id) ? lengths[id] : 1.0f; }

  std::vector<std::string> calls;
  std::map<std::int32_t, float> lengths;
  // Clearing the calls does not reset this counter. A test that wants handles from 1 for a new
  // player sets it back itself.
  std::int32_t next = 1;
};

class AnimationPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    sounds = std::make_shared<RecordingSounds>();
    talvo::kiln::a3d::set_sound_functions(sounds);
    // A fixed seed makes the choice among several sounds the same on each run.
    platform::csrand(1);
  }
  // The double is installed for the whole program, so it is taken out again before the next test.
  void TearDown() override { talvo::kiln::a3d::set_sound_functions(nullptr); }

  // An animation of play time 2 (a fog controller over [0, 2]) with one
  // track.
  std::shared_ptr<Animation> with_track(float start, float stop, bool loop, bool loop_sounds,
                                        std::vector<std::int32_t> ids = {7}) {
    auto a = std::make_shared<Animation>();
    // This is the one controller in the animation, so its end sets the play time and the lap
    // length of 2. The track's own times do not add to it.
    a->fog.attach(controller<FogDensityController>(0, 2));
    auto track = std::make_shared<Animation::SoundInfo>();
    track->name = "step";
    track->start = start;
    track->stop = stop;
    track->loop = loop;
    track->sound_ids = std::move(ids);
    a->sounds.push_back(track);
    a->loop_sounds_ = loop_sounds;
    return a;
  }

  // The calls made by the updates from the player's time, one per step.
  std::vector<std::string> run(AnimationRender& player, float dt, int steps) {
    sounds->calls.clear();
    for (int i = 0; i < steps; ++i) {
      // One update can make several calls or none, so the loop below labels just those added since
      // this count.
      const std::size_t before = sounds->calls.size();
      player.update(dt);
      // The label is the time after the update, the end of the step's window, cut to four
      // characters: 2.75 becomes "t2.75". From 10 seconds on, the second decimal would be lost.
      for (std::size_t k = before; k < sounds->calls.size(); ++k)
        sounds->calls[k] =
            "t" + std::to_string(player.time()).substr(0, 4) + " " + sounds->calls[k];
    }
    return sounds->calls;
  }

  std::shared_ptr<RecordingSounds> sounds;
};

}  // namespace

TEST_F(AnimationPlayer, TracksStartOnceEveryLapWhenTheAnimationLoopsItsSounds) {
  AnimationRender player;
  player.set_animation(with_track(0.5f, 0, false, true));
  player.set_time(1.75f);
  // A window holds its start but not its end. The start at 0.5 is missed by the step that ends at
  // 2.5 and caught by the one from 2.5 to 2.75, then again a lap later at 4.75.
  EXPECT_EQ(run(player, 0.25f, 12),
            (std::vector<std::string>{"t2.75 play 7 -> 1", "t4.75 play 7 -> 2"}))
      << "laps of 2 s: windows [0.25, 0.5) then [0.5, 0.75)";

  AnimationRender once;
  once.set_animation(with_track(0.5f, 0, false, false));
  // The handle is 3 because both players share one recorder, which has already given out 1 and 2.
  // The three seconds run past the end of the first lap without a second start.
  EXPECT_EQ(run(once, 0.25f, 12), (std::vector<std::string>{"t0.75 play 7 -> 3"}))
      << "without looping sounds";
}

TEST_F(AnimationPlayer, ALoopingTrackAlreadyRunningIsNotStartedAgain) {
  for (const bool loop : {true, false}) {
    AnimationRender player;
    player.set_animation(with_track(0.5f, 0, loop, true));
    // Six steps of 0.5 cover three seconds, so the start at 0.5 is crossed in the first lap and
    // again at 2.5 in the second. A looping track is still running by then and is left alone.
    const std::vector<std::string> calls = run(player, 0.5f, 6);
    const std::size_t plays = std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
      return c.find("play") != std::string::npos;
    });
    EXPECT_EQ(plays, loop ? 1u : 2u) << loop;
  }
}

TEST_F(AnimationPlayer, TracksStopWhenAWindowCrossesTheirStop) {
  struct Case {
    float stop;
    std::vector<std::string> calls;
  };
  // A stop of 0 means the track has no stop time. Otherwise the stop follows the same window rule
  // as the start: 1.25 lies in the step from 1.25 to 1.5 and is reported at 1.50.
  const Case cases[] = {
      {0, {"t0.50 play 7 -> 1"}},
      {1.5f, {"t0.50 play 7 -> 1", "t1.75 stop 1"}},  // the window [1.25, 1.5) misses it
      {1.25f, {"t0.50 play 7 -> 1", "t1.50 stop 1"}},
  };
  for (const Case& c : cases) {
    AnimationRender player;
    player.set_animation(with_track(0.25f, c.stop, false, false));
    // Each case expects its first handle to be 1. Calls left over from the player of the case
    // before do no harm, since run clears the record first.
    sounds->next = 1;
    EXPECT_EQ(run(player, 0.25f, 8), c.calls) << c.stop;
  }
}

TEST_F(AnimationPlayer, FadingInAndVariantsByTheGenerator) {
  AnimationRender player;
  auto a = with_track(0, 0, true, false, {10, 11, 12});
  a->sounds[0]->fade_in = true;
  player.set_animation(a);
  platform::csrand(5);
  // The test draws the number the player is going to draw, then seeds again so that the player
  // gets the same one. This works as long as choosing the sound is the player's first draw in the
  // update.
  const int expected = 10 + platform::crand() % 3;
  platform::csrand(5);
  // The track starts at 0, which the first window from 0 to 0.1 includes.
  player.update(0.1f);
  EXPECT_EQ(sounds->calls, (std::vector<std::string>{
                               "play " + std::to_string(expected) + " loop -> 1", "fade in 1"}));
  ASSERT_EQ(player.playing().size(), 1u);
  EXPECT_EQ(player.playing()[0].handle, 1);

  // A track of no loaded sound starts nothing.
  AnimationRender silent;
  // The update of one second does cross the start at 0, so the silence comes from the empty list
  // of sounds and not from the time.
  silent.set_animation(with_track(0, 0, false, false, {}));
  sounds->calls.clear();
  silent.update(1);
  EXPECT_TRUE(sounds->calls.empty());
}

TEST_F(AnimationPlayer, AJumpInTimeRestartsTheTracksAudibleThere) {
  struct Case {
    float length;
    bool loop;
    bool restart;
    std::vector<std::string> calls;
  };
  // At 3 the track has been running for 2.5 seconds. A sound of length 3 is still audible and
  // restarts at 2.50, one of length 2 is over. A looping one restarts anyway, with its position
  // passed on as 2.50 and not wrapped to its length.
  const Case cases[] = {
      {3, false, true, {"stop 1", "play 7 -> 2", "position 2 2.50", "fade in 2"}},
      {2, false, true, {"stop 1"}},
      {2, true, true, {"stop 1", "play 7 loop -> 2", "position 2 2.50", "fade in 2"}},
      {3, false, false, {"stop 1"}},
  };
  for (const Case& c : cases) {
    AnimationRender player;
    player.set_animation(with_track(0.5f, 0, c.loop, false));
    player.restart_sounds = c.restart;
    sounds->next = 1;
    sounds->lengths[7] = c.length;
    // The window from 0 to 1 holds the start at 0.5, so there is a running sound for the jump to
    // stop.
    player.update(1);  // starts handle 1
    sounds->calls.clear();
    player.set_time(3);
    EXPECT_EQ(sounds->calls, c.calls) << c.length << " " << c.loop << " " << c.restart;
    // The time stays 3 although the animation lasts 2: the player does not wrap it into the lap.
    EXPECT_EQ(player.time(), 3);
  }
}

TEST_F(AnimationPlayer, ThePlayerFadesOutItsSoundsWhenItGoes) {
  {
    // The inner block ends the player's life before the check, so what the record holds after the
    // clear comes from its destructor.
    AnimationRender player;
    player.set_animation(with_track(0, 0, true, false));
    player.update(0.5f);
    sounds->calls.clear();
  }
  EXPECT_EQ(sounds->calls, (std::vector<std::string>{"fade out 1 and stop"}));
  // Without sound functions of its own the player uses the application's,
  // which play nothing while there is no sound manager.
  talvo::kiln::a3d::set_sound_functions(nullptr);
  AnimationRender idle;
  idle.set_animation(with_track(5, 0, false, false));
  idle.update(0.5f);
  // This step goes from 0.5 to 5.5 and crosses the start at 5, so a sound really is asked for
  // here.
  EXPECT_NO_THROW(idle.update(5));
}

TEST_F(AnimationPlayer, FinishedOnlyAfterThePlayTime) {
  AnimationRender player;
  // A player without an animation counts as finished, with a play time of 0 and no looping.
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(player.play_time(), 0);
  EXPECT_FALSE(player.is_looped());
  player.set_animation(with_track(9, 0, false, false));
  // At exactly the play time the player is not yet finished; the time has to be greater than 2.
  // The track that starts at 9 does not make the animation longer.
  player.set_time(2);
  EXPECT_FALSE(player.finished());
  player.update(0.001f);
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(player.play_time(), 2);
}

TEST_F(AnimationPlayer, PlacementScalesMirrorsRotatesMovesAndFollowsParents) {
  AnimationRender player;
  player.scale = 2;
  player.mirror = true;
  player.set_position({10, 20});
  // Scale and mirror sit on the diagonal, where the mirror negates x alone, and the position is in
  // the fourth row.
  Kiln::Matrix4 m = player.get_transformation();
  EXPECT_EQ(m.m[0][0], -2);
  EXPECT_EQ(m.m[1][1], 2);
  EXPECT_EQ(m.m[3][0], 10);
  EXPECT_EQ(m.m[1][0], 0) << "rotation 0 is skipped";

  // A quarter turn about (1, 0): (2, 0) goes to (1, 1), then moved.
  player.mirror = false;
  player.scale = 1;
  player.set_rotation(pi / 2, {1, 0});
  Vector3f p(2, 0, 0);
  Kiln::Matrix4::TransformPoint(p, player.get_transformation());
  EXPECT_NEAR(p.x, 11, 1e-5);
  EXPECT_NEAR(p.y, 21, 1e-5);

  // Attached to the parent's named point (its local space, y up, to the
  // animation's pixels at the parent's time), then the parent's scale and
  // position; the parent's mirror and rotation do not apply.
  auto parent_animation = std::make_shared<Animation>();
  talvo::g::TransformationController hand;
  hand.position = keys<VectorKeys>({{0, {0, 0, 0}}, {10, {10, -40, 0}}});
  hand.loop_mode = talvo::g::Controller::clamp;
  hand.min_time = 0;
  hand.max_time = 10;
  parent_animation->named_transformations.emplace("hand", hand);
  AnimationRender parent;
  parent.set_animation(parent_animation);
  parent.set_time(5);  // the hand at (5, 20) in pixels
  parent.scale = 3;
  // The parent gets a mirror and a rotation so that the sums below would come out wrong if either
  // reached the child.
  parent.mirror = true;
  parent.set_rotation(1, {0, 0});
  parent.set_position({100, 200});
  AnimationRender child;
  child.parent = &parent;
  child.attach_name = "hand";
  child.set_position({1, 2});
  Vector3f q(0, 0, 0);
  Kiln::Matrix4::TransformPoint(q, child.get_transformation());
  // The child's x of 1 and the hand's 5 are added, scaled by 3 and moved by 100, which gives 118.
  // In y the child's 2 is subtracted, as its local space has y up: (20 - 2) x 3 + 200 = 254.
  EXPECT_NEAR(q.x, (1 + 5) * 3 + 100, 1e-4);
  EXPECT_NEAR(q.y, (20 - 2) * 3 + 200, 1e-4);

  // A chain that loops back ends instead of running forever.
  parent.parent = &child;
  // There is no result to compare. The check is that the call returns at all with parent and child
  // pointing at each other.
  child.get_transformation();
}

TEST_F(AnimationPlayer, TexturesOfThePlayerGoIntoTheSharedAnimationByFileName) {
  auto a = std::make_shared<Animation>();
  // Names are compared without case and without the last extension, so "Wall.PNG" and "wall" both
  // answer to "WALL", while "wall.old.png" answers to "wall.old".
  const char* names[] = {"Wall.PNG", "wall", "wall.old.png", "floor.png"};
  for (const char* name : names) {
    auto o = pixel_quad(name, 0, 0, 4, 0, nullptr);
    o->material.map.file_name = name;
    a->objects.push_back(o);
  }
  auto framed = pixel_quad("framed", 0, 0, 4, 0, nullptr);
  framed->material.map.file_name = "wall";
  framed->material.map.frames.resize(1);
  a->objects.push_back(framed);

  auto image = texture(2, 2, 0xFFFFFFFF);
  EXPECT_TRUE(a->set_texture("WALL", image));
  EXPECT_EQ(a->objects[0]->material.map.texture, image);
  EXPECT_EQ(a->objects[1]->material.map.texture, image);
  EXPECT_EQ(a->objects[2]->material.map.texture, nullptr) << "only the last extension goes";
  EXPECT_EQ(a->objects[3]->material.map.texture, nullptr);
  EXPECT_EQ(a->objects[4]->material.map.texture, nullptr) << "maps with frames keep theirs";
  EXPECT_TRUE(a->set_texture("wall.old", image));
  // The return value tells whether a map took the texture; no file here is named "ceiling".
  EXPECT_FALSE(a->set_texture("ceiling", image));

  // The player keeps its textures and puts them in when it draws.
  AnimationRender player;
  player.set_animation(a);
  auto floor = texture(4, 4, 0xFF00FF00);
  player.set_texture("floor", floor);
  EXPECT_EQ(player.texture_overrides().size(), 1u);
  // Giving the texture to the player leaves the shared animation as it was. It changes at the
  // render below and keeps the texture afterwards, so anything else that uses the same animation
  // sees it too.
  EXPECT_EQ(a->objects[3]->material.map.texture, nullptr);
  RecordingImage dest(64, 64);
  {
    Kiln::ImageGraphics g(&dest);
    player.render(g);
  }
  EXPECT_EQ(a->objects[3]->material.map.texture, floor);
  EXPECT_FALSE(dest.calls.empty());
}

TEST_F(AnimationPlayer, TheBoxIsTheDrawnRectangleOnTheScreen) {
  AnimationRender player;
  EXPECT_EQ(player.out_box(), FloatRect());
  auto a = std::make_shared<Animation>();
  a->objects.push_back(pixel_quad("q", 0, 0, 8, 0, texture(2, 2, 0xFFFFFFFF)));
  player.set_animation(a);
  player.scale = 2;
  player.mirror = true;
  player.set_position({100, 50});
  // The quad spans 0 to 8, which doubles to 0 to 16. The mirror turns x into -16 to 0, and the
  // position moves the box to 84 to 100 in x and 50 to 66 in y.
  EXPECT_EQ(player.out_box(), (FloatRect{84, 50, 100, 66}));
}

TEST_F(AnimationPlayer, ObjectsUnderAScreenPointThroughThePlacementOrTheCamera) {
  AnimationRender player;
  EXPECT_EQ(player.object_at({0, 0}), nullptr);
  auto a = std::make_shared<Animation>();
  auto q = pixel_quad("q", 0, 0, 8, 0, texture(2, 2, 0xFFFFFFFF));
  a->objects.push_back(q);
  player.set_animation(a);
  player.scale = 2;
  player.set_position({100, 50});
  // Undoing the placement takes (106, 54) to (3, 2), inside the 8 x 8 quad. The next point, at x
  // 120, becomes 10 and misses it.
  EXPECT_EQ(player.object_at({106, 54}), q.get());
  EXPECT_EQ(player.object_at({120, 54}), nullptr);
  EXPECT_EQ(player.object_at({106, 54}, [](Object*, const Kiln::Color&) { return false; }),
            nullptr);

  // Cameras looking down at a floor square x, z in [0, 10] 100 units
  // below: the viewport's centre is the axis, up on the screen is +z.
  for (const bool orthographic : {true, false}) {
    auto b = std::make_shared<Animation>();
    auto floor = pixel_quad("floor", 0, 0, 8, 0, texture(2, 2, 0xFFFFFFFF));
    floor->mesh.vertices = {
        {0, 0, 10, 0, 0, 0}, {10, 0, 10, 1, 0, 0}, {0, 0, 0, 0, 1, 0}, {10, 0, 0, 1, 1, 0}};
    b->objects.push_back(floor);
    auto camera = ortho_camera({0, 100, 0}, 200, 100);
    camera->orthographic = orthographic;
    camera->set_fov(pi / 2);
    b->cameras["cam"] = camera;
    b->camera_switch = std::make_shared<Animation::CameraSwitch>();
    b->camera_switch->add_key({"cam", 0});
    // The camera has to be chosen by a posed time first, or the player would have no current
    // camera to send the ray through.
    b->set_time(0);
    AnimationRender viewer;
    viewer.set_animation(b);
    // Orthographic: one unit per pixel; perspective at distance 100 with
    // a 90 degree view 200 wide: also one unit per pixel in x, and two
    // in y (aspect 2).
    const float y = orthographic ? 45 : 47.5f;
    // Both points hit the floor at x 5, z 5. Orthographic, 5 pixels above the centre are 5 units;
    // in perspective 2.5 pixels are, at two units each.
    EXPECT_EQ(viewer.object_at({105, y}), floor.get()) << orthographic;
    // This ray meets the floor's plane at x -5, and the next one below the centre meets it at a
    // negative z. Both are outside the square, which starts at 0.
    EXPECT_EQ(viewer.object_at({95, y}), nullptr) << orthographic;
    EXPECT_EQ(viewer.object_at({105, 55}), nullptr) << orthographic;
  }
}

using AnimationPlayerPixels = A3dPixelTest;

TEST_F(AnimationPlayerPixels, PixelsAreTakenInTheAnimationsOwnCoordinatesMirroredInX) {
  auto a = std::make_shared<Animation>();
  a->objects.push_back(pixel_quad("left", -8, 0, 8, 0, texture(16, 16, 0xFFFF0000)));
  AnimationRender player;
  EXPECT_EQ(player.pixel_at({-3, 2}), 0u);
  player.set_animation(a);
  player.set_position({500, 500});  // not applied
  player.scale = 3;
  // The quad covers x from -8 to 0, so (-3, 2) is inside it and (3, 2) is not, whatever the
  // position and scale say. With the mirror on, x is negated before the lookup and the two answers
  // swap.
  EXPECT_NE(player.pixel_at({-3, 2}), 0u);
  EXPECT_EQ(player.pixel_at({3, 2}), 0u);
  player.mirror = true;
  EXPECT_NE(player.pixel_at({3, 2}), 0u);
  EXPECT_EQ(player.pixel_at({-3, 2}), 0u);
}

}  // namespace animation_render_test
