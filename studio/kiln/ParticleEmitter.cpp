/*
 * Converts particle settings to and from fixed-offset, little-endian records and runs a particle
 * simulation on them. Loading decodes the bytes, then checks the values and zeroes the record when
 * one is unusable. The emitter keeps its own copy of the settings; update gathers time and hands
 * it to update_step, which ages and moves the live particles before it spawns new ones, and draw
 * only reads the result. Live particles fill the first count_ slots of a fixed array. The previous
 * and current positions span the segment on which new particles appear.
 */
#include "studio/kiln/ParticleEmitter.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "framework/core/util/AffineTransform.h"
#include "framework/core/util/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/pak/PakFileAccess.h"
#include "platform/posix/file.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"

namespace talvo::kiln {

namespace {

// π/2 as the single-precision value the emission angles use.
constexpr float half_pi = 1.5707964f;

// The byte offsets of the fields in a ".psi" file.
enum Offset : std::size_t {
  // The four bytes before this field are skipped by load and left zero by to_bytes. The last field
  // ends at 124 + 4 = 128, the file size.
  at_emission = 4,
  at_lifetime = 8,
  at_life_min = 12,
  at_life_max = 16,
  at_direction = 20,
  at_spread = 24,
  at_relative = 28,
  at_speed_min = 32,
  at_speed_max = 36,
  at_gravity_min = 40,
  at_gravity_max = 44,
  at_radial_min = 48,
  at_radial_max = 52,
  at_tangential_min = 56,
  at_tangential_max = 60,
  at_size_start = 64,
  at_size_end = 68,
  at_size_variation = 72,
  at_spin_start = 76,
  at_spin_end = 80,
  at_spin_variation = 84,
  at_color_start = 88,
  // A colour takes four floats, 16 bytes, so the end colour starts at 88 + 16 = 104 and the
  // variation at 120.
  at_color_end = 104,
  at_color_variation = 120,
  at_alpha_variation = 124,
};

// Speeds and accelerations are stored in hundredths.
constexpr float stored_scale = 100.0f;

// Puts the value together low byte first, whatever the machine's own byte order. The caller keeps
// at + 3 inside the buffer.
std::uint32_t get_u32(const unsigned char* bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

float get_float(const unsigned char* bytes, std::size_t at) {
  return std::bit_cast<float>(get_u32(bytes, at));
}

void put_u32_at(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put_float(std::string& bytes, std::size_t at, float value) {
  put_u32_at(bytes, at, std::bit_cast<std::uint32_t>(value));
}

// A colour component times 255, truncated; out of the int range (and NaN)
// as the processor's truncation gives it.
std::uint32_t colour_byte_value(float component) {
  const float scaled = component * 255.0f;
  // The negated test also catches NaN, for which both comparisons are false. Casting such a value
  // to an integer would be undefined.
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0x80000000u;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled));
}

// The particle's colour packed as ((a·256 + r)·256 + g)·256 + b in 32 bits,
// so components above 1 carry into the next byte.
Kiln::Color particle_colour(const ParticleEmitter::Particle& p) {
  // Alpha 1, red 0.5, green 0 and blue 0 give 255, 127, 0 and 0, packed as 0xFF7F0000. A red of
  // 1.01 gives 257, which leaves 1 in the red byte and adds 1 to alpha.
  std::uint32_t packed = colour_byte_value(p.alpha);
  packed = packed * 256u + colour_byte_value(p.red);
  packed = packed * 256u + colour_byte_value(p.green);
  packed = packed * 256u + colour_byte_value(p.blue);
  return Kiln::Color(packed);
}

}  // namespace

// Halving the float's bits and taking them from the constant gives a first guess at 1/sqrt(s),
// which one Newton step refines. For s = 0 the result is huge but finite, so a particle exactly on
// the emitter gets 0 times it, a zero direction and not NaN.
float inv_sqrt(float s) {
  const auto i = std::bit_cast<std::int32_t>(s);
  const float y = std::bit_cast<float>(0x5F3759DF - (i >> 1));
  return y * (1.5f - 0.4999f * s * y * y);
}

// Takes exactly one random number per call, even when a equals b, so the range does not change how
// far the generator advances.
float particle_random(float a, float b) {
  const std::int32_t n = Kiln::NextRandomInt();
  return a + (b - a) * (static_cast<float>(n % 32767) / 32767.0f);
}

// The reset replaces the whole record, an attached image included, so the owner attaches the image
// after loading. False does not always mean a zero record: a short file keeps the fields it gave
// when they are usable.
bool ParticleSettings::load(const std::string& path) {
  *this = ParticleSettings{};
  unsigned char bytes[file_size] = {};
  PakFile* file = Kiln::OpenPakOrDiskFile(path, "rb");
  if (!file) return false;
  const std::size_t read = Kiln::ReadPakOrDisk(bytes, 1, file_size, file);
  Kiln::ClosePakOrDiskFile(file);

  emission = static_cast<std::int32_t>(get_u32(bytes, at_emission));
  lifetime = get_float(bytes, at_lifetime);
  life_min = get_float(bytes, at_life_min);
  life_max = get_float(bytes, at_life_max);
  direction = get_float(bytes, at_direction);
  spread = get_float(bytes, at_spread);
  // Only the first of the field's four bytes is tested; to_bytes puts the low byte of its 1 there.
  relative = bytes[at_relative] != 0;
  // A stored 250 becomes a speed of 2.5, and to_bytes multiplies it back.
  speed_min = get_float(bytes, at_speed_min) / stored_scale;
  speed_max = get_float(bytes, at_speed_max) / stored_scale;
  gravity_min = get_float(bytes, at_gravity_min) / stored_scale;
  gravity_max = get_float(bytes, at_gravity_max) / stored_scale;
  radial_min = get_float(bytes, at_radial_min) / stored_scale;
  radial_max = get_float(bytes, at_radial_max) / stored_scale;
  tangential_min = get_float(bytes, at_tangential_min) / stored_scale;
  tangential_max = get_float(bytes, at_tangential_max) / stored_scale;
  size_start = get_float(bytes, at_size_start);
  size_end = get_float(bytes, at_size_end);
  size_variation = get_float(bytes, at_size_variation);
  spin_start = get_float(bytes, at_spin_start);
  spin_end = get_float(bytes, at_spin_end);
  spin_variation = get_float(bytes, at_spin_variation);
  for (std::size_t c = 0; c < 4; ++c) {
    color_start[c] = get_float(bytes, at_color_start + 4 * c);
    color_end[c] = get_float(bytes, at_color_end + 4 * c);
  }
  color_variation = get_float(bytes, at_color_variation);
  alpha_variation = get_float(bytes, at_alpha_variation);
  // Judged after the scaling, so the limits apply to the divided speeds and accelerations.
  const std::string unusable = why_unusable();
  if (read != file_size) {
    // The effect goes on with the fields read, when it can draw with them;
    // the file is named once.
    if (!unusable.empty()) *this = ParticleSettings{};
    report_left_out_file(log_error, "particle settings", path, FileSense::read, false,
                         "particle settings (it is cut short)");
    return false;
  }
  if (!unusable.empty()) {
    *this = ParticleSettings{};
    report_left_out_file(log_error, "particle settings", path, FileSense::read, false,
                         "particle settings (it is damaged: " + unusable + ")");
    return false;
  }
  return true;
}

std::string ParticleSettings::why_unusable() const {
  // Far beyond what an effect is made with, and small enough that a
  // particle's sums over its life stay finite.
  constexpr float most = 1.0e6f;
  // NaN fails both comparisons and an infinity fails one, so this range test also rejects values
  // that are not finite.
  const auto within = [](float v, float low, float high) { return v >= low && v <= high; };
  if (emission < 0 || emission > static_cast<std::int32_t>(most))
    return "the particles a second are out of bounds";
  // -1 is the one negative value let through, because fire and is_emitting compare with exactly
  // that number.
  if (lifetime != -1.0f && !within(lifetime, 0.0f, most))
    return "the time of emitting is out of bounds";
  if (!within(life_min, 0.0f, most) || !within(life_max, 0.0f, most))
    return "a particle's life is out of bounds";
  struct Named {
    const char* what;
    float value;
  };
  // Both ends of a range share one wording, so the message names the quantity but not which end is
  // out of bounds.
  const Named values[] = {
      {"the direction", direction},
      {"the spread", spread},
      {"the speed", speed_min},
      {"the speed", speed_max},
      {"the gravity", gravity_min},
      {"the gravity", gravity_max},
      {"the radial acceleration", radial_min},
      {"the radial acceleration", radial_max},
      {"the tangential acceleration", tangential_min},
      {"the tangential acceleration", tangential_max},
      {"the size", size_start},
      {"the size", size_end},
      {"the size's variation", size_variation},
      {"the spin", spin_start},
      {"the spin", spin_end},
      {"the spin's variation", spin_variation},
      {"the colour", color_start[0]},
      {"the colour", color_start[1]},
      {"the colour", color_start[2]},
      {"the colour", color_start[3]},
      {"the colour", color_end[0]},
      {"the colour", color_end[1]},
      {"the colour", color_end[2]},
      {"the colour", color_end[3]},
      {"the colour's variation", color_variation},
      {"the alpha's variation", alpha_variation},
  };
  for (const Named& named : values)
    if (!within(named.value, -most, most)) return std::string(named.what) + " is out of bounds";
  return {};
}

bool ParticleSettings::load_named(const std::string& path) {
  // A refused path never reaches load, so the record is zeroed here, as load would do for a file
  // that does not open.
  if (refuse_content_path(log_error, "particle settings", path, FileSense::read)) {
    *this = ParticleSettings{};
    return false;
  }
  if (load(path)) return true;
  // load itself reports a short or damaged file, so only one that does not exist is named here.
  if (!Kiln::ExistsPakOrDisk(path))
    report_left_out_file(log_error, "particle settings", path, FileSense::read, true, {});
  return false;
}

std::string ParticleSettings::to_bytes() const {
  std::string bytes(file_size, '\0');
  put_u32_at(bytes, at_emission, static_cast<std::uint32_t>(emission));
  put_float(bytes, at_lifetime, lifetime);
  put_float(bytes, at_life_min, life_min);
  put_float(bytes, at_life_max, life_max);
  put_float(bytes, at_direction, direction);
  put_float(bytes, at_spread, spread);
  put_u32_at(bytes, at_relative, relative ? 1u : 0u);
  put_float(bytes, at_speed_min, speed_min * stored_scale);
  put_float(bytes, at_speed_max, speed_max * stored_scale);
  put_float(bytes, at_gravity_min, gravity_min * stored_scale);
  put_float(bytes, at_gravity_max, gravity_max * stored_scale);
  put_float(bytes, at_radial_min, radial_min * stored_scale);
  put_float(bytes, at_radial_max, radial_max * stored_scale);
  put_float(bytes, at_tangential_min, tangential_min * stored_scale);
  put_float(bytes, at_tangential_max, tangential_max * stored_scale);
  put_float(bytes, at_size_start, size_start);
  put_float(bytes, at_size_end, size_end);
  put_float(bytes, at_size_variation, size_variation);
  put_float(bytes, at_spin_start, spin_start);
  put_float(bytes, at_spin_end, spin_end);
  put_float(bytes, at_spin_variation, spin_variation);
  for (std::size_t c = 0; c < 4; ++c) {
    put_float(bytes, at_color_start + 4 * c, color_start[c]);
    put_float(bytes, at_color_end + 4 * c, color_end[c]);
  }
  put_float(bytes, at_color_variation, color_variation);
  put_float(bytes, at_alpha_variation, alpha_variation);
  return bytes;
}

bool ParticleSettings::save(const std::string& path) const {
  const std::string bytes = to_bytes();
  platform::file_open_options options;
  options.write = true;
  options.create = true;
  // Without truncation a longer earlier file would keep its tail behind the new bytes.
  options.truncate = true;
  const std::string target = platform::resolve_path(path);
  const platform::file_handle file = platform::open_file(target.c_str(), options);
  if (file == platform::invalid_file) return false;
  const bool written = platform::write_file(file, bytes.data(), bytes.size()) ==
                       static_cast<std::int64_t>(bytes.size());
  // The close stands first in the condition so that it runs even after a short write. A failed
  // close also makes the save fail.
  return platform::close_file(file) && written;
}

// A step_ left at 0 is what update takes as the sign for variable steps. A rate of 50 gives steps
// of 0.02 seconds.
ParticleEmitter::ParticleEmitter(const ParticleSettings& settings, float frames_per_second)
    : settings_(settings) {
  // A rate that is not positive would make the fixed steps run backwards
  // for ever: such an emitter steps with the elapsed time.
  if (frames_per_second > 0.0f && std::isfinite(frames_per_second))
    step_ = 1.0f / frames_per_second;
}

// Restarts the clock but keeps the live particles and the emission rest. An age of -1 is below
// zero, so update_step does not advance it and the emitter does not run out.
void ParticleEmitter::fire() {
  age_ = settings_.lifetime == -1.0f ? -1.0f : 0.0f;
  step_time_ = 0.0f;
}

void ParticleEmitter::fire_at(float x, float y) {
  age_ = stopped;
  previous_x_ = x_ = x;
  previous_y_ = y_ = y;
  fire();
}

void ParticleEmitter::move_to(float x, float y, bool move_particles) {
  if (move_particles) {
    const float dx = x - x_;
    const float dy = y - y_;
    // The particles and the previous position shift by the same amount, so the spawn segment keeps
    // its length and direction. Moving from x = 10 to 30 with a previous x of 4 makes that 24, and
    // the segment is still 6 long.
    for (int i = 0; i < count_; ++i) {
      particles_[static_cast<std::size_t>(i)].x += dx;
      particles_[static_cast<std::size_t>(i)].y += dy;
    }
    previous_x_ += dx;
    previous_y_ += dy;
  } else if (age_ == stopped) {
    // A stopped emitter leaves no way behind, so a later fire does not scatter particles over the
    // distance moved meanwhile.
    previous_x_ = x;
    previous_y_ = y;
  } else {
    // The segment starts where the emitter stood before this move. A second move before the next
    // step replaces it, so it covers the last move alone.
    previous_x_ = x_;
    previous_y_ = y_;
  }
  x_ = x;
  y_ = y;
}

// Without kill_particles the live ones go on through later updates until their lives end.
void ParticleEmitter::stop(bool kill_particles) {
  age_ = stopped;
  if (kill_particles) {
    count_ = 0;
    bounds_.empty = true;
  }
}

// With an endless lifetime this stays true after stop, unlike finished, which goes by the age and
// the live count.
bool ParticleEmitter::is_emitting() const { return settings_.lifetime == -1.0f || age_ != stopped; }

void ParticleEmitter::update(float seconds) {
  // A time that is not a number would stop the fixed steps for good.
  if (!std::isfinite(seconds)) return;
  if (step_ == 0.0f) {
    update_step(seconds);
    return;
  }
  step_time_ += seconds;
  if (!(step_time_ >= step_)) return;
  // With a step of 0.02, a call that brings the gathered time to 0.05 simulates once; the loop
  // then takes off 0.02 twice and keeps about 0.01.
  update_step(step_);
  // Drop the surplus whole steps. A gathered time so large that a step no
  // longer changes it is cut at once.
  while (step_time_ >= step_) {
    const float rest = step_time_ - step_;
    if (rest == step_time_) {
      step_time_ = std::fmod(step_time_, step_);
      break;
    }
    step_time_ = rest;
  }
}

// The order matters: the emitter's clock runs first, so a lifetime that ends in this step spawns
// nothing more, and spawning comes last, so new particles are not moved in the step that made
// them.
void ParticleEmitter::update_step(float seconds) {
  const float dt = seconds;
  if (age_ >= 0.0f) {
    age_ += dt;
    if (age_ >= settings_.lifetime) age_ = stopped;
  }
  // The box is rebuilt in each step from the particles that survive it and those it spawns.
  if (tracking_) bounds_.empty = true;

  for (int i = 0; i < count_;) {
    Particle& p = particles_[static_cast<std::size_t>(i)];
    p.age += dt;
    if (p.age >= p.life) {
      // The last live particle fills the freed slot and i stays, so that one is aged next. With
      // five live and slot 1 expiring, slot 4 moves to slot 1. The array is therefore not in order
      // of age.
      --count_;
      p = particles_[static_cast<std::size_t>(count_)];
      continue;
    }
    const float dx = p.x - x_;
    const float dy = p.y - y_;
    const float scale = inv_sqrt(dx * dx + dy * dy);
    const float nx = dx * scale;
    const float ny = dy * scale;
    // (nx, ny) points from the emitter to the particle and (-ny, nx) lies at a right angle to it.
    // For a particle at (3, 4) from the emitter, a tangential value of 10 gives about (-8, 6).
    const float ax = p.radial * nx + p.tangential * -ny;
    const float ay = p.radial * ny + p.tangential * nx;
    p.velocity_x += ax * dt;
    p.velocity_y += ay * dt;
    p.velocity_y += p.gravity * dt;
    // Velocities are in pixels per step.
    p.x += p.velocity_x;
    p.y += p.velocity_y;
    p.spin += p.spin_change * dt;
    p.size += p.size_change * dt;
    p.red += p.red_change * dt;
    p.green += p.green_change * dt;
    p.blue += p.blue_change * dt;
    p.alpha += p.alpha_change * dt;
    if (tracking_) take_in(p.x, p.y);
    ++i;
  }

  if (age_ != stopped) {
    // The fraction is carried over so that low rates still emit. With 30 a second and steps of
    // 0.02, the need is 0.6, which spawns none, then 1.2, which spawns one and keeps 0.2.
    const float needed = dt * static_cast<float>(settings_.emission) + emission_rest_;
    const float whole = std::trunc(needed);
    emission_rest_ = needed - whole;
    // At most the free slots are filled, whatever the need.
    const int room = max_particles - count_;
    // Compared as floats before the cast, because a large count might not fit an int. Particles
    // without a slot are dropped, not postponed: the rest holds only the fraction.
    const int n = whole > static_cast<float>(room) ? room
                  : whole > 0.0f                   ? static_cast<int>(whole)
                                                   : 0;
    for (int k = 0; k < n && count_ < max_particles; ++k) spawn();
  }
  // Closes the segment, so without another move the next particles start from a single point.
  previous_x_ = x_;
  previous_y_ = y_;
}

// Needs a free slot at count_, which the caller checks. It draws fifteen random numbers whatever
// the settings; adding, removing or reordering a draw changes what a replay shows.
void ParticleEmitter::spawn() {
  const ParticleSettings& s = settings_;
  Particle& p = particles_[static_cast<std::size_t>(count_)];
  p.age = 0.0f;
  p.life = particle_random(s.life_min, s.life_max);

  // One t serves both coordinates, which keeps the point on the straight segment. The two draws
  // after it scatter the point by up to 2 on each axis.
  const float t = particle_random(0.0f, 1.0f);
  p.x = previous_x_ + (x_ - previous_x_) * t;
  p.y = previous_y_ + (y_ - previous_y_) * t;
  p.x += particle_random(-2.0f, 2.0f);
  p.y += particle_random(-2.0f, 2.0f);

  // The quarter turn makes direction 0 point towards negative y, and half the spread is taken off
  // to centre it. Direction 0 with spread 1 gives angles from about -2.07 to -1.07.
  float angle = s.direction - half_pi + particle_random(0.0f, s.spread) - s.spread * 0.5f;
  // The added quarter turn cancels the one above, so direction 0 points back the way the emitter
  // came: a move towards positive x gives π. An emitter that has not moved gives atan2(0, 0) = 0,
  // towards positive x.
  if (s.relative) angle += std::atan2(previous_y_ - y_, previous_x_ - x_) + half_pi;
  const float speed = particle_random(s.speed_min, s.speed_max);
  p.velocity_x = std::cos(angle) * speed;
  p.velocity_y = std::sin(angle) * speed;

  p.gravity = particle_random(s.gravity_min, s.gravity_max);
  p.radial = particle_random(s.radial_min, s.radial_max);
  p.tangential = particle_random(s.tangential_min, s.tangential_max);

  // The variation widens the starting range towards the end size: sizes 1 and 3 with 0.5 start
  // between 1 and 2, and 0 starts at 1.
  p.size =
      particle_random(s.size_start, s.size_start + (s.size_end - s.size_start) * s.size_variation);
  // Brings the size to its end value as the life ends: from 1.5 to 3 in 2 seconds is 0.75 a
  // second. A life of 0 divides by zero here, but update_step removes such a particle before it
  // applies the rates, unless the time is negative.
  p.size_change = (s.size_end - p.size) / p.life;
  p.spin =
      particle_random(s.spin_start, s.spin_start + (s.spin_end - s.spin_start) * s.spin_variation);
  p.spin_change = (s.spin_end - p.spin) / p.life;

  // Each channel has its own draw, so the variation can shift the hue as well as the brightness.
  const auto component = [&](int c, float variation) {
    const float start = s.color_start[static_cast<std::size_t>(c)];
    const float end = s.color_end[static_cast<std::size_t>(c)];
    return particle_random(start, start + (end - start) * variation);
  };
  p.red = component(0, s.color_variation);
  p.green = component(1, s.color_variation);
  p.blue = component(2, s.color_variation);
  p.alpha = component(3, s.alpha_variation);
  p.red_change = (s.color_end[0] - p.red) / p.life;
  p.green_change = (s.color_end[1] - p.green) / p.life;
  p.blue_change = (s.color_end[2] - p.blue) / p.life;
  p.alpha_change = (s.color_end[3] - p.alpha) / p.life;

  if (tracking_) take_in(p.x, p.y);
  ++count_;
}

void ParticleEmitter::take_in(float x, float y) {
  // The first point replaces an empty box, whose zeros would otherwise pull a corner to the
  // origin. The box covers the particles' points, without their size or the draw offset.
  if (bounds_.empty) {
    bounds_ = Bounds{x, y, x, y, false};
    return;
  }
  bounds_.x0 = std::min(bounds_.x0, x);
  bounds_.x1 = std::max(bounds_.x1, x);
  bounds_.y0 = std::min(bounds_.y0, y);
  bounds_.y1 = std::max(bounds_.y1, y);
}

void ParticleEmitter::draw(Kiln::Graphics& graphics) const {
  Kiln::ImageGraphics* g = Kiln::ImageGraphics::Of(&graphics);
  // Thrown even when there is nothing to draw, since the early return comes after this test.
  if (!g) throw std::invalid_argument("particles draw only through an image drawing context");
  Kiln::Image* image = settings_.image.get();
  if (!image || count_ == 0) return;

  const int mode = g->GetDrawMode();
  // Only modes 0 and 1 are exchanged to fit the flag; another mode stays as the caller set it.
  if (additive_ && mode == 0) g->SetDrawMode(1);
  if (!additive_ && mode == 1) g->SetDrawMode(0);
  g->SetColorizeImages(true);
  const Kiln::Color colour = g->GetColor();

  for (int i = 0; i < count_; ++i) {
    const Particle& p = particles_[static_cast<std::size_t>(i)];
    // The angle is the present spin times the age, not a sum over the steps: a spin of 2 at age
    // 0.5 gives 1. A changing spin therefore also alters the turn already made.
    const float angle = p.spin * p.age;
    const float x = p.x + offset_x_;
    const float y = p.y + offset_y_;
    if (!std::isfinite(angle) || !std::isfinite(p.size) || !std::isfinite(x) || !std::isfinite(y))
      continue;
    g->SetColor(particle_colour(p));
    Kiln::AffineTransform transform;
    transform.Rotate(angle);
    transform.Scale(p.size, p.size);
    g->DrawImageTransform(image, transform, x, y);
  }

  // Colour and draw mode go back to the values read above, while colorizing is switched off
  // whatever it was before.
  g->SetColor(colour);
  g->SetColorizeImages(false);
  g->SetDrawMode(mode);
}

}  // namespace talvo::kiln
