/*
 * Holds the live emitters in the first count_ slots of a fixed array, steps them and frees the
 * spent ones. add fills the next slot, while update, remove and clear empty slots again, so the
 * slots from count_ on stay null. The set owns what add returns: a caller's pointer dangles once
 * its emitter is freed.
 */
#include "studio/kiln/ParticleEmitterSet.h"

#include <cmath>
#include <utility>

namespace talvo::kiln {

ParticleEmitterSet::ParticleEmitterSet(float emitter_rate) : emitter_rate_(emitter_rate) {}

ParticleEmitter* ParticleEmitterSet::add(std::shared_ptr<Kiln::Image> image,
                                         ParticleSettings settings, float x, float y) {
  if (count_ >= capacity) return nullptr;
  settings.image = std::move(image);
  auto emitter = std::make_unique<ParticleEmitter>(settings, emitter_rate_);
  emitter->set_additive(true);
  emitter->fire_at(x, y);
  emitter->set_draw_offset(offset_x_, offset_y_);
  ParticleEmitter* added = emitter.get();
  emitters_[static_cast<std::size_t>(count_++)] = std::move(emitter);
  return added;
}

void ParticleEmitterSet::update(float seconds) {
  // A NaN added to the bank would stay there and fail each comparison below, so no emitter would
  // be stepped again.
  if (!std::isfinite(seconds)) return;
  time_bank_ += seconds;
  // Caps the catch-up after a long pause: a 5-second frame runs about 100 steps and the rest of
  // its time is dropped.
  if (time_bank_ > 1.0f) time_bank_ = 1.0f;
  while (time_bank_ >= step) {
    time_bank_ -= step;
    for (int i = 0; i < count_;) {
      ParticleEmitter& emitter = *emitters_[static_cast<std::size_t>(i)];
      emitter.update(step);
      if (emitter.finished()) {
        remove_at(i);  // the last one moved here is stepped next
      } else {
        ++i;
      }
    }
  }
}

void ParticleEmitterSet::draw(Kiln::Graphics& graphics) const {
  for (int i = 0; i < count_; ++i) emitters_[static_cast<std::size_t>(i)]->draw(graphics);
}

bool ParticleEmitterSet::contains(const ParticleEmitter* emitter) const {
  for (int i = 0; i < count_; ++i)
    if (emitters_[static_cast<std::size_t>(i)].get() == emitter) return true;
  return false;
}

void ParticleEmitterSet::set_offset(float x, float y) {
  offset_x_ = x;
  offset_y_ = y;
  for (int i = 0; i < count_; ++i) emitters_[static_cast<std::size_t>(i)]->set_draw_offset(x, y);
}

void ParticleEmitterSet::remove(const ParticleEmitter* emitter) {
  for (int i = 0; i < count_; ++i) {
    if (emitters_[static_cast<std::size_t>(i)].get() == emitter) {
      remove_at(i);
      return;
    }
  }
}

void ParticleEmitterSet::clear() {
  for (int i = 0; i < count_; ++i) emitters_[static_cast<std::size_t>(i)].reset();
  count_ = 0;
}

void ParticleEmitterSet::remove_at(int index) {
  // count_ is lowered first so that it is the index of the last emitter: removing index 1 of 4
  // moves slot 3 into slot 1. Removing the last one moves nothing.
  --count_;
  auto& slot = emitters_[static_cast<std::size_t>(index)];
  slot.reset();
  if (index != count_) slot = std::move(emitters_[static_cast<std::size_t>(count_)]);
}

}  // namespace talvo::kiln
