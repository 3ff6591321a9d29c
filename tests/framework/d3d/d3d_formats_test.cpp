// Pixel formats of the Direct3D wrapper: names, sizes, raster ids and the
// substitution maps.

#include <iterator>
#include <string>
#include <vector>

#include "framework/d3d/Formats.h"
#include "platform/d3d9/formats.h"
#include "raster/Pixel.h"
#include "support/framework/d3d/d3d_fixture.h"

namespace d3d_formats_test {

using namespace d3d_test;

namespace {

using namespace talvo::g::d3d;

TEST(D3dFormatNames, KnownFormatsHaveTheirNames) {
  struct Case {
    D3dFormat format;
    const char* name;
  };
  // The names of A8, P8 and L8 end in a space, and the comparison is exact, so the space belongs
  // to the expected text.
  const Case cases[] = {
      {d3d9::fmt_unknown, "D3DFMT_UNKNOWN"},
      {d3d9::fmt_a8r8g8b8, "D3DFMT_A8R8G8B8"},
      {d3d9::fmt_a8, "D3DFMT_A8 "},
      {d3d9::fmt_p8, "D3DFMT_P8 "},
      {d3d9::fmt_l8, "D3DFMT_L8 "},
      {d3d9::fmt_a2w10v10u10, "D3DFMT_A2W10V10U10"},
      {d3d9::fmt_d24x4s4, "D3DFMT_D24X4S4"},
      {d3d9::fmt_d24fs8, "D3DFMT_D24FS8"},
      {d3d9::fmt_index32, "D3DFMT_INDEX32"},
      {d3d9::fmt_cxv8u8, "D3DFMT_CxV8U8"},
      {d3d9::fmt_dxt3, "D3DFMT_DXT3"},
      {d3d9::fmt_multi2_argb8, "D3DFMT_MULTI2_ARGB8"},
      {d3d9::fmt_g8r8_g8b8, "D3DFMT_G8R8_G8B8"},
  };
  for (const Case& c : cases) EXPECT_STREQ(format_name(c.format), c.name);
}

TEST(D3dFormatNames, OtherValuesAreWrittenInDecimal) {
  const char* first = format_name(static_cast<D3dFormat>(15));
  EXPECT_STREQ(first, "15");
  // The value is above the signed 32-bit range, so it has to be written as unsigned. As a signed
  // number it would come out as -294967296.
  EXPECT_STREQ(format_name(static_cast<D3dFormat>(4000000000u)), "4000000000");
  // The pointer from the first call now shows the second number. A caller who needs two such texts
  // has to copy the first before asking for the next.
  EXPECT_STREQ(first, "4000000000") << "one buffer, overwritten by the next call";
  EXPECT_STREQ(format_name(static_cast<D3dFormat>(118)), "118");
}

TEST(D3dFormatSizes, BytesPerPixel) {
  struct Case {
    D3dFormat format;
    std::uint32_t bytes;
  };
  const Case cases[] = {
      {d3d9::fmt_a8r8g8b8, 4}, {d3d9::fmt_d24x4s4, 4},  {d3d9::fmt_index32, 4},
      {d3d9::fmt_r8g8b8, 3},   {d3d9::fmt_a4r4g4b4, 2}, {d3d9::fmt_d16_lockable, 2},
      {d3d9::fmt_index16, 2},  {d3d9::fmt_a8p8, 2},     {d3d9::fmt_r3g3b2, 1},
      {d3d9::fmt_a4l4, 1},     {d3d9::fmt_dxt1, 1},     {d3d9::fmt_dxt5, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(n_bytes(c.format), c.bytes) << format_name(c.format);

  // Several of these formats do have a fixed size in Direct3D, A8B8G8R8 with four bytes for one.
  // What decides is the wrapper's own list, so a caller has to be ready for the exception.
  for (D3dFormat unknown :
       {d3d9::fmt_a8b8g8r8, d3d9::fmt_x8b8g8r8, d3d9::fmt_a2r10g10b10, d3d9::fmt_l16,
        d3d9::fmt_vertexdata, d3d9::fmt_unknown, d3d9::fmt_d32f_lockable, d3d9::fmt_r32f}) {
    try {
      n_bytes(unknown);
      // Reached only when nothing was thrown. ADD_FAILURE does not leave the function, so the
      // remaining formats are still tried.
      ADD_FAILURE() << format_name(unknown);
    } catch (const talvo::Exception& e) {
      EXPECT_STREQ(e.what(), "d3d::n_bytes(unknown format)");
    }
  }
}

// Every format the wrapper counts takes the device's storage size; the
// compressed ones count 1; every other format of the enumeration throws,
// including those the device alone stores.
TEST(D3dFormatSizes, CountedFormatsTakeTheDeviceSizes) {
  // The formats the wrapper counts, with their sizes.
  const struct {
    D3dFormat format;
    std::uint32_t bytes;
  } counted[] = {
      {d3d9::fmt_a8r8g8b8, 4},     {d3d9::fmt_x8r8g8b8, 4},    {d3d9::fmt_a2b10g10r10, 4},
      {d3d9::fmt_g16r16, 4},       {d3d9::fmt_x8l8v8u8, 4},    {d3d9::fmt_q8w8v8u8, 4},
      {d3d9::fmt_v16u16, 4},       {d3d9::fmt_a2w10v10u10, 4}, {d3d9::fmt_d32, 4},
      {d3d9::fmt_d24s8, 4},        {d3d9::fmt_d24x8, 4},       {d3d9::fmt_d24x4s4, 4},
      {d3d9::fmt_index32, 4},      {d3d9::fmt_r8g8b8, 3},      {d3d9::fmt_r5g6b5, 2},
      {d3d9::fmt_x1r5g5b5, 2},     {d3d9::fmt_a1r5g5b5, 2},    {d3d9::fmt_a4r4g4b4, 2},
      {d3d9::fmt_a8r3g3b2, 2},     {d3d9::fmt_x4r4g4b4, 2},    {d3d9::fmt_a8p8, 2},
      {d3d9::fmt_a8l8, 2},         {d3d9::fmt_v8u8, 2},        {d3d9::fmt_l6v5u5, 2},
      {d3d9::fmt_d16_lockable, 2}, {d3d9::fmt_d15s1, 2},       {d3d9::fmt_d16, 2},
      {d3d9::fmt_index16, 2},      {d3d9::fmt_r3g3b2, 1},      {d3d9::fmt_a8, 1},
      {d3d9::fmt_p8, 1},           {d3d9::fmt_l8, 1},          {d3d9::fmt_a4l4, 1},
  };
  // These formats store blocks of 4 x 4 pixels. A DXT1 block takes 8 bytes, half a byte a pixel,
  // so the 1 from n_bytes() is not a memory size for it.
  const D3dFormat compressed[] = {d3d9::fmt_dxt1, d3d9::fmt_dxt2, d3d9::fmt_dxt3, d3d9::fmt_dxt4,
                                  d3d9::fmt_dxt5};
  // The device has a storage size for these while n_bytes() throws, so the two functions cannot
  // stand in for each other.
  const D3dFormat device_only[] = {d3d9::fmt_a8b8g8r8,    d3d9::fmt_x8b8g8r8,
                                   d3d9::fmt_a2r10g10b10, d3d9::fmt_a16b16g16r16,
                                   d3d9::fmt_l16,         d3d9::fmt_q16w16v16u16};
  // Neither side gives a size for these: storage_bytes() returns 0 and n_bytes() throws. The value
  // 15 stands for numbers without a format name.
  const D3dFormat unsized[] = {
      d3d9::fmt_unknown,
      d3d9::fmt_d32f_lockable,
      d3d9::fmt_d24fs8,
      d3d9::fmt_vertexdata,
      d3d9::fmt_r16f,
      d3d9::fmt_g16r16f,
      d3d9::fmt_a16b16g16r16f,
      d3d9::fmt_r32f,
      d3d9::fmt_g32r32f,
      d3d9::fmt_a32b32g32r32f,
      d3d9::fmt_cxv8u8,
      d3d9::fmt_uyvy,
      d3d9::fmt_r8g8_b8g8,
      d3d9::fmt_yuy2,
      d3d9::fmt_g8r8_g8b8,
      d3d9::fmt_multi2_argb8,
      static_cast<D3dFormat>(15),
  };

  for (const auto& c : counted) {
    EXPECT_EQ(d3d9::storage_bytes(c.format), c.bytes) << format_name(c.format);
    // The wrapper is compared with the device as well as with the table, so a size changed on one
    // side alone is noticed.
    EXPECT_EQ(n_bytes(c.format), d3d9::storage_bytes(c.format)) << format_name(c.format);
  }
  for (D3dFormat f : compressed) {
    // For the compressed formats the device reports 0 where the wrapper reports 1. A caller must
    // not read this 0 as an unknown format for n_bytes().
    EXPECT_EQ(d3d9::storage_bytes(f), 0u) << format_name(f);
    EXPECT_EQ(n_bytes(f), 1u) << format_name(f);
  }
  for (D3dFormat f : device_only) EXPECT_NE(d3d9::storage_bytes(f), 0u) << format_name(f);
  for (D3dFormat f : unsized) EXPECT_EQ(d3d9::storage_bytes(f), 0u) << format_name(f);

  // Both groups have to be refused in the same way, whether or not the device has a size for them.
  std::vector<D3dFormat> rejected(std::begin(device_only), std::end(device_only));
  rejected.insert(rejected.end(), std::begin(unsized), std::end(unsized));
  for (D3dFormat f : rejected) {
    try {
      n_bytes(f);
      ADD_FAILURE() << format_name(f) << " was sized";
    } catch (const talvo::Exception& e) {
      EXPECT_STREQ(e.what(), "d3d::n_bytes(unknown format)") << format_name(f);
    }
  }
}

TEST(D3dFormatSizes, RasterIds) {
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_r8g8b8), talvo::g::fmt_rgb888);
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_x8r8g8b8), talvo::g::fmt_rgbx8888);
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_a8r8g8b8), talvo::g::fmt_rgba8888);
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_r5g6b5), talvo::g::fmt_rgb565);
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_x1r5g5b5), talvo::g::fmt_rgbx5551);
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_a1r5g5b5), talvo::g::fmt_rgba5551);
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_x4r4g4b4), talvo::g::fmt_rgbx4444);
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_a4r4g4b4), talvo::g::fmt_rgba4444);
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_p8), talvo::g::fmt_index8);
  // The compressed formats take the id of an uncompressed format with similar alpha: DXT1 has a
  // single bit of it, DXT4 a graded one.
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_dxt1), talvo::g::fmt_rgba5551);
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_dxt4), talvo::g::fmt_rgba8888);
  // A format without a raster counterpart gives fmt_none and no exception. A8 shows that this is
  // separate from its size, which n_bytes() does know.
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_a8), talvo::g::fmt_none);
  EXPECT_EQ(pel_fmt_id(d3d9::fmt_a8b8g8r8), talvo::g::fmt_none);
}

