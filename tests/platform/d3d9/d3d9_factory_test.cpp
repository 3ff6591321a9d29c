// The factory object of the Direct3D 9 stand-in: adapters, modes, format
// checks, capabilities and device creation against the configured machine;
// texel conversion and result names.

#include <cstring>
#include <string>

#include "support/platform/d3d9/d3d9_fixture.h"

namespace d3d9_factory_test {

using namespace d3d9_test;

namespace {

using namespace platform::d3d9;

TEST_F(D3d9Test, FactoryAcceptsOnlyItsInterfaceVersion)
{
    // A version other than sdk_version gives a null factory, not one that fails later, so callers
    // have to test the pointer.
    EXPECT_EQ(create_direct3d(31), nullptr);
    held<direct3d> d(create_direct3d(sdk_version));
    ASSERT_TRUE(d);
    // Both calls count, the refused one too: the journal records attempts, not just the factories
    // that came out of them.
    EXPECT_EQ(recorded().count("create_direct3d"), 2u);
}

TEST_F(D3d9Test, PendingFailureMakesFactoryCreationFail)
{
    // The call below passes the accepted version, so its null result can only come from the
    // failure armed here.
    fail_next("create_direct3d", e_fail);
    EXPECT_EQ(create_direct3d(sdk_version), nullptr);
    held<direct3d> second(create_direct3d(sdk_version));
    EXPECT_TRUE(second) << "a failure is used up by one call";
}

TEST_F(D3d9Test, StandardMachineListsItsAdapterAndModes)
{
    direct3d* d = factory();
    ASSERT_EQ(d->get_adapter_count(), 1u);
    adapter_identifier id;
    ASSERT_EQ(d->get_adapter_identifier(0, 0, &id), ok);
    EXPECT_STREQ(id.description, "Orvelle Software Device");
    // Adapter ordinals start at zero, so with one adapter ordinal 1 is already past the end and is
    // refused as an invalid call.
    EXPECT_EQ(d->get_adapter_identifier(1, 0, &id), err_invalid_call);

    EXPECT_EQ(d->get_adapter_mode_count(0, fmt_x8r8g8b8), 7u);
    EXPECT_EQ(d->get_adapter_mode_count(0, fmt_r5g6b5), 7u);
    EXPECT_EQ(d->get_adapter_mode_count(0, fmt_a8r8g8b8), 0u) << "not a display format";
    display_mode m;
    ASSERT_EQ(d->enum_adapter_modes(0, fmt_r5g6b5, 1, &m), ok);
    EXPECT_EQ(m.width, 800u);
    EXPECT_EQ(m.height, 600u);
    EXPECT_EQ(m.fmt, fmt_r5g6b5);
    // Mode indices run from 0 to 6 for the seven modes counted above, which makes 7 the first
    // index out of range.
    EXPECT_EQ(d->enum_adapter_modes(0, fmt_r5g6b5, 7, &m), err_invalid_call);

    // This asks for the mode now showing, not a listed one, so it overwrites the 800 x 600 5-6-5
    // entry left in m with the 1024-wide desktop mode.
    ASSERT_EQ(d->get_adapter_display_mode(0, &m), ok);
    EXPECT_EQ(m.width, 1024u);
    EXPECT_EQ(m.fmt, fmt_x8r8g8b8);
}

TEST_F(D3d9Test, ConfiguredMachineIsSeenByLaterFactories)
{
    // The changed machine has to be configured before factory() is called, since the test is about
    // factories obtained after the change.
    machine m = machine::standard();
    m.adapters.push_back(standard_adapter());
    set_identifier_text(m.adapters[1].identifier.description, "NVIDIA PerfHUD");
    // Only the hardware device type is switched off. The adapter is still counted and identified,
    // and its reference type still reports capabilities below.
    m.adapters[1].hal.available = false;
    configure(m);

    direct3d* d = factory();
    ASSERT_EQ(d->get_adapter_count(), 2u);
    adapter_identifier id;
    d->get_adapter_identifier(1, 0, &id);
    EXPECT_STREQ(id.description, "NVIDIA PerfHUD");
    caps c;
    EXPECT_EQ(d->get_device_caps(1, devtype_hal, &c), err_not_available);
    EXPECT_EQ(d->get_device_caps(1, devtype_ref, &c), ok);
    // The capabilities carry the device type and adapter ordinal that were asked for, so adapter 1
    // must not answer with the values of adapter 0.
    EXPECT_EQ(c.type, devtype_ref);
    EXPECT_EQ(c.adapter_ordinal, 1u);
}

TEST_F(D3d9Test, DeviceTypeCheckFollowsDisplayAndBackBufferFormats)
{
    direct3d* d = factory();
    struct Case {
        format display, back_buffer;
        bool windowed;
        hresult expected;
    };
    // Two refusals are kept apart: err_invalid_call for a format that can never be a display
    // format, err_not_available for a valid request this adapter does not offer. The same 5-6-5
    // pair passes full screen and fails windowed, because a window has to live with the X8R8G8B8
    // desktop.
    const Case cases[] = {
        {fmt_x8r8g8b8, fmt_x8r8g8b8, false, ok},
        {fmt_r5g6b5, fmt_r5g6b5, false, ok},
        {fmt_x1r5g5b5, fmt_x1r5g5b5, false, ok},
        {fmt_a8r8g8b8, fmt_a8r8g8b8, false, err_invalid_call}, // not a display format
        {fmt_r8g8b8, fmt_r8g8b8, false, err_invalid_call},
        {fmt_a2r10g10b10, fmt_a2r10g10b10, false, err_not_available},
        {fmt_x8r8g8b8, fmt_r5g6b5, false, err_not_available},
        {fmt_r5g6b5, fmt_r5g6b5, true, err_not_available}, // not the desktop format
        {fmt_x8r8g8b8, fmt_x8r8g8b8, true, ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d->check_device_type(0, devtype_hal, c.display, c.back_buffer, c.windowed), c.expected)
            << c.display << "/" << c.back_buffer << " windowed " << c.windowed;
}

TEST_F(D3d9Test, FormatChecksFollowTheKindsFormatList)
{
    direct3d* d = factory();
    // The next three checks show that the answer depends on usage as well as format: A4R4G4B4 can
    // be sampled as a texture but not rendered to, while A8R8G8B8 can do both.
    EXPECT_EQ(d->check_device_format(0, devtype_hal, fmt_x8r8g8b8, 0, rtype_texture, fmt_a4r4g4b4), ok);
    EXPECT_EQ(d->check_device_format(0, devtype_hal, fmt_x8r8g8b8, usage_render_target, rtype_texture, fmt_a4r4g4b4),
              err_not_available);
    EXPECT_EQ(d->check_device_format(0, devtype_hal, fmt_x8r8g8b8, usage_render_target, rtype_texture, fmt_a8r8g8b8), ok);
    EXPECT_EQ(d->check_device_format(0, devtype_hal, fmt_x8r8g8b8, 0, rtype_texture, fmt_l16), err_not_available);
    EXPECT_EQ(d->check_device_format(0, devtype_hal, fmt_x8r8g8b8, usage_depth_stencil, rtype_surface, fmt_d24s8), ok);
    EXPECT_EQ(d->check_device_format(0, devtype_hal, fmt_x8r8g8b8, usage_depth_stencil, rtype_surface, fmt_d32),
              err_not_available);
    // The third argument is the adapter format and the last is the format being checked. A8R8G8B8
    // passes as a texture format above but fails here in the adapter's place.
    EXPECT_EQ(d->check_device_format(0, devtype_hal, fmt_a8r8g8b8, 0, rtype_texture, fmt_a8r8g8b8), err_invalid_call)
        << "the adapter format must be a display format";
    EXPECT_EQ(d->check_depth_stencil_match(0, devtype_hal, fmt_x8r8g8b8, fmt_x8r8g8b8, fmt_d16), ok);
    EXPECT_EQ(d->check_depth_stencil_match(0, devtype_hal, fmt_x8r8g8b8, fmt_x8r8g8b8, fmt_d15s1), err_not_available);
}

TEST_F(D3d9Test, MultisampleCheckAcceptsNoneAndConfiguredTypes)
{
    machine m = machine::standard();
    // This replaces the list for the hardware type of adapter 0 only. multisample_none is left out
    // of it and must still be accepted, and the reference type must still refuse two samples.
    m.adapters[0].hal.multisample_types = {multisample_2_samples, static_cast<multisample_type>(4)};
    configure(m);
    direct3d* d = factory();
    // The starting value is one that no check below expects, so reading 1 afterwards proves that
    // the call wrote the quality count.
    std::uint32_t quality = 7;
    EXPECT_EQ(d->check_device_multisample_type(0, devtype_hal, fmt_x8r8g8b8, false, multisample_none, &quality), ok);
    EXPECT_EQ(quality, 1u);
    // The quality pointer is optional: null is accepted both when the type is supported and,
    // further down, when it is not.
    EXPECT_EQ(
        d->check_device_multisample_type(0, devtype_hal, fmt_x8r8g8b8, false, static_cast<multisample_type>(4), nullptr),
        ok);
    EXPECT_EQ(
        d->check_device_multisample_type(0, devtype_hal, fmt_x8r8g8b8, false, static_cast<multisample_type>(8), &quality),
        err_not_available);
    // A refused type still writes its output, setting the count to 0 and not leaving the 1 from
    // the first call.
    EXPECT_EQ(quality, 0u);
    EXPECT_EQ(d->check_device_multisample_type(0, devtype_ref, fmt_x8r8g8b8, false, multisample_2_samples, nullptr),
              err_not_available);
}

TEST_F(D3d9Test, CreateDeviceChecksVertexProcessingAgainstCaps)
{
    machine m = machine::standard();
    // With both bits cleared the adapter can process vertices in software only, so hardware and
    // mixed processing must be refused below.
    m.adapters[0].hal.device_caps.dev_caps &= ~(devcaps_hw_transform_and_light | devcaps_pure_device);
    configure(m);
    direct3d* d = factory();
    struct Case {
        std::uint32_t flags;
        hresult expected;
    };
    // Exactly one vertex processing flag has to be given: none at all and two together are both
    // invalid. A pure device cannot be combined with software processing either.
    const Case cases[] = {
        {create_software_vertex_processing, ok},
        {create_hardware_vertex_processing, err_invalid_call},
        {create_mixed_vertex_processing, err_invalid_call},
        {create_software_vertex_processing | create_hardware_vertex_processing, err_invalid_call},
        {0, err_invalid_call},
        {create_software_vertex_processing | create_pure_device, err_invalid_call},
    };
    for (const Case& c : cases) {
        present_parameters p = windowed();
        held<device> dev;
        EXPECT_EQ(d->create_device(0, devtype_hal, fake_window(), c.flags, &p, dev.out()), c.expected) << c.flags;
        // The out handle is filled only on success; after a refused creation it must still be
        // empty.
        EXPECT_EQ(bool(dev), c.expected == ok);
    }
}

TEST_F(D3d9Test, WindowedDeviceTakesDesktopFormatAndWindowSize)
{
    direct3d* d = factory();
    // A width and height of zero ask the device to take its size from the window, which needs the
    // size query installed further down.
    present_parameters p = windowed(0, 0);
    held<device> dev;
    EXPECT_EQ(d->create_device(0, devtype_hal, fake_window(), create_software_vertex_processing, &p, dev.out()),
              err_invalid_call)
        << "no size and no way to ask the window";

    set_window_size_query([](window_handle, std::uint32_t& w, std::uint32_t& h) {
        w = 640;
        h = 400;
        return true;
    });
    // The same p is passed again: its size must still be zero after the failed call, or the
    // window's 640 x 400 would not be picked up.
    ASSERT_EQ(d->create_device(0, devtype_hal, fake_window(), create_software_vertex_processing, &p, dev.out()), ok);
    EXPECT_EQ(p.back_buffer_width, 640u) << "the parameters are written back";
    EXPECT_EQ(p.back_buffer_height, 400u);
    EXPECT_EQ(p.back_buffer_format, fmt_x8r8g8b8);
    // The device holds the completed parameters too, so its own view and the caller's structure
    // agree on the format.
    EXPECT_EQ(dev->parameters().back_buffer_format, fmt_x8r8g8b8);
}

TEST_F(D3d9Test, FullScreenDeviceNeedsAListedModeAndChangesTheDisplayMode)
{
    direct3d* d = factory();
    // Size and format both differ from the 1024-wide X8R8G8B8 desktop, so the checks at the end
    // can tell a changed display mode from an untouched one.
    present_parameters p = full_screen(800, 600, fmt_r5g6b5);
    p.fullscreen_refresh_rate = 75;
    held<device> dev;
    EXPECT_EQ(d->create_device(0, devtype_hal, fake_window(), create_hardware_vertex_processing, &p, dev.out()),
              err_invalid_call)
        << "no 75 Hz mode is listed";
    p.fullscreen_refresh_rate = 0;
    // One line more than the listed 800 x 600 is enough for a refusal: the mode has to match
    // exactly and is not rounded to the nearest.
    p = full_screen(800, 601, fmt_r5g6b5);
    EXPECT_EQ(d->create_device(0, devtype_hal, fake_window(), create_hardware_vertex_processing, &p, dev.out()),
              err_invalid_call);
    p = full_screen(800, 600, fmt_r5g6b5);
    ASSERT_EQ(d->create_device(0, devtype_hal, fake_window(), create_hardware_vertex_processing, &p, dev.out()), ok);
    display_mode shown;
    d->get_adapter_display_mode(0, &shown);
    EXPECT_EQ(shown.width, 800u);
    EXPECT_EQ(shown.fmt, fmt_r5g6b5);
    // Letting the device go is what restores the display mode; no other call is made between the
    // two queries.
    dev.reset();
    d->get_adapter_display_mode(0, &shown);
    EXPECT_EQ(shown.width, 1024u) << "the desktop comes back with the device gone";
}

TEST_F(D3d9Test, PresentParametersAreChecked)
{
    direct3d* d = factory();
    struct Case {
        const char* what;
        void (*change)(present_parameters&);
    };
    // Each case spoils one setting of otherwise good windowed parameters. The lambdas capture
    // nothing, which is what lets them convert to the plain function pointer in Case.
    const Case cases[] = {
        {"four back buffers", [](present_parameters& p) { p.back_buffer_count = 4; }},
        {"refresh rate in a window", [](present_parameters& p) { p.fullscreen_refresh_rate = 60; }},
        {"unknown swap effect", [](present_parameters& p) { p.swap = static_cast<swap_effect>(9); }},
        {"unsupported depth format",
         [](present_parameters& p) {
             // The depth format matters only when the automatic depth buffer is enabled, so both
             // fields have to be set for the bad format to be noticed.
             p.enable_auto_depth_stencil = true;
             p.auto_depth_stencil_format = fmt_d32;
         }},
        {"multisampling without support", [](present_parameters& p) { p.multisample = multisample_2_samples; }},
        {"back-buffer format not offered", [](present_parameters& p) { p.back_buffer_format = fmt_a4r4g4b4; }},
        {"bad presentation interval", [](present_parameters& p) { p.presentation_interval = 3; }},
    };
    for (const Case& c : cases) {
        // The parameters are built afresh for every case, so one case's bad value cannot cause the
        // refusal expected of the next.
        present_parameters p = windowed();
        c.change(p);
        held<device> dev;
        EXPECT_EQ(d->create_device(0, devtype_hal, fake_window(), create_hardware_vertex_processing, &p, dev.out()),
                  err_invalid_call)
            << c.what;
    }
}

TEST_F(D3d9Test, PendingFailuresHitTheNamedCallOnly)
{
    direct3d* d = factory();
    // The last argument arms two failures: the first two creations fail and the third succeeds.
    // The capabilities call in between neither fails nor uses one up.
    fail_next("create_device", err_not_available, 2);
    present_parameters p = windowed();
    held<device> dev;
    caps c;
    EXPECT_EQ(d->get_device_caps(0, devtype_hal, &c), ok);
    EXPECT_EQ(d->create_device(0, devtype_hal, fake_window(), create_hardware_vertex_processing, &p, dev.out()),
              err_not_available);
    EXPECT_EQ(d->create_device(0, devtype_hal, fake_window(), create_hardware_vertex_processing, &p, dev.out()),
              err_not_available);
    EXPECT_EQ(d->create_device(0, devtype_hal, fake_window(), create_hardware_vertex_processing, &p, dev.out()), ok);
    EXPECT_EQ(recorded().count("create_device"), 3u);
}

TEST_F(D3d9Test, JournalRecordsOnlyWhileEnabled)
{
    recorded().enable(false);
    // Recording is switched off before the journal is emptied, so entries from the set-up are gone
    // and the adapter query that follows must add none.
    recorded().clear();
    factory()->get_adapter_count();
    EXPECT_EQ(recorded().size(), 0u);
    recorded().enable(true);
    factory()->check_device_format(0, devtype_hal, fmt_x8r8g8b8, 0, rtype_texture, fmt_a8r8g8b8);
    factory()->check_device_format(0, devtype_ref, fmt_x8r8g8b8, 0, rtype_texture, fmt_a8r8g8b8);
    EXPECT_EQ(recorded().count("check_device_format"), 2u);
    // The argument list given to count matches leading arguments only: the calls take six, and
    // naming the first two is enough to pick out the reference one.
    EXPECT_EQ(recorded().count("check_device_format", {0, devtype_ref}), 1u);
    const auto entries = recorded().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].result, ok);
    // Entries stand in call order, so index 1 is the reference check. The comparison also relies
    // on factory() returning the same object each time.
    EXPECT_EQ(entries[1].object, factory());
}

// Texel storage and conversion.

TEST(D3d9Formats, TexelsKeepTheirFormatsQuantisation)
{
    struct Case {
        format fmt;
        std::uint32_t in, out;
    };
    // Each colour is stored and read back, so out shows what the format keeps. For 0x12345678 in
    // 5-6-5, red 0x34 becomes 6 and widens to 0x31, green 0x56 becomes 21 and widens to 0x55, blue
    // 0x78 becomes 15 and widens to 0x7B. Formats without alpha read back opaque, and fmt_a8 reads
    // back with black colour.
    const Case cases[] = {
        {fmt_a8r8g8b8, 0x80123456, 0x80123456},
        {fmt_x8r8g8b8, 0x00123456, 0xFF123456},
        {fmt_r5g6b5, 0xFFFFFFFF, 0xFFFFFFFF},
        {fmt_r5g6b5, 0x12345678, 0xFF31557B}, // 5-6-5 bits, widened by repeating them
        {fmt_a4r4g4b4, 0x8F3C5A77, 0x88335577},
        {fmt_a1r5g5b5, 0x7FFF0000, 0x00FF0000},
        {fmt_x1r5g5b5, 0x00FF0808, 0xFFFF0808},
        {fmt_a8, 0x80FFFFFF, 0x80000000},
        {fmt_l8, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        // Four bytes hold one texel of the widest format in the table; narrower formats use only
        // the first one or two.
        std::uint8_t bytes[4] = {};
        ASSERT_TRUE(encode_texel(c.fmt, c.in, bytes)) << c.fmt;
        std::uint32_t back = 0;
        ASSERT_TRUE(decode_texel(c.fmt, bytes, back));
        EXPECT_EQ(back, c.out) << std::hex << c.fmt << " " << c.in;
    }
    std::uint8_t r565[2];
    encode_texel(fmt_r5g6b5, 0xFFFF0000, r565);
    // The low byte comes first in memory: pure red is stored as 0x00, 0xF8 and assembles to
    // 0xF800.
    EXPECT_EQ(r565[0] | (r565[1] << 8), 0xF800);
    std::uint32_t unused;
    // DXT1 stores blocks of texels, so there is no single texel to decode, and the call reports
    // that by returning false.
    EXPECT_FALSE(decode_texel(fmt_dxt1, r565, unused));
}

// A row reads as its texels one by one, in every colour format.
TEST(D3d9Formats, RowsDecodeAsTheirTexels)
{
    // There is room for seven texels of four bytes; narrower formats read only the front of the
    // buffer.
    std::uint8_t bytes[7 * 4];
    // The values wrap at 256, for example 233 at index 6 and then 14 at index 7. As 37 is odd, no
    // two of the 28 bytes are equal, so a texel read from the wrong offset shows up.
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = std::uint8_t(i * 37 + 11);
    for (const format fmt : {fmt_a8r8g8b8, fmt_x8r8g8b8, fmt_r8g8b8, fmt_r5g6b5, fmt_a1r5g5b5, fmt_a4r4g4b4, fmt_a8, fmt_l8,
                             fmt_a8l8, fmt_a2b10g10r10}) {
        const texel_codec* codec = texel_codec::find(fmt);
        ASSERT_NE(codec, nullptr) << fmt;
        std::uint32_t row[7] = {};
        codec->decode_row(bytes, row, 7);
        // The single-texel decoder is the reference here: texel x starts x * codec->size bytes in,
        // with no padding between texels.
        for (std::size_t x = 0; x < 7; ++x)
            EXPECT_EQ(row[x], codec->decode(bytes + x * codec->size)) << std::hex << fmt << " texel " << x;
    }
}

TEST(D3d9Formats, VertexSizesFollowTheFlexibleFormat)
{
    EXPECT_EQ(fvf_vertex_size(0x2C4), 40u);
    EXPECT_EQ(fvf_vertex_size(0x2C2), 36u);
    // Twelve bytes of position, twelve of normal and eight for one pair of texture coordinates
    // make 32.
    EXPECT_EQ(fvf_vertex_size(fvf_xyz | fvf_normal | fvf_tex1), 32u);
    // The bits from 16 up set the component count of the first coordinate set, so it grows from 8
    // to 12 bytes: 12 + 12 = 24.
    EXPECT_EQ(fvf_vertex_size(fvf_xyz | fvf_tex1 | (1u << 16)), 24u) << "three-component coordinates";
    EXPECT_EQ(fvf_vertex_size(fvf_diffuse), 0u) << "no position";
    // The second argument counts primitives. A strip needs two vertices more than its triangles,
    // so 2 gives 4, while a line list shares none, so 3 lines take 6.
    EXPECT_EQ(vertex_count(pt_triangle_strip, 2), 4u);
    EXPECT_EQ(vertex_count(pt_line_list, 3), 6u);
}

TEST(D3d9Results, NamesComeFromTheTable)
{
    EXPECT_STREQ(result_name(err_invalid_call), "D3DERR_INVALIDCALL");
    EXPECT_STREQ(result_name(err_device_lost), "D3DERR_DEVICELOST");
    EXPECT_STREQ(result_name(ok), "S_OK");
    // A code that is not in the table yields a fixed text, not null, so the result can be printed
    // without a check.
    EXPECT_STREQ(result_name(0x12345), "Unknown");
    // The cast to unsigned lets the codes be compared with their usual hexadecimal form, whose top
    // bit marks a failure.
    EXPECT_EQ(static_cast<std::uint32_t>(err_device_lost), 0x88760868u);
    EXPECT_EQ(static_cast<std::uint32_t>(err_device_not_reset), 0x88760869u);
    EXPECT_EQ(static_cast<std::uint32_t>(err_invalid_call), 0x8876086Cu);
    EXPECT_TRUE(failed(err_out_of_video_memory));
    // This is a success code other than ok, so comparing a result with ok alone would take it for
    // a failure.
    EXPECT_TRUE(succeeded(ok_no_autogen));
}

} // namespace

} // namespace d3d9_factory_test
