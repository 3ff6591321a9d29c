#pragma once

// Keyed values over time. The linear and discrete interpolators keep their
// keys ordered by time, unique by time, and answer the value at any time
// (linear blends, spherical for rotations, or steps); the cubic interpolator
// is a Kochanek-Bartels spline over floats.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "studio/a3d/Values.h"
#include "talvo/io/Object.h"
#include "talvo/io/Stream.h"
#include "talvo/math/Vector3.h"

namespace talvo::g {

using Vector3f = math::Vector3<float>;
using Quaternionf = math::Quaternion<float>;
using kiln::a3d::RgbaF;

template <class T>
struct LinearKey {
  using value_type = T;
  T value{};
  float time = 0;
};

struct LinearFloatKey {
  using value_type = float;
  float value = 0;
  float time = 0;
};

template <class T>
struct DiscreteKey {
  using value_type = T;
  T value{};
  float time = 0;
};

struct DiscreteFloatKey {
  using value_type = float;
  float value = 0;
  float time = 0;
};

// The order of key times; a NaN time sorts after every number, so a damaged
// file still gives a strict weak order.
inline bool time_before(float a, float b) noexcept {
  return a < b || (!std::isnan(a) && std::isnan(b));
}

// Keys ordered by time, at most one per time (the first one stays).
template <class Key>
class KeySet {
 public:
  using const_iterator = typename std::vector<Key>::const_iterator;

  // False when a key of that time is already there.
  bool insert(const Key& key) {
    if (keys_.empty() || time_before(keys_.back().time, key.time)) {
      keys_.push_back(key);
      return true;
    }
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Key& k, float t) { return time_before(k.time, t); });
    if (at != keys_.end() && !time_before(key.time, at->time)) return false;
    keys_.insert(at, key);
    return true;
  }

  // Inserts many keys at once, in their order: the same result as inserting
  // them one by one, in n log n.
  void insert_all(std::vector<Key>&& more) {
    if (more.empty()) return;
    std::vector<Key> all;
    all.reserve(keys_.size() + more.size());
    all.insert(all.end(), keys_.begin(), keys_.end());
    all.insert(all.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
    const auto before = [](const Key& a, const Key& b) { return time_before(a.time, b.time); };
    std::stable_sort(all.begin(), all.end(), before);
    const auto same = [&](const Key& a, const Key& b) { return !before(a, b) && !before(b, a); };
    all.erase(std::unique(all.begin(), all.end(), same), all.end());
    keys_ = std::move(all);
  }

  // The first key whose time is greater than t.
  const_iterator upper_bound(float t) const {
    return std::upper_bound(keys_.begin(), keys_.end(), t,
                            [](float v, const Key& k) { return time_before(v, k.time); });
  }

  void clear() { keys_.clear(); }
  bool empty() const noexcept { return keys_.empty(); }
  std::size_t size() const noexcept { return keys_.size(); }
  const_iterator begin() const noexcept { return keys_.begin(); }
  const_iterator end() const noexcept { return keys_.end(); }
  const Key& front() const { return keys_.front(); }
  const Key& back() const { return keys_.back(); }
  const Key& operator[](std::size_t i) const { return keys_[i]; }

 private:
  std::vector<Key> keys_;
};

// Key values in streams.
namespace key_io {
void write(io::OStream& s, float v);
void write(io::OStream& s, std::int32_t v);
void write(io::OStream& s, const Vector3f& v);
void write(io::OStream& s, const Quaternionf& v);
void write(io::OStream& s, const RgbaF& v);
void write(io::OStream& s, const std::string& v);
bool read(io::IStream& s, float& v);
bool read(io::IStream& s, std::int32_t& v);
bool read(io::IStream& s, Vector3f& v);
bool read(io::IStream& s, Quaternionf& v);
bool read(io::IStream& s, RgbaF& v);
bool read(io::IStream& s, std::string& v);

// The fewest bytes a value takes in a stream.
template <class T>
constexpr std::uint32_t min_size() {
  if constexpr (std::is_same_v<T, std::string>) {
    return 4;
  } else {
    return sizeof(T);
  }
}

// Reads a word count and up to that many keys (fewer when the stream
// fails), then inserts them.
template <class Key, class Set>
void read_keys(io::IStream& s, Set& keys);
}  // namespace key_io

// Linear blends.
inline float blend(float a, float b, float f) { return a + (b - a) * f; }
inline Vector3f blend(const Vector3f& a, const Vector3f& b, float f) {
  return {blend(a.x, b.x, f), blend(a.y, b.y, f), blend(a.z, b.z, f)};
}
inline RgbaF blend(const RgbaF& a, const RgbaF& b, float f) {
  return {blend(a.r, b.r, f), blend(a.g, b.g, f), blend(a.b, b.b, f), blend(a.a, b.a, f)};
}
// Spherical blend along the shorter arc; not renormalised.
Quaternionf blend(const Quaternionf& a, const Quaternionf& b, float f);

template <class Key>
class LinearInterpolator : public io::Object {
 public:
  using key_type = Key;
  using value_type = typename Key::value_type;

  static constexpr std::uint32_t marker_old = 0xFFFFFF00;
  static constexpr std::uint32_t marker_current = 0xFFFFFF01;

  LinearInterpolator() = default;
  LinearInterpolator(const LinearInterpolator&) = default;
  LinearInterpolator& operator=(const LinearInterpolator&) = default;

