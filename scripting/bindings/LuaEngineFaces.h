#pragma once
// The engine's classes as the script bindings reach them: narrow faces that
// the game, its scenes and their objects implement. A scene is only handed
// back to the custom-action executor.

#include <string>

#include "tv/math/Point2.h"

namespace talvo::kiln_game::kv_engine {

// A scene as the action executor takes it.
class LuaSceneFace {
public:
    virtual ~LuaSceneFace() = default;
};

// The game: its current scene, null between scenes.
class LuaGameFace {
public:
    virtual ~LuaGameFace() = default;
    virtual LuaSceneFace* current_scene() = 0;
};

// What an object controller moves: position, alpha (0..1), scale and
// angle (radians, set about a rotation centre).
class LuaControllerTarget {
public:
    virtual ~LuaControllerTarget() = default;
    virtual math::Point2<float> position() const = 0;
    virtual void set_position(const math::Point2<float>& position) = 0;
    virtual float alpha() const = 0;
    virtual void set_alpha(float alpha) = 0;
    virtual float scale() const = 0;
    virtual void set_scale(float scale) = 0;
    virtual float angle() const = 0;
    virtual void set_angle(float radians, const math::Point2<float>& centre) = 0;
};

// A renderable scene object: its name and the scene it belongs to (null
// once it belongs to none).
class LuaSceneObjectFace : public LuaControllerTarget {
public:
    virtual const std::string& name() const = 0;
    virtual LuaSceneFace* scene() = 0;
};

} // namespace talvo::kiln_game::kv_engine
