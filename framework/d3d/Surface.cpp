#include "framework/d3d/Surface.h"

#include "framework/d3d/Formats.h"
#include "platform/d3d9/d3d9.h"

namespace talvo::g::d3d {

Surface::Surface(d3d9::surface* surface, const talvo::g::PelFmt* format) : m_surface_p(surface) {
  if (!m_surface_p) {
    if (format) format_ = *format;
    return;
  }
  try {
    d3d9::surface_desc desc;
    check_res(m_surface_p->get_desc(&desc));
    width_ = static_cast<std::int32_t>(desc.width);
    height_ = static_cast<std::int32_t>(desc.height);
    m_format = desc.fmt;
    m_usage = desc.usage;
    format_ = format ? *format : talvo::g::PelFmt(pel_fmt_id(desc.fmt));
  } catch (...) {
    m_surface_p->release();
    m_surface_p = nullptr;
    throw;
  }
}

Surface::~Surface() {
  if (m_surface_p) m_surface_p->release();
}

std::unique_ptr<talvo::g::Image> Surface::clone() {
  throw_logic_error(TALVO_SOURCE_LOCATION, "d3d::Surface::clone. Not supported.");
}

void Surface::lock(Lock& lock, const talvo::g::Rect* rect, std::int32_t mode) {
  lock.pixels = nullptr;
  lock.pitch = 0;
  if (!m_surface_p)
    throw_logic_error(TALVO_SOURCE_LOCATION, "d3d::Surface::lock. No Direct3D surface.");
  const talvo::g::Rect area = rect ? *rect : talvo::g::Rect{0, 0, width_, height_};
  std::uint32_t flags = 0;
  if (mode == talvo::g::lock_write)
    flags = (m_usage & d3d9::usage_dynamic) ? d3d9::lock_discard : 0;
  else if (mode == talvo::g::lock_read)
    flags = d3d9::lock_read_only;
  const d3d9::rect r{area.left, area.top, area.right, area.bottom};
  d3d9::locked_rect locked;
  const HResult hr = m_surface_p->lock_rect(&locked, &r, flags);
  check_res(hr);
  lock.rect = area;
  // A lost device leaves the lock without pixels.
  if (d3d9::failed(hr)) return;
  lock.pixels = static_cast<std::uint8_t*>(locked.bits);
  lock.pitch = locked.pitch;
}

void Surface::unlock(Lock& /*lock*/) {
  if (!m_surface_p) return;
  check_res(m_surface_p->unlock_rect());
}

}  // namespace talvo::g::d3d
