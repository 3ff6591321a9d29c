// ".a3d" files of every version, written by the fixture writer and read back.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "A3dFixtureWriter.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/TextureControllers.h"
#include "support/studio/a3d/a3d_bytes.h"
#include "talvo/io/Stream.h"

namespace animation_file_test {

using a3d_fixture::AnimationForm;
using a3d_fixture::ObjectForm;
using talvo::RefPtr;
using namespace talvo::g;
using namespace talvo::kiln::a3d;

namespace {

// A triangle object with a textured material.
std::shared_ptr<Object> triangle(const std::string& name = "tri") {
  // Most values here differ from what a reader falls back to, for example visibility 0.25 against
  // 1 and depth bias -3 against 0. The version tests can then tell a field that was read from one
  // that was left at its default.
  auto o = std::make_shared<Object>();
  o->mesh.vertices = {
      {0, 0, 0, 0, 0, 0xFFFFFFFF}, {4, 0, 0, 1, 0, 0xFF00FF00}, {0, 2, 2, 0, 1, 0xFF0000FF}};
  o->mesh.indices = {0, 1, 2};
  // The midpoint of the box around the three vertices, x 0 to 4 and y and z 0 to 2, so a stored
  // centre and a computed one agree for this mesh.
  o->mesh.centre = {2, 1, 1};
  o->material.alpha = 0.5f;
  o->material.draw_mode = 1;
  o->material.diffuse_color = Kiln::Color(10, 20, 30);
  o->material.map.file_name = "wall.png";
  o->name = name;
  o->transformation_name = "anchor";
  o->depth_bias = -3;
  o->render_kind = Object::static_mesh;
  o->visibility = 0.25f;
  return o;
}

// The field of view doubles as a label: the tests give each camera its own value and look for it
// after reading.
std::shared_ptr<Camera> camera(float fov) {
  auto c = std::make_shared<Camera>();
  c->set_fov(fov);
  c->viewport[2] = 800;
  c->viewport[3] = 600;
  c->near = 1;
  c->far = 10;
  return c;
}

// Reads the bytes into the animation; throws the stream failure.
void read(Animation& a, const std::string& bytes) {
  // The stream reads from this buffer through a pointer, so the buffer is declared first and
  // outlives it.
  std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
  talvo::io::IStream s(&buffer, nullptr);
  // The state is cleared before exceptions are switched on, because arming a standard stream whose
  // bad bit is already set throws at once. From then on a failed read surfaces as an exception
  // instead of a flag that the caller must test.
  s.clear();
  s.exceptions(talvo::io::Stream::badbit);
  // The header comes before the animation's own data and has to be consumed first.
  s.read_header();
  a.read(s);
}

}  // namespace

TEST(AnimationFile, VersionGates) {
  // The source holds a value for each gated part. The writer leaves out what the requested version
  // lacks, so one source serves all the rows.
  Animation source;
  source.objects.push_back(triangle());
  source.named_transformations["hand"].set_default_position({1, 2, 3});
  source.cameras["main"] = camera(1);
  source.camera_switch = std::make_shared<Animation::CameraSwitch>();
  source.camera_switch->add_key({"main", 0});
  source.use_ut = true;
  source.reserved_pair[0] = 5;
  source.reserved_pair[1] = 6;
  source.fog.enabled = true;
  source.fog.density = 0.5f;
  source.fog.color = Kiln::Color(255, 0, 0, 128);

  // Each flag says whether a part survives the round trip: named transformations from version 1,
  // the camera list from 3, use_ut from 4, the reserved pair from 6 and fog from 7. Version 2 has
  // its own form with a single camera and is covered by the next test.
  struct Case {
    std::uint32_t version;
    bool transformations, cameras, use_ut, pair, fog;
  };
  for (const Case& c :
       {Case{0, false, false, false, false, false}, Case{1, true, false, false, false, false},
        Case{3, true, true, false, false, false}, Case{4, true, true, true, false, false},
        Case{5, true, true, true, false, false}, Case{6, true, true, true, true, false},
        Case{7, true, true, true, true, true}, Case{9, true, true, true, true, true}}) {
    // A fresh animation, and one that held the newest file first: a read
    // leaves nothing of the file before.
    for (bool reused : {false, true}) {
      SCOPED_TRACE(reused ? "read into an animation that held the newest file"
                          : "read into a new animation");
      AnimationForm form;
      form.version = c.version;
      Animation a;
      if (reused) {
        // Version 7 carries all the gated parts, so the animation is full before the older file is
        // read over it. The two asserts make sure that there really was something to clear.
        AnimationForm newest;
        newest.version = 7;
        read(a, a3d_fixture::write_a3d(source, newest));
        ASSERT_TRUE(a.use_ut);
        ASSERT_TRUE(a.fog.enabled);
      }
      // The name is not among the things the file sets here, so it has to be emptied by the read
      // itself.
      a.current_camera_name = "stale";
      read(a, a3d_fixture::write_a3d(source, form));
      ASSERT_EQ(a.objects.size(), 1u) << c.version;
      EXPECT_EQ(a.current_camera_name, "") << "a read forgets the camera name";
      EXPECT_EQ(a.named_transformations.count("hand"), c.transformations ? 1u : 0u) << c.version;
      EXPECT_EQ(a.cameras.size(), c.cameras ? 1u : 0u) << c.version;
      EXPECT_EQ(bool(a.camera_switch), c.cameras) << c.version;
      EXPECT_EQ(a.use_ut, c.use_ut) << c.version;
      // -1 is what the pair holds when the file has none, also after an earlier file had set it to
      // 5 and 6.
      EXPECT_EQ(a.reserved_pair[0], c.pair ? 5 : -1) << c.version;
      EXPECT_EQ(a.reserved_pair[1], c.pair ? 6 : -1) << c.version;
      EXPECT_EQ(a.fog.enabled, c.fog) << c.version;
      // No chunks count as built after a read, whatever time the animation was at before.
      EXPECT_EQ(a.chunks_time, -1);
      if (c.fog) {
        EXPECT_EQ(a.fog.density, 0.5f);
        EXPECT_EQ(a.fog.color.mRed, 255);
        EXPECT_EQ(a.fog.color.mGreen, 0);
        EXPECT_EQ(a.fog.color.mAlpha, 128);
      }
      if (c.cameras) {
        // Indexing a map inserts an empty entry for a missing name, so this is done only for
        // versions with cameras and after the size was checked.
        EXPECT_EQ(a.cameras["main"]->fov, 1);
        // The one key is at time 0 and still answers at time 3: a key's value holds until another
        // key follows.
        EXPECT_EQ(a.camera_switch->value(3), "main");
      }
      if (c.transformations) {
        EXPECT_EQ(a.named_transformations["hand"].default_position, Vector3f(1, 2, 3));
      }
      // Without stored fog the density and colour return to their defaults. In the reused round
      // they were 0.5 and red before, so clearing just the enabled flag would not be enough.
      if (!c.fog) {
        EXPECT_EQ(a.fog.density, 0.0f) << c.version;
        EXPECT_EQ(a.fog.color.mRed, Kiln::Color().mRed) << c.version;
      }
    }
  }
}

TEST(AnimationFile, SingleCameraAndCamerasOfOneName) {
  Animation source;
  auto only = camera(0.5f);
  for (bool with_camera : {false, true}) {
    AnimationForm form;
    // In version 2 the file has room for one optional camera without a name. A null pointer writes
    // the file without it, and then no switch may appear either.
    form.version = 2;
    form.single_camera = with_camera ? only.get() : nullptr;
    Animation a;
    read(a, a3d_fixture::write_a3d(source, form));
    EXPECT_EQ(a.cameras.size(), with_camera ? 1u : 0u);
    EXPECT_EQ(bool(a.camera_switch), with_camera);
    if (with_camera) {
      // The reader supplies the name and a switch with a single key at time 0, so later code can
      // look the camera up as it does for newer files. The switch's time span is therefore 0 to 0.
      EXPECT_EQ(a.cameras["camera_1"]->fov, 0.5f);
      ASSERT_EQ(a.camera_switch->keys.size(), 1u);
      EXPECT_EQ(a.camera_switch->keys[0].value, "camera_1");
      EXPECT_EQ(a.camera_switch->keys[0].time, 0);
      EXPECT_EQ(a.camera_switch->begin_time, 0);
      EXPECT_EQ(a.camera_switch->end_time, 0);
    }
  }

  AnimationForm form;
  form.version = 3;
  form.use_camera_entries = true;
  auto first = camera(1), second = camera(2);
  // Three entries but two names and two records. The second "cam" replaces the first, and "again"
  // refers to the record already read for it.
  form.camera_entries = {{"cam", first}, {"cam", second}, {"again", second}};
  Animation a;
  read(a, a3d_fixture::write_a3d(source, form));
  ASSERT_EQ(a.cameras.size(), 2u);
  EXPECT_EQ(a.cameras["cam"]->fov, 2) << "the later entry of a name wins";
  // This compares pointers, not contents: a record that is referred to twice must come back as one
  // shared object.
  EXPECT_EQ(a.cameras["cam"], a.cameras["again"]) << "one record read twice is one camera";
}

TEST(AnimationFile, ObjectBodiesOfEveryVersion) {
  Animation source;
  source.objects.push_back(triangle());
  // Object bodies have a version of their own. The file's version stays at 0 while the body's runs
  // from 0 to 7.
  for (std::uint32_t v = 0; v <= 7; ++v) {
    AnimationForm form;
    form.version = 0;
    ObjectForm of;
    of.version = v;
    form.objects = {of};
    Animation a;
    read(a, a3d_fixture::write_a3d(source, form));
    ASSERT_EQ(a.objects.size(), 1u) << v;
    const Object& o = *a.objects[0];
    EXPECT_EQ(o.mesh.vertices, source.objects[0]->mesh.vertices) << v;
    EXPECT_EQ(o.mesh.indices, source.objects[0]->mesh.indices) << v;
    // The depth bias and transformation name start at body version 3, the name at 4 and the
    // visibility at 6. Below those versions the fields must hold neutral values: 0, empty text and
    // full visibility.
    EXPECT_EQ(o.depth_bias, v >= 3 ? -3 : 0) << v;
    EXPECT_EQ(o.transformation_name, v >= 3 ? "anchor" : "") << v;
    EXPECT_EQ(o.name, v >= 4 ? "tri" : "") << v;
    EXPECT_EQ(o.render_kind, 0) << v << ": from the indices below version 5";
    EXPECT_EQ(o.visibility, v >= 6 ? 0.25f : 1.0f) << v;
    EXPECT_EQ(o.material.alpha, 0.5f) << v;
    EXPECT_EQ(o.material.diffuse_color.mGreen, 20) << v;
    EXPECT_EQ(o.material.map.file_name, "wall.png") << v;
  }
}

TEST(AnimationFile, MeshMorphMaterialAndMapForms) {
  auto o = triangle();
  o->mesh.indices.clear();
  // The frames are copies of the mesh's vertices, so they must be taken before the mesh is emptied
  // further down.
  o->morph.frames = {o->mesh.vertices, o->mesh.vertices};
  // Moving this vertex to x = 8 stretches the second frame's box to 0 to 8, which puts its
  // computed centre at (4, 1, 1).
  o->morph.frames[1][1].x = 8;
  o->morph.indices = {2, 1, 0};
  // These centres are deliberately not the true midpoints, so a stored centre can be told from a
  // computed one.
  o->morph.centres = {{9, 9, 9}, {8, 8, 8}};
  o->morph.keys.keys.insert({0, 0});
  o->morph.keys.keys.insert({1, 1});
  o->mesh.vertices.clear();
  Animation source;
  source.objects.push_back(o);

  struct Case {
    const char* what;
    ObjectForm form;
  };
  // The oldest forms store no render kind and no morph centres, so the reader has to derive both.
  // The current forms store them.
  ObjectForm oldest;
  oldest.version = 0;
  oldest.mesh_version = 0;
  oldest.morph_version = 1;
  ObjectForm current;
  for (const Case& c : {Case{"oldest forms", oldest}, Case{"current forms", current}}) {
    AnimationForm form;
    form.version = 0;
    form.objects = {c.form};
    Animation a;
    read(a, a3d_fixture::write_a3d(source, form));
    const Object& r = *a.objects[0];
    ASSERT_EQ(r.morph.frames.size(), 2u) << c.what;
    EXPECT_EQ(r.morph.frames[1][1].x, 8) << c.what;
    EXPECT_EQ(r.morph.indices, (std::vector<std::uint16_t>{2, 1, 0})) << c.what;
    EXPECT_EQ(r.morph.keys.keys.size(), 2u) << c.what;
    ASSERT_EQ(r.morph.centres.size(), 2u) << c.what;
    // Below morph version 2 the second centre comes from the frame's own vertices; from version 2
    // on the file's (8, 8, 8) is kept although it does not match them.
    if (c.form.morph_version < 2) {
      EXPECT_EQ(r.morph.centres[1], Vector3f(4, 1, 1)) << "computed per frame";
      EXPECT_EQ(r.render_kind, 1) << "morph indices give a morph";
    } else {
      EXPECT_EQ(r.morph.centres[1], Vector3f(8, 8, 8)) << "stored";
    }
  }

  // A morph of version 0 is four bytes: the object still reads.
  ObjectForm empty_morph;
  // The source mesh has no indices, and this morph version carries no frames or indices either.
  // With nothing to choose a kind from, the object gets kind 3.
  empty_morph.version = 0;
  empty_morph.morph_version = 0;
  AnimationForm form;
  form.version = 0;
  form.objects = {empty_morph};
  Animation a;
  read(a, a3d_fixture::write_a3d(source, form));
  EXPECT_TRUE(a.objects[0]->morph.frames.empty());
  EXPECT_EQ(a.objects[0]->render_kind, 3) << "no indices: nothing to draw";
}

TEST(AnimationFile, WideMeshIndicesKeepTheirLowBits) {
  // The bytes are spelled out by hand because the case needs an index that does not fit in 16
  // bits. 65537 is 0x10001, whose low 16 bits are 1. The order of the calls is the file's layout,
  // so a field added or moved shifts all that follows.
  const std::string bytes = a3d_test::Bytes()
                                .header()
                                .u32(0)
                                .u32(1)
                                .u32(0)  // object version 0
                                .u32(0)  // mesh version 0: 32-bit indices
                                .u32(2)
                                .u32(65537)
                                .u32(2)
                                .u32(3)
                                .u32(0)
                                .f32(0)
                                .f32(0)
                                .f32(0)
                                .f32(0)
                                .f32(0)
                                .u32(0)
                                .u32(0)
                                .f32(2)
                                .f32(4)
                                .f32(6)
                                .f32(0)
                                .f32(0)
                                .u32(0)
                                .u32(0)
                                .f32(1)
                                .f32(1)
                                .f32(1)
                                .f32(0)
                                .f32(0)
                                .u32(0)
                                .i32(0)  // morph
                                .u32(6)
                                .f32(1)
                                .i32(0)
                                .u32(0)  // material: no controllers
                                .u32(0)
                                .i32(1)
                                .i32(2)
                                .i32(3)
                                .u8(0)
                                .u32(0)
                                .str("")
                                .raw(std::string(4, '\0'))
                                .u32(0)
                                .u32(0)
                                .str("")
                                .raw(std::string(4, '\0'))
                                .u32(0)
                                .head_unmarked(1)
                                .u32(0xFFFFFF02)
                                .u32(0)
                                .u32(0)
                                .u32(0)
                                .u32(0)
                                .u32(0)
                                .u32(0)
                                .raw(std::string(40 + 64, '\0'))
                                .data();
  Animation a;
  // The map bodies above use an empty frame vector of version 0 maps.
  EXPECT_NO_THROW(read(a, bytes));
  ASSERT_EQ(a.objects.size(), 1u);
  EXPECT_EQ(a.objects[0]->mesh.indices, (std::vector<std::uint16_t>{1, 2}));
  // The vertices are (0, 0, 0), (2, 4, 6) and (1, 1, 1). Half of the box is (1, 2, 3), whereas
  // their average would have y = 5/3, so the two ways of finding a centre are told apart.
  EXPECT_EQ(a.objects[0]->mesh.centre, Vector3f(1, 2, 3)) << "the bounding box midpoint";
}

TEST(AnimationFile, MaterialVersionsAndMapFrames) {
  auto o = triangle();
  o->material.draw_mode = 7;
  o->material.map.add_frame("a");
  o->material.map.add_frame("b");
  // Only the second frame gets these values, so a reader that mixes up the frames' order or record
  // size is noticed.
  o->material.map.frames[1].uv_rect[2] = 0.5f;
  o->material.map.frames[1].size[0] = 64;
  // One controller belongs to the map and the other to the material itself. After reading, each
  // must be back with its own owner.
  RefPtr<Controller> texture(new TextureTransformationController());
  o->material.map.attach(texture);
  RefPtr<Controller> alpha(new MaterialAlphaController());
  o->material.attach(alpha);
  Animation source;
  source.objects.push_back(o);

  // The material, map and frame versions vary separately. A frame's version makes a difference
  // only from map version 2 on, as older maps bring back the frame names but are not checked for
  // rectangles or sizes.
  struct Case {
    std::uint32_t material, map, frame;
    std::int32_t draw_mode;
    bool culling_off;
  };
  for (const Case& c :
       {Case{2, 0, 2, 0, true}, Case{3, 0, 2, 7, true}, Case{5, 0, 2, 7, false},
        Case{6, 1, 2, 7, false}, Case{6, 2, 1, 7, false}, Case{6, 2, 2, 7, false}}) {
    ObjectForm of;
    of.material_version = c.material;
    of.map_version = c.map;
    of.frame_version = c.frame;
    AnimationForm form;
    form.objects = {of};
    Animation a;
    const std::string bytes = a3d_fixture::write_a3d(source, form);
    read(a, bytes);
    const Material& m = a.objects[0]->material;
    // The draw mode is read from material version 3 on; version 2 gives 0 although the source
    // holds 7. The rows with versions 2 and 3 come back with culling off, those with 5 and 6 with
    // the source's setting.
    EXPECT_EQ(m.draw_mode, c.draw_mode) << c.material;
    EXPECT_EQ(m.no_culling, c.culling_off) << c.material;
    // The colour is stored from material version 4 on. Before that the red channel reads as 255,
    // not as the source's 10.
    EXPECT_EQ(m.diffuse_color.mRed, c.material >= 4 ? 10 : 255) << c.material;
    ASSERT_EQ(m.map.frames.size(), 2u) << c.material;
    EXPECT_EQ(m.map.frames[1].name, "b");
    if (c.map >= 2) {
      EXPECT_EQ(m.map.frames[1].uv_rect[2], 0.5f);
      EXPECT_EQ(m.map.frames[1].size[0], 64);
    }
    ASSERT_EQ(m.controllers.size(), 1u) << c.material << ": texture controllers belong to the map";
    // The count alone would not show which controller stayed, so the type is checked as well.
    EXPECT_NE(dynamic_cast<MaterialAlphaController*>(m.controllers.front().get()), nullptr);
    ASSERT_EQ(m.map.controllers.size(), 1u) << c.material;
    EXPECT_NE(dynamic_cast<TextureTransformationController*>(m.map.controllers.front().get()),
              nullptr);
  }

  // The map has two frames, so the two files must differ by 2 * 16 = 32 bytes. This checks that
  // the fixture really writes two different record forms; otherwise reading both back would prove
  // little.
  ObjectForm v1, v2;
  v1.frame_version = 1;
  AnimationForm f1, f2;
  f1.objects = {v1};
  f2.objects = {v2};
  EXPECT_EQ(a3d_fixture::write_a3d(source, f1).size(),
            a3d_fixture::write_a3d(source, f2).size() + 2 * 16)
      << "a frame record of version 1 is 16 bytes longer";
}

TEST(AnimationFile, CountEscapeAndVisibilityRecords) {
  Animation source;
  source.objects.push_back(triangle());
  // The form holds just a pointer to this local object, so it has to live until the file is
  // written.
  VisibilityController visibility;
  ObjectForm of;
  // Body version 4 is older than the stored visibility value of version 6. Here a record stands in
  // the body instead, and the reader turns it into a controller of the object.
  of.version = 4;
  of.visibility_record = &visibility;
  AnimationForm form;
  // Counts are written in their escaped form even though they are small. Three vertices must still
  // come back as three, and the fields after each count must stay aligned.
  form.escape_counts = true;
  form.objects = {of};
  Animation a;
  read(a, a3d_fixture::write_a3d(source, form));
  ASSERT_EQ(a.objects.size(), 1u);
  EXPECT_EQ(a.objects[0]->mesh.vertices.size(), 3u);
  ASSERT_EQ(a.objects[0]->controllers.size(), 1u);
  EXPECT_NE(dynamic_cast<VisibilityController*>(a.objects[0]->controllers.front().get()), nullptr);
}

TEST(AnimationFile, LegacySpritesBecomeBillboards) {
  auto o = std::make_shared<Object>();
  // A flat quad from (-2, -1) to (2, 1), so the box is 4 wide and 2 high. Those are the numbers
  // the frame sizes and offsets below are worked out from.
  o->mesh.vertices = {
      {-2, -1, 0, 0, 0, 0}, {2, -1, 0, 1, 0, 0}, {2, 1, 0, 1, 1, 0}, {-2, 1, 0, 0, 1, 0}};
  o->mesh.indices = {0, 1, 2, 0, 2, 3};
  // The negative y scale flips the sprite, which changes the sign in the vertical offset.
  o->transformation.set_default_scale({1, -1, 1});
  Kiln::Matrix4 base = Kiln::Matrix4::Identity();
  base.m[3][0] = 10;
  base.m[3][1] = 20;
  o->transformation.set_base(base);
  o->material.map.file_name = "sprite";
  o->material.map.add_frame("f0");
  o->material.map.add_frame("f1");
  auto uv = new DiscreteTextureTransformationController();
  // An offset of 0.5 moves the texture corners from 0 and 1 to -0.5 and 0.5. The controller itself
  // is dropped on conversion, so its effect has to be worked into the frames' rectangles.
  uv->offset_u.add_key({0.5f, 0});
  o->material.map.attach(RefPtr<Controller>(uv));
  auto frames = new TextureAnimationController();
  auto sw = std::make_shared<TextureSwitcher>();
  sw->count = 2;
  // Frame 0 shows from time 0 and frame 1 from time 1, the same times as the legacy controller's
  // keys below.
  sw->add_key(0, 0);
  sw->add_key(1, 1);
  frames->animation = sw;
  o->material.map.attach(RefPtr<Controller>(frames));

  DiscreteTransformationController legacy;
  legacy.loop_mode = 0;
  legacy.min_time = 0;
  // Chosen longer than the keys, which end at 1, so the test can tell which of the two the
  // converted animation takes as its end.
  legacy.max_time = 2;
  legacy.position = RefPtr<DiscreteInterpolator<DiscreteKey<Vector3f>>>(
      new DiscreteInterpolator<DiscreteKey<Vector3f>>());
  // Each key of the legacy controller becomes one frame: its position goes into the frame's offset
  // and its scale into the frame's size.
  legacy.position->add_key({{1, 2, 0}, 0});
  legacy.position->add_key({{3, 4, 0}, 1});
  legacy.scale = RefPtr<DiscreteInterpolator<DiscreteKey<Vector3f>>>(
      new DiscreteInterpolator<DiscreteKey<Vector3f>>());
  legacy.scale->add_key({{1, 1, 1}, 0});
  legacy.scale->add_key({{0.5f, 2, 1}, 1});

  Animation source;
  source.objects.push_back(o);
  ObjectForm of;
  of.version = 6;
  of.material_version = 5;
  of.legacy = &legacy;
  of.legacy_sprite = true;
  AnimationForm form;
  form.objects = {of};
  Animation a;
  read(a, a3d_fixture::write_a3d(source, form));
  const Object& r = *a.objects[0];
  EXPECT_EQ(r.render_kind, 2);
  const Map& map = r.material.map;
  ASSERT_EQ(map.frames.size(), 2u);
  // Box 4 x 2 from (-2, -1); base (10, 20); S.y < 0.
  EXPECT_EQ(map.frames[0].size[0], 4);
  EXPECT_EQ(map.frames[0].size[1], 2);
  // Worked through: 12 - 2 - 1 + 0.5 = 9.5 is cut to 9 and negated, giving -9. The cut comes
  // before the sign, so the order of the two matters for the rounding.
  EXPECT_EQ(map.frames[0].offset[0], -int((10 + 2) - 2 - 1 + 0.5f));
  // 21 - 1 - 2 = 18, times -1 for the flipped scale, plus 0.5 is -17.5, which the conversion to
  // int cuts towards zero to -17.
  EXPECT_EQ(map.frames[0].offset[1], int(((20 + 1) - 1 - 2) * -1 + 0.5f));
  // The second key scales by (0.5, 2), so the 4 x 2 box becomes 2 x 4.
  EXPECT_EQ(map.frames[1].size[0], 2);
  EXPECT_EQ(map.frames[1].size[1], 4);
  EXPECT_EQ(map.frames[0].name, "f0");
  EXPECT_EQ(map.frames[1].name, "f1");
  EXPECT_FLOAT_EQ(map.frames[0].uv_rect[0], -0.5f) << "the texture matrix's corners";
  EXPECT_FLOAT_EQ(map.frames[0].uv_rect[2], 0.5f);
  EXPECT_EQ(r.transformation.default_scale, Vector3f(1, -1, 1));
  // The x part of a unit quaternion is the sine of half the angle. 0.785 is an eighth of a full
  // turn, so this is a quarter turn about the x axis.
  EXPECT_NEAR(r.transformation.default_rotation.x, std::sin(0.7853982f), 1e-6);
  // Of the map's two controllers the texture animation remains, and it has to carry the timing
  // from here on.
  ASSERT_EQ(map.controllers.size(), 1u) << "the discrete texture transformation is dropped";
  auto* animation = dynamic_cast<TextureAnimationController*>(map.controllers.front().get());
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->loop_mode, 0);
  EXPECT_EQ(animation->max_time, 1) << "the legacy controller's key span";
  auto* switcher = dynamic_cast<TextureSwitcher*>(animation->animation.get());
  ASSERT_NE(switcher, nullptr);
  EXPECT_EQ(switcher->count, 2);
  // Time 1.5 lies past the last key at 1, so the second frame goes on showing.
  EXPECT_EQ(switcher->frame_at(1.5f), 1);
}

