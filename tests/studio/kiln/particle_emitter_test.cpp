// Particle settings and emitters: the ".psi" layout, emission counts and
// rests, lifetimes, fixed steps, movement, the order of the random draws
// (replays depend on it) and drawing through an image context.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/util/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "platform/posix/crand.h"
#include "studio/kiln/ParticleEmitter.h"
#include "support/studio/kiln/kiln_fixture.h"
#include "talvo/LeftOutFiles.h"

namespace particle_emitter_test {

namespace {

using talvo::kiln::ParticleEmitter;
using talvo::kiln::ParticleSettings;

// Settings whose particles live long, sit still and emit `emission` a second.
ParticleSettings Still(std::int32_t emission, float lifetime = -1.0f) {
  // Fields not named here keep their defaults; tests then change just what they are about.
  ParticleSettings s;
  s.emission = emission;
  s.lifetime = lifetime;
  s.life_min = s.life_max = 100.0f;
  s.size_start = s.size_end = 1.0f;
  s.color_start = s.color_end = {1.0f, 1.0f, 1.0f, 1.0f};
  return s;
}

// Copies the four raw bytes in the host's order. The text must already reach to at + 4, since
// nothing grows it.
void PutFloat(std::string& bytes, std::size_t at, float value) {
  std::memcpy(&bytes[at], &value, 4);
}

class ParticleSettingsTest : public kilntest::KilnFixture {};

TEST_F(ParticleSettingsTest, FieldsAreReadAtTheirOffsetsWithSpeedsInHundredths) {
  // The layout ends at 64 + 16 * 4 = 128 bytes.
  std::string bytes(128, '\0');
  bytes[0] = '\x7F';  // ignored
  const std::int32_t emission = 250;
  std::memcpy(&bytes[4], &emission, 4);
  PutFloat(bytes, 8, 3.0f);
  PutFloat(bytes, 12, 0.5f);
  PutFloat(bytes, 16, 1.5f);
  PutFloat(bytes, 20, 0.25f);
  PutFloat(bytes, 24, 0.75f);
  bytes[28] = 1;
  // Eight floats at 32 to 60, stored a hundred times larger than used: 100 is read as 1, -50 as
  // -0.5.
  const float scaled[8] = {100.0f, 200.0f, -50.0f, 300.0f, 10.0f, 20.0f, -400.0f, 400.0f};
  for (int i = 0; i < 8; ++i) PutFloat(bytes, 32 + 4 * i, scaled[i]);
  // Multiples of 1/16 are exact in a float, so plain equality works, and as all sixteen differ,
  // two swapped fields would show.
  for (int i = 0; i < 16; ++i) PutFloat(bytes, 64 + 4 * i, 0.0625f * static_cast<float>(i + 1));
  Write("fx/spark.psi", bytes);

  ParticleSettings s;
  // The file holds no image, and load is expected to clear the one set before.
  s.image = std::make_shared<Kiln::Image>();
  EXPECT_TRUE(s.load("fx/spark.psi"));
  EXPECT_EQ(s.image, nullptr);
  EXPECT_EQ(s.emission, 250);
  EXPECT_EQ(s.lifetime, 3.0f);
  EXPECT_EQ(s.life_min, 0.5f);
  EXPECT_EQ(s.life_max, 1.5f);
  EXPECT_EQ(s.direction, 0.25f);
  EXPECT_EQ(s.spread, 0.75f);
  EXPECT_TRUE(s.relative);
  EXPECT_EQ(s.speed_min, 1.0f);
  EXPECT_EQ(s.speed_max, 2.0f);
  EXPECT_EQ(s.gravity_min, -0.5f);
  EXPECT_EQ(s.gravity_max, 3.0f);
  EXPECT_EQ(s.radial_min, 0.1f);
  EXPECT_EQ(s.radial_max, 0.2f);
  EXPECT_EQ(s.tangential_min, -4.0f);
  EXPECT_EQ(s.tangential_max, 4.0f);
  // Listed in the order of the file, so entry i belongs to offset 64 + 4 * i.
  const float sixteenths[16] = {
      s.size_start,     s.size_end,       s.size_variation,  s.spin_start,
      s.spin_end,       s.spin_variation, s.color_start[0],  s.color_start[1],
      s.color_start[2], s.color_start[3], s.color_end[0],    s.color_end[1],
      s.color_end[2],   s.color_end[3],   s.color_variation, s.alpha_variation};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(sixteenths[i], 0.0625f * static_cast<float>(i + 1)) << "field at " << 64 + 4 * i;

  // Only the low byte of the word at 28 counts.
  bytes[28] = 0;
  // The word at 28 is now 256: not zero as a whole, but its low byte is.
  bytes[29] = 1;
  Write("fx/spark.psi", bytes);
  s.load("fx/spark.psi");
  EXPECT_FALSE(s.relative);
}

TEST_F(ParticleSettingsTest, MissingAndShortFilesLeaveZeros) {
  // Values other than zero beforehand show that even a failed load wipes the record.
  ParticleSettings s = Still(9);
  EXPECT_FALSE(s.load("fx/none.psi"));
  EXPECT_EQ(s.emission, 0);
  EXPECT_EQ(s.life_max, 0.0f);

  // Twelve bytes end right after the lifetime at offset 8. That field is taken, life_min at 12
  // stays zero, and the load still reports failure.
  std::string bytes(12, '\0');
  PutFloat(bytes, 8, 2.0f);
  Write("fx/short.psi", bytes);
  EXPECT_FALSE(s.load("fx/short.psi"));
  EXPECT_EQ(s.lifetime, 2.0f);
  EXPECT_EQ(s.life_min, 0.0f);
}

// Settings named by a path that names nothing are not read: they stay zero
// and the path is named once, with why.
TEST_F(ParticleSettingsTest, NamedSettingsOutsideTheGamesFoldersAreNotRead) {
  constexpr const char* outside = "it leads outside the game's folders";
  struct Case {
    const char* path;
    const char* why;  // empty: read
  };
  const Case cases[] = {
      {"data/particles/../../../outside/evil.psi", outside},
      {"/outside/evil.psi", outside},
      {"data/particles/sp\x01ark.psi", "it holds a control character"},
      {"data/particles/../fx/spark.psi", ""},
  };
  std::string bytes(128, '\0');
  // The low byte of the emission at offset 4, which makes it 30 on a little-endian host.
  bytes[4] = 30;
  Write("outside/evil.psi", bytes);
  Write("data/fx/spark.psi", bytes);
  // The folder has to exist for a path that steps into data/particles and out again with ".." to
  // resolve on a POSIX system.
  std::filesystem::create_directories(folder / "data/particles");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A path is reported once, so what was reported is forgotten before each case.
    talvo::left_out_testing::reset();
    ParticleSettings s = Still(9);
    // The log grows over the cases; only what is added from here on belongs to this one.
    const std::size_t before = log_text().size();
    // An empty reason, whose first character is the terminator, marks the paths that must be read.
    EXPECT_EQ(s.load_named(c.path), *c.why == 0);
    EXPECT_EQ(s.emission, *c.why ? 0 : 30);
    // A second try, which must not add a second line to the log.
    s.load_named(c.path);
    const std::string line = log_text().substr(before);
    if (*c.why) {
      EXPECT_NE(line.find("error: The particle settings \""), std::string::npos) << line;
      EXPECT_NE(line.find(std::string("\" is left out: ") + c.why + "\n"), std::string::npos)
          << line;
      // The first line break is also the last character, so exactly one line was written.
      EXPECT_EQ(line.find('\n'), line.size() - 1) << "once";
    } else {
      EXPECT_EQ(line, "");
    }
  }
}

// Settings the effect cannot draw with are refused whole: the record stays
// zero (nothing is emitted) and the file is named once, with the value.
TEST_F(ParticleSettingsTest, SettingsTheEffectCannotUseLeaveZerosAndAreNamedOnce) {
  const float nan = std::nanf("");
  const float inf = INFINITY;
  struct Case {
    const char* what;
    // Plain function pointers, to which only lambdas without captures convert; that is why the two
    // odd values are passed in as arguments.
    void (*change)(ParticleSettings&, float nan, float inf);
    const char* why;  // empty: the settings are used
  };
  const Case cases[] = {
      {"as made", [](ParticleSettings&, float, float) {}, ""},
      {"all zero", [](ParticleSettings& s, float, float) { s = ParticleSettings{}; }, ""},
      {"a limited lifetime, bright colours",
       [](ParticleSettings& s, float, float) {
         s.lifetime = 0.0f;
         // Colour components outside 0 to 1 are accepted, in contrast to the huge colour variation
         // further down.
         s.color_start = {2.0f, -1.0f, 300.0f, 1.0f};
       },
       ""},
      {"a rate below zero", [](ParticleSettings& s, float, float) { s.emission = -5; },
       "the particles a second are out of bounds"},
      {"a rate beyond bounds", [](ParticleSettings& s, float, float) { s.emission = 2000000000; },
       "the particles a second are out of bounds"},
      {"a lifetime below zero but -1",
       [](ParticleSettings& s, float, float) { s.lifetime = -2.0f; },
       "the time of emitting is out of bounds"},
      {"a lifetime not a number", [](ParticleSettings& s, float nan, float) { s.lifetime = nan; },
       "the time of emitting is out of bounds"},
      {"a life below zero", [](ParticleSettings& s, float, float) { s.life_min = -1.0f; },
       "a particle's life is out of bounds"},
      {"an endless size", [](ParticleSettings& s, float, float inf) { s.size_end = inf; },
       "the size is out of bounds"},
      {"a speed not a number", [](ParticleSettings& s, float nan, float) { s.speed_max = nan; },
       "the speed is out of bounds"},
      {"a huge colour variation",
       [](ParticleSettings& s, float, float) { s.color_variation = 3e30f; },
       "the colour's variation is out of bounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    talvo::left_out_testing::reset();
    ParticleSettings made = Still(30);
    // Change the good settings in one respect, so the reason given can come from that field alone.
    c.change(made, nan, inf);
    EXPECT_EQ(made.why_unusable(), c.why);
    // to_bytes writes the record unchecked, so unusable values do reach the disk and the refusal
    // is tested in load.
    Write("fx/spark.psi", made.to_bytes());
    const std::size_t before = log_text().size();
    ParticleSettings s;
    EXPECT_EQ(s.load("fx/spark.psi"), std::string(c.why).empty());
    // Loaded twice, while the log below must hold the line once.
    s.load("fx/spark.psi");
    if (std::string(c.why).empty()) {
      // The byte form compares all stored fields at once.
      EXPECT_EQ(s.to_bytes(), made.to_bytes());
      EXPECT_EQ(log_text().substr(before), "");
    } else {
      EXPECT_EQ(s.to_bytes(), ParticleSettings{}.to_bytes());
      EXPECT_EQ(
          log_text().substr(before),
          std::string(
              "[] error: The particle settings \"fx/spark.psi\" is left out: it cannot be read "
              "as particle settings (it is damaged: ") +
              c.why + ")\n");
    }
  }
  // Random bytes of the same size.
  std::string random(ParticleSettings::file_size, '\0');
  // A fixed start value gives the same bytes in each run, so the outcome cannot vary. The unsigned
  // product wraps modulo 2 to the power 32, and bits 16 to 23 of each state become one byte.
  std::uint32_t state = 12345;
  for (char& byte : random) {
    state = state * 214013u + 2531011u;
    byte = static_cast<char>(state >> 16);
  }
  Write("fx/random.psi", random);
  ParticleSettings s;
  EXPECT_FALSE(s.load("fx/random.psi"));
  EXPECT_EQ(s.emission, 0);
  EXPECT_NE(
      log_text().find(
          "\"fx/random.psi\" is left out: it cannot be read as particle settings (it is damaged: "),
      std::string::npos);
}

TEST_F(ParticleSettingsTest, SavedSettingsLoadBackTheSame) {
  ParticleSettings s = Still(40, 2.5f);
  // Speeds are stored in hundredths, so this one travels as 150 and the gravity below as -25; both
  // come back exactly.
  s.speed_min = 1.5f;
  s.gravity_max = -0.25f;
  s.relative = true;
  s.color_end = {0.5f, 0.25f, 0.0f, 0.0f};
  ASSERT_TRUE(s.save("saved.psi"));
  EXPECT_EQ(Read("saved.psi").size(), 128u);
  ParticleSettings read;
  ASSERT_TRUE(read.load("saved.psi"));
  EXPECT_EQ(read.to_bytes(), s.to_bytes());
  EXPECT_EQ(read.speed_min, 1.5f);
  EXPECT_EQ(read.gravity_max, -0.25f);
}

TEST(ParticleMath, FastInverseSquareRoot) {
  // The result is an approximation, hence the tolerance of 0.002 on 0.5, or 0.4 percent.
  EXPECT_NEAR(talvo::kiln::inv_sqrt(4.0f), 0.5f, 0.002f);
  EXPECT_NEAR(talvo::kiln::inv_sqrt(100.0f), 0.1f, 0.0005f);
  // The product is 0 only if the result for 0 is finite; an infinite one times 0 would not be a
  // number.
  EXPECT_EQ(talvo::kiln::inv_sqrt(0.0f) * 0.0f, 0.0f);  // a particle on the emitter: no direction
}

class ParticleEmitterTest : public ::testing::Test {
 protected:
  // A fixed seed makes the scattered positions the same in each run.
  void SetUp() override { platform::csrand(7); }
};

TEST_F(ParticleEmitterTest, ANewEmitterIsStoppedAndEmpty) {
  ParticleEmitter e(Still(100), 50.0f);
  EXPECT_EQ(e.age(), ParticleEmitter::stopped);
  EXPECT_EQ(e.count(), 0);
  // 50 steps a second are 1 / 50 = 0.02 seconds each.
  EXPECT_FLOAT_EQ(e.step(), 0.02f);
  EXPECT_FALSE(e.additive());
  EXPECT_TRUE(e.finished());
  // Time passing does nothing to an emitter that was never fired.
  e.update(0.1f);
  EXPECT_EQ(e.count(), 0);

  EXPECT_EQ(ParticleEmitter(Still(1), 0.0f).step(), 0.0f);
  // A rate that is not positive steps with the elapsed time.
  EXPECT_EQ(ParticleEmitter(Still(1), -30.0f).step(), 0.0f);
  EXPECT_EQ(ParticleEmitter(Still(1), NAN).step(), 0.0f);
}

TEST_F(ParticleEmitterTest, EmissionCarriesTheFractionToTheNextStep) {
  struct Case {
    std::int32_t emission;
    // At 50 a second a step of 0.01 is owed half a particle: 0.5 gives none, the carried 1.0 gives
    // one, and then the same again, so the counts run 0, 1, 1, 2.
    std::vector<int> counts;  // after each step of 0.01 s
  };
  const Case cases[] = {
      {1000, {10, 20, 30}},
      {50, {0, 1, 1, 2}},
      {0, {0, 0}},
      {-100, {0, 0}},
  };
  for (const Case& c : cases) {
    ParticleEmitter e(Still(c.emission), 0.0f);
    e.fire_at(10.0f, 10.0f);
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
      e.update(0.01f);
      EXPECT_EQ(e.count(), c.counts[i]) << "emission " << c.emission << " step " << i;
    }
  }
}

TEST_F(ParticleEmitterTest, FiveHundredIsTheCeilingAndTheRestKeepsOnlyTheFraction) {
  ParticleEmitter e(Still(30050), 0.0f);
  e.fire_at(0.0f, 0.0f);
  // 30050 * 0.01 = 300.5, so 300 are emitted and 0.5 is carried over.
  e.update(0.01f);  // 300.5 needed
  EXPECT_EQ(e.count(), 300);
  e.update(0.01f);  // 301 needed, 200 room
  EXPECT_EQ(e.count(), 500);
  // Of the 301 owed, 200 fit. The other 101 are forgotten; only the fraction, here 0, is kept.
  EXPECT_NEAR(e.emission_rest(), 0.0f, 1e-3f);
  e.update(0.01f);
  EXPECT_EQ(e.count(), 500);
  // With no slot free the step still adds 300.5, of which the 0.5 remains.
  EXPECT_NEAR(e.emission_rest(), 0.5f, 1e-3f);

  // An absurd rate fills the free slots and nothing more.
  ParticleEmitter flood(Still(2147483647), 0.0f);
  flood.fire_at(0.0f, 0.0f);
  // The product of rate and time lies far beyond the range of an int, so the limit has to apply
  // before any conversion to one.
  flood.update(1.0e30f);
  EXPECT_EQ(flood.count(), 500);
}

TEST_F(ParticleEmitterTest, AnEndlessEmitterEmitsUntilStopped) {
  ParticleEmitter e(Still(100, -1.0f), 0.0f);
  EXPECT_TRUE(e.is_emitting());  // an endless lifetime always counts as emitting
  e.fire();
  for (int i = 0; i < 50; ++i) e.update(0.5f);
  // With an endless lifetime the age stays at -1 however many seconds pass, here 25.
  EXPECT_EQ(e.age(), -1.0f);
  EXPECT_TRUE(e.is_emitting());
  e.stop(false);
  EXPECT_EQ(e.age(), ParticleEmitter::stopped);
  // Particles live 100 seconds, so none has died of age by now and a steady count is a fair test.
  const int live = e.count();
  e.update(0.01f);
  EXPECT_EQ(e.count(), live);  // the live ones go on
  // With true the live particles are dropped at once instead of being left to run out.
  e.stop(true);
  EXPECT_EQ(e.count(), 0);
  EXPECT_TRUE(e.finished());
}

TEST_F(ParticleEmitterTest, ALimitedLifetimeStopsByItself) {
  ParticleEmitter e(Still(100, 0.025f), 0.0f);
  e.fire();
  EXPECT_TRUE(e.is_emitting());
  e.update(0.01f);
  e.update(0.01f);
  EXPECT_TRUE(e.is_emitting());
  EXPECT_EQ(e.count(), 2);
  e.update(0.01f);  // age 0.03 ≥ 0.025: stopped before emitting
  EXPECT_FALSE(e.is_emitting());
  EXPECT_EQ(e.count(), 2);
  // No longer emitting, but two particles still live; finished needs both to be over.
  EXPECT_FALSE(e.finished());
}

TEST_F(ParticleEmitterTest, ParticlesWithoutLifeDieInTheNextStep) {
  ParticleSettings s = Still(100);
  // A life of 0 is valid. The particle is still there after the step that made it, because ageing
  // comes before emission within a step.
  s.life_min = s.life_max = 0.0f;
  ParticleEmitter e(s, 0.0f);
  e.fire();
  e.update(0.01f);
  EXPECT_EQ(e.count(), 1);
  // Stopped so that no new particle takes the dead one's place in the count.
  e.stop(false);
  e.update(0.01f);
  EXPECT_EQ(e.count(), 0);
}

TEST_F(ParticleEmitterTest, FixedStepsRunOncePerUpdateAndDropTheSurplus) {
  ParticleEmitter e(Still(100), 50.0f);  // steps of 0.02 s, two particles each
  e.fire();
  // The time would hold two steps of 0.02, but one is taken and the rest is cut below a step: 0.05
  // leaves 0.01.
  e.update(0.05f);
  EXPECT_EQ(e.count(), 2);
  EXPECT_NEAR(e.step_time(), 0.01f, 1e-6f);
  // 0.01 + 0.005 = 0.015 is still short of a step.
  e.update(0.005f);
  EXPECT_EQ(e.count(), 2);
  // 0.025 is enough for one step, which adds two particles.
  e.update(0.01f);
  EXPECT_EQ(e.count(), 4);

  // A gathered time so large that one step cannot lower it ends at once.
  e.update(1.0e30f);
  EXPECT_EQ(e.count(), 6);
  EXPECT_LT(e.step_time(), e.step());
  // The time that is not a number must not spoil the gathered time, or the next update would never
  // step again.
  e.update(NAN);
  e.update(0.02f);
  EXPECT_EQ(e.count(), 8);
}

TEST_F(ParticleEmitterTest, MovingWithTheParticlesShiftsThemAll) {
  ParticleEmitter e(Still(300), 0.0f);
  e.fire_at(0.0f, 0.0f);
  e.update(0.01f);
  ASSERT_EQ(e.count(), 3);
  // Copies are needed, since the move changes the particles in place.
  std::vector<float> xs, ys;
  for (int i = 0; i < 3; ++i) {
    xs.push_back(e.particle(i).x);
    ys.push_back(e.particle(i).y);
  }
  e.move_to(10.0f, -5.0f, true);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(e.particle(i).x, xs[static_cast<std::size_t>(i)] + 10.0f);
    EXPECT_FLOAT_EQ(e.particle(i).y, ys[static_cast<std::size_t>(i)] - 5.0f);
  }
  // The previous position follows too, so the next emission leaves no trail over the way moved.
  EXPECT_EQ(e.previous_x(), 10.0f);
  EXPECT_EQ(e.x(), 10.0f);
}

