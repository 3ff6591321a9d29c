#include "framework/core/sound/BassMusicInterface.h"

#include <algorithm>
#include <mutex>
#include <type_traits>

#include "framework/core/sound/SoundFiles.h"
#include "framework/core/util/Strings.h"
#include "framework/pak/PakFileAccess.h"
#include "platform/audio/output.h"
#include "talvo/Log.h"

namespace Kiln {

namespace bass = platform::audio::bass;

namespace {

std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}

BASS_INSTANCE* gBassInstance = nullptr;
int gBassReferences = 0;

// One more user of the shared instance; null (and no reference) when the
// library is not usable.
BASS_INSTANCE* AcquireBass()
{
    std::lock_guard hold(InstanceLock());
    ++gBassReferences;
    if (!gBassInstance)
        gBassInstance = new BASS_INSTANCE(".\\bass.dll");
    if (gBassInstance->GetError().empty())
        return gBassInstance;
    talvo::log_error.write(gBassInstance->GetError()) << "; music stays silent\n";
    if (--gBassReferences <= 0) {
        delete gBassInstance;
        gBassInstance = nullptr;
    }
    return nullptr;
}

void ReleaseBass()
{
    std::lock_guard hold(InstanceLock());
    if (gBassInstance && --gBassReferences <= 0) {
        delete gBassInstance;
        gBassInstance = nullptr;
    }
}

std::uint64_t ModulePosition(int offset)
{
    const std::uint32_t low = (static_cast<std::uint32_t>(offset) & 0xFFFF) | 0x80000000u;
    return (std::uint64_t{0xFFFFFFFFu} << 32) | low;
}

std::int32_t Percent(double v) { return static_cast<std::int32_t>(v * 100); }

} // namespace

// BASS_INSTANCE

BASS_INSTANCE::BASS_INSTANCE(const std::string& fileName)
{
    mModule = platform::audio::load_library(fileName);
    if (!mModule) {
        mError = "Can't find bass.dll";
        return;
    }
    const auto look = [this](const char* name, auto& slot, bool required) {
        const platform::audio::library_proc proc = mModule->find(name);
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(proc);
        if (!proc && required && mError.empty())
            mError = std::string(name) + " function not found in bass.dll";
        return proc != nullptr;
    };
    platform::audio::library_proc unused = nullptr;
    platform::audio::library_proc init = nullptr;
    look("BASS_Init", init, true);
    look("BASS_Free", BASS_Free, true);
    look("BASS_Stop", BASS_Stop, true);
    look("BASS_Start", BASS_Start, true);
    if (!mError.empty())
        return;
    const bool global = look("BASS_SetGlobalVolumes", BASS_SetGlobalVolumes, false);
    const bool volume = look("BASS_SetVolume", BASS_SetVolume, false);
    if (!global && !volume) {
        mError = "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll";
        return;
    }
    look("BASS_SetConfig", BASS_SetConfig, false);
    look("BASS_GetConfig", BASS_GetConfig, false);
    platform::audio::library_proc musicLoad = nullptr;
    for (const char* name : {"BASS_GetVolume", "BASS_GetInfo", "BASS_GetVersion"})
        look(name, unused, true);
    look("BASS_ChannelStop", BASS_ChannelStop, true);
    look("BASS_ChannelPlay", BASS_ChannelPlay, true);
    look("BASS_ChannelPause", BASS_ChannelPause, true);
    look("BASS_ChannelSetAttributes", BASS_ChannelSetAttributes, true);
    look("BASS_ChannelGetAttributes", unused, true);
    look("BASS_ChannelSetPosition", BASS_ChannelSetPosition, true);
    look("BASS_ChannelGetPosition", unused, true);
    look("BASS_ChannelIsActive", BASS_ChannelIsActive, true);
    look("BASS_ChannelSetFlags", BASS_ChannelSetFlags, true);
    for (const char* name : {"BASS_ChannelSlideAttributes", "BASS_ChannelIsSliding", "BASS_ChannelGetLevel",
                             "BASS_ChannelSetSync", "BASS_ChannelRemoveSync", "BASS_ChannelGetData", "BASS_FXSetParameters",
                             "BASS_FXGetParameters", "BASS_ChannelSetFX", "BASS_ChannelRemoveFX"})
        look(name, unused, true);
    look("BASS_MusicLoad", musicLoad, true);
    look("BASS_MusicFree", BASS_MusicFree, true);
    look("BASS_MusicGetAttribute", unused, true);
    look("BASS_MusicSetAttribute", BASS_MusicSetAttribute, true);
    look("BASS_StreamCreateFile", BASS_StreamCreateFile, true);
    look("BASS_StreamFree", BASS_StreamFree, true);
    for (const char* name :
         {"BASS_MusicGetOrders", "BASS_MusicGetOrderPosition", "BASS_SampleLoad", "BASS_SampleFree", "BASS_SampleSetInfo",
          "BASS_SampleGetInfo", "BASS_SampleGetChannel", "BASS_SampleStop", "BASS_ErrorGetCode"})
        look(name, unused, true);
    if (!mError.empty())
        return;
    mBass2 = BASS_SetConfig != nullptr;
    if (mBass2) {
        BASS_Init2 = reinterpret_cast<bass::init_fn>(init);
        BASS_MusicLoad2 = reinterpret_cast<bass::music_load_fn>(musicLoad);
        for (const char* name : {"BASS_PluginLoad", "BASS_ChannelGetLength", "BASS_ChannelPreBuf"})
            look(name, unused, false);
    } else {
        BASS_Init1 = reinterpret_cast<bass::init_older_fn>(init);
        BASS_MusicLoad1 = reinterpret_cast<bass::music_load_older_fn>(musicLoad);
    }
}

