#pragma once

// The sounds of an animation's tracks by file name (without extension):
// loaded through the application's sound resources, a silent placeholder
// made for a missing file. Tests install a finder of their own.

#include <functional>
#include <memory>
#include <string>

namespace talvo::kiln {
class Sound;
}

namespace talvo::kiln::a3d {

using TrackSoundFinder = std::function<std::shared_ptr<Sound>(const std::string& name)>;

// Never null when a sound resource system exists; its id is -1 when the
// sound does not load. Throws what the sound resources throw.
std::shared_ptr<Sound> find_track_sound(const std::string& name);
// Installs a finder (empty: the sound resources) and returns the one before.
TrackSoundFinder set_track_sound_finder(TrackSoundFinder finder);

}  // namespace talvo::kiln::a3d
