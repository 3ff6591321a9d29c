// Pose, colour, scalar and visibility controllers: their apply, stream forms,
// key spans and copies.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/Controllers.h"
#include "support/studio/a3d/a3d_bytes.h"

namespace pose_controller_test {

using a3d_test::Bytes;
using a3d_test::Reader;
using Kiln::Matrix4;
using talvo::RefPtr;
using namespace talvo::g;
using namespace talvo::kiln::a3d;

namespace {

// Compares element by element within a tolerance, since the rotations pass through square roots
// and rarely give exact floats.
void expect_matrix(const Matrix4& got, const Matrix4& want, const char* what,
                   float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

// Fills the matrix row by row from a list that must hold 16 values, because the iterator is
// advanced without a check against the end.
Matrix4 rows(std::initializer_list<float> v) {
  Matrix4 m;
  auto it = v.begin();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = *it++;
  return m;
}

// The sine and cosine of 45 degrees, so the quaternion (0, 0, h, h), in x, y, z, w order, is a
// unit quarter turn about z.
const float h = std::sqrt(0.5f);
// These names go into the streams as text and are looked up as written, so the spacing, including
// the blanks between closing brackets, is part of the value.
const std::string linear_vector_name =
    "class talvo::g::LinearInterpolator<struct talvo::g::LinearKey<class "
    "talvo::math::Vector3<float> > >";
const std::string linear_quaternion_name =
    "class talvo::g::LinearInterpolator<struct talvo::g::LinearKey<class "
    "talvo::math::Quaternion<float> > >";
const std::string discrete_vector_name =
    "class talvo::g::DiscreteInterpolator<struct talvo::g::DiscreteKey<class "
    "talvo::math::Vector3<float> > >";
const std::string discrete_quaternion_name =
    "class talvo::g::DiscreteInterpolator<struct talvo::g::DiscreteKey<class "
    "talvo::math::Quaternion<float> > >";

// The defaults (position, rotation, scale) and an identity base.
Bytes& defaults(Bytes& b) {
  // Position (1, 2, 3), the quarter turn about z, then scale (2, 2, 2). The load tests check these
  // three, so the values here and there must change together.
  b.f32(1).f32(2).f32(3).f32(0).f32(0).f32(h).f32(h).f32(2).f32(2).f32(2);
  // Indices 0, 5, 10 and 15 are the diagonal of a matrix stored row by row.
  for (int i = 0; i < 16; ++i) b.f32(i % 5 == 0 ? 1.0f : 0.0f);
  return b;
}

}  // namespace

TEST(TransformationController, DefaultsGiveScaleThenConjugateRotationThenTranslation) {
  TransformationController linear;
  linear.set_default_position({1, 2, 3});
  linear.set_default_rotation({0, 0, h, h});  // a quarter turn about z
  linear.set_default_scale({2, 3, 4});
  // No target is set: apply still leaves its result in transformation, which is what the tests
  // read.
  linear.apply(0);
  // Scale, then the conjugate's rotation rows (x -> -y), then the move.
  expect_matrix(linear.transformation, rows({0, -2, 0, 0, 3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}),
                "linear");

  // The base moves by 10 along x, so the full product gives -10 + 1 + 10 = 1 there. Without the
  // final multiplication by the base the x move would be -9.
  DiscreteTransformationController discrete;
  discrete.set_default_position({1, 2, 3});
  discrete.set_default_scale({1, 1, 1});
  Matrix4 base = Matrix4::Identity();
  base.m[3][0] = 10;
  discrete.set_base(base);
  discrete.apply(0);
  // base_inverse x T(1, 2, 3) x base: the base's move cancels.
  expect_matrix(discrete.transformation, rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}),
                "discrete");

  // With no keys and no defaults set, the local part is the identity and the result is
  // base_inverse alone. Had the base been multiplied back in, the -10 would have cancelled to 0.
  TransformationController based;
  based.set_base(base);
  based.apply(0);
  expect_matrix(based.transformation, rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -10, 0, 0, 1}),
                "the linear class stops at base_inverse");
}

