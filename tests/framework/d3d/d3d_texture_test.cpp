// Textures and surfaces: size fitting, the system and video copies across a
// reset, uploads, mip levels, palettes, surface locks for the raster
// library, and the texture creation the draw path calls.

#include <memory>
#include <new>
#include <vector>

#include "framework/d3d/Texture.h"
#include "raster/Image.h"
#include "raster/Scale.h"
#include "support/framework/d3d/d3d_device_fixture.h"

namespace d3d_texture_test {

using namespace d3d_test;

namespace {

using namespace talvo::g::d3d;

// Reads a texel of a level of a stand-in texture as 0xAARRGGBB.
std::uint32_t texel(d3d9::texture* texture, std::uint32_t level, std::uint32_t x, std::uint32_t y) {
  return texture->level(level)->read_pixel(x, y);
}

// Each case edits the capability record the device holds, through a reference, so a single device
// stands for ten machines. A copy of the record would leave the device's limits as they were and
// the cases would test nothing.
TEST_F(DeviceTest, TextureSizesAreFittedToTheDevice) {
  Device& device = create_device();
  d3d9::caps& caps = device.device_caps()->m_caps;
  // With powers of two, 300 rises to 512, while 5000 would rise to 8192 and is cut to the limit of
  // 2048. Square-only textures take the longer side, 256, if both limits allow it; with a height
  // limit of 128 they fall back to the shorter side, 64. A ratio of 8 cuts the longer side to
  // eight times the shorter, 16 x 8 = 128, but a ratio of 1 restricts nothing. The last row cuts
  // each side to its own limit.
  const struct Case {
    std::uint32_t texture_caps, max_width, max_height, ratio;
    std::uint32_t width, height, fitted_width, fitted_height;
  } cases[] = {
      {d3d9::ptexturecaps_pow2, 2048, 2048, 0, 300, 5000, 512, 2048},
      {d3d9::ptexturecaps_pow2, 2048, 2048, 0, 0, 3, 4, 4},
      {d3d9::ptexturecaps_pow2, 4096, 4096, 0, 1, 1, 1, 1},
      {d3d9::ptexturecaps_square_only, 4096, 256, 0, 256, 64, 256, 256},
      {d3d9::ptexturecaps_square_only, 4096, 128, 0, 256, 64, 64, 64},
      {d3d9::ptexturecaps_square_only, 4096, 4096, 0, 64, 256, 256, 256},
      {0, 4096, 4096, 8, 1024, 16, 128, 16},
      {0, 4096, 4096, 8, 16, 1024, 16, 128},
      {0, 4096, 4096, 1, 1024, 16, 1024, 16},
      {0, 100, 50, 0, 300, 300, 100, 50},
  };
  for (const Case& c : cases) {
    caps.texture_caps = c.texture_caps;
    caps.max_texture_width = c.max_width;
    caps.max_texture_height = c.max_height;
    caps.max_texture_aspect_ratio = c.ratio;
    // The fitted size is written back into the arguments, so the call works on copies and the
    // table row keeps the requested size for the failure message.
    std::uint32_t w = c.width, h = c.height;
    device.adjust_texture_size(w, h);
    EXPECT_EQ(w, c.fitted_width) << c.width << "x" << c.height << " caps " << c.texture_caps;
    EXPECT_EQ(h, c.fitted_height) << c.width << "x" << c.height << " caps " << c.texture_caps;
  }
}

// In the managed pool one Direct3D texture serves as both the system and the video copy. Freeing
// video memory therefore has nothing to drop here, and a later bind needs neither a creation nor
// an upload from a second copy.
TEST_F(DeviceTest, ManagedTextureIsItsOwnSystemCopy) {
  Device& device = create_device();
  Texture texture(&device);
  texture.create(64, 32, d3d9::fmt_a8r8g8b8, 1, d3d9::pool_managed, 0, 1);
  ASSERT_NE(texture.video_texture(), nullptr);
  EXPECT_EQ(texture.video_texture(), texture.system_texture());
  EXPECT_EQ(texture.video_texture()->ref_count(), 2u) << "one reference for each role";
  EXPECT_EQ(texture.width(), 64u);
  EXPECT_EQ(texture.height(), 32u);
  EXPECT_EQ(texture.level_count(), 1u);
  EXPECT_EQ(texture.pel_fmt().id(), talvo::g::fmt_rgba8888);
  // The shared texture is counted once, 64 x 32 texels of 4 bytes, although two roles hold it.
  EXPECT_EQ(texture.video_mem_size(), 64u * 32u * 4u);

  d3d9::texture* kept = texture.video_texture();
  device.free_all_video_mem();
  EXPECT_EQ(texture.video_texture(), kept);
  // Recording starts after the creation, so the counts below cover the binds alone.
  record();
  texture.bind(0);
  EXPECT_EQ(calls("create_texture"), 0u);
  EXPECT_EQ(device.texture(0), kept);
  texture.bind(0);
  EXPECT_EQ(calls("set_texture"), 1u) << "already bound";
}

// A default-pool texture keeps its content in a system-memory copy and makes the video copy at a
// bind. That split lets the content outlive a reset, which default-pool memory does not.
TEST_F(DeviceTest, DefaultPoolTextureIsRecreatedAndUploadedAfterAReset) {
  Device& device = create_device();
  Texture texture(&device);
  texture.create(16, 16, d3d9::fmt_a8r8g8b8, 1, d3d9::pool_default, 0, 1);
  EXPECT_EQ(texture.video_texture(), nullptr) << "made at the first bind";
  ASSERT_NE(texture.system_texture(), nullptr);
  EXPECT_EQ(texture.system_texture()->pool_kind(), d3d9::pool_system_mem);
  EXPECT_EQ(texture.video_mem_size(), 0u);

  // The raster library writes the system copy through a surface.
  {
    // The surface lives in its own block, so it is gone before the bind reads the system copy.
    std::unique_ptr<Surface> surface = texture.get_surface(0);
    surface->fill(0xFF336699);
    // The four values are edges, not a position and a size: this is the 4 x 4 corner with x and y
    // from 12 to 15. Texel (13, 15) below lies in it, texel (0, 0) outside it.
    const talvo::g::Rect corner{12, 12, 16, 16};
    surface->fill(0x80FF0000, &corner);
  }
  record();
  texture.bind(0);
  // The recorded arguments are width, height, level count, usage, format and pool. The order of
  // the two checks matters little, but both calls must come from this one bind.
  EXPECT_EQ(calls("create_texture", {16, 16, 1, 0, d3d9::fmt_a8r8g8b8, d3d9::pool_default}), 1u);
  EXPECT_EQ(calls("update_texture"), 1u);
  d3d9::texture* video = texture.video_texture();
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(device.texture(0), video);
  EXPECT_EQ(texel(video, 0, 0, 0), 0xFF336699u);
  EXPECT_EQ(texel(video, 0, 13, 15), 0x80FF0000u);
  EXPECT_FALSE(texture.upload_pending());

  // A reset takes the video copy; the next bind brings it back with the
  // same content.
  device.free_all_video_mem();
  EXPECT_EQ(texture.video_texture(), nullptr);
  // The upload becomes pending again when the video copy goes, because the texture made next
  // starts without the content. If the flag stayed down, the next bind would show an empty
  // texture.
  EXPECT_TRUE(texture.upload_pending());
  // Direct3D 9 refuses to reset a device while default-pool resources are alive, so the count has
  // to reach zero, even for the texture that was bound a moment ago.
  EXPECT_EQ(device.d3d_device()->default_pool_resources(), 0u);
  record();
  texture.bind(0);
  EXPECT_EQ(calls("create_texture"), 1u);
  EXPECT_EQ(calls("update_texture"), 1u);
  EXPECT_EQ(texel(texture.video_texture(), 0, 13, 15), 0x80FF0000u);
}

// Nine levels take 256 down to 1. The height of 64 reaches 1 at level 6, where the width is still
// 4, and must then stay at 1 instead of becoming 0.
TEST_F(DeviceTest, MipLevelsHalveDownToOneTexel) {
  Device& device = create_device();
  Texture texture(&device);
  texture.create(256, 64, d3d9::fmt_a8r8g8b8, 9, d3d9::pool_managed, 0, talvo::g::scale_kind_clamp);
  ASSERT_EQ(texture.level_count(), 9u);
  {
    std::unique_ptr<Surface> top = texture.get_surface(0);
    // The top level is made opaque black first and its left half white afterwards, so each smaller
    // level shows whether the halves kept their places.
    top->fill(0xFF000000);
    const talvo::g::Rect left{0, 0, 128, 64};
    top->fill(0xFFFFFFFF, &left);
  }
  texture.generate_mipmaps();
  // The list starts at level 1, hence the index level - 1 in the loop; level 0 keeps the size
  // given at creation.
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{128, 32}, {64, 16}, {32, 8}, {16, 4},
                                                         {8, 2},    {4, 1},   {2, 1},  {1, 1}};
  for (std::uint32_t level = 1; level < 9; ++level) {
    std::unique_ptr<Surface> s = texture.get_surface(level);
    EXPECT_EQ(s->width(), sizes[level - 1].first) << level;
    EXPECT_EQ(s->height(), sizes[level - 1].second) << level;
  }
  d3d9::texture* t = texture.system_texture();
  // On level 1 the colours meet at column 64. Both corners are far from it, so they must keep
  // their exact colours whatever the filter mixes at the border.
  EXPECT_EQ(texel(t, 1, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(texel(t, 1, 127, 31), 0xFF000000u);
  // Level 7 is 2 x 1, one texel for each half. A filter may bring in some of the neighbouring
  // half, so the limits are loose, but swapped or evenly mixed halves would fail.
  EXPECT_GE(texel(t, 7, 0, 0) & 0xFF, 0xC0u) << "the white half stays on the left";
  EXPECT_LE(texel(t, 7, 1, 0) & 0xFF, 0x40u);
  EXPECT_EQ(texel(t, 7, 1, 0) >> 24, 0xFFu);
  // The mean of 0xFF and 0x00 is about 0x80; the range of 0x70 to 0x90 leaves room for rounding
  // over eight reductions.
  const std::uint32_t grey = texel(t, 8, 0, 0);
  EXPECT_GE(grey & 0xFF, 0x70u) << "the last level averages both halves";
  EXPECT_LE(grey & 0xFF, 0x90u);
  EXPECT_TRUE(texture.upload_pending());
  std::uint32_t total = 0;
  // The smaller levels hold 5463 texels, or 21852 bytes. With the 65536 bytes of the top level the
  // texture must report 87388.
  for (const auto& [w, h] : sizes) total += std::uint32_t(w * h * 4);
  EXPECT_EQ(texture.video_mem_size(), 256u * 64u * 4u + total);
}

// With a single level the call returns before it touches the device. The whole journal is
// compared, so even a lock would show, and no upload may be left pending.
TEST_F(DeviceTest, OneLevelTextureHasNoMipmapsToMake) {
  Device& device = create_device();
  Texture texture(&device);
  texture.create(8, 8, d3d9::fmt_a8r8g8b8, 1, d3d9::pool_managed, 0, 1);
  record();
  texture.generate_mipmaps();
  EXPECT_EQ(journal().size(), 0u);
  EXPECT_FALSE(texture.upload_pending());
}

TEST_F(DeviceTest, UnacceptedFormatIsSubstituted) {
  d3d9::machine m = d3d9::machine::standard();
  auto& formats = m.adapters[0].hal.formats;
  // The predicate looks at the format alone, so every entry for it goes, whatever resource type
  // the entry is for.
  formats.erase(
      std::remove_if(formats.begin(), formats.end(),
                     [](const d3d9::format_support& f) { return f.fmt == d3d9::fmt_a4r4g4b4; }),
      formats.end());
  // The machine is configured before the device is created, so that the device meets the shortened
  // format list.
  d3d9::configure(m);
  Device& device = create_device();
  Texture texture(&device);
  texture.create(32, 32, d3d9::fmt_a4r4g4b4, 1, d3d9::pool_managed, 0, 1);
  // A substitution changes the Direct3D format and the pixel format together. Callers that write
  // texels must read the format back instead of relying on the one they asked for.
  EXPECT_EQ(texture.format(), d3d9::fmt_a8r8g8b8);
  EXPECT_EQ(texture.pel_fmt().id(), talvo::g::fmt_rgba8888);
  // Dynamic usage finds no substitute and fails at creation.
  Texture dynamic(&device);
  // The same 8888 format was accepted above with no usage, so the usage takes part in the format
  // check. The trace line below shows that the request went as far as the creation log, with an
  // unknown format, before the exception.
  EXPECT_THROW(
      dynamic.create(32, 32, d3d9::fmt_a8r8g8b8, 1, d3d9::pool_default, d3d9::usage_dynamic, 1),
      ExcD3d);
  EXPECT_NE(trace().find("texture D3DFORMAT is D3DFMT_UNKNOWN"), std::string::npos);
}

TEST_F(DeviceTest, PaletteTextureTakesASlotUntilReleased) {
  d3d9::machine m = d3d9::machine::standard();
  // The palette format is added to the list so that the texture keeps it and is not given a
  // substitute.
  m.adapters[0].hal.formats.push_back({d3d9::rtype_texture, d3d9::fmt_p8, 0});
  d3d9::configure(m);
  Device& device = create_device();
  const std::uint32_t colours[3] = {0xFF102030, 0x80405060, 0xFF708090};
  const talvo::g::Palette palette(talvo::g::fmt_rgba8888, 3, colours);

  auto texture = std::make_unique<Texture>(&device);
  texture->create(16, 16, d3d9::fmt_p8, 1, d3d9::pool_managed, 0, 1, &palette);
  EXPECT_EQ(texture->format(), d3d9::fmt_p8);
  EXPECT_EQ(texture->palette_slot(), 0u);
  EXPECT_EQ(texture->pel_fmt().id(), talvo::g::fmt_index8);
  ASSERT_NE(texture->pel_fmt().palette(), nullptr);
  EXPECT_EQ(texture->pel_fmt().palette()->size(), 3u);
  d3d9::palette_entry entries[256];
  ASSERT_EQ(device.d3d_device()->get_palette_entries(0, entries), d3d9::ok);
  // Colour 1 is 0x80405060: red, green and blue go to their own fields and the alpha, 0x80, goes
  // to the flags, where Direct3D 9 keeps the alpha of a texture palette entry.
  EXPECT_EQ(entries[1].red, 0x40);
  EXPECT_EQ(entries[1].green, 0x50);
  EXPECT_EQ(entries[1].blue, 0x60);
  EXPECT_EQ(entries[1].flags, 0x80);
  EXPECT_EQ(entries[3].red, 0xFF) << "entries past the palette are 0xFF bytes";
  EXPECT_EQ(entries[255].flags, 0xFF);

  record();
  texture->bind(2);
  // The texture is bound to stage 2 but the recorded argument is the palette slot, 0. Direct3D 9
  // has one current texture palette for the device, not one per stage.
  EXPECT_EQ(calls("set_current_texture_palette", {0}), 1u);

  // A surface of the texture carries the palette.
  EXPECT_EQ(texture->get_surface(0)->format().palette()->size(), 3u);

  texture->release();
  texture->release();  // the slot is given back once
  // The freed slot is handed out again at once. From here on slot 0 has a new owner.
  const std::uint32_t other = device.pal_add(entries);
  EXPECT_EQ(other, 0u);
  texture.reset();
  // The destructor runs after two releases and must not free slot 0 a third time. If it did, this
  // call would return 0 and two owners would share a slot. Equal entries are not merged either:
  // the same table gets a second slot.
  EXPECT_EQ(device.pal_add(entries), 1u) << "slot 0 still belongs to the other palette";
}

TEST_F(DeviceTest, SurfaceLockModesPickTheLockFlags) {
  Device& device = create_device();
  Texture texture(&device);
  texture.create(8, 8, d3d9::fmt_a8r8g8b8, 1, d3d9::pool_managed, 0, 1);
  std::unique_ptr<Surface> surface = texture.get_surface(0);
  // The raw pointer carries a reference that belongs to the test, which gives it back at the end.
  d3d9::texture* dynamic = device.create_direct3d_texture(8, 8, d3d9::fmt_a8r8g8b8, 1,
                                                          d3d9::usage_dynamic, d3d9::pool_default);
  d3d9::surface* level = nullptr;
  ASSERT_EQ(dynamic->get_surface_level(0, &level), d3d9::ok);
  Surface dynamic_surface(level);
  EXPECT_EQ(dynamic_surface.usage(), d3d9::usage_dynamic);

  // Each lock has its own block, so its destructor unlocks before the next lock begins; that
  // accounts for the four unlock calls.
  record();
  { talvo::g::Image::Lock lock(*surface, nullptr, talvo::g::lock_read); }
  { talvo::g::Image::Lock lock(*surface, nullptr, talvo::g::lock_write); }
  { talvo::g::Image::Lock lock(*surface, nullptr, 2); }
  { talvo::g::Image::Lock lock(dynamic_surface, nullptr, talvo::g::lock_write); }
  // A null rectangle reaches the device as the full surface, 0, 0, 8, 8.
  EXPECT_EQ(calls("surface.lock_rect", {d3d9::lock_read_only, 0, 0, 8, 8}), 1u);
  EXPECT_EQ(calls("surface.lock_rect", {0}), 2u) << "write without a dynamic surface, and plain";
  // Discarding is valid in Direct3D 9 for dynamic resources only, so the write mode asks for it
  // just when the surface's usage says dynamic, and otherwise locks without flags.
  EXPECT_EQ(calls("surface.lock_rect", {d3d9::lock_discard}), 1u);
  EXPECT_EQ(calls("surface.unlock_rect"), 4u);

  const talvo::g::Rect part{2, 3, 6, 7};
  talvo::g::Image::Lock lock(*surface, &part, 0);
  EXPECT_EQ(lock.rect, part);
  ASSERT_NE(lock.pixels, nullptr);
  // The pitch is that of a full row, 8 texels of 4 bytes, not the 16 bytes that the locked part is
  // wide. Stepping to the next row must use it.
  EXPECT_EQ(lock.pitch, 32);
  lock.unlock();
  dynamic->release();
}

TEST_F(DeviceTest, SurfaceLockOnALostDeviceGivesNoPixels) {
  Device& device = create_device();
  Texture texture(&device);
  texture.create(8, 8, d3d9::fmt_a8r8g8b8, 1, d3d9::pool_managed, 0, 1);
  std::unique_ptr<Surface> surface = texture.get_surface(0);
  d3d9::fail_next("surface.lock_rect", d3d9::err_device_lost);
  {
    // A lost device is an expected state, so the lock reports it with null pixels and no
    // exception. Code that locks must test the pointer before it writes.
    talvo::g::Image::Lock lock(*surface, nullptr, 0);
    EXPECT_EQ(lock.pixels, nullptr);
  }
  EXPECT_NO_THROW(surface->fill(0xFFFFFFFF)) << "raster operations skip a lock without pixels";
  d3d9::fail_next("surface.lock_rect", d3d9::err_invalid_call);
  // Other failures still throw, so a wrong call is not mistaken for a lost device.
  EXPECT_THROW({ talvo::g::Image::Lock lock(*surface, nullptr, 0); }, ExcD3d);
  EXPECT_THROW(surface->clone(), std::exception);
}

TEST_F(DeviceTest, CreateDirect3dTextureLogsTheRequest) {
  Device& device = create_device();
  d3d9::texture* texture = device.create_direct3d_texture(
      48, 16, d3d9::fmt_x8r8g8b8, 1, d3d9::usage_render_target, d3d9::pool_default);
  ASSERT_NE(texture, nullptr);
  texture->release();
  const std::string t = trace();
  // Each text is searched from the start of the trace, so the lines must be present but their
  // order is not checked.
  for (const char* line :
       {"texture size is 48x16", "texture D3DFORMAT is D3DFMT_X8R8G8B8", "texture D3DPOOL is 0",
        "texture usage is 1", "calling m_device_p->CreateTexture()...",
        "--- end Device::create_direct3d_texture() ---"})
    EXPECT_NE(t.find(line), std::string::npos) << line;
}

// The renderer's three texture requests (an image piece, the screen's
// off-screen texture, a render-target image) see a failure as a null
// texture, never as an exception.
TEST_F(DeviceTest, DrawPathTextureCreationReturnsFailure) {
  Device& device = create_device();
  const struct Case {
    std::uint32_t width, height;
    D3dFormat format;
    std::uint32_t usage;
    d3d9::pool pool;
  } cases[] = {
      {256, 256, d3d9::fmt_a8r8g8b8, 0, d3d9::pool_managed},
      {800, 600, d3d9::fmt_x8r8g8b8, d3d9::usage_render_target, d3d9::pool_default},
      {100, 50, d3d9::fmt_a8r8g8b8, d3d9::usage_render_target, d3d9::pool_default},
  };
  for (const Case& c : cases) {
    for (HResult failure : {d3d9::err_out_of_video_memory, d3d9::err_invalid_call,
                            d3d9::err_device_lost, d3d9::e_out_of_memory}) {
      // The failure is armed anew for each pass, directly before the creation it is meant for.
      d3d9::fail_next("create_texture", failure);
      // The result starts as success, so a call that forgot to write it would be caught. The
      // successful creation further down starts from a failure code for the same reason.
      HResult result = d3d9::ok;
      d3d9::texture* texture = nullptr;
      EXPECT_NO_THROW(texture = device.create_direct3d_texture(
                          std::nothrow, c.width, c.height, c.format, 1, c.usage, c.pool, &result));
      EXPECT_EQ(texture, nullptr);
      EXPECT_EQ(result, failure);
    }
    HResult result = d3d9::e_fail;
    d3d9::texture* texture = device.create_direct3d_texture(std::nothrow, c.width, c.height,
                                                            c.format, 1, c.usage, c.pool, &result);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(result, d3d9::ok);
    texture->release();
  }
  EXPECT_NE(trace().find("CreateTexture failed: D3DERR_OUTOFVIDEOMEMORY"), std::string::npos);

  // The throwing form throws for the same failures, a lost device included.
  d3d9::fail_next("create_texture", d3d9::err_device_lost);
  // Unlike a surface lock, which answers a lost device with null pixels, this form leaves the
  // caller no null texture to test for.
  EXPECT_THROW(device.create_direct3d_texture(8, 8, d3d9::fmt_a8r8g8b8, 1, 0, d3d9::pool_managed),
               ExcD3d);

  // Without a Direct3D device the failure form still answers.
  Device idle;
  HResult result = d3d9::ok;
  EXPECT_EQ(idle.create_direct3d_texture(std::nothrow, 8, 8, d3d9::fmt_a8r8g8b8, 1, 0,
                                         d3d9::pool_managed, &result),
            nullptr);
  // Only failure as such is required here; the particular code is left open.
  EXPECT_TRUE(d3d9::failed(result));
}

TEST_F(DeviceTest, TexturesLeaveTheRegistry) {
  Device& device = create_device();
  const std::size_t before = device.data().resources.size();
  {
    // The block destroys the texture before the second count. Its destructor must take it off the
    // device's list, or a later walk of the list would reach a dead object. The texture is never
    // bound, so being listed does not depend on having a video copy.
    Texture texture(&device);
    texture.create(8, 8, d3d9::fmt_a8r8g8b8, 1, d3d9::pool_default, 0, 1);
    EXPECT_EQ(device.data().resources.size(), before + 1);
  }
  EXPECT_EQ(device.data().resources.size(), before);
}

}  // namespace

}  // namespace d3d_texture_test
