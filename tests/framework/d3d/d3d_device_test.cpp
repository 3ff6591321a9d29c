// The device's lifecycle: creation, present with loss and restore, release,
// the palette table, the pool of dynamic vertex buffers and the pixel
// aspect.

#include <string>
#include <vector>

#include "framework/d3d/Font.h"
#include "framework/d3d/Resource.h"
#include "framework/d3d/Shaders.h"
#include "framework/d3d/VertexBuffer.h"
#include "support/framework/d3d/d3d_device_fixture.h"

namespace d3d_device_test {

using namespace d3d_test;

namespace {

using namespace talvo::g::d3d;

// Position of a text in the trace, npos when missing.
std::size_t at(const std::string& trace, const std::string& text, std::size_t from = 0) {
  // A start past the end of the string is allowed and gives npos, so a caller may pass the
  // position after a match on the last character.
  return trace.find(text, from);
}

// Checks that the texts appear in the trace in this order.
void expect_in_order(const std::string& trace, std::initializer_list<const char*> texts) {
  std::size_t from = 0;
  for (const char* text : texts) {
    const std::size_t found = at(trace, text, from);
    // ASSERT_NE returns from this helper only, so the calling test goes on. Stopping here also
    // matters for the search: npos + 1 wraps to 0, and the next text would be looked for from the
    // beginning again.
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << text;
    // Going on one character past the match lets a text be listed twice and matched to two
    // separate places, as the repeated "WARNING: Device lost!" of the loss test needs.
    from = found + 1;
  }
}

// A resource that writes what happens to it into a list.
class RecordingResource : public Resource {
 public:
  RecordingResource(Device* device, std::vector<std::string>& events, std::string name)
      : Resource(device), m_events(events), m_name(std::move(name)) {}
  // Detaching here rather than leaving it to the base destructor means that m_events and m_name
  // still exist and that free_video_mem() still resolves to this class while the call runs.
  ~RecordingResource() override { detach(); }
  void free_video_mem() override { m_events.push_back(m_name); }

