#pragma once
// Small animations built in code for the posing, chunk, drawing and query
// tests: textured quads, key tracks, clamped controllers, cameras, and the
// round trip through the fixture writer and the reader.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "A3dFixtureWriter.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/Registry.h"
#include "talvo/io/Stream.h"

namespace a3d_scene {

using namespace talvo::kiln::a3d;
using talvo::RefPtr;
using VectorKeys = talvo::g::LinearInterpolator<talvo::g::LinearKey<Vector3f>>;
using FloatKeys = talvo::g::LinearInterpolator<talvo::g::LinearKey<float>>;

// A texture whose pixel (x, y) is pixel(x, y).
inline std::shared_ptr<Kiln::MemoryImage> texture(
    int width, int height, const std::function<std::uint32_t(int, int)>& pixel) {
  auto image = std::make_shared<Kiln::MemoryImage>();
  std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bits[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
  image->SetBits(bits.data(), width, height);
  return image;
}

inline std::shared_ptr<Kiln::MemoryImage> texture(int width, int height, std::uint32_t pixel) {
  return texture(width, height, [pixel](int, int) { return pixel; });
}

// Makes a controller span no time and clamp, so it neither lengthens nor
// loops the animation.
inline void still(talvo::g::Controller& c) {
  c.min_time = 0;
  c.max_time = 0;
  c.loop_mode = talvo::g::Controller::clamp;
}

// A still, opaque, white static mesh: the quad from (x0, y0) to (x1, y1) in
// model space (y up) at depth z, the texture's top left at (x0, y1).
inline std::shared_ptr<Object> quad(const std::string& name, float x0, float y0, float x1, float y1,
                                    float z = 0) {
  auto o = std::make_shared<Object>();
  o->name = name;
  o->render_kind = Object::static_mesh;
  o->mesh.vertices = {
      {x0, y1, z, 0, 0, 0}, {x1, y1, z, 1, 0, 0}, {x0, y0, z, 0, 1, 0}, {x1, y0, z, 1, 1, 0}};
  o->mesh.indices = {0, 1, 2, 3, 2, 1};
  o->mesh.centre = {(x0 + x1) / 2, (y0 + y1) / 2, z};
  o->material.alpha = 1;
  o->material.diffuse_color = Kiln::Color(255, 255, 255);
  o->material.map.file_name = name + ".png";
  still(o->transformation);
  return o;
}

// A quad whose projected top-left vertex lands on pixel (x, y) of the
// animation (its model corner is half a pixel off, y up), at depth z.
inline std::shared_ptr<Object> pixel_quad(const std::string& name, float x, float y, float size,
                                          float z, const std::shared_ptr<Kiln::Image>& tex) {
  auto o = quad(name, x + 0.5f, -(y + 0.5f) - size, x + 0.5f + size, -(y + 0.5f), z);
  o->material.map.texture = tex;
  return o;
}

// Keys of (time, value) pairs.
template <class Interp>
RefPtr<Interp> keys(std::initializer_list<std::pair<float, typename Interp::value_type>> list) {
  RefPtr<Interp> interp(new Interp());
  for (const auto& [time, value] : list) interp->add_key({value, time});
  return interp;
}

// A controller of the class spanning [lo, hi] with the loop mode.
template <class C>
RefPtr<C> controller(float lo, float hi, std::int32_t loop = talvo::g::Controller::clamp) {
  RefPtr<C> c(new C());
  c->min_time = lo;
  c->max_time = hi;
  c->loop_mode = loop;
  return c;
}

// Moves an object along position keys over [lo, hi], clamped.
inline void move(Object& o, std::initializer_list<std::pair<float, Vector3f>> list, float lo,
                 float hi) {
  o.transformation.position = keys<VectorKeys>(list);
  o.transformation.min_time = lo;
  o.transformation.max_time = hi;
  o.transformation.loop_mode = talvo::g::Controller::clamp;
}

// A still orthographic camera at eye looking along -y (up +z), with the
// viewport (0, 0, width, height).
inline std::shared_ptr<Camera> ortho_camera(const Vector3f& eye, float width, float height) {
  auto c = std::make_shared<Camera>();
  c->orthographic = true;
  c->near = 1;
  c->far = 1000;
  c->viewport[2] = width;
  c->viewport[3] = height;
  c->transformation.default_position = eye;
  still(c->transformation);
  return c;
}

// The animation written by the fixture writer and read back; textures are
// not part of the file and are set again by the caller.
inline std::unique_ptr<Animation> round_trip(const Animation& a) {
  const std::string bytes = a3d_fixture::write_a3d(a);
  std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
  talvo::io::IStream s(&buffer, nullptr);
  s.clear();
  s.exceptions(talvo::io::Stream::badbit);
  s.read_header();
  auto out = std::make_unique<Animation>();
  out->read(s);
  EXPECT_TRUE(static_cast<bool>(s)) << "the fixture reads back";
  return out;
}

}  // namespace a3d_scene
