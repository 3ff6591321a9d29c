/*
 * Runs the timed effects between two scenes. Each update moves an effect's clock, and the base
 * class's draw paints the frame and only then reports the end, so the handler never runs before a
 * finished frame was drawn. Effects that uncover the next scene ask the pending function in both
 * update and draw, and hold back the part that would show the scene too early. They also cut the
 * last faint steps of their fade.
 */
#include "game/world/renderables/SceneChangeRenderables.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/logic/BaseGame.h"
#include "platform/win/win_time.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Utils.h"

namespace talvo::kiln_game::kv_engine {

namespace {

constexpr std::uint32_t pending_frame_wait_ms = 15;

// The clamp keeps a fraction that overshoots inside 0 to 255; 0.5 gives 127.5 and rounds to 128.
int fade_alpha_byte(float fraction) { return static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 255.0f)); }

// Puts the caller's colour back, since later drawing uses the same graphics.
void fill_black(Kiln::Graphics& graphics, int x, int y, int width, int height, int alpha)
{
    const Kiln::Color saved = graphics.GetColor();
    graphics.SetColor(Kiln::Color(0, 0, 0, alpha));
    graphics.FillRect(x, y, width, height);
    graphics.SetColor(saved);
}

void fill_screen(Kiln::Graphics& graphics, int alpha)
{
    const PointI size = change_effect_screen_size();
    fill_black(graphics, 0, 0, size.x, size.y, alpha);
}

// An empty function counts as not pending; calling it would throw.
bool is_pending(const ChangePending& pending) { return pending && pending(); }

// The most of a fade towards the next scene that is left out: a fade ends
// at the update after which it would be drawn at this alpha byte or less.
// Drawn at 17 or more, it keeps each colour it moves by 23 levels or more
// (the rooms' walls from their neighbours' pictures or from black) two
// levels or more from its end, so no frame before the end looks like the
// room within a level; one drawn at 2 to 16 would, in dark colours and
// between rooms of near colours. What is left out is no more than a
// frame's step of a quarter-second fade at 60 frames a second.
constexpr int fade_end_alpha = 16;

bool ends_the_fade(int alpha) { return alpha <= fade_end_alpha; }

} // namespace

PointI change_effect_screen_size()
{
    if (const Kiln::KilnAppBase* app = Kiln::GetKilnApp())
        return {app->GetWidth(), app->GetHeight()};
    return {800, 600};
}

std::shared_ptr<BaseRenderable> BaseChangeSceneRenderable::renderable() const
{
    // The object must already be owned by a shared_ptr, or shared_from_this has nothing to share.
    // From a const method it yields a pointer to const, hence the cast.
    return std::const_pointer_cast<BaseChangeSceneRenderable>(shared_from_this());
}

void BaseChangeSceneRenderable::draw(Kiln::Graphics& graphics)
{
    draw_effect(graphics);
    // The member is emptied before the call, so a handler may set another one or cause a draw
    // without being run again itself.
    if (seen_end_ && is_finished())
        std::exchange(seen_end_, nullptr)();
}

FadeOutCurrentSceneRenderable::FadeOutCurrentSceneRenderable(float time) : total_(time), remaining_(time) {}

void FadeOutCurrentSceneRenderable::update(float dt)
{
    if (is_finished())
        return;
    remaining_ = std::max(0.0f, remaining_ - dt);
}

void FadeOutCurrentSceneRenderable::draw_effect(Kiln::Graphics& graphics)
{
    // A time of zero or less is finished from the start and is drawn fully black, the end state of
    // this fade. With 0.5 s left of 2 s the alpha is 0.75 * 255, so 191.
    fill_screen(graphics, total_ > 0.0f ? fade_alpha_byte(1.0f - remaining_ / total_) : 255);
}

FadeInCurrentSceneRenderable::FadeInCurrentSceneRenderable(float time) : total_(time), remaining_(std::max(0.0f, time)) {}

