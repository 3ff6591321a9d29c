/*
 * Runs the life of one Direct3D 9 device. create opens the device, looks up its capability records
 * and sends the cached states to it; present shows frames and notices a lost device; restore
 * resets it and sends the caches and palettes again. The caches live in the Device itself, so they
 * survive a reset and can rebuild the state. Resources, palettes and dynamic buffers sit in
 * DeviceData under one recursive lock, held by shared pointer so that it can outlive the Device.
 * create must come before calls that go through device(), which throws without one, and
 * free_all_video_mem must come before a reset or the final release.
 */
#include "framework/d3d/Device.h"

#include <algorithm>
#include <limits>

#include "framework/d3d/Font.h"
#include "framework/d3d/Formats.h"
#include "framework/d3d/Resource.h"
#include "framework/d3d/Shaders.h"
#include "framework/d3d/VertexBuffer.h"
#include "platform/d3d9/d3d9.h"

namespace talvo::g::d3d {

namespace {

// Added to the size of a newly appended dynamic buffer, so that a slightly larger later request
// still fits in it.
constexpr std::uint32_t dynamic_spare_bytes = 500;

}  // namespace

// Only memory is prepared here; no Direct3D device exists until create runs, so the caches hold
// values that create will send.
Device::Device() : m_data(std::make_shared<DeviceData>()) {
  reset_caches();
  m_shaders_processor = std::make_shared<ShadersProcessor>(this);
  m_shaders_dictionary = std::make_unique<ShadersDictionary>();
  m_vertex_constants.assign(256, {});
  m_pixel_constants.assign(256, {});
}

// free logs and unbinds, and both may throw; an exception leaving a destructor would end the
// process, so it is swallowed here.
Device::~Device() {
  try {
    free();
  } catch (...) {
    // Already reported where it was thrown; a destructor goes on.
  }
  m_vertex_constants.clear();
  m_pixel_constants.clear();
  m_shaders_dictionary.reset();
  m_shaders_processor.reset();
}

// Changes only the copies in memory and sends nothing. The arrays are indexed directly by the
// Direct3D state numbers, so each number used here must stay below the slot count of its array.
void Device::reset_caches() {
  m_render_states.fill(0);
  for (const d3d9::state_value& v : d3d9::render_state_defaults())
    m_render_states[v.state] = v.value;
  // Must follow the loop over the defaults, because it overrides whatever that table gave for
  // depth testing.
  m_render_states[d3d9::rs_zenable] = d3d9::zb_true;

  for (std::uint32_t stage = 0; stage < max_stages; ++stage) {
    auto& s = m_stage_states[stage];
    s.fill(0);
    // Stage 0 multiplies the texture with the incoming colour and takes alpha from the texture; a
    // disabled stage ends the texture cascade, so stages 1 to 7 do nothing until a caller enables
    // them.
    s[d3d9::tss_color_op] = stage == 0 ? d3d9::top_modulate : d3d9::top_disable;
    s[d3d9::tss_alpha_op] = stage == 0 ? d3d9::top_select_arg1 : d3d9::top_disable;
    s[d3d9::tss_color_arg1] = d3d9::ta_texture;
    s[d3d9::tss_alpha_arg1] = d3d9::ta_texture;
    s[d3d9::tss_color_arg2] = d3d9::ta_current;
    s[d3d9::tss_alpha_arg2] = d3d9::ta_current;
    s[d3d9::tss_color_arg0] = d3d9::ta_current;
    s[d3d9::tss_alpha_arg0] = d3d9::ta_current;
    s[d3d9::tss_result_arg] = d3d9::ta_current;

    auto& p = m_sampler_states[stage];
    p.fill(0);
    p[d3d9::samp_address_u] = d3d9::taddress_wrap;
    p[d3d9::samp_address_v] = d3d9::taddress_wrap;
    p[d3d9::samp_address_w] = d3d9::taddress_wrap;
    p[d3d9::samp_border_color] = 0x0000000F;
    p[d3d9::samp_mag_filter] = d3d9::texf_point;
    p[d3d9::samp_min_filter] = d3d9::texf_point;
    p[d3d9::samp_mip_filter] = d3d9::texf_none;
    p[d3d9::samp_max_anisotropy] = 1;
  }
  m_textures.fill(nullptr);
  m_streams.fill(StreamSource{});
  // Has to be cleared together with m_streams, since each bit says that the cached source of that
  // stream is not empty.
  m_streams_set = 0;
  m_transforms.fill(d3d9::matrix::identity());
  m_vertex_shader = nullptr;
  m_vertex_shader_version = 0;
  m_pixel_shader = nullptr;
  m_pixel_shader_version = 0;
  m_fvf = 0;
  m_viewport = d3d9::viewport{};
  m_scissor = d3d9::rect{};
}

d3d9::device& Device::device() const {
  if (!m_device_p)
    throw_logic_error(TALVO_SOURCE_LOCATION, "d3d::Device. The Direct3D device is not created.");
  return *m_device_p;
}

// The smaller of what the device reports and what the cache array holds, so loops over it never
// index past m_streams. Without capability records it is 0 and such loops do nothing.
std::uint32_t Device::caps_streams() const {
  return m_device_caps ? std::min(m_device_caps->m_caps.max_streams, max_streams) : 0;
}

std::uint32_t Device::caps_stages() const {
  return m_device_caps ? std::min(m_device_caps->m_caps.max_texture_blend_stages, max_stages) : 0;
}

// Lifecycle.

void Device::create(const DeviceMode& requested) {
  // A second create replaces the device instead of leaking it.
  if (m_device_p) free();

  DeviceMode mode = requested;
  log("--- begin Device::create() ---");
  // These three are kept because later steps need them again: the lookup in the capability tree
  // uses kind and adapter, and update_pixel_aspect asks for the display mode of the same adapter.
  m_window = mode.m_window;
  m_kind = mode.m_device_kind;
  m_adapter = mode.m_adapter;
  std::uint32_t behavior = 0;
  fill_present_params(m_kind, m_window, mode, m_present_params, behavior);

  log("calling d3d_p->CreateDevice()...");
  if (!d3d_p) TALVO_THROW(Exception("d3d::Device::create. Direct3D is not started."));
  HResult hr = d3d_p->create_device(m_adapter, device_type(m_kind), m_window, behavior,
                                    &m_present_params, &m_device_p);
  if (hr != d3d9::ok) {
    // Direct3D may write a back-buffer count it can support into the present parameters when the
    // first call fails. The same structure is passed again, so the second call can succeed with
    // the corrected count; only this second result is checked.
    hr = d3d_p->create_device(m_adapter, device_type(m_kind), m_window, behavior, &m_present_params,
                              &m_device_p);
    check_res(hr);
  }
  // A lost-device result passes check_res but leaves nothing to work with.
  if (!m_device_p) TALVO_THROW(ExcD3d(hr != d3d9::ok ? hr : d3d9::e_fail));

  log("initializing pointer to adapter capabilities...");
  m_adapter_caps = find_adapter(m_adapter);
  log("initializing pointer to device capabilities...");
  m_device_caps = m_adapter_caps ? m_adapter_caps->find_device(m_kind) : nullptr;
  log("initializing pointer to back buffer capabilities...");
  m_back_buffer_caps = m_device_caps ? m_device_caps->find_back_buffer(mode.m_format) : nullptr;
  if (!m_back_buffer_caps) {
    // The device already exists here, so it is released and the pointer cleared before throwing.
    // Otherwise later calls would take a half-initialised device for a usable one.
    m_device_p->release();
    m_device_p = nullptr;
    TALVO_THROW(Exception("d3d::Device::create. The device mode is not in the capability tree."));
  }

  // Overwrites the record in the capability tree with the figures of the device really created. It
  // comes before the stream loop below, because caps_streams reads this record.
  check_res(m_device_p->get_device_caps(&m_device_caps->m_caps));

  log("calling Device::update_pel_equs()...");
  update_pel_equs();

  log("calling Device::update_render_state_vals()...");
  update_render_state_vals();
  log("calling Device::update_texture_stage_state_vals()...");
  update_texture_stage_state_vals();
  log("calling Device::update_texture_vals()...");
  update_texture_vals();

  for (std::uint32_t i = 0; i < caps_streams(); ++i) set_stream_source(i, nullptr, 0, 0);

  // The font is made after the states are sent and the capabilities known, and free drops it
  // first, while the device still exists.
  m_font = std::make_unique<Font>();
  m_font->create(this, "Arial", 11, 1, 0, 32, 128);

  update_pixel_aspect();
  log("--- end Device::create() ---");
}

void Device::present(const d3d9::rect* source, const d3d9::rect* dest,
                     d3d9::window_handle override_window) {
  d3d9::rect source_copy, dest_copy;
  if (source) source_copy = *source;
  if (dest) dest_copy = *dest;
  HResult hr = device().present(source ? &source_copy : nullptr, dest ? &dest_copy : nullptr,
                                override_window, nullptr);
  if (hr == d3d9::err_device_lost) {
    // Stays set until restore runs to its end, so lost() keeps reporting true through failed
    // attempts.
    m_lost = 1;
    log("WARNING: Device lost!");
    hr = device().test_cooperative_level();
    // Still lost means that a reset cannot work yet; the frame is dropped without an error and the
    // next present asks again.
    if (hr == d3d9::err_device_lost) return;
    // This result means that the device is back but needs a reset, so restore can run now. The
    // frame that met the loss is not presented again.
    if (hr == d3d9::err_device_not_reset) {
      log("WARNING: Device cannot reset!");
      restore();
      return;
    }
  }
  check_res(hr);
  // Reached only when neither of the early returns above was taken. The lock keeps the buffer list
  // from changing during the walk.
  std::lock_guard guard(m_data->lock);
  for (const auto& buffer : m_data->shared_dynamic_vertex_buffers) buffer->mark_full();
}

HResult Device::restore() {
  log("--- begin Device::restore() ---");
  HResult hr = device().test_cooperative_level();
  if (hr == d3d9::err_device_lost) return hr;

  log("caling Device::free_all_video_mem()...");
  // Reset fails while default-pool resources or other references to them are alive, so everything
  // is unbound and released before the call.
  free_all_video_mem();

  log("caling m_device_p->Reset()...");
  hr = device().reset(&m_present_params);
  check_res(hr);
  if (hr == d3d9::err_device_lost || hr == d3d9::err_device_not_reset) {
    // Lost again: nothing was reset, so nothing is sent; the next present
    // tries again.
    log("WARNING: Device lost!");
    return hr;
  }

  update_pixel_aspect();

  log("caling Device::update_texture_stage_state_vals()...");
  // Reset puts the device back to its default states, so the caches, which still hold the values
  // in force before the loss, are sent again.
  update_texture_stage_state_vals();
  log("caling Device::update_texture_vals()...");
  update_texture_vals();
  log("update render states...");
  update_render_state_vals();

  log("restoring palettes...");
  {
    // Palettes are sent from the stores, without looking at the in-use bits. A released slot keeps
    // its store and is sent too; slots whose store went with free are skipped.
    std::lock_guard guard(m_data->lock);
    for (std::size_t slot = 0; slot < m_data->palette_stores.size(); ++slot) {
      const auto& store = m_data->palette_stores[slot];
      if (store)
        check_res(device().set_palette_entries(static_cast<std::uint32_t>(slot), store->data()));
    }
  }

  m_lost = 0;
  // Reset sets the device's scissor rectangle back to the whole target. Emptying the cache to
  // match lets the next non-empty rectangle through, as set_scissor_rect sends only what differs
  // from the cache.
  m_scissor = d3d9::rect{};
  log("--- end Device::restore() ---");
  return d3d9::ok;
}

// Unbinding comes first because the Direct3D device holds a reference to each bound object; a
// resource released while still bound would stay alive and block a reset. Works without a device
// too: the unbinding is then skipped, and the handler and the resources still get their turn.
void Device::free_all_video_mem() {
  if (m_device_p) {
    const std::uint32_t fvf = m_fvf;
    m_fvf = 0;
    if (m_vertex_shader || m_vertex_shader_version) {
      set_vertex_shader(nullptr, 0);
      if (fvf != 0) set_fvf(fvf);
      set_fvf(0);
    }
    if (m_pixel_shader || m_pixel_shader_version) set_pixel_shader(nullptr, 0);
  }
  if (m_device_caps && m_device_p) {
    for (std::uint32_t i = 0; i < caps_streams(); ++i) set_stream_source(i, nullptr, 0, 0);
    for (std::uint32_t i = 0; i < caps_stages(); ++i)
      if (m_textures[i]) set_texture(i, nullptr);
  }

  // The handler takes locks of its own; it runs outside the device lock.
  std::function<void()> handler;
  {
    std::lock_guard guard(m_data->lock);
    handler = m_data->free_video_mem_handler;
  }
  if (handler) handler();

  std::lock_guard guard(m_data->lock);
  // Indexing with the size read again each round stays valid if a resource registers another one
  // meanwhile, where an iterator could be left dangling by reallocation.
  for (std::size_t i = 0; i < m_data->resources.size(); ++i) m_data->resources[i]->free_video_mem();
}

// Can be called repeatedly or with no device: a cleared list stays empty and the release is
// guarded by the pointer. The font and buffers go before the device because they depend on it.
void Device::free() {
  log("--- begin Device::free() ---");
  m_font.reset();
  free_all_video_mem();

  {
    std::lock_guard guard(m_data->lock);
    log("deleting shared index buffers...");
    m_data->shared_index_buffers.clear();
    log("deleting shared vertex buffers...");
    m_data->shared_vertex_buffers.clear();
    log("deleting shared dynamic index buffers...");
    m_data->shared_dynamic_index_buffers.clear();
    log("deleting shared dynamic vertex buffers...");
    m_data->shared_dynamic_vertex_buffers.clear();
    log("deleting palettes...");
    // The in-use bits stay as they were, so slot numbers already handed out are not given to
    // someone else.
    for (auto& store : m_data->palette_stores) store.reset();
  }
  log("deleting state blocks...");
  if (m_device_p) {
    log("caling m_device_p->Release()...");
    m_device_p->release();
    m_device_p = nullptr;
  }
  log("--- end Device::free() ---");
  // Shaders belong to the device just released, so their cached pointers must not survive it. The
  // render, stage and sampler caches are kept, and create sends them to the next device.
  m_vertex_shader = nullptr;
  m_vertex_shader_version = 0;
  m_pixel_shader = nullptr;
  m_pixel_shader_version = 0;
  std::lock_guard guard(m_data->lock);
  // Drops only the registry's raw pointers; the resources themselves are not destroyed, as the
  // registry does not own them.
  m_data->resources.clear();
}

void Device::set_free_video_mem_handler(std::function<void()> handler) {
  std::lock_guard guard(m_data->lock);
  m_data->free_video_mem_handler = std::move(handler);
}

// Palettes.

std::uint32_t Device::pal_add(const d3d9::palette_entry* entries) {
  if (!entries)
    throw_logic_error(TALVO_SOURCE_LOCATION, "d3d::Device::pal_add. No palette entries.");
  std::lock_guard guard(m_data->lock);
  auto& slots = m_data->palette_slots;
  auto& stores = m_data->palette_stores;
  // The hint spares the scan all slots known to be in use. With slots 0 to 4 taken and 2 then
  // released, the hint falls to 2, the next call returns 2 and sets the hint to 3, and the one
  // after that passes 3 and 4 and appends slot 5.
  std::size_t slot = std::min(m_data->palette_free_hint, slots.size());
  while (slot < slots.size() && slots[slot]) ++slot;
  if (slot == slots.size()) {
    if (slots.size() >= max_palette_slots)
      TALVO_THROW(Exception("d3d::TextureContext::pal_add. No more space for palette."));
    slots.push_back(false);
    stores.push_back(std::make_unique<PaletteStore>());
  }
  // A slot whose store went with free gets a new one.
  if (!stores[slot]) stores[slot] = std::make_unique<PaletteStore>();
  std::copy(entries, entries + 256, stores[slot]->begin());
  const auto number = static_cast<std::uint32_t>(slot);
  check_res(device().set_palette_entries(number, entries));
  // Marked only after the device took the entries. If an earlier step throws, the slot stays free
  // and the hint unchanged, so the next call tries the same slot again.
  slots[slot] = true;
  m_data->palette_free_hint = slot + 1;
  return number;
}

void Device::pal_remove(std::uint32_t slot) { m_data->release_palette_slot(slot); }

// Belongs to DeviceData rather than Device so that a holder of the shared data can give back its
// slot after the device is gone. Unknown numbers are ignored, and lowering the hint keeps its
// promise that no slot below it is free.
void DeviceData::release_palette_slot(std::uint32_t slot) {
  std::lock_guard guard(lock);
  if (slot < palette_slots.size()) {
    palette_slots[slot] = false;
    palette_free_hint = std::min<std::size_t>(palette_free_hint, slot);
  }
}

// Dynamic vertex buffers.

void Device::log_dynamic_summary() {
  std::uint64_t total = 0;
  for (const auto& buffer : m_data->shared_dynamic_vertex_buffers) total += buffer->length();
  log("Summary size of dynamic vertex buffers = %d in %d buffers", static_cast<int>(total),
      static_cast<int>(m_data->shared_dynamic_vertex_buffers.size()));
}

VertexBuffer* Device::get_dynamic_vertex_buffer(std::uint32_t /*fvf*/, std::uint32_t stride,
                                                std::uint32_t count, std::uint32_t usage) {
  // The minimum keeps small requests from making many small buffers. With a stride of 32 and a
  // count of 100, the count becomes 10000, needed is 320000 bytes and a new buffer is asked for
  // with 320500; a later request for 10010 vertices needs 320320 and reuses it.
  count = std::max(count, min_dynamic_vertices);
  // Computed in 64 bits so that a large stride times count cannot wrap before the limit check;
  // after that check the casts to 32 bits below lose nothing.
  const std::uint64_t needed = std::uint64_t(stride) * count;
  // Room for the spare bytes and the rounding to 32 bytes.
  if (needed + dynamic_spare_bytes > std::numeric_limits<std::uint32_t>::max() - 31u)
    TALVO_THROW(
        Exception("d3d::Device::get_dynamic_vertex_buffer. The buffer would be too large."));
  const std::uint32_t flags = usage | d3d9::usage_dynamic | d3d9::usage_write_only;

  std::lock_guard guard(m_data->lock);
  auto& list = m_data->shared_dynamic_vertex_buffers;
  for (auto& buffer : list) {
    // A buffer that is locked is still being written and is passed over. The first unlocked one
    // settles the request: it is returned if long enough, otherwise replaced in place, even if a
    // later buffer would fit.
    if (buffer->lock_count() != 0) continue;
    if (buffer->length() >= needed) return buffer.get();
    auto fresh = std::make_shared<VertexBuffer>(this);
    fresh->init(static_cast<std::uint32_t>(needed), flags, d3d9::pool_default);
    // Assigned only after init succeeded, so a throw leaves the old buffer in the list. The old
    // one loses the list's ownership here, so a plain pointer from an earlier call must not be
    // kept across calls.
    buffer = std::move(fresh);
    log_dynamic_summary();
    return buffer.get();
  }
  auto fresh = std::make_shared<VertexBuffer>(this);
  fresh->init(static_cast<std::uint32_t>(needed + dynamic_spare_bytes), flags, d3d9::pool_default);
  list.push_back(fresh);
  log_dynamic_summary();
  return fresh.get();
}

// Divides the screen's width-to-height ratio by that of the display. A 1920x1080 desktop on a 4:3
// display gives 1.778 / 1.333, about 1.333. The early returns keep the previous value, among them
// the zero heights that would otherwise be divided by.
void Device::update_pixel_aspect() {
  if (m_aspect_fixed) return;
  float ratio = 0.0f;
  if (m_present_params.windowed) {
    if (!d3d_p) return;
    // A windowed device shares the desktop, so the desktop mode counts and not the size of the
    // back buffer.
    d3d9::display_mode desktop;
    check_res(d3d_p->get_adapter_display_mode(m_adapter, &desktop));
    if (desktop.height == 0) return;
    ratio = float(desktop.width) / float(desktop.height);
  } else {
    if (m_present_params.back_buffer_height == 0) return;
    ratio = float(m_present_params.back_buffer_width) / float(m_present_params.back_buffer_height);
  }
  m_pixel_aspect = ratio / m_display_aspect;
}

// Resources.

void Device::add_resource(Resource* resource) {
  std::lock_guard guard(m_data->lock);
  m_data->resources.push_back(resource);
}

void Device::remove_resource(Resource* resource) {
  std::lock_guard guard(m_data->lock);
  auto& list = m_data->resources;
  // Removes each occurrence of the pointer and keeps the order of the rest; a pointer that is not
  // registered changes nothing.
  list.erase(std::remove(list.begin(), list.end(), resource), list.end());
}

void Device::release_object(d3d9::object* object) {
  if (!object) return;
  std::lock_guard guard(m_data->lock);
  object->release();
}

// Formats and creation calls.

void Device::update_pel_equs() {
  if (!m_back_buffer_caps)
    throw_logic_error(TALVO_SOURCE_LOCATION,
                      "d3d::Device::update_pel_equs. The device is not created.");
  // The qualifier is needed: inside the class the member of the same name hides the free function
  // in the namespace.
  d3d::update_pel_equs(*m_back_buffer_caps);
}

D3dFormat Device::find_texture_format(D3dFormat requested, std::uint32_t usage) {
  if (!m_back_buffer_caps)
    throw_logic_error(TALVO_SOURCE_LOCATION,
                      "d3d::Device::find_texture_format. The device is not created.");
  return d3d::find_texture_format(*m_back_buffer_caps, requested, usage);
}

// Applies the rules in a fixed order: zero sides become 4, then the maximum size, powers of two,
// square shape and finally the aspect limit, each working on the result of the one before.
void Device::adjust_texture_size(std::uint32_t& width, std::uint32_t& height) const {
  if (!m_device_caps)
    throw_logic_error(TALVO_SOURCE_LOCATION,
                      "d3d::Device::adjust_texture_size. The device is not created.");
  const d3d9::caps& caps = m_device_caps->m_caps;
  if (width == 0) width = 4;
  if (height == 0) height = 4;
  width = std::min(width, caps.max_texture_width);
  height = std::min(height, caps.max_texture_height);
  if (caps.texture_caps & d3d9::ptexturecaps_pow2) {
    // Rounds up to a power of two but never doubles past the maximum: 300 with a maximum of 2048
    // gives 512, and 1000 with a maximum of 1000 gives 512 too, since 1024 would exceed it.
    const auto fit = [](std::uint32_t side, std::uint32_t maximum) {
      std::uint32_t v = 1;
      while (v <= maximum / 2 && v < side) v *= 2;
      return v;
    };
    width = fit(width, caps.max_texture_width);
    height = fit(height, caps.max_texture_height);
  }
  if (caps.texture_caps & d3d9::ptexturecaps_square_only) {
    // Grows the height to match when the device allows that height; 512x256 becomes 512x512. A
    // width beyond the greatest height is cut down to the height instead.
    if (width > height && width <= caps.max_texture_height)
      height = width;
    else
      width = height;
  }
  const std::uint32_t ratio = caps.max_texture_aspect_ratio;
  // Limits of 0 and 1 are skipped. Otherwise the longer side is halved until the ratio fits:
  // 2048x16 with a limit of 8 goes through 1024, 512 and 256 to 128x16.
  if (ratio > 1) {
    while (height != 0 && width / height > ratio) width /= 2;
    while (width != 0 && height / width > ratio) height /= 2;
  }
}

namespace {

void log_texture_request(std::uint32_t width, std::uint32_t height, D3dFormat format,
                         std::uint32_t usage, d3d9::pool pool) {
  log("texture size is %dx%d", static_cast<int>(width), static_cast<int>(height));
  log("texture D3DFORMAT is %s", format_name(format));
  log("texture D3DPOOL is %d", static_cast<int>(pool));
  log("texture usage is %d", static_cast<int>(usage));
  log("calling m_device_p->CreateTexture()...");
}

}  // namespace

d3d9::texture* Device::create_direct3d_texture(std::uint32_t width, std::uint32_t height,
                                               D3dFormat format, std::uint32_t levels,
                                               std::uint32_t usage, d3d9::pool pool) {
  log_texture_request(width, height, format, usage, pool);
  d3d9::texture* texture = nullptr;
  const HResult hr =
      device().create_texture(width, height, levels, usage, format, pool, &texture, nullptr);
  check_res(hr);
  // A lost-device result passes check_res without a texture. If the call claimed success but gave
  // none, e_fail stands in, so the exception never carries a success code.
  if (!texture) TALVO_THROW(ExcD3d(hr != d3d9::ok ? hr : d3d9::e_fail));
  log("--- end Device::create_direct3d_texture() ---");
  return texture;
}

d3d9::texture* Device::create_direct3d_texture(std::nothrow_t, std::uint32_t width,
                                               std::uint32_t height, D3dFormat format,
                                               std::uint32_t levels, std::uint32_t usage,
                                               d3d9::pool pool, HResult* result) noexcept {
  // Stays in place if logging throws before the creation call, so the caller then gets null
  // together with a failing result.
  HResult hr = d3d9::e_fail;
  d3d9::texture* texture = nullptr;
  try {
    log_texture_request(width, height, format, usage, pool);
    // Tests the pointer itself instead of calling device(), because a missing device must become a
    // result here and not an exception.
    if (m_device_p) {
      hr =
          m_device_p->create_texture(width, height, levels, usage, format, pool, &texture, nullptr);
    } else {
      hr = d3d9::err_invalid_device;
    }
    if (d3d9::failed(hr) || !texture) {
      // Covers a failing result that still delivered an object; without the release its reference
      // would be lost when null is returned.
      if (texture) texture->release();
      texture = nullptr;
      if (hr == d3d9::ok) hr = d3d9::e_fail;
      log("CreateTexture failed: %s", error_name(hr));
    } else {
      log("--- end Device::create_direct3d_texture() ---");
    }
  } catch (...) {
    // Only the log can throw here; the texture, if any, is still good.
  }
  if (result) *result = hr;
  return texture;
}

// The caller receives the reference made by Direct3D and has to release it; release_object does
// that under the device lock.
d3d9::vertex_buffer* Device::create_vertex_buffer(std::uint32_t length, std::uint32_t usage,
                                                  std::uint32_t fvf, d3d9::pool pool) {
  log("--- begin Device::create_vertex_buffer() ---");
  log("calling m_device_p->CreateVertexBuffer()");
  log("size  = %d", static_cast<int>(length));
  log("usage = 0x0%08X", static_cast<unsigned>(usage));
  log("fvf   = 0x0%08X", static_cast<unsigned>(fvf));
  log("pool  = 0x0%08X", static_cast<unsigned>(pool));
  d3d9::vertex_buffer* buffer = nullptr;
  const HResult hr = device().create_vertex_buffer(length, usage, fvf, pool, &buffer, nullptr);
  check_res(hr);
  if (!buffer) TALVO_THROW(ExcD3d(hr != d3d9::ok ? hr : d3d9::e_fail));
  log("--- end Device::create_vertex_buffer() ---");
  return buffer;
}

}  // namespace talvo::g::d3d
