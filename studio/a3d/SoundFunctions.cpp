/*
 * Routes the player's sound calls to a replaceable implementation. Each free function asks
 * functions() for the current one on every call, so a replacement takes effect at once, and a
 * handle obtained earlier then goes to the new implementation.
 */
#include "studio/a3d/SoundFunctions.h"

#include "studio/kiln/Sounds.h"

namespace talvo::kiln::a3d {
namespace {

// Returned by reference so that set_sound_functions can swap the pointer in place; it is null
// until something is installed.
std::shared_ptr<SoundFunctions>& installed() {
  static std::shared_ptr<SoundFunctions> functions;
  return functions;
}

// The application's sound functions.
class ApplicationSounds : public SoundFunctions {
 public:
  std::int32_t play_sound(std::int32_t id, bool looping) override {
    // The kiln:: qualifier is needed: a bare play_sound would find this member and call itself
    // without end.
    return kiln::play_sound(id, looping);
  }
  void stop_sound(std::int32_t handle) override { kiln::stop_sound(handle); }
  void fade_in_sound(std::int32_t handle, float speed) override {
    kiln::fade_in_sound(handle, speed);
  }
  void fade_out_sound(std::int32_t handle, bool stop_when_silent, float speed) override {
    kiln::fade_out_sound(handle, stop_when_silent, speed);
  }
  void set_sound_position(std::int32_t handle, float seconds) override {
    kiln::set_sound_position_seconds(handle, seconds);
  }
  float sound_length(std::int32_t id) override { return kiln::sound_length_seconds(id); }
};

// The installed functions, else the application's (main thread only, as
// all sound calls).
SoundFunctions& functions() {
  static ApplicationSounds application;
  SoundFunctions* f = installed().get();
  return f ? *f : application;
}

}  // namespace

// After the swap the parameter holds the former pointer. Passing the result back later restores
// it, including null for the application's functions.
std::shared_ptr<SoundFunctions> set_sound_functions(std::shared_ptr<SoundFunctions> f) {
  std::swap(installed(), f);
  return f;
}

std::int32_t play_sound(std::int32_t id, bool looping) {
  return functions().play_sound(id, looping);
}
void stop_sound(std::int32_t handle) { functions().stop_sound(handle); }
void fade_in_sound(std::int32_t handle, float speed) { functions().fade_in_sound(handle, speed); }
void fade_out_sound(std::int32_t handle, bool stop_when_silent, float speed) {
  functions().fade_out_sound(handle, stop_when_silent, speed);
}
void set_sound_position(std::int32_t handle, float seconds) {
  functions().set_sound_position(handle, seconds);
}
float sound_length(std::int32_t id) { return functions().sound_length(id); }

}  // namespace talvo::kiln::a3d
