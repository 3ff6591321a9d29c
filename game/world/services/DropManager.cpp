/*
 * Moves scene objects along arcs and sets them on an exact target point at the end. Each drop is
 * kept twice: controllers_ runs the arc, while drops_ holds a weak link to it and the record
 * needed to finish or save the drop. A drop counts as over once its arc has finished or is gone,
 * and update then places the object. Saving stores no flight progress, so a loaded drop is already
 * at its target.
 */
#include "game/world/services/DropManager.h"

#include <algorithm>

#include "game/world/renderables/ImageRenderable.h"
#include "game/world/services/ObjectControllers.h"
#include "game/world/services/ServiceStreams.h"

namespace talvo::kiln_game::kv_engine {

void DropManagerActions::drop_object_action(const SceneObjectPtr& object, const Kiln::IntPoint& target, float seconds,
                                            float x_ra, float x_rb, float y_ra, float y_rb, bool click_enabled)
{
    // Casts across to another base of the same object; being a reference cast, it throws
    // std::bad_cast if the concrete class does not implement DropManagerFace.
    dynamic_cast<DropManagerFace&>(*this).drop_object(object, target, seconds, x_ra, x_rb, y_ra, y_rb, click_enabled);
}

void DropManagerActions::break_drop_action(const SceneObjectPtr& object)
{
    dynamic_cast<DropManagerFace&>(*this).break_drop(object.get());
}

namespace {

RenderableSceneObjectTarget* drop_target_of(logic::BaseSceneObject* object)
{
    return dynamic_cast<RenderableSceneObjectTarget*>(object);
}

// Does nothing if the object has died or cannot be positioned, so records may outlive their
// objects.
void place(const DropManager::DropRecord& record)
{
    if (const auto object = record.object.lock())
        if (RenderableSceneObjectTarget* target = drop_target_of(object.get()))
            target->set_int_position(record.target);
}

// An expired link counts as not running, so an arc that controllers_ has let go of ends its drop
// as well.
bool running(const std::weak_ptr<ArcController>& arc)
{
    const auto live = arc.lock();
    return live && !live->finished();
}

// A drop's version, reference, target and no click flag.
constexpr std::uint32_t min_drop_bytes = 4 + logic::detail::min_shared_ref_bytes + 8;

} // namespace

DropManager::DropManager() = default;

DropManager::~DropManager() = default;

void DropManager::drop_object(const std::weak_ptr<logic::BaseSceneObject>& weak, const Kiln::IntPoint& target, float time,
                              std::optional<float> x_ra, std::optional<float> x_rb, std::optional<float> y_ra,
                              std::optional<float> y_rb, bool click_enabled)
{
    const std::shared_ptr<logic::BaseSceneObject> object = weak.lock();
    RenderableSceneObjectTarget* moved = object ? drop_target_of(object.get()) : nullptr;
    // An expired object, or one that is no RenderableSceneObjectTarget, is ignored without a drop
    // being recorded.
    if (!moved)
        return;
    moved->set_position_saveable(true);
    const Kiln::IntPoint from = moved->rounded_position();
    auto arc = std::make_shared<ArcController>(Position{static_cast<float>(from.x), static_cast<float>(from.y)},
                                               Position{static_cast<float>(target.x), static_cast<float>(target.y)}, time);
    // The arc keeps its object alive while it runs.
    arc->position_function = [object, moved](const Position& point) {
        const PointI rounded = round_point(point);
        moved->set_int_position({rounded.x, rounded.y});
    };
    // A shape value that was not given leaves the arc's own setting untouched.
    if (x_ra)
        arc->set_x_ra(*x_ra);
    if (x_rb)
        arc->set_x_rb(*x_rb);
    if (y_ra)
        arc->set_y_ra(*y_ra);
    if (y_rb)
        arc->set_y_rb(*y_rb);
    // The list stores only weak references, so it keeps neither the arc nor the object alive;
    // after this function the arc depends on controllers_.
    drops_.push_back({arc, {weak, target, click_enabled}});
    controllers_.add(arc);
}

void DropManager::break_drop(const logic::BaseSceneObject* object)
{
    const auto found = std::find_if(drops_.begin(), drops_.end(), [object](const Drop& drop) {
        // The null test is needed because a record whose object has died also locks to null and
        // would otherwise match a null argument.
        return object && drop.record.object.lock().get() == object;
    });
    if (found == drops_.end())
        return;
    if (const auto arc = found->arc.lock()) {
        arc->finish();
        // With the record gone, the next update no longer calls place() for this drop.
        drops_.erase(found);
    }
}

bool DropManager::is_dropping(const logic::BaseSceneObject* object, bool* click_enabled) const
{
    for (const Drop& drop : drops_) {
        if (!object || drop.record.object.lock().get() != object || !running(drop.arc))
            continue;
        // Written only when a running drop is found; on false the caller's variable keeps its
        // value.
        if (click_enabled)
            *click_enabled = drop.record.click_enabled;
        return true;
    }
    return false;
}

void DropManager::update(float elapsed)
{
    // The arcs advance first, so a drop that ends in this step is placed in the same update.
    controllers_.update(elapsed);
    std::vector<Drop> ended;
    std::erase_if(drops_, [&ended](const Drop& drop) {
        if (running(drop.arc))
            return false;
        ended.push_back(drop);
        return true;
    });
    // Placed after the sweep, when drops_ no longer holds the ended records.
    for (const Drop& drop : ended)
        place(drop.record);
}

void DropManager::stop_all()
{
    controllers_.stop_all();
    // Stopped objects go straight to their targets and are not left halfway along the arc.
    const std::vector<Drop> stopped = std::move(drops_);
    drops_.clear();
    for (const Drop& drop : stopped)
        place(drop.record);
}

void DropManager::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    stream.write_uint32(static_cast<std::uint32_t>(drops_.size()));
    for (const Drop& drop : drops_) {
        stream.write_value(drop_record_version);
        service_io::write_object(stream, drop.record.object);
        stream.write_value(std::int32_t{drop.record.target.x});
        stream.write_value(std::int32_t{drop.record.target.y});
        service_io::write_byte(stream, drop.record.click_enabled);
    }
}

void DropManager::load(talvo::io::IStream& stream)
{
    using service_io::read;
    read<std::int32_t>(stream);
    std::vector<DropRecord> records;
    for (std::uint32_t n = service_io::read_count(stream, min_drop_bytes); n > 0; --n) {
        const auto version = read<std::int32_t>(stream);
        DropRecord record;
        record.object = service_io::read_object<RenderableSceneObjectTarget>(stream);
        record.target.x = read<std::int32_t>(stream);
        record.target.y = read<std::int32_t>(stream);
        // Version 0 records have no click byte. The && keeps it from being read, and the flag
        // becomes false; min_drop_bytes leaves that byte out for the same reason.
        record.click_enabled = version > 0 && service_io::read_byte(stream);
        records.push_back(std::move(record));
    }
    // The running drops are given up only after all records have been read, so a read that throws
    // leaves them going. Their objects are not placed; only the loaded ones are.
    controllers_.stop_all();
    drops_.clear();
    for (const DropRecord& record : records)
        place(record);
}

} // namespace talvo::kiln_game::kv_engine
