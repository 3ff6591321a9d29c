/*
 * Keeps one clock, time_, and derives each circle's position from it. update() moves the clock up
 * or down according to state_ and settles the state at either end, while position_at() takes the
 * path's displacement at a given time and turns it by an angle that depends on the circle's index.
 * The play time is asked for afresh on each call, and a null animation counts as length 0.
 */
#include "game/engine/interface/CirclesPositionController.h"

#include <cmath>

#include "studio/a3d/Animation.h"

namespace talvo::kiln_game::kv_engine {

CirclesPositionController::CirclesPositionController(std::shared_ptr<talvo::kiln::a3d::Animation> animation,
                                                     float start_angle, float angle_step)
    : animation_(std::move(animation)), start_angle_(start_angle), angle_step_(angle_step)
{
}

CirclesPositionController::~CirclesPositionController() = default;

float CirclesPositionController::play_time() const { return animation_ ? animation_->play_time() : 0.0f; }

void CirclesPositionController::update(float dt)
{
    const float total = play_time();
    if (state_ == 1) {
        // Testing both values first keeps the divisions from meeting a zero. With a play time of 2
        // and an open time of 0.5, the clock gains 4 per unit of dt, so a dt of 0.1 adds 0.4.
        if (total <= 0.0f || open_time_ <= 0.0f)
            time_ = total;
        else
            time_ += dt / (open_time_ / total);
        if (total <= time_) {
            time_ = total;
            state_ = 3;
        }
    } else if (state_ == 2) {
        if (total <= 0.0f || close_time_ <= 0.0f)
            time_ = 0.0f;
        else
            time_ -= dt / (close_time_ / total);
        if (time_ <= 0.0f) {
            time_ = 0.0f;
            state_ = 0;
        }
    }
}

float CirclesPositionController::progress() const
{
    const float total = play_time();
    return total > 0.0f ? time_ / total : 1.0f;
}

math::Point2<float> CirclesPositionController::position_at(unsigned index, float time) const
{
    if (!animation_)
        return {0.0f, 0.0f};
    const math::Point2<float> start = animation_->point_position("position", 0.0f);
    const math::Point2<float> now = animation_->point_position("position", time);
    const float dx = now.x - start.x;
    const float dy = now.y - start.y;
    const float angle = start_angle_ + angle_step_ * static_cast<float>(index);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // A plain rotation of (dx, dy) about the start: at a quarter turn an offset of (10, 0) becomes
    // (0, 10).
    return {start.x + dx * c - dy * s, start.y + dx * s + dy * c};
}

math::Point2<float> CirclesPositionController::current_position(unsigned index) const { return position_at(index, time_); }

math::Point2<float> CirclesPositionController::open_position(unsigned index) const
{
    return position_at(index, play_time());
}

} // namespace talvo::kiln_game::kv_engine
