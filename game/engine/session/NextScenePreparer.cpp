/*
 * Creates a scene and loads its resources on a worker thread while the owner polls for the result.
 * Both start functions clear any earlier job, set the new one up and call launch; run then does
 * the work and reports through atomic flags. take_scene and stop join the thread before touching
 * the job, so the plain members are never changed while the worker uses them.
 */
#include "game/engine/session/NextScenePreparer.h"

#include <exception>

#include "game/engine/session/KelvaneGameScenario.h"
#include "game/logic/EngineFaces.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::kv_engine {

std::mutex& scene_creation_lock()
{
    static std::mutex lock;
    return lock;
}

NextScenePreparer::NextScenePreparer() = default;

// Destroying a std::thread that is still joinable would end the program, so the thread is joined
// first.
NextScenePreparer::~NextScenePreparer() { stop(); }

void NextScenePreparer::start(std::shared_ptr<KelvaneGameScenario> scenario, std::int32_t index)
{
    stop();
    scenario_ = std::move(scenario);
    index_ = index;
    launch();
}

void NextScenePreparer::start_with_scene(std::shared_ptr<logic::BaseScene> scene)
{
    stop();
    scene_ = std::move(scene);
    launch();
}

void NextScenePreparer::launch()
{
    // Made waiting at its gate, as a suspended thread would be; priorities
    // are left to the system.
    gate_.store(false, std::memory_order_release);
    // The gate was set to false above because an earlier launch left it true. It opens only once
    // thread_ is assigned, and if it opens before the worker waits, the wait returns at once, so
    // the wake-up cannot be lost.
    thread_ = std::thread([this] { run(); });
    gate_.store(true, std::memory_order_release);
    gate_.notify_one();
}

void NextScenePreparer::run()
{
    gate_.wait(false, std::memory_order_acquire);
    try {
        if (!scene_) {
            // The lock covers the creation only; the long resource loading below runs without it
            // and does not hold up other creations.
            std::lock_guard hold(scene_creation_lock());
            scene_ = scenario_ ? scenario_->create_scene(static_cast<std::uint32_t>(index_)) : nullptr;
        }
        if (scene_) {
            // Publishes scene_: an owner that reads true with acquire also sees the pointer
            // written before it.
            started_.store(true, std::memory_order_release);
            auto* scene = dynamic_cast<KelvaneSceneFace*>(scene_.get());
            const std::shared_ptr<SceneResourcesObject> resources = scene ? scene->resources_object() : nullptr;
            if (resources && !resources->has_loader())
                resources->prepare_load(scene_->name());
            // Cancelling is noticed between steps, so a join still waits for the step in progress,
            // or for the whole creation if that is running.
            while (resources && !cancel_.load(std::memory_order_acquire) && resources->load_step()) {
            }
        }
    } catch (const std::exception& error) {
        // An exception leaving the thread's function would end the program. failed_ is set before
        // finished_, so whoever sees the end also sees the failure.
        talvo::log_error << "A next scene could not be prepared: " << error.what() << std::endl;
        failed_.store(true, std::memory_order_release);
    }
    finished_.store(true, std::memory_order_release);
}

bool NextScenePreparer::is_loaded() const
{
    // started_ is tested before scene_ is read, since the worker may still be writing the pointer
    // until then.
    if (!started_.load(std::memory_order_acquire) || failed_.load(std::memory_order_acquire))
        return false;
    auto* scene = dynamic_cast<KelvaneSceneFace*>(scene_.get());
    const std::shared_ptr<SceneResourcesObject> resources = scene ? scene->resources_object() : nullptr;
    // A scene without a resource set gives false here, so is_finished has to be asked as well to
    // learn that its job is over.
    return resources && resources->loaded_count() == resources->resources_count();
}

void NextScenePreparer::join()
{
    if (!thread_.joinable())
        return;
    cancel_.store(true, std::memory_order_release);
    thread_.join();
}

std::shared_ptr<logic::BaseScene> NextScenePreparer::take_scene()
{
    join();
    // Copied before stop clears the job. A cancelled load still hands over its scene, possibly
    // with only part of its resources loaded.
    std::shared_ptr<logic::BaseScene> scene = failed_.load(std::memory_order_acquire) ? nullptr : scene_;
    stop();
    return scene;
}

void NextScenePreparer::stop()
{
    join();
    scenario_.reset();
    index_ = -1;
    scene_.reset();
    // The flags are reset only after the join; clearing cancel_ earlier could let a running worker
    // miss the request and load to the end.
    started_.store(false, std::memory_order_release);
    cancel_.store(false, std::memory_order_release);
    finished_.store(false, std::memory_order_release);
    failed_.store(false, std::memory_order_release);
}

} // namespace talvo::kiln_game::kv_engine
