// Render chunks: every drawable object turned into a list of triangle
// vertices with its drawing state, projected by the CPU for the textured
// path or kept in object space for the hardware path and ray picks.

#include <algorithm>
#include <stdexcept>

#include "framework/graphics/Image.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationDrawing.h"
#include "talvo/Exception.h"
#include "talvo/Profiler.h"

namespace talvo::kiln::a3d {
namespace {

// Entry count of the list, made ready for a new chunk. An entry nobody else
// holds is reused, keeping its vertex storage.
template <class Chunk>
Chunk& chunk_entry(std::vector<std::shared_ptr<Chunk>>& list, std::size_t count) {
  if (count == list.size()) list.emplace_back();
  std::shared_ptr<Chunk>& entry = list[count];
  if (entry && entry.use_count() == 1) {
    // The builders size the vertices and write every one of them.
    std::vector<RenderVertex> storage = std::move(entry->vertices);
    *entry = Chunk();
    entry->vertices = std::move(storage);
  } else {
    entry = std::make_shared<Chunk>();
  }
  return *entry;
}

// Rebuilds a chunk list: on a failure the list keeps only the chunks built
// and its time is forgotten, so the next request builds again.
template <class Chunk, class Build>
void rebuild(std::vector<std::shared_ptr<Chunk>>& list, float& list_time, Build build) {
  std::size_t count = 0;
  try {
    build(count);
  } catch (...) {
    list.resize(count);
    list_time = -1;
    throw;
  }
  list.resize(count);
}

// R90 x base x m: the rotation by pi/2 about x ((x, y, z) to (x, -z, y))
// applied to the first three rows of base, then m.
Kiln::Matrix4 billboard_matrix(const Kiln::Matrix4& base, const Kiln::Matrix4& m) {
  Kiln::Matrix4 b = base;
  for (int c = 0; c < 4; ++c) {
    b.m[1][c] = base.m[2][c];
    b.m[2][c] = -base.m[1][c];
  }
  b *= m;
  return b;
}

bool indices_fit(const std::vector<std::uint16_t>& indices, std::size_t vertices) {
  std::uint16_t largest = 0;
  for (std::uint16_t i : indices) largest = std::max(largest, i);
  return indices.empty() || largest < vertices;
}

// The frames a morph shows at its morph time: a alone, or a blended
// towards b by f.
struct MorphFrames {
  const std::vector<Vertex>* a = nullptr;
  const std::vector<Vertex>* b = nullptr;
  std::size_t a_index = 0;
  std::size_t b_index = 0;
  float f = 0;

  // False when the morph has no keys or a key names no frame, or the
  // indices do not fit the frames.
  bool find(const MeshMorph& morph) {
    const auto [k1, k2] = morph.keys.bracket(morph.morph_time);
    if (!k1 || k1->value < 0 || std::size_t(k1->value) >= morph.frames.size()) return false;
    a_index = std::size_t(k1->value);
    a = &morph.frames[a_index];
    if (!indices_fit(morph.indices, a->size())) return false;
    if (k2) {
      if (k2->value < 0 || std::size_t(k2->value) >= morph.frames.size()) return false;
      b_index = std::size_t(k2->value);
      b = &morph.frames[b_index];
      if (!indices_fit(morph.indices, b->size())) return false;
      f = (morph.morph_time - k1->time) / (k2->time - k1->time);
    }
    return true;
  }

  Vertex vertex(std::size_t i) const {
    const Vertex& va = (*a)[i];
    if (!b) return va;
    const Vertex& vb = (*b)[i];
    const float g = 1 - f;
    return {va.x * g + vb.x * f, va.y * g + vb.y * f, va.z * g + vb.z * f,
            va.u * g + vb.u * f, va.v * g + vb.v * f, lerp_packed_color(va.color, vb.color, f)};
  }

