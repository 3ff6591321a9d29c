#pragma once
// The music interface as the application object uses it. Created by
// CreateMusicInterface through AppParts.

namespace Kiln {

class MusicInterface {
public:
    virtual ~MusicInterface() = default;

    virtual void Update() = 0;
    virtual void StopAllMusic() = 0;
    virtual void SetVolume(double volume) = 0;
};

} // namespace Kiln
