/*
 * Implements the parts an animation is put together from: colour conversion, texture maps and
 * materials, fog, and the camera. Updating runs from the outside in: an object applies its own
 * controllers for the time first and then brings up to date what depends on them, such as a
 * material's maps or a camera's matrices. The stream readers return early when a leading part
 * cannot be read and otherwise leave a field as it was if its value is missing.
 */
#include "studio/a3d/AnimationParts.h"

#include <cmath>

#include "framework/graphics/Image.h"
#include "framework/graphics/video/VideoImage.h"
#include "studio/a3d/MatrixBuilders.h"
#include "studio/a3d/TextureControllers.h"

namespace talvo::kiln::a3d {

int color_channel(float c) {
  // Adding 0.5 makes the cast round to nearest: 0.5 becomes 128.0 and gives 128. The limits are
  // tested before the cast, since converting a float outside the range of int is undefined.
  const float v = c * 255.0f + 0.5f;
  // Out-of-range and NaN channels stay within the byte.
  if (!(v >= 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<int>(v);
}

Kiln::Color opaque_color(const RgbaF& c) {
  return Kiln::Color(color_channel(c.r), color_channel(c.g), color_channel(c.b), 255);
}

Map::Map() = default;

void Map::add_frame(const std::string& name) {
  MapFrame frame;
  frame.name = name;
  frames.push_back(std::move(frame));
}

void Map::setup_video(bool loop) {
  // The cast gives null for a picture and for an empty texture alike, and the map then keeps its
  // controllers.
  auto* video = dynamic_cast<Kiln::VideoImage*>(texture.get());
  if (!video) return;
  // A controller from an earlier video is removed first, so the map does not end up with two. The
  // loop stops right after detach and so never walks on over a list that was just changed.
  for (const RefPtr<g::Controller>& entry : controllers) {
    if (dynamic_cast<MapVideoTextureController*>(entry.get())) {
      detach(entry.get());
      break;
    }
  }
  RefPtr<g::Controller> controller(new MapVideoTextureController());
  controller->set_min_time(0);
  // The controller runs from 0 to the length of the video, then starts over or holds its end,
  // depending on loop.
  controller->set_max_time(video->GetDuration());
  controller->set_loop_mode(loop ? g::Controller::repeat : g::Controller::clamp);
  attach(controller);
}

// The mark makes Map::load_textures open a video for this map in alpha mode.
Material::Material() { second_map.second = 1; }

void Material::update(float time) {
  g::ControlledObj::update(time);
  map.update(time);
  second_map.update(time);
}

void Fog::read(io::IStream& s) {
  std::uint32_t version = 0;
  if (!s.read_uint32(version)) return;
  g::ControlledObj::load(s);
  std::uint8_t on = 0;
  if (s.read_value(on)) enabled = on != 0;
  s.read_value(density);
  std::uint32_t packed = 0;
  if (s.read_uint32(packed)) color = Kiln::Color(packed);
}

void Camera::set_fov(float value) {
  fov = value;
  // The product is formed in double and narrowed once. fov2 follows fov only through this setter;
  // load reads the two independently.
  fov2 = static_cast<float>(value * static_cast<double>(0.67f));
}

void Camera::save(io::OStream& s) const {
  // The order of the writes is the file format, and load reads the same sequence back. A new field
  // belongs at the end, behind a higher version.
  s.write_value(version);
  g::ControlledObj::save(s);
  transformation.save(s);
  s.write_bytes(viewport, sizeof viewport);
  for (float v : {fov, fov2, near, far}) s.write_value(v);
  s.write_value(static_cast<std::uint8_t>(orthographic));
}

void Camera::load(io::IStream& s) {
  std::int8_t cv = 0;
  if (!s.read_value(cv)) return;
  g::ControlledObj::load(s);
  if (!s) return;
  transformation.load(s);
  if (!s) return;
  // The four values go through a local array, so a stream that ends inside them leaves the
  // viewport whole.
  float box[4];
  if (s.read_bytes(box, sizeof box)) std::copy(box, box + 4, viewport);
  for (float* v : {&fov, &fov2, &near, &far}) s.read_value(*v);
  // A stream of version 0 ends before this flag, and orthographic then keeps its value.
  if (cv >= 1) {
    std::uint8_t flag = 0;
    if (s.read_value(flag)) orthographic = flag != 0;
  }
}

void Camera::update(float time) {
  g::ControlledObj::update(time);
  transformation.apply(time);
  const Kiln::Matrix4& m = transformation.transformation;
  // The camera at rest looks along -y with +z up. All three are transformed as points, so the
  // moved eye is subtracted from up to turn it back into a direction.
  Vector3f eye(0, 0, 0), target(0, -1, 0), up(0, 0, 1);
  Kiln::Matrix4::TransformPoint(eye, m);
  Kiln::Matrix4::TransformPoint(target, m);
  Kiln::Matrix4::TransformPoint(up, m);
  up = {up.x - eye.x, up.y - eye.y, up.z - eye.z};
  view = matrix_look_at(eye, target, up);
  const float w = viewport[2] - viewport[0];
  const float h = viewport[3] - viewport[1];
  projection =
      orthographic ? matrix_ortho(near, far, w, h) : matrix_perspective_fov(near, far, fov, w / h);
  // Points multiply from the left, so the order is view, projection, viewport, which leads from
  // model space to pixels.
  combined = Kiln::Matrix4::Identity();
  combined *= view;
  combined *= projection;
  combined *= matrix_viewport(viewport[0], viewport[1], w, h, 0, 1);
}

}  // namespace talvo::kiln::a3d
