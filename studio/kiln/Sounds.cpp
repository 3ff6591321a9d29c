#include "studio/kiln/Sounds.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/sound/MusicInterface.h"
#include "framework/core/sound/SoundManager.h"
#include "framework/pak/PakFileAccess.h"
#include "platform/posix/crand.h"
#include "platform/posix/dirs.h"
#include "platform/posix/file.h"
#include "talvo/File.h"
#include "talvo/Folder.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"

namespace talvo::kiln {

namespace {

struct Play {
  Kiln::SoundInstance* instance = nullptr;
  // The serial of the manager that owns the instance; a play of another
  // manager (the application was made anew) is forgotten without being
  // touched. Not its address: a new manager may be placed where the old
  // one was.
  std::uint64_t owner = 0;
};

// The serial of the application's sound manager; 0 without one.
std::uint64_t manager_serial(const Kiln::SoundManager* manager) {
  return manager ? manager->Serial() : 0;
}

struct SoundState {
  std::mutex lock;  // counts and failed paths
  std::map<std::int32_t, int> counts;
  std::set<std::string> failed;
  std::atomic<bool> placeholders{true};
  // Main thread only.
  std::map<std::int32_t, Play> plays;
  std::uint32_t next_handle = 1;
  std::mutex music_lock;
  std::int32_t next_music_id = 0;
};

SoundState& sound_state() {
  static SoundState state;
  return state;
}

Kiln::SoundManager* sound_manager() {
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  return app ? app->mSoundManager.get() : nullptr;
}

Kiln::MusicInterface* music_interface() {
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  return app ? app->mMusicInterface.get() : nullptr;
}

// The instance of a remembered play of the current manager; a play of
// another manager is forgotten.
Kiln::SoundInstance* instance_of(std::int32_t handle) {
  auto& plays = sound_state().plays;
  const auto found = plays.find(handle);
  if (found == plays.end()) return nullptr;
  if (found->second.owner != manager_serial(sound_manager())) {
    plays.erase(found);
    return nullptr;
  }
  return found->second.instance;
}

std::int32_t take_handle() {
  SoundState& s = sound_state();
  for (;;) {
    const auto handle = static_cast<std::int32_t>(s.next_handle);
    if (++s.next_handle == 0) s.next_handle = 1;
    if (!s.plays.contains(handle)) return handle;
  }
}

// Why a placeholder may not be written at the path, or empty: it must be
// a name from content that stays in the game's folders, and, as a file
// written, without any colon (a drive or a stream) and without ".." steps.
std::string placeholder_path_fault(std::string_view path) {
  if (path.empty()) return "it leads outside the game's folders";
  return resolve_content_name(path, {}, {.no_step_up = true, .no_colon = true}).reason();
}

// Whether a file of the sound is there at all: the path as given, or with
// one of the extensions the sound manager reads.
bool sound_file_exists(const std::string& path) {
  if (Kiln::ExistsPakOrDisk(path)) return true;
  const std::string base = path_without_extension(path);
  for (const char* extension : {".wav", ".ogg", ".mp3", ".au"})
    if (Kiln::ExistsPakOrDisk(base + extension)) return true;
  return false;
}

constexpr std::string_view sound_read_as = "a sound (it is damaged)";

// A required sound that cannot be loaded, in the line the engine has always
// written, with why; one line a run for the file, however it was asked for.
void report_missing(const std::string& path, Kiln::SoundManager& manager) {
  if (!claim_left_out_file(path, FileSense::heard)) return;
  if (LogEntry e = log_error.open_entry(); e.stream)
    *e.stream << "can't load sound: " << path
              << " num loaded sources: " << manager.GetLoadedSoundCount() << "; "
              << left_out_reason(!sound_file_exists(path), sound_read_as) << std::endl;
}

// A sound the game goes on without, named in the log once a run.
void report_left_out(const std::string& path) {
  // Asked for at every try: the file is looked for once.
  if (left_out_file_named(path, FileSense::heard)) return;
  report_left_out_file(log_warning, "sound", path, FileSense::heard, !sound_file_exists(path),
                       sound_read_as);
}

void log_refused_placeholder(const std::string& path, const std::string& fault) {
  if (LogEntry e = log_error.open_entry(); e.stream)
    *e.stream << "placeholder sound not written outside the content folder: "
              << shown_content_name(path) << "; " << fault << std::endl;
}

bool write_new_file(const std::string& path, const std::string& bytes) {
  const std::string target = platform::resolve_path(path);
  if (!platform::create_new_file(target.c_str())) return platform::path_exists(target.c_str());
  platform::file_open_options options;
  options.write = true;
  const platform::file_handle file = platform::open_file(target.c_str(), options);
  bool ok = file != platform::invalid_file;
  if (ok)
    ok = platform::write_file(file, bytes.data(), bytes.size()) ==
         static_cast<std::int64_t>(bytes.size());
  if (file != platform::invalid_file && !platform::close_file(file)) ok = false;
  // A short placeholder would be a broken sound file: none is better.
  if (!ok) platform::remove_file(target.c_str());
  return ok;
}

void put_u16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void put_u32(std::string& out, std::uint32_t value) {
  put_u16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  put_u16(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

void set_sfx_volume(int percent) {
  if (Kiln::KilnAppBase* app = Kiln::GetKilnApp()) app->SetSfxVolume(percent / 100.0);
}

void set_music_volume(int percent) {
  if (Kiln::KilnAppBase* app = Kiln::GetKilnApp()) app->SetMusicVolume(percent / 100.0);
}

int sound_length_bytes(std::int32_t id) {
  if (id == -1) return 0;
  Kiln::SoundManager* manager = sound_manager();
  return manager ? static_cast<int>(manager->GetSoundByteLength(id)) : 0;
}

float sound_length_seconds(std::int32_t id) {
  if (id == -1) return 0.0f;
  Kiln::SoundManager* manager = sound_manager();
  return manager ? manager->GetSoundSeconds(id) : 0.0f;
}

namespace {

std::int32_t load_sound_(const std::string& path, bool required, bool report) {
  SoundState& s = sound_state();
  std::lock_guard hold(s.lock);
  const std::string p = to_backslashes(path);
  // A name from content that names nothing is neither looked for nor made.
  if (refuse_content_path(log_error, "sound", p, FileSense::heard)) return -1;
  Kiln::SoundManager* manager = sound_manager();
  const bool placeholders = s.placeholders.load();
  // Only a placeholder could change what an earlier load found.
  if ((!required || !placeholders) && s.failed.contains(p)) {
    if (required && manager) report_missing(p, *manager);
    return -1;
  }
  // Without a sound manager nothing can load, and nothing is learnt.
  if (!manager) return -1;
  const std::string base = path_without_extension(p);
  std::int32_t id = manager->LoadSoundByPath(base);
  if (id == -1) {
    if (required && placeholders) {
      make_placeholder_wav(base + ".wav");
      id = manager->LoadSoundByPath(base);
    }
    // The game goes on without it, named in the log once. Optional sounds
    // are looked for by convention (a button's, a mini game's), so their
    // absence is only a warning.
    if (id == -1 && s.failed.insert(p).second && !required && report) report_left_out(p);
  }
  if (id != -1) {
    ++s.counts[id];
    // Loaded at last (a required load or a placeholder): optional loads
    // find it again.
    s.failed.erase(p);
  }
  if (id == -1 && required) report_missing(p, *manager);
  return id;
}

}  // namespace

std::int32_t load_sound(const std::string& path, bool required) {
  return load_sound_(path, required, true);
}

std::int32_t probe_sound(const std::string& path) { return load_sound_(path, false, false); }

void report_left_out_sound(const std::string& path) { report_left_out(to_backslashes(path)); }

void set_sound_placeholders(bool on) { sound_state().placeholders = on; }

bool sound_placeholders() { return sound_state().placeholders; }

void release_sound(std::int32_t id) {
  if (id == -1) return;
  SoundState& s = sound_state();
  std::lock_guard hold(s.lock);
  // An id without references is not ours to release: it may have been
  // given to another sound since.
  const auto found = s.counts.find(id);
  if (found == s.counts.end()) return;
  if (--found->second > 0) return;
  s.counts.erase(found);
  if (Kiln::SoundManager* manager = sound_manager()) manager->ReleaseSound(id);
}

std::int32_t play_sound(std::int32_t id, bool looping) {
  purge_finished_sounds();
  if (id == -1) return 0;
  Kiln::SoundManager* manager = sound_manager();
  if (!manager) return 0;
  Kiln::SoundInstance* instance = manager->CreateInstance(id);
  if (!instance) return 0;
  const std::int32_t handle = take_handle();
  instance->Play(looping, false);
  sound_state().plays[handle] = Play{instance, manager_serial(manager)};
  return handle;
}

std::int32_t play_sound_by_name(const std::string& path, bool looping, bool required) {
  const std::int32_t id = load_sound(path, required);
  return id == -1 ? 0 : play_sound(id, looping);
}

std::int32_t play_random_sound_variant(const std::string& path, bool looping) {
  // A name that names nothing has no variants to look for: the load names it.
  if (!content_name_fault(path).empty()) return play_sound(load_sound(path, true), looping);
  const PathParts parts = split_path(path);
  std::string stem;
  if (!parts.folder.empty()) {
    stem.assign(parts.folder);
    stem += '\\';
  }
  stem += parts.name;
  stem += '_';
  const std::string extension(parts.extension);

  static constexpr std::array<const char*, 4> known = {".wav", ".ogg", ".mp3", ".au"};
  const auto counts = [&](const std::string& candidate) {
    if (!extension.empty()) return Kiln::ExistsPakOrDisk(candidate);
    for (const char* ext : known)
      if (Kiln::ExistsPakOrDisk(candidate + ext)) return true;
    return false;
  };
  std::vector<std::string> variants;
  for (unsigned n = 0;; ++n) {
    std::string candidate = stem + std::to_string(n) + extension;
    if (!counts(candidate)) break;
    variants.push_back(std::move(candidate));
  }
  if (variants.empty()) return play_sound(load_sound(path, true), looping);

  const int r = platform::crand();
  const auto index = static_cast<std::size_t>(
      static_cast<double>(r) / 32767.0 * static_cast<double>(variants.size() - 1) + 0.5);
  const std::int32_t id = load_sound(variants[index < variants.size() ? index : 0], true);
  return id == -1 ? 0 : play_sound(id, looping);
}

void stop_sound(std::int32_t handle) {
  if (Kiln::SoundInstance* instance = instance_of(handle)) {
    instance->Stop();
    instance->Release();
    sound_state().plays.erase(handle);
  }
}

void fade_in_sound(std::int32_t handle, double speed) {
  if (Kiln::SoundInstance* instance = instance_of(handle)) instance->FadeIn(speed);
}

void fade_out_sound(std::int32_t handle, bool stop_when_silent, double speed) {
  if (Kiln::SoundInstance* instance = instance_of(handle))
    instance->FadeOut(stop_when_silent, speed, false);
}

void set_sound_position(std::int32_t handle, float fraction) {
  if (Kiln::SoundInstance* instance = instance_of(handle))
    instance->SetPosition(fraction * instance->GetLength());
}

void set_sound_position_seconds(std::int32_t handle, float seconds) {
  if (Kiln::SoundInstance* instance = instance_of(handle)) instance->SetPosition(seconds);
}

void set_sound_volume(std::int32_t handle, double volume) {
  if (Kiln::SoundInstance* instance = instance_of(handle)) instance->SetVolume(volume);
}

void set_sound_volume_percent(std::int32_t handle, int percent) {
  set_sound_volume(handle, percent / 100.0);
}

double sound_volume(std::int32_t handle) {
  Kiln::SoundInstance* instance = instance_of(handle);
  return instance ? instance->GetVolume() : 0.0;
}

bool is_sound_playing(std::int32_t handle) {
  Kiln::SoundInstance* instance = instance_of(handle);
  return instance && instance->IsPlaying();
}

void purge_finished_sounds() {
  auto& plays = sound_state().plays;
  Kiln::SoundManager* manager = sound_manager();
  for (auto it = plays.begin(); it != plays.end();) {
    if (it->second.owner != manager_serial(manager)) {
      it = plays.erase(it);
    } else if (!it->second.instance->IsPlaying()) {
      it->second.instance->Release();
      it = plays.erase(it);
    } else {
      ++it;
    }
  }
}

std::int32_t load_music(const std::string& path) {
  SoundState& s = sound_state();
  std::lock_guard hold(s.music_lock);
  Kiln::MusicInterface* music = music_interface();
  if (!music) return -1;
  const std::int32_t id = s.next_music_id;
  if (!music->LoadMusic(id, path)) {
    // The silent interface (no music library) loads nothing: no fault of
    // the file's.
    if (typeid(*music) != typeid(Kiln::MusicInterface))
      report_left_out_file(log_warning, "music", path, FileSense::heard,
                           !Kiln::ExistsPakOrDisk(path), "music (it is damaged)");
    return -1;
  }
  ++s.next_music_id;
  return id;
}

void unload_music(std::int32_t id) {
  if (Kiln::MusicInterface* music = music_interface()) music->UnloadMusic(id);
}

void play_music(std::int32_t id, int offset, bool no_loop) {
  if (Kiln::MusicInterface* music = music_interface()) music->PlayMusic(id, offset, no_loop);
}

void stop_music(std::int32_t id) {
  if (Kiln::MusicInterface* music = music_interface()) music->StopMusic(id);
}

bool is_music_playing(std::int32_t id) {
  Kiln::MusicInterface* music = music_interface();
  return music && music->IsPlaying(id);
}

void fade_in_music(std::int32_t id, int offset, double speed, bool no_loop) {
  if (Kiln::MusicInterface* music = music_interface()) music->FadeIn(id, offset, speed, no_loop);
}

void fade_out_music(std::int32_t id, bool stop_when_faded, double speed) {
  if (Kiln::MusicInterface* music = music_interface()) music->FadeOut(id, stop_when_faded, speed);
}

void set_song_volume_percent(std::int32_t id, int percent) {
  if (Kiln::MusicInterface* music = music_interface()) music->SetSongVolume(id, percent / 100.0);
}

std::string to_backslashes(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string path_without_extension(const std::string& path) {
  const PathParts parts = split_path(path);
  std::string out;
  if (!parts.folder.empty()) {
    out.assign(parts.folder);
    out += '\\';
  }
  out += parts.name;
  return out;
}

std::string placeholder_wav_bytes() {
  std::string out;
  out += "RIFF";
  put_u32(out, 50);
  out += "WAVE";
  out += "fmt ";
  put_u32(out, 18);     // format chunk size
  put_u16(out, 1);      // PCM
  put_u16(out, 1);      // channels
  put_u32(out, 22050);  // samples per second
  put_u32(out, 44100);  // bytes per second
  put_u16(out, 2);      // block alignment
  put_u16(out, 16);     // bits per sample
  put_u16(out, 18);
  out += "data";
  put_u32(out, 4);
  put_u32(out, 0);  // two silent samples
  return out;
}

bool make_placeholder_wav(const std::string& path) {
  if (!sound_placeholders()) return Kiln::ExistsPakOrDisk(path);
  if (const std::string fault = placeholder_path_fault(path); !fault.empty()) {
    log_refused_placeholder(path, fault);
    return false;
  }
  if (Kiln::ExistsPakOrDisk(path)) return true;
  create_folders(path.c_str());
  return write_new_file(path, placeholder_wav_bytes());
}

bool make_sound_placeholder(const std::string& path) {
  const std::string p = to_backslashes(path);
  const bool made = make_placeholder_wav(path_without_extension(p) + ".wav");
  if (made) {
    SoundState& s = sound_state();
    std::lock_guard hold(s.lock);
    s.failed.erase(p);
  }
  return made;
}

namespace sound_testing {

void reset() {
  SoundState& s = sound_state();
  {
    std::lock_guard hold(s.lock);
    s.counts.clear();
    s.failed.clear();
  }
  left_out_testing::reset();
  s.placeholders = true;
  s.plays.clear();
  s.next_handle = 1;
  std::lock_guard hold(s.music_lock);
  s.next_music_id = 0;
}

int reference_count(std::int32_t id) {
  SoundState& s = sound_state();
  std::lock_guard hold(s.lock);
  const auto found = s.counts.find(id);
  return found == s.counts.end() ? 0 : found->second;
}

}  // namespace sound_testing

}  // namespace talvo::kiln
