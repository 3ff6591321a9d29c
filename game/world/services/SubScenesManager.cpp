/*
 * Sorts the scene's renderable objects into sets by sub-scene name and keeps one set on view.
 * update fills members_, show_sub_scene switches sets by means of the was_shown flags, and save
 * and load carry the current name together with the sets. Objects are held weakly, so a set does
 * not keep them alive, and entries whose object has gone are dropped when their set takes part in
 * a switch.
 */
#include "game/world/services/SubScenesManager.h"

#include "game/world/scene/KelvaneScene.h"
#include "game/world/services/ObjectControllers.h"
#include "game/world/services/ServiceStreams.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The member's object while it lives and has its scene.
RenderableSceneObjectTarget* live(const SubScenesManager::Member& member, std::shared_ptr<logic::BaseSceneObject>& hold)
{
    // The returned raw pointer is good only while hold keeps the object alive, so the caller's
    // hold must outlast its use.
    hold = member.object.lock();
    if (!hold || !hold->scene())
        return nullptr;
    return dynamic_cast<RenderableSceneObjectTarget*>(hold.get());
}

// Version, reference and the shown byte.
constexpr std::uint32_t min_member_bytes = 4 + logic::detail::min_shared_ref_bytes + 1;
// A name length and a member count.
constexpr std::uint32_t min_sub_scene_bytes = 8;

} // namespace

SubScenesManager::SubScenesManager(KelvaneScene& scene) : scene_(&scene) {}

SubScenesManager::~SubScenesManager() = default;

void SubScenesManager::update(float)
{
    // Sets filled earlier, here or by load, are final: an object that joins the scene later is not
    // sorted in. While nothing has been found, the search repeats at each update.
    if (!members_.empty())
        return;
    std::vector<std::shared_ptr<logic::BaseSceneObject>> objects;
    collect_renderable_scene_objects(objects, *scene_);
    for (const std::shared_ptr<logic::BaseSceneObject>& object : objects) {
        const auto* resource = dynamic_cast<const SceneObjectResourceFace*>(object.get());
        auto* target = dynamic_cast<RenderableSceneObjectTarget*>(object.get());
        if (!target)
            continue;
        // An object without the resource face goes to the set with the empty name, which is also
        // the current one until a switch or a load changes it.
        const std::string sub_scene = resource ? resource->sub_scene() : std::string();
        // shown() has to be read before the hide() below, or the object would count as hidden and
        // stay so when its set comes on view.
        members_[sub_scene].push_back({object, target->shown()});
        if (sub_scene != current_)
            target->hide();
    }
}

void SubScenesManager::show_sub_scene(const std::string& name)
{
    if (name == current_)
        return;
    if (const auto old = members_.find(current_); old != members_.end()) {
        std::erase_if(old->second, [](Member& member) {
            std::shared_ptr<logic::BaseSceneObject> hold;
            RenderableSceneObjectTarget* target = live(member, hold);
            if (!target)
                return true;
            // Noted afresh at each switch away, so an object that was hidden during play stays
            // hidden when its set returns.
            member.was_shown = target->shown();
            target->hide();
            return false;
        });
    }
    if (const auto next = members_.find(name); next != members_.end()) {
        std::erase_if(next->second, [](const Member& member) {
            std::shared_ptr<logic::BaseSceneObject> hold;
            RenderableSceneObjectTarget* target = live(member, hold);
            if (!target)
                return true;
            if (member.was_shown)
                target->set_visible(true);
            return false;
        });
    }
    // A name without a set is accepted too: the old set is hidden and nothing is shown. Before the
    // first sorting, this name decides which objects update leaves on view.
    current_ = name;
}

void SubScenesManager::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    stream.write_string(current_);
    stream.write_uint32(static_cast<std::uint32_t>(members_.size()));
    for (const auto& [name, list] : members_) {
        stream.write_string(name);
        stream.write_uint32(static_cast<std::uint32_t>(list.size()));
        for (const Member& member : list) {
            stream.write_value(std::int32_t{0});
            service_io::write_object(stream, member.object);
            service_io::write_byte(stream, member.was_shown);
        }
    }
}

void SubScenesManager::load(talvo::io::IStream& stream)
{
    using service_io::read;
    read<std::int32_t>(stream);
    // Everything is read into locals first, so a read that throws leaves the current name and sets
    // as they were.
    std::string current = service_io::read_string(stream);
    std::map<std::string, std::vector<Member>> members;
    for (std::uint32_t n = service_io::read_count(stream, min_sub_scene_bytes); n > 0; --n) {
        std::vector<Member>& list = members[service_io::read_string(stream)];
        // If a name comes twice in the record, the later list replaces the earlier one.
        list.clear();
        for (std::uint32_t m = service_io::read_count(stream, min_member_bytes); m > 0; --m) {
            read<std::int32_t>(stream);
            Member member;
            member.object = service_io::read_object<RenderableSceneObjectTarget>(stream);
            member.was_shown = service_io::read_byte(stream);
            list.push_back(std::move(member));
        }
    }
    current_ = std::move(current);
    members_ = std::move(members);
}

} // namespace talvo::kiln_game::kv_engine
