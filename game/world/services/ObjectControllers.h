#pragma once
// Time-driven effects on one scene object or one image renderable: the
// base of the object controllers, the fade and the wave of a renderable
// scene object, the whirl of an image into a rectangle, the turn of an
// image, and the hint marker that follows an inventory slot. Main thread
// only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/logic/EngineFaces.h"
#include "studio/kiln_game/Controllers.h"

namespace talvo::kiln {
class KilnPropertyHolder;
}

namespace talvo::kiln_game {
class ImageRenderable;
}

namespace talvo::kiln_game::kv_engine {

class RenderableSceneObjectController;

// What the scene's services and the object controllers change of a
// renderable scene object; the renderable scene object implements it.
class RenderableSceneObjectTarget : public virtual RenderableSceneObjectFace {
public:
    virtual FloatPoint position() const = 0;
    virtual void set_position(const FloatPoint& position) = 0;
    virtual void set_int_position(const Kiln::IntPoint& position) = 0;
    virtual float alpha() const = 0;
    // Held to 0..1.
    virtual void set_alpha(float alpha) = 0;
    virtual float scale() const = 0;
    // A negative scale becomes 0.
    virtual void set_scale(float scale) = 0;
    virtual float angle() const = 0;
    // The point, relative to the object, about which it turns.
    virtual FloatPoint rotation_centre() const = 0;
    virtual void set_angle(float angle, float centre_x, float centre_y) = 0;
    virtual void set_visible(bool visible) = 0;
    virtual void hide() = 0;
    // Make the save keep the position, or the angle and centre.
    virtual void set_position_saveable(bool saveable) = 0;
    virtual void set_angle_saveable(bool saveable) = 0;
    // Stores the object in the controller, adds it to the object's
    // controllers and applies it (attach_object_controller does the three).
    virtual void add_controller(const std::shared_ptr<RenderableSceneObjectController>& controller) = 0;
};

// A controller acting on one renderable scene object. The object's own
// controller manager holds it, so the plain pointer never outlives it.
class RenderableSceneObjectController : public BaseController {
public:
    RenderableSceneObjectTarget* object() const noexcept { return object_; }
    void set_object(RenderableSceneObjectTarget* object) noexcept { object_ = object; }
    // Pushes the controller's current value into the object; called once,
    // right after the object is set. The base does nothing.
    virtual void apply() {}

protected:
    RenderableSceneObjectTarget* object_ = nullptr;
};

// What add_controller does: the object set, the controller added to the
// manager, then applied.
void attach_object_controller(ControllerManager& manager, RenderableSceneObjectTarget& object,
                              const std::shared_ptr<RenderableSceneObjectController>& controller);

// Fades the object's picture (not the object's own alpha) from one alpha
// to another at one alpha unit per time.
class RenderableSceneObjectFadeController : public RenderableSceneObjectController {
public:
    RenderableSceneObjectFadeController(float from_alpha, float to_alpha, float time);

    // Runs once, at the end; released right after it ran.
    void set_on_complete(std::function<void()> callback) { on_complete_ = std::move(callback); }
    // Finishes without running the callback, and releases it.
    void cancel();

    void apply() override;
    void update(float dt) override;

    float current() const noexcept { return current_; }

private:
    void complete();
    void show_current();

    float from_;
    float current_;
    float to_;
    float time_;
    std::function<void()> on_complete_;
};

// A number, or with a ";" a random value between two integers (one per
// read); 0 for a text that does not begin with a number or a range that
// lacks its second integer.
float parse_number_or_range(const std::string& text);

// Sways, pulses, blinks or turns the object along a sine wave whose
// settings live under "root/scenes/" + scene + "/waves/" + name. It never
// finishes by itself.
class RenderableSceneObjectWaveController : public RenderableSceneObjectController {
public:
    explicit RenderableSceneObjectWaveController(std::string wave_name);
    ~RenderableSceneObjectWaveController() override;

    // The property updaters.
    void set_amplitude(const std::string& text) { amplitude_ = parse_number_or_range(text); }
    void set_shift(const std::string& text) { shift_ = parse_number_or_range(text); }
    void set_axes(const std::string& text);

