// Render chunks of both paths: which objects get one, the CPU projection
// against hand-computed pixels, morph blending, billboards, depths and the
// caches.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/MatrixBuilders.h"
#include "support/studio/a3d/a3d_scene.h"

namespace render_chunk_test {

using namespace a3d_scene;
using talvo::g::Controller;

namespace {

constexpr float pi = 3.14159265f;

// Objects without a texture get no chunk, so nearly every object in these tests needs one; its
// pixels do not matter here.
std::shared_ptr<Kiln::MemoryImage> white() { return texture(4, 4, 0xFFFFFFFF); }

// One textured, still quad.
std::shared_ptr<Object> textured_quad(const std::string& name, float x0, float y0, float x1,
                                      float y1, float z = 0) {
  auto o = quad(name, x0, y0, x1, y1, z);
  o->material.map.texture = white();
  return o;
}

// A perspective camera at (0, 100, 0) looking down -y (up +z), 90 degrees
// wide, viewport 200 x 100, near 1, far 1000.
std::shared_ptr<Camera> perspective_camera() {
  // Position, viewport and depth range come from the orthographic helper, and the flag and the
  // field of view are then changed. With 90 degrees, half the view at distance d is d units wide,
  // so at distance 100 one unit covers exactly one pixel, which keeps the expected values easy to
  // work out by hand.
  auto c = ortho_camera({0, 100, 0}, 200, 100);
  c->orthographic = false;
  c->set_fov(pi / 2);
  return c;
}

// The switch picks a camera by name, so the key must carry the same name as the entry in cameras.
// Its key at time 0 makes the camera current for the times used here.
void use_camera(Animation& a, const std::shared_ptr<Camera>& camera) {
  a.cameras["cam"] = camera;
  a.camera_switch = std::make_shared<Animation::CameraSwitch>();
  a.camera_switch->add_key({"cam", 0});
}

// Counts chunks rather than list entries, because an entry may be null where an object has nothing
// to draw.
int present(const Animation::ChunkList& list) {
  int n = 0;
  for (const auto& c : list) n += c != nullptr;
  return n;
}

}  // namespace

TEST(RenderChunks, OnlyTexturedVisibleObjectsGetChunks) {
  // Each function breaks one condition alone, so a failure shows which one is no longer checked.
  // Negative visibility is listed beside zero because a plain comparison with zero would let it
  // through.
  const std::function<void(Object&)> hidden[] = {
      [](Object& o) { o.material.alpha = 0; },
      [](Object& o) { o.visibility = 0; },
      [](Object& o) { o.visibility = -1; },
      [](Object& o) { o.material.map.texture.reset(); },
  };
  for (const auto& hide : hidden) {
    Animation a;
    a.objects.push_back(textured_quad("shown", 0, 0, 1, 1));
    a.objects.push_back(textured_quad("hidden", 0, 0, 1, 1));
    hide(*a.objects[1]);
    a.get_render_chunks(0);
    a.get_render_chunks_ut(0, Kiln::Matrix4::Identity());
    // The two lists are held to different rules: null entries are tolerated in chunks, while
    // chunks_ut must have exactly one entry, with no empty slot for the hidden object.
    ASSERT_EQ(present(a.chunks), 1);
    ASSERT_EQ(a.chunks_ut.size(), 1u);
    // Comparing addresses proves that the chunk belongs to the shown object and refers to the
    // object's own material, not to a copy.
    EXPECT_EQ(a.chunks[0]->material, &a.objects[0]->material);
    EXPECT_EQ(a.chunks_ut[0]->object, a.objects[0].get());
  }
}

TEST(RenderChunks, TexturedVerticesAreProjectedToPixelsWithoutCamera) {
  Animation a;
  auto o = textured_quad("q", 0, 0, 2, 1, 5);
  // The position moves x and y but leaves z alone, so the depth of 5 expected below comes from the
  // mesh itself.
  o->transformation.default_position = {10, 20, 0};
  o->visibility = 0.5f;
  o->material.alpha = 0.8f;
  o->mesh.vertices[0].color = 0xFF102030;
  Kiln::Matrix4& t0 = o->material.map.texture_matrix;
  t0.m[0][0] = 2;
  t0.m[2][0] = 0.25f;  // u' = 2u + 0.25
  Kiln::Matrix4& t1 = o->material.second_map.texture_matrix;
  t1.m[1][1] = 3;  // v2' = 3v
  a.objects.push_back(o);

  a.get_render_chunks(0);
  ASSERT_EQ(a.chunks.size(), 1u);
  const Animation::RenderChunk& c = *a.chunks[0];
  // Visibility and material alpha are multiplied: 0.5 x 0.8 = 0.4.
  EXPECT_FLOAT_EQ(c.alpha, 0.4f);
  EXPECT_FLOAT_EQ(c.depth, 5);
  ASSERT_EQ(c.vertices.size(), 6u);
  // Vertex 0 is the quad's top left (0, 1): moved to (10, 21), y flipped,
  // half a pixel back.
  const RenderVertex& v = c.vertices[0];
  EXPECT_FLOAT_EQ(v.x, 9.5f);
  // The half pixel is taken off after the flip: -(1 + 20) - 0.5 = -21.5. Shifting first and
  // flipping afterwards would give -20.5.
  EXPECT_FLOAT_EQ(v.y, -21.5f);
  EXPECT_FLOAT_EQ(v.z, 5);
  EXPECT_FLOAT_EQ(v.rhw, 1);
  EXPECT_FLOAT_EQ(v.u, 0.25f);
  EXPECT_EQ(v.color, 0xFF102030u);
  // The second pair is copied while the second map names no texture...
  EXPECT_FLOAT_EQ(c.vertices[2].v2, 1);
  // ...and mapped by its matrix once it does.
  o->material.second_map.file_name = "light.png";
  // The time stays 0, so the cached list must be dropped before the new file name can take effect.
  // The references c and v belong to the first list, which is why the checks that follow go
  // through a.chunks again.
  a.reset_cache();
  a.get_render_chunks(0);
  EXPECT_FLOAT_EQ(a.chunks[0]->vertices[2].v2, 3);
  // Vertex 1 is the top right corner with u = 1, so its mapped value is 2 x 1 + 0.25 = 2.25.
  EXPECT_FLOAT_EQ(a.chunks[0]->vertices[1].u, 2.25f);
}

TEST(RenderChunks, TexturedVerticesGoThroughThePerspectiveCamera) {
  Animation a;
  use_camera(a, perspective_camera());
  auto o = textured_quad("floor", 0, 0, 1, 1);
  // A triangle in the x-z plane at y = 0: 100 units in front of the eye.
  o->mesh.vertices = {{10, 0, 5, 0, 0, 0}, {20, 0, 5, 1, 0, 0}, {10, 0, -5, 0, 1, 0}};
  o->mesh.indices = {0, 1, 2};
  a.objects.push_back(o);

  a.get_render_chunks(0);
  ASSERT_EQ(present(a.chunks), 1);
  const auto& v = a.chunks[0]->vertices;
  ASSERT_EQ(v.size(), 3u);
  // 10 right at distance 100 in a 90 degree view 200 wide: 10 pixels
  // right of the centre; 5 up with aspect 2: 5 pixels above it.
  EXPECT_NEAR(v[0].x, 109.5f, 1e-3);
  EXPECT_NEAR(v[0].y, 44.5f, 1e-3);
  // With a camera, rhw is one over the distance, here 1 / 100; without one it stays 1, as the test
  // above expects.
  EXPECT_NEAR(v[0].rhw, 0.01f, 1e-6);
  // The usual perspective depth, (distance - near) x far / (far - near) / distance, which is about
  // 0.991 here. It runs from 0 at the near plane to 1 at the far plane.
  EXPECT_NEAR(v[0].z, 99.0f * 1000 / 999 / 100, 1e-5);
  EXPECT_NEAR(v[1].x, 119.5f, 1e-3);
  EXPECT_NEAR(v[2].y, 54.5f, 1e-3);
  // The three vertices share one distance and so one projected z, which means the chunk's depth is
  // the same wherever in the triangle it is measured.
  EXPECT_NEAR(a.chunks[0]->depth, v[0].z, 1e-6);
}

TEST(RenderChunks, ChunksBeforeTheNearPlaneOrWithoutVerticesGoOnlyWithACamera) {
  // The same three objects are built both ways, because dropping a chunk depends on the camera:
  // without one there is no near plane to compare with, and even the object with no vertices keeps
  // its chunk.
  for (const bool camera : {false, true}) {
    Animation a;
    if (camera) use_camera(a, perspective_camera());
    // Half a unit in front of the eye, nearer than the near plane.
    auto too_near = textured_quad("too near", 0, 0, 1, 1);
    too_near->mesh.vertices = {
        {0, 99.5f, 0, 0, 0, 0}, {1, 99.5f, 0, 1, 0, 0}, {0, 99.5f, 1, 0, 1, 0}};
    too_near->mesh.indices = {0, 1, 2};
    auto empty = textured_quad("empty", 0, 0, 1, 1);
    // Clearing the indices leaves the mesh vertices in place, so what counts as empty is the
    // expanded triangle list, not the vertex array.
    empty->mesh.indices.clear();
    auto front = textured_quad("front", 0, 0, 1, 1);
    front->mesh.vertices = {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0}, {0, 0, 1, 0, 1, 0}};
    front->mesh.indices = {0, 1, 2};
    // The drawable object stands last on purpose. Its chunk is still expected at index 0, so
    // dropped chunks must not leave a null entry in front of it.
    a.objects = {too_near, empty, front};
    a.get_render_chunks(0);
    if (camera) {
      ASSERT_EQ(present(a.chunks), 1);
      EXPECT_EQ(a.chunks[0]->vertices.size(), 3u);
    } else {
      EXPECT_EQ(present(a.chunks), 3);
    }
  }
}

