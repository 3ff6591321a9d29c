#include "platform/audio/sdl_output.h"

#include <SDL.h>

#include <cstdio>

#include "platform/audio/mixer.h"

namespace platform::audio {

namespace {

SDL_AudioDeviceID device = 0;
output_format device_format;

void SDLCALL fill(void*, Uint8* stream, int length)
{
    const std::size_t frame_bytes = sizeof(std::int16_t) * device_format.channels;
    // While nothing plays the device's thread sleeps here.
    render_mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / frame_bytes, device_format, true);
}

} // namespace

bool sdl_output_open(const output_format& format)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no SDL audio: %s\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.rate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    want.callback = &fill;
    device_format = format;
    // SDL converts to whatever the device takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        std::fprintf(stderr, "audio: cannot open an SDL audio device: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    allow_mix_waits(true);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void sdl_output_close()
{
    if (device == 0)
        return;
    // Closing waits for the device's thread, which must not wait for sound.
    allow_mix_waits(false);
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace platform::audio
