#pragma once

// The sound functions of the application layer as the animation player
// uses them: instances of loaded sounds started, faded, moved and stopped by
// handle. By default they are the application's sound functions; tests
// install their own.

#include <cstdint>
#include <memory>

namespace talvo::kiln::a3d {

class SoundFunctions {
 public:
  virtual ~SoundFunctions() = default;
  // A new non-zero handle of an instance of the loaded sound; 0 when the id
  // is -1 or no instance can be made.
  virtual std::int32_t play_sound(std::int32_t id, bool looping) = 0;
  // Stops and releases the instance; nothing for a handle not in use.
  virtual void stop_sound(std::int32_t handle) = 0;
  virtual void fade_in_sound(std::int32_t handle, float speed) = 0;
  virtual void fade_out_sound(std::int32_t handle, bool stop_when_silent, float speed) = 0;
  virtual void set_sound_position(std::int32_t handle, float seconds) = 0;
  // The length of a loaded sound in seconds.
  virtual float sound_length(std::int32_t id) = 0;
};

// Installs an implementation (null: the application's) and returns the one
// before.
std::shared_ptr<SoundFunctions> set_sound_functions(std::shared_ptr<SoundFunctions> functions);

std::int32_t play_sound(std::int32_t id, bool looping);
void stop_sound(std::int32_t handle);
void fade_in_sound(std::int32_t handle, float speed);
void fade_out_sound(std::int32_t handle, bool stop_when_silent, float speed);
void set_sound_position(std::int32_t handle, float seconds);
float sound_length(std::int32_t id);

}  // namespace talvo::kiln::a3d