TEST(RenderChunks, MorphsBlendTheFramesAroundTheMorphTime) {
  auto o = textured_quad("m", 0, 0, 1, 1);
  o->render_kind = Object::morph_mesh;
  o->morph.frames = {
      {{0, 0, 0, 0, 0, 0xFF000000}, {4, 0, 0, 1, 0, 0xFF000000}, {0, 4, 0, 0, 1, 0xFF000000}},
      {{8, 0, 2, 0.5f, 1, 0x00FF0000}, {12, 0, 2, 1, 1, 0x00FF0000}, {8, 4, 2, 0, 0, 0x00FF0000}}};
  o->morph.indices = {0, 1, 2};
  // Centres are stored apart from the frames and blended with the same factor; the hardware depth
  // is taken from them and not from the vertices.
  o->morph.centres = {{1, 1, 0}, {9, 1, 2}};
  // The pairs are written as time, frame, but a key takes the frame first and then the time. Frame
  // 0 is reached at time 1 and frame 1 at time 3.
  for (const auto& [time, frame] : {std::pair<float, int>{1, 0}, {3, 1}})
    o->morph.keys.add_key({frame, time});
  Animation a;
  a.objects.push_back(o);

  struct Case {
    float morph_time;
    float x0, z0, u0;
    std::uint32_t color;
  };
  // At morph time 2 the factor is (2 - 1) / (3 - 1) = 0.5, so x is 4, z is 1 and u is 0.25. Alpha
  // falls from 255 and red rises to 255, and both give 127.5, which is cut to 0x7F.
  const Case cases[] = {
      {0, 0, 0, 0, 0xFF000000},      // before the first key: its frame
      {1, 0, 0, 0, 0xFF000000},      // at the first key
      {2, 4, 1, 0.25f, 0x7F7F0000},  // halfway, each channel on its own
      {3, 8, 2, 0.5f, 0x00FF0000},   // the last key
      {9, 8, 2, 0.5f, 0x00FF0000},   // after it
  };
  // The lists are cached by animation time, and a changed morph_time alone does not make them
  // stale. Moving the time on for each case forces a new build; with a fixed time the later cases
  // would see the first result.
  float time = 0;
  for (const Case& c : cases) {
    o->morph.morph_time = c.morph_time;
    a.get_render_chunks(time);
    a.get_render_chunks_ut(time, Kiln::Matrix4::Identity());
    time += 1;
    const RenderVertex& v = a.chunks[0]->vertices[0];
    EXPECT_FLOAT_EQ(v.x, c.x0 - 0.5f) << c.morph_time;
    EXPECT_FLOAT_EQ(v.z, c.z0) << c.morph_time;
    EXPECT_FLOAT_EQ(v.u, c.u0) << c.morph_time;
    EXPECT_EQ(v.color, c.color) << c.morph_time;
    const RenderVertex& w = a.chunks_ut[0]->vertices[0];
    // Hardware vertices stay in object space, so the half pixel subtracted from the projected x
    // above is absent here.
    EXPECT_FLOAT_EQ(w.x, c.x0) << c.morph_time;
    EXPECT_FLOAT_EQ(w.u2, c.u0) << c.morph_time;
    EXPECT_EQ(w.rhw, 1) << c.morph_time;
    // The depth is the blended centre's z (identity camera).
    EXPECT_FLOAT_EQ(a.chunks_ut[0]->depth, c.z0) << c.morph_time;
  }

  // Keys that name no frame draw nothing.
  o->morph.keys.keys.clear();
  // Frame 5 does not exist, since there are just frames 0 and 1. The chunks are still made, but
  // with no vertices, so the bad index must be caught before a frame is read.
  o->morph.keys.add_key({5, 0});
  a.reset_cache();
  a.get_render_chunks(0);
  a.get_render_chunks_ut(0, Kiln::Matrix4::Identity());
  EXPECT_TRUE(a.chunks[0]->vertices.empty());
  EXPECT_TRUE(a.chunks_ut[0]->vertices.empty());
}

