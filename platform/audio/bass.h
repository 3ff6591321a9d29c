#pragma once
// The library found as "bass.dll": streams (WAV, Ogg Vorbis, MPEG audio from
// memory) and tracker modules played as channels in the mixer. The names
// and argument lists are those its callers look up; values:
//   devices: -1 default, 1 the first; frequencies in Hz;
//   channel attributes: frequency (-1 unchanged, 0 the data's own), volume
//     0 to 100 (-1 unchanged), pan -100 (left) to 100 (-101 unchanged);
//   positions: for streams the byte offset in the decoded 16-bit data; for
//     modules, a low half with bit 31 set holds the order (bits 0-15) and
//     row (bits 16-30), anything else is a byte offset of the 16-bit stereo
//     output at 44100 Hz;
//   flags: 0x4 loop, 0x200 volume ramping (modules), 0x8000 notes stop
//     when a module's position is set (always so here);
//   channel activity: 0 stopped, 1 playing, 3 paused;
//   config options: 5 stream volume, 6 music volume (0 to 100);
//   music attribute 0: amplification, 0 to 100 (50 leaves the level).
// A procedure that is not available fails and sets error code 37.

#include <cstdint>
#include <memory>

#include "platform/audio/library.h"
#include "platform/win/win_types.h"

namespace platform::audio {

namespace bass {

using BOOL = std::int32_t;
using DWORD = std::uint32_t;
using QWORD = std::uint64_t;

using init_fn = BOOL (*)(std::int32_t device, DWORD freq, DWORD flags, hwnd window, const void* clsid);
using init_older_fn = BOOL (*)(std::int32_t device, DWORD freq, DWORD flags, hwnd window);
using call_fn = BOOL (*)();
using set_config_fn = DWORD (*)(DWORD option, DWORD value);
using get_config_fn = DWORD (*)(DWORD option);
using set_global_volumes_fn = BOOL (*)(std::int32_t music, std::int32_t sample, std::int32_t stream);
using set_volume_fn = BOOL (*)(DWORD volume);
using get_dword_fn = DWORD (*)();
using handle_fn = BOOL (*)(DWORD handle);
using channel_play_fn = BOOL (*)(DWORD handle, BOOL restart);
using channel_set_attributes_fn = BOOL (*)(DWORD handle, std::int32_t freq, std::int32_t volume, std::int32_t pan);
using channel_get_attributes_fn = BOOL (*)(DWORD handle, DWORD* freq, DWORD* volume, std::int32_t* pan);
using channel_set_position_fn = BOOL (*)(DWORD handle, QWORD position);
using channel_get_position_fn = QWORD (*)(DWORD handle);
using channel_is_active_fn = DWORD (*)(DWORD handle);
using channel_set_flags_fn = BOOL (*)(DWORD handle, DWORD flags);
using music_load_fn = DWORD (*)(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags, DWORD freq);
using music_load_older_fn = DWORD (*)(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags);
using music_set_attribute_fn = BOOL (*)(DWORD handle, DWORD attribute, DWORD value);
using music_get_attribute_fn = DWORD (*)(DWORD handle, DWORD attribute);
using stream_create_file_fn = DWORD (*)(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags);
using music_get_orders_fn = DWORD (*)(DWORD handle);

inline constexpr DWORD flag_loop = 0x4;
inline constexpr DWORD flag_ramp = 0x200;
inline constexpr DWORD flag_reset_notes = 0x8000;
inline constexpr DWORD active_stopped = 0;
inline constexpr DWORD active_playing = 1;
inline constexpr DWORD active_paused = 3;
inline constexpr DWORD config_stream_volume = 5;
inline constexpr DWORD config_music_volume = 6;

inline constexpr std::int32_t error_ok = 0;
inline constexpr std::int32_t error_memory = 1;
inline constexpr std::int32_t error_file = 2;
inline constexpr std::int32_t error_handle = 5;
inline constexpr std::int32_t error_format = 6;
inline constexpr std::int32_t error_init = 8;
inline constexpr std::int32_t error_already = 14;
inline constexpr std::int32_t error_parameter = 20;
inline constexpr std::int32_t error_not_available = 37;

// The newer table has the configuration procedures and the newer argument
// lists of "BASS_Init" and "BASS_MusicLoad"; the older one has neither, but
// the global volumes.
enum class library_kind { newer, older };

} // namespace bass

std::unique_ptr<proc_table> make_bass_library(bass::library_kind kind);

} // namespace platform::audio
