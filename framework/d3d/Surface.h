#pragma once

// One Direct3D surface (a texture level, the render target, the depth
// buffer) as an image of the raster library, whose operations reach its
// pixels through Image::Lock.

#include <cstdint>
#include <memory>

#include "framework/d3d/D3d.h"
#include "raster/Image.h"

namespace talvo::g::d3d {

class Surface : public talvo::g::Image {
 public:
  // Takes over one reference of surface (which may be null). Size, format
  // and usage come from the surface's description; the pixel format is the
  // one given or the one matching the surface's format.
  explicit Surface(d3d9::surface* surface, const talvo::g::PelFmt* format = nullptr);
  // Releases the surface.
  ~Surface() override;

  // Not supported: a surface cannot be copied into a memory image this way.
  std::unique_ptr<talvo::g::Image> clone() override;
  // The pixels belong to the Direct3D surface.
  void allocate() override {}
  void release() override {}
  // Locks rect (null: the whole surface): mode 1 read-only, mode 3 with
  // discard when the surface is dynamic, every other mode plainly. A lost
  // device leaves the lock without pixels.
  void lock(Lock& lock, const talvo::g::Rect* rect, std::int32_t mode) override;
  void unlock(Lock& lock) override;

  d3d9::surface* d3d_surface() const { return m_surface_p; }
  D3dFormat d3d_format() const { return m_format; }
  std::uint32_t usage() const { return m_usage; }

 private:
  d3d9::surface* m_surface_p = nullptr;
  D3dFormat m_format = d3d9::fmt_unknown;
  std::uint32_t m_usage = 0;
};

using SurfacePtr = std::shared_ptr<Surface>;

}  // namespace talvo::g::d3d