  // The reference point of the frames, (0, 0, 0) for a frame without one.
  Vector3f centre(const MeshMorph& morph) const {
    const auto at = [&](std::size_t i) {
      return i < morph.centres.size() ? morph.centres[i] : Vector3f();
    };
    const Vector3f ca = at(a_index);
    if (!b) return ca;
    const Vector3f cb = at(b_index);
    const float g = 1 - f;
    return {ca.x * g + cb.x * f, ca.y * g + cb.y * f, ca.z * g + cb.z * f};
  }
};

// Projects source vertices through m into pixels, with the texture
// coordinates mapped by the maps' matrices (the second pair only when t1
// is given, else copied). It holds copies, so the vertex stores of a loop
// cannot alias what it reads.
class Projector {
 public:
  Projector(const Kiln::Matrix4& m, const Kiln::Matrix4& t0, const Kiln::Matrix4* t1)
      : m_(m), t0_(t0), t1_(t1 ? *t1 : Kiln::Matrix4()), second_(t1 != nullptr) {}

  RenderVertex operator()(float x, float y, float z, float u, float v, std::uint32_t color) const {
    const auto& m = m_.m;
    const float px = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    const float py = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    const float pz = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    const float pw = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    const float r = 1.0f / pw;
    RenderVertex out;
    out.x = px * r - 0.5f;
    out.y = py * r - 0.5f;
    out.z = pz * r;
    out.rhw = r;
    map_uv(t0_, u, v, out.u, out.v);
    if (second_) {
      map_uv(t1_, u, v, out.u2, out.v2);
    } else {
      out.u2 = u;
      out.v2 = v;
    }
    out.color = color;
    return out;
  }