TEST(TransformationController, RotationKeysAreNormalisedAndZeroLengthIsNoRotation) {
  TransformationController c;
  c.rotation = RefPtr<LinearInterpolator<LinearKey<Quaternionf>>>(
      new LinearInterpolator<LinearKey<Quaternionf>>());
  // The value comes first and the time second. The length is sqrt(8), about 2.83, so normalising
  // gives (0, 0, h, h), the quarter turn; used unscaled, it would distort the matrix.
  c.rotation->keys.insert({{0, 0, 2, 2}, 0});
  c.apply(0);
  expect_matrix(c.transformation, rows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
                "normalised key");

  c.rotation->keys.clear();
  // A length of zero cannot be divided by: the result would be NaN in every element it touches.
  // The expected outcome is the identity.
  c.rotation->keys.insert({{0, 0, 0, 0}, 0});
  c.apply(0);
  expect_matrix(c.transformation, Matrix4::Identity(), "zero-length rotation");
  for (const auto& row : c.transformation.m)
    for (float v : row) EXPECT_FALSE(std::isnan(v));
}

TEST(TransformationController, ReadsEveryWordFormAndSharesInterpolators) {
  struct Case {
    const char* what;
    std::uint32_t word;  // 0: no word
  };
  for (const Case& c :
       {Case{"current word", 0xFFFFFF02}, Case{"extra discrete references", 0xFFFFFF01},
        Case{"oldest word", 0xFFFFFF00}, Case{"no word", 0}}) {
    // One logical controller is written in four layouts, and the same checks run on each. The
    // layouts differ in the leading word, the form of the record head and the two additional
    // references.
    Bytes b;
    b.header().head_ff02(true, false, 1, 0, 1);
    if (c.word) b.u32(c.word);
    // position: a new interpolator with keys at 1 and 4; rotation: null;
    // scale: the position's interpolator again.
    if (c.word)
      b.record(2, linear_vector_name);
    else
      b.u32(2).u32(0).str(linear_vector_name);  // a record head of the identity alone
    // The interpolator's body: a word, the span 1 to 4, a count of 2, then each key as three value
    // floats followed by its time, (0, 0, 0) at 1 and (3, 0, 0) at 4.
    b.u32(0xFFFFFF01).f32(1).f32(4).u32(2);
    b.f32(0).f32(0).f32(0).f32(1).f32(3).f32(0).f32(0).f32(4);
    b.block(3);
    b.ref(0).ref(0);
    // Both numbers were introduced above, 2 by the interpolator's record and 3 by its block, so
    // the scale resolves to the object already read instead of a second one.
    b.ref(2).ref(3);
    // Only this layout carries two discrete interpolators and a null pair between the references
    // and the defaults. They have to be read past for the defaults to line up, and their 0 and 9
    // must not widen the 1 to 4 span checked below.
    if (c.word == 0xFFFFFF01) {
      b.record(4, discrete_vector_name)
          .u8(0)
          .f32(0)
          .f32(9)
          .u32(0)
          .u32(0xFFFFFF01)
          .u32(5)
          .u32(0)
          .u32(2)
          .u32(4)
          .u32(0);
      b.record(6, discrete_quaternion_name)
          .u8(0)
          .f32(0)
          .f32(9)
          .u32(0)
          .u32(0xFFFFFF01)
          .u32(7)
          .u32(0)
          .u32(2)
          .u32(4)
          .u32(0);
      b.ref(0).ref(0);
    }
    // The trailing number is a sentinel. Reading it back after the load shows that the controller
    // consumed exactly its own bytes, neither stopping short nor running into what follows.
    defaults(b).u32(0x12345678);
    Reader r(b.data());
    TransformationController t;
    t.load(r.stream());
    ASSERT_FALSE(r.bad()) << c.what;
    ASSERT_TRUE(t.position) << c.what;
    EXPECT_FALSE(t.rotation) << c.what;
    EXPECT_EQ(t.position.get(), t.scale.get()) << c.what << ": one block, shared again";
    // Position and scale are the two holders; any handle the loader used on the way has been
    // released.
    EXPECT_EQ(t.position.refs()->use_count, 2) << c.what;
    EXPECT_EQ(t.default_position, Vector3f(1, 2, 3)) << c.what;
    EXPECT_FLOAT_EQ(t.default_rotation.z, h) << c.what;
    EXPECT_EQ(t.default_scale, Vector3f(2, 2, 2)) << c.what;
    EXPECT_FLOAT_EQ(t.key_begin, 1) << c.what;
    EXPECT_FLOAT_EQ(t.key_end, 4) << c.what;
    EXPECT_FLOAT_EQ(t.min_time, 1) << c.what;
    EXPECT_FLOAT_EQ(t.max_time, 4) << c.what;
    std::uint32_t next = 0;
    r.stream().read_uint32(next);
    EXPECT_EQ(next, 0x12345678u) << c.what;
  }
}

