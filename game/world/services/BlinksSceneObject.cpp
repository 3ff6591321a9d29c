/*
 * Puts blink animations on the scene's material objects in two ways. Objects of the "small" type
 * take turns: a timer picks the next one, and its animation removes itself when finished. Objects
 * of other types are tracked in a map with their current animation, which is created, removed or
 * replaced on each update as the object's state demands. Both lists hold weak references and are
 * built from the scene's drawing order, and packets can switch blinking per object or set a
 * minimum deep level for the timed kind.
 */
#include "game/world/services/BlinksSceneObject.h"

#include <charconv>

#include "framework/core/util/Random.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/common/GameDifficultRules.h"
#include "game/world/common/GamePlayFaces.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/renderables/AddedRenderables.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/scene/KelvaneScene.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Profiler.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// This type separates the timed blinks from the permanent ones: every other type name is handled
// as permanent.
const std::string small_blink = "small";

// The live objects of the scene's drawing order.
std::vector<std::shared_ptr<MaterialSceneObject>> ordered_materials(const logic::BaseScene* scene)
{
    // Yields an empty list when the scene is null or of another class, and skips objects that are
    // already gone.
    std::vector<std::shared_ptr<MaterialSceneObject>> out;
    const auto* owner = dynamic_cast<const KelvaneScene*>(scene);
    if (!owner)
        return out;
    for (const auto& weak : owner->ordered_objects())
        if (auto material = std::dynamic_pointer_cast<MaterialSceneObject>(weak.lock()))
            out.push_back(std::move(material));
    return out;
}

} // namespace

BlinksSceneObject::BlinksSceneObject() = default;

BlinksSceneObject::~BlinksSceneObject() = default;

void BlinksSceneObject::save(talvo::io::OStream& stream) const
{
    // The blink lists and timers are not saved; they are built again while running. load() checks
    // only that this number can be read and does not look at its value.
    stream.write_value(std::int32_t{1});
    KVSceneObject::save(stream);
}

void BlinksSceneObject::load(talvo::io::IStream& stream)
{
    std::int32_t version = 0;
    if (stream.read_value(version))
        KVSceneObject::load(stream);
}

float BlinksSceneObject::next_interval() const
{
    // In always-blink mode the gap is a fixed 1; otherwise a new random one is drawn for each
    // round, so blinks do not fall into a rhythm.
    return always_blink() ? 1.0f : kiln::random_between(delay_min_, delay_max_);
}

void BlinksSceneObject::on_game_attached()
{
    KVSceneObject::on_game_attached();
    settings_holder_ = std::make_shared<kiln::KilnPropertyHolder>("root/common/blink", kiln::common_property_manager_id);
    // The holder is ours and goes before we do.
    settings_holder_->get_float("blink_delay_min", 5.0f, properties::make_float_value_updater(&delay_min_));
    settings_holder_->get_float("blink_delay_max", 10.0f, properties::make_float_value_updater(&delay_max_));
    time_left_ = next_interval();
    ActionDispatcher* dispatcher = &logic::scene_object_dispatcher(*this);
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(dispatcher);
    // The handler captures this and is dropped with the registrator in on_game_detached().
    registrator_->add(actions::custom_action, [this](const logic::BaseAction& action) { on_action(action); });
    added_ = std::make_shared<AddedRenderables>(dispatcher);
}

void BlinksSceneObject::on_game_detached()
{
    KVSceneObject::on_game_detached();
    // Prepares for another attach: the candidates will be collected again at the next timed blink,
    // and the permanent ones at the second update.
    candidates_dirty_ = true;
    permanent_countdown_ = 2;
    candidates_.clear();
    permanent_.clear();
    added_.reset();
    registrator_.reset();
    settings_holder_.reset();
}

bool BlinksSceneObject::blink_enabled(const std::string& object_name) const
{
    const auto* owner = dynamic_cast<const KelvaneSceneFace*>(scene());
    if (!owner)
        return false;
    const auto object = find_ordered_object(*owner, object_name);
    const auto* material = dynamic_cast<const MaterialSceneObject*>(object.get());
    // Having blink data is not enough: a hidden object counts as not enabled.
    return material && material->shown() && material->blink_data();
}

void BlinksSceneObject::on_action(const logic::BaseAction& action)
{
    const NamedProperties& packet = static_cast<const ActionPacket&>(action).packet;
    const std::string& kind = packet.name();
    if (kind == "enable_blink") {
        std::string names;
        bool enable = false;
        const auto* owner = dynamic_cast<const KelvaneSceneFace*>(scene());
        if (!owner || !packet.get_string("object_name", names) || !packet.get_bool("enable", enable))
            return;
        std::vector<std::string> list;
        // One packet can switch several objects, as object_name holds a list. Names that match no
        // material object are skipped and the rest still take effect.
        kiln::split_list(list, names);
        for (const std::string& name : list) {
            auto material = std::dynamic_pointer_cast<MaterialSceneObject>(find_ordered_object(*owner, name));
            if (!material)
                continue;
            if (enable) {
                material->enable_blink();
                const auto data = material->blink_data();
                // While the countdown runs, the coming scan of the scene will collect this object
                // anyway. Afterwards it has to be added here; an object already in the map keeps
                // its running animation.
                if (data && data->blink_type != small_blink && permanent_countdown_ == 0)
                    permanent_.try_emplace(material);
            } else {
                material->disable_blink();
            }
            // The candidates are only marked stale, so a packet with many names costs one rescan,
            // at the next timed blink.
            candidates_dirty_ = true;
        }
    } else if (kind == "set_objects_min_deep_level") {
        std::string text;
        std::int32_t level = 0;
        // Text that does not start with a number, or whose number does not fit, leaves the
        // previous level in force. Trailing characters are ignored, so "12a" sets 12.
        if (packet.get_string("deep_level", text) &&
            std::from_chars(text.data(), text.data() + text.size(), level).ec == std::errc())
            min_deep_level_ = level;
    } else if (kind == "reset_objects_min_deep_level") {
        // No level lies below the smallest integer, so this lets every object through again.
        min_deep_level_ = INT32_MIN;
    }
}