  // The value at a time; the value type's default without keys.
  value_type value(float t) const {
    static_assert(!std::is_same_v<value_type, std::int32_t>, "int keys are bracketed");
    if (keys.empty()) return value_type{};
    auto later = keys.upper_bound(t);
    if (later == keys.begin()) return later->value;
    if (later == keys.end()) return keys.back().value;
    const Key& earlier = *(later - 1);
    const float f = (t - earlier.time) / (later->time - earlier.time);
    return blend(earlier.value, later->value, f);
  }

  // The keys around a time: (first, none) before the first key, (last,
  // none) at or after the last, else (earlier, later). Both null without
  // keys.
  std::pair<const Key*, const Key*> bracket(float t) const {
    if (keys.empty()) return {nullptr, nullptr};
    auto later = keys.upper_bound(t);
    if (later == keys.begin()) return {&*later, nullptr};
    if (later == keys.end()) return {&keys.back(), nullptr};
    return {&*(later - 1), &*later};
  }

  // Inserts a key; then the range runs from the first key to this one.
  void add_key(const Key& key) {
    keys.insert(key);
    begin_time = keys.front().time;
    end_time = key.time;
  }

  void save(io::OStream& s) const override {
    s.write_uint32(marker_current);
    s.write_value(begin_time);
    s.write_value(end_time);
    s.write_uint32(static_cast<std::uint32_t>(keys.size()));
    for (const Key& k : keys) {
      key_io::write(s, k.value);
      s.write_value(k.time);
    }
  }

  void load(io::IStream& s) override {
    std::uint32_t word = 0;
    if (!s.read_uint32(word)) return;
    if (word == marker_current) {
      keys.clear();
    } else if (word != marker_old) {
      step_back_(s);  // a record without word starts with begin_time
    }
    s.read_value(begin_time);
    s.read_value(end_time);
    key_io::read_keys<Key>(s, keys);
  }

  float begin_time = std::numeric_limits<float>::max();
  float end_time = std::numeric_limits<float>::min();
  KeySet<Key> keys;

 private:
  static void step_back_(io::IStream& s);
};

template <class Key>
class DiscreteInterpolator : public io::Object {
 public:
  using key_type = Key;
  using value_type = typename Key::value_type;

  DiscreteInterpolator() = default;
  DiscreteInterpolator(const DiscreteInterpolator&) = default;
  DiscreteInterpolator& operator=(const DiscreteInterpolator&) = default;

  // The value of the last key at or before the time; the first key's value
  // before it; the value type's default without keys.
  value_type value(float t) const {
    if (keys.empty()) return value_type{};
    auto later = keys.upper_bound(t);
    if (later == keys.begin()) return later->value;
    return (later - 1)->value;
  }

  void add_key(const Key& key) {
    keys.insert(key);
    begin_time = keys.front().time;
    end_time = key.time;
  }

  void save(io::OStream& s) const override {
    s.write_value(std::uint8_t{0});
    s.write_value(begin_time);
    s.write_value(end_time);
    s.write_uint32(static_cast<std::uint32_t>(keys.size()));
    for (const Key& k : keys) {
      key_io::write(s, k.value);
      s.write_value(k.time);
    }
  }

  void load(io::IStream& s) override {
    std::uint8_t ignored = 0;
    if (!s.read_value(ignored)) return;
    s.read_value(begin_time);
    s.read_value(end_time);
    key_io::read_keys<Key>(s, keys);
  }

  float begin_time = std::numeric_limits<float>::max();
  float end_time = std::numeric_limits<float>::min();
  KeySet<Key> keys;
};

struct CubicKey {
  float value = 0;
  float time = 0;
  float out_tangent = 0;
  float in_tangent = 0;
};

// A Kochanek-Bartels spline over floats.
class CubicInterpolator : public io::Object {
 public:
  static constexpr std::uint32_t version = 1;

  // Appends a key with zero tangents; the spline is prepared again.
  void add_key(float value, float time);
  // Sorts the keys by time and computes their tangents.
  void prepare();
  // The value at a time (prepares first when needed); 0 without keys.
  float value(float t);

  void save(io::OStream& s) const override;
  void load(io::IStream& s) override;

  std::vector<CubicKey> keys;
  float bias = 0;
  float tension = 0;
  float continuity = 0;
  bool prepared = false;
  bool fixed_start_tangent = false;
  bool fixed_end_tangent = false;
  float start_tangent = 0;
  float end_tangent = 0;
};

namespace key_io {
// Moves the read position back over a word just read.
void step_back_word(io::IStream& s);
// Bounds a key count by the bytes left; false (stream failed) when the keys
// cannot fit.
bool check_key_count(io::IStream& s, std::uint32_t count, std::uint32_t key_size);

template <class Key, class Set>
void read_keys(io::IStream& s, Set& keys) {
  using T = typename Key::value_type;
  std::uint32_t count = 0;
  if (!s.read_uint32(count)) return;
  if (!check_key_count(s, count, min_size<T>() + 4)) return;
  std::vector<Key> got;
  got.reserve(std::min<std::uint32_t>(count, 4096));
  for (std::uint32_t i = 0; i < count; ++i) {
    Key k;
    if (!read(s, k.value) || !s.read_value(k.time)) break;
    got.push_back(std::move(k));
  }
  keys.insert_all(std::move(got));
}
}  // namespace key_io

template <class Key>
void LinearInterpolator<Key>::step_back_(io::IStream& s) {
  key_io::step_back_word(s);
}

}  // namespace talvo::g
