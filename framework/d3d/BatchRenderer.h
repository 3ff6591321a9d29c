#pragma once

// Streams many primitives of one vertex type through the device's shared
// dynamic vertex buffer: vertices are written straight into a locked range,
// appended behind what the device may still read (NOOVERWRITE) and the
// buffer is discarded only when its rest is too short. A range is never
// written past its lock: more vertices than fit are fed in chunks of whole
// primitives.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/d3d/Device.h"
#include "framework/d3d/VertexBuffer.h"
#include "talvo/Exception.h"

namespace talvo::g::d3d {

template <class V>
class BatchRenderer {
 public:
  static constexpr std::uint32_t vertex_size = sizeof(V);
  // Largest capacity asked for by create; larger requests get 60000.
  static constexpr std::uint32_t max_create_capacity = 65534;
  static constexpr std::uint32_t fallback_capacity = 60000;

  BatchRenderer() = default;
  BatchRenderer(const BatchRenderer&) = delete;
  BatchRenderer& operator=(const BatchRenderer&) = delete;

  // Unlocks and draws what is pending.
  virtual ~BatchRenderer() {
    if (!m_created) return;
    try {
      unlock();
      if (m_count > 0) flush();
    } catch (...) {
      // Reported where it was thrown; a destructor goes on.
    }
    m_created = false;
  }

  // Takes the device's shared dynamic buffer for `triangles` triangles,
  // binds it and locks the first range. A created batch is left alone.
  void create(Device& device, std::uint32_t triangles) {
    if (m_created) return;
    const std::uint64_t wanted = std::uint64_t(triangles) * 3;
    std::uint32_t capacity =
        wanted <= max_create_capacity ? static_cast<std::uint32_t>(wanted) : fallback_capacity;
    capacity = std::max<std::uint32_t>(capacity, 3);
    m_device = &device;
    m_buffer = device.get_dynamic_vertex_buffer(V::fvf, vertex_size, capacity, 0);
    // A lock never reaches past the buffer's end.
    m_capacity = std::min(capacity, buffer_vertices());
    if (m_capacity < 3)
      throw_logic_error(TALVO_SOURCE_LOCATION,
                        "d3d::BatchRenderer::create. The vertex buffer is too small.");
    bind();
    m_start_vertex = 0;
    lock();
    m_created = true;
  }

  // Locks capacity vertices behind the last one written, or from the start
  // with DISCARD when the rest of the buffer is too short.
  void lock() {
    const std::uint64_t size = std::uint64_t(m_capacity) * vertex_size;
    const std::uint64_t position = m_buffer->write_position();
    const std::uint64_t next = (position / vertex_size) * vertex_size + vertex_size;
    void* data = nullptr;
    if (next + size <= m_buffer->length()) {
      data = m_buffer->lock(static_cast<std::uint32_t>(next), static_cast<std::uint32_t>(size),
                            d3d9::lock_no_overwrite);
      m_lock_offset = static_cast<std::uint32_t>(next);
      m_start_vertex = static_cast<std::uint32_t>(position / vertex_size + 1);
    } else {
      data = m_buffer->lock(0, static_cast<std::uint32_t>(size), d3d9::lock_discard);
      m_lock_offset = 0;
      m_start_vertex = 0;
    }
    // A lost device gives no pointer: what is added until the next lock is
    // dropped.
    m_data = static_cast<V*>(data);
    m_locked = data != nullptr;
    m_count = 0;
  }

  void unlock() {
    if (!m_locked) return;
    m_locked = false;
    m_data = nullptr;
    m_buffer->unlock();
  }

  // Draws the vertices written since the lock. Neither unlocks nor resets
  // the count.
  void flush() {
    const std::uint32_t primitives = primitive_count(m_type, m_count);
    if (primitives == 0 || !m_device) return;
    // Another draw may have taken stream 0 or the format in between.
    bind();
    m_device->draw_primitive(m_type, m_start_vertex, primitives);
  }

  // Raises the capacity to hold `vertices` in one lock as far as the buffer
  // allows. The current range was locked for the old capacity, so pending
  // vertices are drawn and a range of the new size is locked.
  void reserve(std::uint32_t vertices) {
    require_created();
    const std::uint32_t target = std::min({vertices, max_create_capacity, buffer_vertices()});
    if (target <= m_capacity) return;
    unlock();
    if (m_count > 0) flush();
    m_capacity = target;
    lock();
  }