TEST_F(ParticleEmitterTest, MovingAloneSpreadsNewParticlesAlongTheWay) {
  ParticleEmitter e(Still(10000), 0.0f);
  e.fire_at(0.0f, 0.0f);
  e.move_to(200.0f, 0.0f, false);
  // The old position stays as the start of the trail until the next step has used it.
  EXPECT_EQ(e.previous_x(), 0.0f);
  // 10000 * 0.01 = 100 particles, enough to cover the way well.
  e.update(0.01f);
  ASSERT_EQ(e.count(), 100);
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < e.count(); ++i) {
    const float x = e.particle(i).x;
    // Places lie between 0 and 200 along the way, with a scatter of up to 2 on either side.
    EXPECT_GE(x, -2.0f);
    EXPECT_LE(x, 202.0f);
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
  }
  EXPECT_LT(lowest, 50.0f);
  EXPECT_GT(highest, 150.0f);
  // The step takes over the new position, so the same way is not strewn twice.
  EXPECT_EQ(e.previous_x(), 200.0f);

  // A stopped emitter jumps without a trail.
  ParticleEmitter stopped(Still(100), 0.0f);
  stopped.move_to(50.0f, 60.0f, false);
  EXPECT_EQ(stopped.previous_x(), 50.0f);
  EXPECT_EQ(stopped.previous_y(), 60.0f);
}

