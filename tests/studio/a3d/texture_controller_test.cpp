// Texture animations, texture transformation and video controllers.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/graphics/video/VideoImage.h"
#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/TextureControllers.h"
#include "support/studio/a3d/a3d_bytes.h"

namespace texture_controller_test {

using a3d_test::Reader;
using Kiln::Matrix4;
using talvo::RefPtr;
using namespace talvo::g;
using namespace talvo::kiln::a3d;

namespace {

// A video image that only records its time.
class FakeVideo : public Kiln::VideoImage {
 public:
  explicit FakeVideo(float duration) : duration_(duration) {}
  float GetDuration() override { return duration_; }
  void OpenVideo(const std::string&) override {}
  void CloseVideo() override {}
  // The new time is ignored here and the call merely counted; the test reads the time itself
  // through GetTime of the base class.
  void OnTimeChanged(float) override { ++changes; }
  void Update() override {}
  void SetPlayState(int) override {}
  int changes = 0;

 private:
  float duration_;
};

// Returns the last video controller found, or null with a count of 0, so callers check the count
// before using the pointer. The map keeps ownership, and the pointer must be fetched again after
// the controller is replaced.
MapVideoTextureController* video_controller(Map& map, int& count) {
  MapVideoTextureController* found = nullptr;
  count = 0;
  for (const auto& entry : map.controllers)
    if (auto* v = dynamic_cast<MapVideoTextureController*>(entry.get())) {
      found = v;
      ++count;
    }
  return found;
}

}  // namespace

TEST(TextureAnimations, SequenceAndSwitcherFrames) {
  TextureSequence seq;
  seq.count = 10;
  seq.frame_duration = 0.1f;
  seq.start = 1;
  // The frame is the distance from start divided by the duration, cut to a whole number and
  // limited to count - 1. Time 0.85 lies before the start, and its distance of 0.15 counts as
  // positive, giving frame 1. The quotient for 1e30 does not fit an integer, so it must be limited
  // before it is converted.
  const struct {
    float t;
    int frame;
  } seq_cases[] = {{1.05f, 0}, {1.25f, 2}, {5, 9}, {0.85f, 1}, {1e30f, 9}};
  for (const auto& c : seq_cases) EXPECT_EQ(seq.frame_at(c.t), c.frame) << c.t;
  // Start plus all frames: 1 + 10 x 0.1 = 2.
  EXPECT_FLOAT_EQ(seq.end_time(), 2);
  seq.frame_duration = 0;
  EXPECT_EQ(seq.frame_at(1.5f), 9) << "a zero duration stays in range";
  seq.count = 1;
  EXPECT_EQ(seq.frame_at(3), 0);

  TextureSwitcher sw;
  sw.count = 5;
  EXPECT_EQ(sw.frame_at(1), 0) << "no keys";
  sw.add_key(0, 3);
  sw.add_key(1, 7);
  // Between keys the earlier value holds, with no blending towards 7.
  EXPECT_EQ(sw.frame_at(0.5f), 3);
  EXPECT_EQ(sw.frame_at(2), 4) << "clamped to count - 1";
  // The end does not follow the keys: the last one is at time 1, yet an untouched end gives 1e12.
  EXPECT_EQ(sw.end_time(), 1e12f);
  // Subtracting 1 from the smallest integer would overflow, so a count like this has to be caught
  // before count - 1 is formed.
  sw.count = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(sw.frame_at(2), 0);
}

TEST(TextureAnimations, StreamForms) {
  TextureSwitcher sw;
  sw.names = {"a", "b"};
  sw.count = 2;
  sw.start = 0.5f;
  sw.end = 4;
  sw.add_key(0, 1);
  a3d_test::Writer w;
  sw.save(w.stream());
  Reader r(w.bytes());
  TextureSwitcher back;
  back.load(r.stream());
  ASSERT_FALSE(r.bad());
  EXPECT_EQ(back.names, sw.names);
  EXPECT_EQ(back.count, 2);
  EXPECT_EQ(back.start, 0.5f);
  EXPECT_EQ(back.end, 4);
  EXPECT_EQ(back.frame_at(3), 1);

  // Version byte 0: no start.
  std::string old = w.bytes();
  // The start is the last value in the stream, so dropping the final four bytes together with the
  // version gives the older form.
  old[21] = 0;
  old.resize(old.size() - 4);
  Reader r0(old);
  TextureSwitcher v0;
  // A value other than 0 beforehand shows that loading the older form resets start and does not
  // merely skip it.
  v0.start = 9;
  v0.load(r0.stream());
  ASSERT_FALSE(r0.bad());
  EXPECT_EQ(v0.start, 0);
}

TEST(TextureTransformation, MatrixFromDefaultsAndKeys) {
  TextureTransformationController t;
  t.apply(0);
  EXPECT_EQ(t.texture_matrix, Matrix4::Identity());

  t.default_offset_u = 0.25f;
  t.default_angle = 1.5707964f;
  t.default_scale_u = 2;
  Map map;
  // The map keeps a counted reference and may delete the controller, so it gets a heap copy and
  // not the local t.
  map.attach(RefPtr<Controller>(new TextureTransformationController(t)));
  map.update(0);
  // Row 2 = (-0.75, -0.5) turned by -90 degrees: (x, y) -> (y, -x) ...
  const Matrix4& m = map.texture_matrix;
  // Row 0 is (1, 0) turned to (0, -1), and row 1 is (0, 1) turned to (1, 0) and then doubled in u
  // to (2, 0). The turn therefore comes before the scale.
  EXPECT_NEAR(m.m[0][0], 0, 1e-6);
  EXPECT_NEAR(m.m[0][1], -1, 1e-6);
  EXPECT_NEAR(m.m[1][0], 2, 1e-6);
  EXPECT_NEAR(m.m[1][1], 0, 1e-6);
  // ... scaled in u, then moved back by half a texture.
  EXPECT_NEAR(m.m[2][0], -1 + 0.5f, 1e-6);
  EXPECT_NEAR(m.m[2][1], 0.75f + 0.5f, 1e-6);

  DiscreteTextureTransformationController d;
  // A key takes its value first and then its time: 0.5 at time 1. The offset is subtracted, so the
  // result is -0.5 - 0.5 + 0.5 = -0.5.
  d.offset_v.add_key({0.5f, 1});
  d.apply(2);
  EXPECT_FLOAT_EQ(d.texture_matrix.m[2][1], -0.5f) << "keys win over the default";
}

TEST(TextureTransformation, KeySpanOnLoad) {
  a3d_test::Writer w;
  TextureTransformationController().save(w.stream());
  Reader r(w.bytes());
  TextureTransformationController t;
  t.load(r.stream());
  ASSERT_FALSE(r.bad());
  // Without keys the span keeps its starting values, with the minimum above the maximum, so it
  // holds no time at all.
  EXPECT_FLOAT_EQ(t.min_time, 100000.0f);
  EXPECT_EQ(t.max_time, 0);

  a3d_test::Writer w2;
  DiscreteTextureTransformationController().save(w2.stream());
  Reader r2(w2.bytes());
  DiscreteTextureTransformationController d;
  d.load(r2.stream());
  ASSERT_FALSE(r2.bad());
  EXPECT_FLOAT_EQ(d.min_time, 100000.0f);
  // The discrete form starts its maximum at the smallest normal positive float instead of 0, so
  // the two controllers must not be expected to match here.
  EXPECT_EQ(d.max_time, 1.1754944e-38f);

  TextureTransformationController keyed;
  // The loaded span is taken from these two times and not from the inserted key, which just makes
  // the track non-empty.
  keyed.angle.begin_time = 1;
  keyed.angle.end_time = 7;
  keyed.angle.keys.insert({0, 1});
  a3d_test::Writer w3;
  keyed.save(w3.stream());
  Reader r3(w3.bytes());
  TextureTransformationController k;
  k.load(r3.stream());
  EXPECT_EQ(k.min_time, 1);
  EXPECT_EQ(k.max_time, 7);
  EXPECT_EQ(k.key_begin, 1);
  EXPECT_EQ(k.key_end, 7);
}

TEST(TextureAnimationController, StepsTheMapAndItsImage) {
  Map map;
  auto first = std::make_shared<Kiln::MemoryImage>();
  auto second = std::make_shared<Kiln::MemoryImage>();
  map.images = {first, second};
  auto seq = std::make_shared<TextureSequence>();
  // Four frames but two images, so the frame number and the image index can part: at 3.5 the frame
  // is 3 while the image stays the second.
  seq->count = 4;
  seq->frame_duration = 1;
  RefPtr<Controller> c(new TextureAnimationController());
  static_cast<TextureAnimationController*>(c.get())->animation = seq;
  map.attach(c);
  map.update(1.5f);
  EXPECT_EQ(map.current_frame, 1);
  EXPECT_EQ(map.texture, second);
  map.update(3.5f);
  EXPECT_EQ(map.current_frame, 3);
  EXPECT_EQ(map.texture, second) << "an index past the images is clamped";

  a3d_test::Writer w;
  c->save(w.stream());
  Reader r(w.bytes());
  TextureAnimationController back;
  back.load(r.stream());
  ASSERT_FALSE(r.bad());
  // The controller holds its animation through a base pointer, so loading must recreate the right
  // derived type. The span then comes from it: 0 to 4 x 1.
  ASSERT_NE(dynamic_cast<TextureSequence*>(back.animation.get()), nullptr);
  EXPECT_EQ(back.min_time, 0);
  EXPECT_EQ(back.max_time, 4);
}

TEST(MapVideo, SetUpReplacesTheControllerAndKeepsTheVideoInTime) {
  Map map;
  map.setup_video(true);
  EXPECT_TRUE(map.controllers.empty()) << "no video: nothing happens";

  auto video = std::make_shared<FakeVideo>(12.5f);
  map.texture = video;
  map.setup_video(true);
  int count = 0;
  MapVideoTextureController* c = video_controller(map, count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(c->loop_mode, 1);
  EXPECT_EQ(c->min_time, 0);
  EXPECT_EQ(c->max_time, 12.5f);

  map.setup_video(false);
  // The earlier pointer belonged to the controller that has just been replaced, so it is looked up
  // again before use.
  c = video_controller(map, count);
  ASSERT_EQ(count, 1) << "replaced, not added";
  EXPECT_EQ(c->loop_mode, 0);

  c->enabled = false;
  // Time 20 lies past the 12.5 long video and must arrive unchanged, neither wrapped nor limited.
  // The count of 1 also shows that the two set-up calls did not touch the video's time.
  map.update(20);
  EXPECT_EQ(video->GetTime(), 20) << "the global time, even while disabled";
  EXPECT_EQ(video->changes, 1);
}

}  // namespace texture_controller_test
