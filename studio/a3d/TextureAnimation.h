#pragma once

// Texture animations: a time to a frame index of a texture map.

#include <cstdint>
#include <string>
#include <vector>

#include "studio/a3d/Interpolator.h"
#include "talvo/io/Object.h"

namespace talvo::kiln::a3d {

class TextureAnimation : public io::Object {
 public:
  void save(io::OStream&) const override {}
  void load(io::IStream&) override {}

  virtual std::int32_t frame_at(float time) const = 0;
  virtual float start_time() const = 0;
  virtual float end_time() const = 0;
};

// Frames of equal duration from a start time.
class TextureSequence : public TextureAnimation {
 public:
  void save(io::OStream& s) const override;
  void load(io::IStream& s) override;

  // 0 for at most one frame; otherwise the frame at the distance from the
  // start (either side), clamped to the last frame.
  std::int32_t frame_at(float time) const override;
  float start_time() const override { return start; }
  float end_time() const override { return static_cast<float>(count) * frame_duration + start; }

  std::int32_t count = 0;
  float frame_duration = 0.033f;
  float start = 0;
};

// Frame indices keyed by time.
class TextureSwitcher : public TextureAnimation {
 public:
  void save(io::OStream& s) const override;
  void load(io::IStream& s) override;

  // The stepped key value, clamped to 0..count - 1; 0 without keys.
  std::int32_t frame_at(float time) const override;
  float start_time() const override { return start; }
  float end_time() const override { return end; }

  void clear_keys() { keys.keys.clear(); }
  void add_key(float time, std::int32_t index) {
    keys.keys.insert(g::DiscreteKey<std::int32_t>{index, time});
  }

  std::vector<std::string> names;
  std::int32_t count = 0;
  g::DiscreteInterpolator<g::DiscreteKey<std::int32_t>> keys;
  float end = 1e12f;
  float start = 0;
};

}  // namespace talvo::kiln::a3d
