#pragma once

// 2-D textures of the device: fitted to the device's size rules and formats,
// with a system-memory copy for textures whose video copy lives in the
// default pool, re-created after a reset and uploaded when changed, and mip
// levels filled by area-average scaling.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/d3d/Resource.h"
#include "framework/d3d/Surface.h"
#include "platform/d3d9/resources.h"
#include "raster/PelFmt.h"

namespace talvo::g::d3d {

class BaseTexture : public ResourceD3D {
 public:
  explicit BaseTexture(Device* device) : ResourceD3D(device) {}

  // Makes the texture current on a stage.
  virtual void bind(std::uint32_t stage) = 0;
  // Bytes of video memory the texture takes.
  virtual std::uint32_t video_mem_size() { return 0; }
};

class Texture : public BaseTexture {
 public:
  explicit Texture(Device* device);
  ~Texture() override;

  // Fits the size to the device, substitutes the format and creates the
  // Direct3D textures. A D3DFMT_P8 texture takes the palette (at most 256
  // entries) into a device palette slot.
  void create(std::uint32_t width, std::uint32_t height, D3dFormat format, std::uint32_t levels,
              d3d9::pool pool, std::uint32_t usage, std::int32_t filter_kind,
              const talvo::g::Palette* palette = nullptr);

  // A new surface over a level of the system copy, with the texture's pixel
  // format.
  std::unique_ptr<Surface> get_surface(std::uint32_t level);
  // Fills every level below the first from the one above it.
  void generate_mipmaps();

  void bind(std::uint32_t stage) override;
  // Re-creates a default-pool video copy and uploads the system copy.
  void restore_video_mem() override;
  // Drops a default-pool video copy.
  void free_video_mem() override;
  std::uint32_t video_mem_size() override;

  // Sends the system copy to the video copy when an upload is pending.
  void upload();
  // Copies the levels the video copy holds newer into the system copy.
  void download();
  // Releases both Direct3D textures and the palette slot.
  void release();

  d3d9::texture* video_texture() const { return static_cast<d3d9::texture*>(m_object_p); }
  d3d9::texture* system_texture() const { return m_system_p; }
  std::uint32_t width() const { return m_width; }
  std::uint32_t height() const { return m_height; }
  D3dFormat format() const { return m_format; }
  const talvo::g::PelFmt& pel_fmt() const { return m_pel_fmt; }
  const talvo::g::Palette& palette() const { return m_palette; }
  std::uint32_t level_count() const { return m_level_count; }
  std::uint32_t palette_slot() const { return m_palette_slot; }
  d3d9::pool pool() const { return m_pool; }
  std::uint32_t usage() const { return m_usage; }
  std::int32_t filter_kind() const { return m_filter_kind; }
  bool upload_pending() const { return m_upload_pending != 0; }

 private:
  void create_textures(std::uint32_t width, std::uint32_t height, D3dFormat format,
                       std::uint32_t levels, d3d9::pool pool, std::uint32_t usage,
                       std::int32_t filter_kind, const talvo::g::Palette* palette);

  d3d9::texture* m_system_p = nullptr;
  std::uint32_t m_palette_slot = 0;
  bool m_holds_palette_slot = false;
  std::uint32_t m_level_count = 0;
  std::vector<bool> m_video_newer;
  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
  talvo::g::PelFmt m_pel_fmt;
  D3dFormat m_format = d3d9::fmt_unknown;
  talvo::g::Palette m_palette;
  std::uint8_t m_upload_pending = 0;
  d3d9::pool m_pool = d3d9::pool_system_mem;
  std::uint32_t m_usage = 0;
  std::int32_t m_filter_kind = 0;
};

}  // namespace talvo::g::d3d