void FadeInCurrentSceneRenderable::update(float dt)
{
    // Updates with no frame between them lose their dt, so a burst of updates cannot skip a part
    // of the fade that was never shown.
    if (!drawn_ || is_finished())
        return;
    remaining_ = std::max(0.0f, remaining_ - dt);
    // The division holds because an unfinished fade has a positive total. Byte 16 is reached just
    // below a fraction of 0.065, so a fade of 0.25 s ends with about 0.016 s left.
    if (ends_the_fade(fade_alpha_byte(remaining_ / total_)))
        remaining_ = 0.0f;
    drawn_ = false;
}

void FadeInCurrentSceneRenderable::draw_effect(Kiln::Graphics& graphics)
{
    fill_screen(graphics, total_ > 0.0f ? fade_alpha_byte(remaining_ / total_) : 0);
    drawn_ = true;
}

// Without a black time the total is 1 and the rest 0, so the veil's division stays valid and gives
// alpha 0.
ShowSceneRenderable::ShowSceneRenderable(std::shared_ptr<Kiln::Image> picture, ChangePending pending, float picture_time,
                                         float black_time)
    : pending_(std::move(pending)), picture_(std::move(picture), 0, 1.0f, 0.0f, picture_time, true),
      picture_time_(picture_time), black_total_(black_time > 0.0f ? black_time : 1.0f),
      black_remaining_(black_time > 0.0f ? black_time : 0.0f)
{
}

void ShowSceneRenderable::update(float dt)
{
    if (is_finished())
        return;
    // The veil thins out only once the next scene is ready; until then its time stands still.
    if (!is_pending(pending_) && black_remaining_ > 0.0f) {
        black_remaining_ = std::max(0.0f, black_remaining_ - dt);
        if (ends_the_fade(fade_alpha_byte(black_remaining_ / black_total_)))
            black_remaining_ = 0.0f;
    }
    // The picture fades whether or not the scene is ready, so during a long preparation it ends in
    // plain black.
    picture_.update(dt);
    // The rest of its time at once: the fader ends and removes itself.
    if (!picture_.is_removed() && ends_the_fade(alpha_byte(picture_.alpha())))
        picture_.update(std::max(picture_time_, 0.0f));
}

void ShowSceneRenderable::draw_effect(Kiln::Graphics& graphics)
{
    // Asked once per frame, so the veil and the wait agree even if the answer changes during the
    // draw.
    const bool pending = is_pending(pending_);
    const PointI at = picture_.position();
    const int width = picture_.image() ? picture_.image()->GetWidth() : 0;
    const int height = picture_.image() ? picture_.image()->GetHeight() : 0;
    // The veil covers the picture's rectangle and moves with it; without an image it is 0 by 0.
    fill_black(graphics, at.x, at.y, width, height, pending ? 255 : fade_alpha_byte(black_remaining_ / black_total_));
    picture_.draw_if_visible(graphics);
    if (pending)
        platform::sleep_ms(pending_frame_wait_ms);
}

bool ShowSceneRenderable::is_finished() const { return picture_.is_removed() && black_remaining_ <= 0.0f; }

ShowSceneZoomInRenderable::ShowSceneZoomInRenderable(ChangePending pending, std::shared_ptr<Kiln::Image> picture,
                                                     std::shared_ptr<Kiln::Image> overlay, const PointI& point,
                                                     unsigned width, float duration, float fade_time)
    : pending_(std::move(pending)), picture_(std::move(picture)), overlay_(std::move(overlay)), width_(width),
      duration_(duration), fade_time_(fade_time)
{
    // Turns the clicked screen point into picture coordinates and shifts it until the zoom
    // rectangle, which has the screen's proportions, lies inside the screen's size. On 800 x 600
    // with width 200 the rectangle is 150 high, and a click at (750, 20) with no offset becomes
    // (700, 75).
    const math::Point2<std::int32_t> offset = talvo::kiln::wide_screen_offset();
    const PointI screen = change_effect_screen_size();
    const float w = static_cast<float>(screen.x);
    const float h = static_cast<float>(screen.y);
    const float a = static_cast<float>(width);
    const int half_a = static_cast<int>(width / 2);
    const int b = static_cast<int>(std::lround(a / w * h));
    const int half_b = b / 2;
    float x = static_cast<float>(point.x - offset.x);
    float y = static_cast<float>(point.y - offset.y);
    if (w < x + half_a)
        x = w - a * 0.5f;
    if (h < y + half_b)
        y = h - static_cast<float>(b) * 0.5f;
    // Tested after the right and bottom edges, so a rectangle larger than the screen ends up
    // aligned left and top.
    if (x - half_a < 0)
        x = a * 0.5f;
    if (y - half_b < 0)
        y = static_cast<float>(b) * 0.5f;
    zoom_point_ = {x, y};
}

