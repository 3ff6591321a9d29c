/*
 * Passes sound calls to one shared object that set_sound_functions() installs. While none is
 * installed, each of the playing, fading, positioning and length calls throws an Exception.
 */
#include "talvo/a3d/SoundFunctions.h"

#include "tv/Exception.h"

namespace talvo::kiln {
namespace {

// A static inside the function is built on first use, so installing works even during the start-up
// of other static objects.
std::shared_ptr<SoundFunctions>& installed() {
  static std::shared_ptr<SoundFunctions> functions;
  return functions;
}

// The installed functions (main thread only, as all sound calls).
SoundFunctions& functions() {
  SoundFunctions* f = installed().get();
  if (!f) throw Exception("Sound functions are not available: no sound can be played");
  return *f;
}

}  // namespace

// After the swap f holds the earlier object, so the caller can put it back later; passing null
// uninstalls.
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

}  // namespace talvo::kiln