TEST(TransformationController, KeySpanOfNeverKeyedInterpolators) {
  TransformationController source;
  source.scale = RefPtr<LinearInterpolator<LinearKey<Vector3f>>>(
      new LinearInterpolator<LinearKey<Vector3f>>());
  a3d_test::Writer w;
  source.save(w.stream());
  Reader r(w.bytes());
  TransformationController t;
  t.load(r.stream());
  ASSERT_FALSE(r.bad());
  // With no key to narrow it, the range stays inverted, its start far above its end. Code that
  // uses these times must cope with min_time greater than max_time.
  EXPECT_FLOAT_EQ(t.min_time, 100000.0f);
  // This is the smallest positive normal float, not the most negative one. The case below, with
  // null handles, ends at 0 instead, so the value comes from the empty interpolator.
  EXPECT_EQ(t.max_time, 1.1754944e-38f);
  EXPECT_FLOAT_EQ(t.local_time(50), 100000.0f) << "looping over an empty range gives min_time";

  TransformationController none;
  // The first 21 bytes of the saved stream are its header. After it come a controller head, the
  // current word, three null pairs for position, rotation and scale, and the defaults.
  Reader r2(w.bytes().substr(0, 21) +
            Bytes()
                .head_ff02(true, false, 1, 0, 1)
                .u32(0xFFFFFF02)
                .ref(0)
                .ref(0)
                .ref(0)
                .ref(0)
                .ref(0)
                .ref(0)
                .data() +
            [] {
              Bytes b;
              return defaults(b).data();
            }());
  none.load(r2.stream());
  ASSERT_FALSE(r2.bad());
  EXPECT_FLOAT_EQ(none.min_time, 100000.0f);
  EXPECT_EQ(none.max_time, 0.0f);
}

TEST(TransformationController, CopySharesInterpolatorsAndRecomputesTheInverse) {
  TransformationController source;
  source.position = RefPtr<LinearInterpolator<LinearKey<Vector3f>>>(
      new LinearInterpolator<LinearKey<Vector3f>>());
  source.loop_mode = 0;
  source.key_begin = 2;
  source.key_end = 3;
  Matrix4 base = Matrix4::Identity();
  base.m[0][0] = 2;
  source.set_base(base);
  // The inverse is replaced after set_base has computed it. A plain member copy would carry this
  // matrix over, while recomputing from a base of 2 gives the 0.5 checked at the end.
  source.base_inverse = Matrix4();  // the copy recomputes it
  source.set_default_scale({5, 5, 5});
  // The transformation is built while the replaced inverse is in place, and the copy has to hold
  // this same matrix.
  source.apply(0);

  TransformationController copy(source);
  EXPECT_EQ(copy.position.get(), source.position.get());
  EXPECT_EQ(source.position.refs()->use_count, 2);
  EXPECT_EQ(copy.target, nullptr);
  EXPECT_EQ(copy.loop_mode, 0);
  EXPECT_EQ(copy.key_begin, 2);
  EXPECT_EQ(copy.key_end, 3);
  EXPECT_EQ(copy.default_scale, Vector3f(5, 5, 5));
  EXPECT_EQ(copy.base, base);
  EXPECT_EQ(copy.transformation, source.transformation);
  EXPECT_FLOAT_EQ(copy.base_inverse.m[0][0], 0.5f);
}

TEST(LinearControllers, ColourAndScalarValuesReachTheirTargets) {
  Material material;
  RefPtr<Controller> colour(new MaterialColorController());
  auto* c = static_cast<MaterialColorController*>(colour.get());
  c->interpolator =
      RefPtr<LinearInterpolator<LinearKey<RgbaF>>>(new LinearInterpolator<LinearKey<RgbaF>>());
  // The single key holds its value at time 1 as well. Channels scale by 255 and round: 0.5 gives
  // 127.5 and so 128, 0.25 gives 63.75 and so 64. The key's alpha of 0 is not used, as mAlpha
  // stays 255.
  c->interpolator->keys.insert({{0.5f, 0.25f, 1, 0}, 0});
  material.attach(colour);
  RefPtr<Controller> alpha(new MaterialAlphaController());
  static_cast<MaterialAlphaController*>(alpha.get())->default_value = 0.75f;
  material.attach(alpha);
  material.update(1);
  EXPECT_EQ(material.diffuse_color.mRed, 128);
  EXPECT_EQ(material.diffuse_color.mGreen, 64);
  EXPECT_EQ(material.diffuse_color.mBlue, 255);
  EXPECT_EQ(material.diffuse_color.mAlpha, 255);
  EXPECT_FLOAT_EQ(material.alpha, 0.75f) << "an empty handle gives the default value";

  Fog fog;
  // The controller is already attached to the material and holds a key that would give red 128.
  // Its target type has to be checked before the setter is called, so the fog's red stays 0.
  fog.attach(colour);  // a fog is no material: left alone
  fog.update(1);
  EXPECT_EQ(fog.color.mRed, 0);

  Camera camera;
  camera.set_fov(1.0f);
  EXPECT_EQ(camera.fov, 1.0f);
  EXPECT_EQ(camera.fov2, 0.67f);

  // Out-of-range channels clamp, 4 to 255 and -1 to 0. NaN fails every ordered comparison, so it
  // needs handling before the conversion to a byte; it ends as 0.
  material.set_diffuse_color({4, -1, std::numeric_limits<float>::quiet_NaN(), 1});
  EXPECT_EQ(material.diffuse_color.mRed, 255) << "channels stay within a byte";
  EXPECT_EQ(material.diffuse_color.mGreen, 0);
  EXPECT_EQ(material.diffuse_color.mBlue, 0);
}

