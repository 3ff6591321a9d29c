/*
 * Defers an object's set-up until the scene's resources are idle. Attaching to a game arms a flag,
 * updates test it, and the first test that finds resources_idle true clears it and calls
 * on_resources_ready. Detaching drops the flag, so a set-up that has not run yet is cancelled.
 * Tests can replace the idle answer through a probe kept under a mutex.
 */
#include "game/world/scene/KVSceneObject.h"

#include <mutex>
#include <utility>

#include "game/world/scene/KVSceneObjectTesting.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/ResourceManager.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

std::mutex probe_lock;
std::function<bool()>& idle_probe()
{
    // Built on first use, so a caller in another source file's static set-up still finds it
    // constructed.
    static std::function<bool()> probe;
    return probe;
}

} // namespace

namespace testing {

std::function<bool()> set_resources_idle_probe(std::function<bool()> probe)
{
    std::lock_guard hold(probe_lock);
    return std::exchange(idle_probe(), std::move(probe));
}

} // namespace testing

bool resources_idle()
{
    {
        std::lock_guard hold(probe_lock);
        // A probe that is set answers alone and runs with probe_lock held, so it must not call
        // set_resources_idle_probe.
        if (idle_probe())
            return idle_probe()();
    }
    talvo::resources::GroupResourceManager* manager = talvo::kiln::group_resource_manager();
    return !manager || manager->is_idle();
}

void KVSceneObject::save(talvo::io::OStream& stream) const { stream.write_value(std::int32_t{0}); }

void KVSceneObject::load(talvo::io::IStream& stream)
{
    std::uint32_t ignored = 0;
    stream.read_uint32(ignored);
}

void KVSceneObject::on_update(float) { check_resources_ready(); }

void KVSceneObject::on_game_attached() { resources_pending_ = true; }

void KVSceneObject::on_game_detached() { resources_pending_ = false; }

void KVSceneObject::check_resources_ready()
{
    if (!resources_pending_ || !resources_idle())
        return;
    // Cleared first: an attachment from inside on_resources_ready arms it again.
    resources_pending_ = false;
    on_resources_ready();
}

void KVSceneObject::on_resources_ready() {}

logic::BaseScene* owner_of(const logic::BaseSceneObject& object) { return object.scene(); }

logic::BaseGame* owner_of(const logic::BaseGameObject& object) { return object.game(); }

} // namespace talvo::kiln_game::kv_engine
