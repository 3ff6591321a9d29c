#include "game/world/services/SoundsSceneObject.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/FileLayout.h"
#include "game/logic/PropertyPaths.h"
#include "game/logic/ResourceDescription.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/services/AmbientSoundsManager.h"
#include "platform/posix/crand.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/Sounds.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using PairUpdater = properties::PropertyValueUpdater<const math::Vector2<int>&>;
using TextUpdater = properties::PropertyValueUpdater<const std::string&>;

std::pair<int, int> read_range(kiln::KilnPropertyHolder& holder, const std::string& key, std::pair<int, int>& member)
{
    const math::Vector2<int> value = properties::get_offset(
        holder, key, {0, 0}, std::make_shared<PairUpdater>([&member](const math::Vector2<int>& range) {
            member = {range.x, range.y};
        }));
    return {value.x, value.y};
}

} // namespace

SoundsSceneObject::SoundsSceneObject() = default;

SoundsSceneObject::~SoundsSceneObject() = default;

float SoundsSceneObject::random_delay(const std::pair<int, int>& range)
{
    const auto [minimum, maximum] = range;
    if (maximum <= minimum)
        return static_cast<float>(minimum);
    const int r1 = platform::crand();
    const int r2 = platform::crand();
    const std::int64_t span = static_cast<std::int64_t>(maximum) - minimum;
    return static_cast<float>(static_cast<double>(r1 % span) + minimum - 0.5 + (r2 % 100) / 100.0);
}

void SoundsSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    stream.write_uint32(static_cast<std::uint32_t>(groups_.size()));
    for (const auto& [name, group] : groups_) {
        stream.write_string(name);
        stream.write_value(static_cast<std::uint8_t>(group->enabled ? 1 : 0));
        stream.write_value(group->volume);
        stream.write_uint32(static_cast<std::uint32_t>(group->elements.size()));
        for (const auto& [sound, element] : group->elements) {
            stream.write_string(sound);
            stream.write_value(element->countdown);
        }
    }
}

void SoundsSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    stream.read_value(version);
    groups_.clear();
    std::uint32_t count = 0;
    if (!stream.read_uint32(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        std::uint8_t enabled = 1;
        auto group = std::make_shared<SoundGroup>();
        std::uint32_t elements = 0;
        if (!stream.read_string(name) || !stream.read_value(enabled) || !stream.read_value(group->volume) ||
            !stream.read_uint32(elements))
            return;
        group->enabled = enabled != 0;
        groups_[name] = group;
        for (std::uint32_t j = 0; j < elements; ++j) {
            std::string sound;
            auto element = std::make_shared<SoundGroupElement>();
            if (!stream.read_string(sound) || !stream.read_value(element->countdown))
                return;
            group->elements[sound] = element;
        }
    }
}

AmbientResources* SoundsSceneObject::ambient_resources()
{
    if (!resources_) {
        const auto* kelvane = dynamic_cast<const KelvaneSceneFace*>(scene());
        const std::shared_ptr<SceneResourcesObject> set = kelvane ? kelvane->resources_object() : nullptr;
        if (!set)
            return nullptr;
        resource_set_ = set;
        resources_ = std::make_unique<SceneAmbientResources>(*set);
    }
    return resources_.get();
}

void SoundsSceneObject::on_game_attached()
{
    ambients_ = std::make_shared<AmbientSoundsManager>();
    const std::string scene_name = scene() ? scene()->name() : std::string();
    settings_holder_ = std::make_shared<kiln::KilnPropertyHolder>(scene_sounds_path(scene_name), scene_name);
    kiln::KilnPropertyHolder common(common_params_path(), kiln::common_property_manager_id);
    fade_in_left_ = std::max(0.0f, common.get_float("attach_scene_ambients_fade_in_time", 0.0f));
    settings_holder_->get_string("groups", "",
                                 std::make_shared<TextUpdater>([this](const std::string& text) { set_groups(text); }));
}

