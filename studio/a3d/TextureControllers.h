#pragma once

// Controllers of texture maps: frames of a texture animation, texture
// coordinate transforms and video textures kept in time.

#include <memory>

#include "framework/graphics/Matrix4.h"
#include "studio/a3d/Controller.h"
#include "studio/a3d/Interpolator.h"
#include "studio/a3d/TextureAnimation.h"

namespace talvo::kiln::a3d {

class Map;

class TextureAnimationController : public g::Controller {
 public:
  TextureAnimationController() = default;
  // Shares the texture animation.
  TextureAnimationController(const TextureAnimationController&) = default;

  // Steps the target map to the animation's frame; nothing without one.
  void apply(float time) override;
  void save(io::OStream& s) const override;
  void load(io::IStream& s) override;

  std::shared_ptr<TextureAnimation> animation;
};

// Offsets, scales and angle of texture coordinates about the texture
// centre, from keys or defaults.
template <class Interp, bool AllCount>
class BasicTextureTransformationController : public g::Controller {
 public:
  BasicTextureTransformationController() = default;
  BasicTextureTransformationController(const BasicTextureTransformationController&) = default;

  void apply(float time) override;
  void save(io::OStream& s) const override;
  void load(io::IStream& s) override;

  // The texture matrix at a local time.
  Kiln::Matrix4 matrix_at(float t) const;

  Interp offset_u;
  Interp offset_v;
  Interp scale_u;
  Interp scale_v;
  Interp angle;
  float default_offset_u = 0;
  float default_offset_v = 0;
  float default_scale_u = 1;
  float default_scale_v = 1;
  float default_angle = 0;
  float key_begin = 0;
  float key_end = 1;
  Kiln::Matrix4 texture_matrix = Kiln::Matrix4::Identity();
};

class TextureTransformationController
    : public BasicTextureTransformationController<g::LinearInterpolator<g::LinearKey<float>>,
                                                  false> {};
class DiscreteTextureTransformationController
    : public BasicTextureTransformationController<g::DiscreteInterpolator<g::DiscreteKey<float>>,
                                                  true> {};

// Keeps a video texture at the animation's time; applies while disabled.
class MapVideoTextureController : public g::Controller {
 public:
  void apply(float time) override;
};

extern template class BasicTextureTransformationController<
    g::LinearInterpolator<g::LinearKey<float>>, false>;
extern template class BasicTextureTransformationController<
    g::DiscreteInterpolator<g::DiscreteKey<float>>, true>;

}  // namespace talvo::kiln::a3d
