#pragma once

// Particle effects: the settings of an effect, read from a 128-byte ".psi"
// file, and an emitter that spawns up to 500 particles of one settings
// record along the path its position took, moves and ages them, and draws
// them with the settings' image. The random draws come from the framework's
// generator in a fixed order, so recordings replay them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Kiln {
class Graphics;
class Image;
}  // namespace Kiln

namespace talvo::kiln {

struct ParticleSettings {
  // The size of a ".psi" file.
  static constexpr std::size_t file_size = 128;

  // Not in the file: attached by the owner.
  std::shared_ptr<Kiln::Image> image;
  std::int32_t emission = 0;  // particles per second
  float lifetime = 0.0f;      // seconds of emitting; -1 without end
  float life_min = 0.0f;
  float life_max = 0.0f;
  float direction = 0.0f;  // radians
  float spread = 0.0f;
  bool relative = false;  // the direction turns with the emitter's movement
  float speed_min = 0.0f;
  float speed_max = 0.0f;
  float gravity_min = 0.0f;
  float gravity_max = 0.0f;
  float radial_min = 0.0f;
  float radial_max = 0.0f;
  float tangential_min = 0.0f;
  float tangential_max = 0.0f;
  float size_start = 0.0f;
  float size_end = 0.0f;
  float size_variation = 0.0f;
  float spin_start = 0.0f;
  float spin_end = 0.0f;
  float spin_variation = 0.0f;
  std::array<float, 4> color_start{};  // r, g, b, a; 0..1
  std::array<float, 4> color_end{};
  float color_variation = 0.0f;  // r, g and b
  float alpha_variation = 0.0f;

  // Zeroes the record and reads the file (archives first, then the disk);
  // speeds and accelerations are stored in hundredths. A file that does not
  // open leaves the record zero (its caller knows whether it may be
  // absent); a short one leaves the missing fields zero and is named once
  // a run in the log. Settings the effect cannot use (see why_unusable)
  // leave the record zero, and the file is named once a run as damaged.
  // True when all 128 bytes were read and can be used.
  bool load(const std::string& path);
  // Empty when every value is one the effect can draw with: finite, a
  // rate, count, time or size of a bounded magnitude, lives not negative,
  // the lifetime -1 (endless) or not negative. Else which value is not.
  std::string why_unusable() const;
  // The same for settings the content names: a file found nowhere is named
  // once a run in the log as missing, and a path that names nothing (a
  // control character, a way outside the game's folders) is not opened and
  // named with why.
  bool load_named(const std::string& path);
  // The 128 bytes load reads back into the same record (the image aside).
  std::string to_bytes() const;
  // Writes to_bytes to the file; false when it cannot be written.
  bool save(const std::string& path) const;
};

class ParticleEmitter {
 public:
  static constexpr int max_particles = 500;
  // The emitter's age while stopped.
  static constexpr float stopped = -2.0f;

  struct Particle {
    float x, y;
    float velocity_x, velocity_y;
    float gravity;
    float radial;
    float tangential;
    float spin, spin_change;
    float size, size_change;
    float red, green, blue, alpha;
    float red_change, green_change, blue_change, alpha_change;
    float age;
    float life;
  };

  struct Bounds {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    bool empty = true;
  };

  // Stopped, without particles. With frames_per_second > 0 the emitter
  // simulates in fixed steps of 1 / frames_per_second; otherwise (0, a
  // negative rate or none at all) with the elapsed time of each update.
  ParticleEmitter(const ParticleSettings& settings, float frames_per_second);

  // Starts emitting (without end when the lifetime is -1).
  void fire();
  // Puts the emitter at the point without a trail, then fires.
  void fire_at(float x, float y);
  // Moves the emitter; with move_particles the live particles move along,
  // otherwise the next particles spawn along the way.
  void move_to(float x, float y, bool move_particles);
  // Stops emitting; kill_particles removes the live ones too.
  void stop(bool kill_particles);
  // True with an endless lifetime, else while not stopped.
  bool is_emitting() const;

  // Fixed steps: at most one step per call; surplus whole steps are dropped.
  // A time that is not a finite number is ignored.
  void update(float seconds);
  // One simulation step.
  void update_step(float seconds);
  // Draws the live particles through an image drawing context (additively
  // when the additive flag is set). Particles whose place, size or spin is
  // not a finite number are not drawn.
  void draw(Kiln::Graphics& graphics) const;

  const ParticleSettings& settings() const noexcept { return settings_; }
  bool additive() const noexcept { return additive_; }
  void set_additive(bool additive) noexcept { additive_ = additive; }
  void set_draw_offset(float x, float y) noexcept {
    offset_x_ = x;
    offset_y_ = y;
  }
  // Seconds since firing while emitting, -1 while emitting without end,
  // stopped (-2) when stopped.
  float age() const noexcept { return age_; }
  int count() const noexcept { return count_; }
  const Particle& particle(int index) const { return particles_[static_cast<std::size_t>(index)]; }
  // Stopped with no live particles.
  bool finished() const noexcept { return age_ == stopped && count_ == 0; }
  float step() const noexcept { return step_; }
  float step_time() const noexcept { return step_time_; }
  float emission_rest() const noexcept { return emission_rest_; }
  float x() const noexcept { return x_; }
  float y() const noexcept { return y_; }
  float previous_x() const noexcept { return previous_x_; }
  float previous_y() const noexcept { return previous_y_; }

  // Keeps a box around the live particles (off after construction).
  void track_bounds(bool on) noexcept { tracking_ = on; }
  const Bounds& bounds() const noexcept { return bounds_; }

 private:
  void take_in(float x, float y);
  void spawn();

  ParticleSettings settings_;
  bool additive_ = false;
  float step_ = 0.0f;
  float step_time_ = 0.0f;
  float age_ = stopped;
  float emission_rest_ = 0.0f;
  float previous_x_ = 0.0f, previous_y_ = 0.0f;
  float x_ = 0.0f, y_ = 0.0f;
  float offset_x_ = 0.0f, offset_y_ = 0.0f;
  int count_ = 0;
  Bounds bounds_;
  bool tracking_ = false;
  std::array<Particle, max_particles> particles_;
};

// The fast inverse square root with one refinement step (0.4999, not 0.5).
float inv_sqrt(float s);
// a + (b - a) * ((n mod 32767) / 32767) with the framework's next random
// number n; a may exceed b.
float particle_random(float a, float b);

}  // namespace talvo::kiln
