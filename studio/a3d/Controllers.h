#pragma once

// The controllers that pose animation objects and drive scalar, colour and
// visibility values. Interpolators are shared between controllers through
// handles and stored as shared references.

#include <cstdint>
#include <limits>

#include "framework/graphics/Matrix4.h"
#include "studio/a3d/Controller.h"
#include "studio/a3d/Interpolator.h"
#include "talvo/RefPtr.h"

namespace talvo::kiln::a3d {
class Object;
}

namespace talvo::g {

// The rotation (upper 3 x 3) of a unit quaternion, rows as for row vectors.
Kiln::Matrix4 rotation_matrix(const Quaternionf& q);

namespace detail {
// Shared reference I/O and the key span of the controllers.
template <class I>
void write_interpolator(io::OStream& s, const RefPtr<I>& handle);
template <class I>
void read_interpolator(io::IStream& s, RefPtr<I>& handle);
}  // namespace detail

// The pose of an animation object over time (position, rotation and scale
// keys, or the defaults), relative to a base matrix.
template <class PositionInterp, class RotationInterp, bool Discrete>
class BasicTransformationController : public Controller {
 public:
  BasicTransformationController() = default;
  // Shares the interpolators and copies the rest.
  BasicTransformationController(const BasicTransformationController& other);
  BasicTransformationController& operator=(const BasicTransformationController&) = default;

  void apply(float time) override;

  void set_default_position(const Vector3f& p) { default_position = p; }
  void set_default_rotation(const Quaternionf& r) { default_rotation = r; }
  void set_default_scale(const Vector3f& s) { default_scale = s; }
  // Replaces the base and recomputes its inverse.
  void set_base(const Kiln::Matrix4& m);

  // The transformation at a local time t (no loop mapping, no store).
  Kiln::Matrix4 transformation_at_local(float t) const;

  RefPtr<PositionInterp> position;
  RefPtr<RotationInterp> rotation;
  RefPtr<PositionInterp> scale;
  Vector3f default_position;
  Quaternionf default_rotation;
  Vector3f default_scale{1, 1, 1};
  float key_begin = 0;
  float key_end = 1;
  Kiln::Matrix4 transformation = Kiln::Matrix4::Identity();
  Kiln::Matrix4 base = Kiln::Matrix4::Identity();
  Kiln::Matrix4 base_inverse = Kiln::Matrix4::Identity();

 protected:
  void save_body(io::OStream& s) const;
  void load_body(io::IStream& s, std::uint32_t word);
  void compute_key_span();
};

class TransformationController
    : public BasicTransformationController<LinearInterpolator<LinearKey<Vector3f>>,
                                           LinearInterpolator<LinearKey<Quaternionf>>, false> {
 public:
  static constexpr std::uint32_t marker_first = 0xFFFFFF00;
  static constexpr std::uint32_t marker_discrete_extra = 0xFFFFFF01;
  static constexpr std::uint32_t marker_current = 0xFFFFFF02;

  void save(io::OStream& s) const override;
  void load(io::IStream& s) override;
};

class DiscreteTransformationController
    : public BasicTransformationController<DiscreteInterpolator<DiscreteKey<Vector3f>>,
                                           DiscreteInterpolator<DiscreteKey<Quaternionf>>, true> {
 public:
  void save(io::OStream& s) const override;
  void load(io::IStream& s) override;
};

// A float or colour value over time, handed to set_value.
template <class T>
class LinearController : public Controller {
 public:
  using Interp = LinearInterpolator<LinearKey<T>>;

  LinearController() = default;
  LinearController(const LinearController& other) = default;
  LinearController& operator=(const LinearController&) = default;

  virtual void set_value(T value) = 0;

  void apply(float time) override {
    if (!enabled) return;
    const float t = local_time(time);
    set_value(interpolator ? interpolator->value(t) : default_value);
  }

  void save(io::OStream& s) const override;
  void load(io::IStream& s) override;

  RefPtr<Interp> interpolator;
  T default_value{};
  float key_begin = 0;
  float key_end = 1;
};

// A linear controller that calls a member function of its target; a target
// of another class is left alone.
template <class C, class T, void (C::*Method)(T)>
class MethodLinearController : public LinearController<T> {
 public:
  void set_value(T value) override {
    if (C* object = dynamic_cast<C*>(this->target)) (object->*Method)(value);
  }
};

// The visibility of an animation object over time.
template <class Interp>
class BasicVisibilityController : public Controller {
 public:
  BasicVisibilityController() = default;
  BasicVisibilityController(const BasicVisibilityController&) = default;
  BasicVisibilityController& operator=(const BasicVisibilityController&) = default;

  void apply(float time) override;
  void save(io::OStream& s) const override;
  void load(io::IStream& s) override;

  RefPtr<Interp> interpolator;
  float key_begin = 0;
  float key_end = 1;
};

extern template class BasicTransformationController<
    LinearInterpolator<LinearKey<Vector3f>>, LinearInterpolator<LinearKey<Quaternionf>>, false>;
extern template class BasicTransformationController<DiscreteInterpolator<DiscreteKey<Vector3f>>,
                                                    DiscreteInterpolator<DiscreteKey<Quaternionf>>,
                                                    true>;
extern template class BasicVisibilityController<LinearInterpolator<LinearFloatKey>>;
extern template class BasicVisibilityController<DiscreteInterpolator<DiscreteFloatKey>>;
extern template class LinearController<float>;
extern template class LinearController<RgbaF>;

}  // namespace talvo::g

namespace talvo::kiln::a3d {

class VisibilityController
    : public g::BasicVisibilityController<g::LinearInterpolator<g::LinearFloatKey>> {};
class DiscreteVisibilityController
    : public g::BasicVisibilityController<g::DiscreteInterpolator<g::DiscreteFloatKey>> {};

}  // namespace talvo::kiln::a3d
