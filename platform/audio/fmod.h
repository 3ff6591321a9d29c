#pragma once
// The library found as "fmod.dll": whole samples decoded from files or made
// empty, played on numbered channels, and tracker modules ("songs"), all in
// the mixer. Procedures are found by the decorated names in names below.
// Values:
//   samples and songs: opaque handles that are never reused, so a freed one
//     is refused, never mistaken for another;
//   sample index: -1 (a new sample; no other index is offered);
//   sample mode bits: 0x01 loop off, 0x02 loop on (wins over 0x01), 0x08
//     8 bits (else 16), 0x20 mono (else stereo); 0x10 and 0x40 name 16 bits
//     and stereo outright;
//   sample lengths, positions and loop points in frames; the loop end is
//     the last frame that plays before the loop start comes again;
//   sample lock offsets and lengths in bytes; one region (the second is
//     null and 0 bytes long); the channels of a locked sample are silent and
//     stand still until it is unlocked;
//   volumes 0 (silent) to 100 (full); larger values play at full volume;
//   pans 0 (left) to 255 (right), 128 the middle;
//   channels: -1 (free) asks PlaySound for the lowest channel that plays
//     nothing; it returns a handle holding the index (bits 0-11) and a
//     serial (bits 12-30) that a later PlaySound on that channel renews, so
//     a stale handle is refused; a plain index names its channel whatever
//     plays there; paused channels and songs still count as playing;
//   Init takes the mixing rate (4000 to 200000; the mix runs at the output's
//     rate), the channel count (1 to 4095) and flags (none are defined); the
//     buffer size (25 to 2000 ms) and the window are accepted and do not
//     change the output, which keeps its own latency and has no focus;
//   Close stops and frees every sample and song.
// Samples and songs load without Init; playing needs it. Files are read
// from the disk by name. The stream procedures are not offered: each one
// fails (null, 0 or -1).

#include <cstdint>
#include <memory>

#include "platform/audio/library.h"
#include "platform/win/win_types.h"

