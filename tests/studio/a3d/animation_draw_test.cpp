// Drawing animations through a recording destination: placement, tint,
// draw modes, the textured path's batching and culling of batches, the
// hardware path's matrices, fog and the state left behind.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "support/studio/a3d/a3d_scene.h"
#include "support/studio/a3d/recording_image.h"

namespace animation_draw_test {

using namespace a3d_scene;

namespace {

// The sides matter to the tests: 256 x 256 textures let neighbouring chunks merge on the textured
// path, while 100 x 100 ones keep one draw call per chunk.
std::shared_ptr<Kiln::MemoryImage> sized(int width, int height) {
  auto image = std::make_shared<Kiln::MemoryImage>();
  image->Create(width, height);
  return image;
}

// A quad of n triangles (n / 2 copies of the quad's two).
std::shared_ptr<Object> many_triangles(const std::string& name, int n, float z,
                                       const std::shared_ptr<Kiln::Image>& tex) {
  auto o = pixel_quad(name, 10, 10, 4, z, tex);
  // The copies are gathered in a separate vector because inserting a vector's own range into
  // itself would invalidate the iterators being read. The vertices stay shared, so only the
  // triangle count grows: n = 5002 gives 2501 copies of the index list. n should be even, since n
  // / 2 drops an odd triangle.
  std::vector<std::uint16_t> indices;
  for (int i = 0; i < n / 2; ++i)
    indices.insert(indices.end(), o->mesh.indices.begin(), o->mesh.indices.end());
  o->mesh.indices = indices;
  return o;
}

// The neutral tint: a full 255 in each channel leaves the material's own colour and alpha
// unchanged.
const Kiln::Color opaque(255, 255, 255, 255);

// One destination and the graphics that draws into it. The image must be declared first because g
// takes its address, and a copy of the struct would still draw into the original's image. A fresh
// Drawn per render starts with an empty call list.
struct Drawn {
  RecordingImage image{640, 480};
  Kiln::ImageGraphics g{&image};
};

// p x m as a full 4-vector product.
std::array<float, 4> times(std::array<float, 4> p, const Kiln::Matrix4& m) {
  // The point is a row vector, so a matrix's translation sits in row 3 (m[3][0] is x). The result
  // has to start at zero because the loop adds into it.
  std::array<float, 4> r{};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 4; ++k) r[c] += p[k] * m.m[k][c];
  return r;
}

// Where the device puts a world point of a list draw in a viewport of
// gw x gh: world, view and projection, then the viewport (y down).
std::pair<float, float> device_pixel(const DrawCall& c, float x, float y, float z, float gw,
                                     float gh) {
  // With row vectors the matrices apply from the inside out: world, then view, then projection.
  // Another nesting order would give another point.
  std::array<float, 4> p = times(times(times({x, y, z, 1}, c.world), c.view), c.projection);
  // The division by w makes this valid for perspective cameras too; w must not be zero. A
  // normalised (0, 0) in a 1024 x 768 viewport then gives (512, 384).
  const float nx = p[0] / p[3];
  const float ny = p[1] / p[3];
  return {(nx + 1) * 0.5f * gw, (1 - ny) * 0.5f * gh};
}

}  // namespace

TEST(AnimationDraw, RenderAtScalesThenMoves) {
  Animation a;
  a.objects.push_back(pixel_quad("q", 10, 10, 4, 0, sized(8, 8)));
  Drawn d;
  // Scaling first gives 10 * 2 + 100 = 120 and 10 * 2 + 50 = 70. Moving first would give (10 +
  // 100) * 2 = 220 for x.
  a.render_at(&d.g, 100, 50, 0, 2, opaque, -1);
  ASSERT_EQ(d.image.calls.size(), 1u);
  EXPECT_FLOAT_EQ(d.image.calls[0].vertices[0].x, 120);
  EXPECT_FLOAT_EQ(d.image.calls[0].vertices[0].y, 70);
  // With use_ut left alone the animation takes the textured path, whose calls carry placed
  // vertices instead of a list with matrices.
  EXPECT_FALSE(d.image.calls[0].list);

  Drawn e;
  // The Point2f overload must place the quad just as the overload with separate coordinates does.
  a.render_at(&e.g, Point2f(100, 50), 0, 2, opaque, -1);
  ASSERT_EQ(e.image.calls.size(), 1u);
  EXPECT_FLOAT_EQ(e.image.calls[0].vertices[0].x, 120);
}

