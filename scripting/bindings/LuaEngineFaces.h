#pragma once
// The engine's classes as the script bindings reach them: narrow faces that
// the game, its scenes and their objects implement. A scene is only handed
// back to the custom-action executor.

#include <memory>
#include <string>

#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln::a3d {
class AnimationRender;
}

namespace talvo::kiln_game {
class LuaControlWrapper;
}

namespace talvo::kiln_game::kv_engine {

class LuaGameFace;
class LuaSceneObjectFace;
class LuaSoundWrapper;

// Lua "Scene": a scene as scripts ask it and as the action executor takes
// it. The defaults answer as a scene without objects, input or sounds.
class LuaSceneFace {
public:
    virtual ~LuaSceneFace() = default;
    // False once the scene it stands for is gone: nothing is sent to it.
    virtual bool open() const { return true; }
    // The cursor position last seen by the scene's input.
    virtual math::Point2<float> cursor_position() { return {}; }
    virtual std::shared_ptr<LuaSceneObjectFace> overed_object() { return nullptr; }
    // Takes a new snapshot of the scene's objects and returns its size.
    virtual unsigned objects_count() { return 0; }
    // Entry index (from 1) of the last snapshot; null outside it or when gone.
    virtual std::shared_ptr<LuaSceneObjectFace> object_at(int) { return nullptr; }
    virtual std::shared_ptr<LuaSceneObjectFace> object_named(const std::string&) { return nullptr; }
    // The front-most shown object whose hit test holds the rounded point.
    virtual std::shared_ptr<LuaSceneObjectFace> object_under(const math::Point2<float>&) { return nullptr; }
    virtual std::string item_in_hand() { return {}; }
    virtual std::string item_in_hand_target() { return {}; }
    virtual void reset_item_in_hand(bool) {}
    // A new wrapper of the scene's sound of the name; nothing plays yet.
    virtual std::shared_ptr<LuaSoundWrapper> sound(const std::string& name);
    // The game that owns the scene, null when none.
    virtual std::shared_ptr<LuaGameFace> game() { return nullptr; }
    virtual std::string name() { return {}; }
    // Whether one of its objects keeps a task list of objects by name.
    virtual bool is_hos() { return false; }
    // Marks a left-button press being handed to the objects cancelled;
    // nothing at any other time.
    virtual void cancel_input_event() {}
    // Dispatches "set_cursor" when the name differs from the current one.
    virtual void set_cursor(const std::string&) {}
    // The scene's local marks (false without a key holder) and the game's.
    virtual bool have_mark(const std::string&) { return false; }
    virtual bool have_global_mark(const std::string&) { return false; }
};

// Lua "Game": its current scene (null between scenes) and the hint and
// info objects. The defaults answer as a game without them.
class LuaGameFace {
public:
    virtual ~LuaGameFace() = default;
    virtual std::shared_ptr<LuaSceneFace> current_scene() = 0;
    // Adds to the hint charge, held to 0..1.
    virtual void charge_hint(float) {}
    virtual float hint_energy() { return 0; }
    virtual float hint_charge_time() { return 0; }
    virtual bool hint_hidden_mode() { return true; }
    virtual std::string game_info() { return {}; }
    // "inventory" exactly: the inventory panel's control; any other name
    // (or a game without inventory) gives an empty control.
    virtual LuaControlWrapper control(const std::string& name);
    // Dispatches "hint_button_pressed".
    virtual void press_hint_button() {}
    virtual bool item_in_inventory(const std::string&) { return false; }
    virtual bool have_global_mark(const std::string&) { return false; }
    // 0 for a counter that does not exist.
    virtual int counter_value(const std::string&) { return 0; }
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
    // The values whose saveable flags make the object's save record carry
    // them.
    enum class Saveable { position, alpha, scale, angle, deep_level };

    virtual const std::string& name() const = 0;
    virtual LuaSceneFace* scene() = 0;
    // Whether its renderable is shown, and its hit test.
    virtual bool shown() const = 0;
    virtual bool hit_test(const math::Point2<int>& point) const = 0;

    // The rest of what scripts read and set; the defaults answer as an
    // object without renderable, scene services or animation.
    virtual void set_saveable(Saveable) {}
    virtual math::Point2<float> rotation_center() const { return {}; }
    virtual int deep_level() const { return 0; }
    // Also has the scene put the object in its place of the draw order.
    virtual void set_deep_level(int) {}
    virtual std::string state() const { return {}; }
    // Whether it has a renderable and that renderable is visible.
    virtual bool visible() const { return false; }
    virtual math::Dimensions2<int> dimensions() const { return {}; }
    virtual math::Point2<int> hint_offset() const { return {}; }
    // A material object's input-mask box (the position plus the input
    // offset, the mask's size); others answer their own box.
    virtual math::Point2<float> safe_position() const { return position(); }
    virtual math::Dimensions2<int> safe_dimensions() const { return dimensions(); }
    // A material object's own hit test; false for others.
    virtual bool material_hit_test(const math::Point2<int>&) const { return false; }
    // The scene's show/hide and drop services; false without a scene.
    virtual bool showing() const { return false; }
    virtual bool hiding() const { return false; }
    virtual bool dropping() const { return false; }
    // The image renderable's shadow; nothing for other renderables.
    virtual void show_shadow(bool) {}
    virtual void set_animation_time(float) {}
    virtual bool animation_paused() const { return false; }
    // The 3-D animation renderable's time and length, -1 without one.
    virtual float animation_time() const { return -1; }
    virtual float animation_play_time() const { return -1; }
    virtual unsigned animation_points_count() const { return 0; }
    // From 1; "" outside.
    virtual std::string animation_point_name(int) const { return {}; }
    virtual math::Point2<float> animation_point(const std::string&) const { return {}; }
    virtual bool is_animation() const { return false; }

    // The pictures. A material object's input mask (null without one) and
    // its offset from the rounded position.
    virtual std::shared_ptr<Kiln::Image> input_mask() const { return nullptr; }
    virtual math::Point2<int> input_offset() const { return {}; }
    // The renderable's integer position and its picture: an image
    // renderable's image, else its current frame drawn into a new image;
    // null without a renderable.
    virtual math::Point2<int> renderable_position() const { return {}; }
    virtual std::shared_ptr<Kiln::Image> renderable_picture() const { return nullptr; }
    // The image an image renderable shows (null for other renderables), and
    // handing it back so the renderable takes changed pixels.
    virtual std::shared_ptr<Kiln::Image> renderable_image() const { return nullptr; }
    virtual void set_renderable_image(const std::shared_ptr<Kiln::Image>&) {}
    // An image of the scene's resources; null when it has none of the id or
    // the object has no scene.
    virtual std::shared_ptr<Kiln::Image> scene_image(const std::string&) const { return nullptr; }
    // The player of a 3-D animation renderable; null for other renderables.
    virtual kiln::a3d::AnimationRender* animation_render() const { return nullptr; }
};

} // namespace talvo::kiln_game::kv_engine
