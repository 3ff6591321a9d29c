#pragma once
// Music: songs loaded under ids the caller chooses, played, paused, faded
// and unloaded one by one or all together, with one master volume. This
// class is the silent music: every operation does nothing and every query
// answers false. The music back ends derive from it.
//
// Units: volumes 0.0 to 1.0; fade speeds as a volume change per Update;
// offsets, for module music the order to start at, for streams a position
// handed to the library (-1: none).

#include <string>

namespace Kiln {

class MusicInterface {
public:
    virtual ~MusicInterface() = default;

    virtual bool LoadMusic(int, const std::string&) { return false; }
    virtual void PlayMusic(int, int, bool) {}
    virtual void StopMusic(int) {}
    virtual void PauseMusic(int) {}
    virtual void ResumeMusic(int) {}
    virtual void StopAllMusic() {}
    virtual void UnloadMusic(int) {}
    virtual void UnloadAllMusic() {}
    virtual void PauseAllMusic() {}
    virtual void ResumeAllMusic() {}
    virtual void FadeIn(int, int, double, bool) {}
    virtual void FadeOut(int, bool, double) {}
    virtual void FadeOutAll(bool, double) {}
    virtual void SetSongVolume(int, double) {}
    virtual void SetSongVolumeLimit(int, double) {}
    virtual bool IsPlaying(int) { return false; }
    virtual void SetVolume(double) {}
    virtual void SetSongAmplification(int, double) {}
    virtual void Update() {}
};

} // namespace Kiln