TEST(AnimationDraw, DrawModeOverrideAndFilter) {
  Animation a;
  auto tex = sized(100, 100);  // no merging: one call per chunk
  // The depths fall from 3 to 1, and the farthest is drawn first, so the calls come in the order
  // mode0, mode1, mode2 and can be compared as a sequence.
  a.objects = {pixel_quad("mode0", 0, 0, 4, 3, tex), pixel_quad("mode1", 0, 0, 4, 2, tex),
               pixel_quad("mode2", 0, 0, 4, 1, tex)};
  for (int i = 0; i < 3; ++i) a.objects[i]->material.draw_mode = i;

  struct Case {
    // -1 switches either argument off: no override, or no filter.
    int override_mode, filter;
    std::vector<int> drawn_modes;
  };
  const Case cases[] = {
      {-1, -1, {0, 1, 2}}, {2, -1, {2, 2, 2}},
      {-1, 1, {1}},        {0, 2, {0}},  // the filter looks at the material's own mode
      {-1, 5, {}},
  };
  for (const Case& c : cases) {
    Drawn d;
    // Override 0 with filter 2 shows the order of the two steps: mode2 passes the filter on its
    // own mode and is then drawn in mode 0. Filtering after the override would draw nothing.
    a.render(&d.g, nullptr, 0, opaque, c.override_mode, c.filter);
    std::vector<int> modes;
    for (const DrawCall& call : d.image.calls) modes.push_back(call.draw_mode);
    EXPECT_EQ(modes, c.drawn_modes) << c.override_mode << " " << c.filter;
  }
}

TEST(AnimationDraw, TheTintScalesAlphaAndColour) {
  struct Case {
    float material_alpha;
    Kiln::Color tint;
    int calls;
    Kiln::Color color;
  };
  // Channels multiply as fractions of 255: a tint red of 128 on 200 gives 200 * 128 / 255, about
  // 100.4, stored as 100. Alpha 0.5 with a tint of 128 gives 64. Alpha 0.003 is 0.765 of a step,
  // so the chunk is not drawn, and alpha 3 is held at 255.
  const Case cases[] = {
      {1, opaque, 1, Kiln::Color(200, 100, 50, 255)},
      {1, Kiln::Color(255, 255, 255, 128), 1, Kiln::Color(200, 100, 50, 128)},
      {0.5f, Kiln::Color(255, 255, 255, 128), 1, Kiln::Color(200, 100, 50, 64)},
      {1, Kiln::Color(128, 255, 0, 255), 1, Kiln::Color(100, 100, 0, 255)},
      {1, Kiln::Color(255, 255, 255, 0), 0, {}},
      {0.003f, opaque, 0, {}},  // below one step of alpha
      {3, opaque, 1, Kiln::Color(200, 100, 50, 255)},
  };
  for (const Case& c : cases) {
    Animation a;
    a.objects.push_back(pixel_quad("q", 0, 0, 4, 0, sized(8, 8)));
    a.objects[0]->material.alpha = c.material_alpha;
    a.objects[0]->material.diffuse_color = Kiln::Color(200, 100, 50);
    Drawn d;
    a.render(&d.g, nullptr, 0, c.tint, -1, -1);
    // This has to be an ASSERT because the colour check below indexes the first call. Rows that
    // expect no call leave their colour empty and skip that check.
    ASSERT_EQ(static_cast<int>(d.image.calls.size()), c.calls)
        << c.material_alpha << " " << c.tint.mAlpha;
    if (c.calls) {
      EXPECT_EQ(d.image.calls[0].color, c.color) << c.material_alpha << " " << c.tint.mAlpha;
    }
  }
}