// Gives the tests a back-buffer record with filled substitution maps without creating a device. A
// test that changes the machine has to configure it before it calls created_back_buffer(), and the
// returned reference points into the fixture's adapter tree.
class D3dSubstitutionTest : public D3dTest {
 protected:
  // The back-buffer record a device would be created with, maps filled.
  BackBufferCaps& created_back_buffer() {
    init();
    BackBufferCaps* bb =
        adapters.front()->find_device(kind_hal_hardware_vp)->find_back_buffer(d3d9::fmt_x8r8g8b8);
    // Fills the maps that find_texture_format() searches. Without this call the lookups would have
    // no substitutes to find.
    update_pel_equs(*bb);
    return *bb;
  }
};

TEST_F(D3dSubstitutionTest, RejectedFormatTakesTheFirstAcceptedCandidate) {
  d3d9::machine m = d3d9::machine::standard();
  auto& formats = m.adapters[0].hal.formats;
  std::erase_if(formats, [](const d3d9::format_support& f) { return f.fmt == d3d9::fmt_a4r4g4b4; });
  d3d9::configure(m);
  BackBufferCaps& bb = created_back_buffer();
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_a4r4g4b4, 0), d3d9::fmt_a8r8g8b8);
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_a8r8g8b8, 0), d3d9::fmt_a8r8g8b8);
  // X1R5G5B5 has no alpha to lose and may become R5G6B5, while A1R5G5B5 on the next line goes to a
  // format that keeps an alpha channel.
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_x1r5g5b5, 0), d3d9::fmt_r5g6b5);
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_a1r5g5b5, 0), d3d9::fmt_a8r8g8b8);
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_l8, 0), d3d9::fmt_unknown)
      << "no candidate but itself";
}