TEST(RenderChunks, PackedColoursBlendChannelByChannel) {
  struct Case {
    std::uint32_t a, b;
    float f;
    std::uint32_t expected;
  };
  // Channels are cut down, not rounded: with factor 0.25, blue goes from 255 to 191.25, giving
  // 0xBF, and green from 0 to 63.75, giving 0x3F. A factor that is not a number, such as 0 / 0,
  // must return the first colour, because converting such a value to an integer is undefined in
  // C++.
  const Case cases[] = {
      {0x12345678, 0x12345678, 0.3f, 0x12345678},
      {0xFF000000, 0x00FF0000, 0, 0xFF000000},
      {0xFF000000, 0x00FF0000, 1, 0x00FF0000},
      // The difference of the packed numbers would give 0x807F8000: green
      // and blue values neither end has.
      {0xFF000000, 0x00FF0000, 0.5f, 0x7F7F0000},
      {0x000000FF, 0x0000FF00, 0.25f, 0x00003FBF},
      {0x10203040, 0x50607080, std::numeric_limits<float>::quiet_NaN(), 0x10203040},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lerp_packed_color(c.a, c.b, c.f), c.expected)
        << std::hex << c.a << " " << c.b << " " << c.f;
}

TEST(RenderChunks, BillboardsAreSizedFromTheirFrameOrImage) {
  auto o = textured_quad("b", 0, 0, 1, 1);
  o->render_kind = Object::billboard;
  Map& map = o->material.map;
  // Frame 0 keeps its default size of 0 x 0, which selects sizing by the whole image; frame 1 is
  // filled in below to take the other path.
  map.frames.resize(2);
  map.frames[1].size[0] = 10;
  map.frames[1].size[1] = 6;
  map.frames[1].offset[0] = 3;
  map.frames[1].offset[1] = -2;
  const float uv[4] = {0.25f, 0.5f, 0.75f, 1};
  std::copy(uv, uv + 4, map.frames[1].uv_rect);
  map.images = {texture(8, 4, 0xFFFFFFFF), texture(40, 20, 0xFFFFFFFF)};

  struct Case {
    int frame;
    FloatRect position;  // pixels, y down
    FloatRect texture;
  };
  // For frame 1 the top left is (3 - 10 / 2, -2 - 6 / 2) = (-2, -5). The extent is the uv span
  // times the 40 x 20 image, 0.5 x 40 = 20 by 0.5 x 20 = 10, which puts the far corner at (18, 5).
  // The frame's own 10 x 6 size just moves the corner.
  const Case cases[] = {
      {0, {-4, -2, 4, 2}, {0, 0, 1, 1}},              // 0 x 0: the image, centred
      {1, {-2, -5, 18, 5}, {0.25f, 0.5f, 0.75f, 1}},  // offset - size / 2, uv span x image
  };
  for (const Case& c : cases) {
    map.current_frame = c.frame;
    std::vector<RenderVertex> v;
    build_billboard_quad(v, *o);
    ASSERT_EQ(v.size(), 6u);
    const float corners[4][4] = {
        {c.position.min_x, c.position.min_y, c.texture.min_x, c.texture.min_y},
        {c.position.max_x, c.position.min_y, c.texture.max_x, c.texture.min_y},
        {c.position.min_x, c.position.max_y, c.texture.min_x, c.texture.max_y},
        {c.position.max_x, c.position.max_y, c.texture.max_x, c.texture.max_y}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(v[i].x, corners[i][0]) << c.frame << " " << i;
      // The expected rectangles have y pointing down while the vertices have y pointing up, hence
      // the sign.
      EXPECT_FLOAT_EQ(v[i].y, -corners[i][1]) << c.frame << " " << i;
      EXPECT_FLOAT_EQ(v[i].u, corners[i][2]) << c.frame << " " << i;
      EXPECT_FLOAT_EQ(v[i].v2, corners[i][3]) << c.frame << " " << i;
      EXPECT_EQ(v[i].rhw, 0);
      EXPECT_EQ(v[i].z, 0);
    }
    // Six vertices make two triangles over four corners. The last two repeat corners 2 and 1, so
    // the order of the first four cannot change without these changing too.
    EXPECT_EQ(v[4].x, v[2].x);
    EXPECT_EQ(v[5].y, v[1].y);
  }

  // A frame whose image is missing is a quad of no size.
  map.images[0].reset();
  map.current_frame = 0;
  std::vector<RenderVertex> v;
  build_billboard_quad(v, *o);
  for (const RenderVertex& corner : v) EXPECT_EQ(corner.x, 0);

  // One index just past the two frames and one below zero, so both ends of the range check are
  // covered. The message is compared word for word and must not be reworded.
  for (const int bad : {2, -1}) {
    map.current_frame = bad;
    try {
      build_billboard_quad(v, *o);
      ADD_FAILURE() << "frame " << bad;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
  }
}

TEST(RenderChunks, ABrokenBillboardFailsTheBuildAndIsBuiltAgainNextTime) {
  Animation a;
  // A sound object comes first, so the build fails when part of the list is already made.
  a.objects.push_back(textured_quad("q", 0, 0, 1, 1));
  auto b = textured_quad("b", 0, 0, 1, 1);
  b->render_kind = Object::billboard;
  b->material.map.frames.resize(1);
  b->material.map.current_frame = 3;
  a.objects.push_back(b);

  EXPECT_THROW(a.get_render_chunks(1), std::out_of_range);
  // The time is the same as in the failed call. If that call had marked time 1 as built, this one
  // would return quietly instead of throwing.
  EXPECT_THROW(a.get_render_chunks(1), std::out_of_range) << "no stale list is kept";
  EXPECT_THROW(a.get_render_chunks_ut(1, Kiln::Matrix4::Identity()), std::out_of_range);
  b->material.map.images = {texture(2, 2, 0xFFFFFFFF)};
  b->material.map.current_frame = 0;
  // Still time 1 and no reset_cache: once the billboard is repaired, the next call must build the
  // list by itself.
  a.get_render_chunks(1);
  EXPECT_EQ(present(a.chunks), 2);
}

TEST(RenderChunks, HardwareChunksKeepObjectSpaceAndCacheByTimeAndCamera) {
  Animation a;
  auto o = textured_quad("q", 0, 0, 2, 1, 3);
  o->transformation.default_position = {10, 20, 0};
  o->mesh.vertices[1].color = 0xFF00FF00;
  a.objects.push_back(o);

  Kiln::Matrix4 camera = Kiln::Matrix4::Identity();
  a.get_render_chunks_ut(1, camera);
  ASSERT_EQ(a.chunks_ut.size(), 1u);
  const Animation::RenderChunkUT& c = *a.chunks_ut[0];
  // Translation sits in the fourth row of the matrix. The object's position goes here and stays
  // out of the vertices, so vertex 1 below is still (2, 1).
  EXPECT_EQ(c.world.m[3][0], 10);
  EXPECT_EQ(c.world.m[3][1], 20);
  // The chunk points at the matrices inside the object's material, so the object must outlive the
  // chunk.
  EXPECT_EQ(c.texture_matrix0, &o->material.map.texture_matrix);
  EXPECT_EQ(c.texture_matrix1, &o->material.second_map.texture_matrix);
  EXPECT_FLOAT_EQ(c.depth, 3);  // the mesh centre through world and camera
  ASSERT_EQ(c.vertices.size(), 6u);
  EXPECT_EQ(c.vertices[1].x, 2);
  EXPECT_EQ(c.vertices[1].y, 1);
  EXPECT_EQ(c.vertices[1].color, 0xFF00FF00u);

  // An equal time and camera keep the list; one element of the camera
  // differing builds it again.
  o->mesh.vertices[1].x = 7;
  a.get_render_chunks_ut(1, camera);
  EXPECT_EQ(a.chunks_ut[0]->vertices[1].x, 2);
  // The change is tiny on purpose, because cameras are compared exactly, without a tolerance.
  camera.m[2][1] = 1e-7f;
  a.get_render_chunks_ut(1, camera);
  EXPECT_EQ(a.chunks_ut[0]->vertices[1].x, 7);
  o->mesh.vertices[1].x = 9;
  a.get_render_chunks_ut(2, camera);
  EXPECT_EQ(a.chunks_ut[0]->vertices[1].x, 9);
}

TEST(RenderChunks, DepthBiasAndNamedTransformationsSetTheHardwareDepth) {
  Animation a;
  auto plain = textured_quad("plain", 0, 0, 1, 1, 4);
  auto biased = textured_quad("biased", 0, 0, 1, 1, 4);
  biased->depth_bias = 10;
  // Its mesh lies at z = 4 and the anchor at z = 30. The expected depth is 30 and not 34, so the
  // anchor's origin replaces the mesh centre instead of being added to it.
  auto anchored = textured_quad("anchored", 0, 0, 1, 1, 4);
  anchored->transformation_name = "anchor";
  talvo::g::TransformationController anchor;
  anchor.default_position = {0, 0, 30};
  still(anchor);
  a.named_transformations.emplace("anchor", anchor);
  a.objects = {plain, biased, anchored};

  a.get_render_chunks_ut(0, Kiln::Matrix4::Identity());
  ASSERT_EQ(a.chunks_ut.size(), 3u);
  EXPECT_FLOAT_EQ(a.chunks_ut[0]->depth, 4);
  EXPECT_FLOAT_EQ(a.chunks_ut[1]->depth, 14);
  EXPECT_FLOAT_EQ(a.chunks_ut[2]->depth, 30) << "the named transformation's origin";

  // Looking along -z from far away, nearer is smaller.
  a.get_render_chunks_ut(0, matrix_look_at({0, 0, 100}, {0, 0, 0}, {0, 1, 0}));
  EXPECT_FLOAT_EQ(a.chunks_ut[0]->depth, 96);
  EXPECT_FLOAT_EQ(a.chunks_ut[1]->depth, 106);
}

TEST(RenderChunks, TexturedChunksSortFarthestFirst) {
  Animation a;
  // The objects are added in an order that is neither sorted nor the reverse of a sorted one, so
  // the expected 9, 2, 1 cannot come about without real sorting.
  a.objects = {textured_quad("near", 0, 0, 1, 1, 1), textured_quad("far", 0, 0, 1, 1, 9),
               textured_quad("middle", 0, 0, 1, 1, 2)};
  a.get_render_chunks(0);
  ASSERT_EQ(a.chunks.size(), 3u);
  EXPECT_EQ(a.chunks[0]->material, &a.objects[1]->material);
  EXPECT_EQ(a.chunks[1]->material, &a.objects[2]->material);
  EXPECT_EQ(a.chunks[2]->material, &a.objects[0]->material);
}

}  // namespace render_chunk_test