BASS_INSTANCE::~BASS_INSTANCE() = default;

// BassMusicInterface

std::unique_ptr<MusicInterface> BassMusicInterface::Create(platform::hwnd window)
{
    BASS_INSTANCE* instance = AcquireBass();
    if (!instance)
        return std::make_unique<MusicInterface>();
    return std::unique_ptr<MusicInterface>(new BassMusicInterface(instance, window));
}

BassMusicInterface::BassMusicInterface(BASS_INSTANCE* bass, platform::hwnd window) : mBass(bass)
{
    // Starting the library must not change the system volume.
    const std::uint32_t systemVolume = platform::audio::get_wave_out_volume();
    if (mBass->mBass2) {
        mBass->BASS_Init2(1, 44100, 0, window, nullptr);
        mBass->BASS_SetConfig(0, 2000);
    } else {
        mBass->BASS_Init1(-1, 44100, 0, window);
    }
    platform::audio::set_wave_out_volume(systemVolume);
    mBass->BASS_Start();
    mGlobalVolumeScale = 40;
    mMusicLoadFlags = mBass->mBass2 ? 0x204 : 4;
}

BassMusicInterface::~BassMusicInterface()
{
    mBass->BASS_Stop();
    mBass->BASS_Free();
    ReleaseBass();
}

BassMusicInfo* BassMusicInterface::Find(int id)
{
    const auto it = mSongs.find(id);
    return it == mSongs.end() ? nullptr : &it->second;
}

const BassMusicInfo* BassMusicInterface::FindSong(int id) const
{
    const auto it = mSongs.find(id);
    return it == mSongs.end() ? nullptr : &it->second;
}

void BassMusicInterface::SendVolume(const BassMusicInfo& song)
{
    mBass->BASS_ChannelSetAttributes(song.Channel(), -1, Percent(song.mVolume), -101);
}

void BassMusicInterface::FreeSong(BassMusicInfo& song)
{
    if (song.mStreamHandle != 0) {
        mBass->BASS_StreamFree(song.mStreamHandle);
        song.mStreamData.clear();
        song.mStreamData.shrink_to_fit();
    }
    if (song.mMusicHandle != 0)
        mBass->BASS_MusicFree(song.mMusicHandle);
}

bool BassMusicInterface::LoadMusic(int id, const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : StringToLower(path.substr(dot + 1));
    const bool stream = extension == "wav" || extension == "ogg" || extension == "mp3";

    PakFile* file = OpenPakOrDiskFile(path, "rb");
    if (!file)
        return false;
    SoundFileSeek(file, 0, 2);
    const long size = SoundFileTell(file);
    SoundFileSeek(file, 0, 0);
    std::vector<std::uint8_t> block(size > 0 ? static_cast<std::size_t>(size) : 0);
    const std::size_t got = block.empty() ? 0 : SoundFileRead(block.data(), 1, block.size(), file);
    SoundFileClose(file);
    block.resize(got);

    BassMusicInfo song;
    const auto length = static_cast<std::uint32_t>(block.size());
    if (stream) {
        song.mStreamHandle = mBass->BASS_StreamCreateFile(1, block.data(), 0, length, 0);
        if (song.mStreamHandle == 0)
            return false;
        song.mStreamData = std::move(block); // the stream reads it while it exists
    } else {
        const auto flags = static_cast<std::uint32_t>(mMusicLoadFlags);
        song.mMusicHandle = mBass->mBass2 ? mBass->BASS_MusicLoad2(1, block.data(), 0, length, flags, 0)
                                          : mBass->BASS_MusicLoad1(1, block.data(), 0, length, flags);
        if (song.mMusicHandle == 0)
            return false;
    }
    if (mSongs.count(id) != 0) {
        // The earlier song stays; the new one is not kept.
        FreeSong(song);
        return true;
    }
    mSongs.emplace(id, std::move(song));
    return true;
}

void BassMusicInterface::StartAt(BassMusicInfo& song, int offset, bool noLoop, bool fading)
{
    if (song.mMusicHandle != 0) {
        mBass->BASS_ChannelStop(song.mMusicHandle);
        mBass->BASS_ChannelSetPosition(song.mMusicHandle, ModulePosition(offset));
        std::uint32_t flags;
        if (mBass->mBass2)
            flags = (fading ? 0 : 0x8000) | 0x200 | (noLoop ? 0 : 4);
        else
            flags = noLoop ? 0 : 4;
        mBass->BASS_ChannelSetFlags(song.mMusicHandle, flags);
        mBass->BASS_ChannelPlay(song.mMusicHandle, 0);
        return;
    }
    mBass->BASS_ChannelSetFlags(song.mStreamHandle, noLoop ? 0 : 4);
    mBass->BASS_ChannelPlay(song.mStreamHandle, offset != -1);
    if (offset > 0)
        mBass->BASS_ChannelSetPosition(song.mStreamHandle, static_cast<std::uint64_t>(offset));
}

