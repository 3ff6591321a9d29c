#pragma once
// One background preparation of a next scene: a thread that creates the
// scene from the scenario (unless it was given one) and then loads its
// resource set step by step until it is complete or the job is cancelled.
// The owner (the game, on the main thread) starts, polls, takes and stops
// it.
//
// The started and cancel flags and the end of the thread are atomics with
// acquire and release; the owner reads the scene only after the thread set
// started (the thread no longer changes it then) or after joining it. An
// exception in the thread is caught and logged and fails the job:
// take_scene then gives an empty scene.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace talvo::kiln_game::logic {
class BaseScene;
}

namespace talvo::kiln_game::kv_engine {

class KelvaneGameScenario;

class NextScenePreparer {
public:
    NextScenePreparer();
    ~NextScenePreparer();
    NextScenePreparer(const NextScenePreparer&) = delete;
    NextScenePreparer& operator=(const NextScenePreparer&) = delete;

    // Stops a run, then creates the scenario's scene of the index on a new
    // thread and loads it.
    void start(std::shared_ptr<KelvaneGameScenario> scenario, std::int32_t index);
    // Stops a run, then loads the scene on a new thread.
    void start_with_scene(std::shared_ptr<logic::BaseScene> scene);
    // Started, and the scene's resource set (when it has one) is complete.
    bool is_loaded() const;
    // Whether the thread has ended (also true when none runs).
    bool is_finished() const { return !thread_.joinable() || finished_.load(std::memory_order_acquire); }
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    // Cancels and joins the thread; the scene when it was created (empty when
    // the job failed); the job is cleared.
    std::shared_ptr<logic::BaseScene> take_scene();
    // Cancels and joins the thread, then clears the job.
    void stop();

private:
    void launch();
    void run();
    void join();

    std::shared_ptr<KelvaneGameScenario> scenario_;
    std::int32_t index_ = -1;
    std::thread thread_;
    std::shared_ptr<logic::BaseScene> scene_;
    std::atomic<bool> started_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> failed_{false};
    // The thread waits here until the owner has set the job up.
    std::atomic<bool> gate_{false};
};

// Held around every creation of a scene from the scenario and every level
// load of the game, so that a preparer's creation never meets the main
// thread's changes to the property managers' registry.
std::mutex& scene_creation_lock();

} // namespace talvo::kiln_game::kv_engine