 private:
  const Kiln::Matrix4 m_;
  const Kiln::Matrix4 t0_;
  const Kiln::Matrix4 t1_;
  const bool second_;
};

void object_space_vertex(const Vertex& s, RenderVertex& out) {
  out.x = s.x;
  out.y = s.y;
  out.z = s.z;
  out.rhw = 1;
  out.u = out.u2 = s.u;
  out.v = out.v2 = s.v;
  out.color = s.color;
}

}  // namespace

void Animation::get_render_chunks(float time) {
  ProfileBlock block("a3d::Animation::get_render_chunks");
  if (time == chunks_time) return;
  set_time(time);
  chunks_time = time;
  chunks.reserve(objects.size());
  rebuild(chunks, chunks_time, [&](std::size_t& count) {
    for (const auto& object : objects)
      if (object) create_chunks(*object, chunks, count);
  });
  std::sort(chunks.begin(), chunks.end(),
            [](const auto& a, const auto& b) { return farther_first(a->depth, b->depth); });
}

void Animation::create_chunks(Object& object, ChunkList& list, std::size_t& count) {
  if (!drawable(object)) return;
  RenderChunk& chunk = chunk_entry(list, count);
  Material& material = object.material;
  chunk.material = &material;
  chunk.alpha = material.alpha * object.visibility;
  chunk.depth = -1000000;

  Kiln::Matrix4 m = object.transformation.transformation;
  if (current_camera) {
    m *= camera_pixel_matrix(*current_camera);
  } else {
    m.Scale(1, -1, 1, 1);
  }
  const Map& second = material.second_map;
  const bool second_coords = !second.file_name.empty() || !second.frames.empty();

  // Sized and written in full by the kind's builder, else emptied: a
  // reused vector keeps its old elements until they are overwritten.
  std::vector<RenderVertex>& out = chunk.vertices;
  bool filled = false;
  switch (object.render_kind) {
    case Object::billboard: {
      m = billboard_matrix(object.transformation.base, m);
      build_billboard_quad(out, object);
      filled = true;
      const Projector project(m, material.map.texture_matrix,
                              second_coords ? &second.texture_matrix : nullptr);
      for (RenderVertex& v : out) {
        v = project(v.x, v.y, v.z, v.u, v.v, 0);
        chunk.depth = std::max(chunk.depth, v.z);
      }
      break;
    }
    case Object::static_mesh: {
      const Mesh& mesh = object.mesh;
      if (mesh.indices.empty()) break;
      ProfileBlock scope("a3d::Animation::render.create_static_mesh_chunks");
      const Projector project(m, material.map.texture_matrix,
                              second_coords ? &second.texture_matrix : nullptr);
      out.resize(mesh.indices.size());
      float depth = chunk.depth;
      const std::size_t vertices = mesh.vertices.size();
      filled = true;
      for (std::size_t k = 0; k < mesh.indices.size(); ++k) {
        const std::uint16_t i = mesh.indices[k];
        // Indices that do not fit (checked when read) leave the chunk empty.
        if (i >= vertices) {
          filled = false;
          break;
        }
        const Vertex& s = mesh.vertices[i];
        out[k] = project(s.x, s.y, s.z, s.u, s.v, s.color);
        depth = std::max(depth, out[k].z);
      }
      if (filled) chunk.depth = depth;
      break;
    }
    case Object::morph_mesh: {
      const MeshMorph& morph = object.morph;
      if (morph.indices.empty()) break;
      ProfileBlock scope("a3d::Animation::render.create_morph_mesh_chunks");
      MorphFrames frames;
      if (!frames.find(morph)) break;
      const Projector project(m, material.map.texture_matrix,
                              second_coords ? &second.texture_matrix : nullptr);
      out.resize(morph.indices.size());
      float depth = chunk.depth;
      for (std::size_t k = 0; k < morph.indices.size(); ++k) {
        const Vertex s = frames.vertex(morph.indices[k]);
        out[k] = project(s.x, s.y, s.z, s.u, s.v, s.color);
        depth = std::max(depth, out[k].z);
      }
      chunk.depth = depth;
      filled = true;
      break;
    }
    default:
      break;
  }
  if (!filled) out.clear();
  // Wholly in front of the camera's near plane: nothing to draw.
  if (chunk.depth < 0 && current_camera) return;
  ++count;
}

void Animation::get_render_chunks_ut(float time, const Kiln::Matrix4& camera) {
  ProfileBlock block("a3d::Animation::get_render_chunks_ut");
  if (time == chunks_ut_time && camera == chunks_ut_camera) return;
  chunks_ut_camera = camera;
  set_time(time);
  chunks_ut_time = time;
  chunks_ut.reserve(objects.size());
  rebuild(chunks_ut, chunks_ut_time, [&](std::size_t& count) {
    for (const auto& entry : objects) {
      if (!entry || !drawable(*entry)) continue;
      Object& object = *entry;
      RenderChunkUT& chunk = chunk_entry(chunks_ut, count);
      Material& material = object.material;
      chunk.material = &material;
      chunk.alpha = material.alpha * object.visibility;
      chunk.object = &object;
      chunk.world = object.transformation.transformation;
      chunk.texture_matrix0 = &material.map.texture_matrix;
      chunk.texture_matrix1 = &material.second_map.texture_matrix;
      std::vector<RenderVertex>& out = chunk.vertices;
      bool filled = false;
      switch (object.render_kind) {
        case Object::billboard:
          chunk.world = billboard_matrix(object.transformation.base, chunk.world);
          chunk.depth = chunk_depth(object, Vector3f(), time, chunk.world);
          build_billboard_quad(out, object);
          filled = true;
          break;
        case Object::static_mesh: {
          const Mesh& mesh = object.mesh;
          chunk.depth = chunk_depth(object, mesh.centre, time, chunk.world);
          if (mesh.indices.empty() || !indices_fit(mesh.indices, mesh.vertices.size())) break;
          ProfileBlock scope("a3d::Animation::render.create_static_mesh_chunks");
          out.resize(mesh.indices.size());
          for (std::size_t k = 0; k < mesh.indices.size(); ++k)
            object_space_vertex(mesh.vertices[mesh.indices[k]], out[k]);
          filled = true;
          break;
        }
        case Object::morph_mesh: {
          const MeshMorph& morph = object.morph;
          MorphFrames frames;
          const bool found = !morph.indices.empty() && frames.find(morph);
          const bool named = !object.transformation_name.empty() &&
                             named_transformations.count(object.transformation_name);
          const Vector3f point = found && !named ? frames.centre(morph) : Vector3f();
          chunk.depth = chunk_depth(object, point, time, chunk.world);
          if (!found) break;
          ProfileBlock scope("a3d::Animation::render.create_morph_mesh_chunks");
          out.resize(morph.indices.size());
          for (std::size_t k = 0; k < morph.indices.size(); ++k)
            object_space_vertex(frames.vertex(morph.indices[k]), out[k]);
          filled = true;
          break;
        }
        default:
          chunk.depth = chunk_depth(object, Vector3f(), time, chunk.world);
          break;
      }
      if (!filled) out.clear();
      ++count;
    }
  });
}

float Animation::chunk_depth(const Object& object, const Vector3f& point, float time,
                             const Kiln::Matrix4& world) {
  Vector3f q = point;
  auto named = object.transformation_name.empty()
                   ? named_transformations.end()
                   : named_transformations.find(object.transformation_name);
  if (named != named_transformations.end()) {
    const Kiln::Matrix4 pose = named_pose(named->second, time);
    q = {pose.m[3][0], pose.m[3][1], pose.m[3][2]};
  } else {
    Kiln::Matrix4::TransformPoint(q, world);
  }
  Kiln::Matrix4::TransformPoint(q, chunks_ut_camera);
  return static_cast<float>(object.depth_bias) + q.z;
}

void build_billboard_quad(std::vector<RenderVertex>& vertices, const Object& object) {
  const Map& map = object.material.map;
  const std::int32_t k = map.current_frame;
  if (k < 0 || std::size_t(k) >= map.frames.size() || std::size_t(k) >= map.images.size())
    TALVO_THROW(std::out_of_range("invalid vector<T> subscript"));
  const MapFrame& frame = map.frames[std::size_t(k)];
  // A frame whose image did not load is a quad of no size.
  const Kiln::Image* image = map.images[std::size_t(k)].get();
  const float width = image ? static_cast<float>(image->GetWidth()) : 0.0f;
  const float height = image ? static_cast<float>(image->GetHeight()) : 0.0f;
  FloatRect position;
  FloatRect texture{0, 0, 1, 1};
  if (frame.size[0] != 0 || frame.size[1] != 0) {
    const float* uv = frame.uv_rect;
    position.min_x = static_cast<float>(frame.offset[0]) - static_cast<float>(frame.size[0]) * 0.5f;
    position.min_y = static_cast<float>(frame.offset[1]) - static_cast<float>(frame.size[1]) * 0.5f;
    position.max_x = position.min_x + (uv[2] - uv[0]) * width;
    position.max_y = position.min_y + (uv[3] - uv[1]) * height;
    texture = {uv[0], uv[1], uv[2], uv[3]};
  } else {
    position.min_x = -width * 0.5f;
    position.min_y = -height * 0.5f;
    position.max_x = position.min_x + width;
    position.max_y = position.min_y + height;
  }
  fill_quad(position, texture, vertices);
}

void fill_quad(const FloatRect& p, const FloatRect& t, std::vector<RenderVertex>& vertices) {
  vertices.resize(6);
  const auto corner = [](float x, float y, float u, float v) {
    RenderVertex r;
    r.x = x;
    r.y = -y;
    r.z = 0;
    r.rhw = 0;
    r.u = r.u2 = u;
    r.v = r.v2 = v;
    r.color = 0;
    return r;
  };
  vertices[0] = corner(p.min_x, p.min_y, t.min_x, t.min_y);
  vertices[1] = corner(p.max_x, p.min_y, t.max_x, t.min_y);
  vertices[2] = corner(p.min_x, p.max_y, t.min_x, t.max_y);
  vertices[3] = corner(p.max_x, p.max_y, t.max_x, t.max_y);
  vertices[4] = vertices[2];
  vertices[5] = vertices[1];
}

std::uint32_t lerp_packed_color(std::uint32_t a, std::uint32_t b, float f) {
  if (a == b) return a;
  // Also keeps a NaN weight out of the conversions below.
  f = f >= 0 ? std::min(f, 1.0f) : 0.0f;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    const float c = static_cast<float>(ca) + static_cast<float>(cb - ca) * f;
    out |= static_cast<std::uint32_t>(static_cast<int>(c)) << shift;
  }
  return out;
}

}  // namespace talvo::kiln::a3d