TEST(LinearControllers, StreamFormAndKeySpan) {
  MorphTimeController source;
  source.interpolator =
      RefPtr<LinearInterpolator<LinearKey<float>>>(new LinearInterpolator<LinearKey<float>>());
  source.interpolator->add_key({0, 2});
  source.interpolator->add_key({1, 6});
  source.default_value = 3;
  a3d_test::Writer w;
  source.save(w.stream());
  const std::string bytes = w.bytes();
  // The stream header takes 21 bytes and the controller head 28, which puts this byte at offset
  // 49.
  EXPECT_EQ(bytes[21 + 28], '\0') << "a zero byte after the head";

  Reader r(bytes);
  MorphTimeController back;
  back.load(r.stream());
  ASSERT_FALSE(r.bad());
  EXPECT_EQ(back.default_value, 3);
  EXPECT_EQ(back.min_time, 2);
  EXPECT_EQ(back.max_time, 6);
  MeshMorph morph;
  back.target = &morph;
  // The value runs from 0 at time 2 to 1 at time 6, so time 4 gives (4 - 2) / (6 - 2) = 0.5. The
  // default of 3 plays no part while an interpolator is present.
  back.apply(4);
  EXPECT_FLOAT_EQ(morph.morph_time, 0.5f);

  FogDensityController empty;
  a3d_test::Writer w2;
  empty.save(w2.stream());
  Reader r2(w2.bytes());
  FogDensityController e;
  e.load(r2.stream());
  // An empty handle gives a start of the largest float here, unlike the 100000 of the
  // transformation controller, so the two kinds cannot share one test for an empty range.
  EXPECT_EQ(e.min_time, std::numeric_limits<float>::max());
  EXPECT_EQ(e.max_time, 0);
}

TEST(VisibilityControllers, SetTheObjectsVisibilityOrLeaveIt) {
  Object object;
  RefPtr<Controller> v(new VisibilityController());
  object.attach(v);
  object.update(1);
  // This differs from the alpha controller above, which writes its default value when the handle
  // is empty.
  EXPECT_EQ(object.visibility, 1) << "an empty handle leaves the target alone";

  auto* linear = static_cast<VisibilityController*>(v.get());
  linear->interpolator =
      RefPtr<LinearInterpolator<LinearFloatKey>>(new LinearInterpolator<LinearFloatKey>());
  linear->interpolator->keys.insert({0, 0});
  linear->interpolator->keys.insert({1, 2});
  object.update(1);
  EXPECT_FLOAT_EQ(object.visibility, 0.5f);

  RefPtr<Controller> d(new DiscreteVisibilityController());
  auto* discrete = static_cast<DiscreteVisibilityController*>(d.get());
  discrete->interpolator =
      RefPtr<DiscreteInterpolator<DiscreteFloatKey>>(new DiscreteInterpolator<DiscreteFloatKey>());
  // The discrete class holds a key's value until the next key's time. At 2.9 the key at 0 still
  // rules and gives 0.25, where blending towards the key at 3 would give about 0.008.
  discrete->interpolator->add_key({0.25f, 0});
  discrete->interpolator->add_key({0, 3});
  a3d_test::Writer w;
  discrete->save(w.stream());
  Reader r(w.bytes());
  DiscreteVisibilityController back;
  back.load(r.stream());
  ASSERT_FALSE(r.bad());
  EXPECT_EQ(back.min_time, 0);
  EXPECT_EQ(back.max_time, 3);
  Object other;
  back.target = &other;
  back.apply(2.9f);
  EXPECT_EQ(other.visibility, 0.25f);
}

}  // namespace pose_controller_test