// Chunks arrive farthest first and join the open batch while their state matches and the size
// limits allow it. The z values in the cases fix that order, so the expected list shows where each
// batch was closed.
TEST(AnimationDraw, TheTexturedPathMergesChunksOfOneStateIntoBatches) {
  auto square = sized(256, 256);
  auto odd = sized(100, 100);
  auto other = sized(256, 256);
  struct Case {
    const char* what;
    std::function<void(Animation&)> build;
    std::vector<int> batches;  // triangles per draw call
  };
  const Case cases[] = {
      {"same 256 x 256 texture and state",
       [&](Animation& a) {
         a.objects = {pixel_quad("a", 0, 0, 4, 2, square), pixel_quad("b", 0, 0, 4, 1, square)};
       },
       {4}},
      {"a texture whose sides are not powers of two",
       [&](Animation& a) {
         a.objects = {pixel_quad("a", 0, 0, 4, 2, odd), pixel_quad("b", 0, 0, 4, 1, odd)};
       },
       {2, 2}},
      {"a third chunk of another colour",
       [&](Animation& a) {
         a.objects = {pixel_quad("a", 0, 0, 4, 3, square), pixel_quad("b", 0, 0, 4, 2, square),
                      pixel_quad("c", 0, 0, 4, 1, square)};
         // The colour belongs to the batch state, so the third chunk opens a new batch although
         // its texture is the same.
         a.objects[2]->material.diffuse_color = Kiln::Color(1, 2, 3);
       },
       {4, 2}},
      {"another texture, culling or second texture",
       [&](Animation& a) {
         // Each neighbour differs from the one before in a single respect: b has another texture
         // than a, c turns culling off, d adds a second texture. d also has culling off, so that
         // the second texture alone separates it from c.
         a.objects = {pixel_quad("a", 0, 0, 4, 4, square), pixel_quad("b", 0, 0, 4, 3, other),
                      pixel_quad("c", 0, 0, 4, 2, other), pixel_quad("d", 0, 0, 4, 1, other)};
         a.objects[2]->material.no_culling = true;
         a.objects[3]->material.no_culling = true;
         a.objects[3]->material.second_map.texture = square;
       },
       {2, 2, 2, 2}},
      {"a batch over 1000 triangles takes no more",
       [&](Animation& a) {
         // The limit is tested before a chunk is added: 1000 is not over 1000, so b still joins
         // and makes 1002. That batch is now over the limit and c starts another.
         a.objects = {many_triangles("a", 1000, 3, square), many_triangles("b", 2, 2, square),
                      many_triangles("c", 2, 1, square)};
       },
       {1002, 2}},
      {"at most 5000 triangles",
       [&](Animation& a) {
         // 900 is under the limit that closes a batch, but 900 + 4200 = 5100 would pass 5000, so
         // the open batch is drawn first and the large chunk gets its own.
         a.objects = {many_triangles("a", 900, 2, square), many_triangles("b", 4200, 1, square)};
       },
       {900, 4200}},
      {"a chunk of more than 5000 triangles is skipped",
       [&](Animation& a) {
         // The oversized chunk is left out without an error, and the chunk after it is still
         // drawn.
         a.objects = {many_triangles("a", 5002, 2, square), many_triangles("b", 2, 1, square)};
       },
       {2}},
  };
  for (const Case& c : cases) {
    Animation a;
    c.build(a);
    Drawn d;
    a.render(&d.g, nullptr, 0, opaque, -1, -1);
    std::vector<int> batches;
    for (const DrawCall& call : d.image.calls) batches.push_back(call.triangles);
    EXPECT_EQ(batches, c.batches) << c.what;
  }
}

