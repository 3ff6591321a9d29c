#include <algorithm>
#include <mutex>

#include "studio/a3d/Animation.h"
#include "studio/a3d/StreamRead.h"
#include "studio/a3d/TrackSounds.h"
#include "studio/kiln/ResourceSound.h"

namespace talvo::kiln::a3d {
namespace {

std::mutex finder_lock;
TrackSoundFinder& installed_finder() {
  static TrackSoundFinder finder;
  return finder;
}

}  // namespace

std::shared_ptr<Sound> find_track_sound(const std::string& name) {
  TrackSoundFinder finder;
  {
    std::lock_guard<std::mutex> lock(finder_lock);
    finder = installed_finder();
  }
  if (finder) return finder(name);
  return ResourceSound::find(name, true);
}

TrackSoundFinder set_track_sound_finder(TrackSoundFinder finder) {
  std::lock_guard<std::mutex> lock(finder_lock);
  std::swap(installed_finder(), finder);
  return finder;
}

}  // namespace talvo::kiln::a3d

namespace talvo::kiln::a3d {
namespace {

// A track record: its version, the name, then start, loop and fade-in from
// version 2 and the stop from version 3. The name is taken as written: one
// that names nothing drops its track alone, where the tracks are loaded.
bool read_track(io::IStream& s, Animation::SoundInfo& track) {
  std::uint32_t version = 0;
  if (!s.read_uint32(version) || !s.read_string(track.name)) return false;
  if (version >= 2) {
    std::uint8_t loop = 0, fade_in = 0;
    if (!s.read_value(track.start) || !s.read_value(loop) || !s.read_value(fade_in)) return false;
    track.loop = loop != 0;
    track.fade_in = fade_in != 0;
  }
  if (version >= 3 && !s.read_value(track.stop)) return false;
  return true;
}

}  // namespace

void Animation::read_sounds(io::IStream& s) {
  std::int32_t version = 0;
  if (!s.read_value(version)) return;
  std::vector<std::shared_ptr<SoundInfo>> read;
  std::uint32_t count = 0;
  if (version <= 1) {
    // Timed entries, ordered by time (equal times in file order).
    if (a3d_io::read_count(s, count, 8)) {
      for (std::uint32_t i = 0; i < count; ++i) {
        float time = 0;
        auto track = std::make_shared<SoundInfo>();
        if (!s.read_value(time)) break;
        if (version <= 0) {
          if (!s.read_string(track->name)) break;
        } else {
          SoundInfo record;
          if (!read_track(s, record)) break;
          track->name = std::move(record.name);
        }
        track->start = time;
        read.push_back(std::move(track));
      }
    }
    std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) {
      return g::time_before(a->start, b->start);
    });
  } else {
    const bool ok =
        version == 2 ? a3d_io::read_vector_count(s, count, 8) : a3d_io::read_count(s, count, 8);
    if (ok) {
      for (std::uint32_t i = 0; i < count; ++i) {
        auto track = std::make_shared<SoundInfo>();
        if (!read_track(s, *track)) break;
        read.push_back(std::move(track));
      }
    }
  }
  sounds.insert(sounds.end(), read.begin(), read.end());
  if (!s) return;
  std::uint8_t loop = 0;
  if (s.read_value(loop)) loop_sounds_ = loop != 0;
}

}  // namespace talvo::kiln::a3d
