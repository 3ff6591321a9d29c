/*
 * Turns sound files into playing voices. LoadSound fills an id's buffer through the file readers,
 * CreateInstance copies that buffer into a channel, and the caller steers the voice through the
 * instance it gets back. Update has to be called regularly, because fades move one step per call.
 * Ended voices are freed lazily, when a channel is looked for or statistics are read.
 * SoundTableLock guards the id tables against loader threads, but Update, the sweep and
 * StopAllSounds walk the channels without it, so channel work belongs on one thread.
 */
#include "framework/core/sound/DSoundManager.h"

#include <algorithm>
#include <cmath>

#include "framework/core/sound/FModInstance.h"
#include "framework/core/sound/SoundFiles.h"
#include "framework/core/util/Paths.h"
#include "platform/audio/output.h"
#include "platform/win/win_time.h"
#include "talvo/Log.h"

namespace Kiln {

namespace audio = platform::audio;

namespace {

// The three control capabilities let set_frequency, set_pan and set_volume work on the buffer and
// its duplicates. Global focus keeps sounds audible while another window is active.
constexpr std::uint32_t kBufferFlags = audio::caps_static | audio::caps_software | audio::caps_ctrl_frequency |
                                       audio::caps_ctrl_pan | audio::caps_ctrl_volume | audio::caps_global_focus;
constexpr std::uint32_t kSweepIntervalMs = 1000;

double Clamp01(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; } // NaN gives 0

} // namespace

// Must stay re-entrant because the calls nest: LoadSoundByPath holds the lock while LoadSound and
// then ReleaseSound take it again.
CritSect& SoundTableLock()
{
    static CritSect lock;
    return lock;
}

std::int32_t SoundVolumeLevel(double volume)
{
    const double v = Clamp01(volume);
    // In hundredths of a decibel: 1.0 gives log10(10) - 1 = 0, 0.5 gives log10(5.5) - 1 = -0.2596
    // and so -605, 0.1 gives -1682. 0 gives -2333, which is under the -2000 cut and becomes
    // silence.
    const auto level = static_cast<std::int32_t>((std::log10(9.0 * v + 1.0) - 1.0) * 2333.0);
    return level < -2000 ? audio::volume_min : level;
}

// DSoundInstance

DSoundInstance::DSoundInstance(DSoundManager* manager, const audio::sound_buffer* source) : mManager(manager)
{
    if (source && manager->GetDevice()) {
        const audio::result r = manager->GetDevice()->duplicate_sound_buffer(*source, mBuffer);
        if (audio::failed(r)) {
            // The instance stays silent; the program goes on.
            mBuffer.reset();
            talvo::log_error.write("A sound cannot be played: duplicating its buffer failed: ")
                << audio::result_text(r) << '\n';
        } else {
            // Read once here: SetPosition and GetLength convert with this format, and AdjustPitch
            // scales from this frequency.
            mBuffer->get_format(&mFormat, audio::wave_format_size, nullptr);
            mBuffer->get_frequency(&mBaseFrequency);
        }
    }
    ApplyVolume();
}

DSoundInstance::~DSoundInstance() = default;

void DSoundInstance::ApplyVolume()
{
    if (!mBuffer)
        return;
    // Only the product is clamped, so factors can offset each other: 2.0 × 0.5 × 1.0 plays at full
    // level.
    mBuffer->set_volume(SoundVolumeLevel(mVolume * mBaseVolume * mManager->GetMasterVolume()));
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    // Has to come before the flag is set below, because Stop clears mAutoRelease. It also rewinds,
    // so a replay starts at the beginning.
    Stop();
    // Set even without a buffer: a silent auto-release instance then counts as finished in
    // IsReleased and gives its channel back.
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    if (!mBuffer)
        return false;
    return mBuffer->play(looping ? audio::play_looping : 0) == audio::ok;
}

// Also cancels auto-release, so a voice stopped by hand keeps its channel until Release.
// UpdateFade and StopAllSounds save the flag and put it back to avoid that.
void DSoundInstance::Stop()
{
    if (!mBuffer)
        return;
    mBuffer->stop();
    mBuffer->set_current_position(0);
    mAutoRelease = false;
}

bool DSoundInstance::IsPlaying()
{
    if (!mHasPlayed || !mBuffer)
        return false;
    std::uint32_t status = 0;
    return mBuffer->get_status(&status) == audio::ok && (status & audio::status_playing) != 0;
}

void DSoundInstance::Release()
{
    Stop();
    // Only a mark; the manager deletes the instance at its next sweep or channel search, after
    // which the caller's pointer dangles.
    mReleased = true;
}

// More than a query: an auto-release voice that has played and ended is released here. The
// mHasPlayed test protects an instance that was created but not started yet.
bool DSoundInstance::IsReleased()
{
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying())
        Release();
    return mReleased;
}

