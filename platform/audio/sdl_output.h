#pragma once
// SDL audio as the output's device.

#include "platform/audio/output.h"

namespace platform::audio {

// Opens an SDL audio device that pulls the mix in the format; false when
// SDL has no audio or refuses the format.
bool sdl_output_open(const output_format& format);
// Stops the device and waits until its callback has returned.
void sdl_output_close();

} // namespace platform::audio
