/*
 * Describes a vertex buffer in init and creates the Direct3D object only when bind or lock needs
 * it, both going through restore_video_mem. The write position and lock count are bookkeeping for
 * callers that fill the buffer piece by piece.
 */
#include "framework/d3d/VertexBuffer.h"

#include <limits>

#include "framework/d3d/Device.h"
#include "platform/d3d9/d3d9.h"

namespace talvo::g::d3d {

VertexBuffer::VertexBuffer(Device* device) : ResourceD3D(device) {}

VertexBuffer::~VertexBuffer() {
  detach();
  free_video_mem();
}

void VertexBuffer::init(std::uint32_t length, std::uint32_t usage, d3d9::pool pool) {
  if (length > std::numeric_limits<std::uint32_t>::max() - 31u)
    throw_logic_error(TALVO_SOURCE_LOCATION, "d3d::VertexBuffer::init. Length too large.");
  // A buffer made for an earlier length would not match the new one.
  release_d3d_object();
  // The check above keeps this sum from wrapping. A length of 33 becomes 64, 32 stays 32 and 0
  // stays 0.
  m_length = (length + 31u) & ~31u;
  m_usage = usage;
  m_pool = pool;
  m_write_position = 0;
}

void VertexBuffer::restore_video_mem() {
  if (!m_object_p) m_object_p = owner()->create_vertex_buffer(m_length, m_usage, 0, m_pool);
}

void VertexBuffer::free_video_mem() {
  if (m_object_p && m_pool == d3d9::pool_default) release_d3d_object();
}

void VertexBuffer::bind(std::uint32_t stride, std::uint32_t offset) {
  restore_video_mem();
  owner()->set_stream_source(0, d3d_buffer(), stride, offset);
}

void* VertexBuffer::lock(std::uint32_t offset, std::uint32_t size, std::uint32_t flags) {
  restore_video_mem();
  void* data = nullptr;
  const HResult hr = d3d_buffer()->lock(offset, size, &data, flags);
  check_res(hr);
  // A lost device gives no pointer; nothing is locked then.
  if (d3d9::failed(hr) || !data) return nullptr;
  ++m_lock_count;
  // Locks without either flag leave the position alone. Offset 64 with size 32 moves it to 96.
  if (flags & (d3d9::lock_discard | d3d9::lock_no_overwrite)) m_write_position = offset + size;
  return data;
}

void VertexBuffer::unlock() {
  check_res(d3d_buffer() ? d3d_buffer()->unlock() : d3d9::err_invalid_call);
  // The test keeps an unmatched unlock from wrapping the unsigned count.
  if (m_lock_count > 0) --m_lock_count;
}

}  // namespace talvo::g::d3d
