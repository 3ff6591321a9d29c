#pragma once

// The particle emitters one renderable plays at a time: one emitter per
// burst, all drawn additively, stepped together in fixed 0.01-second steps
// and dropped once spent. The list stays dense: a removed emitter's place
// goes to the last one.

#include <array>
#include <memory>

#include "studio/kiln/ParticleEmitter.h"

namespace Kiln {
class Graphics;
class Image;
}  // namespace Kiln

namespace talvo::kiln {

class ParticleEmitterSet {
 public:
  static constexpr int capacity = 100;
  // The float nearest to 0.01.
  static constexpr float step = 0.01f;

  // emitter_rate: the update rate given to every new emitter (0: none).
  explicit ParticleEmitterSet(float emitter_rate);
  ParticleEmitterSet(const ParticleEmitterSet&) = delete;
  ParticleEmitterSet& operator=(const ParticleEmitterSet&) = delete;

  // A new emitter of the settings with the image, additive, fired at the
  // point with the set's offset; null when the set is full.
  ParticleEmitter* add(std::shared_ptr<Kiln::Image> image, ParticleSettings settings, float x,
                       float y);
  // Banks the time (at most one second) and steps every emitter once per
  // whole 0.01 s banked, freeing each one that is stopped and empty.
  // A time that is not a finite number is ignored.
  void update(float seconds);
  void draw(Kiln::Graphics& graphics) const;

  bool not_empty() const noexcept { return count_ > 0; }
  int count() const noexcept { return count_; }
  float time_bank() const noexcept { return time_bank_; }
  ParticleEmitter* emitter(int index) const {
    return index >= 0 && index < count_ ? emitters_[static_cast<std::size_t>(index)].get()
                                        : nullptr;
  }
  bool contains(const ParticleEmitter* emitter) const;
  // Gives the offset to every emitter, and to later ones.
  void set_offset(float x, float y);
  // Frees the emitter (nothing when it is not in the set).
  void remove(const ParticleEmitter* emitter);
  void clear();

 private:
  void remove_at(int index);

  float time_bank_ = 0.0f;
  float emitter_rate_;
  int count_ = 0;
  float offset_x_ = 0.0f;
  float offset_y_ = 0.0f;
  std::array<std::unique_ptr<ParticleEmitter>, capacity> emitters_;
};

}  // namespace talvo::kiln
