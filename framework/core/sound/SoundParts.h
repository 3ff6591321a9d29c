#pragma once
// The sound parts of the application: the maker of its sound manager and
// the face through which the resource manager loads sounds into it.

namespace Kiln {

// Installs the sound manager and music makers (AppParts) and the sound
// resource face.
void InstallSoundParts();

} // namespace Kiln
