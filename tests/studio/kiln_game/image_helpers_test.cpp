// The pixel helpers on small memory images: outlines and glows, brushes,
// overlap and cover tests, hits against animations, alpha combining,
// desaturation and PNG saving.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageLoader.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "support/core_fixture.h"

namespace image_helpers_test {

using namespace talvo::kiln_game;

namespace {

std::shared_ptr<Kiln::MemoryImage> image(int w, int h,
                                         const std::function<std::uint32_t(int, int)>& pixel) {
  auto i = std::make_shared<Kiln::MemoryImage>();
  std::vector<std::uint32_t> bits(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bits[static_cast<std::size_t>(y) * w + x] = pixel(x, y);
  i->SetBits(bits.data(), w, h);
  return i;
}

std::shared_ptr<Kiln::MemoryImage> solid(int w, int h, std::uint32_t pixel) {
  return image(w, h, [pixel](int, int) { return pixel; });
}

std::uint32_t at(Kiln::MemoryImage& i, int x, int y) { return i.GetBits()[y * i.GetWidth() + x]; }
std::uint32_t alpha(Kiln::MemoryImage& i, int x, int y) { return at(i, x, y) >> 24; }

// An image whose pixels must not be read.
class UntouchableImage : public Kiln::Image {
 public:
  UntouchableImage(int w, int h) {
    mWidth = w;
    mHeight = h;
  }
  void do_lock(Lock&, const Kiln::IntRect&, int) override { throw std::logic_error("pixels read"); }
  Kiln::Color ReadPixel(int, int) override { throw std::logic_error("pixels read"); }
};

const Kiln::Color gold(255, 200, 0);

}  // namespace

TEST(ImageHelpers, GlowsGoAroundTheShapeAndContoursInsideIt) {
  auto square = solid(10, 10, 0xFF000000);
  IntPoint offset{7, 7};
  auto glow = make_outline_image(square.get(), gold, 1, 128, 3, false, &offset);
  ASSERT_EQ(glow->GetWidth(), 16);
  ASSERT_EQ(glow->GetHeight(), 16);
  EXPECT_EQ(offset, (IntPoint{-3, -3}));
  for (int y = 3; y < 13; ++y)
    for (int x = 3; x < 13; ++x)
      ASSERT_EQ(at(*glow, x, y), 0u) << "the square's own area stays clear " << x << "," << y;
  EXPECT_EQ(at(*glow, 2, 8) & 0x00FFFFFF, 0x00FFC800u) << "the colour's red, green and blue";
  EXPECT_GT(alpha(*glow, 2, 8), alpha(*glow, 1, 8)) << "the glow fades outwards";
  EXPECT_GT(alpha(*glow, 1, 8), alpha(*glow, 0, 8));
  EXPECT_GT(alpha(*glow, 2, 8), 0u);

  offset = {7, 7};
  auto contour = make_outline_image(square.get(), gold, 0, 128, 3, false, &offset);
  ASSERT_EQ(contour->GetWidth(), 10);
  EXPECT_EQ(offset, (IntPoint{7, 7})) << "kind 0 leaves the offset alone";
  EXPECT_GT(alpha(*contour, 0, 5), 0u);
  EXPECT_GT(alpha(*contour, 1, 5), 0u);
  EXPECT_EQ(alpha(*contour, 5, 5), 0u) << "only near the edges";

  auto both = make_outline_image(square.get(), gold, 2, 128, 3, false);
  EXPECT_GT(alpha(*both, 2, 8), 0u);
  EXPECT_GT(alpha(*both, 3, 8), 0u);
  auto none = make_outline_image(square.get(), gold, 7, 128, 3, false);
  EXPECT_EQ(alpha(*none, 0, 0), 0u);
  EXPECT_EQ(alpha(*none, 5, 5), 0u);
}

TEST(ImageHelpers, OutlineEdgeCases) {
  auto square = solid(4, 4, 0xFF000000);
  auto filled = make_outline_image(square.get(), Kiln::Color(0, 0, 255), 1, 0, 2, false);
  ASSERT_EQ(filled->GetWidth(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(at(*filled, x, y), 0xFF0000FFu) << "threshold 0: a solid rectangle";

  auto unbordered = make_outline_image(square.get(), gold, 1, 128, 0, false);
  EXPECT_EQ(unbordered->GetWidth(), 4);
  EXPECT_EQ(alpha(*unbordered, 0, 0), 0u);
  EXPECT_EQ(make_outline_image(nullptr, gold, 1, 128, 2, false), nullptr);

  // Tinting carries the half-transparent pixels in the colour.
  auto soft = image(4, 4, [](int x, int) { return x == 0 ? 0x40123456u : 0xFF000000u; });
  auto tinted = make_outline_image(soft.get(), gold, 0, 128, 1, true);
  EXPECT_EQ(at(*tinted, 0, 2), 0x40FFC800u);
}

TEST(ImageHelpers, BrushesFadeFromTheCentre) {
  auto brush = make_brush_image(Kiln::Color(10, 20, 30, 7), 2);
  ASSERT_EQ(brush->GetWidth(), 4);
  EXPECT_EQ(at(*brush, 2, 2), 0xFF0A141Eu);
  // The centre is pixel (2, 2): three corners lie beyond the radius, the
  // fourth 1.41 from it.
  EXPECT_EQ(at(*brush, 0, 0), 0u);
  EXPECT_EQ(at(*brush, 3, 0), 0u);
  EXPECT_EQ(at(*brush, 0, 3), 0u);
  EXPECT_EQ(alpha(*brush, 3, 3), 75u);   // round((1 - 1.414 / 2) x 255)
  EXPECT_EQ(alpha(*brush, 1, 2), 128u);  // 1 - 1/2
  EXPECT_EQ(make_brush_image(gold, 0)->GetWidth(), 0);
}

TEST(ImageHelpers, OverlapNeedsBothImagesAtOneSampledPoint) {
  UntouchableImage far(10, 10);
  auto a = solid(10, 10, 0xFFFFFFFF);
  EXPECT_FALSE(images_overlap(a.get(), {0, 0}, &far, {50, 50}, 1, 1)) << "apart: no pixel read";

  // B is opaque only at its pixel (3, 3).
  auto b = image(8, 8, [](int x, int y) { return x == 3 && y == 3 ? 0xFF000000u : 0x10000000u; });
  EXPECT_TRUE(images_overlap(a.get(), {0, 0}, b.get(), {4, 4}, 128, 1));
  EXPECT_TRUE(images_overlap(a.get(), {0, 0}, b.get(), {4, 4}, 128, 0)) << "step 0 counts as 1";
  EXPECT_FALSE(images_overlap(a.get(), {0, 0}, b.get(), {4, 4}, 128, 2))
      << "the sample grid misses it";
  EXPECT_FALSE(images_overlap(a.get(), {20, 0}, b.get(), {4, 4}, 128, 1));
  EXPECT_FALSE(images_overlap(nullptr, {0, 0}, b.get(), {4, 4}, 128, 1));
}

TEST(ImageHelpers, CoverTestsTable) {
  auto a = solid(32, 32, 0xFF000000);
  auto holed = image(32, 32, [](int x, int y) { return x == 8 && y == 8 ? 0u : 0xFF000000u; });
  auto b = solid(16, 16, 0xFF000000);
  struct Case {
    const char* what;
    Kiln::MemoryImage* a;
    IntPoint pa, pb;
    int screen_w, screen_h;  // -1: no clipping
    bool covers;
  };
  const Case cases[] = {
      {"inside", a.get(), {0, 0}, {4, 4}, -1, -1, true},
      {"partly outside", a.get(), {0, 0}, {20, 4}, -1, -1, false},
      {"a hole under B", holed.get(), {0, 0}, {0, 0}, -1, -1, false},
      {"a hole between samples", holed.get(), {0, 0}, {1, 1}, -1, -1, true},
      {"outside A but off the screen", a.get(), {0, 0}, {20, 4}, 32, 32, true},
      {"wholly off the screen", a.get(), {100, 100}, {200, 200}, 32, 32, true},
      {"outside A on the screen", a.get(), {0, 0}, {20, 4}, 64, 64, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(image_covers_image(c.a, c.pa, b.get(), c.pb, 128, c.screen_w, c.screen_h), c.covers)
        << c.what;
  EXPECT_THROW(image_covers_image(a.get(), {0, 0}, b.get(), {4, 4}, 128, true), talvo::Exception)
      << "no application, no screen";
  EXPECT_TRUE(image_covers_image(a.get(), {0, 0}, b.get(), {4, 4}, 128, false));
}

TEST(ImageHelpers, ImagesHitTheObjectsOfAnAnimation) {
  using namespace talvo::kiln::a3d;
  auto animation = std::make_shared<Animation>();
  auto o = std::make_shared<Object>();
  o->render_kind = Object::static_mesh;
  // The quad over the animation's pixels 0..16.
  o->mesh.vertices = {{0.5f, -0.5f, 0, 0, 0, 0},
                      {16.5f, -0.5f, 0, 1, 0, 0},
                      {0.5f, -16.5f, 0, 0, 1, 0},
                      {16.5f, -16.5f, 0, 1, 1, 0}};
  o->mesh.indices = {0, 1, 2, 3, 2, 1};
  o->material.alpha = 1;
  o->material.map.texture = solid(2, 2, 0xFFFFFFFF);
  o->transformation.min_time = o->transformation.max_time = 0;
  animation->objects.push_back(o);
  AnimationRender player;
  auto stamp = solid(4, 4, 0xFF000000);
  EXPECT_FALSE(image_hits_animation(stamp.get(), {0, 0}, player, 128)) << "no animation";
  player.set_animation(animation);
  player.set_position({100, 100});
  EXPECT_TRUE(image_hits_animation(stamp.get(), {110, 110}, player, 128));
  EXPECT_FALSE(image_hits_animation(stamp.get(), {130, 110}, player, 128)) << "beside the box";
  auto faint = solid(4, 4, 0x10000000);
  EXPECT_FALSE(image_hits_animation(faint.get(), {110, 110}, player, 128)) << "below the threshold";
}

TEST(ImageHelpers, AlphaCombiningTable) {
  struct Case {
    int mode;
    std::uint32_t target_alpha, source_alpha, expected;
  };
  const Case cases[] = {
      {0, 200, 128, 100}, {0, 255, 255, 255}, {1, 200, 100, 255}, {1, 20, 30, 50},
      {2, 100, 200, 0},   {2, 200, 50, 150},  {3, 10, 99, 99},    {4, 10, 99, 10},
  };
  for (const Case& c : cases) {
    auto target = solid(4, 4, c.target_alpha << 24 | 0x123456);
    auto source = solid(2, 2, c.source_alpha << 24);
    combine_image_alpha(target.get(), source.get(), {1, 1}, c.mode);
    EXPECT_EQ(at(*target, 1, 1), c.expected << 24 | 0x123456) << "mode " << c.mode;
    EXPECT_EQ(at(*target, 0, 0), c.target_alpha << 24 | 0x123456) << "outside the source";
    EXPECT_EQ(at(*target, 3, 3), c.target_alpha << 24 | 0x123456);
  }
  auto target = solid(4, 4, 0x80000000);
  auto source = solid(2, 2, 0xFF000000);
  combine_image_alpha(target.get(), source.get(), {-1, 3}, 3);
  EXPECT_EQ(alpha(*target, 0, 3), 255u);
  EXPECT_EQ(alpha(*target, 1, 3), 128u);
}

TEST(ImageHelpers, DesaturationMovesTowardsGrey) {
  auto colour = solid(1, 1, 0x80FF4010);  // grey round(335 / 3) = 112
  struct Case {
    float amount;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {1, 0x80707070},    {0, 0x80FF4010},
      {0.5f, 0x80B75840},  // 255 - 71.5 rounds away from zero to 183
      {2, 0x8000A0D0},     // held to the channel range
      {-1, 0x80FF1000},
  };
  for (const Case& c : cases) {
    auto grey = make_desaturated_image(colour.get(), c.amount);
    EXPECT_EQ(at(*grey, 0, 0), c.expected) << c.amount;
  }
  EXPECT_EQ(make_desaturated_image(nullptr, 1), nullptr);
}

TEST(ImageHelpers, PngFilesKeepThePixels) {
  core_test::TempFolder folder;
  auto picture = image(
      3, 2, [](int x, int y) { return 0x80000000u | std::uint32_t(x) << 16 | std::uint32_t(y); });
  const std::string path = folder / "deep/er/shot.png";
  ASSERT_TRUE(save_image_as_png(path, picture.get()));
  std::unique_ptr<ImageLib::Image> back = ImageLib::LoadImageFile(path, false);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->mWidth, 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back->Bits()[y * 3 + x], at(*picture, x, y));
  EXPECT_FALSE(save_image_as_png(folder / "none.png", nullptr));
}

TEST(ImageHelpers, PixelHitsAndOpacity) {
  auto i = image(2, 1, [](int x, int) { return x == 0 ? 0xFF000000u : 0x01000000u; });
  struct Case {
    IntPoint p;
    bool hit, not_opaque;
  };
  const Case cases[] = {{{0, 0}, true, false},
                        {{1, 0}, true, true},
                        {{-1, 0}, false, true},
                        {{2, 0}, false, true},
                        {{0, -5}, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(talvo::kiln::image_pixel_hit(i.get(), c.p), c.hit) << c.p.x << "," << c.p.y;
    EXPECT_EQ(talvo::kiln::image_pixel_not_opaque(i.get(), c.p), c.not_opaque)
        << c.p.x << "," << c.p.y;
  }
}

}  // namespace image_helpers_test
