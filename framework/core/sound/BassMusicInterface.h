#pragma once
// Music through the library found as "bass.dll": streams (WAV, Ogg Vorbis,
// MP3) and tracker modules, loaded whole from the pak layer.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/sound/MusicInterface.h"
#include "platform/audio/bass.h"
#include "platform/win/win_types.h"

namespace Kiln {

// The library's procedures, shared by every BASS music interface of the
// process under one count.
class BASS_INSTANCE {
public:
    explicit BASS_INSTANCE(const std::string& fileName);
    virtual ~BASS_INSTANCE();
    BASS_INSTANCE(const BASS_INSTANCE&) = delete;
    BASS_INSTANCE& operator=(const BASS_INSTANCE&) = delete;

    // Empty when the library and every required procedure were found; else
    // the message saying what is missing.
    const std::string& GetError() const { return mError; }

    std::unique_ptr<platform::audio::library> mModule;
    bool mBass2 = false;
    platform::audio::bass::init_fn BASS_Init2 = nullptr;
    platform::audio::bass::init_older_fn BASS_Init1 = nullptr;
    platform::audio::bass::call_fn BASS_Free = nullptr;
    platform::audio::bass::call_fn BASS_Stop = nullptr;
    platform::audio::bass::call_fn BASS_Start = nullptr;
    platform::audio::bass::set_global_volumes_fn BASS_SetGlobalVolumes = nullptr;
    platform::audio::bass::set_volume_fn BASS_SetVolume = nullptr;
    platform::audio::bass::set_config_fn BASS_SetConfig = nullptr;
    platform::audio::bass::get_config_fn BASS_GetConfig = nullptr;
    platform::audio::bass::handle_fn BASS_ChannelStop = nullptr;
    platform::audio::bass::channel_play_fn BASS_ChannelPlay = nullptr;
    platform::audio::bass::handle_fn BASS_ChannelPause = nullptr;
    platform::audio::bass::channel_set_attributes_fn BASS_ChannelSetAttributes = nullptr;
    platform::audio::bass::channel_set_position_fn BASS_ChannelSetPosition = nullptr;
    platform::audio::bass::channel_is_active_fn BASS_ChannelIsActive = nullptr;
    platform::audio::bass::channel_set_flags_fn BASS_ChannelSetFlags = nullptr;
    platform::audio::bass::music_load_fn BASS_MusicLoad2 = nullptr;
    platform::audio::bass::music_load_older_fn BASS_MusicLoad1 = nullptr;
    platform::audio::bass::handle_fn BASS_MusicFree = nullptr;
    platform::audio::bass::music_set_attribute_fn BASS_MusicSetAttribute = nullptr;
    platform::audio::bass::stream_create_file_fn BASS_StreamCreateFile = nullptr;
    platform::audio::bass::handle_fn BASS_StreamFree = nullptr;

private:
    std::string mError;
};

struct BassMusicInfo : SongFade {
    std::uint32_t mMusicHandle = 0;
    std::uint32_t mStreamHandle = 0;
    std::vector<std::uint8_t> mStreamData; // the whole file, while the stream exists

    std::uint32_t Channel() const { return mMusicHandle != 0 ? mMusicHandle : mStreamHandle; }
};

class BassMusicInterface : public MusicInterface {
public:
    // The BASS music, or the silent music (with a logged error) when the
    // library or one of its procedures is missing.
    static std::unique_ptr<MusicInterface> Create(platform::hwnd window);

    ~BassMusicInterface() override;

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

    const BassMusicInfo* FindSong(int id) const;
    const BASS_INSTANCE& Library() const { return *mBass; }

private:
    BassMusicInterface(BASS_INSTANCE* bass, platform::hwnd window);
    BassMusicInfo* Find(int id);
    void SendVolume(const BassMusicInfo& song);
    void StartAt(BassMusicInfo& song, int offset, bool noLoop, bool fading);
    void FreeSong(BassMusicInfo& song);

    BASS_INSTANCE* mBass;
    std::map<int, BassMusicInfo> mSongs;
    std::int32_t mGlobalVolumeScale = 40;
    std::int32_t mMusicLoadFlags = 4;
};

} // namespace Kiln
