#pragma once
// What the developer tools need of the engine's classes beyond the faces of
// the engine-wide accessors: the task contexts of takeable objects, the
// geometry and hit test of pickable objects and the scale and depth of their
// renderables, the scene's sub-scene and its resource object, the game's
// marks and counters, the scene's local marks and the active tasks. Each
// engine class implements the face beside its other faces; the tools find a
// face with a dynamic cast and report an object without it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/logic/EngineFaces.h"

namespace talvo::kiln_game::kv_engine {

// A takeable scene object's task context.
class TaskContextFace {
public:
    virtual ~TaskContextFace() = default;
    virtual const std::string& task_context() const = 0;
};

// A renderable scene object as the object picker handles it.
class PickableSceneObjectFace {
public:
    virtual ~PickableSceneObjectFace() = default;
    // The object's own width and height.
    virtual IntSize object_dimensions() const = 0;
    // The hit test of a point (a material object's input-mask test).
    virtual bool picked_at(const Kiln::IntPoint& point) const = 0;
};

// A renderable whose scale and depth can be set (the picker enlarges the
// highlighted object and draws it above everything).
class ScalableRenderableFace {
public:
    virtual ~ScalableRenderableFace() = default;
    virtual void set_scale(float scale) = 0;
    virtual void set_deep_level(std::int32_t level) = 0;
};

// The scene as the editor commands change it.
class EditableSceneFace {
public:
    virtual ~EditableSceneFace() = default;
    // The shown sub-scene; empty without one.
    virtual std::string sub_scene_name() const = 0;
    // The scene's resource object among its objects; may be empty.
    virtual std::shared_ptr<logic::BaseSceneObject> resources_scene_object() const = 0;
    // A new, empty resource object that collects the scene's objects folder.
    virtual std::shared_ptr<logic::BaseSceneObject> make_resources_object() const = 0;
};

// The game's story state, as the design marks overlay lists it.
class GameMarksFace {
public:
    virtual ~GameMarksFace() = default;
    virtual const std::set<std::string>& global_marks() const = 0;
    virtual const std::map<std::string, std::int32_t>& counters() const = 0;
};

// The scene's local marks, in ascending order.
class LocalMarksFace {
public:
    virtual ~LocalMarksFace() = default;
    virtual const std::set<std::string>& local_marks() const = 0;
};

// The active tasks of the tasks game object, in order.
class ActiveTasksFace {
public:
    virtual ~ActiveTasksFace() = default;
    virtual std::size_t active_tasks_count() const = 0;
    virtual std::string active_task(std::size_t index) const = 0;
};

} // namespace talvo::kiln_game::kv_engine
