#pragma once
// The procedures of the library found as "fmod.dll", shared by the sound
// manager (its start and close, MP3 sounds) and the FMOD music under one
// process-wide count.

#include <memory>
#include <string>

#include "platform/audio/fmod.h"
#include "platform/audio/library.h"

namespace Kiln {

class FMOD_INSTANCE {
public:
    explicit FMOD_INSTANCE(const std::string& fileName);
    virtual ~FMOD_INSTANCE();
    FMOD_INSTANCE(const FMOD_INSTANCE&) = delete;
    FMOD_INSTANCE& operator=(const FMOD_INSTANCE&) = delete;

    // Empty when the library and every procedure were found; else the
    // message saying what is missing.
    const std::string& GetError() const { return mError; }

    std::unique_ptr<platform::audio::library> mModule;
    platform::audio::fmod::set_buffer_size_fn FSOUND_SetBufferSize = nullptr;
    platform::audio::fmod::set_hwnd_fn FSOUND_SetHWND = nullptr;
    platform::audio::fmod::init_fn FSOUND_Init = nullptr;
    platform::audio::fmod::close_fn FSOUND_Close = nullptr;
    platform::audio::fmod::sample_load_fn FSOUND_Sample_Load = nullptr;
    platform::audio::fmod::sample_alloc_fn FSOUND_Sample_Alloc = nullptr;
    platform::audio::fmod::sample_free_fn FSOUND_Sample_Free = nullptr;
    platform::audio::fmod::sample_lock_fn FSOUND_Sample_Lock = nullptr;
    platform::audio::fmod::sample_unlock_fn FSOUND_Sample_Unlock = nullptr;
    platform::audio::fmod::sample_set_loop_points_fn FSOUND_Sample_SetLoopPoints = nullptr;
    platform::audio::fmod::sample_get_length_fn FSOUND_Sample_GetLength = nullptr;
    platform::audio::fmod::sample_get_defaults_fn FSOUND_Sample_GetDefaults = nullptr;
    platform::audio::fmod::sample_get_mode_fn FSOUND_Sample_GetMode = nullptr;
    platform::audio::fmod::play_sound_fn FSOUND_PlaySound = nullptr;
    platform::audio::fmod::channel_fn FSOUND_StopSound = nullptr;
    platform::audio::fmod::channel_value_fn FSOUND_SetVolume = nullptr;
    platform::audio::fmod::channel_value_fn FSOUND_SetPaused = nullptr;
    platform::audio::fmod::set_loop_mode_fn FSOUND_SetLoopMode = nullptr;
    platform::audio::fmod::channel_fn FSOUND_IsPlaying = nullptr;
    platform::audio::fmod::stream_open_file_fn FSOUND_Stream_OpenFile = nullptr;
    platform::audio::fmod::stream_close_fn FSOUND_Stream_Close = nullptr;
    platform::audio::fmod::stream_play_fn FSOUND_Stream_Play = nullptr;
    platform::audio::fmod::song_load_fn FMUSIC_LoadSong = nullptr;
    platform::audio::fmod::song_fn FMUSIC_PlaySong = nullptr;
    platform::audio::fmod::song_fn FMUSIC_StopSong = nullptr;
    platform::audio::fmod::song_value_fn FMUSIC_SetLooping = nullptr;
    platform::audio::fmod::song_value_fn FMUSIC_SetOrder = nullptr;
    platform::audio::fmod::song_value_fn FMUSIC_SetPaused = nullptr;
    platform::audio::fmod::song_value_fn FMUSIC_SetMasterVolume = nullptr;
    platform::audio::fmod::song_fn FMUSIC_IsPlaying = nullptr;
    platform::audio::fmod::song_fn FMUSIC_FreeSong = nullptr;

private:
    std::string mError;
};

// One more user of the process-wide instance, which loads the library on
// first use; null (the missing library or procedure logged, followed by
// what stays off) when it cannot be used.
FMOD_INSTANCE* AcquireFModInstance(const char* whatStaysOff);
// One user fewer; the last one deletes the instance.
void ReleaseFModInstance();

} // namespace Kiln