TEST(AnimationFile, WhatAReadDropsStaysValidForLaterReferences) {
  // Two legacy sprites sharing their legacy controller's keys: the second
  // object's record of the keys refers to the first one's, which its
  // conversion dropped.
  DiscreteTransformationController legacy;
  // One set of keys is shared by both objects through the form, so the file holds it once and the
  // second object refers back to it.
  legacy.position = RefPtr<DiscreteInterpolator<DiscreteKey<Vector3f>>>(
      new DiscreteInterpolator<DiscreteKey<Vector3f>>());
  legacy.position->add_key({{1, 2, 0}, 0});
  legacy.position->add_key({{3, 4, 0}, 1});
  Animation source;
  for (const char* name : {"first", "second"}) {
    auto o = std::make_shared<Object>();
    o->mesh.vertices = {{-2, -1, 0, 0, 0, 0}, {2, -1, 0, 1, 0, 0}, {2, 1, 0, 1, 1, 0}};
    o->mesh.indices = {0, 1, 2};
    o->material.map.file_name = name;
    o->material.map.add_frame("f0");
    o->material.map.add_frame("f1");
    source.objects.push_back(o);
  }
  ObjectForm of;
  of.version = 6;
  of.material_version = 5;
  of.legacy = &legacy;
  of.legacy_sprite = true;
  AnimationForm form;
  form.objects = {of};

  Animation a;
  // Such a reference can be resolved only while the first object's keys are still alive. The
  // reader must therefore hold on to what a conversion drops until the whole file is read.
  read(a, a3d_fixture::write_a3d(source, form));
  ASSERT_EQ(a.objects.size(), 2u);
  // Both objects are checked because the first would convert properly even if the reference of the
  // second failed.
  for (const auto& o : a.objects) {
    EXPECT_EQ(o->render_kind, Object::billboard);
    EXPECT_EQ(o->material.map.frames.size(), 2u);
  }
}

