// Interpolators: evaluation per value type, the stream forms and the cubic
// spline.

#include "studio/a3d/Interpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/studio/a3d/a3d_bytes.h"

namespace interpolator_test {

using a3d_test::Bytes;
using a3d_test::Reader;
using namespace talvo::g;

namespace {

// Keys go straight into the set instead of through add_key(), so begin_time and end_time keep
// their initial values. Evaluation therefore has to rely on the keys alone.
template <class I>
I make(std::initializer_list<typename I::key_type> keys) {
  I interp;
  for (const auto& k : keys) interp.keys.insert(k);
  return interp;
}

constexpr float largest = std::numeric_limits<float>::max();
// For floats, min() is the smallest positive normal number, not the most negative one.
constexpr float smallest = std::numeric_limits<float>::min();

}  // namespace

// The begin starts above the end, which marks a range that no key has set yet.
TEST(Interpolators, ConstructedWithTheWidestEmptyRange) {
  LinearInterpolator<LinearKey<float>> linear;
  DiscreteInterpolator<DiscreteFloatKey> discrete;
  EXPECT_EQ(linear.begin_time, largest);
  EXPECT_EQ(linear.end_time, smallest);
  EXPECT_EQ(discrete.begin_time, 3.4028235e38f);
  EXPECT_EQ(discrete.end_time, 1.1754944e-38f);
  EXPECT_EQ(linear.value(1), 0.0f) << "no keys: the type's default";
}

// A key lists its value first and its time second, so {10, 0} is 10 at time 0. Time 0.5 lies a
// quarter of the way to 2 and gives 12.5. Times outside the keys return the nearest end value
// without extrapolating. Both key types must agree.
TEST(Interpolators, LinearFloatValues) {
  const auto f = make<LinearInterpolator<LinearKey<float>>>({{10, 0}, {20, 2}});
  const auto g = make<LinearInterpolator<LinearFloatKey>>({{10, 0}, {20, 2}});
  const struct {
    float t, v;
  } cases[] = {{1, 15}, {-1, 10}, {5, 20}, {0, 10}, {2, 20}, {0.5f, 12.5f}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(f.value(c.t), c.v) << c.t;
    EXPECT_FLOAT_EQ(g.value(c.t), c.v) << c.t;
  }
}

// Time 2 is halfway between the keys at 1 and 3, so each component is the mean of its pair, for
// example (-4 + 4) / 2 = 0 for z. Time 0 lies before the first key and returns it unchanged.
TEST(Interpolators, LinearPerComponentValues) {
  const auto v = make<LinearInterpolator<LinearKey<Vector3f>>>({{{0, 10, -4}, 1}, {{4, 20, 4}, 3}});
  EXPECT_EQ(v.value(2), Vector3f(2, 15, 0));
  EXPECT_EQ(v.value(0), Vector3f(0, 10, -4));
  const auto c =
      make<LinearInterpolator<LinearKey<RgbaF>>>({{{0, 0, 1, 1}, 0}, {{1, 0.5f, 0, 0}, 1}});
  const RgbaF mid = c.value(0.5f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.g, 0.25f);
  EXPECT_FLOAT_EQ(mid.b, 0.5f);
  EXPECT_FLOAT_EQ(mid.a, 0.5f);
}

// A quaternion and its negative describe one rotation. Blending q with -q unflipped would pass
// through zero halfway, so the second key's sign has to be turned when the two point away from
// each other.
TEST(Interpolators, RotationsBlendAlongTheShorterArc) {
  const float h = std::sqrt(0.5f);
  const Quaternionf q(0, 0, h, h);  // a quarter turn about z
  const Quaternionf minus_q(0, 0, -h, -h);
  const auto same = make<LinearInterpolator<LinearKey<Quaternionf>>>({{q, 0}, {minus_q, 1}});
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
    const Quaternionf r = same.value(t);
    // q or -q: the same rotation.
    EXPECT_NEAR(std::fabs(r.z), h, 1e-6) << t;
    // z and w are equal in q and in -q alike, so this holds whichever sign comes back.
    EXPECT_NEAR(r.z, r.w, 1e-6) << t;
    // At the last key's time the stored value with negative w may be returned as it is, so the
    // sign is checked only for earlier times.
    if (t < 1) {
      EXPECT_GT(r.w, 0) << t << ": the second key is flipped towards the first";
    }
  }
  const auto quarter =
      make<LinearInterpolator<LinearKey<Quaternionf>>>({{Quaternionf(), 0}, {q, 1}});
  // Halfway through a quarter turn is 45 degrees, and a quaternion holds half that angle, 22.5
  // degrees or 0.3926991 radians. A plain linear blend would give about 0.354 for z instead of
  // 0.383.
  const Quaternionf eighth = quarter.value(0.5f);
  EXPECT_NEAR(eighth.z, std::sin(0.3926991f), 1e-6);
  EXPECT_NEAR(eighth.w, std::cos(0.3926991f), 1e-6);

