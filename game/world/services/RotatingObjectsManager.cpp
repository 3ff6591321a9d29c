/*
 * Turns scene objects to a given angle over a time, keeping one entry per object in a list that
 * update advances. Entries hold weak references, so an object may go away during its turn and its
 * entry is dropped at the next update. A turn does not outlast a detach or a load: both put the
 * object straight at its target angle and leave the list empty.
 */
#include "game/world/services/RotatingObjectsManager.h"

#include <algorithm>

#include "game/world/services/ObjectControllers.h"
#include "game/world/services/ServiceStreams.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The caller's hold keeps the object alive while the returned plain pointer is in use. Null means
// the object is gone or is not a renderable target.
RenderableSceneObjectTarget* target_of(const std::weak_ptr<logic::BaseSceneObject>& object,
                                       std::shared_ptr<logic::BaseSceneObject>& hold)
{
    hold = object.lock();
    return dynamic_cast<RenderableSceneObjectTarget*>(hold.get());
}

void finish(const RotatingObjectsManager::Turn& turn)
{
    std::shared_ptr<logic::BaseSceneObject> hold;
    if (RenderableSceneObjectTarget* target = target_of(turn.object, hold))
        target->set_angle(turn.target_angle, turn.centre.x, turn.centre.y);
}

// Version, reference and six floats.
constexpr std::uint32_t min_turn_bytes = 4 + logic::detail::min_shared_ref_bytes + 24;

} // namespace

RotatingObjectsManager::RotatingObjectsManager() = default;

RotatingObjectsManager::~RotatingObjectsManager() = default;

void RotatingObjectsManager::rotate(const std::weak_ptr<logic::BaseSceneObject>& object, float angle,
                                    const FloatPoint& centre, float duration)
{
    std::shared_ptr<logic::BaseSceneObject> hold;
    RenderableSceneObjectTarget* target = target_of(object, hold);
    if (!target)
        return;
    target->set_angle_saveable(true);
    // Entries of vanished objects cannot match here, since hold is not null at this point.
    const auto found =
        std::find_if(turns_.begin(), turns_.end(), [&hold](const Turn& turn) { return turn.object.lock() == hold; });
    // Sets the angle at once and drops a running turn, which would otherwise pull the object away
    // again. It also keeps zero durations out of the list, since update divides by them.
    if (duration <= 0) {
        target->set_angle(angle, centre.x, centre.y);
        if (found != turns_.end())
            turns_.erase(found);
        return;
    }
    Turn& turn = found != turns_.end() ? *found : turns_.emplace_back();
    turn.object = object;
    turn.target_angle = angle;
    // A turn that replaces a running one starts from the angle reached so far: an object halfway
    // from 0 to 2 that is sent back to 0 starts at 1, without a jump.
    turn.start_angle = target->angle();
    turn.centre = centre;
    turn.duration = duration;
    turn.time_left = duration;
}

bool RotatingObjectsManager::is_rotating(const logic::BaseSceneObject* object) const
{
    return object && std::any_of(turns_.begin(), turns_.end(),
                                 [object](const Turn& turn) { return turn.object.lock().get() == object; });
}

void RotatingObjectsManager::update(float elapsed)
{
    for (auto turn = turns_.begin(); turn != turns_.end();) {
        std::shared_ptr<logic::BaseSceneObject> hold;
        RenderableSceneObjectTarget* target = target_of(turn->object, hold);
        if (!target) {
            turn = turns_.erase(turn);
            continue;
        }
        turn->time_left -= elapsed;
        if (turn->time_left <= 0) {
            target->set_angle(turn->target_angle, turn->centre.x, turn->centre.y);
            turn = turns_.erase(turn);
            continue;
        }
        // The share of the turn already done: with a duration of 2 and 0.5 left it is 0.75, so a
        // turn from 1 to 3 stands at 2.5.
        const float f = 1.0f - turn->time_left / turn->duration;
        target->set_angle(turn->start_angle + (turn->target_angle - turn->start_angle) * f, turn->centre.x, turn->centre.y);
        ++turn;
    }
}

void RotatingObjectsManager::detach()
{
    // The list is emptied before any angle is set, so is_rotating already answers false while the
    // objects are being moved.
    const std::vector<Turn> stopped = std::move(turns_);
    turns_.clear();
    for (const Turn& turn : stopped)
        finish(turn);
}

void RotatingObjectsManager::save(talvo::io::OStream& stream) const
{
    stream.write_value(record_version);
    stream.write_uint32(static_cast<std::uint32_t>(turns_.size()));
    for (const Turn& turn : turns_) {
        // Each turn carries a version of its own, besides that of the whole record; load reads
        // both and the fields in this same order.
        stream.write_value(std::int32_t{0});
        service_io::write_object(stream, turn.object);
        for (const float value :
             {turn.start_angle, turn.target_angle, turn.centre.x, turn.centre.y, turn.duration, turn.time_left})
            stream.write_value(value);
    }
}

void RotatingObjectsManager::load(talvo::io::IStream& stream)
{
    using service_io::read;
    read<std::int32_t>(stream);
    // Turns are read into a local list first, so a read that throws leaves the current ones as
    // they were.
    std::vector<Turn> loaded;
    for (std::uint32_t n = service_io::read_count(stream, min_turn_bytes); n > 0; --n) {
        read<std::int32_t>(stream);
        Turn turn;
        turn.object = service_io::read_object<RenderableSceneObjectTarget>(stream);
        turn.start_angle = read<float>(stream);
        turn.target_angle = read<float>(stream);
        turn.centre.x = read<float>(stream);
        turn.centre.y = read<float>(stream);
        turn.duration = read<float>(stream);
        turn.time_left = read<float>(stream);
        loaded.push_back(turn);
    }
    // The start angle, duration and time left are read but not used to resume the turn; only the
    // target angle and centre take effect.
    turns_.clear();
    for (const Turn& turn : loaded)
        finish(turn);
}

} // namespace talvo::kiln_game::kv_engine
