/*
 * Loads the FMOD library, looks up its procedures by name and shares the result through a counted
 * global instance. AcquireFModInstance creates the instance for the first user and hands it out
 * only when its error text is empty. Each successful acquire needs one ReleaseFModInstance; a
 * failed one has already given its count back.
 */
#include "framework/core/sound/FModInstance.h"

#include <mutex>
#include <type_traits>

#include "talvo/Log.h"

namespace Kiln {

namespace names = platform::audio::fmod::names;

namespace {

// Guards the pointer and the count, not the calls made through the procedures.
std::mutex& FModInstanceLock()
{
    static std::mutex lock;
    return lock;
}

FMOD_INSTANCE* gFModInstance = nullptr;
int gFModReferences = 0;

} // namespace

FMOD_INSTANCE::FMOD_INSTANCE(const std::string& fileName)
{
    mModule = platform::audio::load_library(fileName);
    if (!mModule) {
        mError = "Can't find fmod.dll.";
        return;
    }
    // Every procedure is needed; the first one missing is named.
    const auto look = [this](const char* name, auto& slot) {
        // The search goes on after a miss, but the first message is kept. A missing procedure
        // leaves its slot null, so GetError must be checked before any call.
        const platform::audio::library_proc proc = mModule->find(name);
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(proc);
        if (!proc && mError.empty())
            mError = std::string("\"") + name + "\" function not found in fmod.dll";
    };
    look(names::set_buffer_size, FSOUND_SetBufferSize);
    look(names::set_hwnd, FSOUND_SetHWND);
    look(names::init, FSOUND_Init);
    look(names::close, FSOUND_Close);
    look(names::sample_load, FSOUND_Sample_Load);
    look(names::sample_alloc, FSOUND_Sample_Alloc);
    look(names::sample_free, FSOUND_Sample_Free);
    look(names::sample_lock, FSOUND_Sample_Lock);
    look(names::sample_unlock, FSOUND_Sample_Unlock);
    look(names::sample_set_loop_points, FSOUND_Sample_SetLoopPoints);
    look(names::sample_get_length, FSOUND_Sample_GetLength);
    look(names::sample_get_defaults, FSOUND_Sample_GetDefaults);
    look(names::sample_get_mode, FSOUND_Sample_GetMode);
    look(names::play_sound, FSOUND_PlaySound);
    look(names::stop_sound, FSOUND_StopSound);
    look(names::set_volume, FSOUND_SetVolume);
    look(names::set_paused, FSOUND_SetPaused);
    look(names::set_loop_mode, FSOUND_SetLoopMode);
    look(names::is_playing, FSOUND_IsPlaying);
    look(names::stream_open_file, FSOUND_Stream_OpenFile);
    look(names::stream_close, FSOUND_Stream_Close);
    look(names::stream_play, FSOUND_Stream_Play);
    look(names::song_load, FMUSIC_LoadSong);
    look(names::song_play, FMUSIC_PlaySong);
    look(names::song_stop, FMUSIC_StopSong);
    look(names::song_set_looping, FMUSIC_SetLooping);
    look(names::song_set_order, FMUSIC_SetOrder);
    look(names::song_set_paused, FMUSIC_SetPaused);
    look(names::song_set_master_volume, FMUSIC_SetMasterVolume);
    look(names::song_is_playing, FMUSIC_IsPlaying);
    // Songs are freed too, so that none is lost when an id is taken.
    look(names::song_free, FMUSIC_FreeSong);
}

FMOD_INSTANCE::~FMOD_INSTANCE() = default;

FMOD_INSTANCE* AcquireFModInstance(const char* whatStaysOff)
{
    std::lock_guard hold(FModInstanceLock());
    // Counted before the check, so failure has to undo it. A first user without the library goes
    // 0, 1, 0: the instance is deleted, and the next acquire tries to load and logs again.
    ++gFModReferences;
    if (!gFModInstance)
        gFModInstance = new FMOD_INSTANCE("fmod.dll");
    if (gFModInstance->GetError().empty())
        return gFModInstance;
    talvo::log_error.write(gFModInstance->GetError()) << "; " << whatStaysOff << '\n';
    if (--gFModReferences <= 0) {
        delete gFModInstance;
        gFModInstance = nullptr;
    }
    return nullptr;
}

void ReleaseFModInstance()
{
    std::lock_guard hold(FModInstanceLock());
    // The null test keeps a surplus release from driving the count below zero. After the last
    // release, pointers from AcquireFModInstance dangle.
    if (gFModInstance && --gFModReferences <= 0) {
        delete gFModInstance;
        gFModInstance = nullptr;
    }
}

} // namespace Kiln
