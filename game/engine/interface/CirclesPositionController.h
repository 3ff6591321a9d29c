#pragma once
// The motion of the ring of circles: the 3-D animation "position" object's
// path, played forward to open the ring and backward to close it, in the
// open and close times whatever the animation's length. Circle i follows
// the path turned by start angle + i x angle step about the path's start.
// States: 0 closed, 1 opening, 2 closing, 3 open. The circles control owns
// it and updates it every frame; it never finishes by itself.
//
// Main thread only.

#include <memory>

#include "studio/kiln_game/Controllers.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln::a3d {
class Animation;
}

namespace talvo::kiln_game::kv_engine {

class CirclesPositionController : public BaseController {
public:
    CirclesPositionController(std::shared_ptr<talvo::kiln::a3d::Animation> animation, float start_angle, float angle_step);
    ~CirclesPositionController() override;

    // Neither touches the time: a reversal runs back from the point reached.
    void start_opening() { state_ = 1; }
    void start_closing() { state_ = 2; }

    // Opening and closing run at play time / open (close) time per second,
    // and stop exactly at the ends. An animation without length (or a time
    // of 0 or less) reaches its end in the next update.
    void update(float dt) override;

    void set_start_angle(float angle) { start_angle_ = angle; }
    void set_angle_step(float step) { angle_step_ = step; }
    void set_open_time(float seconds) { open_time_ = seconds; }
    void set_close_time(float seconds) { close_time_ = seconds; }
    int state() const noexcept { return state_; }
    float time() const noexcept { return time_; }

    // time / play time; 1 for an animation without length.
    float progress() const;
    // Circle i now, and in the open ring.
    math::Point2<float> current_position(unsigned index) const;
    math::Point2<float> open_position(unsigned index) const;

private:
    float play_time() const;
    math::Point2<float> position_at(unsigned index, float time) const;

    int state_ = 0;
    std::shared_ptr<talvo::kiln::a3d::Animation> animation_;
    float start_angle_;
    float angle_step_;
    float open_time_ = 1.0f;
    float close_time_ = 1.0f;
    float time_ = 0.0f;
};

} // namespace talvo::kiln_game::kv_engine
