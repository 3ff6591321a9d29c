#pragma once
// Music through the library found as "fmod.dll": tracker modules played as
// songs, and other music as samples decoded once from path + ".ogg" and
// kept as WAV files in the music cache folder ("cached_music") of the
// application data. Files are
// read from the disk by name (not from the pak archives). The library is
// started by the sound manager, made with the same FMOD flag.
//
// Cache file of a sample song: a RIFF WAVE file ("fmt ", "dep ", "data";
// odd chunks padded) whose "dep " chunk holds the source as the sound cache
// does (uint16 n, n bytes of the name, uint32 low and high of its write
// time on the disk); it serves only while the source is unchanged.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/core/sound/MusicInterface.h"
#include "framework/pak/PakArchive.h"
#include "platform/audio/fmod.h"
#include "platform/win/win_types.h"

namespace Kiln {

class FMOD_INSTANCE;

struct FModMusicInfo : SongFade {
    platform::audio::fmod::sample mSample = nullptr; // null for module music
    platform::audio::fmod::song mModule = nullptr;   // null for a sample song
    bool mLoop = false;                              // sample songs
    std::int32_t mChannel = -1;                      // the channel a sample song last started on
    bool mPaused = false;                            // paused through this interface
};

class FModMusicInterface : public MusicInterface {
public:
    // The FMOD music, or the silent music (with a logged error) when the
    // library or one of its procedures is missing.
    static std::unique_ptr<MusicInterface> Create(platform::hwnd window);

    ~FModMusicInterface() override;

    bool LoadMusic(int id, const std::string& path) override;
    void PlayMusic(int id, int offset, bool noLoop) override;
    void StopMusic(int id) override;
    void PauseMusic(int id) override;
    void ResumeMusic(int id) override;
    void StopAllMusic() override;
    void UnloadMusic(int id) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int id, int offset, double speed, bool noLoop) override;
    void FadeOut(int id, bool stopWhenFaded, double speed) override;
    void FadeOutAll(bool stopWhenFaded, double speed) override;
    void SetSongVolume(int id, double volume) override;
    void SetSongVolumeLimit(int id, double volume) override;
    bool IsPlaying(int id) override;
    void SetVolume(double volume) override;
    void SetSongAmplification(int id, double amplification) override;
    void Update() override;

    // One sample of the first part followed by the second, whose second
    // part repeats when loop is set.
    virtual bool LoadSampleIntroLoop(int id, const std::string& firstPath, const std::string& secondPath, bool loop);
    // A sample song from path + ".ogg" (path without extension).
    virtual bool LoadSample(int id, const std::string& path, bool loop);

    // The sample of path + ".ogg", from its cache file while that is
    // current, else decoded and cached; null when it cannot be loaded.
    platform::audio::fmod::sample LoadCachedSample(const std::string& path);
    // The cache file of a path: the music cache folder, "\", the path and
    // ".wav" (empty when the path cannot be cached).
    static std::string CachedSampleFile(const std::string& path);

    const FModMusicInfo* FindSong(int id) const;
    const FMOD_INSTANCE& Library() const { return *mFmod; }

private:
    explicit FModMusicInterface(FMOD_INSTANCE* fmod);
    FModMusicInfo* Find(int id);
    bool Insert(int id, const FModMusicInfo& song);
    void FreeSong(FModMusicInfo& song);
    void Stop(FModMusicInfo& song);
    void StartSample(FModMusicInfo& song);
    void SendVolume(const FModMusicInfo& song);
    bool WriteCachedSample(platform::audio::fmod::sample sample, const std::string& cacheFile, const std::string& source);

    FMOD_INSTANCE* mFmod;
    std::map<int, FModMusicInfo> mSongs;
    double mMasterVolume = 1.0;
    std::int32_t mModuleVolumeScale = 100;
    std::int32_t mSampleVolumeScale = 100;
};

// What the "dep " chunk of a cache file names: its source and the source's
// write time when the cache was written. False when the bytes (the start of
// the file, up to its "data" chunk) are no cache file of plain samples.
bool ReadCachedSampleSource(const std::uint8_t* bytes, std::size_t size, std::string& source, PakFileTime& time);

} // namespace Kiln
