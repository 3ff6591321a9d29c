#pragma once

// A vertex buffer of the device: created on first use, released on a reset
// when it lives in the default pool, re-created empty by its next use.

#include <cstdint>

#include "framework/d3d/Resource.h"
#include "platform/d3d9/resources.h"

namespace talvo::g::d3d {

class VertexBuffer : public ResourceD3D {
 public:
  explicit VertexBuffer(Device* device);
  ~VertexBuffer() override;

  // Length rounded up to a multiple of 32 bytes; the Direct3D buffer is made
  // at the first bind or lock.
  void init(std::uint32_t length, std::uint32_t usage, d3d9::pool pool);

  // Creates the Direct3D buffer when there is none.
  void restore_video_mem() override;
  // Releases a default-pool buffer; buffers of other pools survive a reset.
  void free_video_mem() override;

  // Binds the buffer to stream 0.
  void bind(std::uint32_t stride, std::uint32_t offset);
  // Locks size bytes at offset; with D3DLOCK_DISCARD or D3DLOCK_NOOVERWRITE
  // the write position moves to the end of the locked range.
  void* lock(std::uint32_t offset, std::uint32_t size, std::uint32_t flags);
  void unlock();
  // The next lock starts over from the beginning.
  void mark_full() { m_write_position = m_length; }

  std::uint32_t lock_count() const { return m_lock_count; }
  std::uint32_t length() const { return m_length; }
  std::uint32_t write_position() const { return m_write_position; }
  void set_write_position(std::uint32_t position) { m_write_position = position; }
  std::uint32_t usage() const { return m_usage; }
  d3d9::pool pool() const { return m_pool; }
  d3d9::vertex_buffer* d3d_buffer() const { return static_cast<d3d9::vertex_buffer*>(m_object_p); }

 private:
  std::uint32_t m_write_position = 0;
  std::uint32_t m_usage = 0;
  d3d9::pool m_pool = d3d9::pool_default;
  std::uint32_t m_length = 0;
  std::uint32_t m_lock_count = 0;
};

}  // namespace talvo::g::d3d