TEST(AnimationDraw, ABatchTakesTheWrapFlagsOfItsLastChunkAndTheFog) {
  Animation a;
  auto square = sized(256, 256);
  a.objects = {pixel_quad("a", 0, 0, 4, 2, square), pixel_quad("b", 0, 0, 4, 1, square)};
  // Only the last chunk changes its wrap flags. They are not part of the state that splits
  // batches, so both chunks still merge, and the first chunk is drawn with the second one's flags.
  a.objects[1]->material.map.wrap_u = 0;
  a.objects[1]->material.second_map.wrap_v = 0;
  a.fog.enabled = true;
  a.fog.density = 0.25f;
  a.fog.color = Kiln::Color(10, 20, 30);
  Drawn d;
  a.render(&d.g, nullptr, 0, opaque, -1, -1);
  ASSERT_EQ(d.image.calls.size(), 1u);
  const DrawCall& c = d.image.calls[0];
  // The recorded flags run U and V of the first map, then U and V of the second: wrap_u of map
  // clears entry 0 and wrap_v of second_map clears entry 3.
  EXPECT_FALSE(c.wrap[0]);
  EXPECT_TRUE(c.wrap[1]);
  EXPECT_TRUE(c.wrap[2]);
  EXPECT_FALSE(c.wrap[3]);
  EXPECT_TRUE(c.fog);
  EXPECT_EQ(c.fog_density, 0.25f);
  EXPECT_EQ(c.fog_color, Kiln::Color(10, 20, 30));
}

TEST(AnimationDraw, BatchesOutsideTheDestinationAreDroppedAndTheNextStartsEmpty) {
  Animation a;
  auto odd = sized(100, 100);
  // The 100 x 100 texture keeps the three quads in separate batches. Merged, the visible quad
  // would keep the other two in the call. The left one lies at negative x and the lower one at y
  // 600, past the height of 480.
  a.objects = {pixel_quad("left", -50, 10, 8, 3, odd), pixel_quad("shown", 20, 10, 8, 2, odd),
               pixel_quad("below", 20, 600, 8, 1, odd)};
  Drawn d;
  a.render(&d.g, nullptr, 0, opaque, -1, -1);
  ASSERT_EQ(d.image.calls.size(), 1u);
  // Two triangles, not four: a dropped batch must also be emptied, or its triangles would turn up
  // in the next call.
  EXPECT_EQ(d.image.calls[0].triangles, 2);
  EXPECT_FLOAT_EQ(d.image.calls[0].vertices[0].x, 20);

  // The graphics' translation counts: moved right, the left one shows.
  Drawn moved;
  // -50 + 60 = 10 lies inside the destination, so the left quad is kept. The vertices are still
  // recorded untranslated, with the offset beside them in tx.
  moved.g.SetTranslation(60, 0);
  a.render(&moved.g, nullptr, 0, opaque, -1, -1);
  ASSERT_EQ(moved.image.calls.size(), 2u);
  EXPECT_FLOAT_EQ(moved.image.calls[0].vertices[0].x, -50);
  EXPECT_EQ(moved.image.calls[0].tx, 60);
}