namespace platform::audio {

namespace fmod {

using BOOL = std::int32_t;
struct sample_tag;
struct song_tag;
struct stream_tag;
using sample = sample_tag*;
using song = song_tag*;
using stream = stream_tag*;

using set_buffer_size_fn = BOOL (*)(std::int32_t milliseconds);
using set_hwnd_fn = BOOL (*)(hwnd window);
using init_fn = BOOL (*)(std::int32_t mix_rate, std::int32_t max_channels, std::uint32_t flags);
using close_fn = void (*)();
using sample_load_fn = sample (*)(std::int32_t index, const char* name, std::uint32_t mode, std::int32_t length);
using sample_alloc_fn = sample (*)(std::int32_t index, std::int32_t length, std::uint32_t mode, std::int32_t frequency,
                                   std::int32_t volume, std::int32_t pan, std::int32_t priority);
using sample_free_fn = void (*)(sample s);
using sample_lock_fn = BOOL (*)(sample s, std::int32_t offset, std::int32_t length, void** first, void** second,
                                std::uint32_t* first_length, std::uint32_t* second_length);
using sample_unlock_fn = BOOL (*)(sample s, void* first, void* second, std::uint32_t first_length,
                                  std::uint32_t second_length);
using sample_set_loop_points_fn = BOOL (*)(sample s, std::int32_t start, std::int32_t end);
using sample_get_length_fn = std::uint32_t (*)(sample s);
using sample_get_defaults_fn = BOOL (*)(sample s, std::int32_t* frequency, std::int32_t* volume, std::int32_t* pan,
                                        std::int32_t* priority);
using sample_get_mode_fn = std::uint32_t (*)(sample s);
using play_sound_fn = std::int32_t (*)(std::int32_t channel, sample s);
using channel_fn = BOOL (*)(std::int32_t channel);
using channel_value_fn = BOOL (*)(std::int32_t channel, std::int32_t value);
using set_loop_mode_fn = BOOL (*)(std::int32_t channel, std::uint32_t mode);
using stream_open_file_fn = stream (*)(const char* name, std::uint32_t mode, std::int32_t length);
using stream_close_fn = BOOL (*)(stream s);
using stream_play_fn = std::int32_t (*)(std::int32_t channel, stream s);
using song_load_fn = song (*)(const char* name);
using song_fn = BOOL (*)(song m);
using song_value_fn = BOOL (*)(song m, std::int32_t value);

inline constexpr std::int32_t free_index = -1;
inline constexpr std::uint32_t mode_loop_off = 0x01;
inline constexpr std::uint32_t mode_loop_normal = 0x02;
inline constexpr std::uint32_t mode_8bits = 0x08;
inline constexpr std::uint32_t mode_16bits = 0x10;
inline constexpr std::uint32_t mode_mono = 0x20;
inline constexpr std::uint32_t mode_stereo = 0x40;
inline constexpr std::int32_t volume_full = 100;
inline constexpr std::int32_t pan_middle = 128;

// The decorated names, in the order callers look them up.
namespace names {
inline constexpr const char* set_buffer_size = "_FSOUND_SetBufferSize@4";
inline constexpr const char* set_hwnd = "_FSOUND_SetHWND@4";
inline constexpr const char* init = "_FSOUND_Init@12";
inline constexpr const char* close = "_FSOUND_Close@0";
inline constexpr const char* sample_load = "_FSOUND_Sample_Load@16";
inline constexpr const char* sample_alloc = "_FSOUND_Sample_Alloc@28";
inline constexpr const char* sample_free = "_FSOUND_Sample_Free@4";
inline constexpr const char* sample_lock = "_FSOUND_Sample_Lock@28";
inline constexpr const char* sample_unlock = "_FSOUND_Sample_Unlock@20";
inline constexpr const char* sample_set_loop_points = "_FSOUND_Sample_SetLoopPoints@12";
inline constexpr const char* sample_get_length = "_FSOUND_Sample_GetLength@4";
inline constexpr const char* sample_get_defaults = "_FSOUND_Sample_GetDefaults@20";
inline constexpr const char* sample_get_mode = "_FSOUND_Sample_GetMode@4";
inline constexpr const char* play_sound = "_FSOUND_PlaySound@8";
inline constexpr const char* stop_sound = "_FSOUND_StopSound@4";
inline constexpr const char* set_volume = "_FSOUND_SetVolume@8";
inline constexpr const char* set_paused = "_FSOUND_SetPaused@8";
inline constexpr const char* set_loop_mode = "_FSOUND_SetLoopMode@8";
inline constexpr const char* is_playing = "_FSOUND_IsPlaying@4";
inline constexpr const char* stream_open_file = "_FSOUND_Stream_OpenFile@12";
inline constexpr const char* stream_close = "_FSOUND_Stream_Close@4";
inline constexpr const char* stream_play = "_FSOUND_Stream_Play@8";
inline constexpr const char* song_load = "_FMUSIC_LoadSong@4";
inline constexpr const char* song_play = "_FMUSIC_PlaySong@4";
inline constexpr const char* song_stop = "_FMUSIC_StopSong@4";
inline constexpr const char* song_set_looping = "_FMUSIC_SetLooping@8";
inline constexpr const char* song_set_order = "_FMUSIC_SetOrder@8";
inline constexpr const char* song_set_paused = "_FMUSIC_SetPaused@8";
inline constexpr const char* song_set_master_volume = "_FMUSIC_SetMasterVolume@8";
inline constexpr const char* song_is_playing = "_FMUSIC_IsPlaying@4";
// Frees a song and its data.
inline constexpr const char* song_free = "_FMUSIC_FreeSong@4";
} // namespace names

} // namespace fmod

std::unique_ptr<proc_table> make_fmod_library();

} // namespace platform::audio
