#pragma once

// The controlled parts of a 3-D animation: objects with their meshes,
// morphs, materials and texture maps, the cameras and the fog.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "framework/graphics/Matrix4.h"
#include "studio/a3d/Controller.h"
#include "studio/a3d/Controllers.h"
#include "studio/a3d/Interpolator.h"
#include "studio/a3d/Values.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln::a3d {

using Vector3f = math::Vector3<float>;

// A colour channel of a float colour: c * 255 rounded, within 0..255.
int color_channel(float c);
// The colour of r, g and b, opaque.
Kiln::Color opaque_color(const RgbaF& c);

struct Vertex {
  float x = 0;
  float y = 0;
  float z = 0;
  float u = 0;
  float v = 0;
  std::uint32_t color = 0;

  friend bool operator==(const Vertex&, const Vertex&) = default;
};

class AnimationLoaderBase;

// Bodies of the animation files are read with read(stream); an index at or
// past the vertex count fails the stream.

class Mesh {
 public:
  virtual ~Mesh() = default;

  void read(io::IStream& s);

  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;  // three per triangle
  Vector3f centre;
};

class MeshMorph : public g::ControlledObj {
 public:
  void set_morph_time(float t) { morph_time = t; }

  // A body of version 0 or below leaves the morph empty.
  void read(io::IStream& s);

  std::vector<std::vector<Vertex>> frames;
  g::LinearInterpolator<g::LinearKey<std::int32_t>> keys;  // morph time to frame
  std::vector<std::uint16_t> indices;
  std::vector<Vector3f> centres;  // one per frame
  float morph_time = 0;
};

struct MapFrame {
  std::string name;
  float uv_rect[4] = {0, 0, 0, 0};  // u0, v0, u1, v1
  std::int32_t offset[2] = {0, 0};  // x, y
  std::int32_t size[2] = {0, 0};    // width, height

  friend bool operator==(const MapFrame&, const MapFrame&) = default;
};

class Map : public g::ControlledObj {
 public:
  Map();

  void add_frame(const std::string& name);
  void clear_frames() { frames.clear(); }

  void read(io::IStream& s);
  // Loads the texture (a video beside it, the frames' images or the file)
  // from the folder, which is empty or ends in "/". A file left out is
  // named as the owner's ("the 3-D animation \"...\"") when one is given.
  void load_textures(AnimationLoaderBase& loader, const std::string& folder, int report_mode,
                     const std::string& owner = {});

  // Gives a map whose texture is a video one video controller (replacing
  // an earlier one) spanning the video, looping when asked.
  void setup_video(bool loop);

  std::string file_name;
  std::string video_name;
  std::vector<MapFrame> frames;
  std::vector<std::shared_ptr<Kiln::Image>> images;  // one per frame
  std::shared_ptr<Kiln::Image> texture;              // the image drawn
  std::string folder;
  std::int32_t current_frame = 0;
  std::uint8_t wrap_v = 1;
  std::uint8_t wrap_u = 1;
  std::uint8_t second = 0;
  Kiln::Matrix4 texture_matrix = Kiln::Matrix4::Identity();
};

class Material : public g::ControlledObj {
 public:
  Material();

  // Its own controllers, then both maps.
  void update(float time) override;

  void read(io::IStream& s);
  void load_textures(AnimationLoaderBase& loader, const std::string& folder, int report_mode,
                     const std::string& owner = {});

  void set_alpha(float a) { alpha = a; }
  void set_diffuse_color(RgbaF c) { diffuse_color = opaque_color(c); }

  float alpha = 0;
  Kiln::Color diffuse_color;
  bool no_culling = false;
  std::int32_t draw_mode = 0;
  Map map;
  Map second_map;
};

class Object : public g::ControlledObj {
 public:
  enum RenderKind : std::int32_t { static_mesh = 0, morph_mesh = 1, billboard = 2, nothing = 3 };

  void set_name(const std::string& n) { name = n; }
  void set_render_kind(std::int32_t kind) { render_kind = kind; }

  // Resets the object to its defaults, then reads its body; bodies of the
  // older versions are converted to the current model.
  void read(io::IStream& s);

  float visibility = 1;
  g::TransformationController transformation;
  Material material;
  Mesh mesh;
  MeshMorph morph;
  std::int32_t depth_bias = 0;
  std::string transformation_name;
  std::string name;
  std::int32_t render_kind = nothing;
};

class Fog : public g::ControlledObj {
 public:
  void set_density(float d) { density = d; }
  void set_color(RgbaF c) { color = opaque_color(c); }
  void set_enabled(bool on) { enabled = on; }

  // The fog body of an animation file.
  void read(io::IStream& s);

  float density = 0;
  Kiln::Color color;
  bool enabled = false;
};

class Camera : public g::ControlledObj {
 public:
  static constexpr std::int8_t version = 1;

  void save(io::OStream& s) const override;
  void load(io::IStream& s) override;
  // Its controllers, then the view, projection and combined matrices of
  // the pose at the time.
  void update(float time) override;

  // Also sets fov2 to 0.67 of it.
  void set_fov(float value);

  g::TransformationController transformation;
  Kiln::Matrix4 combined;
  Kiln::Matrix4 view;
  Kiln::Matrix4 projection;
  float viewport[4] = {0, 0, 0, 0};  // x0, y0, x1, y1
  float fov = 0;
  float fov2 = 0;
  float near = 0;
  float far = 0;
  bool orthographic = false;
};

// The linear controllers of the parts.
using MaterialColorController =
    g::MethodLinearController<Material, RgbaF, &Material::set_diffuse_color>;
using FogColorController = g::MethodLinearController<Fog, RgbaF, &Fog::set_color>;
using MorphTimeController = g::MethodLinearController<MeshMorph, float, &MeshMorph::set_morph_time>;
using MaterialAlphaController = g::MethodLinearController<Material, float, &Material::set_alpha>;
using FogDensityController = g::MethodLinearController<Fog, float, &Fog::set_density>;
using CameraFovController = g::MethodLinearController<Camera, float, &Camera::set_fov>;

}  // namespace talvo::kiln::a3d