 private:
  // Held by reference, so the list has to be declared before the resources that write into it and
  // is then destroyed after them.
  std::vector<std::string>& m_events;
  std::string m_name;
};

TEST_F(DeviceTest, ConstructionSetsTheInitialCaches) {
  Device device;
  EXPECT_EQ(device.d3d_device(), nullptr);
  // No Direct3D device exists at this point, so the values below can only come from the object's
  // own caches.
  EXPECT_EQ(device.render_state(d3d9::rs_zenable), d3d9::zb_true);
  EXPECT_EQ(device.render_state(d3d9::rs_src_blend), d3d9::blend_one);
  EXPECT_EQ(device.texture_stage_state(0, d3d9::tss_color_op), d3d9::top_modulate);
  // Stage 0 modulates and stage 1 is disabled, so the defaults differ by stage and one block of
  // values cannot be copied to all eight.
  EXPECT_EQ(device.texture_stage_state(1, d3d9::tss_color_op), d3d9::top_disable);
  EXPECT_EQ(device.texture_stage_state(0, d3d9::tss_alpha_op), d3d9::top_select_arg1);
  EXPECT_EQ(device.texture_stage_state(5, d3d9::tss_color_arg1), d3d9::ta_texture);
  EXPECT_EQ(device.texture_stage_state(5, d3d9::tss_result_arg), d3d9::ta_current);
  EXPECT_EQ(device.texture_stage_state(3, d3d9::tss_tex_coord_index), 0u) << "0 on every stage";
  EXPECT_EQ(device.sampler_state(2, d3d9::samp_border_color), 0x0000000Fu);
  EXPECT_EQ(device.sampler_state(2, d3d9::samp_mag_filter), d3d9::texf_point);
  EXPECT_EQ(device.sampler_state(2, d3d9::samp_mip_filter), d3d9::texf_none);
  EXPECT_EQ(device.sampler_state(7, d3d9::samp_max_anisotropy), 1u);
  EXPECT_EQ(device.sampler_state(0, d3d9::samp_address_w), d3d9::taddress_wrap);
  EXPECT_EQ(*device.transform(d3d9::ts_world), d3d9::matrix::identity());
  EXPECT_FLOAT_EQ(device.display_aspect(), 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(device.pixel_aspect(), 1.0f);
  EXPECT_NE(device.shaders_processor(), nullptr);
  // The processor keeps a plain pointer back to its device, which therefore has to stay at the
  // same address while the processor is in use.
  EXPECT_EQ(device.shaders_processor()->m_device, &device);
  EXPECT_TRUE(device.shaders_dictionary().entries().empty());
}

TEST_F(DeviceTest, CreateSendsEveryCacheAndLogsEachStep) {
  start();
  // The record's caps are replaced by the created device's own.
  adapters.front()->find_device(kind_hal_mixed_vp)->m_caps.max_texture_width = 1;
  record();
  Device device;
  device.create(make_mode());

  EXPECT_EQ(calls("create_device"), 1u);
  // The render states go out once each as a block. The next check picks one of them to show that
  // the cached value is what is sent.
  EXPECT_EQ(calls("set_render_state"), 103u);
  EXPECT_EQ(calls("set_render_state", {d3d9::rs_zenable, d3d9::zb_true}), 1u);
  // Eight stages with 18 states each make 144 calls. The samplers below follow the same pattern: 8
  // times 13, or 104.
  EXPECT_EQ(calls("set_texture_stage_state"), 8u * 18u);
  EXPECT_EQ(calls("set_texture_stage_state", {3, d3d9::tss_tex_coord_index, 0}), 1u);
  EXPECT_EQ(calls("set_sampler_state"), 8u * 13u);
  EXPECT_EQ(calls("set_sampler_state", {6, d3d9::samp_border_color, 0xF}), 1u);
  EXPECT_EQ(calls("set_texture"), 8u);
  EXPECT_EQ(calls("set_stream_source"), 0u) << "the empty stream cache matches";
  EXPECT_EQ(device.statistic(stat_render_states), 0u) << "whole-cache sends are not counted";

  // An assertion and not an expectation, since the lines below dereference the pointer.
  ASSERT_NE(device.d3d_device(), nullptr);
  EXPECT_EQ(device.kind(), kind_hal_mixed_vp);
  EXPECT_EQ(device.window(), test_window());
  // Direct3D 9 guards its calls against other threads only when this flag is given at creation.
  // The loader thread test, which releases textures beside the drawing thread, depends on it.
  EXPECT_NE(device.d3d_device()->behavior_flags() & d3d9::create_multithreaded, 0u);
  EXPECT_NE(device.d3d_device()->behavior_flags() & d3d9::create_mixed_vertex_processing, 0u);
  EXPECT_EQ(device.device_caps()->m_caps.max_texture_width, 4096u);
  // The same object is expected, not an equal copy: the device points into the enumerated adapter
  // tree, so the tree must outlive those pointers.
  EXPECT_EQ(device.adapter_caps(), adapters.front().get());
  EXPECT_EQ(device.back_buffer_caps()->m_format, d3d9::fmt_x8r8g8b8);
  // The format maps to itself, which means the adapter takes it without a substitute. The font's
  // texture relies on this entry.
  EXPECT_EQ(device.back_buffer_caps()->m_texture_formats.at(d3d9::fmt_a4r4g4b4),
            d3d9::fmt_a4r4g4b4);
  ASSERT_NE(device.font(), nullptr);
  EXPECT_EQ(device.font()->first_code(), 32);
  // The last code is inclusive: 32 to 128 gives the 97 glyphs that the font tests count.
  EXPECT_EQ(device.font()->last_code(), 128);

  // The order carries a dependency: the substitution maps are filled by update_pel_equs() before a
  // texture asks them for its format, and the capability pointers are set before the maps that
  // hang on them.
  expect_in_order(trace(), {
                               "--- begin Device::create() ---",
                               "starting in window",
                               "calling d3d_p->CreateDevice()...",
                               "initializing pointer to adapter capabilities...",
                               "initializing pointer to device capabilities...",
                               "initializing pointer to back buffer capabilities...",
                               "calling Device::update_pel_equs()...",
                               "calling Device::update_render_state_vals()...",
                               "calling Device::update_texture_stage_state_vals()...",
                               "calling Device::update_texture_vals()...",
                               "texture D3DFORMAT is D3DFMT_A4R4G4B4",
                               "--- end Device::create() ---",
                           });
}

TEST_F(DeviceTest, CreateTriesCreateDeviceTwice) {
  start();
  record();
  // One failure is queued, so the first of the two calls fails and the second makes the device.
  // create() must not report the first error.
  d3d9::fail_next("create_device", d3d9::err_not_available);
  Device device;
  device.create(make_mode());
  EXPECT_EQ(calls("create_device"), 2u);
  EXPECT_NE(device.d3d_device(), nullptr);
}

TEST_F(DeviceTest, SecondCreateDeviceFailureThrows) {
  start();
  // The last argument queues two failures, enough for both attempts. With one, the retry would
  // succeed as in the test above.
  d3d9::fail_next("create_device", d3d9::err_not_available, 2);
  Device device;
  try {
    device.create(make_mode());
    FAIL() << "no exception";
  } catch (const ExcD3d& e) {
    EXPECT_EQ(e.result(), d3d9::err_not_available);
  }
  EXPECT_EQ(device.d3d_device(), nullptr);
}

TEST_F(DeviceTest, LostCreateDeviceResultThrowsInsteadOfLeavingNoDevice) {
  start();
  // restore() hands this same code back as a return value, but create() has to throw it: without
  // an exception the caller would go on as if it had a device.
  d3d9::fail_next("create_device", d3d9::err_device_lost, 2);
  Device device;
  try {
    device.create(make_mode());
    FAIL() << "no exception";
  } catch (const ExcD3d& e) {
    EXPECT_EQ(e.result(), d3d9::err_device_lost);
  }
  EXPECT_EQ(device.d3d_device(), nullptr);
}

TEST_F(DeviceTest, ModeOutsideTheCapabilityTreeThrowsAndReleasesTheDevice) {
  start();
  const DeviceMode mode = make_mode();
  // The mode is built while the tree still matches it and only then loses its back buffers, so
  // CreateDevice succeeds and the later lookup of the capabilities is what fails.
  adapters.front()->find_device(mode.m_device_kind)->m_back_buffers.clear();
  Device device;
  try {
    device.create(mode);
    FAIL() << "no exception";
  } catch (const ExcD3d&) {
    // This handler stands first so that a Direct3D error fails the test here and cannot pass for
    // the plain exception expected below.
    FAIL() << "wrong exception";
  } catch (const talvo::Exception& e) {
    EXPECT_STREQ(e.what(), "d3d::Device::create. The device mode is not in the capability tree.");
  }
  EXPECT_EQ(device.d3d_device(), nullptr);
  // A Direct3D device holds a reference on the object that created it, so a device left behind
  // would keep this count above 1.
  EXPECT_EQ(d3d_p->ref_count(), 1u) << "the Direct3D device was released";
}

TEST_F(DeviceTest, LostDeviceWaitsUntilItCanBeReset) {
  Device& device = create_device();
  std::vector<std::string> events;
  device.set_free_video_mem_handler([&] { events.push_back("handler"); });
  VertexBuffer* dynamic = device.get_dynamic_vertex_buffer(0, 20, 100, 0);
  dynamic->lock(0, 64, d3d9::lock_discard);
  dynamic->unlock();
  // The 64 bytes locked from offset 0 move the write position to 64. The test watches this number
  // to see when the pool is touched.
  ASSERT_EQ(dynamic->write_position(), 64u);
  // The temporary array dies at the end of this statement, so the palette sent again after the
  // reset must come from a copy kept elsewhere.
  const std::uint32_t slot = device.pal_add(std::array<d3d9::palette_entry, 256>{}.data());

  // Counting starts over here: creation has already sent 103 render states, so the 103 expected
  // further down belong to the restore alone.
  record();
  // With 1, the first present() finds the device lost and not yet ready for a reset, and the
  // second one can reset it.
  device.d3d_device()->simulate_loss(1);
  device.present();
  EXPECT_TRUE(device.lost());
  EXPECT_EQ(calls("test_cooperative_level"), 1u);
  EXPECT_EQ(calls("reset"), 0u);
  EXPECT_EQ(dynamic->write_position(), 64u) << "a lost frame leaves the buffers alone";
  EXPECT_TRUE(events.empty());

  device.present();
  EXPECT_FALSE(device.lost());
  EXPECT_EQ(calls("reset"), 1u);
  EXPECT_EQ(calls("reset", {1, 640, 480, d3d9::fmt_x8r8g8b8}), 1u);
  // The handler runs in the second present() only. Direct3D 9 refuses a Reset while default-pool
  // resources are alive, so everything in that pool has to go first, but not before a reset is
  // possible.
  EXPECT_EQ(events, std::vector<std::string>{"handler"});
  EXPECT_EQ(dynamic->d3d_buffer(), nullptr) << "default-pool memory was released before the reset";
  // Reset puts a Direct3D device back to its default states, so each cache is sent whole again, in
  // the same numbers as at creation.
  EXPECT_EQ(calls("set_render_state"), 103u);
  EXPECT_EQ(calls("set_texture_stage_state"), 8u * 18u);
  EXPECT_EQ(calls("set_sampler_state"), 8u * 13u);
  // The palette returns to the slot number the caller already holds, so numbers handed out by
  // pal_add() stay valid across a loss.
  EXPECT_EQ(calls("set_palette_entries", {slot}), 1u);
  // The texts are compared letter for letter with the log, so a change of wording there has to be
  // made here too.
  expect_in_order(
      trace(),
      {"WARNING: Device lost!", "WARNING: Device lost!", "WARNING: Device cannot reset!",
       "--- begin Device::restore() ---", "caling Device::free_all_video_mem()...",
       "caling m_device_p->Reset()...", "caling Device::update_texture_stage_state_vals()...",
       "caling Device::update_texture_vals()...", "update render states...",
       "restoring palettes...", "--- end Device::restore() ---"});

  // The next frame presents normally and marks the pool full; the buffer
  // comes back at its next lock.
  device.present();
  EXPECT_EQ(dynamic->write_position(), dynamic->length());
  dynamic->lock(0, 64, d3d9::lock_discard);
  dynamic->unlock();
  // One creation since record(): the reset itself does not rebuild the buffer, the lock just above
  // does.
  EXPECT_EQ(calls("create_vertex_buffer"), 1u);
  // The device belongs to the fixture and outlives this function, while the handler refers to the
  // local list. It has to be taken out before the list is destroyed.
  device.set_free_video_mem_handler(nullptr);
}

TEST_F(DeviceTest, RestoreOfAStillLostDeviceDoesNothing) {
  Device& device = create_device();
  // A loss of 3 is more than one restore() can get past, so the call has to return the error
  // before it frees anything.
  device.d3d_device()->simulate_loss(3);
  EXPECT_EQ(device.restore(), d3d9::err_device_lost);
  const std::string t = trace();
  EXPECT_NE(t.find("--- begin Device::restore() ---"), std::string::npos);
  EXPECT_EQ(t.find("caling Device::free_all_video_mem()..."), std::string::npos);
}

TEST_F(DeviceTest, FreeTwiceReleasesTheDeviceOnce) {
  Device& device = create_device();
  device.free();
  device.free();
  EXPECT_EQ(device.d3d_device(), nullptr);
  EXPECT_EQ(device.font(), nullptr);
  // Both calls run from begin to end. Only the step that needs a Direct3D device is left out the
  // second time, which the single Release line shows.
  EXPECT_EQ(trace_count("--- begin Device::free() ---"), 2u);
  EXPECT_EQ(trace_count("--- end Device::free() ---"), 2u);
  EXPECT_EQ(trace_count("caling m_device_p->Release()..."), 1u);
  EXPECT_EQ(trace_count("deleting shared dynamic vertex buffers..."), 2u);
  EXPECT_EQ(d3d_p->ref_count(), 1u) << "the Direct3D device is gone";
  // The capability pointers stay.
  EXPECT_NE(device.device_caps(), nullptr);
}

TEST_F(DeviceTest, FreeAllVideoMemUnbindsThenRunsTheHandlerThenTheResources) {
  Device& device = create_device();
  std::vector<std::string> events;
  RecordingResource first(&device, events, "first");
  RecordingResource second(&device, events, "second");
  // The handler is set after both resources are registered and still runs before them, so its
  // place does not depend on the order of registration. The resources themselves follow in the
  // order they were made.
  device.set_free_video_mem_handler([&] { events.push_back("handler"); });
  d3d9::texture* texture =
      device.create_direct3d_texture(8, 8, d3d9::fmt_a8r8g8b8, 1, 0, d3d9::pool_managed);
  device.set_texture(1, texture);
  device.set_vertex_shader(nullptr, d3d9::vs_version(1, 1));
  device.set_fvf(0x144);

  record();
  device.free_all_video_mem();
  EXPECT_EQ(events, (std::vector<std::string>{"handler", "first", "second"}));
  EXPECT_EQ(calls("set_texture"), 1u) << "only bound stages are unbound";
  // Stage 1 is the one stage with a texture, and the 0 is the null texture it is given.
  EXPECT_EQ(calls("set_texture", {1, 0}), 1u);
  EXPECT_EQ(calls("set_vertex_shader"), 1u);
  // Both calls come from free_all_video_mem(), since set_fvf(0x144) ran before record(): one sends
  // the cached format and one sends 0, which is what fvf() then returns.
  EXPECT_EQ(calls("set_fvf"), 2u);
  EXPECT_EQ(calls("set_fvf", {0x144}), 1u);
  EXPECT_EQ(calls("set_fvf", {0}), 1u);
  EXPECT_EQ(device.fvf(), 0u);
  EXPECT_EQ(device.texture(1), nullptr);
  // The test holds its own reference from create_direct3d_texture() and gives it back once the
  // device no longer has the texture bound.
  texture->release();
  device.set_free_video_mem_handler(nullptr);
}

TEST_F(DeviceTest, PaletteSlotsAreReusedLowestFirst) {
  Device& device = create_device();
  std::array<d3d9::palette_entry, 256> entries{};
  entries[7] = {1, 2, 3, 0xFF};
  // The six calls take slots 0 to 5. Freeing 3 makes it the lowest gap, so the next call returns
  // 3, and the one after that has to go on to 6.
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(device.pal_add(entries.data()), i);
  device.pal_remove(3);
  EXPECT_EQ(device.pal_add(entries.data()), 3u);
  EXPECT_EQ(device.pal_add(entries.data()), 6u);
  d3d9::palette_entry out[256];
  ASSERT_EQ(device.d3d_device()->get_palette_entries(3, out), d3d9::ok);
  // Entry 7 is the only one that is not zero, so a table copied with a shift would show 0 here.
  EXPECT_EQ(out[7].green, 2);
}

TEST_F(DeviceTest, PaletteTableEndsAt16384Slots) {
  Device& device = create_device();
  const std::array<d3d9::palette_entry, 256> entries{};
  for (std::uint32_t i = 0; i < Device::max_palette_slots; ++i) device.pal_add(entries.data());
  try {
    device.pal_add(entries.data());
    FAIL() << "no exception";
  } catch (const talvo::Exception& e) {
    EXPECT_STREQ(e.what(), "d3d::TextureContext::pal_add. No more space for palette.");
  }
  // The failed call leaves the table usable. Slot 16000 is now the single gap, so the search has
  // to pass all the taken slots below it.
  device.pal_remove(16000);
  EXPECT_EQ(device.pal_add(entries.data()), 16000u);
}

TEST_F(DeviceTest, DynamicVertexBuffersArePooled) {
  Device& device = create_device();
  VertexBuffer* first = device.get_dynamic_vertex_buffer(0x2C4, 36, 200, 0);
  // 10000 x 36 is 360000, plus 500 is 360500, and the next multiple of 32 is 360512. The 200
  // vertices asked for do not matter while they are below the minimum.
  EXPECT_EQ(first->length(), 360512u) << "10000 vertices, 500 spare bytes, rounded to 32";
  EXPECT_EQ(first->usage(), d3d9::usage_dynamic | d3d9::usage_write_only);
  // Direct3D 9 does not allow dynamic usage in the managed pool, so these buffers live in the
  // default pool and must be released before a reset.
  EXPECT_EQ(first->pool(), d3d9::pool_default);
  EXPECT_EQ(trace_count("Summary size of dynamic vertex buffers = 360512 in 1 buffers"), 1u);

  // A locked buffer is passed over.
  first->lock(0, 36, d3d9::lock_discard);
  VertexBuffer* second = device.get_dynamic_vertex_buffer(0x2C4, 36, 200, 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(device.data().shared_dynamic_vertex_buffers.size(), 2u);
  EXPECT_EQ(trace_count("Summary size of dynamic vertex buffers = 721024 in 2 buffers"), 1u);
  // Without this unlock the first buffer would be passed over again, and the reuse below could not
  // return it.
  first->unlock();

  // A smaller request reuses the first unlocked buffer.
  EXPECT_EQ(device.get_dynamic_vertex_buffer(0x2C4, 20, 100, 0), first);

  // A larger one replaces it in its place.
  VertexBuffer* larger = device.get_dynamic_vertex_buffer(0x2C4, 40, 20000, 0);
  // 40 x 20000 bytes exceed both pooled buffers. The size staying at 2 shows a replacement, not a
  // third entry, so the pointer kept in first must not be used from here on.
  EXPECT_EQ(device.data().shared_dynamic_vertex_buffers.size(), 2u);
  EXPECT_EQ(device.data().shared_dynamic_vertex_buffers.front().get(), larger);
  // The request itself is the larger size here: 40 x 20000 is 800000, against 400500 for the
  // minimum with its spare bytes. It is already a multiple of 32.
  EXPECT_EQ(larger->length(), 800000u);
}

TEST_F(DeviceTest, OversizedDynamicRequestThrows) {
  Device& device = create_device();
  // 0x10000 x 0x10000 is 2 to the power of 32, which becomes 0 in 32-bit arithmetic and would look
  // like a request that any buffer can hold.
  EXPECT_THROW(device.get_dynamic_vertex_buffer(0, 0x10000, 0x10000, 0), talvo::Exception);
  EXPECT_TRUE(device.data().shared_dynamic_vertex_buffers.empty());
}

TEST_F(DeviceTest, PixelAspectComesFromTheDesktopInAWindow) {
  d3d9::machine m = d3d9::machine::standard();
  // The machine has to be configured before create_device(), and the new desktop size is entered
  // in the mode list as well.
  m.adapters[0].desktop = {1280, 720, 60, d3d9::fmt_x8r8g8b8};
  m.adapters[0].modes.push_back({1280, 720, 60, d3d9::fmt_x8r8g8b8});
  d3d9::configure(m);
  Device& device = create_device();
  // The desktop's 16:9 over the display's default 4:3 gives about 1.333.
  EXPECT_NEAR(device.pixel_aspect(), (1280.0f / 720.0f) / (4.0f / 3.0f), 1e-6);

  // While the aspect is fixed, update_pixel_aspect() keeps the old value. Otherwise the new
  // display aspect of 1 would give 1.778 below.
  device.set_aspect_fixed(true);
  device.set_display_aspect(1.0f);
  device.update_pixel_aspect();
  EXPECT_NEAR(device.pixel_aspect(), (1280.0f / 720.0f) / (4.0f / 3.0f), 1e-6) << "fixed";
}

TEST_F(DeviceTest, PixelAspectComesFromTheBackBufferInFullScreen) {
  Device& device = create_device(true);
  EXPECT_FALSE(device.present_params().windowed);
  EXPECT_NEAR(device.pixel_aspect(), 1.0f, 1e-6) << "640 x 480 on a 4:3 display";
  device.set_display_aspect(16.0f / 9.0f);
  device.update_pixel_aspect();
  // The 640 x 480 back buffer has the ratio 1.333, and divided by 1.778 for a 16:9 display that is
  // 0.75. The desktop plays no part here.
  EXPECT_NEAR(device.pixel_aspect(), 0.75f, 1e-6);
}

TEST_F(DeviceTest, ResourcesLeaveTheRegistryAndMayOutliveTheDevice) {
  Device& device = create_device();
  // The checks compare with this number because the device may already hold resources of its own
  // after creation.
  const std::size_t before = device.data().resources.size();
  auto buffer = std::make_unique<VertexBuffer>(&device);
  EXPECT_EQ(device.data().resources.size(), before + 1);
  buffer.reset();
  EXPECT_EQ(device.data().resources.size(), before);

  auto survivor = std::make_unique<VertexBuffer>(&device);
  survivor->init(64, 0, d3d9::pool_managed);
  // A buffer gets its Direct3D memory at a lock, as the loss test shows, so this pair of calls
  // makes sure that survivor holds a real one when the device goes.
  survivor->lock(0, 0, 0);
  survivor->unlock();
  // From here on the reference named device dangles and must not be used.
  device_.reset();
  survivor.reset();  // touches nothing of the destroyed device
}

}  // namespace

}  // namespace d3d_device_test
