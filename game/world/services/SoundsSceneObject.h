#pragma once
// The scene's ambient sound groups, read from the level file's "sounds"
// node: each sound of an enabled group starts again at a random wait after
// its last play has ended (or loops), groups are switched on and off and
// made louder or quieter by action lists, and sounds that start within the
// fade-in window after attaching fade in. The game takes the ambients over
// at a change of scene.

#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "game/logic/BaseObjects.h"
#include "game/world/scene/SceneActionFaces.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game::kv_engine {

class AmbientResources;
class AmbientSoundsManager;
class SceneResourcesObject;

class SoundsSceneObject : public logic::BaseSceneObject, public SoundsActionsFace {
public:
    struct SoundGroupElement {
        std::pair<int, int> start_delay{0, 0};
        std::pair<int, int> delay{0, 0};
        int sound_id = -1;
        float countdown = 0.0f;
        std::shared_ptr<kiln::KilnPropertyHolder> element_holder;
        // The scene's resource the sound's name names ("sounds/" + name,
        // the name taken from the scene's sounds folder) and its file; both
        // empty when the name names nothing, and the sound is never played.
        std::string resource;
        std::string file;
    };
    struct SoundGroup {
        std::map<std::string, std::shared_ptr<SoundGroupElement>> elements;
        float volume = 1.0f;
        bool enabled = true;
        std::shared_ptr<kiln::KilnPropertyHolder> group_holder;
    };
    struct SoundFade {
        int sound_id = -1;
        float from_volume = 0.0f;
        float to_volume = 0.0f;
        float duration = 0.0f;
        float time_left = 0.0f;
    };

    SoundsSceneObject();
    ~SoundsSceneObject() override;

    // Version 0, then per group its flag, volume and the countdowns of its
    // sounds; the rest comes back from the level file at the next attach.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;
    void on_update(float elapsed) override;
    void on_game_attached() override;
    void on_game_detached() override;

    // Its ambient sounds; the object is left without them. May be empty.
    std::shared_ptr<AmbientSoundsManager> take_ambients();
    void enable_group(const std::string& group, bool enable) override;
    void set_group_volume(const std::string& group, float volume, float seconds) override;

    void set_groups(const std::string& text);
    void set_group_sounds(const std::string& text, const std::string& group);

    // A wait between the pair's ends, from two draws of the 15-bit generator.
    static float random_delay(const std::pair<int, int>& range);

    const std::map<std::string, std::shared_ptr<SoundGroup>>& groups() const noexcept { return groups_; }
    const std::list<SoundFade>& volume_fades() const noexcept { return volume_fades_; }
    const std::shared_ptr<AmbientSoundsManager>& ambients() const noexcept { return ambients_; }
    float fade_in_left() const noexcept { return fade_in_left_; }

protected:
    // The scene's resources as the ambients see them; null without any.
    virtual AmbientResources* ambient_resources();

private:
    void stop_playing(SoundGroup& group);
    // Where the sound's name leads from the scene's objects folder; the
    // level is named once when it names nothing.
    void resolve_sound(const std::string& name, SoundGroupElement& element) const;
    // In design mode: a silent file for a sound the scene's resources lack.
    void make_placeholder(const SoundGroupElement& element);

    std::list<SoundFade> volume_fades_;
    std::map<std::string, std::shared_ptr<SoundGroup>> groups_;
    std::shared_ptr<AmbientSoundsManager> ambients_;
    float fade_in_left_ = 0.0f;
    std::shared_ptr<kiln::KilnPropertyHolder> settings_holder_;
    std::shared_ptr<SceneResourcesObject> resource_set_;
    std::unique_ptr<AmbientResources> resources_;
};

} // namespace talvo::kiln_game::kv_engine