  // Closer than the threshold: a plain linear blend, not renormalised.
  const Quaternionf a(0, 0, 0, 1), b(0, 0, 0.1f, 0.995f);
  const auto close = make<LinearInterpolator<LinearKey<Quaternionf>>>({{a, 0}, {b, 1}});
  // The blend has a length slightly below 1. Renormalising it would raise z to about 0.05006,
  // which the tolerant float comparison would reject.
  const Quaternionf m = close.value(0.5f);
  EXPECT_FLOAT_EQ(m.z, 0.05f);
  EXPECT_FLOAT_EQ(m.w, 0.9975f);
}

// A discrete value holds from its key's time until the next key, so 1.9 still gives "a" and
// exactly 2 gives "b". Times before the first key return the first value.
TEST(Interpolators, DiscreteStepsAndIntBrackets) {
  const auto d =
      make<DiscreteInterpolator<DiscreteKey<std::string>>>({{"a", 1}, {"b", 2}, {"c", 4}});
  const struct {
    float t;
    const char* v;
  } cases[] = {{0, "a"}, {1, "a"}, {1.9f, "a"}, {2, "b"}, {3.99f, "b"}, {4, "c"}, {100, "c"}};
  for (const auto& c : cases) EXPECT_EQ(d.value(c.t), c.v) << c.t;

  // bracket() returns the keys around a time without blending them. The second pointer is null
  // when one key alone decides, before the first key or at the last, so a caller must test it
  // before use.
  const auto frames = make<LinearInterpolator<LinearKey<std::int32_t>>>({{5, 1}, {6, 2}, {9, 3}});
  auto [e0, l0] = frames.bracket(0.5f);
  EXPECT_EQ(e0->value, 5);
  EXPECT_EQ(l0, nullptr);
  auto [e1, l1] = frames.bracket(2.5f);
  EXPECT_EQ(e1->value, 6);
  EXPECT_EQ(l1->value, 9);
  auto [e2, l2] = frames.bracket(3);
  EXPECT_EQ(e2->value, 9);
  EXPECT_EQ(l2, nullptr);
}

TEST(Interpolators, KeysOfOneTimeKeepTheFirst) {
  LinearInterpolator<LinearKey<float>> f;
  EXPECT_TRUE(f.keys.insert({1, 5}));
  // Time identifies a key, whatever its value. A second key at time 5 is refused, and the false
  // result is the only sign of it.
  EXPECT_FALSE(f.keys.insert({2, 5}));
  EXPECT_TRUE(f.keys.insert({3, 1}));
  ASSERT_EQ(f.keys.size(), 2u);
  // The key inserted last has the earliest time and moves to the front, because the set is ordered
  // by time and not by insertion.
  EXPECT_EQ(f.keys[0].time, 1);
  EXPECT_EQ(f.keys[1].value, 1);

  // add_key() takes the range from the whole set: the begin of 1 belongs to a key that was
  // inserted directly, and the end of 9 to the new one.
  f.add_key({7, 9});
  EXPECT_EQ(f.begin_time, 1);
  EXPECT_EQ(f.end_time, 9);
}

TEST(InterpolatorStream, LinearFormsReadAndTheCurrentFormIsWritten) {
  // The shared body holds the range 0.5 to 2, a count of 3, and the keys 10 at time 2, 20 at time
  // 1 and 30 at time 1. The last of these repeats a time and is dropped, leaving two.
  auto body = [](Bytes b) {
    return b.f32(0.5f).f32(2).u32(3).f32(10).f32(2).f32(20).f32(1).f32(30).f32(1).data();
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t keys;
  };
  // Without a marker word the record starts directly with the begin time, whose bits must not be
  // taken for a marker.
  const Case cases[] = {
      {"marker 0xFFFFFF01 empties the set first", body(Bytes().u32(0xFFFFFF01)), 2},
      {"marker 0xFFFFFF00 keeps the keys there", body(Bytes().u32(0xFFFFFF00)), 3},
      {"a record without word", body(Bytes()), 3},
  };
  for (const Case& c : cases) {
    Reader r(Bytes().header().raw(c.bytes).data());
    LinearInterpolator<LinearKey<float>> f;
    // This key is there before loading and shows whether the set was emptied. Its time comes
    // before the loaded ones, so the last two positions can be checked alike for all forms.
    f.keys.insert({99, 0.25f});
    f.load(r.stream());
    ASSERT_FALSE(r.bad()) << c.what;
    // The range comes from the stream and is not worked out from the keys, since no key has the
    // time 0.5.
    EXPECT_EQ(f.begin_time, 0.5f) << c.what;
    EXPECT_EQ(f.end_time, 2) << c.what;
    ASSERT_EQ(f.keys.size(), c.keys) << c.what;
    EXPECT_EQ(f.keys.back().value, 10) << c.what;
    EXPECT_EQ(f.keys[f.keys.size() - 2].value, 20)
        << c.what << ": the second key of time 1 is dropped";
  }

  a3d_test::Writer w;
  LinearInterpolator<LinearKey<Vector3f>> v;
  v.begin_time = 1;
  v.end_time = 2;
  // The later key is inserted first, but the expected bytes begin with the key at time 1, because
  // saving follows the set's order. The range is set by hand as direct insertion does not update
  // it.
  v.keys.insert({{1, 2, 3}, 2});
  v.keys.insert({{4, 5, 6}, 1});
  v.save(w.stream());
  EXPECT_EQ(w.bytes().substr(21), Bytes()
                                      .u32(0xFFFFFF01)
                                      .f32(1)
                                      .f32(2)
                                      .u32(2)
                                      .f32(4)
                                      .f32(5)
                                      .f32(6)
                                      .f32(1)
                                      .f32(1)
                                      .f32(2)
                                      .f32(3)
                                      .f32(2)
                                      .data());
}