// The value expected for one random number n between a and b: n = 0 gives a, and b itself is not
// reached, as the remainder is at most 32766. With 3, 4 and n = 16384 it is about 3.5.
float Draw(float a, float b, int n) {
  return a + (b - a) * (static_cast<float>(n % 32767) / 32767.0f);
}

TEST_F(ParticleEmitterTest, TheRandomDrawsOfANewParticleComeInAFixedOrder) {
  // Every range differs from the others, so two draws in the wrong order give wrong values.
  ParticleSettings s;
  s.emission = 100;
  s.lifetime = -1.0f;
  s.life_min = 1.0f, s.life_max = 2.0f;
  s.direction = 0.5f, s.spread = 0.25f;
  s.speed_min = 3.0f, s.speed_max = 4.0f;
  s.gravity_min = 5.0f, s.gravity_max = 6.0f;
  s.radial_min = 7.0f, s.radial_max = 8.0f;
  s.tangential_min = 9.0f, s.tangential_max = 10.0f;
  s.size_start = 1.0f, s.size_end = 3.0f, s.size_variation = 0.5f;
  s.spin_start = 2.0f, s.spin_end = 6.0f, s.spin_variation = 0.25f;
  s.color_start = {0.0f, 0.1f, 0.2f, 0.3f};
  s.color_end = {1.0f, 0.9f, 0.8f, 0.7f};
  s.color_variation = 0.5f, s.alpha_variation = 1.0f;

  // The numbers are taken in advance and the seed is set again, so the emitter draws the very same
  // ones.
  platform::csrand(12345);
  std::vector<int> n;
  for (int i = 0; i < 16; ++i) n.push_back(platform::crand());
  platform::csrand(12345);

  ParticleEmitter e(s, 0.0f);
  e.fire_at(0.0f, 0.0f);
  // A way of 100 along x makes the draw for the place on the way visible; y gets only its scatter.
  e.move_to(100.0f, 0.0f, false);
  e.update(0.01f);
  ASSERT_EQ(e.count(), 1);
  const ParticleEmitter::Particle& p = e.particle(0);

  const float life = Draw(1, 2, n[0]);
  EXPECT_FLOAT_EQ(p.life, life);
  EXPECT_FLOAT_EQ(p.x, 100.0f * Draw(0, 1, n[1]) + Draw(-2, 2, n[2]));
  EXPECT_FLOAT_EQ(p.y, Draw(-2, 2, n[3]));
  // Direction 0 points up, hence the quarter turn taken off. The spread of 0.25 is centred on the
  // direction, so half of it is subtracted after the draw.
  const float angle = 0.5f - 1.5707964f + Draw(0, 0.25f, n[4]) - 0.125f;
  const float speed = Draw(3, 4, n[5]);
  EXPECT_FLOAT_EQ(p.velocity_x, std::cos(angle) * speed);
  EXPECT_FLOAT_EQ(p.velocity_y, std::sin(angle) * speed);
  EXPECT_FLOAT_EQ(p.gravity, Draw(5, 6, n[6]));
  EXPECT_FLOAT_EQ(p.radial, Draw(7, 8, n[7]));
  EXPECT_FLOAT_EQ(p.tangential, Draw(9, 10, n[8]));
  // The variation sets how far the draw may go from start towards end: 1 + (3 - 1) * 0.5 = 2.
  const float size = Draw(1, 2, n[9]);
  EXPECT_FLOAT_EQ(p.size, size);
  // The change per second that brings the size to its end value just as the life runs out.
  EXPECT_FLOAT_EQ(p.size_change, (3.0f - size) / life);
  // From 2 up to 2 + (6 - 2) * 0.25 = 3.
  EXPECT_FLOAT_EQ(p.spin, Draw(2, 3, n[10]));
  // The upper limits come from the colour variation of 0.5, as in green: 0.1 + (0.9 - 0.1) * 0.5 =
  // 0.5.
  EXPECT_FLOAT_EQ(p.red, Draw(0.0f, 0.5f, n[11]));
  EXPECT_FLOAT_EQ(p.green, Draw(0.1f, 0.5f, n[12]));
  EXPECT_FLOAT_EQ(p.blue, Draw(0.2f, 0.5f, n[13]));
  // The alpha has its own variation, 1, so its range reaches the full end value 0.7.
  EXPECT_FLOAT_EQ(p.alpha, Draw(0.3f, 0.7f, n[14]));
  EXPECT_FLOAT_EQ(p.alpha_change, (0.7f - p.alpha) / life);
  EXPECT_EQ(platform::crand(), n[15]);  // fifteen draws per particle, no more
}

