#pragma once
// Short sounds (effects): a table of 512 sound ids, each holding one decoded
// sound, and 32 channels, each holding at most one instance through which
// one play of a sound is controlled. Both classes are pure interfaces.
//
// Units: sound ids 0 to 511 (-1 none); volumes 0.0 (silent) to 1.0 (full),
// an instance sounding at its own volume × its base volume × the manager's
// master volume; pans in hundredths of a decibel of attenuation of the other
// side (negative: left); pitch in semitones; positions and lengths in
// seconds; fade speeds as a volume change per Update.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/win/win_types.h"

namespace Kiln {

constexpr std::int32_t kSoundIdCount = 512;
constexpr std::int32_t kSoundChannelCount = 32;

class SoundInstance {
public:
    virtual ~SoundInstance() = default;

    // Stops the instance and marks it for the manager to delete.
    virtual void Release() = 0;
    virtual void SetBaseVolume(double volume) = 0;
    virtual void SetBasePan(std::int32_t pan) = 0;
    // Lowers the volume by speed per update; at 0 it stops when
    // stopWhenFaded is set.
    virtual void FadeOut(bool stopWhenFaded, double speed, bool autoRelease) = 0;
    // Raises the volume from 0 by speed per update up to the base volume.
    virtual void FadeIn(double speed) = 0;
    virtual void SetAutoRelease(bool autoRelease) = 0;
    virtual void SetPosition(float seconds) = 0;
    virtual float GetLength() = 0;
    virtual std::uint32_t GetByteLength() = 0;
    virtual void AdjustPitch(double semitones) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(std::int32_t pan) = 0;
    // Plays from the beginning; false when nothing can be played.
    virtual bool Play(bool looping, bool autoRelease) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    // Whether the instance is released (an auto-release instance that has
    // played and stopped releases itself here).
    virtual bool IsReleased() = 0;
    virtual double GetVolume() = 0;
    // One step of a fade.
    virtual void UpdateFade() = 0;
};

class SoundManager {
public:
    virtual ~SoundManager() = default;

    // Tells this manager from every other one of the process, also from a
    // later one that the allocator places at the same address.
    std::uint64_t Serial() const { return mSerial; }

    // Whether a sound device was opened.
    virtual bool IsInitialized() = 0;
    // The id already holding the path, else a newly loaded id; -1 on
    // failure. The path has no extension.
    virtual std::int32_t LoadSoundByPath(const std::string& path) = 0;
    // Loads the path's file under the id, replacing what it held.
    virtual bool LoadSound(std::int32_t id, const std::string& path) = 0;
    virtual void ReleaseSound(std::int32_t id) = 0;
    // 0 when nothing is loaded.
    virtual float GetSoundSeconds(std::int32_t id) = 0;
    virtual std::uint32_t GetSoundByteLength(std::int32_t id) = 0;
    // The master volume, applied at once to playing instances.
    virtual void SetVolume(double volume) = 0;
    // The base volume and pan of instances made later; false for ids out of
    // range.
    virtual bool SetBaseVolume(std::int32_t id, double volume) = 0;
    virtual bool SetBasePan(std::int32_t id, std::int32_t pan) = 0;
    // A new instance on a free channel, owned by the manager; null when none
    // can be made.
    virtual SoundInstance* CreateInstance(std::int32_t id) = 0;
    virtual void ReleaseAllSounds() = 0;
    virtual void ReleaseAllInstances() = 0;
    // The system's wave-out volume, 0 to 1.
    virtual double GetSystemVolume() = 0;
    virtual void SetSystemVolume(double volume) = 0;
    // One fade step of every channel.
    virtual void Update() = 0;
    // Reserved; does nothing.
    virtual void Unused() {}
    virtual void SetCooperativeWindow(platform::hwnd window, bool windowed) = 0;
    virtual void StopAllSounds() = 0;
    // The lowest id holding no sound, -1 when all are used.
    virtual std::int32_t GetFreeSoundId() = 0;
    virtual std::int32_t GetLoadedSoundCount() = 0;
    // Channel counts for the developer overlay.
    virtual void GetChannelStats(std::int32_t& total, std::int32_t& free, std::int32_t& playing) = 0;

private:
    inline static std::atomic<std::uint64_t> sMade{0};
    const std::uint64_t mSerial = ++sMade;
};

} // namespace Kiln
