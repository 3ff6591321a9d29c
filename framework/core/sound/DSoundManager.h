#pragma once
// The sound manager over the sound device: every id owns one static buffer
// holding the whole decoded sound, and playing duplicates that buffer into
// an instance on one of 32 channels. Sounds load from cached WAV files,
// WAV, MP3 (with the FMOD flag), Ogg Vorbis and AU files; decoded sounds are
// kept as scrambled WAV files in a cache folder (SoundFiles.h).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/sound/SoundManager.h"
#include "framework/core/util/CritSect.h"
#include "platform/audio/audio.h"

namespace Kiln {

class DSoundManager;
class FMOD_INSTANCE;

class DSoundInstance : public SoundInstance {
public:
    // A duplicate of the source buffer; a silent instance when the source is
    // null or cannot be duplicated.
    DSoundInstance(DSoundManager* manager, const platform::audio::sound_buffer* source);
    ~DSoundInstance() override;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(std::int32_t pan) override;
    void FadeOut(bool stopWhenFaded, double speed, bool autoRelease) override;
    void FadeIn(double speed) override;
    void SetAutoRelease(bool autoRelease) override;
    void SetPosition(float seconds) override;
    float GetLength() override;
    std::uint32_t GetByteLength() override;
    void AdjustPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(std::int32_t pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() override;
    void UpdateFade() override;

    // Sets the device volume from volume × base volume × master volume.
    void ApplyVolume();
    void SetByteLength(std::uint32_t bytes) { mByteLength = bytes; }
    bool HasBuffer() const { return mBuffer != nullptr; }
    platform::audio::sound_buffer* GetBuffer() const { return mBuffer.get(); }

    DSoundManager* mManager;
    std::unique_ptr<platform::audio::sound_buffer> mBuffer;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    bool mStopWhenFaded = false;
    double mVolumeStep = 0.0;
    std::int32_t mBasePan = 0;
    double mBaseVolume = 1.0;
    std::int32_t mPan = 0;
    double mVolume = 1.0;
    std::uint32_t mBaseFrequency = 44100;
    platform::audio::wave_format mFormat;
    std::uint32_t mByteLength = 0;
};

// The device level of a volume (0 to 1, clamped): 0 at full volume,
// -10000 (silence) below about 0.0432.
std::int32_t SoundVolumeLevel(double volume);

class DSoundManager : public SoundManager {
public:
    // window null: no sound device (a silent manager).
    DSoundManager(platform::hwnd window, bool useFmod);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool IsInitialized() override;
    std::int32_t LoadSoundByPath(const std::string& path) override;
    bool LoadSound(std::int32_t id, const std::string& path) override;
    void ReleaseSound(std::int32_t id) override;
    float GetSoundSeconds(std::int32_t id) override;
    std::uint32_t GetSoundByteLength(std::int32_t id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(std::int32_t id, double volume) override;
    bool SetBasePan(std::int32_t id, std::int32_t pan) override;
    SoundInstance* CreateInstance(std::int32_t id) override;
    void ReleaseAllSounds() override;
    void ReleaseAllInstances() override;
    double GetSystemVolume() override;
    void SetSystemVolume(double volume) override;
    void Update() override;
    void SetCooperativeWindow(platform::hwnd window, bool windowed) override;
    void StopAllSounds() override;
    std::int32_t GetFreeSoundId() override;
    std::int32_t GetLoadedSoundCount() override;
    void GetChannelStats(std::int32_t& total, std::int32_t& free, std::int32_t& playing) override;
    // The id's recorded path; empty for ids out of range.
    virtual std::string GetSoundPath(std::int32_t id);

    void SetCacheFolder(const std::string& folder) { mCacheFolder = folder; }
    const std::string& GetCacheFolder() const { return mCacheFolder; }
    // The cache file of a path: the cache folder, "\", the path and ".wav";
    // empty for paths that are absolute, have at most 2 characters or climb
    // out of the cache folder.
    std::string CacheFileFor(const std::string& path) const;
    // A channel index, -1 when all 32 are busy.
    std::int32_t FindFreeChannel();
    // Deletes the instances that report themselves released.
    void ReleaseFinishedChannels();

    // For the file readers: the id's buffer made anew for the format and
    // size (the id's length is set first); null when the device refuses it.
    platform::audio::sound_buffer* CreateSoundBuffer(std::int32_t id, const platform::audio::wave_format& format,
                                                     std::uint32_t bytes);
    // Frees the id's buffer after a failed read.
    void DropSoundBuffer(std::int32_t id);
    platform::audio::sound_buffer* GetSoundBuffer(std::int32_t id) const;
    std::uint32_t GetSoundLength(std::int32_t id) const;
    platform::audio::sound_device* GetDevice() const { return mDirectSound.get(); }
    bool UsesFmod() const { return mUseFmod; }
    // The FMOD library while the manager holds it (FMOD flag and a sound
    // device); null otherwise.
    FMOD_INSTANCE* GetFMod() const { return mFmod; }
    double GetMasterVolume() const { return mMasterVolume; }
    SoundInstance* GetChannel(std::int32_t channel) const { return mChannels[channel].get(); }

private:
    static bool ValidId(std::int32_t id) { return id >= 0 && id < kSoundIdCount; }

    std::array<std::unique_ptr<platform::audio::sound_buffer>, kSoundIdCount> mSoundBuffers;
    std::array<std::string, kSoundIdCount> mSoundPaths;
    std::unique_ptr<platform::audio::sound_buffer> mPrimaryBuffer;
    std::array<std::uint32_t, kSoundIdCount> mSoundLengths{};
    std::array<double, kSoundIdCount> mBaseVolumes;
    std::array<std::int32_t, kSoundIdCount> mBasePans{};
    std::array<std::unique_ptr<SoundInstance>, kSoundChannelCount> mChannels;
    double mMasterVolume = 1.0;
    std::uint32_t mLastSweepTime = 0;
    std::unique_ptr<platform::audio::sound_device> mDirectSound;
    bool mUseFmod;
    FMOD_INSTANCE* mFmod = nullptr;
    bool mFmodStarted = false;
    std::string mCacheFolder;
};

// The process-wide lock of the id tables (re-entrant).
CritSect& SoundTableLock();

} // namespace Kiln