TEST_F(ParticleEmitterTest, ARelativeDirectionTurnsWithTheMovement) {
  ParticleSettings s = Still(100);
  s.relative = true;
  // No range in speed, and a spread left at its default, so the direction alone decides the
  // velocity.
  s.speed_min = s.speed_max = 1.0f;
  ParticleEmitter e(s, 0.0f);
  e.fire_at(0.0f, 0.0f);
  e.move_to(0.0f, 10.0f, false);  // moving down: previous - position points up
  e.update(0.01f);
  ASSERT_EQ(e.count(), 1);
  // direction 0 - π/2 + atan2(-10, 0) + π/2 = -π/2: velocity (0, -1)
  EXPECT_NEAR(e.particle(0).velocity_x, 0.0f, 1e-5f);
  EXPECT_NEAR(e.particle(0).velocity_y, -1.0f, 1e-5f);
}

TEST_F(ParticleEmitterTest, AStepMovesByTheVelocityAndAcceleratesByTime) {
  ParticleSettings s = Still(100);
  s.direction = 1.5707964f;  // angle 0: along x
  s.speed_min = s.speed_max = 2.0f;
  s.gravity_min = s.gravity_max = 10.0f;
  s.radial_min = s.radial_max = 100.0f;
  s.size_end = 2.0f;
  ParticleEmitter e(s, 0.0f);
  e.fire_at(0.0f, 0.0f);
  e.update(0.01f);
  // Ends emission but keeps the particle, so index 0 remains the same one in the next step.
  e.stop(false);
  // A copy, as the update below changes the particle in place.
  const ParticleEmitter::Particle before = e.particle(0);
  e.update(0.1f);
  const ParticleEmitter::Particle& p = e.particle(0);
  // Uses the same approximate root as the emitter; an exact one would differ by more than the
  // float comparison allows.
  const float scale = talvo::kiln::inv_sqrt(before.x * before.x + before.y * before.y);
  const float vx = before.velocity_x + 100.0f * before.x * scale * 0.1f;
  // Gravity acts on y alone and adds 10 * 0.1 = 1; the radial part points away from the emitter at
  // the origin.
  const float vy = before.velocity_y + 100.0f * before.y * scale * 0.1f + 10.0f * 0.1f;
  EXPECT_FLOAT_EQ(p.velocity_x, vx);
  EXPECT_FLOAT_EQ(p.velocity_y, vy);
  EXPECT_FLOAT_EQ(p.x, before.x + vx);  // pixels per step, not per second
  EXPECT_FLOAT_EQ(p.y, before.y + vy);
  EXPECT_FLOAT_EQ(p.size, before.size + before.size_change * 0.1f);
  // The age is just the time of the second update: a particle is not aged in the step that makes
  // it.
  EXPECT_FLOAT_EQ(p.age, 0.1f);
}

