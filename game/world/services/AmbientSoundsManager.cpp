/*
 * Starts named resources as music or sounds and keeps each started one in a map until it ends or
 * is stopped. The resource's type code picks one of two wrappers, which turn the manager's volume,
 * fade and stop requests into calls on the current back end. Taking a wrapper out of the map is
 * what silences it, through its destructor. The manager's update has to keep running, because
 * sounds fade in it and finished entries leave in it.
 */
#include "game/world/services/AmbientSoundsManager.h"

#include <algorithm>

#include "game/logic/ResourceDescription.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/kiln/ResourceSound.h"
#include "studio/kiln/Sounds.h"

namespace talvo::kiln_game::kv_engine {

namespace {

class ApplicationBackend : public AmbientSoundBackend {
public:
    // The kiln call takes the opposite flag, so loop is negated.
    void play_music(std::int32_t track, bool loop) override { kiln::play_music(track, 0, !loop); }
    void stop_music(std::int32_t track) override { kiln::stop_music(track); }
    bool is_music_playing(std::int32_t track) override { return kiln::is_music_playing(track); }
    void fade_out_music(std::int32_t track, double speed) override { kiln::fade_out_music(track, true, speed); }
    void set_music_volume_percent(std::int32_t track, int percent) override
    {
        kiln::set_song_volume_percent(track, percent);
    }
    std::int32_t play_sound(std::int32_t sound, bool loop) override { return kiln::play_sound(sound, loop); }
    void stop_sound(std::int32_t handle) override { kiln::stop_sound(handle); }
    bool is_sound_playing(std::int32_t handle) override { return kiln::is_sound_playing(handle); }
    double sound_volume(std::int32_t handle) override { return kiln::sound_volume(handle); }
    void set_sound_volume(std::int32_t handle, double volume) override { kiln::set_sound_volume(handle, volume); }
    void set_sound_volume_percent(std::int32_t handle, int percent) override
    {
        kiln::set_sound_volume_percent(handle, percent);
    }
};

AmbientSoundBackend* installed_backend = nullptr;

// Wraps a track id, where -1 means no track and turns every call into a no-op. Playback is
// addressed by the track itself, with no handle for the single start.
class MusicAmbient : public AmbientSoundsManager::Ambient {
public:
    explicit MusicAmbient(std::int32_t track) : track_(track) {}
    // The track stays loaded: it belongs to the scene's resources.
    ~MusicAmbient() override
    {
        if (track_ != -1)
            ambient_sound_backend().stop_music(track_);
    }
    // The music back end fades by itself.
    void update(float) override {}
    bool play(bool loop) override
    {
        if (track_ == -1)
            return false;
        ambient_sound_backend().play_music(track_, loop);
        return true;
    }
    void set_volume(float volume) override
    {
        if (track_ != -1)
            ambient_sound_backend().set_music_volume_percent(track_, volume_percent(volume));
    }
    // Value volume units per second at the music's 10 ms step.
    void fade_out(float value) override
    {
        // At 100 steps a second, a value of 0.5 becomes 0.005 a step, so a track at full volume
        // needs 200 steps, or 2 seconds.
        if (track_ != -1)
            ambient_sound_backend().fade_out_music(track_, value / 100.0);
    }
    bool is_playing() const override { return track_ != -1 && ambient_sound_backend().is_music_playing(track_); }

private:
    std::int32_t track_;
};

// Wraps one playing instance of a sound and shares ownership of the sound, so that it stays alive
// as long as the ambient does. Until play() gets a handle, instance_ is 0 and the other calls do
// nothing.
class SoundAmbient : public AmbientSoundsManager::Ambient {
public:
    explicit SoundAmbient(std::shared_ptr<kiln::Sound> sound) : sound_(std::move(sound)) {}
    ~SoundAmbient() override
    {
        if (instance_ != 0)
            ambient_sound_backend().stop_sound(instance_);
    }
    void update(float elapsed) override
    {
        if (fade_time_ <= 0.0f || instance_ == 0)
            return;
        AmbientSoundBackend& backend = ambient_sound_backend();
        // The step is a share of full volume, not of the starting volume. With a fade time of 2
        // and 0.5 elapsed it is 0.25, so a sound at 1.0 ends after four such updates and one at
        // 0.5 after two.
        const double volume = backend.sound_volume(instance_) - elapsed / fade_time_;
        if (volume <= 0.0) {
            backend.stop_sound(instance_);
        } else {
            backend.set_sound_volume(instance_, volume);
        }
    }
    bool play(bool loop) override
    {
        if (!sound_ || sound_->id() == -1)
            return false;
        instance_ = ambient_sound_backend().play_sound(sound_->id(), loop);
        return instance_ != 0;
    }
    void set_volume(float volume) override
    {
        if (instance_ != 0)
            ambient_sound_backend().set_sound_volume_percent(instance_, volume_percent(volume));
    }
    // Only stores the time; update() does the fading. Zero or less means no fade and also halts
    // one that is running, at the volume it has reached.
    void fade_out(float value) override { fade_time_ = value; }
    bool is_playing() const override { return instance_ != 0 && ambient_sound_backend().is_sound_playing(instance_); }

private:
    std::shared_ptr<kiln::Sound> sound_;
    std::int32_t instance_ = 0;
    float fade_time_ = 0.0f;
};

} // namespace

int volume_percent(float volume)
{
    // Clamping comes first, so 1.7 gives 100 and -0.2 gives 0. Adding a half before the cut rounds
    // to nearest: 0.256 gives 26.1 and then 26.
    const float clamped = std::clamp(volume, 0.0f, 1.0f);
    return static_cast<int>(clamped * 100.0f + 0.5f);
}

AmbientSoundBackend* set_ambient_sound_backend(AmbientSoundBackend* backend)
{
    // The pointer is kept without ownership, so the back end must outlive its installation.
    // Passing the returned value back in restores the earlier state, null included.
    AmbientSoundBackend* before = installed_backend;
    installed_backend = backend;
    return before;
}

AmbientSoundBackend& ambient_sound_backend()
{
    static ApplicationBackend application;
    // Looked up anew for every call, so a newly installed back end also receives the calls of
    // ambients started earlier, with the handles they already hold.
    return installed_backend ? *installed_backend : application;
}

std::int32_t SceneAmbientResources::kind(const std::string& name) const { return resources_.resource_type(name); }

std::int32_t SceneAmbientResources::music(const std::string& name) { return resources_.music_id(name); }

std::shared_ptr<kiln::Sound> SceneAmbientResources::sound(const std::string& name) { return resources_.sound(name); }

int AmbientSoundsManager::play(const std::string& name, AmbientResources& resources, bool loop)
{
    std::shared_ptr<Ambient> ambient;
    switch (resources.kind(name)) {
    case ResourceDescription::music:
        ambient = std::make_shared<MusicAmbient>(resources.music(name));
        break;
    case ResourceDescription::sound:
        ambient = std::make_shared<SoundAmbient>(resources.sound(name));
        break;
    default:
        return -1;
    }
    if (!ambient->play(loop))
        return -1;
    // Ids are taken only after a successful start, so a failed one uses up no number.
    const int id = next_id_++;
    ambients_[id] = std::move(ambient);
    return id;
}

int AmbientSoundsManager::play(const std::string& name, SceneResourcesObject& resources, bool loop)
{
    // The adapter may die with this call, since an ambient keeps the track id or the shared sound
    // and not the resources.
    SceneAmbientResources scene(resources);
    return play(name, scene, loop);
}

bool AmbientSoundsManager::is_playing(int id) const
{
    const auto found = ambients_.find(id);
    return found != ambients_.end() && found->second->is_playing();
}

void AmbientSoundsManager::set_volume(int id, float volume)
{
    if (const auto found = ambients_.find(id); found != ambients_.end())
        found->second->set_volume(volume);
}

// Erasing runs the ambient's destructor, which stops the playback. An unknown id, or one already
// dropped, changes nothing.
void AmbientSoundsManager::stop(int id) { ambients_.erase(id); }

void AmbientSoundsManager::fade_out_all(float value)
{
    // Reaches just the ambients held now; one started afterwards is not faded.
    for (auto& [id, ambient] : ambients_)
        ambient->fade_out(value);
}

void AmbientSoundsManager::update(float elapsed)
{
    // One that stops during its update leaves at the next one.
    for (auto it = ambients_.begin(); it != ambients_.end();) {
        if (it->second->is_playing()) {
            it->second->update(elapsed);
            ++it;
        } else {
            // Erase hands back the next entry, so the loop must not advance here as well.
            it = ambients_.erase(it);
        }
    }
}

} // namespace talvo::kiln_game::kv_engine
