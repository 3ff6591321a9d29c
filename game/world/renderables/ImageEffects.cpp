/*
 * Animates pictures and 3-D animations over time and makes white silhouettes. In each renderable,
 * update advances a clock or a progress value and the following draw shows the result. Those that
 * end do so by calling remove(), and the two image effects run their completion callback, if set,
 * just before it. The silhouette helper stands apart from the layers and works directly on pixel
 * memory.
 */
#include "game/world/renderables/ImageEffects.h"

#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Utils.h"

namespace talvo::kiln_game {

void Animation3DRenderable::update(float dt)
{
    render_.update(dt);
    // Finished means time has reached play_time, so equality counts and a play_time of 0 ends at
    // once.
    if (remove_when_finished_ && !(render_.play_time() > render_.time()))
        remove();
}

void Animation3DRenderable::draw(Kiln::Graphics& graphics) { render_.render(graphics); }

void Animation3DRenderable::set_animation(std::shared_ptr<kiln::a3d::Animation> animation)
{
    render_.set_animation(std::move(animation));
    // Rewinds after the swap, so the new animation does not continue from the old one's time.
    render_.set_time(0.0f);
}

void Animation3DRenderable::set_position(const PointI& position)
{
    render_.set_position({static_cast<float>(position.x), static_cast<float>(position.y)});
}

} // namespace talvo::kiln_game

namespace talvo::kiln_game::kv_engine {

namespace {

float clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

float length(float x, float y) { return std::sqrt(x * x + y * y); }

} // namespace

AlphaFaderImageRenderable::AlphaFaderImageRenderable(std::shared_ptr<Kiln::Image> image, int deep_level, float start_alpha,
                                                     float end_alpha, float time, bool remove_at_end)
    : ImageRenderable(std::move(image), deep_level), start_(clamp01(start_alpha)), end_(clamp01(end_alpha)), total_(time),
      remaining_(time), remove_at_end_(remove_at_end)
{
}

void AlphaFaderImageRenderable::update(float dt)
{
    remaining_ -= dt;
    if (remaining_ > 0.0f) {
        // Linear in elapsed time: from 0.2 to 1.0 over 2 seconds, after 0.5 seconds this is 0.2 +
        // 0.25 * 0.8 = 0.4. A total of 0 never gets here with a non-negative dt, so it is not
        // divided by.
        set_alpha(start_ + (1.0f - remaining_ / total_) * (end_ - start_));
        return;
    }
    set_alpha(end_);
    // A fader that stays keeps its end opacity and does not run the callback. The is_removed test
    // stops a second run after removal.
    if (!remove_at_end_ || is_removed())
        return;
    if (on_complete)
        on_complete();
    remove();
}

ComeUpFromPointImageRenderable::ComeUpFromPointImageRenderable(std::shared_ptr<Kiln::Image> image, const PointI& start,
                                                               const PointI& target, float speed)
    : image_(std::move(image)), start_(start), target_(target), current_(start), speed_(speed)
{
}

void ComeUpFromPointImageRenderable::update(float dt)
{
    if (is_removed())
        return;
    const float dx = static_cast<float>(target_.x - start_.x);
    const float dy = static_cast<float>(target_.y - start_.y);
    const float total = length(dx, dy);
    if (total > 0.0f) {
        // Distance already covered, recovered from the current pixel. From (0, 0) to (100, 0) at
        // speed 200, a step of 0.1 seconds travels 20, so progress is 0.2 and the picture stands
        // at (20, 0).
        const float done =
            total - length(static_cast<float>(target_.x - current_.x), static_cast<float>(target_.y - current_.y));
        // The cap prevents overshoot and makes progress exactly 1 on arrival, which the completion
        // test below relies on.
        const float travelled = std::min(total, speed_ * dt + done);
        progress_ = travelled / total;
        current_ = {start_.x + round_half_away(progress_ * dx), start_.y + round_half_away(progress_ * dy)};
        // Changed after the move, so acceleration first shows in the next step.
        speed_ += acceleration_ * dt;
    } else {
        // Nowhere to travel: arrived at once.
        progress_ = 1.0f;
        current_ = target_;
    }
    if (progress_ >= 1.0f) {
        if (on_complete_)
            on_complete_();
        remove();
    }
}

void ComeUpFromPointImageRenderable::draw(Kiln::Graphics& graphics)
{
    if (!image_)
        return;
    // Size follows progress, rounded to the nearest pixel: 64 wide at 0.2 gives 13. The current
    // point is the top-left corner, and a size of zero draws nothing.
    const int width = static_cast<int>(static_cast<float>(image_->GetWidth()) * progress_ + 0.5f);
    const int height = static_cast<int>(static_cast<float>(image_->GetHeight()) * progress_ + 0.5f);
    if (width <= 0 || height <= 0)
        return;
    kiln::draw_image_stretched(image_.get(), &graphics, current_.x, current_.y, width, height);
}

std::shared_ptr<Kiln::MemoryImage> make_silhouette_image(Kiln::Image* image, int width, int height)
{
    auto result = std::make_shared<Kiln::MemoryImage>();
    result->Create(std::max(width, 0), std::max(height, 0));
    result->ClearBits();
    if (image && image->GetWidth() > 0 && image->GetHeight() > 0 && width > 0 && height > 0) {
        math::Dimensions2<int> size{image->GetWidth(), image->GetHeight()};
        math::Point2<int> offset;
        // Turns size and offset into the fitted rectangle: a 200 x 100 image in a 100 x 100 box
        // becomes 100 x 50 at (0, 25).
        kiln::fit_size_centered({width, height}, size, offset);
        {
            Kiln::ImageGraphics graphics(result.get());
            kiln::draw_image_stretched(image, &graphics, offset.x, offset.y, size.width, size.height);
        }
        std::uint32_t* bits = result->GetBits();
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        // Sets the three low bytes and keeps the top one, the alpha: 0x80123456 becomes
        // 0x80FFFFFF. Clear pixels turn white too but stay fully transparent.
        for (std::size_t i = 0; i < count; ++i)
            bits[i] |= 0x00FFFFFFu;
        // The pixels were written directly, so the image has to be told that they changed.
        result->MarkBitsChanged();
    }
    return result;
}

} // namespace talvo::kiln_game::kv_engine