TEST(InterpolatorStream, DiscreteFormsRoundTripPerValueType) {
  DiscreteInterpolator<DiscreteKey<std::string>> s;
  s.add_key({"camera_1", 0});
  s.add_key({"camera_2", 3});
  DiscreteInterpolator<DiscreteKey<Quaternionf>> q;
  q.add_key({{0, 1, 0, 0}, 1});
  DiscreteInterpolator<DiscreteFloatKey> f;
  f.add_key({0.5f, 2});
  a3d_test::Writer w;
  // The three records follow one another in one stream with nothing between them, so each load has
  // to consume exactly its own bytes for the next to succeed.
  s.save(w.stream());
  q.save(w.stream());
  f.save(w.stream());
  EXPECT_EQ(w.bytes().substr(21, 1), std::string(1, '\0')) << "a leading zero byte";

  Reader r(w.bytes());
  DiscreteInterpolator<DiscreteKey<std::string>> s2;
  DiscreteInterpolator<DiscreteKey<Quaternionf>> q2;
  DiscreteInterpolator<DiscreteFloatKey> f2;
  s2.load(r.stream());
  q2.load(r.stream());
  f2.load(r.stream());
  ASSERT_FALSE(r.bad());
  EXPECT_EQ(s2.value(4), "camera_2");
  EXPECT_EQ(s2.begin_time, 0);
  EXPECT_EQ(s2.end_time, 3);
  // Time 0 lies before the only key, at time 1, so its value is returned as stored.
  EXPECT_EQ(q2.value(0), Quaternionf(0, 1, 0, 0));
  EXPECT_EQ(f2.value(9), 0.5f);
}

TEST(InterpolatorStream, DamagedRecordsEndWithTheStreamFailure) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t keys;
  };
  // A large count is followed by a single key. In the truncated record the first key is complete
  // and the second lacks its time, yet no key may remain. The last row offers two bytes where a
  // four byte word is needed.
  const Case cases[] = {
      {"count past the bytes left",
       Bytes().u32(0xFFFFFF01).f32(0).f32(1).u32(0xFFFFFFF0).f32(1).f32(0).data(), 0},
      {"truncated key", Bytes().u32(0xFFFFFF01).f32(0).f32(1).u32(2).f32(1).f32(0).f32(2).data(),
       0},
      {"truncated word", Bytes().u16(1).data(), 0},
  };
  for (const Case& c : cases) {
    Reader r(Bytes().header().raw(c.bytes).data());
    LinearInterpolator<LinearKey<float>> f;
    f.load(r.stream());
    EXPECT_TRUE(r.bad()) << c.what;
    EXPECT_EQ(f.keys.size(), c.keys) << c.what;
  }
  // A string key whose length runs past the end.
  Reader r(Bytes().header().u8(0).f32(0).f32(1).u32(1).u32(0x7FFFFFFF).data());
  DiscreteInterpolator<DiscreteKey<std::string>> s;
  s.load(r.stream());
  EXPECT_TRUE(r.bad());
  EXPECT_TRUE(s.keys.empty());
}

// With plain less-than a NaN would look equal to all numbers and upset the sorting. Here it sorts
// after them, and two NaN times count as the same time, so the second is dropped. Time 0.5 then
// falls between value 4 at time 0 and value 2 at time 1, giving 3.
TEST(InterpolatorStream, NanTimesKeepAStrictOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Reader r(Bytes()
               .header()
               .u32(0xFFFFFF01)
               .f32(0)
               .f32(1)
               .u32(4)
               .f32(1)
               .f32(nan)
               .f32(2)
               .f32(1)
               .f32(3)
               .f32(nan)
               .f32(4)
               .f32(0)
               .data());
  LinearInterpolator<LinearKey<float>> f;
  f.load(r.stream());
  ASSERT_FALSE(r.bad());
  ASSERT_EQ(f.keys.size(), 3u) << "one NaN key stays, after the numbers";
  EXPECT_EQ(f.keys[0].value, 4);
  EXPECT_EQ(f.keys[1].value, 2);
  EXPECT_FLOAT_EQ(f.value(0.5f), 3);
}

