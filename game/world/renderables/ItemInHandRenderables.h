#pragma once
// The pictures of the scene input handler's item in hand: the item drawn at
// the cursor with a short shrinking pulse and a contour that fades in while
// the item points at a target, and the converging ring of the target hint.
// Main thread only.

#include <memory>
#include <string>

#include "game/logic/RenderLayers.h"
#include "studio/kiln_game/Controllers.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
class MemoryImage;
} // namespace Kiln

namespace talvo::kiln_game {
class ImageRenderable;
}

namespace talvo::kiln::a3d {
class Animation;
class AnimationRender;
} // namespace talvo::kiln::a3d

namespace talvo::kiln_game::kv_engine {

class InventoryGameObject;
class InventoryItemGameObject;
class KelvaneSceneInputHandler;
class SceneObjectRenderableInterface;

class InventoryItemInHandRenderable : public BaseRenderable {
public:
    InventoryItemInHandRenderable(std::weak_ptr<InventoryItemGameObject> item, const KelvaneSceneInputHandler* handler,
                                  bool contour_enabled);
    ~InventoryItemInHandRenderable() override;

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    void set_over_target(bool over) { over_target_ = over; }
    // Starts at full size, shrinks toward half over 0.2 s, then full again.
    void pulse();
    // The loaded picture; loads it when neither picture nor animation is.
    // With an animation instead, its current frame drawn into its box.
    std::shared_ptr<Kiln::Image> in_hand_image();
    const std::shared_ptr<kiln::a3d::AnimationRender>& animation() const noexcept { return animation_; }

    float scale() const noexcept { return scale_; }
    float contour_alpha() const noexcept { return contour_alpha_; }

protected:
    std::shared_ptr<InventoryItemGameObject> item() const { return item_.lock(); }
    // The picture of the resource name; empty when there is none.
    virtual std::shared_ptr<Kiln::Image> load_image(const std::string& name) const;
    // The 3-D animation of the resource name; empty when there is none.
    virtual std::shared_ptr<kiln::a3d::Animation> load_animation(const std::string& name) const;
    virtual std::string resource_name(const std::string& name) const { return name; }

private:
    void load_visuals();
    void build_contour();

    std::weak_ptr<InventoryItemGameObject> item_;
    const KelvaneSceneInputHandler* handler_;
    bool contour_enabled_;
    bool over_target_ = false;
    bool loaded_ = false;
    std::shared_ptr<Kiln::Image> picture_;
    std::shared_ptr<kiln::a3d::AnimationRender> animation_;
    std::shared_ptr<Kiln::MemoryImage> contour_picture_;
    std::shared_ptr<ImageRenderable> drawer_;
    float contour_alpha_ = 0.0f;
    float scale_ = 1.0f;
    float pulse_end_scale_ = 1.0f;
    float pulse_start_scale_ = 1.0f;
    float pulse_duration_ = 0.0f;
    float pulse_time_left_ = 0.0f;
};

// An item that lives across scenes: its pictures come from the game's
// resources, under the chapter folder of the global item.
class GlobalInventoryItemInHandRenderable : public InventoryItemInHandRenderable {
public:
    using InventoryItemInHandRenderable::InventoryItemInHandRenderable;

protected:
    std::shared_ptr<Kiln::Image> load_image(const std::string& name) const override;
    std::shared_ptr<kiln::a3d::Animation> load_animation(const std::string& name) const override;
    std::string resource_name(const std::string& name) const override;
};

// The picture of a dropped item whirling back into its inventory slot: the
// panel scrolls to the slot and opens for at least a second; the flight
// ends early when the item leaves the inventory.
class InventoryItemFlyBackRenderable : public BaseRenderable {
public:
    // Removes itself at once when the inventory is gone or holds no slot
    // with the item.
    InventoryItemFlyBackRenderable(std::shared_ptr<Kiln::Image> image, const math::Point2<int>& start,
                                   std::weak_ptr<InventoryGameObject> inventory, std::string item_name);
    ~InventoryItemFlyBackRenderable() override;

    void update(float dt) override;
    void on_remove() override;
    void draw(Kiln::Graphics& graphics) override;

    const math::Point2<int>& target_point() const noexcept { return target_point_; }
    bool done() const noexcept { return done_; }

private:
    bool slot_valid() const;

    std::weak_ptr<InventoryGameObject> inventory_;
    std::string item_name_;
    math::Point2<int> target_point_{0, 0};
    math::Dimensions2<int> target_size_{0, 0};
    bool started_ = false;
    bool done_ = false;
    bool finish_ = false;
    std::shared_ptr<ImageRenderable> picture_;
    ControllerManager controllers_;
};

// The picture of a released carried object whirling back to its place in
// the scene; the object's own picture is hidden meanwhile and shows again
// at its home when the flight ends.
class ObjectInHandFlyBackRenderable : public BaseRenderable {
public:
    // Removes itself at once when the object's renderable is gone or shows
    // no picture.
    ObjectInHandFlyBackRenderable(std::weak_ptr<SceneObjectRenderableInterface> object, const math::Point2<int>& start,
                                  const math::Point2<int>& home);
    ~ObjectInHandFlyBackRenderable() override;

    void update(float dt) override;
    void on_remove() override;
    void draw(Kiln::Graphics& graphics) override;

    const math::Point2<int>& target_point() const noexcept { return target_point_; }
    bool done() const noexcept { return done_; }

private:
    std::weak_ptr<SceneObjectRenderableInterface> object_;
    math::Point2<int> target_point_{0, 0};
    math::Dimensions2<int> target_size_{0, 0};
    bool started_ = false;
    bool done_ = false;
    bool hid_object_ = false;
    std::shared_ptr<ImageRenderable> picture_;
    ControllerManager controllers_;
};

// A ring that contracts onto the centre while it fades in to half opacity.
class ItemInHandTargetHintRenderable : public BaseRenderable {
public:
    // Without a picture or with a duration of 0 or less it removes itself.
    ItemInHandTargetHintRenderable(float duration, const math::Point2<int>& centre, std::shared_ptr<Kiln::Image> picture);
    ~ItemInHandTargetHintRenderable() override;

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    float scale() const;
    float alpha() const;
    math::Point2<int> position() const;

private:
    std::shared_ptr<ImageRenderable> picture_;
    math::Point2<int> centre_;
    float duration_;
    float time_left_;
};

} // namespace talvo::kiln_game::kv_engine
