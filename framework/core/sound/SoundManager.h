#pragma once
// The sound manager as the application object uses it. Created by Init
// through AppParts.

#include "platform/win/win_types.h"

namespace Kiln {

class SoundManager {
public:
    virtual ~SoundManager() = default;

    virtual void SetCooperativeWindow(platform::hwnd window, bool windowed) = 0;
    virtual void Update() = 0;
    virtual void StopAllSounds() = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetSystemVolume(double volume) = 0;
    virtual double GetSystemVolume() = 0;
    // Number of ids holding a sound.
    virtual int GetLoadedSoundCount() = 0;
    // Channel counts for the developer overlay.
    virtual void GetChannelStats(int& total, int& free, int& playing) = 0;
};

} // namespace Kiln
