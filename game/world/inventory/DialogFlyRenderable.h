#pragma once
// The flight of an item handed over by the inventory-item dialog: its
// picture flies from the dialog's image into its slot place, scaled from its
// own width to the width it will have there, and leaves a trail of tinted
// particles that fade towards the end of the flight. It completes in the
// first draw after the last particle died.

#include <list>
#include <memory>

#include "game/world/inventory/FlyRenderables.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln::a3d {
class Animation;
class AnimationRender;
} // namespace talvo::kiln::a3d

namespace talvo::kiln_game::kv_engine {

class FlyFromInventoryItemDialogRenderable : public BaseFlyToInventorySlotRenderable {
public:
    // An inclusive range of a tint channel.
    struct ChannelRange {
        int low = 0;
        int high = 255;
    };

    // Reads its settings, fits the picture into the place and fixes the
    // target. Without a picture (or one of width 0), or without a panel
    // with places, the flight ends at its first update.
    FlyFromInventoryItemDialogRenderable(std::shared_ptr<Kiln::Image> image, const PointI& start,
                                         const std::shared_ptr<InventoryControl>& panel, int place);
    ~FlyFromInventoryItemDialogRenderable() override;

    void update(float dt) override;
    // The particles, then the picture; once finished, completes.
    void draw(Kiln::Graphics& graphics) override;

    const std::shared_ptr<ImageRenderable>& picture() const noexcept { return picture_; }
    const PointI& target_position() const noexcept { return target_; }
    const math::Dimensions2<int>& target_size() const noexcept { return target_size_; }
    float progress() const noexcept { return progress_; }
    bool finished() const noexcept { return finished_; }
    const std::list<std::shared_ptr<kiln::a3d::AnimationRender>>& particles() const noexcept { return particles_; }
    const ChannelRange& red_range() const noexcept { return red_; }
    float fly_time() const noexcept { return fly_time_; }

private:
    void make_particle();

    std::shared_ptr<ImageRenderable> picture_;
    PointI start_;
    PointI target_{0, 0};
    math::Dimensions2<int> target_size_{50, 50};
    bool can_fly_ = false;
    std::shared_ptr<kiln::a3d::Animation> particle_animation_;
    float particle_period_ = 0.01f;
    float particle_timer_ = 0.01f;
    std::list<std::shared_ptr<kiln::a3d::AnimationRender>> particles_;
    float progress_ = 0.0f;
    float fly_time_ = 0.4f;
    ChannelRange red_;
    ChannelRange green_;
    ChannelRange blue_;
    int particles_range_ = 50;
    float fade_out_begin_ = 0.8f;
    bool finished_ = false;
};

} // namespace talvo::kiln_game::kv_engine
