#include "framework/d3d/Texture.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "framework/d3d/Device.h"
#include "framework/d3d/Formats.h"
#include "platform/d3d9/d3d9.h"
#include "raster/Scale.h"

namespace talvo::g::d3d {

namespace {

bool is_dxt(D3dFormat format) {
  return format == d3d9::fmt_dxt1 || format == d3d9::fmt_dxt2 || format == d3d9::fmt_dxt3 ||
         format == d3d9::fmt_dxt4 || format == d3d9::fmt_dxt5;
}

bool entry_has_alpha(std::int32_t id) {
  return id == talvo::g::fmt_rgba8888 || id == talvo::g::fmt_rgba5551 ||
         id == talvo::g::fmt_rgba4444;
}

// 256 palette entries from a palette: its entries as red, green, blue and
// alpha (0xFF without alpha), the rest 0xFF bytes.
PaletteStore palette_entries(const talvo::g::Palette& palette) {
  PaletteStore entries;
  entries.fill(d3d9::palette_entry{0xFF, 0xFF, 0xFF, 0xFF});
  const std::uint32_t count = std::min<std::uint32_t>(palette.size(), 256);
  const bool alpha = entry_has_alpha(palette.entry_format());
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t argb = palette.convert_entry(i, talvo::g::fmt_rgba8888);
    entries[i].red = static_cast<std::uint8_t>(argb >> 16);
    entries[i].green = static_cast<std::uint8_t>(argb >> 8);
    entries[i].blue = static_cast<std::uint8_t>(argb);
    entries[i].flags = alpha ? static_cast<std::uint8_t>(argb >> 24) : 0xFF;
  }
  return entries;
}

}  // namespace

Texture::Texture(Device* device) : BaseTexture(device) {}

Texture::~Texture() {
  detach();
  release();
}

void Texture::create(std::uint32_t width, std::uint32_t height, D3dFormat format,
                     std::uint32_t levels, d3d9::pool pool, std::uint32_t usage,
                     std::int32_t filter_kind, const talvo::g::Palette* palette) {
  Device* device = owner();
  device->adjust_texture_size(width, height);
  const D3dFormat chosen = device->find_texture_format(format, usage);
  create_textures(width, height, chosen, levels, pool, usage, filter_kind, palette);
}

void Texture::create_textures(std::uint32_t width, std::uint32_t height, D3dFormat format,
                              std::uint32_t levels, d3d9::pool pool, std::uint32_t usage,
                              std::int32_t filter_kind, const talvo::g::Palette* palette) {
  release();
  m_usage = usage;
  m_filter_kind = filter_kind;
  m_level_count = levels;
  m_pool = pool;
  m_width = width;
  m_height = height;
  m_format = format;
  m_upload_pending = 0;
  m_palette = talvo::g::Palette();
  m_pel_fmt = talvo::g::PelFmt(pel_fmt_id(format));
  m_video_newer.clear();

  Device* device = owner();
  if (pool == d3d9::pool_managed || pool == d3d9::pool_system_mem) {
    d3d9::texture* texture =
        device->create_direct3d_texture(width, height, format, levels, usage, pool);
    m_object_p = texture;
    m_system_p = texture;
    texture->add_ref();
  } else if (!(usage & d3d9::usage_depth_stencil)) {
    m_system_p =
        device->create_direct3d_texture(width, height, format, levels, 0, d3d9::pool_system_mem);
    // The video copy is made at the first bind and must receive the
    // system copy then.
    m_upload_pending = 1;
  }
  m_level_count = m_system_p ? m_system_p->get_level_count() : 1;

  if (format == d3d9::fmt_p8 && palette && palette->size() > 0) {
    m_palette = *palette;
    const PaletteStore entries = palette_entries(m_palette);
    m_palette_slot = device->pal_add(entries.data());
    m_holds_palette_slot = true;
    m_pel_fmt = talvo::g::PelFmt(pel_fmt_id(format), &m_palette);
  }
  m_video_newer.assign(m_level_count, false);
}

void Texture::restore_video_mem() {
  if (m_pool == d3d9::pool_managed || m_object_p) return;
  m_object_p =
      owner()->create_direct3d_texture(m_width, m_height, m_format, m_level_count, m_usage, m_pool);
  m_video_newer.assign(m_level_count, false);
  upload();
}