  // Appends whole primitives of the batch's type; when they do not fit, the
  // pending ones are drawn and the rest goes into fresh ranges. After an
  // unlock the next add locks a new range (flush before, as after unlock).
  void add(const V* vertices, std::uint32_t n) {
    require_created();
    const std::uint32_t unit = vertices_per_primitive(m_type);
    if (unit == 0) {
      // Strips and fans cannot be split.
      if (n > m_capacity)
        throw_logic_error(TALVO_SOURCE_LOCATION,
                          "d3d::BatchRenderer::add. The strip does not fit the batch.");
      if (!m_locked) lock();
      if (m_count + n > m_capacity) cycle();
      write(vertices, n);
      return;
    }
    if (n % unit != 0)
      throw_logic_error(TALVO_SOURCE_LOCATION,
                        "d3d::BatchRenderer::add. Only whole primitives can be added.");
    while (n > 0) {
      if (!m_locked) lock();
      std::uint32_t take = std::min(n, m_capacity - m_count);
      take -= take % unit;
      if (take == 0) {
        cycle();
        take = std::min(n, m_capacity - m_count);
        take -= take % unit;
      }
      write(vertices, take);
      vertices += take;
      n -= take;
    }
  }

  void add_triangle(const V& a, const V& b, const V& c) {
    const V triangle[3] = {a, b, c};
    add(triangle, 3);
  }

  // Unlocks and draws what is pending; the batch can be locked again.
  void finish() {
    if (!m_created) return;
    unlock();
    if (m_count > 0) flush();
    m_count = 0;
  }

  // Primitives drawn for a vertex count: count / 2 for line lists, count / 3
  // for triangle lists, count for point lists, count - 2 for strips and fans.
  static std::uint32_t primitive_count(d3d9::primitive_type type, std::uint32_t count) {
    switch (type) {
      case d3d9::pt_line_list:
        return count / 2;
      case d3d9::pt_triangle_list:
        return count / 3;
      case d3d9::pt_point_list:
        return count;
      default:
        return count >= 3 ? count - 2 : 0;
    }
  }

  void set_primitive_type(d3d9::primitive_type type) { m_type = type; }
  d3d9::primitive_type primitive_type() const { return m_type; }
  std::uint32_t capacity() const { return m_capacity; }
  std::uint32_t start_vertex() const { return m_start_vertex; }
  std::uint32_t lock_offset() const { return m_lock_offset; }
  std::uint32_t count() const { return m_count; }
  bool created() const { return m_created; }
  bool locked() const { return m_locked; }
  VertexBuffer* buffer() const { return m_buffer; }
  V* data() const { return m_data; }

 private:
  static std::uint32_t vertices_per_primitive(d3d9::primitive_type type) {
    switch (type) {
      case d3d9::pt_triangle_list:
        return 3;
      case d3d9::pt_line_list:
        return 2;
      case d3d9::pt_point_list:
        return 1;
      default:
        return 0;
    }
  }

  std::uint32_t buffer_vertices() const { return m_buffer ? m_buffer->length() / vertex_size : 0; }

  void require_created() const {
    if (!m_created)
      throw_logic_error(TALVO_SOURCE_LOCATION, "d3d::BatchRenderer. The batch is not created.");
  }

  void bind() {
    if (m_device->d3d_device() && m_device->fvf() != V::fvf) m_device->set_fvf(V::fvf);
    m_buffer->bind(vertex_size, 0);
  }

  // Draws what is pending and locks a fresh range.
  void cycle() {
    unlock();
    if (m_count > 0) flush();
    lock();
  }

  void write(const V* vertices, std::uint32_t n) {
    if (n == 0 || !m_data) return;
    std::memcpy(m_data + m_count, vertices, std::size_t(n) * vertex_size);
    m_count += n;
  }

  Device* m_device = nullptr;
  std::uint32_t m_capacity = 0;
  std::uint32_t m_start_vertex = 0;
  std::uint32_t m_lock_offset = 0;
  std::uint32_t m_count = 0;
  d3d9::primitive_type m_type = d3d9::pt_force_dword;
  bool m_created = false;
  VertexBuffer* m_buffer = nullptr;
  V* m_data = nullptr;
  bool m_locked = false;
};

}  // namespace talvo::g::d3d
