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

// A song's volume and its fade: up to the cap, or down to silence.
struct SongFade {
    double mVolume = 0.0;
    double mVolumeStep = 0.0; // per Update; 0 when not fading
    double mVolumeCap = 1.0;
    bool mStopWhenFaded = false;

    void StartFadeOut(bool stopWhenFaded, double speed)
    {
        mStopWhenFaded = stopWhenFaded;
        mVolumeStep = -speed;
    }
    void LimitVolume(double cap)
    {
        mVolumeCap = cap;
        if (mVolume > cap)
            mVolume = cap;
    }
    // One fade step; true when the song has faded out and is to stop.
    bool StepFade()
    {
        mVolume += mVolumeStep;
        if (mVolume > mVolumeCap) {
            mVolume = mVolumeCap;
            mVolumeStep = 0.0;
        } else if (mVolume < 0.0) {
            mVolume = 0.0;
            mVolumeStep = 0.0;
            return mStopWhenFaded;
        }
        return false;
    }
};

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
