#pragma once
// The flights of taken items into their place in the inventory panel: a
// straight flight that scales the picture from its own width to the target
// width and completes in the update that arrives; the same aimed at a slot
// place of the panel, followed while the panel slides; and a whirl into a
// fixed rectangle that completes in the draw after its controller finished.

#include <functional>
#include <memory>

#include "game/logic/RenderLayers.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/kiln_game/Controllers.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln_game::kv_engine {

class InventoryControl;
class InventoryShowController;

// Where a picture taken into the place ends when the panel is open: the
// open position, the place's corner, the screen position of the panel's
// parent and the play area's offset, plus the offset that centres the
// picture's size (in) fitted into the place (out).
PointI inventory_place_target(InventoryShowController& controller, const InventoryControl& panel, int place,
                              math::Dimensions2<int>& size);

class FlyImageRenderable : public ImageRenderable {
public:
    // The position is set by the first update.
    FlyImageRenderable(std::shared_ptr<Kiln::Image> image, const PointI& start, float duration);

    // Advances the flight; on arrival the completion runs and the flight
    // removes itself. Without a picture, or with one of width 0, it arrives
    // at once.
    void update(float dt) override;
    void set_on_complete(std::function<void()> on_complete) { on_complete_ = std::move(on_complete); }

    // Where the picture's corner must be on arrival.
    virtual PointI target_position() = 0;
    // Its size on arrival; here the picture's own, (0, 0) without one.
    virtual math::Dimensions2<int> target_size();

    float progress() const noexcept { return progress_; }
    const PointI& start() const noexcept { return start_; }

private:
    float progress_ = 0.0f;
    PointI start_;
    float duration_;
    std::function<void()> on_complete_;
};

// A straight 0.4-second flight into a slot place of the panel, fitted and
// centred in it. A panel that is gone or has no places ends the flight at
// once.
class FlyToInventorySlotRenderable : public FlyImageRenderable {
public:
    static constexpr float flight_seconds = 0.4f;

    FlyToInventorySlotRenderable(std::shared_ptr<Kiln::Image> image, const PointI& start,
                                 const std::shared_ptr<InventoryControl>& panel, int place);

    void update(float dt) override;
    PointI target_position() override;
    math::Dimensions2<int> target_size() override;

private:
    // The fitted size and its centring offset in the place.
    void fit(math::Dimensions2<int>& size, PointI& offset) const;

    std::weak_ptr<InventoryControl> panel_;
    int place_;
};

// The base of flights that draw by other means: a completion callback.
class BaseFlyToInventorySlotRenderable : public BaseRenderable {
public:
    void set_on_complete(std::function<void()> on_complete) { on_complete_ = std::move(on_complete); }

protected:
    // Runs the completion (once) and removes the renderable.
    void complete();

private:
    std::function<void()> on_complete_;
};

// Moves, turns and scales an image renderable into a target rectangle over
// a duration; the completion runs when it is done. Tests may install their
// own maker; without one the whirl is a WhirlMoveImageRenderableController.
using WhirlControllerMaker = std::function<std::shared_ptr<BaseController>(
    std::weak_ptr<ImageRenderable> renderable, const PointI& target, const math::Dimensions2<int>& size, int turns,
    float duration, std::function<void()> on_complete)>;
// Installs the maker (empty: none) and returns the one before.
WhirlControllerMaker set_whirl_controller_maker(WhirlControllerMaker maker);
// The whirl of the installed maker, else the engine's whirl controller.
std::shared_ptr<BaseController> make_whirl_controller(std::weak_ptr<ImageRenderable> renderable, const PointI& target,
                                                      const math::Dimensions2<int>& size, int turns, float duration,
                                                      std::function<void()> on_complete);

class WhirlFlyToInventorySlotRenderable : public BaseFlyToInventorySlotRenderable {
public:
    static constexpr float whirl_seconds = 0.5f;

    WhirlFlyToInventorySlotRenderable(std::shared_ptr<Kiln::Image> image, const PointI& start, const PointI& target,
                                      const math::Dimensions2<int>& size);

    // The first update starts the whirl; every update advances it.
    void update(float dt) override;
    // Stops the whirl.
    void on_remove() override;
    // Draws the picture; once the whirl finished, completes.
    void draw(Kiln::Graphics& graphics) override;

    const std::shared_ptr<ImageRenderable>& image_renderable() const noexcept { return image_renderable_; }
    bool finished() const noexcept { return finished_; }

private:
    PointI target_position_;
    math::Dimensions2<int> target_size_;
    bool started_ = false;
    bool finished_ = false;
    std::shared_ptr<ImageRenderable> image_renderable_;
    ControllerManager controllers_;
};

} // namespace talvo::kiln_game::kv_engine