TEST_F(ParticleEmitterTest, BoundsFollowTheLiveParticlesWhenTracked) {
  ParticleEmitter e(Still(500), 0.0f);
  e.track_bounds(true);
  e.fire_at(100.0f, 50.0f);
  e.update(0.01f);
  // 500 * 0.01 = 5.
  ASSERT_EQ(e.count(), 5);
  ASSERT_FALSE(e.bounds().empty);
  for (int i = 0; i < e.count(); ++i) {
    EXPECT_GE(e.particle(i).x, e.bounds().x0);
    EXPECT_LE(e.particle(i).x, e.bounds().x1);
    EXPECT_GE(e.particle(i).y, e.bounds().y0);
    EXPECT_LE(e.particle(i).y, e.bounds().y1);
  }
  // New particles scatter by up to 2 around x = 100, so the bounds cannot be wider than 98 to 102.
  EXPECT_GE(e.bounds().x0, 98.0f);
  EXPECT_LE(e.bounds().x1, 102.0f);
  e.stop(true);
  // Bounds without particles are marked empty, so the flag has to be looked at before the corners.
  EXPECT_TRUE(e.bounds().empty);
}

// A particle picture of a size, without pixels.
class Sprite : public Kiln::Image {
 public:
  Sprite(int width, int height) {
    // Only the size is set; drawing that asked this image for its pixels would find none.
    mWidth = width;
    mHeight = height;
  }
};