void DSoundInstance::SetVolume(double volume)
{
    mVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBaseVolume(double volume)
{
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetPan(std::int32_t pan)
{
    mPan = pan;
    // The id's pan and the voice's own pan are kept apart and summed, so either can change alone:
    // base -1000 with pan 300 gives -700.
    if (mBuffer)
        mBuffer->set_pan(mBasePan + mPan);
}

void DSoundInstance::SetBasePan(std::int32_t pan)
{
    mBasePan = pan;
    if (mBuffer)
        mBuffer->set_pan(mBasePan + mPan);
}

void DSoundInstance::AdjustPitch(double semitones)
{
    if (!mBuffer)
        return;
    // The factor is the twelfth root of 2. Scaling starts from the base frequency, so calls do not
    // add up: from 44100, 12 semitones give 88200, and 24 give 176400, cut to 100000.
    double f = mBaseFrequency * std::pow(1.0594630943592953, semitones);
    f = std::clamp(f, 100.0, 100000.0);
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, so the old
    // frequency stays.
    if (std::isnan(f))
        return;
    mBuffer->set_frequency(static_cast<std::uint32_t>(f));
}

void DSoundInstance::SetPosition(float seconds)
{
    if (!mBuffer)
        return;
    double bytes = static_cast<double>(mFormat.avg_bytes_per_sec) * seconds;
    // Written as a negated test so that NaN goes to 0 along with negative positions.
    if (!(bytes >= 0.0))
        bytes = 0.0;
    if (bytes > 4294967295.0)
        bytes = 4294967295.0;
    mBuffer->set_current_position(static_cast<std::uint32_t>(bytes));
}

float DSoundInstance::GetLength()
{
    if (!mBuffer || mFormat.avg_bytes_per_sec == 0)
        return 0.0f;
    return static_cast<float>(mByteLength / static_cast<double>(mFormat.avg_bytes_per_sec));
}

std::uint32_t DSoundInstance::GetByteLength() { return mByteLength; }

// The speed is volume per Update call, not per second. Auto-release takes effect at once, so a
// voice that ends by itself during the fade is released too.
void DSoundInstance::FadeOut(bool stopWhenFaded, double speed, bool autoRelease)
{
    mVolumeStep = -speed;
    mStopWhenFaded = stopWhenFaded;
    mAutoRelease = autoRelease;
}

void DSoundInstance::FadeIn(double speed)
{
    mVolume = 0.0;
    mVolumeStep = speed;
}

void DSoundInstance::SetAutoRelease(bool autoRelease) { mAutoRelease = autoRelease; }

double DSoundInstance::GetVolume() { return mVolume; }

void DSoundInstance::UpdateFade()
{
    if (mVolumeStep == 0.0)
        return;
    mVolume += mVolumeStep;
    if (mVolume > mBaseVolume) {
        mVolume = mBaseVolume;
        // The end is noticed only once the volume passes the limit. From 1.0 with a step of -0.25,
        // the fourth update reaches exactly 0 and the fifth goes below it, ends the fade and stops
        // the voice.
        mVolumeStep = 0.0;
    } else if (mVolume < 0.0) {
        mVolume = 0.0;
        mVolumeStep = 0.0;
        if (mStopWhenFaded) {
            // A faded instance that releases itself still does after the stop.
            const bool autoRelease = mAutoRelease;
            Stop();
            mAutoRelease = autoRelease;
        }
    }
    ApplyVolume();
}

// DSoundManager

DSoundManager::DSoundManager(platform::hwnd window, bool useFmod) : mUseFmod(useFmod)
{
    mBaseVolumes.fill(1.0);
    if (window && audio::create_sound_device(mDirectSound) == audio::ok) {
        if (mUseFmod) {
            mFmod = AcquireFModInstance("MP3 sounds do not load");
            if (mFmod) {
                // FMOD takes the window and buffer size only before FSOUND_Init.
                mFmod->FSOUND_SetHWND(window);
                mFmod->FSOUND_SetBufferSize(200);
                // Only the manager that started the library closes it.
                mFmodStarted = mFmod->FSOUND_Init(44100, 64, 2) != 0;
            }
        }
        // The primary buffer's format can be set only at priority level; at the normal level it is
        // left alone.
        if (audio::failed(mDirectSound->set_cooperative_level(window, audio::level_priority))) {
            mDirectSound->set_cooperative_level(window, audio::level_normal);
        } else {
            audio::buffer_desc desc;
            desc.flags = audio::caps_primary;
            if (mDirectSound->create_sound_buffer(desc, mPrimaryBuffer) == audio::ok)
                mPrimaryBuffer->set_format(audio::pcm_format(2, 44100, 16));
        }
    }
    // No cache without a user-data folder: never in the working folder.
    if (const std::string data = GetAppDataFolder(); !data.empty())
        mCacheFolder = data + "cached";
}

DSoundManager::~DSoundManager()
{
    // Voices go first, since they point back to this manager and hold duplicates made by the
    // device.
    for (auto& channel : mChannels)
        channel.reset();
    ReleaseAllSounds();
    mPrimaryBuffer.reset();
    // Needs the library's procedures, so it precedes ReleaseFModInstance, which may delete them.
    if (mFmodStarted)
        mFmod->FSOUND_Close();
    mDirectSound.reset();
    if (mFmod)
        ReleaseFModInstance();
}

bool DSoundManager::IsInitialized() { return mDirectSound != nullptr; }

std::int32_t DSoundManager::LoadSoundByPath(const std::string& path)
{
    // Unused ids have an empty recorded path, which an empty argument would match.
    if (path.empty())
        return -1;
    AutoCrit lock(SoundTableLock());
    for (std::int32_t id = 0; id < kSoundIdCount; ++id) {
        if (mSoundPaths[id] != path)
            continue;
        if (mSoundBuffers[id])
            return id;
        // The path's last load failed: try it again under the same id.
        return LoadSound(id, path) ? id : -1;
    }
    // Fills from the top down, while GetFreeSoundId searches from 0 up. An id whose load failed
    // has no buffer and counts as free here.
    for (std::int32_t id = kSoundIdCount - 1; id >= 0; --id) {
        if (!mSoundBuffers[id])
            return LoadSound(id, path) ? id : -1;
    }
    return -1;
}

std::string DSoundManager::CacheFileFor(const std::string& path) const { return CacheFileIn(mCacheFolder, path); }

bool DSoundManager::LoadSound(std::int32_t id, const std::string& path)
{
    if (!ValidId(id))
        return false;
    AutoCrit lock(SoundTableLock());
    ReleaseSound(id);
    // A silent manager reports success without recording the path, so LoadSoundByPath returns the
    // highest id each time.
    if (!mDirectSound)
        return true;
    // Recorded before reading: after a failure the path stays, and LoadSoundByPath retries under
    // the same id.
    mSoundPaths[id] = path;

    const std::string cacheFile = CacheFileFor(path);
    if (!cacheFile.empty()) {
        if (LoadWavFile(this, id, cacheFile))
            return true;
        MakeDirectories(GetFileDirPart(cacheFile));
    }
    if (LoadWavFile(this, id, path + ".wav"))
        return true;

    std::string source;
    if (mUseFmod && LoadFModFile(this, id, path + ".mp3"))
        source = path + ".mp3";
    else if (LoadOggFile(this, id, path + ".ogg"))
        source = path + ".ogg";
    else if (LoadAuFile(this, id, path + ".au"))
        source = path + ".au";
    else
        return false;
    // Only decoded formats reach this point; a plain WAV returned earlier. The result is not
    // checked, so a failed cache write does not fail the load.
    if (!cacheFile.empty())
        WriteCachedWav(this, id, cacheFile, source);
    return true;
}

void DSoundManager::ReleaseSound(std::int32_t id)
{
    if (!ValidId(id))
        return;
    AutoCrit lock(SoundTableLock());
    if (!mSoundBuffers[id])
        return;
    mSoundBuffers[id].reset();
    mSoundPaths[id].clear();
}

void DSoundManager::ReleaseAllSounds()
{
    AutoCrit lock(SoundTableLock());
    // Paths stay, unlike in ReleaseSound, so loading a path again by name gets its former id.
    for (auto& buffer : mSoundBuffers)
        buffer.reset();
}

float DSoundManager::GetSoundSeconds(std::int32_t id)
{
    AutoCrit lock(SoundTableLock());
    if (!ValidId(id) || !mSoundBuffers[id])
        return 0.0f;
    audio::wave_format format;
    if (mSoundBuffers[id]->get_format(&format, audio::wave_format_size, nullptr) != audio::ok ||
        format.avg_bytes_per_sec == 0)
        return 0.0f;
    // For example, 441000 bytes at 176400 bytes per second last 2.5 seconds.
    return static_cast<float>(mSoundLengths[id] / static_cast<double>(format.avg_bytes_per_sec));
}

std::uint32_t DSoundManager::GetSoundByteLength(std::int32_t id)
{
    AutoCrit lock(SoundTableLock());
    return ValidId(id) && mSoundBuffers[id] ? mSoundLengths[id] : 0;
}

void DSoundManager::SetVolume(double volume)
{
    mMasterVolume = volume;
    for (auto& channel : mChannels)
        if (auto* instance = static_cast<DSoundInstance*>(channel.get()); instance && instance->HasBuffer())
            instance->ApplyVolume();
}

bool DSoundManager::SetBaseVolume(std::int32_t id, double volume)
{
    AutoCrit lock(SoundTableLock());
    if (!ValidId(id))
        return false;
    // Read by CreateInstance only, so voices already on a channel keep their old base volume.
    mBaseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(std::int32_t id, std::int32_t pan)
{
    AutoCrit lock(SoundTableLock());
    if (!ValidId(id))
        return false;
    mBasePans[id] = pan;
    return true;
}

// The channel owns the result; callers must not delete it. Null means a bad id, no free channel
// or, with a device, a sound that is not loaded.
SoundInstance* DSoundManager::CreateInstance(std::int32_t id)
{
    if (!ValidId(id))
        return nullptr;
    const std::int32_t channel = FindFreeChannel();
    if (channel < 0)
        return nullptr;
    std::unique_ptr<DSoundInstance> instance;
    AutoCrit lock(SoundTableLock()); // loader threads may replace the id's buffer
    if (mDirectSound) {
        if (!mSoundBuffers[id])
            return nullptr;
        instance = std::make_unique<DSoundInstance>(this, mSoundBuffers[id].get());
        instance->SetByteLength(mSoundLengths[id]);
    } else {
        instance = std::make_unique<DSoundInstance>(this, nullptr);
    }
    DSoundInstance* made = instance.get();
    mChannels[channel] = std::move(instance);
    made->SetBasePan(mBasePans[id]);
    made->SetBaseVolume(mBaseVolumes[id]);
    return made;
}

void DSoundManager::ReleaseAllInstances()
{
    for (auto& channel : mChannels)
        channel.reset();
}

double DSoundManager::GetSystemVolume() { return audio::get_wave_out_volume() / 65535.0; }

void DSoundManager::SetSystemVolume(double volume)
{
    audio::set_wave_out_volume(static_cast<std::uint32_t>(Clamp01(volume) * 65535.0));
}

void DSoundManager::Update()
{
    for (auto& channel : mChannels)
        if (channel)
            channel->UpdateFade();
}

void DSoundManager::SetCooperativeWindow(platform::hwnd window, bool)
{
    if (mDirectSound)
        mDirectSound->set_cooperative_level(window, audio::level_normal);
}

void DSoundManager::StopAllSounds()
{
    for (auto& channel : mChannels) {
        if (!channel)
            continue;
        auto* instance = static_cast<DSoundInstance*>(channel.get());
        const bool autoRelease = instance->mAutoRelease;
        instance->Stop();
        instance->mAutoRelease = autoRelease;
    }
}

std::int32_t DSoundManager::GetFreeSoundId()
{
    AutoCrit lock(SoundTableLock());
    for (std::int32_t id = 0; id < kSoundIdCount; ++id)
        if (!mSoundBuffers[id])
            return id;
    return -1;
}

std::int32_t DSoundManager::GetLoadedSoundCount()
{
    AutoCrit lock(SoundTableLock());
    return static_cast<std::int32_t>(
        std::count_if(mSoundBuffers.begin(), mSoundBuffers.end(), [](const auto& b) { return b != nullptr; }));
}

void DSoundManager::GetChannelStats(std::int32_t& total, std::int32_t& free, std::int32_t& playing)
{
    // Sweeps first so that finished voices are not counted as busy.
    ReleaseFinishedChannels();
    total = kSoundChannelCount;
    free = kSoundChannelCount;
    playing = 0;
    for (auto& channel : mChannels) {
        if (!channel)
            continue;
        --free;
        if (channel->IsPlaying())
            ++playing;
    }
}

std::string DSoundManager::GetSoundPath(std::int32_t id)
{
    AutoCrit lock(SoundTableLock());
    return ValidId(id) ? mSoundPaths[id] : std::string();
}

std::int32_t DSoundManager::FindFreeChannel()
{
    const std::uint32_t now = platform::get_tick_count();
    // Unsigned subtraction survives the tick counter's wrap: last 4294967000 and now 500 give 796.
    if (now - mLastSweepTime > kSweepIntervalMs) {
        ReleaseFinishedChannels();
        mLastSweepTime = now;
    }
    for (std::int32_t channel = 0; channel < kSoundChannelCount; ++channel) {
        if (!mChannels[channel])
            return channel;
        if (mChannels[channel]->IsReleased()) {
            mChannels[channel].reset();
            return channel;
        }
    }
    return -1;
}

void DSoundManager::ReleaseFinishedChannels()
{
    for (auto& channel : mChannels)
        if (channel && channel->IsReleased())
            channel.reset();
}

// Takes no lock itself; LoadSound already holds it around the readers. The old buffer is gone even
// when the new one is refused.
audio::sound_buffer* DSoundManager::CreateSoundBuffer(std::int32_t id, const audio::wave_format& format, std::uint32_t bytes)
{
    if (!ValidId(id) || !mDirectSound)
        return nullptr;
    mSoundLengths[id] = bytes;
    mSoundBuffers[id].reset();
    audio::buffer_desc desc;
    desc.flags = kBufferFlags;
    desc.buffer_bytes = bytes;
    desc.format = &format;
    const audio::result r = mDirectSound->create_sound_buffer(desc, mSoundBuffers[id]);
    if (audio::failed(r)) {
        mSoundBuffers[id].reset();
        return nullptr;
    }
    return mSoundBuffers[id].get();
}

// The path is left in place, which is what allows the later retry.
void DSoundManager::DropSoundBuffer(std::int32_t id)
{
    if (ValidId(id))
        mSoundBuffers[id].reset();
}

audio::sound_buffer* DSoundManager::GetSoundBuffer(std::int32_t id) const
{
    return ValidId(id) ? mSoundBuffers[id].get() : nullptr;
}

std::uint32_t DSoundManager::GetSoundLength(std::int32_t id) const { return ValidId(id) ? mSoundLengths[id] : 0; }

} // namespace Kiln
