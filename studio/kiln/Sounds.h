#pragma once

// Sounds and music through the application's sound manager and music
// interface. Sounds load by path into shared, counted framework sound ids;
// a played sound gets a handle of its own (never 0) through which it is
// stopped, faded, moved and asked about. Music tracks get ids from a
// counter.
//
// Threads: loading and releasing sounds take the sound lock, so loader
// threads may load sounds while the main thread does; playing and the
// music functions belong to the main thread.

#include <cstdint>
#include <string>

namespace talvo::kiln {

// Volumes in percent of full.
void set_sfx_volume(int percent);
void set_music_volume(int percent);
// The framework's stored byte length and length in seconds; 0 for id -1 or
// without a sound manager.
int sound_length_bytes(std::int32_t id);
float sound_length_seconds(std::int32_t id);

// Loads the sound of the path (with or without extension; "/" and "\" both
// separate folders) and counts one more reference to its id; -1 when it
// cannot be loaded. A path that failed once is not tried again unless the
// load is required; a required sound that is missing gets a silent
// placeholder file (make_placeholder_wav) and is tried once more.
std::int32_t load_sound(const std::string& path, bool required);
// load_sound of an optional sound whose failure writes no line: a look that
// may well find nothing (a language folder's copy), whose caller names what
// is left out in the end.
std::int32_t probe_sound(const std::string& path);
// Names a sound the game goes on without in the log, once a run: its path
// and whether it is missing or cannot be read.
void report_left_out_sound(const std::string& path);
// Drops one reference; the last one releases the framework's sound. Ids
// without references (and -1) are ignored.
void release_sound(std::int32_t id);

// Plays the id under a new handle; 0 for id -1 or when no channel is free.
// Finished plays are forgotten first.
std::int32_t play_sound(std::int32_t id, bool looping);
std::int32_t play_sound_by_name(const std::string& path, bool looping, bool required);
// Plays one of the numbered variants name_0, name_1, ... of the path
// (counting up to the first that is missing), picked with the 15-bit
// generator; the path itself when it has no variants.
std::int32_t play_random_sound_variant(const std::string& path, bool looping);

// Handles that are not playing (never were, or were forgotten) are ignored.
void stop_sound(std::int32_t handle);
void fade_in_sound(std::int32_t handle, double speed);
void fade_out_sound(std::int32_t handle, bool stop_when_silent, double speed);
// Moves to the fraction of the sound's length.
void set_sound_position(std::int32_t handle, float fraction);
// The same, in seconds from the start.
void set_sound_position_seconds(std::int32_t handle, float seconds);
void set_sound_volume(std::int32_t handle, double volume);
void set_sound_volume_percent(std::int32_t handle, int percent);
// 0 for an unknown handle.
double sound_volume(std::int32_t handle);
bool is_sound_playing(std::int32_t handle);
// Releases every remembered play that has ended and forgets its handle.
void purge_finished_sounds();

// Loads the music file under the next music id; -1 without an application,
// without a music interface or when the file does not load (the counter
// then stays).
std::int32_t load_music(const std::string& path);
void unload_music(std::int32_t id);
void play_music(std::int32_t id, int offset, bool no_loop);
void stop_music(std::int32_t id);
bool is_music_playing(std::int32_t id);
void fade_in_music(std::int32_t id, int offset, double speed, bool no_loop);
void fade_out_music(std::int32_t id, bool stop_when_faded, double speed);
void set_song_volume_percent(std::int32_t id, int percent);

// Every "/" turned into "\".
std::string to_backslashes(std::string path);
// folder + "\" + name without its extension (no separator without a
// folder). Both separators count.
std::string path_without_extension(const std::string& path);

// The 50 bytes of the silent placeholder sound.
std::string placeholder_wav_bytes();
// Writes the silent placeholder file at the path unless a file of that name
// exists (archives or disk), creating its folders; a file that appears
// meanwhile is left alone. Only relative paths without ".." steps are
// written, so the file stays below the content folder; others are refused
// and logged. True when the file exists afterwards.
bool make_placeholder_wav(const std::string& path);
// The placeholder for a sound path: path_without_extension + ".wav". A
// path whose earlier load failed is tried again at its next load.
bool make_sound_placeholder(const std::string& path);
// Whether placeholder files are written at all (on by default). They go
// into the content folder, so the program keeps them for its design mode;
// when off, make_placeholder_wav writes nothing, a required sound that is
// missing is not tried again, and each missing sound is logged once.
void set_sound_placeholders(bool on);
bool sound_placeholders();

namespace sound_testing {
// Forgets every count, failure and handle without touching the sound
// manager.
void reset();
// References held on the id (0 when none).
int reference_count(std::int32_t id);
}  // namespace sound_testing

}  // namespace talvo::kiln
