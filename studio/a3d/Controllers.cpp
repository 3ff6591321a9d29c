#include "studio/a3d/Controllers.h"

#include <algorithm>

#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/StreamRead.h"
#include "talvo/io/SharedPtr.h"

namespace talvo::g {

Kiln::Matrix4 rotation_matrix(const Quaternionf& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  Kiln::Matrix4 r = Kiln::Matrix4::Identity();
  r.m[0][0] = 1 - 2 * (y * y + z * z);
  r.m[0][1] = 2 * (x * y + z * w);
  r.m[0][2] = 2 * (x * z - y * w);
  r.m[1][0] = 2 * (x * y - z * w);
  r.m[1][1] = 1 - 2 * (x * x + z * z);
  r.m[1][2] = 2 * (y * z + x * w);
  r.m[2][0] = 2 * (x * z + y * w);
  r.m[2][1] = 2 * (y * z - x * w);
  r.m[2][2] = 1 - 2 * (x * x + y * y);
  return r;
}

namespace detail {

template <class I>
void write_interpolator(io::OStream& s, const RefPtr<I>& handle) {
  io::write_ref(s, handle);
}

template <class I>
void read_interpolator(io::IStream& s, RefPtr<I>& handle) {
  io::read_ref(s, handle);
  // The controller may be dropped before the stream ends (a converted
  // legacy controller, a skipped form), while the stream still knows it.
  a3d_io::ReadKeeper::keep(s, handle);
}

// Widens lo..hi by an interpolator's range.
template <class I>
void widen(const RefPtr<I>& handle, float& lo, float& hi) {
  if (!handle) return;
  lo = std::min(lo, handle->begin_time);
  hi = std::max(hi, handle->end_time);
}

}  // namespace detail

template <class P, class R, bool D>
BasicTransformationController<P, R, D>::BasicTransformationController(
    const BasicTransformationController& other)
    : Controller(other),
      position(other.position),
      rotation(other.rotation),
      scale(other.scale),
      default_position(other.default_position),
      default_rotation(other.default_rotation),
      default_scale(other.default_scale),
      key_begin(other.key_begin),
      key_end(other.key_end),
      transformation(other.transformation),
      base(other.base),
      base_inverse(Kiln::Matrix4::Inverse(other.base)) {}

template <class P, class R, bool D>
void BasicTransformationController<P, R, D>::set_base(const Kiln::Matrix4& m) {
  base = m;
  base_inverse = Kiln::Matrix4::Inverse(m);
}

template <class P, class R, bool D>
Kiln::Matrix4 BasicTransformationController<P, R, D>::transformation_at_local(float t) const {
  const Vector3f p = position ? position->value(t) : default_position;
  Quaternionf r = default_rotation;
  if (rotation) {
    r = rotation->value(t);
    const float len = r.length();
    // A rotation of length zero is no rotation (dividing would spread NaN
    // into every matrix of the pose).
    if (len > 0) {
      r = {r.x / len, r.y / len, r.z / len, r.w / len};
    } else {
      r = Quaternionf();
    }
  }
  const Vector3f sc = scale ? scale->value(t) : default_scale;

  Kiln::Matrix4 m = base_inverse;
  m.Scale(sc.x, sc.y, sc.z, 1.0f);
  m *= rotation_matrix(Quaternionf(-r.x, -r.y, -r.z, r.w));
  m.Translate(p.x, p.y, p.z);
  if constexpr (D) m *= base;
  return m;
}

template <class P, class R, bool D>
void BasicTransformationController<P, R, D>::apply(float time) {
  if (!enabled) return;
  transformation = transformation_at_local(local_time(time));
}

template <class P, class R, bool D>
void BasicTransformationController<P, R, D>::save_body(io::OStream& s) const {
  detail::write_interpolator(s, position);
  detail::write_interpolator(s, rotation);
  detail::write_interpolator(s, scale);
  key_io::write(s, default_position);
  key_io::write(s, default_rotation);
  key_io::write(s, default_scale);
  s.write_bytes(base.m, sizeof base.m);
}

template <class P, class R, bool D>
void BasicTransformationController<P, R, D>::load_body(io::IStream& s, std::uint32_t word) {
  detail::read_interpolator(s, position);
  detail::read_interpolator(s, rotation);
  detail::read_interpolator(s, scale);
  if constexpr (!D) {
    if (word == TransformationController::marker_discrete_extra) {
      RefPtr<DiscreteInterpolator<DiscreteKey<Vector3f>>> p, sc;
      RefPtr<DiscreteInterpolator<DiscreteKey<Quaternionf>>> r;
      detail::read_interpolator(s, p);
      detail::read_interpolator(s, r);
      detail::read_interpolator(s, sc);
    }
  }
  key_io::read(s, default_position);
  key_io::read(s, default_rotation);
  key_io::read(s, default_scale);
  Kiln::Matrix4 m = base;
  if (s.read_bytes(m.m, sizeof m.m)) set_base(m);
  compute_key_span();
}

template <class P, class R, bool D>
void BasicTransformationController<P, R, D>::compute_key_span() {
  float lo = 100000.0f, hi = 0.0f;
  detail::widen(position, lo, hi);
  detail::widen(rotation, lo, hi);
  detail::widen(scale, lo, hi);
  key_begin = lo;
  key_end = hi;
  min_time = lo;
  max_time = hi;
}

void TransformationController::save(io::OStream& s) const {
  Controller::save(s);
  s.write_uint32(marker_current);
  save_body(s);
}

void TransformationController::load(io::IStream& s) {
  Controller::load(s);
  std::uint32_t word = 0;
  if (!s.read_uint32(word)) return;
  if (word < marker_first || word > marker_current) {
    a3d_io::step_back(s, 4);
    word = marker_first;
  }
  load_body(s, word);
}

void DiscreteTransformationController::save(io::OStream& s) const {
  Controller::save(s);
  s.write_uint32(0);
  save_body(s);
}

void DiscreteTransformationController::load(io::IStream& s) {
  Controller::load(s);
  std::uint32_t ignored = 0;
  if (!s.read_uint32(ignored)) return;
  load_body(s, ignored);
}

template <class T>
void LinearController<T>::save(io::OStream& s) const {
  Controller::save(s);
  s.write_value(std::uint8_t{0});
  detail::write_interpolator(s, interpolator);
  key_io::write(s, default_value);
}

template <class T>
void LinearController<T>::load(io::IStream& s) {
  Controller::load(s);
  std::uint8_t ignored = 0;
  if (!s.read_value(ignored)) return;
  detail::read_interpolator(s, interpolator);
  key_io::read(s, default_value);
  float lo = std::numeric_limits<float>::max(), hi = 0.0f;
  detail::widen(interpolator, lo, hi);
  key_begin = lo;
  key_end = hi;
  min_time = lo;
  max_time = hi;
}

template <class I>
void BasicVisibilityController<I>::apply(float time) {
  if (!enabled) return;
  const float t = local_time(time);
  if (!interpolator) return;
  if (auto* object = dynamic_cast<kiln::a3d::Object*>(target)) {
    object->visibility = interpolator->value(t);
  }
}

template <class I>
void BasicVisibilityController<I>::save(io::OStream& s) const {
  Controller::save(s);
  s.write_uint32(0);
  detail::write_interpolator(s, interpolator);
}

template <class I>
void BasicVisibilityController<I>::load(io::IStream& s) {
  Controller::load(s);
  std::uint32_t ignored = 0;
  if (!s.read_uint32(ignored)) return;
  detail::read_interpolator(s, interpolator);
  float lo = 100000.0f, hi = 0.0f;
  detail::widen(interpolator, lo, hi);
  key_begin = lo;
  key_end = hi;
  min_time = lo;
  max_time = hi;
}

template class BasicTransformationController<LinearInterpolator<LinearKey<Vector3f>>,
                                             LinearInterpolator<LinearKey<Quaternionf>>, false>;
template class BasicTransformationController<DiscreteInterpolator<DiscreteKey<Vector3f>>,
                                             DiscreteInterpolator<DiscreteKey<Quaternionf>>, true>;
template class BasicVisibilityController<LinearInterpolator<LinearFloatKey>>;
template class BasicVisibilityController<DiscreteInterpolator<DiscreteFloatKey>>;
template class LinearController<float>;
template class LinearController<RgbaF>;

}  // namespace talvo::g
