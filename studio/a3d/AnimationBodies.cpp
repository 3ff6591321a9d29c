/*
 * Reads the body of one animation object from a stream: Object::read takes mesh, morph, material
 * and transformation in that fixed order, and Material::read passes on to Map::read for newer
 * versions. Each body starts with its own version number, which decides which fields follow and
 * which take defaults. The read methods return nothing; a failure stays in the stream's state, so
 * callers test the stream before going on. Objects flagged as legacy sprites are finally rebuilt
 * as billboards whose map frames carry size, offset and uv rectangle.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/StreamRead.h"
#include "studio/a3d/TextureControllers.h"

namespace talvo::kiln::a3d {
namespace {

constexpr std::uint32_t vertex_record_size = 28;

// A vertex vector: count (with the escape), then word, x, y, z, u, v, colour.
bool read_vertices(io::IStream& s, std::vector<Vertex>& vertices) {
  vertices.clear();
  std::uint32_t count = 0;
  if (!a3d_io::read_vector_count(s, count, vertex_record_size)) return false;
  vertices.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    struct Record {
      std::uint32_t unused;
      float x, y, z, u, v;
      std::uint32_t color;
    } r;
    // The record is filled from raw bytes, so it must have no padding: 4 for the unused word, 5 x
    // 4 for the floats and 4 for the colour make 28.
    static_assert(sizeof(Record) == vertex_record_size);
    if (!s.read_bytes(&r, sizeof r)) return false;
    vertices.push_back(Vertex{r.x, r.y, r.z, r.u, r.v, r.color});
  }
  return true;
}

// 16-bit indices, or 32-bit ones cut to their low 16 bits.
bool read_indices(io::IStream& s, std::vector<std::uint16_t>& indices, bool wide) {
  indices.clear();
  std::uint32_t count = 0;
  if (!a3d_io::read_vector_count(s, count, wide ? 4 : 2)) return false;
  indices.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (wide) {
      std::uint32_t v = 0;
      if (!s.read_uint32(v)) return false;
      // The cut comes before check_indices, so a stored 65537 is checked and kept as 1.
      indices.push_back(static_cast<std::uint16_t>(v & 0xFFFF));
    } else {
      std::uint16_t v = 0;
      if (!s.read_value(v)) return false;
      indices.push_back(v);
    }
  }
  return true;
}

bool read_point(io::IStream& s, Vector3f& p) {
  float f[3];
  if (!s.read_bytes(f, sizeof f)) return false;
  p = {f[0], f[1], f[2]};
  return true;
}

// The midpoint of the vertices' bounding box; nothing without vertices.
void bounding_centre(const std::vector<Vertex>& vertices, Vector3f& centre) {
  if (vertices.empty()) return;
  Vector3f lo(vertices[0].x, vertices[0].y, vertices[0].z), hi = lo;
  for (const Vertex& v : vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
}

// Fails the stream when an index reaches past the vertices.
bool check_indices(io::IStream& s, const std::vector<std::uint16_t>& indices,
                   std::size_t vertices) {
  // An empty index list passes even without vertices, while a single index fails when there are
  // none.
  for (std::uint16_t i : indices) {
    if (i >= vertices) {
      s.fail_();
      return false;
    }
  }
  return true;
}

bool read_strings_vector(io::IStream& s, std::vector<std::string>& names) {
  names.clear();
  std::uint32_t count = 0;
  if (!a3d_io::read_vector_count(s, count, 4)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name;
    if (!a3d_io::read_file_name(s, name)) return false;
    names.push_back(std::move(name));
  }
  return true;
}

// A float converted to int, saturating (NaN gives 0).
std::int32_t to_int(float v) {
  if (!(v == v)) return 0;
  // Casting a float outside the int range is undefined, so both ends are caught first. 2147483520
  // is the largest float below 2^31. Values in between are cut towards zero: 2.7 gives 2 and -2.7
  // gives -2.
  if (v >= 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Returns the first entry in list order that is a T or derives from it, or null. The list keeps
// ownership, so the pointer is good only while the entry stays attached.
template <class T>
T* first_controller(const g::ControllerList& list) {
  for (const auto& entry : list)
    if (auto* c = dynamic_cast<T*>(entry.get())) return c;
  return nullptr;
}

// Turns a legacy sprite (a quad placed per frame by the legacy controller's
// keys) into a billboard whose map frames carry the placement.
void convert_legacy_sprite(Object& object, const g::DiscreteTransformationController& legacy) {
  object.render_kind = Object::billboard;
  Map& map = object.material.map;

  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  const auto& vertices = object.mesh.vertices;
  if (!vertices.empty()) {
    min_x = max_x = vertices[0].x;
    min_y = max_y = vertices[0].y;
    for (const Vertex& v : vertices) {
      min_x = std::min(min_x, v.x);
      max_x = std::max(max_x, v.x);
      min_y = std::min(min_y, v.y);
      max_y = std::max(max_y, v.y);
    }
  }
  const float w = max_x - min_x, h = max_y - min_y;

  TextureAnimationController* animation =
      first_controller<TextureAnimationController>(map.controllers);
  DiscreteTextureTransformationController* uv =
      first_controller<DiscreteTextureTransformationController>(map.controllers);
  std::shared_ptr<TextureSwitcher> switcher =
      animation ? std::dynamic_pointer_cast<TextureSwitcher>(animation->animation) : nullptr;

  const Vector3f S = object.transformation.default_scale;
  const float tx = object.transformation.base.m[3][0];
  const float ty = object.transformation.base.m[3][1];
  // A zero y scale gives a sign of 0, which makes each vertical offset below 0.
  const float sign = S.y > 0 ? 1.0f : (S.y < 0 ? -1.0f : 0.0f);

  std::vector<MapFrame> frames;
  std::vector<float> times;
  // Each position key yields one frame. Without a position controller no frames are made, and the
  // map ends with an empty frame list and a switcher count of 0.
  if (legacy.position) {
    const auto& positions = legacy.position->keys;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const Vector3f p = positions[i].value;
      const float t = positions[i].time;
      // A missing scale key takes the legacy controller's default scale.
      const Vector3f s = legacy.scale && i < legacy.scale->keys.size() ? legacy.scale->keys[i].value
                                                                       : legacy.default_scale;
      MapFrame frame;
      // Adding 0.5 before the cut rounds positive sizes: a width of 64 scaled by 0.5 gives 32.5,
      // so 32, and a half width of 16. With tx 100, min_x -32 and p.x 10, the x offset is -(132 -
      // 16 - 10 + 0.5) = -106.5, stored as -106.
      frame.size[0] = to_int(s.x * w + 0.5f);
      frame.size[1] = to_int(s.y * h + 0.5f);
      const std::int32_t half_w = frame.size[0] / 2, half_h = frame.size[1] / 2;
      // Negated before the conversion: a saturated offset has no negation.
      frame.offset[0] = to_int(-((tx - min_x) - static_cast<float>(half_w) - p.x + 0.5f));
      frame.offset[1] = to_int(((ty - min_y) - static_cast<float>(half_h) - p.y) * sign + 0.5f);
      const std::int32_t q = switcher ? switcher->frame_at(t) : 0;
      // The name comes from the old frame list, which is why map.frames is replaced only after
      // this loop. An index outside that list falls back to the map's own file.
      if (animation && q >= 0 && static_cast<std::size_t>(q) < map.frames.size()) {
        frame.name = map.frames[static_cast<std::size_t>(q)].name;
      } else {
        frame.name = map.file_name;
      }
      Kiln::Matrix4 m = Kiln::Matrix4::Identity();
      if (uv) m = uv->matrix_at(uv->local_time(t));
      // The uv rectangle is spanned by the images of the corners (0, 0) and (1, 1), so without a
      // uv controller it is the full 0, 0, 1, 1.
      Vector3f a(0, 0, 1), b(1, 1, 1);
      Kiln::Matrix4::TransformPoint(a, m);
      Kiln::Matrix4::TransformPoint(b, m);
      frame.uv_rect[0] = a.x;
      frame.uv_rect[1] = a.y;
      frame.uv_rect[2] = b.x;
      frame.uv_rect[3] = b.y;
      frames.push_back(std::move(frame));
      times.push_back(t);
    }
  }

  object.transformation.default_scale = {S.x, S.y, std::fabs(S.y)};
  if (!animation) {
    RefPtr<g::Controller> made(new TextureAnimationController());
    // The raw pointer is used below after this RefPtr is gone; attaching the controller to the map
    // keeps it alive.
    animation = static_cast<TextureAnimationController*>(made.get());
    map.attach(made);
  }
  if (!switcher) {
    switcher = std::make_shared<TextureSwitcher>();
    animation->animation = switcher;
  }
  // The animation takes over the legacy loop mode and time span, so the frames run on the timing
  // of the keys they were made from.
  animation->loop_mode = legacy.loop_mode;
  animation->min_time = legacy.min_time;
  animation->max_time = legacy.max_time;
  // The old keys index the old frame list. Key i now selects new frame i: positions at times 0,
  // 0.5 and 1 give frames 0, 1 and 2.
  switcher->clear_keys();
  for (std::size_t i = 0; i < times.size(); ++i)
    switcher->add_key(times[i], static_cast<std::int32_t>(i));
  switcher->count = static_cast<std::int32_t>(frames.size());
  map.frames = std::move(frames);
  // Its effect is already in each frame's uv rectangle; left attached, it would be applied a
  // second time.
  if (uv) map.detach(uv);
  // A quaternion holds half the angle, so pi/4 here makes a quarter turn about x, with about
  // 0.7071 in the first and last components.
  const float quarter = 0.7853981852531433f;
  object.transformation.default_rotation = {std::sin(quarter), 0, 0, std::cos(quarter)};
}

}  // namespace

// The geometry is replaced only after both lists are read and checked, so a failure up to then
// leaves the old indices and vertices. Versions below 2 store 32-bit indices, and version 0 has no
// centre, which is computed instead.
void Mesh::read(io::IStream& s) {
  std::uint32_t version = 0;
  if (!s.read_uint32(version)) return;
  // Indices are kept only once they are known to fit the vertices.
  std::vector<std::uint16_t> read_index;
  std::vector<Vertex> read_vertex;
  if (!read_indices(s, read_index, version < 2)) return;
  if (!read_vertices(s, read_vertex)) return;
  if (!check_indices(s, read_index, read_vertex.size())) return;
  indices = std::move(read_index);
  vertices = std::move(read_vertex);
  if (version >= 1) {
    read_point(s, centre);
  } else {
    bounding_centre(vertices, centre);
  }
}

void MeshMorph::read(io::IStream& s) {
  std::int32_t version = 0;
  // A version of 0 or less means the body ends here. The stream is not failed, so Object::read
  // goes on with the material, and the morph keeps what it held.
  if (!s.read_value(version) || version <= 0) return;
  frames.clear();
  std::uint32_t count = 0;
  if (!a3d_io::read_vector_count(s, count, 4)) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::vector<Vertex> frame;
    if (!read_vertices(s, frame)) return;
    frames.push_back(std::move(frame));
  }
  keys.load(s);
  if (!s) return;
  std::vector<std::uint16_t> read_index;
  if (!read_indices(s, read_index, version < 3)) return;
  // One index list serves every frame, so it must fit the smallest: with frames of 120 and 96
  // vertices, index 96 fails. Without frames the limit is 0 and only an empty list passes.
  std::size_t fewest = frames.empty() ? 0 : std::numeric_limits<std::size_t>::max();
  for (const auto& frame : frames) fewest = std::min(fewest, frame.size());
  if (!check_indices(s, read_index, fewest)) return;
  indices = std::move(read_index);
  centres.clear();
  if (version >= 2) {
    if (!a3d_io::read_vector_count(s, count, 12)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
      Vector3f p;
      if (!read_point(s, p)) return;
      centres.push_back(p);
    }
  } else {
    for (const auto& frame : frames) {
      Vector3f c;
      bounding_centre(frame, c);
      centres.push_back(c);
    }
  }
  g::ControlledObj::load(s);
}

void Map::read(io::IStream& s) {
  std::uint32_t version = 0;
  if (!s.read_uint32(version)) return;
  if (!a3d_io::read_file_name(s, file_name)) return;
  frames.clear();
  if (version >= 2) {
    std::uint32_t count = 0;
    // 40 is the least a frame takes: 4 bytes of version, 4 for an empty name, 16 for the uv
    // rectangle, 8 for the size and 8 for the offset.
    if (!a3d_io::read_vector_count(s, count, 40)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t frame_version = 0;
      MapFrame frame;
      if (!s.read_uint32(frame_version) || !a3d_io::read_file_name(s, frame.name)) return;
      if (!s.read_bytes(frame.uv_rect, sizeof frame.uv_rect) ||
          !s.read_bytes(frame.size, sizeof frame.size) ||
          !s.read_bytes(frame.offset, sizeof frame.offset))
        return;
      // These 16 bytes are not used but must be consumed, or the next frame would be read from the
      // wrong place.
      if (frame_version == 1) {
        char skipped[16];
        if (!s.read_bytes(skipped, sizeof skipped)) return;
      }
      frames.push_back(std::move(frame));
    }
  } else {
    std::vector<std::string> names;
    if (!read_strings_vector(s, names)) return;
    for (const std::string& name : names) add_frame(name);
  }
  if (version >= 1) {
    if (!s.read_value(wrap_u) || !s.read_value(wrap_v)) return;
  } else {
    wrap_u = wrap_v = 1;
  }
  g::ControlledObj::load(s);
}

// Up to version 5 the material body itself holds the map's file name, frame names and texture
// controllers; from version 6 two complete map bodies follow at the end. Versions 0 and 1 have no
// frame list and leave the map's frames alone, relying on Object::read having reset the object.
void Material::read(io::IStream& s) {
  std::uint32_t version = 0;
  if (!s.read_uint32(version)) return;
  if (version <= 5 && !a3d_io::read_file_name(s, map.file_name)) return;
  if (!s.read_value(alpha)) return;
  draw_mode = 0;
  if (version >= 1) {
    if (!s.read_value(draw_mode)) return;
    // Only versions 1 and 2 are limited to modes 0 to 2, so a stored 5 becomes 0 there but is kept
    // from version 3 on.
    if (version <= 2 && (draw_mode < 0 || draw_mode > 2)) draw_mode = 0;
  }
  if (version >= 2 && version <= 5) {
    std::vector<std::string> names;
    if (!read_strings_vector(s, names)) return;
    map.clear_frames();
    for (const std::string& name : names) map.add_frame(name);
  }
  g::ControlledObj::load(s);
  if (!s) return;
  if (version >= 4) {
    std::uint32_t unused = 0;
    std::int32_t rgb[3] = {0, 0, 0};
    if (!s.read_uint32(unused) || !s.read_bytes(rgb, sizeof rgb)) return;
    diffuse_color = Kiln::Color(rgb[0], rgb[1], rgb[2], 255);
  } else {
    diffuse_color = Kiln::Color(255, 255, 255, 255);
  }
  if (version >= 5) {
    std::uint8_t flag = 0;
    if (!s.read_value(flag)) return;
    no_culling = flag != 0;
  } else {
    no_culling = true;
  }
  // Texture controllers were loaded into the material's list and move to the map, where
  // convert_legacy_sprite looks for them.
  if (version <= 5) {
    for (auto it = controllers.begin(); it != controllers.end();) {
      g::Controller* c = it->get();
      if (dynamic_cast<TextureTransformationController*>(c) ||
          dynamic_cast<TextureAnimationController*>(c) ||
          dynamic_cast<DiscreteTextureTransformationController*>(c)) {
        // Attaching before erasing keeps the controller referenced throughout. Erase returns the
        // next entry, so the iterator advances only in the other branch.
        map.attach(*it);
        it = controllers.erase(it);
      } else {
        ++it;
      }
    }
    return;
  }
  map.read(s);
  if (!s) return;
  second_map.read(s);
}

// Starting from a fresh object gives fields that an older version lacks their defaults, and keeps
// nothing of an earlier read even when this one fails part way.
void Object::read(io::IStream& s) {
  *this = Object();
  std::uint32_t version = 0;
  if (!s.read_uint32(version)) return;
  mesh.read(s);
  if (!s) return;
  morph.read(s);
  if (!s) return;
  material.read(s);
  if (!s) return;
  transformation.load(s);
  if (!s) return;

  g::DiscreteTransformationController legacy;
  bool legacy_sprite = false;
  // The legacy controller is stored whether or not the flag behind it is set, so it must be loaded
  // to reach the following fields.
  if (version >= 1 && version <= 6) {
    legacy.load(s);
    std::uint8_t flag = 0;
    if (!s || !s.read_value(flag)) return;
    legacy_sprite = flag != 0;
  }
  if (version >= 2 && version <= 5) {
    if (auto* visibility = a3d_io::read_owned_object<VisibilityController>(s))
      attach(RefPtr<g::Controller>(visibility));
    if (!s) return;
  }
  if (version >= 3) {
    if (!s.read_value(depth_bias) || !s.read_string(transformation_name)) return;
  }
  if (version >= 4 && !s.read_string(name)) return;
  if (version >= 5) {
    if (!s.read_value(render_kind)) return;
  } else {
    // Before version 5 the kind is derived from the geometry: mesh indices win over morph indices,
    // and an object with neither draws nothing.
    render_kind =
        !mesh.indices.empty() ? static_mesh : (!morph.indices.empty() ? morph_mesh : nothing);
  }
  if (version >= 6) {
    if (!s.read_value(visibility)) return;
    g::ControlledObj::load(s);
    if (!s) return;
  } else {
    visibility = 1;
  }
  // This comes last because the conversion needs the mesh, map and transformation already read,
  // and sets a render kind that the reads above would otherwise overwrite.
  if (version <= 6 && legacy_sprite) {
    // The conversion drops map controllers the stream still knows.
    for (const RefPtr<g::Controller>& c : material.map.controllers) a3d_io::ReadKeeper::keep(s, c);
    convert_legacy_sprite(*this, legacy);
  }
}

}  // namespace talvo::kiln::a3d