TEST(AnimationFile, LegacySpriteOffsetsSaturate) {
  DiscreteTransformationController legacy;
  legacy.position = RefPtr<DiscreteInterpolator<DiscreteKey<Vector3f>>>(
      new DiscreteInterpolator<DiscreteKey<Vector3f>>());
  // 3e9 is more than the largest 32-bit signed value, 2147483647. In C++ converting such a float
  // to an integer is undefined, so the value has to be limited before the conversion.
  legacy.position->add_key({{3e9f, -3e9f, 0}, 0});
  legacy.position->add_key({{-3e9f, 3e9f, 0}, 1});
  auto o = std::make_shared<Object>();
  o->mesh.vertices = {{-2, -1, 0, 0, 0, 0}, {2, -1, 0, 1, 0, 0}, {2, 1, 0, 1, 1, 0}};
  o->mesh.indices = {0, 1, 2};
  o->material.map.file_name = "far";
  Animation source;
  source.objects.push_back(o);
  ObjectForm of;
  of.version = 6;
  of.material_version = 5;
  of.legacy = &legacy;
  of.legacy_sprite = true;
  AnimationForm form;
  form.objects = {of};
  Animation a;
  read(a, a3d_fixture::write_a3d(source, form));
  const auto& frames = a.objects.at(0)->material.map.frames;
  // The source map has no frames, so these two come from the two position keys.
  ASSERT_EQ(frames.size(), 2u);
  // The key at 3e9 ends at the largest value and the key at -3e9 at the smallest. Neither may wrap
  // around to the other sign.
  EXPECT_EQ(frames[0].offset[0], std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(frames[1].offset[0], std::numeric_limits<std::int32_t>::min());
}

TEST(AnimationFile, ReadingAgainClearsTheAnimation) {
  Animation first, second;
  first.objects.push_back(triangle("one"));
  first.objects.push_back(triangle("two"));
  first.cameras["c"] = camera(1);
  second.objects.push_back(triangle("three"));
  Animation a;
  read(a, a3d_fixture::write_a3d(first));
  // The times are set by hand as if the animation had been posed at 4. If they survived the read,
  // a render at time 4 could take the old file's results for current.
  a.chunks_time = 4;
  a.posed_time = 4;
  read(a, a3d_fixture::write_a3d(second));
  ASSERT_EQ(a.objects.size(), 1u);
  EXPECT_EQ(a.objects[0]->name, "three");
  EXPECT_TRUE(a.cameras.empty());
  EXPECT_EQ(a.chunks_time, -1);
  EXPECT_EQ(a.posed_time, -1);
  std::vector<std::shared_ptr<Object>> found;
  // The search must also find the new object, not just the list: a lookup kept from the first file
  // would miss it.
  a.find_objects("three", found);
  EXPECT_EQ(found.size(), 1u);
  // The exact total, 2237, is compared. A change to what memory_size counts, or to the names and
  // sizes in triangle, has to be carried into this sum.
  EXPECT_EQ(a.memory_size(), 272u + 1030 + 6 + 5 + 480 + 218 + 8 + 218);
}

TEST(AnimationFile, DamagedFilesFailWithoutCrashing) {
  Animation source;
  source.objects.push_back(triangle());
  source.cameras["main"] = camera(1);
  const std::string good = a3d_fixture::write_a3d(source);
  // Every truncation fails cleanly (the header alone reads as nothing).
  for (std::size_t n = 22; n < good.size(); n += 3) {
    // A new animation for each length keeps one failed read from influencing the next.
    Animation a;
    EXPECT_THROW(read(a, good.substr(0, n)), talvo::io::Failure) << n;
  }

  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each count claims far more elements than there are bytes left. It has to be checked against
  // the rest of the stream before memory is reserved; a huge allocation would fail with another
  // exception than the expected one, or succeed and waste memory.
  const Case cases[] = {
      {"object count past the bytes left",
       a3d_test::Bytes().header().u32(7).u32(0x7FFFFFFF).data()},
      {"vertex count after the escape", a3d_test::Bytes()
                                            .header()
                                            .u32(0)
                                            .u32(1)
                                            .u32(0)
                                            .u32(2)
                                            .u32(0)
                                            .u32(0xFFFFFFFE)
                                            .u32(0x40000000)
                                            .data()},
      {"index count",
       a3d_test::Bytes().header().u32(0).u32(1).u32(0).u32(2).u32(0xFFFFFFF0).data()},
      {"camera count", a3d_test::Bytes().header().u32(3).u32(0).u32(0).u32(0x10000000).data()},
  };
  for (const Case& c : cases) {
    Animation a;
    EXPECT_THROW(read(a, c.bytes), talvo::io::Failure) << c.what;
  }

  // An index at the vertex count rejects the file.
  auto bad = triangle();
  // Three vertices make 2 the last valid index, so 3 is the first one out of range and tests the
  // exact boundary.
  bad->mesh.indices = {0, 1, 3};
  Animation with_bad;
  with_bad.objects.push_back(bad);
  // The same animation is used for both failing reads, so a failed read must leave it in a state
  // that can be read into again.
  Animation a;
  EXPECT_THROW(read(a, a3d_fixture::write_a3d(with_bad)), talvo::io::Failure);
  auto bad_morph = triangle();
  // The first frame has three vertices and the second just one. Index 1 fits the first but not the
  // second, and since the indices serve all the frames of a morph, the file has to be refused.
  bad_morph->morph.frames = {bad_morph->mesh.vertices, {bad_morph->mesh.vertices[0]}};
  bad_morph->morph.indices = {0, 1};
  Animation with_bad_morph;
  with_bad_morph.objects.push_back(bad_morph);
  EXPECT_THROW(read(a, a3d_fixture::write_a3d(with_bad_morph)), talvo::io::Failure)
      << "checked against the smallest frame";
}

}  // namespace animation_file_test