// Notes every matrix blit with its place, colour and draw mode.
class BlitLog : public Kiln::Image {
 public:
  BlitLog() {
    mWidth = 200;
    mHeight = 200;
  }
  void BltImageMatrix(Kiln::Image*, float x, float y, const Kiln::Matrix3x3& matrix,
                      const Kiln::IntRect&, const Kiln::Color& color, int drawMode,
                      const Kiln::IntRect&, bool) override {
    // Two matrix entries are enough to read scale and turn: without spin the first is the size and
    // the second 0.
    blits.push_back({x, y, matrix.m[0][0], matrix.m[0][1], color, drawMode});
  }
  struct Blit {
    float x, y, m00, m01;
    Kiln::Color color;
    int mode;
  };
  std::vector<Blit> blits;
};

TEST_F(ParticleEmitterTest, DrawingTintsEachParticleAndRestoresTheContext) {
  ParticleSettings s = Still(100);
  s.image = std::make_shared<Sprite>(8, 8);
  s.color_start = s.color_end = {1.0f, 0.5f, 0.0f, 0.5f};
  s.size_start = s.size_end = 2.0f;
  ParticleEmitter e(s, 0.0f);
  e.set_additive(true);
  e.set_draw_offset(5.0f, 7.0f);
  e.fire_at(20.0f, 30.0f);
  e.update(0.01f);
  ASSERT_EQ(e.count(), 1);

  BlitLog target;
  Kiln::ImageGraphics g(&target);
  // A colour unlike the default, so a context that was reset rather than restored would be
  // noticed.
  g.SetColor(Kiln::Color(1, 2, 3, 4));
  e.draw(g);
  ASSERT_EQ(target.blits.size(), 1u);
  const BlitLog::Blit& b = target.blits[0];
  // The draw offset is added when drawing only; the particle's own position stays free of it.
  EXPECT_FLOAT_EQ(b.x, e.particle(0).x + 5.0f);
  EXPECT_FLOAT_EQ(b.y, e.particle(0).y + 7.0f);
  EXPECT_FLOAT_EQ(b.m00, 2.0f);  // no spin yet, size 2
  // 0.5 * 255 = 127.5 is cut to 127, not rounded up.
  EXPECT_EQ(b.color, Kiln::Color(255, 127, 0, 127));
  // Additive drawing uses mode 1; the emitter further down, without it, leaves 0.
  EXPECT_EQ(b.mode, 1);
  EXPECT_EQ(g.GetDrawMode(), 0);
  EXPECT_EQ(g.GetColor(), Kiln::Color(1, 2, 3, 4));
  EXPECT_FALSE(g.GetColorizeImages());

  // Components above 1 carry into the next byte; they are not clamped.
  ParticleSettings bright = s;
  // 1.01 * 255 is cut to 257, or 256 + 1: the 1 stays in green and the 256 adds 1 to the red above
  // it.
  bright.color_start = bright.color_end = {0.0f, 1.01f, 0.0f, 0.0f};
  ParticleEmitter carry(bright, 0.0f);
  carry.fire();
  carry.update(0.01f);
  // The log still holds the blit of the first emitter.
  target.blits.clear();
  carry.draw(g);
  ASSERT_EQ(target.blits.size(), 1u);
  EXPECT_EQ(target.blits[0].color, Kiln::Color(1, 1, 0, 0));  // 257 in the red place
  EXPECT_EQ(target.blits[0].mode, 0);
}

TEST_F(ParticleEmitterTest, ParticlesThatAreNotNumbersAreNotDrawn) {
  ParticleSettings s = Still(200);
  s.image = std::make_shared<Sprite>(8, 8);
  // Set directly, so the check made by load does not come in. The size change becomes infinity
  // minus infinity, which is not a number.
  s.size_start = s.size_end = INFINITY;
  ParticleEmitter e(s, 0.0f);
  e.fire();
  e.update(0.01f);
  // The particles are emitted and counted as usual; it is the drawing that leaves them out.
  ASSERT_EQ(e.count(), 2);
  BlitLog target;
  Kiln::ImageGraphics g(&target);
  e.draw(g);
  EXPECT_TRUE(target.blits.empty());
}

TEST_F(ParticleEmitterTest, WithoutAnImageNothingIsDrawn) {
  ParticleEmitter e(Still(100), 0.0f);
  e.fire();
  // One particle is alive by now, so the empty log comes from the missing image and not from
  // having nothing to draw.
  e.update(0.01f);
  BlitLog target;
  Kiln::ImageGraphics g(&target);
  e.draw(g);
  EXPECT_TRUE(target.blits.empty());
}

}  // namespace

}  // namespace particle_emitter_test