void SoundsSceneObject::on_game_detached()
{
    settings_holder_.reset();
    for (auto& [name, group] : groups_) {
        stop_playing(*group);
        for (auto& [sound, element] : group->elements)
            element->element_holder.reset();
        group->group_holder.reset();
    }
    ambients_.reset();
    resources_.reset();
    resource_set_.reset();
}

std::shared_ptr<AmbientSoundsManager> SoundsSceneObject::take_ambients()
{
    std::shared_ptr<AmbientSoundsManager> taken = std::move(ambients_);
    ambients_.reset();
    return taken;
}

void SoundsSceneObject::stop_playing(SoundGroup& group)
{
    for (auto& [sound, element] : group.elements) {
        if (element->sound_id == -1)
            continue;
        if (ambients_)
            ambients_->stop(element->sound_id);
        element->sound_id = -1;
    }
}

void SoundsSceneObject::set_groups(const std::string& text)
{
    std::map<std::string, std::shared_ptr<SoundGroup>> kept;
    kept.swap(groups_);
    if (ambients_)
        ambients_->clear();
    const std::string scene_name = scene() ? scene()->name() : std::string();
    std::vector<std::string> names;
    kiln::split_list(names, text);
    for (const std::string& name : names) {
        std::shared_ptr<SoundGroup> group;
        if (const auto found = kept.find(name); found != kept.end())
            group = found->second;
        else
            group = std::make_shared<SoundGroup>();
        groups_[name] = group;
        group->group_holder =
            std::make_shared<kiln::KilnPropertyHolder>(scene_sounds_path(scene_name) + "/" + name, scene_name);
        group->group_holder->get_string("sounds", "", std::make_shared<TextUpdater>([this, name](const std::string& sounds) {
                                            set_group_sounds(sounds, name);
                                        }));
    }
    // Every sound was stopped above; the ids of the kept groups are stale.
    for (auto& [name, group] : groups_)
        for (auto& [sound, element] : group->elements)
            element->sound_id = -1;
}

void SoundsSceneObject::set_group_sounds(const std::string& text, const std::string& group_name)
{
    const auto found = groups_.find(group_name);
    if (found == groups_.end())
        return;
    SoundGroup& group = *found->second;
    // A rebuild stops the group's playing sounds, so none is left without an id.
    stop_playing(group);
    std::map<std::string, std::shared_ptr<SoundGroupElement>> kept;
    kept.swap(group.elements);
    const std::string scene_name = scene() ? scene()->name() : std::string();
    const std::string group_path = scene_sounds_path(scene_name) + "/" + group_name;
    std::vector<std::string> names;
    kiln::split_list(names, text);
    for (const std::string& name : names) {
        std::shared_ptr<SoundGroupElement> element;
        bool fresh = false;
        if (const auto old = kept.find(name); old != kept.end()) {
            element = old->second;
        } else {
            element = std::make_shared<SoundGroupElement>();
            fresh = true;
        }
        group.elements[name] = element;
        element->element_holder = std::make_shared<kiln::KilnPropertyHolder>(group_path + "/" + name, scene_name);
        SoundGroupElement* raw = element.get();
        read_range(*element->element_holder, "start_delay", raw->start_delay);
        read_range(*element->element_holder, "delay", raw->delay);
        element->sound_id = -1;
        if (fresh)
            element->countdown = random_delay(element->start_delay);
        resolve_sound(name, *element);
        if (design_mode())
            make_placeholder(*element);
    }
}

void SoundsSceneObject::resolve_sound(const std::string& name, SoundGroupElement& element) const
{
    element.resource.clear();
    element.file.clear();
    if (!scene()) {
        element.resource = "sounds/" + name;
        element.file = name;
        return;
    }
    const std::string scene_name = scene()->name();
    const std::string folder = scene_objects_folder(scene_name);
    const talvo::properties::PropertyManager* level = settings_holder_ ? settings_holder_->manager() : nullptr;
    std::optional<std::string> path = talvo::resolve_content_name(
        talvo::log_error, "level", level ? level->file_name() : scene_name, name, folder + "/sounds");
    if (!path)
        return;
    // The scene's resources are named from its folder.
    element.resource = path_below(*path, folder);
    if (element.resource.empty())
        element.resource = "sounds/" + name;
    element.file = std::move(*path);
}

