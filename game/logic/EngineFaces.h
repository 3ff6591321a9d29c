#pragma once
// What the engine-wide accessors, lookups and picture tests need of the
// engine's classes above this library: the game application and its screen
// system, the engine's session, game and scene, the renderable scene objects
// and their renderables, the container fader and containers, and the hint
// and tasks game objects. Each engine class implements its face; the
// accessors find a face with a dynamic cast, so an object of another class
// simply does not match.
//
// The scene-object and game-object faces are mixins (an engine class derives
// from its logic base and from the face); the session, game and scene faces
// are the engine's first classes above their logic bases.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/types/DrawTypes.h"
#include "game/logic/BaseGame.h"

namespace Kiln {
class Graphics;
class Image;
} // namespace Kiln

namespace talvo::kiln_game {
class GameResources;
}

namespace talvo::kiln_game::kv_engine {

class SceneResourcesObject;

struct FloatPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct IntSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// left, top, right, bottom.
struct FloatRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// left, top, right, bottom.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

struct FloatVector {
    float x = 0.0f;
    float y = 0.0f;
};

// What a scene object shows.
class SceneObjectRenderableInterface {
public:
    virtual ~SceneObjectRenderableInterface() = default;

    virtual void set_position(const Kiln::IntPoint& position) = 0;
    virtual Kiln::IntPoint position() const = 0;
    virtual FloatPoint position_f() const = 0;
    virtual IntSize dimensions() const = 0;
    // Draws through the graphics when the renderable's visible flag is set.
    virtual void draw_if_visible(Kiln::Graphics& graphics) = 0;
};

// A renderable that shows one image.
class ImageRenderableFace : public SceneObjectRenderableInterface {
public:
    // May be empty.
    virtual std::shared_ptr<Kiln::Image> image() const = 0;
};

// A renderable that shows a 3-D animation.
class AnimationRenderableFace : public SceneObjectRenderableInterface {
public:
    // The render's screen-space box at its current time.
    virtual FloatRect bounding_box() const = 0;
    // Draws the animation at the point, at the render's current time, with
    // scale 1, colour (255, 255, 255, 255) and nothing left out.
    virtual void render_at(Kiln::Graphics& graphics, const FloatPoint& point) = 0;
};

class RenderableSceneObjectFace {
public:
    virtual ~RenderableSceneObjectFace() = default;

    virtual const std::string& name() const = 0;
    virtual std::int32_t deep_level() const = 0;
    // 0 below the interface (the default), 2 above it.
    virtual int render_layer() const = 0;
    // The object's own visible flag.
    virtual bool visible() const = 0;
    // Has a renderable, and the renderable is visible.
    virtual bool shown() const = 0;
    // May be empty.
    virtual std::shared_ptr<SceneObjectRenderableInterface> renderable() const = 0;
    // The position rounded half away from zero.
    virtual Kiln::IntPoint rounded_position() const = 0;
};

class MaterialSceneObjectFace : public virtual RenderableSceneObjectFace {
public:
    // May be empty.
    virtual std::shared_ptr<Kiln::Image> input_mask() const = 0;
    // Added to the rounded position.
    virtual Kiln::IntPoint mask_offset() const = 0;
};

// The scene object behind an open container.
class ContainerFaderSceneObjectFace : public virtual RenderableSceneObjectFace {
public:
    // Empty while no container is open.
    virtual const std::string& open_container_name() const = 0;
};

class ContainerSceneObjectFace : public virtual RenderableSceneObjectFace {
public:
    virtual bool contains_item(const std::string& name) const = 0;
};

class HintGameObjectFace {
public:
    virtual ~HintGameObjectFace() = default;
};

class TasksGameObjectFace {
public:
    virtual ~TasksGameObjectFace() = default;
};

class KelvaneSceneFace : public logic::BaseScene {
public:
    using BaseScene::BaseScene;

    // May be empty.
    virtual std::shared_ptr<SceneResourcesObject> resources_object() const = 0;
    // Empty when no mini game runs in the scene.
    virtual std::shared_ptr<logic::BaseSceneObject> active_mini_game() const = 0;
    // The draw-ordered list, ascending deep level.
    virtual std::size_t ordered_objects_count() const = 0;
    virtual std::weak_ptr<RenderableSceneObjectFace> ordered_object(std::size_t index) const = 0;
};

class KelvaneGameFace : public logic::BaseGame {
public:
    // May be empty.
    virtual std::shared_ptr<KelvaneSceneFace> current_scene() const = 0;
};

class KelvaneGameSessionFace : public logic::BaseGameSession {};

} // namespace talvo::kiln_game::kv_engine

namespace talvo::kiln_game::gui {

class GameScreenSystemFace {
public:
    virtual ~GameScreenSystemFace() = default;
    // May be empty.
    virtual std::shared_ptr<logic::BaseGameSession> session() const = 0;
};

// The game application (mixed into the application class).
class GameAppFace {
public:
    virtual ~GameAppFace() = default;
    // May be null.
    virtual GameScreenSystemFace* screen_system() const = 0;
};

} // namespace talvo::kiln_game::gui

namespace talvo::kiln_game::kv_engine {

// The engine's application.
class KelvaneAppFace : public virtual gui::GameAppFace {};

} // namespace talvo::kiln_game::kv_engine
