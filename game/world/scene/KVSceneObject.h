#pragma once
// The base of the hidden-object engine's scene objects: deferred set-up.
// Work that needs the scene's pictures waits until the group resource
// manager is idle; then on_resources_ready runs once per attachment to a
// live scene.
//
// Threads: the thread that drives the scene (the main thread, or the
// scene-change worker while it attaches a scene).

#include <functional>

#include "game/logic/BaseGame.h"

namespace talvo::kiln_game::kv_engine {

class KVSceneObject : public logic::BaseSceneObject {
public:
    KVSceneObject() = default;

    // int32 0.
    void save(talvo::io::OStream& stream) const override;
    // One word, ignored.
    void load(talvo::io::IStream& stream) override;

    // The readiness test; subclasses call it first.
    void on_update(float elapsed) override;
    // Arms the readiness test; subclasses call it first.
    void on_game_attached() override;
    // Cancels a pending readiness.
    void on_game_detached() override;

    // The readiness test without a time step.
    void check_resources_ready();
    bool resources_pending() const noexcept { return resources_pending_; }

protected:
    // Builds what needs the scene's resources; nothing here.
    virtual void on_resources_ready();

private:
    friend class KelvaneScene;
    bool resources_pending_ = false;
};

// Whether the application's group resource manager has no urgent work (true
// without a manager).
bool resources_idle();

// The owner of a logic object: a scene object's scene, a game object's (or a
// scene's) game; null when the object is in no owner.
logic::BaseScene* owner_of(const logic::BaseSceneObject& object);
logic::BaseGame* owner_of(const logic::BaseGameObject& object);

} // namespace talvo::kiln_game::kv_engine
