#pragma once
// What the engine-wide accessors, lookups, picture tests, conditions and
// action-list queries need of the engine's classes above this library: the
// game application and its screen system, the engine's session, game and
// scene, the renderable scene objects and their renderables, the container
// fader and containers, the objects the conditions ask about (marks,
// circles, task lists, inventory items, groups, blinks, the input handler),
// and the inventory, hint and tasks game objects. Each engine class
// implements its face; the accessors find a face with a dynamic cast, so an
// object of another class simply does not match.
//
// The scene-object and game-object faces are mixins (an engine class derives
// from its logic base and from the face); the session, game and scene faces
// are the engine's first classes above their logic bases.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "framework/core/types/DrawTypes.h"
#include "game/logic/ActionLists.h"
#include "game/logic/BaseGame.h"
#include "game/logic/RenderLayers.h"

namespace Kiln {
class Graphics;
class Image;
} // namespace Kiln

namespace talvo::kiln_game {
class GameResources;
}

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln_game::kv_engine {

class KVDialogManagerFace;
class LuaGameWrapperFace;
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

// What a scene object shows: the picture's placement, look and size, and
// the hit test of a screen point. Opacities are 0..1, angles radians
// (clockwise), draw modes 0 normal, 1 additive, 2 multiplicative, 3
// replace; the colour and alpha operations are Direct3D texture-operation
// codes (4 modulate).
class SceneObjectRenderableInterface : public BaseRenderable {
public:
    virtual void set_position(const Kiln::IntPoint& position) = 0;
    virtual void set_position(const FloatPoint& position) = 0;
    virtual void set_alpha(float alpha) = 0;
    virtual void set_color(const Kiln::Color& color) = 0;
    virtual void set_scale(float scale) = 0;
    virtual void set_rotation(float angle, float centre_x, float centre_y) = 0;
    virtual void set_draw_mode(int mode) = 0;
    virtual void set_color_op(int operation) = 0;
    virtual void set_alpha_op(int operation) = 0;
    virtual Kiln::IntPoint position() const = 0;
    virtual FloatPoint position_f() const = 0;
    virtual IntSize dimensions() const = 0;
    virtual float alpha() const = 0;
    virtual Kiln::Color color() const = 0;
    virtual float scale() const = 0;
    virtual float angle() const = 0;
    virtual bool has_image() const = 0;
    virtual bool inside(const Kiln::IntPoint& point) const = 0;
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
    // The name of the current state.
    virtual const std::string& state_name() const = 0;
    // The holder of the object's property set; null for an object without
    // one.
    virtual talvo::properties::PropertyHolder* prop_holder() const { return nullptr; }
};

class MaterialSceneObjectFace : public virtual RenderableSceneObjectFace {
public:
    // May be empty.
    virtual std::shared_ptr<Kiln::Image> input_mask() const = 0;
    // Added to the rounded position.
    virtual Kiln::IntPoint mask_offset() const = 0;
    // Whether a blink effect is attached.
    virtual bool blink_attached() const = 0;
    // The action list of the current state; empty when the state has none.
    virtual const ActionPackets& current_state_actions() const = 0;
};

class TakeableSceneObjectFace : public virtual RenderableSceneObjectFace {};

// A find-by-name object: the objects it depends on, meant to be takeable
// objects of its scene.
class ItemByNameSceneObjectFace : public virtual RenderableSceneObjectFace {
public:
    virtual const std::vector<std::string>& dependencies() const = 0;
};

// An item that goes into the inventory when taken.
class InventoryItemSceneObjectFace : public virtual RenderableSceneObjectFace {
public:
    // Whether it can be taken now: its take conditions hold and the
    // inventory accepts it.
    virtual bool can_take() const = 0;
};

// Circles that objects are placed into.
class CirclesSceneObjectFace : public virtual RenderableSceneObjectFace {
public:
    virtual bool has_circle(const std::string& circle) const = 0;
    // Whether the circle holds its object.
    virtual bool circle_taked(const std::string& circle) const = 0;
    // Every circle is filled and the completion actions ran.
    virtual bool completed() const = 0;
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
    // Listed in the container but not shown in it.
    virtual bool is_hidden_item(const std::string& name) const = 0;
};

// The scene's local marks.
class KeyHolderSceneObjectFace {
public:
    virtual ~KeyHolderSceneObjectFace() = default;
    virtual bool have_mark(const std::string& name) const = 0;
};

// The blink effects of a scene; the conditions only ask whether one exists.
class BlinksSceneObjectFace {
public:
    virtual ~BlinksSceneObjectFace() = default;
};

// The find-by-name task list.
class NecessaryObjectsByNameSceneObjectFace {
public:
    virtual ~NecessaryObjectsByNameSceneObjectFace() = default;
    virtual std::size_t task_objects_count() const = 0;
    virtual std::string task_object_name(std::size_t index) const = 0;
};

// The find-by-contour task list.
class NecessaryObjectsByContourSceneObjectFace {
public:
    virtual ~NecessaryObjectsByContourSceneObjectFace() = default;
    virtual std::size_t objects_count() const = 0;
    virtual std::string object_name(std::size_t index) const = 0;
};

// The groups of the find-by-name task.
class ItemsByNameGroupManagerSceneObjectFace {
public:
    virtual ~ItemsByNameGroupManagerSceneObjectFace() = default;
    virtual bool tracks_group(const std::string& group) const = 0;
    // The group's collected count reached the number of items it needs.
    virtual bool group_collected(const std::string& group) const = 0;
    // 0 for a group it does not track.
    virtual std::int32_t collected_count(const std::string& group) const = 0;
};

// The scene's skippable blocks.
class SkipableBlocksManagerFace {
public:
    virtual ~SkipableBlocksManagerFace() = default;
    // Whether a block of the name is active.
    virtual bool has_block(const std::string& name) const = 0;
};

// One entry of the inventory.
class InventorySlotGameObjectFace {
public:
    virtual ~InventorySlotGameObjectFace() = default;
    virtual std::string item_name() const = 0;
    virtual std::string slot_name() const = 0;
};

// The scene's input handler (a scene object).
class KelvaneSceneInputHandlerFace {
public:
    virtual ~KelvaneSceneInputHandlerFace() = default;
    // The entry held at the cursor; empty when no item is in hand.
    virtual std::shared_ptr<InventorySlotGameObjectFace> item_in_hand() const = 0;
};

class InventoryGameObjectFace {
public:
    virtual ~InventoryGameObjectFace() = default;
    // Whether a slot holds an item of the name.
    virtual bool contains_item(const std::string& name) const = 0;
    virtual std::size_t slots_count() const = 0;
    // The top (last added) entry of the slot. Both throw std::out_of_range
    // past the last slot.
    virtual std::weak_ptr<InventorySlotGameObjectFace> item_at(std::size_t slot) const = 0;
    // The number of entries stacked in the slot.
    virtual std::size_t slot_size(std::size_t slot) const = 0;
};

class HintGameObjectFace {
public:
    virtual ~HintGameObjectFace() = default;
    // 0 to 1, filled over time; 1 when the hint is ready.
    virtual float charge() const = 0;
};

class TasksGameObjectFace {
public:
    virtual ~TasksGameObjectFace() = default;
    virtual bool is_task_active(const std::string& name) const = 0;
    virtual bool is_task_complete(const std::string& name) const = 0;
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
    // The local marks; may be expired or empty.
    virtual std::weak_ptr<KeyHolderSceneObjectFace> key_holder() const = 0;
    // May be empty.
    virtual std::shared_ptr<ItemsByNameGroupManagerSceneObjectFace> items_by_name_group_manager() const = 0;
    virtual const SkipableBlocksManagerFace& skipable_blocks() const = 0;
    // Whether the packet has a "prop_base" among the scene's marks of
    // execute-once packets that ran.
    virtual bool was_executed_once(const NamedProperties& packet) const = 0;
    // Adds the packet's "prop_base" to the marks; false when it has none or
    // it is there already. A scene that does not run action lists throws
    // std::logic_error.
    virtual bool mark_executed_once(const NamedProperties& packet);
    // Appends a copy of the packet to the delayed list. A scene that does
    // not run action lists throws std::logic_error.
    virtual void add_delayed_action(const NamedProperties& packet, float delay);
    // Restores the draw order around an object whose deep level changed;
    // nothing here.
    virtual void object_deep_level_changed(const logic::BaseSceneObject* object);
    // Empty here.
    virtual const std::shared_ptr<logic::BaseInputHandler>& input_handler() const noexcept;
    // Whether the scene has its services (the dialogs among them); none here.
    virtual bool has_services() const noexcept { return false; }
    // A scene without services throws (std::logic_error here).
    virtual KVDialogManagerFace& dialog_manager() const;
    // The scene's named events; none are kept here.
    virtual bool has_event(const std::string& name) const;
    virtual void add_event(const std::string& name);
    virtual void remove_event(const std::string& name);
};

class KelvaneGameFace : public logic::BaseGame {
public:
    // May be empty.
    virtual std::shared_ptr<KelvaneSceneFace> current_scene() const = 0;
    virtual bool have_global_mark(const std::string& name) const = 0;
    // The game's Lua wrapper; null when it has none.
    virtual const LuaGameWrapperFace* lua_wrapper() const = 0;
    // Keeps the packet until the scene of its "scene_name" is entered. A
    // game that does not keep packets throws std::logic_error.
    virtual void store_scene_action(const std::shared_ptr<NamedProperties>& packet);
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
