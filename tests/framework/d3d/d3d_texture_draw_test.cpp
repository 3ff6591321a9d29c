// Textures drawn by the stand-in's software rasteriser: what was written
// into the system copy reaches the screen, before and after a reset.

#include <memory>

#include "framework/d3d/Font.h"
#include "framework/d3d/Texture.h"
#include "platform/d3d9/pipeline.h"
#include "support/framework/d3d/d3d_device_fixture.h"

namespace d3d_texture_draw_test {

using namespace d3d_test;

namespace {

using namespace talvo::g::d3d;

struct TexturedVertex {
  float x, y, z, rhw, u, v;
};
constexpr std::uint32_t textured_fvf = d3d9::fvf_xyzrhw | d3d9::fvf_tex1;

// Draws the texture on stage 0 as a 64 x 64 quad at the top-left corner on
// black and presents.
d3d9::frame draw_quad(Device& device, Texture& texture) {
  const TexturedVertex quad[4] = {
      {0, 0, 0, 1, 0, 0}, {64, 0, 0, 1, 1, 0}, {0, 64, 0, 1, 0, 1}, {64, 64, 0, 1, 1, 1}};
  device.set_render_state(d3d9::rs_zenable, 0);
  device.set_render_state(d3d9::rs_cull_mode, d3d9::cull_none);
  device.set_render_state(d3d9::rs_lighting, 0);
  if (device.fvf() != textured_fvf) device.set_fvf(textured_fvf);
  device.begin_scene();
  device.clear(0, nullptr, d3d9::clear_target, 0xFF000000, 0, 1.0f);
  texture.bind(0);
  device.draw_primitive_up(d3d9::pt_triangle_strip, 2, quad, sizeof(TexturedVertex));
  device.end_scene();
  device.present();
  return device.d3d_device()->last_presented();
}

TEST_F(DeviceTest, TextureContentIsDrawnBeforeAndAfterAReset) {
  Device& device = create_device();
  d3d9::pipeline rasterizer;
  device.d3d_device()->set_rasterizer(&rasterizer);

  Texture texture(&device);
  texture.create(4, 4, d3d9::fmt_a8r8g8b8, 1, d3d9::pool_default, 0, 1);
  {
    std::unique_ptr<Surface> surface = texture.get_surface(0);
    surface->fill(0xFF0000FF);
    const talvo::g::Rect right{2, 0, 4, 4};
    surface->fill(0xFF00FF00, &right);
  }

  d3d9::frame frame = draw_quad(device, texture);
  ASSERT_EQ(frame.width, 640u);
  EXPECT_EQ(frame.at(8, 32), 0xFF0000FFu);
  EXPECT_EQ(frame.at(56, 32), 0xFF00FF00u);
  EXPECT_EQ(frame.at(100, 100), 0xFF000000u);

  // The device is lost and can be reset at once: the next present restores
  // it, and the texture comes back from its system copy at its next bind.
  device.d3d_device()->simulate_loss(0);
  device.present();
  ASSERT_FALSE(device.lost());
  EXPECT_EQ(texture.video_texture(), nullptr);
  frame = draw_quad(device, texture);
  EXPECT_EQ(frame.at(8, 32), 0xFF0000FFu);
  EXPECT_EQ(frame.at(56, 32), 0xFF00FF00u);

  // A change made through a surface and a new upload is drawn too.
  {
    std::unique_ptr<Surface> surface = texture.get_surface(0);
    surface->fill(0xFFFF0000);
  }
  texture.free_video_mem();
  frame = draw_quad(device, texture);
  EXPECT_EQ(frame.at(8, 32), 0xFFFF0000u);
  device.d3d_device()->set_rasterizer(nullptr);
}

TEST_F(DeviceTest, FontGlyphsAreDrawnAsWhiteText) {
  Device& device = create_device();
  d3d9::pipeline rasterizer;
  device.d3d_device()->set_rasterizer(&rasterizer);
  Texture& texture = *device.font()->texture();
  const Glyph& m = device.font()->glyph('M');
  const TexturedVertex quad[4] = {{0, 0, 0, 1, m.left, m.top},
                                  {64, 0, 0, 1, m.right, m.top},
                                  {0, 64, 0, 1, m.left, m.bottom},
                                  {64, 64, 0, 1, m.right, m.bottom}};
  device.set_render_state(d3d9::rs_zenable, 0);
  device.set_render_state(d3d9::rs_cull_mode, d3d9::cull_none);
  device.set_render_state(d3d9::rs_alpha_blend_enable, 1);
  device.set_render_state(d3d9::rs_src_blend, d3d9::blend_src_alpha);
  device.set_render_state(d3d9::rs_dest_blend, d3d9::blend_inv_src_alpha);
  device.set_fvf(textured_fvf);
  device.begin_scene();
  device.clear(0, nullptr, d3d9::clear_target, 0xFF000000, 0, 1.0f);
  texture.bind(0);
  device.draw_primitive_up(d3d9::pt_triangle_strip, 2, quad, sizeof(TexturedVertex));
  device.end_scene();
  device.present();
  const d3d9::frame frame = device.d3d_device()->last_presented();
  int white = 0, grey = 0;
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 64; ++x) {
      const std::uint32_t p = frame.at(x, y) & 0xFFFFFF;
      const std::uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
      EXPECT_TRUE(r == g && g == b) << "text is grey on black at " << x << "," << y;
      if (r == 0xFF) ++white;
      if (r > 0 && r < 0xFF) ++grey;
    }
  EXPECT_GT(white, 100) << "the strokes of the M";
  EXPECT_GT(grey, 0) << "antialiased edges";
  device.d3d_device()->set_rasterizer(nullptr);
}

}  // namespace

}  // namespace d3d_texture_draw_test