void Texture::free_video_mem() {
  if (m_pool != d3d9::pool_default) return;
  release_d3d_object();
  if (m_video_newer.empty() || !m_video_newer[0]) m_upload_pending = 1;
}

void Texture::upload() {
  if (!m_system_p || !m_upload_pending) return;
  d3d9::texture* video = video_texture();
  // Without a video copy the upload waits for it.
  if (!video) return;
  m_upload_pending = 0;
  m_system_p->add_dirty_rect(nullptr);
  if (video != m_system_p) check_res(owner()->d3d_device()->update_texture(m_system_p, video));
}

void Texture::download() {
  d3d9::texture* video = video_texture();
  if (!video || !m_system_p || video == m_system_p) return;
  d3d9::device* device = owner()->d3d_device();
  for (std::size_t level = 0; level < m_video_newer.size(); ++level) {
    if (!m_video_newer[level]) continue;
    m_video_newer[level] = false;
    d3d9::surface* from = nullptr;
    d3d9::surface* to = nullptr;
    video->get_surface_level(static_cast<std::uint32_t>(level), &from);
    m_system_p->get_surface_level(static_cast<std::uint32_t>(level), &to);
    if (device && from && to) {
      if (m_usage & d3d9::usage_render_target)
        device->get_render_target_data(from, to);
      else
        device->update_surface(from, nullptr, to, nullptr);
    }
    if (from) from->release();
    if (to) to->release();
  }
}

void Texture::bind(std::uint32_t stage) {
  Device* device = owner();
  restore_video_mem();
  if (m_format == d3d9::fmt_p8) device->set_current_texture_palette(m_palette_slot);
  upload();
  if (stage >= Device::max_stages || device->texture(stage) != video_texture())
    device->set_texture(stage, video_texture());
}

std::unique_ptr<Surface> Texture::get_surface(std::uint32_t level) {
  download();
  if (!m_system_p)
    throw_logic_error(TALVO_SOURCE_LOCATION, "d3d::Texture::get_surface. No system copy.");
  d3d9::surface* surface = nullptr;
  const HResult hr = m_system_p->get_surface_level(level, &surface);
  check_res(hr);
  if (!surface) TALVO_THROW(ExcD3d(hr != d3d9::ok ? hr : d3d9::e_fail));
  return std::make_unique<Surface>(surface, &m_pel_fmt);
}

void Texture::generate_mipmaps() {
  if (m_level_count < 2 || is_dxt(m_format)) return;
  download();
  std::unique_ptr<Surface> previous = get_surface(0);
  std::uint32_t width = m_width;
  std::uint32_t height = m_height;
  for (std::uint32_t level = 1; level < m_level_count; ++level) {
    if (width > 1) width /= 2;
    if (height > 1) height /= 2;
    std::unique_ptr<Surface> current = get_surface(level);
    talvo::g::scale_image(*current, *previous, static_cast<std::int32_t>(width),
                          static_cast<std::int32_t>(height), m_filter_kind);
    previous = std::move(current);
  }
  previous.reset();
  m_upload_pending = 1;
  m_system_p->add_dirty_rect(nullptr);
}

void Texture::release() {
  // Textures may be released on a loader thread: under the device lock.
  std::shared_ptr<DeviceData> data = owner_data();
  std::unique_lock<std::recursive_mutex> guard;
  if (data) guard = std::unique_lock<std::recursive_mutex>(data->lock);
  release_d3d_object();
  if (m_system_p) {
    m_system_p->release();
    m_system_p = nullptr;
  }
  if (m_holds_palette_slot) {
    if (data) data->release_palette_slot(m_palette_slot);
    m_holds_palette_slot = false;
  }
}

std::uint32_t Texture::video_mem_size() {
  d3d9::texture* video = video_texture();
  if (!video) return 0;
  std::uint64_t total = 0;
  for (std::uint32_t level = 0; level < video->get_level_count(); ++level) {
    d3d9::surface_desc desc;
    check_res(video->get_level_desc(level, &desc));
    total += std::uint64_t(n_bytes(desc.fmt)) * desc.width * desc.height;
  }
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(total, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace talvo::g::d3d
