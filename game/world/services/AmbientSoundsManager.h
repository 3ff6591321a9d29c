#pragma once
// The ambient sounds of a scene: looping or one-shot sounds and music tracks
// started by name from the scene's resources, each under an id of its own
// (0, 1, 2 ... never reused) through which its owner sets the volume, asks
// whether it still plays and stops it. Finished ambients leave at the next
// update. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace talvo::kiln {
class Sound;
}

namespace talvo::kiln_game::kv_engine {

class SceneResourcesObject;

// What the ambients need of a scene's resources.
class AmbientResources {
public:
    virtual ~AmbientResources() = default;
    // The resource's type code (ResourceDescription), none when unknown.
    virtual std::int32_t kind(const std::string& name) const = 0;
    // A loaded music track's id; -1 when there is none.
    virtual std::int32_t music(const std::string& name) = 0;
    virtual std::shared_ptr<kiln::Sound> sound(const std::string& name) = 0;
};

// The scene's resource set as ambient resources.
class SceneAmbientResources : public AmbientResources {
public:
    explicit SceneAmbientResources(SceneResourcesObject& resources) : resources_(resources) {}
    std::int32_t kind(const std::string& name) const override;
    std::int32_t music(const std::string& name) override;
    std::shared_ptr<kiln::Sound> sound(const std::string& name) override;

private:
    SceneResourcesObject& resources_;
};

// The sound and music back end the ambients play through; the default one is
// the application's (talvo::kiln's sound and music functions).
class AmbientSoundBackend {
public:
    virtual ~AmbientSoundBackend() = default;
    virtual void play_music(std::int32_t track, bool loop) = 0;
    virtual void stop_music(std::int32_t track) = 0;
    virtual bool is_music_playing(std::int32_t track) = 0;
    // Speed in full volumes per music step; the track stops when silent.
    virtual void fade_out_music(std::int32_t track, double speed) = 0;
    virtual void set_music_volume_percent(std::int32_t track, int percent) = 0;
    // A new instance's handle, 0 when none was made.
    virtual std::int32_t play_sound(std::int32_t sound, bool loop) = 0;
    virtual void stop_sound(std::int32_t handle) = 0;
    virtual bool is_sound_playing(std::int32_t handle) = 0;
    virtual double sound_volume(std::int32_t handle) = 0;
    virtual void set_sound_volume(std::int32_t handle, double volume) = 0;
    virtual void set_sound_volume_percent(std::int32_t handle, int percent) = 0;
};

// Installs a back end (null: the application's) and returns the one before.
AmbientSoundBackend* set_ambient_sound_backend(AmbientSoundBackend* backend);
AmbientSoundBackend& ambient_sound_backend();

class AmbientSoundsManager {
public:
    class Ambient {
    public:
        virtual ~Ambient() = default;
        virtual void update(float elapsed) = 0;
        virtual bool play(bool loop) = 0;
        virtual void set_volume(float volume) = 0;
        virtual void fade_out(float value) = 0;
        virtual bool is_playing() const = 0;
    };

    AmbientSoundsManager() = default;

    // The new ambient's id, or -1 when nothing could be started (unknown
    // name, a resource of another kind, no track or no instance).
    int play(const std::string& name, AmbientResources& resources, bool loop);
    int play(const std::string& name, SceneResourcesObject& resources, bool loop);
    bool is_playing(int id) const;
    // 0 .. 1, applied in whole percent.
    void set_volume(int id, float volume);
    void stop(int id);
    // A sound falls silent over the seconds; a track fades at value volume
    // units per second.
    void fade_out_all(float value);
    // Updates the playing ambients and drops the others.
    void update(float elapsed);
    bool empty() const { return ambients_.empty(); }
    bool has_ambients() const { return !ambients_.empty(); }
    void clear() { ambients_.clear(); }

private:
    std::map<int, std::shared_ptr<Ambient>> ambients_;
    int next_id_ = 0;
};

// 0 .. 1 turned into whole percent, rounded.
int volume_percent(float volume);

} // namespace talvo::kiln_game::kv_engine
