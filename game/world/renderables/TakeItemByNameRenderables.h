#pragma once
// The effects of a found object of the find-by-name list: a renderable that
// runs a completion when it is removed, the flight that pulses the object's
// picture where it lies and whirls it into its name's place, and the
// burn-out that makes it vanish in place under puffs of fog and runs its
// completion after a fixed delay. Main thread only.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "framework/core/types/DrawTypes.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/RenderLayers.h"
#include "studio/kiln_game/Controllers.h"

namespace talvo::kiln::a3d {
class Animation;
class AnimationRender;
} // namespace talvo::kiln::a3d

namespace talvo::kiln {
class Animation3dLoader;
}

namespace talvo::kiln_game {
class ImageRenderable;
}

namespace talvo::kiln_game::kv_engine {

class TakeItemByNameRenderable : public BaseRenderable {
public:
    // Runs the completion when set; it stays set.
    void on_remove() override;
    void set_on_finish(std::function<void()> on_finish) { on_finish_ = std::move(on_finish); }

protected:
    std::function<void()> on_finish_;
};

// Where a flight into a slot ends: the object's size fitted into the slot
// with its shape kept and centred in it, shifted by the offset of the 4:3
// play area.
struct FlightTarget {
    Kiln::IntPoint position;
    IntSize size;
};
FlightTarget flight_target(const Kiln::IntPoint& slot_position, const IntSize& slot_size, const IntSize& object_size,
                           const Kiln::IntPoint& wide_screen_offset);

// Three pulses of 0.15 s out and back, then a whirl of one turn in 0.5 s
// into the target; removes itself when the whirl ends.
class TakeObjectRenderable : public TakeItemByNameRenderable {
public:
    static constexpr float pulse_time = 0.15f;
    static constexpr float whirl_time = 0.5f;

    TakeObjectRenderable(std::shared_ptr<Kiln::Image> image, const Kiln::IntPoint& start_position,
                         const Kiln::IntPoint& target_position, const IntSize& target_size, int depth);
    TakeObjectRenderable(std::shared_ptr<Kiln::Image> image, const Kiln::IntPoint& start_position,
                         const FlightTarget& target, int depth)
        : TakeObjectRenderable(std::move(image), start_position, target.position, target.size, depth)
    {
    }
    ~TakeObjectRenderable() override;

    void update(float dt) override;
    // The completion, then every controller stopped.
    void on_remove() override;
    void draw(Kiln::Graphics& graphics) override;

    const std::shared_ptr<ImageRenderable>& picture() const;
    const Kiln::IntPoint& target_position() const { return target_position_; }
    const IntSize& target_size() const { return target_size_; }
    bool finished() const { return finished_; }

private:
    void start();

    Kiln::IntPoint start_position_;
    Kiln::IntPoint target_position_;
    IntSize target_size_;
    bool started_ = false;
    bool finished_ = false;
    std::shared_ptr<ImageRenderable> picture_;
    ControllerManager controllers_;
};

// The object vanishes in place through the animation
// "game/item_by_name_dissapear" with its picture as the texture
// "@ghost_object", while the fog animations "game/item_by_name_overed_fog"
// (then "_2", "_3" ...) rise over the opaque parts of its mask.
class BurnOutTakeItemByNameRenderable : public TakeItemByNameRenderable {
public:
    struct FogPuff {
        float start_delay = 0.0f;
        std::shared_ptr<talvo::kiln::a3d::AnimationRender> render;
    };

    BurnOutTakeItemByNameRenderable(talvo::kiln::Animation3dLoader& loader, const std::shared_ptr<Kiln::Image>& image,
                                    const Kiln::IntPoint& position, const std::shared_ptr<Kiln::Image>& mask,
                                    const Kiln::IntPoint& mask_position, float completion_delay);
    ~BurnOutTakeItemByNameRenderable() override;

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    const std::shared_ptr<talvo::kiln::a3d::AnimationRender>& vanish() const { return vanish_; }
    const std::list<FogPuff>& fog_puffs() const { return fog_puffs_; }
    float completion_delay() const { return completion_delay_; }
    bool completion_done() const { return completion_done_; }

    // The grid step of the fog over a mask of the size, and the jitter.
    static int fog_step(int mask_width, int mask_height);
    static int fog_jitter(int step);

private:
    std::shared_ptr<talvo::kiln::a3d::AnimationRender> vanish_;
    float completion_delay_;
    bool completion_done_ = false;
    std::list<FogPuff> fog_puffs_;
};

} // namespace talvo::kiln_game::kv_engine