// Creates and adds the animation for an object, or returns null when there is no blink data,
// animation or place to add it. A null result is normal for both callers: the timed path waits for
// its next turn, the permanent path tries again on the next update.
std::shared_ptr<Animation3DRenderable> BlinksSceneObject::make_blink(MaterialSceneObject& object)
{
    const auto data = object.blink_data();
    if (!data)
        return nullptr;
    if (data->blink_type == small_blink) {
        const auto* owner = scene() ? dynamic_cast<const GameInPlayFace*>(scene()->game()) : nullptr;
        const auto rules = owner ? owner->difficulty_rules() : nullptr;
        // Small blinks are held back only when rules are known and are not casual; without a game
        // or rules they appear.
        if (rules && !rules->is_casual())
            return nullptr;
    }
    const std::shared_ptr<GameResources> resources = object_game_resources(this);
    const auto animation = resources ? resources->animation("blinks/" + data->blink_type) : nullptr;
    if (!animation || !added_)
        return nullptr;
    auto made = std::make_shared<Animation3DRenderable>();
    made->set_animation(animation);
    // A permanent animation does not remove itself; update_permanent() takes it away.
    if (data->blink_type == small_blink)
        made->remove_when_finished();
    made->set_deep_level(object.deep_level() + 1);
    const Kiln::IntPoint at = object.rounded_position();
    PointI position{at.x + data->offset.x, at.y + data->offset.y};
    // The remainder is smaller than the width, so an object at 200 with offset 10 and width 30
    // gets an x of at most 239. The check also avoids a remainder by zero.
    if (data->area_dim.width > 0)
        position.x += Kiln::NextRandomInt() % data->area_dim.width;
    if (data->area_dim.height > 0)
        position.y += Kiln::NextRandomInt() % data->area_dim.height;
    made->set_position(position);
    added_->add(made, object.render_layer(), 0, "");
    return made;
}

void BlinksSceneObject::random_blink()
{
    ProfileBlock block("BlinksSceneObject::on_update::blink");
    // Set before anything can return early, so an empty candidate list also waits a full interval.
    // The branches below shorten it to 0 when a candidate is passed over.
    time_left_ = next_interval();
    if (candidates_dirty_) {
        candidates_dirty_ = false;
        candidates_.clear();
        for (const auto& material : ordered_materials(scene()))
            if (const auto data = material->blink_data(); data && data->blink_type == small_blink)
                candidates_.push_back(material);
    }
    if (candidates_.empty())
        return;
    // Checked after a possible rebuild, since the list may have become shorter than the remembered
    // index; this also wraps the round to the start.
    if (next_candidate_ >= static_cast<std::int32_t>(candidates_.size()))
        next_candidate_ = 0;
    const auto candidate = candidates_[static_cast<std::size_t>(next_candidate_)].lock();
    if (candidate && candidate->shown()) {
        if (candidate->deep_level() < min_deep_level_)
            time_left_ = 0.0f;
        else
            make_blink(*candidate);
    } else {
        // An expired or hidden candidate should not cost a whole interval. With 0 left, the next
        // update moves on to the following one, at one candidate per update.
        time_left_ = 0.0f;
    }
    ++next_candidate_;
}

void BlinksSceneObject::update_permanent()
{
    ProfileBlock block("BlinksSceneObject::on_update::update permanent blink");
    for (auto it = permanent_.begin(); it != permanent_.end();) {
        const auto object = it->first.lock();
        // A reference into the map, so assigning to it changes the stored animation; it must not
        // be used after the erase below.
        std::shared_ptr<Animation3DRenderable>& blink = it->second;
        if (!object) {
            if (blink)
                blink->remove();
            it = permanent_.erase(it);
            continue;
        }
        // The animation may have been removed elsewhere. Letting go of it here allows a new one to
        // be made in this same pass.
        if (blink && blink->is_removed())
            blink.reset();
        if (object->shown() && object->blink_data()) {
            if (!blink)
                blink = make_blink(*object);
        } else if (blink) {
            blink->remove();
            blink.reset();
        }
        ++it;
    }
}

void BlinksSceneObject::on_update(float elapsed)
{
    KVSceneObject::on_update(elapsed);
    // The first update draws the interval anew, replacing the one from attaching. The flag is not
    // cleared on detaching, so a later attach keeps the interval it drew itself.
    if (!timer_started_) {
        timer_started_ = true;
        time_left_ = next_interval();
    }
    time_left_ -= elapsed;
    if (time_left_ <= 0.0f)
        random_blink();
    // From 2 the count goes to 1 on the first update and to 0 on the second, when the scan runs.
    // It then stays at 0, which also tells on_action() that the scan is done.
    if (permanent_countdown_ > 0 && --permanent_countdown_ == 0) {
        ProfileBlock block("BlinksSceneObject::on_update::init_permanent_blink");
        permanent_.clear();
        for (const auto& material : ordered_materials(scene()))
            if (const auto data = material->blink_data(); data && data->blink_type != small_blink)
                permanent_.try_emplace(material);
    }
    update_permanent();
    if (added_)
        added_->purge_removed();
}

} // namespace talvo::kiln_game::kv_engine