TEST(AnimationDraw, BothPathsGiveTheGraphicsStateBack) {
  for (const bool ut : {false, true}) {
    Animation a;
    a.use_ut = ut;
    // The material and fog ask for values that differ from those set on the graphics below, such
    // as draw mode 1 against 2 and fog density 2 against 0.5, so a setting left behind shows up.
    auto o = pixel_quad("q", 0, 0, 4, 0, sized(8, 8));
    o->material.no_culling = true;
    o->material.map.wrap_u = 1;
    o->material.second_map.texture = sized(4, 4);
    o->material.draw_mode = 1;
    o->material.diffuse_color = Kiln::Color(9, 8, 7);
    a.objects.push_back(o);
    a.fog.enabled = true;
    a.fog.density = 2;

    Drawn d;
    d.g.SetDrawMode(2);
    d.g.SetColorizeImages(false);
    d.g.SetNoCulling(false);
    d.g.SetWrapU(false);
    d.g.SetWrapV2(true);
    d.g.SetFogEnabled(false);
    d.g.SetFogDensity(0.5f);
    d.g.SetSecondColor(Kiln::Color(1, 1, 1));
    a.render(&d.g, nullptr, 0, opaque, -1, -1);

    ASSERT_EQ(d.image.calls.size(), 1u) << ut;
    const DrawCall& c = d.image.calls[0];
    // The recorded list flag proves which path ran; without it both rounds could pass on the same
    // path.
    EXPECT_EQ(c.list, ut);
    EXPECT_EQ(c.second, o->material.second_map.texture.get()) << ut;
    EXPECT_TRUE(c.no_culling) << ut;
    EXPECT_TRUE(c.wrap[0]) << ut;
    EXPECT_TRUE(c.fog) << ut;
    EXPECT_EQ(c.draw_mode, 1) << ut;
    EXPECT_EQ(c.color, Kiln::Color(9, 8, 7)) << ut << ": colorized";

    EXPECT_EQ(d.g.GetDrawMode(), 2) << ut;
    EXPECT_FALSE(d.g.GetColorizeImages()) << ut;
    EXPECT_FALSE(d.g.GetNoCulling()) << ut;
    EXPECT_FALSE(d.g.GetWrapU()) << ut;
    EXPECT_TRUE(d.g.GetWrapV2()) << ut;
    EXPECT_FALSE(d.g.GetFogEnabled()) << ut;
    EXPECT_EQ(d.g.GetFogDensity(), 0.5f) << ut;
    EXPECT_EQ(d.g.GetSecondColor(), Kiln::Color(1, 1, 1)) << ut;
    EXPECT_EQ(d.g.GetMaskImage(), nullptr) << ut;
    // Colour is the exception to the restoring: a caller that draws after render must set its own
    // colour again.
    EXPECT_EQ(d.g.GetColor(), Kiln::Color(9, 8, 7)) << ut << ": the colour stays as last drawn";
  }
}

TEST(AnimationDraw, AFailedBuildStillGivesTheStateBack) {
  Animation a;
  auto b = pixel_quad("b", 0, 0, 4, 0, sized(8, 8));
  // A billboard without frames makes building the chunks throw out_of_range on both paths. The
  // settings must therefore be put back while the exception unwinds, not just at the end of a
  // normal render.
  b->render_kind = Object::billboard;  // no frames
  a.objects.push_back(b);
  for (const bool ut : {false, true}) {
    a.use_ut = ut;
    Drawn d;
    d.g.SetColorizeImages(false);
    d.g.SetFogEnabled(true);
    EXPECT_THROW(a.render(&d.g, nullptr, 0, opaque, -1, -1), std::out_of_range);
    EXPECT_FALSE(d.g.GetColorizeImages());
    EXPECT_TRUE(d.g.GetFogEnabled());
  }
  // Without graphics there is no state to save or restore, and the call is refused with an
  // exception.
  EXPECT_THROW(a.render(nullptr, nullptr, 0, opaque, -1, -1), std::logic_error);
}