void ShowSceneZoomInRenderable::update(float dt)
{
    if (is_finished())
        return;
    elapsed_ += dt;
    // Holds the flight at the start of its fade: with duration 2 and fade 0.5 it waits at 1.5,
    // still opaque.
    if (elapsed_ > duration_ - fade_time_ && is_pending(pending_))
        elapsed_ = duration_ - fade_time_;
    if (elapsed_ > duration_)
        elapsed_ = duration_;
    if (!is_pending(pending_) && ends_the_fade(talvo::kiln::opacity_byte(opacity())))
        elapsed_ = duration_;
}

// The pending test is needed when the fade time is 0, as the flight is then held at the duration
// itself.
bool ShowSceneZoomInRenderable::is_finished() const { return elapsed_ >= duration_ && !is_pending(pending_); }

float ShowSceneZoomInRenderable::opacity() const
{
    const float fade_start = duration_ - fade_time_;
    if (elapsed_ > fade_start && !is_pending(pending_) && fade_time_ > 0.0f)
        return 1.0f - (elapsed_ - fade_start) / fade_time_;
    return 1.0f;
}

void ShowSceneZoomInRenderable::draw_effect(Kiln::Graphics& graphics)
{
    const bool pending = is_pending(pending_);
    const math::Point2<std::int32_t> offset = talvo::kiln::wide_screen_offset();
    // The width and the duration are divisors below.
    if (picture_ && width_ > 0 && duration_ > 0.0f) {
        const PointI screen = change_effect_screen_size();
        const float w = static_cast<float>(picture_->GetWidth());
        const float h = static_cast<float>(picture_->GetHeight());
        // z is the final magnification, 800 / 200 = 4, and s grows evenly from 1 to z: 2.5
        // halfway.
        const float z = w / static_cast<float>(width_);
        const float t = elapsed_ / duration_;
        const float s = t * (z - 1.0f) + 1.0f;
        const PointF c{static_cast<float>(screen.x) / 2.0f, static_cast<float>(screen.y) / 2.0f};
        // Brings the zoom point to the screen's centre at t = 1. With centre 400, point 700, z 4
        // and no offset, move.x is 400 - 1200 = -800, and the point lands at 300 * 4 - 800 = 400.
        const PointF move{c.x + t * z * (c.x - zoom_point_.x) + static_cast<float>(offset.x),
                          c.y + t * z * (c.y - zoom_point_.y) + static_cast<float>(offset.y)};
        const auto corner = [&](float x, float y) { return PointF{(x - c.x) * s + move.x, (y - c.y) * s + move.y}; };
        talvo::kiln::draw_image_quad_alpha(picture_.get(), &graphics, corner(0, 0), corner(w, 0), corner(w, h), corner(0, h),
                                           opacity(), 0);
    }
    // The overlay is neither scaled nor faded, so it stays in place while the picture flies.
    if (overlay_)
        talvo::kiln::draw_image(overlay_.get(), &graphics, offset.x, offset.y);
    if (pending)
        platform::sleep_ms(pending_frame_wait_ms);
}

} // namespace talvo::kiln_game::kv_engine
