#pragma once
// The logic bases of the game's object tree: the saved root, the objects a
// game owns and the objects a scene owns, with their life-cycle hooks, the
// base of the scene's input handlers, and the accessors through which a live
// object reaches its session's action dispatcher.
//
// An owned object is free (no owner), owned (on_attached ran) or live (its
// owner is live as well: on_game_attached ran). Owners hold their objects
// through shared pointers; the object points back with a plain pointer that
// only the owner sets and clears. The bases write nothing into streams: each
// class saves and loads its own fields.

#include <cstdint>

#include "talvo/Vitality.h"
#include "talvo/io/Object.h"

namespace talvo::kiln_game {
class ActionDispatcher;
}

namespace talvo::kiln_game::logic {

class BaseGame;
class BaseScene;

class BaseObject : public talvo::io::Object {
public:
    ~BaseObject() override = default;

protected:
    BaseObject() = default;
    BaseObject(const BaseObject&) = default;
    BaseObject& operator=(const BaseObject&) = default;
};

// An object of a game: a game object, or a scene (a game object itself).
class BaseGameObject : public BaseObject {
public:
    BaseGameObject() = default;
    // The owner link is not copied.
    BaseGameObject(const BaseGameObject&) = delete;
    BaseGameObject& operator=(const BaseGameObject&) = delete;

    // The owning game; null while the object is in none.
    BaseGame* game() const noexcept { return game_; }
    void update(float elapsed) { on_update(elapsed); }

    // Once per frame while the owner updates.
    virtual void on_update(float elapsed);
    // Right after the object entered its owner's list (the owner is set).
    virtual void on_attached();
    // Right before it leaves the list (the owner is still set).
    virtual void on_detached();
    // When it becomes live; an object that listens to actions creates its
    // registrator here.
    virtual void on_game_attached();
    // When it stops being live (before on_detached when it leaves a live
    // owner); the registrator is dropped here.
    virtual void on_game_detached();

private:
    friend class BaseGame;
    BaseGame* game_ = nullptr;
};

// An object of a scene.
class BaseSceneObject : public BaseObject {
public:
    BaseSceneObject() = default;
    BaseSceneObject(const BaseSceneObject&) = delete;
    BaseSceneObject& operator=(const BaseSceneObject&) = delete;

    // The owning scene; null while the object is in none.
    BaseScene* scene() const noexcept { return scene_; }
    void update(float elapsed) { on_update(elapsed); }

    virtual void on_update(float elapsed);
    virtual void on_attached();
    virtual void on_detached();
    virtual void on_game_attached();
    virtual void on_game_detached();

private:
    friend class BaseScene;
    BaseScene* scene_ = nullptr;
};

// A scene object that receives the scene's pointer input. It announces
// itself to the game screen while it is live ("attach_input_handler" and
// "detach_input_handler"); a class that overrides the two hooks calls these.
// Whoever keeps its address can watch whether it still exists.
class BaseInputHandler : public BaseSceneObject, public talvo::VitalityInformer {
public:
    void on_game_attached() override;
    void on_game_detached() override;

    // handled: a control in front of the game's input control has already
    // handled the event.
    virtual void on_mouse_move(bool handled) = 0;
    virtual void on_lb_down(bool handled) = 0;
    virtual void on_lb_up(bool handled) = 0;

    // Stores the cursor position (in the coordinates of the control that
    // routes the game screen's input), then calls on_mouse_move.
    void mouse_move(std::int32_t x, std::int32_t y, bool handled);
    std::int32_t x() const noexcept { return x_; }
    std::int32_t y() const noexcept { return y_; }

private:
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
};

// The session's dispatcher reached through the owners. An object that is not
// in an owner chain that reaches a session (a free or not yet live object)
// has none: the accessors throw std::logic_error rather than follow a null
// owner.
ActionDispatcher& game_dispatcher(const BaseGame& game);
ActionDispatcher& game_object_dispatcher(const BaseGameObject& object);
ActionDispatcher& scene_object_dispatcher(const BaseSceneObject& object);

} // namespace talvo::kiln_game::logic