    void apply() override;
    void update(float dt) override;

    const std::string& wave_name() const noexcept { return name_; }
    float amplitude() const noexcept { return amplitude_; }
    float shift() const noexcept { return shift_; }
    float speed_k() const noexcept { return speed_k_; }

private:
    void apply(float delta);

    std::string name_;
    float t_ = 0.0f;
    float amplitude_ = 0.0f;
    float shift_ = 0.0f;
    float speed_k_ = 1.0f;
    bool x_ = false;
    bool y_ = false;
    bool scale_ = false;
    bool alpha_ = false;
    bool angle_ = false;
    float last_ = 0.0f;
    float alpha_sum_ = 0.0f;
    float scale_sum_ = 0.0f;
    float angle_sum_ = 0.0f;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> holder_;
};

// Spins an image renderable into a target rectangle: the given number of
// whole turns, its centre moving straight to the rectangle's, its size
// changing linearly to the largest that fits with its shape kept.
class WhirlMoveImageRenderableController : public BaseController {
public:
    WhirlMoveImageRenderableController(std::weak_ptr<ImageRenderable> renderable, const Kiln::IntPoint& target_position,
                                       const IntSize& target_size, unsigned turns, float time);

    void set_on_complete(std::function<void()> callback) { on_complete_ = std::move(callback); }
    void update(float dt) override;

private:
    void begin(ImageRenderable& image);
    void complete();

    std::weak_ptr<ImageRenderable> renderable_;
    Kiln::IntPoint target_position_;
    IntSize target_size_;
    unsigned turns_;
    float time_;
    float remaining_;
    bool started_ = false;
    FloatPoint corners_[4];
    FloatPoint start_centre_;
    FloatPoint target_centre_;
    float ratio_ = 1.0f;
    std::function<void()> on_complete_;
};

// Turns an image renderable by an angle over a time.
class RotateImageController : public BaseController {
public:
    RotateImageController(std::weak_ptr<ImageRenderable> renderable, float angle_change, float time);

    void set_on_complete(std::function<void()> callback) { on_complete_ = std::move(callback); }
    void update(float dt) override;

private:
    void complete();

    std::weak_ptr<ImageRenderable> renderable_;
    float change_;
    float time_;
    float remaining_;
    float start_angle_;
    std::function<void()> on_complete_;
};

// The inventory panel as the slot follower asks it.
class InventoryControlSlotsFace {
public:
    virtual ~InventoryControlSlotsFace() = default;
    virtual Kiln::IntPoint absolute_position() const = 0;
    // The slot at a visible position, inside the control.
    virtual Kiln::IntPoint slot_position(std::int32_t visible_index) const = 0;
    virtual IntSize slot_size(std::int32_t visible_index) const = 0;
};

// The inventory as the slot follower asks it.
class InventorySlotsFace {
public:
    virtual ~InventorySlotsFace() = default;
    // -1 when no slot holds the item on top.
    virtual std::int32_t find_item_index(const std::string& name) const = 0;
    virtual std::int32_t slots_count() const = 0;
    virtual std::shared_ptr<InventoryControlSlotsFace> control() const = 0;
};

// The hint marker that points at a slot.
class BaseHintRenderableFace {
public:
    virtual ~BaseHintRenderableFace() = default;
    virtual void set_position(const Kiln::IntPoint& position) = 0;
    virtual void finish() = 0;
};

// A hint star that flies to its point.
class Ambrith3HintRenderableFace : public BaseHintRenderableFace {
public:
    virtual void set_target(const FloatPoint& point) = 0;
};

// Keeps a hint marker on the slot holding an item; ends the hint when the
// item leaves the inventory.
class InventorySlotUpdatePositionController : public BaseController {
public:
    InventorySlotUpdatePositionController(std::weak_ptr<BaseHintRenderableFace> hint,
                                          std::weak_ptr<InventorySlotsFace> inventory, std::string item_name);

    void update(float) override { follow(); }
    void follow();

private:
    std::weak_ptr<BaseHintRenderableFace> hint_;
    std::weak_ptr<InventorySlotsFace> inventory_;
    std::string item_name_;
};

} // namespace talvo::kiln_game::kv_engine