TEST_F(D3dSubstitutionTest, UsageSelectsTheMap) {
  BackBufferCaps& bb = created_back_buffer();
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_a4r4g4b4, 0), d3d9::fmt_a4r4g4b4);
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_a4r4g4b4, d3d9::usage_render_target),
            d3d9::fmt_a8r8g8b8)
      << "render targets only in the larger formats";
  // The same format with usage 0 maps to itself in the test above, so an answer for one usage says
  // nothing about another. The caller has to check for fmt_unknown.
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_a8r8g8b8, d3d9::usage_dynamic), d3d9::fmt_unknown);
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_a8r8g8b8, d3d9::usage_depth_stencil),
            d3d9::fmt_unknown)
      << "the depth map has no colour lists";
}

TEST_F(D3dSubstitutionTest, FormatOutsideTheListsIsEnteredAsUnknown) {
  BackBufferCaps& bb = created_back_buffer();
  EXPECT_EQ(bb.m_texture_formats.count(d3d9::fmt_l16), 0u);
  // The lookup is not a pure read: a missing key is added with fmt_unknown, as the counts before
  // and after show. This is why the record is passed as non-const.
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_l16, 0), d3d9::fmt_unknown);
  EXPECT_EQ(bb.m_texture_formats.count(d3d9::fmt_l16), 1u);
}