void BassMusicInterface::PlayMusic(int id, int offset, bool noLoop)
{
    BassMusicInfo* song = Find(id);
    if (!song)
        return;
    song->mVolume = song->mVolumeCap;
    song->mVolumeStep = 0.0;
    song->mStopWhenFaded = noLoop;
    SendVolume(*song);
    mBass->BASS_ChannelStop(song->Channel());
    StartAt(*song, offset, noLoop, false);
}

void BassMusicInterface::StopMusic(int id)
{
    if (BassMusicInfo* song = Find(id)) {
        song->mVolume = 0.0;
        mBass->BASS_ChannelStop(song->Channel());
    }
}

void BassMusicInterface::StopAllMusic()
{
    for (auto& [id, song] : mSongs) {
        song.mVolume = 0.0;
        mBass->BASS_ChannelStop(song.Channel());
    }
}

void BassMusicInterface::PauseMusic(int id)
{
    if (BassMusicInfo* song = Find(id))
        mBass->BASS_ChannelPause(song->Channel());
}

void BassMusicInterface::ResumeMusic(int id)
{
    if (BassMusicInfo* song = Find(id))
        mBass->BASS_ChannelPlay(song->Channel(), 0);
}

void BassMusicInterface::PauseAllMusic()
{
    for (auto& [id, song] : mSongs)
        if (mBass->BASS_ChannelIsActive(song.Channel()) == bass::active_playing)
            mBass->BASS_ChannelPause(song.Channel());
}

void BassMusicInterface::ResumeAllMusic()
{
    for (auto& [id, song] : mSongs)
        if (mBass->BASS_ChannelIsActive(song.Channel()) == bass::active_paused)
            mBass->BASS_ChannelPlay(song.Channel(), 0);
}

void BassMusicInterface::UnloadMusic(int id)
{
    BassMusicInfo* song = Find(id);
    if (!song)
        return;
    StopMusic(id);
    FreeSong(*song);
    mSongs.erase(id);
}

void BassMusicInterface::UnloadAllMusic()
{
    StopAllMusic();
    for (auto& [id, song] : mSongs)
        FreeSong(song);
    mSongs.clear();
}

void BassMusicInterface::FadeIn(int id, int offset, double speed, bool noLoop)
{
    BassMusicInfo* song = Find(id);
    if (!song)
        return;
    song->mVolumeStep = speed;
    song->mStopWhenFaded = noLoop;
    mBass->BASS_ChannelStop(song->Channel());
    SendVolume(*song);
    if (song->mMusicHandle != 0 && offset == -1)
        mBass->BASS_ChannelPlay(song->mMusicHandle, 1);
    else
        StartAt(*song, offset, noLoop, true);
}

void BassMusicInterface::FadeOut(int id, bool stopWhenFaded, double speed)
{
    if (BassMusicInfo* song = Find(id))
        song->StartFadeOut(stopWhenFaded, speed);
}

void BassMusicInterface::FadeOutAll(bool stopWhenFaded, double speed)
{
    for (auto& [id, song] : mSongs)
        song.StartFadeOut(stopWhenFaded, speed);
}

void BassMusicInterface::SetSongVolume(int id, double volume)
{
    if (BassMusicInfo* song = Find(id)) {
        song->mVolume = volume;
        SendVolume(*song);
    }
}

void BassMusicInterface::SetSongVolumeLimit(int id, double volume)
{
    if (BassMusicInfo* song = Find(id)) {
        song->LimitVolume(volume);
        SendVolume(*song);
    }
}

bool BassMusicInterface::IsPlaying(int id)
{
    const BassMusicInfo* song = Find(id);
    return song && mBass->BASS_ChannelIsActive(song->Channel()) == bass::active_playing;
}

void BassMusicInterface::SetVolume(double volume)
{
    if (mBass->mBass2) {
        const auto v = static_cast<std::uint32_t>(Percent(volume));
        mBass->BASS_SetConfig(bass::config_music_volume, v);
        mBass->BASS_SetConfig(bass::config_stream_volume, v);
    } else {
        const auto x = static_cast<std::int32_t>(mGlobalVolumeScale * volume);
        mBass->BASS_SetGlobalVolumes(x, x, x);
    }
}

void BassMusicInterface::SetSongAmplification(int id, double amplification)
{
    if (BassMusicInfo* song = Find(id))
        mBass->BASS_MusicSetAttribute(song->Channel(), 0, static_cast<std::uint32_t>(Percent(amplification)));
}

void BassMusicInterface::Update()
{
    for (auto& [id, song] : mSongs) {
        if (song.mVolumeStep == 0.0)
            continue;
        if (song.StepFade())
            mBass->BASS_ChannelStop(song.Channel());
        SendVolume(song);
    }
}

} // namespace Kiln