void SoundsSceneObject::make_placeholder(const SoundGroupElement& element)
{
    if (element.resource.empty())
        return;
    AmbientResources* resources = ambient_resources();
    if (resources && resources->kind(element.resource) != ResourceDescription::none)
        return;
    const std::string path = element.file + ".wav";
    if (!kiln::make_placeholder_wav(path))
        talvo::log_error << "The placeholder sound " << path << " could not be written" << std::endl;
}

void SoundsSceneObject::on_update(float elapsed)
{
    if (!ambients_)
        return;
    ambients_->update(elapsed);
    for (auto& [group_name, group] : groups_) {
        if (!group->enabled)
            continue;
        for (auto& [name, element] : group->elements) {
            if (element->sound_id == -1) {
                // A name that names nothing had its line where it was read.
                if (element->resource.empty())
                    continue;
                element->countdown -= elapsed;
                if (element->countdown > 0.0f)
                    continue;
                const bool loop = element->delay.first == 0 && element->delay.second == 0;
                AmbientResources* resources = ambient_resources();
                element->sound_id = resources ? ambients_->play(element->resource, *resources, loop) : -1;
                // A sound the scene's folder lacks is named once; one that
                // cannot be read was named by its loader.
                if (resources && element->sound_id == -1 && resources->kind(element->resource) == ResourceDescription::none)
                    kiln::report_left_out_sound(element->file);
                if (element->sound_id != -1)
                    ambients_->set_volume(element->sound_id, group->volume);
                element->countdown = random_delay(element->delay);
                if (fade_in_left_ > 0.0f && element->sound_id != -1)
                    volume_fades_.push_back({element->sound_id, 0.0f, group->volume, fade_in_left_, fade_in_left_});
            } else if (!ambients_->is_playing(element->sound_id)) {
                ambients_->stop(element->sound_id);
                element->sound_id = -1;
            }
        }
    }
    for (auto it = volume_fades_.begin(); it != volume_fades_.end();) {
        it->time_left -= elapsed;
        if (it->time_left <= 0.0f) {
            ambients_->set_volume(it->sound_id, it->to_volume);
            it = volume_fades_.erase(it);
            continue;
        }
        const float volume = it->from_volume + (1.0f - it->time_left / it->duration) * (it->to_volume - it->from_volume);
        ambients_->set_volume(it->sound_id, std::clamp(volume, 0.0f, 1.0f));
        ++it;
    }
    if (fade_in_left_ > 0.0f)
        fade_in_left_ = std::max(0.0f, fade_in_left_ - elapsed);
}

void SoundsSceneObject::enable_group(const std::string& name, bool enable)
{
    const auto found = groups_.find(name);
    if (found == groups_.end() || found->second->enabled == enable)
        return;
    SoundGroup& group = *found->second;
    group.enabled = enable;
    if (enable)
        return;
    for (auto& [sound, element] : group.elements) {
        if (element->sound_id == -1)
            continue;
        if (ambients_)
            ambients_->stop(element->sound_id);
        element->sound_id = -1;
        element->countdown = random_delay(element->delay);
    }
}

void SoundsSceneObject::set_group_volume(const std::string& name, float volume, float seconds)
{
    const auto found = groups_.find(name);
    if (found == groups_.end() || found->second->volume == volume)
        return;
    SoundGroup& group = *found->second;
    if (ambients_) {
        for (auto& [sound, element] : group.elements) {
            if (element->sound_id == -1)
                continue;
            if (seconds > 0.0f)
                volume_fades_.push_back({element->sound_id, group.volume, volume, seconds, seconds});
            else
                ambients_->set_volume(element->sound_id, volume);
        }
    }
    group.volume = volume;
}

} // namespace talvo::kiln_game::kv_engine