TEST_F(D3dSubstitutionTest, MapsHoldTheirListsInFormatOrder) {
  BackBufferCaps& bb = created_back_buffer();
  // The sizes hold only before a lookup of an unlisted format, since such a lookup adds an entry.
  EXPECT_EQ(bb.m_texture_formats.size(), 34u) << "31 colour lists and 3 always present";
  EXPECT_EQ(bb.m_ds_texture_formats.size(), 10u) << "7 depth lists and 3 always present";
  EXPECT_EQ(bb.m_volume_texture_formats.size(), 34u);
  // at() throws for a missing key, so this line shows that the key is present and that its value
  // is fmt_unknown. A refused format keeps its entry.
  EXPECT_EQ(bb.m_texture_formats.at(d3d9::fmt_vertexdata), d3d9::fmt_unknown);
  EXPECT_EQ(bb.m_ds_texture_formats.at(d3d9::fmt_d16), d3d9::fmt_unknown)
      << "no depth textures offered";
  EXPECT_EQ(bb.m_cube_texture_formats.at(d3d9::fmt_a8r8g8b8), d3d9::fmt_unknown)
      << "no cube textures";
}

TEST_F(D3dSubstitutionTest, DepthListsSubstituteDepthFormats) {
  d3d9::machine m = d3d9::machine::standard();
  // One depth format is offered as a texture, which is enough to give the depth lists a candidate.
  // Without it D16 maps to fmt_unknown, as the test above shows.
  m.adapters[0].hal.formats.push_back(
      {d3d9::rtype_texture, d3d9::fmt_d24s8, d3d9::usage_depth_stencil});
  d3d9::configure(m);
  BackBufferCaps& bb = created_back_buffer();
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_d16, d3d9::usage_depth_stencil), d3d9::fmt_d24s8);
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_d15s1, d3d9::usage_depth_stencil), d3d9::fmt_d24s8);
  // D16_LOCKABLE gets no substitute although D24S8 is on offer. D24S8 cannot be locked, so it
  // could not do what the lockable format is asked for.
  EXPECT_EQ(find_texture_format(bb, d3d9::fmt_d16_lockable, d3d9::usage_depth_stencil),
            d3d9::fmt_unknown);
}

}  // namespace

}  // namespace d3d_formats_test