TEST(AnimationDraw, TheHardwarePathWithoutCameraKeepsOneGraphicsPixelPerViewportPixel) {
  struct Case {
    float gw, gh;
    Vector3f world;
    float x, y;
  };
  // World y runs upwards, so the visible area has negative y and -384 lands 384 down in a height
  // of 768. A wider viewport shows more on the right. A taller one keeps the picture at the
  // bottom: 1080 - 768 = 312 is added to y, not half of it.
  const Case cases[] = {
      {1024, 768, {512, -384, 0}, 512, 384},         // the centre
      {1366, 768, {0, -384, 0}, 0, 384},             // the left edge
      {1366, 768, {1366, -384, 0}, 1366, 384},       // the right edge
      {1024, 1080, {512, -384, 0}, 512, 384 + 312},  // 312 lower
      {1024, 768, {100.5f, -40.5f, 0}, 100, 40},     // pixel centres are half a pixel in
  };
  for (const Case& c : cases) {
    Animation a;
    a.use_ut = true;
    a.objects.push_back(pixel_quad("q", 0, 0, 4, 0, sized(8, 8)));
    Drawn d;
    d.g.SetViewport(0, 0, c.gw, c.gh);
    a.render(&d.g, nullptr, 0, opaque, -1, -1);
    ASSERT_EQ(d.image.calls.size(), 1u);
    const auto [x, y] = device_pixel(d.image.calls[0], c.world.x, c.world.y, c.world.z, c.gw, c.gh);
    // The tolerance of half a pixel covers the offset between a pixel's corner and its centre, so
    // world x 100.5 can be compared with pixel 100.
    EXPECT_NEAR(x, c.x, 0.5f) << c.gw << "x" << c.gh << " " << c.world.x;
    EXPECT_NEAR(y, c.y, 0.5f) << c.gw << "x" << c.gh << " " << c.world.x;
  }

  // The placement applies in the animation's pixel space.
  Animation a;
  a.use_ut = true;
  a.objects.push_back(pixel_quad("q", 0, 0, 4, 0, sized(8, 8)));
  Kiln::Matrix4 placement = Kiln::Matrix4::Identity();
  placement.Scale(2, 2, 2, 1);
  placement.Translate(100, 50, 0);
  Drawn d;
  d.g.SetViewport(0, 0, 1024, 768);
  a.render(&d.g, &placement, 0, opaque, -1, -1);
  // (10.5, -10.5) is the centre of pixel (10, 10). Scaled and then moved it lands on 10 * 2 + 100
  // = 120 and 10 * 2 + 50 = 70, the same result as render_at gives on the textured path.
  const auto [x, y] = device_pixel(d.image.calls[0], 10.5f, -10.5f, 0, 1024, 768);
  EXPECT_NEAR(x, 120, 1e-3);
  EXPECT_NEAR(y, 70, 1e-3);
}

TEST(AnimationDraw, TheHardwarePathHandsEachChunkWithItsMatricesFarthestFirst) {
  Animation a;
  a.use_ut = true;
  auto square = sized(256, 256);
  auto nearer = pixel_quad("near", 0, 0, 4, 1, square);
  auto farther = pixel_quad("far", 0, 0, 4, 5, square);
  // The position, and the two texture matrices with different cells and values, mark the far
  // object's call, so swapped matrices or a swapped order would be noticed.
  farther->transformation.default_position = {3, 4, 0};
  farther->material.map.texture_matrix.m[2][0] = 0.5f;
  farther->material.second_map.texture_matrix.m[2][1] = 0.25f;
  // The nearer object comes first in the list, so the expected order can only come from sorting by
  // depth.
  a.objects = {nearer, farther};
  a.cameras["top"] = ortho_camera({0, 50, 0}, 200, 100);
  a.camera_switch = std::make_shared<Animation::CameraSwitch>();
  // The camera is found through the switch: the key at time 0 names "top", which has to be a key
  // of cameras.
  a.camera_switch->add_key({"top", 0});

  Drawn d;
  d.g.SetViewport(0, 0, 200, 100);
  a.render(&d.g, nullptr, 0, opaque, -1, -1);
  ASSERT_EQ(d.image.calls.size(), 2u) << "same texture, no merging on this path";
  const DrawCall& first = d.image.calls[0];
  EXPECT_TRUE(first.list);
  EXPECT_EQ(first.triangles, 2);
  EXPECT_EQ(first.world.m[3][0], 3);
  EXPECT_EQ(first.texture0.m[2][0], 0.5f);
  EXPECT_EQ(first.texture1.m[2][1], 0.25f);
  EXPECT_EQ(first.projection, a.cameras["top"]->projection);
  // A camera whose viewport is the graphics' one: the placement, then the
  // camera's view. The camera's axis (the world's origin, the model's
  // (-3, -4)) lands on the viewport's centre.
  EXPECT_EQ(first.view, a.cameras["top"]->view);
  const auto [x, y] = device_pixel(first, -3, -4, 0, 200, 100);
  EXPECT_NEAR(x, 100, 1e-3);
  EXPECT_NEAR(y, 50, 1e-3);
  // The second call belongs to the nearer object, which has no position of its own. Its world
  // matrix must not keep the 3 of the call before.
  EXPECT_EQ(d.image.calls[1].world.m[3][0], 0);
}

}  // namespace animation_draw_test