TEST(CubicInterpolator, TangentsAndValues) {
  CubicInterpolator c;
  // add_key() takes the value first and the time second. The keys arrive out of order, and the
  // first value() call sorts them and computes the tangents.
  c.add_key(4, 2);
  c.add_key(0, 0);
  c.add_key(1, 1);
  EXPECT_FLOAT_EQ(c.value(1), 1) << "a key's own time gives its value";
  ASSERT_TRUE(c.prepared);
  EXPECT_EQ(c.keys[0].time, 0) << "sorted by time";
  // Catmull-Rom-like: half the sum of the neighbouring differences.
  EXPECT_FLOAT_EQ(c.keys[1].out_tangent, 2);
  // The middle key uses both neighbours: ((1 - 0) + (4 - 1)) / 2 = 2. An end key has one neighbour
  // and takes that difference alone, 1 at the start and 3 at the end.
  EXPECT_FLOAT_EQ(c.keys[1].in_tangent, 2);
  EXPECT_FLOAT_EQ(c.keys[0].out_tangent, 1);
  EXPECT_FLOAT_EQ(c.keys[2].in_tangent, 3);
  EXPECT_FLOAT_EQ(c.value(-1), 0);
  EXPECT_FLOAT_EQ(c.value(5), 4);
  // s = 0.5 between keys 0 and 1: 0.125 * 1 + 0.5 * 0 + 0.5 * 1 - 0.125 * 2.
  EXPECT_FLOAT_EQ(c.value(0.5f), 0.375f);

  CubicInterpolator fixed;
  // The fixed tangents replace the computed ones, which would both be 1 for these two keys.
  // prepare() is called directly because no value is asked for first.
  fixed.fixed_start_tangent = true;
  fixed.start_tangent = 5;
  fixed.fixed_end_tangent = true;
  fixed.end_tangent = -1;
  fixed.add_key(0, 0);
  fixed.add_key(1, 1);
  fixed.prepare();
  EXPECT_EQ(fixed.keys[0].out_tangent, 5);
  EXPECT_EQ(fixed.keys[1].in_tangent, -1);
}

TEST(CubicInterpolator, StreamFormWithTheCountEscape) {
  CubicInterpolator c;
  c.bias = 0.5f;
  c.add_key(0, 0);
  c.add_key(2, 1);
  // Preparing before saving puts the finished tangents into the record. The loaded spline is then
  // ready at once and does not have to compute them again.
  c.prepare();
  a3d_test::Writer w;
  c.save(w.stream());
  Reader r(w.bytes());
  CubicInterpolator back;
  back.load(r.stream());
  ASSERT_FALSE(r.bad());
  EXPECT_EQ(back.bias, 0.5f);
  EXPECT_TRUE(back.prepared);
  ASSERT_EQ(back.keys.size(), 2u);
  EXPECT_EQ(back.keys[1].in_tangent, c.keys[1].in_tangent);

  auto key = [](Bytes& b, float v, float t) { b.f32(v).f32(t).f32(0).f32(0); };
  Bytes escaped;
  // The word 0xFFFFFFFE in the count's place is an escape: the real count, 3, follows in the next
  // word.
  escaped.header().u32(1).f32(0).f32(0).f32(0).u32(0xFFFFFFFE).u32(3);
  key(escaped, 1, 0);
  key(escaped, 2, 1);
  key(escaped, 3, 2);
  // The record ends with three zero bytes and two floats after the keys, and the spline loads as
  // not yet prepared.
  escaped.u8(0).u8(0).u8(0).f32(0).f32(0);
  Reader e(escaped.data());
  CubicInterpolator three;
  three.load(e.stream());
  ASSERT_FALSE(e.bad());
  EXPECT_EQ(three.keys.size(), 3u);
  EXPECT_FALSE(three.prepared);

  // A stored key takes four floats, 16 bytes, so 0x10000000 keys need exactly 2^32 bytes. Computed
  // in 32 bits that size would wrap to 0 and seem to fit, so the bound must hold without such a
  // wrap.
  Reader big(Bytes().header().u32(1).f32(0).f32(0).f32(0).u32(0xFFFFFFFE).u32(0x10000000).data());
  CubicInterpolator none;
  none.load(big.stream());
  EXPECT_TRUE(big.bad()) << "the real count is bounded by the bytes left";
  EXPECT_TRUE(none.keys.empty());
}

}  // namespace interpolator_test
