/*
 * Holds the parts of the interpolators that need no template: reading and writing key values, the
 * rotation blend and the whole cubic spline. The templated load and save call the stream functions
 * here, so each read must take its fields in the order the matching write puts them. In the
 * spline, adding a key only marks the tangents stale; the next value() sorts the keys and computes
 * the tangents before it evaluates.
 */
#include "studio/a3d/Interpolator.h"

#include "studio/a3d/StreamRead.h"

namespace talvo::g {
namespace key_io {

void write(io::OStream& s, float v) { s.write_value(v); }
void write(io::OStream& s, std::int32_t v) { s.write_value(v); }
void write(io::OStream& s, const Vector3f& v) {
  s.write_value(v.x);
  s.write_value(v.y);
  s.write_value(v.z);
}
void write(io::OStream& s, const Quaternionf& v) {
  s.write_value(v.x);
  s.write_value(v.y);
  s.write_value(v.z);
  s.write_value(v.w);
}
void write(io::OStream& s, const RgbaF& v) {
  s.write_value(v.r);
  s.write_value(v.g);
  s.write_value(v.b);
  s.write_value(v.a);
}
void write(io::OStream& s, const std::string& v) { s.write_string(v); }

bool read(io::IStream& s, float& v) { return s.read_value(v); }
bool read(io::IStream& s, std::int32_t& v) { return s.read_value(v); }
bool read(io::IStream& s, Vector3f& v) {
  float f[3];
  // Reading into a local array first leaves v untouched when the stream runs short.
  if (!s.read_bytes(f, sizeof f)) return false;
  v = {f[0], f[1], f[2]};
  return true;
}
bool read(io::IStream& s, Quaternionf& v) {
  float f[4];
  if (!s.read_bytes(f, sizeof f)) return false;
  v = {f[0], f[1], f[2], f[3]};
  return true;
}
bool read(io::IStream& s, RgbaF& v) {
  float f[4];
  if (!s.read_bytes(f, sizeof f)) return false;
  v = {f[0], f[1], f[2], f[3]};
  return true;
}
bool read(io::IStream& s, std::string& v) { return s.read_string(v); }

// Four bytes are the word that a linear interpolator's load has read as a possible marker and must
// read again as begin_time.
void step_back_word(io::IStream& s) { a3d_io::step_back(s, 4); }

bool check_key_count(io::IStream& s, std::uint32_t count, std::uint32_t key_size) {
  return a3d_io::check_count(s, count, key_size);
}

}  // namespace key_io

Quaternionf blend(const Quaternionf& a, const Quaternionf& b0, float f) {
  Quaternionf b = b0;
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation, so flipping b when the dot product is negative picks the
  // shorter arc.
  if (d < 0) {
    d = -d;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float wa, wb;
  // Near-equal rotations have a sine close to 0 to divide by, so they get linear weights; this
  // also keeps a dot product rounded above 1 out of acos. At d = 0 and f = 0.5 both weights are
  // about 0.707.
  if (1 - d > 0.01f) {
    const float theta = std::acos(d);
    const float sin_theta = std::sin(theta);
    wa = std::sin((1 - f) * theta) / sin_theta;
    wb = std::sin(f * theta) / sin_theta;
  } else {
    wa = 1 - f;
    wb = f;
  }
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

void CubicInterpolator::add_key(float value, float time) {
  keys.push_back(CubicKey{value, time, 0, 0});
  prepared = false;
}

void CubicInterpolator::prepare() {
  // Keys of equal time all stay, in no guaranteed order, since std::sort is not stable.
  std::sort(keys.begin(), keys.end(),
            [](const CubicKey& a, const CubicKey& b) { return time_before(a.time, b.time); });
  const std::size_t n = keys.size();
  if (n >= 2) {
    keys[0].out_tangent = fixed_start_tangent ? start_tangent : keys[1].value - keys[0].value;
    for (std::size_t i = 1; i + 1 < n; ++i) {
      const float p = keys[i - 1].value;
      const float v = keys[i].value;
      const float nx = keys[i + 1].value;
      // c is the weighted incoming difference and d half the gap to the outgoing one. For values
      // 0, 2, 6 with all three parameters 0, c = 2 and d = 1, so both tangents are 3, the mean of
      // the differences 2 and 4. A nonzero continuity makes the two tangents differ.
      const float c = (v - p) * (1 + bias);
      const float d = ((nx - v) * (1 - bias) - c) / 2;
      keys[i].out_tangent = (c + d * (1 + continuity)) * (1 - tension);
      keys[i].in_tangent = (c + d * (1 - continuity)) * (1 - tension);
    }
    keys[n - 1].in_tangent =
        fixed_end_tangent ? end_tangent : keys[n - 1].value - keys[n - 2].value;
  } else if (n == 1 && fixed_start_tangent) {
    keys[0].out_tangent = start_tangent;
  }
  prepared = true;
}

float CubicInterpolator::value(float t) {
  if (!prepared) prepare();
  if (keys.empty()) return 0;
  if (time_before(t, keys.front().time)) return keys.front().value;
  // Starting at the second key makes later - 1 valid even with a single key. The key found is
  // strictly later than t, so two keys of equal time never become the two ends of a segment and
  // the division below is not by zero.
  const auto later =
      std::upper_bound(keys.begin() + 1, keys.end(), t,
                       [](float v, const CubicKey& k) { return time_before(v, k.time); });
  if (later == keys.end()) return keys.back().value;
  const CubicKey& k0 = *(later - 1);
  const CubicKey& k1 = *later;
  const float s = (t - k0.time) / (k1.time - k0.time);
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Cubic Hermite form: s = 0 gives k0.value and s = 1 gives k1.value, whatever the tangents are.
  return (s3 - 2 * s2 + s) * k0.out_tangent + (2 * s3 - 3 * s2 + 1) * k0.value +
         (3 * s2 - 2 * s3) * k1.value + (s3 - s2) * k1.in_tangent;
}

void CubicInterpolator::save(io::OStream& s) const {
  s.write_uint32(version);
  s.write_value(bias);
  s.write_value(tension);
  s.write_value(continuity);
  s.write_uint32(static_cast<std::uint32_t>(keys.size()));
  for (const CubicKey& k : keys) {
    s.write_value(k.value);
    s.write_value(k.time);
    s.write_value(k.out_tangent);
    s.write_value(k.in_tangent);
  }
  s.write_value(static_cast<std::uint8_t>(prepared));
  s.write_value(static_cast<std::uint8_t>(fixed_start_tangent));
  s.write_value(static_cast<std::uint8_t>(fixed_end_tangent));
  s.write_value(start_tangent);
  s.write_value(end_tangent);
}

void CubicInterpolator::load(io::IStream& s) {
  std::uint32_t ignored = 0;
  if (!s.read_uint32(ignored)) return;
  s.read_value(bias);
  s.read_value(tension);
  s.read_value(continuity);
  std::uint32_t count = 0;
  if (!a3d_io::read_vector_count(s, count, sizeof(CubicKey))) return;
  keys.clear();
  // The reservation is capped so that a large count from the stream cannot force a large
  // allocation up front; the vector grows as keys arrive.
  keys.reserve(std::min<std::uint32_t>(count, 4096));
  for (std::uint32_t i = 0; i < count; ++i) {
    CubicKey k;
    // A key is read as one block, so the field order of CubicKey is part of the stream format and
    // must match the order in save().
    if (!s.read_bytes(&k, sizeof k)) return;
    keys.push_back(k);
  }
  std::uint8_t flag = 0;
  if (s.read_value(flag)) prepared = flag != 0;
  if (s.read_value(flag)) fixed_start_tangent = flag != 0;
  if (s.read_value(flag)) fixed_end_tangent = flag != 0;
  s.read_value(start_tangent);
  s.read_value(end_tangent);
}

}  // namespace talvo::g
