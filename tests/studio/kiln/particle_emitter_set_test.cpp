// The particle emitter set: fixed 0.01-second steps from a bank of at most
// one second, additive bursts at a point with the set's offset, spent
// emitters dropped with the last one moved into their place, and the
// capacity of 100.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/graphics/Image.h"
#include "platform/posix/crand.h"
#include "studio/kiln/ParticleEmitterSet.h"

namespace particle_emitter_set_test {

namespace {

using talvo::kiln::ParticleEmitter;
using talvo::kiln::ParticleEmitterSet;
using talvo::kiln::ParticleSettings;

// One long-lived particle per 0.01-second step while emitting.
ParticleSettings OnePerStep(float lifetime = -1.0f, float life = 100.0f) {
  ParticleSettings s;
  s.emission = 100;
  s.lifetime = lifetime;
  s.life_min = s.life_max = life;
  return s;
}

class ParticleEmitterSetTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::csrand(3); }
  std::shared_ptr<Kiln::Image> image = std::make_shared<Kiln::Image>();
};

TEST_F(ParticleEmitterSetTest, TheBankStepsInHundredthsAndKeepsTheRest) {
  ParticleEmitterSet set(0.0f);
  ParticleEmitter* e = set.add(image, OnePerStep(), 0.0f, 0.0f);
  set.update(0.025f);
  EXPECT_EQ(e->count(), 2);
  EXPECT_NEAR(set.time_bank(), 0.005f, 1e-6f);
  set.update(0.005f);
  EXPECT_EQ(e->count(), 3);
  EXPECT_NEAR(set.time_bank(), 0.0f, 1e-6f);
  set.update(0.004f);
  EXPECT_EQ(e->count(), 3);
}

TEST_F(ParticleEmitterSetTest, AtMostOneSecondIsCaughtUp) {
  ParticleEmitterSet set(0.0f);
  ParticleEmitter* e = set.add(image, OnePerStep(), 0.0f, 0.0f);
  set.update(3.0f);
  EXPECT_EQ(e->count(), 100);
  set.update(NAN);  // ignored, and the bank stays usable
  set.update(-5.0f);
  set.update(6.0f);
  EXPECT_GT(e->count(), 100);
}

TEST_F(ParticleEmitterSetTest, AddedEmittersAreAdditiveFiredAtThePointWithTheOffset) {
  ParticleEmitterSet set(0.0f);
  set.set_offset(3.0f, 4.0f);
  ParticleSettings s = OnePerStep();
  ParticleEmitter* e = set.add(image, s, 50.0f, 60.0f);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->settings().image, image);
  EXPECT_TRUE(e->additive());
  EXPECT_TRUE(e->is_emitting());
  EXPECT_EQ(e->x(), 50.0f);
  EXPECT_EQ(e->previous_y(), 60.0f);
  EXPECT_TRUE(set.contains(e));
  EXPECT_TRUE(set.not_empty());
}

TEST_F(ParticleEmitterSetTest, EveryEmitterGetsTheRateOfTheSet) {
  ParticleEmitterSet set(50.0f);  // the emitters step every 0.02 s
  ParticleEmitter* e = set.add(image, OnePerStep(), 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(e->step(), 0.02f);
  set.update(0.045f);  // four set steps: two emitter steps of two particles
  EXPECT_EQ(e->count(), 4);
}

TEST_F(ParticleEmitterSetTest, ASpentEmitterIsFreedAndTheLastOneTakesItsPlaceAndStep) {
  ParticleEmitterSet set(0.0f);
  set.add(image, OnePerStep(0.015f, 0.005f), 0.0f, 0.0f);  // one particle, then spent
  ParticleEmitter* second = set.add(image, OnePerStep(), 0.0f, 0.0f);
  ParticleEmitter* last = set.add(image, OnePerStep(), 0.0f, 0.0f);
  set.update(0.01f);  // the first emits its particle
  ASSERT_EQ(set.count(), 3);
  set.update(0.01f);  // the first stops, its particle dies: freed
  ASSERT_EQ(set.count(), 2);
  EXPECT_EQ(set.emitter(0), last);
  EXPECT_EQ(set.emitter(1), second);
  EXPECT_EQ(last->count(), 2);  // stepped in the same pass
  EXPECT_EQ(second->count(), 2);
}

TEST_F(ParticleEmitterSetTest, TheHundredAndFirstAddFindsNoRoom) {
  ParticleEmitterSet set(0.0f);
  for (int i = 0; i < ParticleEmitterSet::capacity; ++i)
    ASSERT_NE(set.add(image, OnePerStep(), 0.0f, 0.0f), nullptr);
  const ParticleEmitter* first = set.emitter(0);
  EXPECT_EQ(set.add(image, OnePerStep(), 0.0f, 0.0f), nullptr);
  EXPECT_EQ(set.count(), 100);
  EXPECT_EQ(set.emitter(0), first);
}

TEST_F(ParticleEmitterSetTest, RemoveAndClear) {
  ParticleEmitterSet set(0.0f);
  ParticleEmitter* a = set.add(image, OnePerStep(), 0.0f, 0.0f);
  ParticleEmitter* b = set.add(image, OnePerStep(), 0.0f, 0.0f);
  ParticleEmitter* c = set.add(image, OnePerStep(), 0.0f, 0.0f);
  set.remove(a);
  EXPECT_EQ(set.count(), 2);
  EXPECT_FALSE(set.contains(a));
  EXPECT_EQ(set.emitter(0), c);
  EXPECT_EQ(set.emitter(1), b);
  set.remove(b);  // the last one
  EXPECT_EQ(set.count(), 1);
  EXPECT_FALSE(set.contains(b));
  set.remove(nullptr);
  EXPECT_EQ(set.count(), 1);
  set.set_offset(1.0f, 2.0f);
  set.clear();
  EXPECT_FALSE(set.not_empty());
  EXPECT_EQ(set.emitter(0), nullptr);
}

}  // namespace

}  // namespace particle_emitter_set_test
