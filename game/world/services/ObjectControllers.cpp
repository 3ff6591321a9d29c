/*
 * Changes one scene object, image or hint marker a little at each update, from values kept in the
 * controller. An object controller is bound by attach_object_controller, whose call to apply sets
 * the start values that later updates build on; the image controllers hold a weak reference
 * instead and need no such step. Fade, whirl and turn end by calling finish and then run_once, so
 * a completion callback finds its controller already finished. The wave runs on without end, and
 * the slot follower stops once the item, the inventory or the hint is gone.
 */
#include "game/world/services/ObjectControllers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>

#include "game/logic/BaseGame.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"

namespace talvo::kiln_game::kv_engine {

namespace {

float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Turns v about the origin by an angle in radians, so a caller subtracts its own centre first. (1,
// 0) turned by a quarter turn gives (0, 1).
FloatPoint rotated(const FloatPoint& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float length(float x, float y) { return std::sqrt(x * x + y * y); }

// The function is moved to a local before it runs, so the callback may destroy the controller that
// stored it, or store a new callback that is then kept. The member is set to null by hand because
// a moved-from std::function has no specified content. After this call the callers touch no
// member.
void run_once(std::function<void()>& callback)
{
    if (!callback)
        return;
    std::function<void()> taken = std::move(callback);
    callback = nullptr;
    taken();
}

} // namespace

// The order matters: apply reads the object, so it is set first. A fade with no distance or no
// time completes inside the apply call, so its callback can run before this function returns.
void attach_object_controller(ControllerManager& manager, RenderableSceneObjectTarget& object,
                              const std::shared_ptr<RenderableSceneObjectController>& controller)
{
    controller->set_object(&object);
    manager.add(controller);
    controller->apply();
}

// Fade.

RenderableSceneObjectFadeController::RenderableSceneObjectFadeController(float from_alpha, float to_alpha, float time)
    : from_(from_alpha), current_(from_alpha), to_(to_alpha), time_(time)
{
}

void RenderableSceneObjectFadeController::cancel()
{
    finish();
    on_complete_ = nullptr;
}

void RenderableSceneObjectFadeController::complete()
{
    finish();
    // The callback may hold what owns this controller: release it first.
    run_once(on_complete_);
}

// With no picture the fade still counts on; a picture that appears later gets the alpha reached by
// then at the next update.
void RenderableSceneObjectFadeController::show_current()
{
    if (!object_)
        return;
    if (const auto picture = object_->renderable())
        picture->set_alpha(current_);
}

// Both ends are held to 0..1 before they are compared, so a fade from 1.4 to 1 has nothing to do
// and completes here. Completing here when the time is zero or negative also keeps update from
// dividing by it.
void RenderableSceneObjectFadeController::apply()
{
    from_ = clamp01(from_);
    to_ = clamp01(to_);
    current_ = from_;
    show_current();
    if (to_ == from_ || time_ <= 0)
        complete();
}

void RenderableSceneObjectFadeController::update(float dt)
{
    if (finished())
        return;
    // The time is that of a full 0 to 1 fade, so a shorter distance ends sooner: with a time of 2,
    // going from 0.2 to 0.7 takes 1. Stopping exactly on the end value is what lets the equality
    // test below detect the end.
    if (to_ > from_) {
        current_ += dt / time_;
        if (current_ >= to_)
            current_ = to_;
    } else {
        current_ -= dt / time_;
        if (current_ <= to_)
            current_ = to_;
    }
    show_current();
    if (current_ == to_)
        complete();
}

// Wave.

float parse_number_or_range(const std::string& text)
{
    // A range is read as two integers and drawn anew at each call: "10;20" gives some value
    // between 10 and 20.
    if (text.find(';') != std::string::npos) {
        math::Point2<int> range;
        if (!kiln::parse_int_pair(text, range))
            return 0.0f;
        return kiln::random_between(static_cast<float>(range.x), static_cast<float>(range.y));
    }
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars skips no leading blanks, so they are passed over here. It stops at the first
    // character that is not part of the number, so "2.5 px" gives 2.5.
    while (first != last && (*first == ' ' || *first == '\t'))
        ++first;
    float value = 0.0f;
    if (std::from_chars(first, last, value).ec != std::errc())
        return 0.0f;
    return value;
}

RenderableSceneObjectWaveController::RenderableSceneObjectWaveController(std::string wave_name) : name_(std::move(wave_name))
{
}

RenderableSceneObjectWaveController::~RenderableSceneObjectWaveController() = default;

// The text must match one of the words exactly. Each call replaces the whole choice, and a text
// that matches none clears all five flags, after which the wave still runs but moves nothing.
void RenderableSceneObjectWaveController::set_axes(const std::string& text)
{
    x_ = text == "x" || text == "xy";
    y_ = text == "y" || text == "xy";
    scale_ = text == "scale";
    alpha_ = text == "alpha";
    angle_ = text == "angle";
}

// Reads the settings first and then takes the start values, because the start value of the sine
// depends on amplitude and shift. The updaters keep a plain pointer to this controller and change
// the settings through it.
void RenderableSceneObjectWaveController::apply()
{
    std::string scene_name;
    if (const auto* owned = dynamic_cast<const logic::BaseSceneObject*>(object_); owned && owned->scene())
        scene_name = owned->scene()->name();
    // Without a scene the holder has no node and every read gives its default.
    const std::string path = scene_name.empty() ? std::string() : "root/scenes/" + scene_name + "/waves/" + name_;
    holder_ = std::make_shared<kiln::KilnPropertyHolder>(path, scene_name);
    using TextUpdater = properties::PropertyValueUpdater<const std::string&>;
    holder_->get_string("amplitude", "0",
                        std::make_shared<TextUpdater>([this](const std::string& text) { set_amplitude(text); }));
    holder_->get_string("shift", "0", std::make_shared<TextUpdater>([this](const std::string& text) { set_shift(text); }));
    holder_->get_string("avail_on", "", std::make_shared<TextUpdater>([this](const std::string& text) { set_axes(text); }));
    speed_k_ = holder_->get_float("speed_k", 1.0f, properties::make_float_value_updater(&speed_k_));
    if (kiln::PropertyValueSelecterRegistry* registry = kiln::PropertyValueSelecterRegistry::instance())
        registry->set(holder_->id(), "avail_on",
                      properties::make_strings_selecter("x; y; xy; scale; alpha; angle", false, false, false));
    // The starting sine value counts as already applied. With amplitude 10 and a shift of a
    // quarter wave it is 10, and without this the object would jump by 10 at the first update.
    t_ = 0.0f;
    last_ = amplitude_ * std::sin(shift_);
    if (object_) {
        alpha_sum_ = object_->alpha();
        scale_sum_ = object_->scale();
        angle_sum_ = object_->angle();
    }
}

// Passes on only the change since the last update, so the wave sways around wherever the object is
// instead of fixing it to a place.
void RenderableSceneObjectWaveController::update(float dt)
{
    t_ += speed_k_ * dt;
    const float value = amplitude_ * std::sin(t_ + shift_);
    apply(value - last_);
    last_ = value;
}

// Position is read back from the object each time, so moves made by others are kept. Scale, alpha
// and angle run from sums taken when the controller was applied, so a change made to them by
// others is overwritten at the next step.
void RenderableSceneObjectWaveController::apply(float d)
{
    if (!object_)
        return;
    RenderableSceneObjectTarget& object = *object_;
    if (x_ || y_) {
        FloatPoint position = object.position();
        if (x_)
            position.x += d;
        if (y_)
            position.y += d;
        object.set_position(position);
    }
    if (scale_) {
        scale_sum_ += d;
        object.set_scale(std::max(scale_sum_, 0.0f));
        // Grows and shrinks about the rotation centre.
        const FloatPoint centre = object.rotation_centre();
        FloatPoint position = object.position();
        // A point at distance c from the object's origin moves by d * c when the scale grows by d,
        // so the object is shifted back by that much. With the centre at (50, 20) and d = 0.1 it
        // moves by (-5, -2).
        position.x -= d * centre.x;
        position.y -= d * centre.y;
        object.set_position(position);
    }
    if (alpha_) {
        // The sum is left unclamped and only the value shown is held to 0..1. Starting at 0.9 with
        // a swing of 0.3 the sum reaches 1.2 while 1 is shown, and the way back returns to 0.9
        // without drift.
        alpha_sum_ += d;
        object.set_alpha(clamp01(alpha_sum_));
    }
    if (angle_) {
        // The wave's amplitude is in degrees here, while the object's angle is in radians.
        angle_sum_ += d / 180.0f * std::numbers::pi_v<float>;
        const FloatPoint centre = object.rotation_centre();
        object.set_angle(angle_sum_, centre.x, centre.y);
    }
}

// Whirl.

WhirlMoveImageRenderableController::WhirlMoveImageRenderableController(std::weak_ptr<ImageRenderable> renderable,
                                                                       const Kiln::IntPoint& target_position,
                                                                       const IntSize& target_size, unsigned turns,
                                                                       float time)
    : renderable_(std::move(renderable)), target_position_(target_position), target_size_(target_size), turns_(turns),
      time_(time), remaining_(time)
{
}

void WhirlMoveImageRenderableController::complete()
{
    finish();
    run_once(on_complete_);
}

// Runs at the first update, not on construction, so the flight starts from where the image is by
// then. Corners 0 to 1 give the top length and 1 to 2 the side length, which holds for an image
// already turned.
void WhirlMoveImageRenderableController::begin(ImageRenderable& image)
{
    started_ = true;
    image.make_quad();
    PointF quad[4];
    image.quad(quad);
    for (int i = 0; i < 4; ++i)
        corners_[i] = {quad[i].x, quad[i].y};
    const PointF crossing = image.center();
    start_centre_ = {crossing.x, crossing.y};
    target_centre_ = {static_cast<float>(target_position_.x + target_size_.width / 2),
                      static_cast<float>(target_position_.y + target_size_.height / 2)};
    const float top = length(corners_[1].x - corners_[0].x, corners_[1].y - corners_[0].y);
    const float side = length(corners_[2].x - corners_[1].x, corners_[2].y - corners_[1].y);
    // A side of no length sets no limit.
    ratio_ = 1.0f;
    // The smaller ratio makes both sides fit: a 200 by 100 image going into 50 by 50 gets
    // min(0.25, 0.5) = 0.25 and ends as 50 by 25.
    if (top > 0 && side > 0)
        ratio_ = std::min(target_size_.width / top, target_size_.height / side);
    else if (top > 0)
        ratio_ = target_size_.width / top;
    else if (side > 0)
        ratio_ = target_size_.height / side;
}

void WhirlMoveImageRenderableController::update(float dt)
{
    if (finished())
        return;
    const std::shared_ptr<ImageRenderable> image = renderable_.lock();
    // A lost image still completes the controller, so whoever waits for the callback is not left
    // waiting.
    if (!image || image->is_removed()) {
        complete();
        return;
    }
    if (!started_)
        begin(*image);
    remaining_ = std::max(remaining_ - dt, 0.0f);
    const float p = time_ > 0 ? 1.0f - remaining_ / time_ : 1.0f;
    const float angle = static_cast<float>(turns_) * 2.0f * std::numbers::pi_v<float> * p;
    const FloatPoint centre{start_centre_.x + p * (target_centre_.x - start_centre_.x),
                            start_centre_.y + p * (target_centre_.y - start_centre_.y)};
    // Goes from 1 at the start to ratio_ at the end; with a ratio of 0.5, halfway gives 0.75.
    const float k = ratio_ + (1.0f - ratio_) * (1.0f - p);
    PointF quad[4];
    for (int i = 0; i < 4; ++i) {
        // Each frame is computed from the corners stored at the start, never from the previous
        // frame, so rounding errors do not build up.
        const FloatPoint turned = rotated({corners_[i].x - start_centre_.x, corners_[i].y - start_centre_.y}, angle);
        quad[i] = {centre.x + k * turned.x, centre.y + k * turned.y};
    }
    image->set_quad(quad);
    if (remaining_ == 0)
        complete();
}

// Turn of an image.

RotateImageController::RotateImageController(std::weak_ptr<ImageRenderable> renderable, float angle_change, float time)
    : renderable_(std::move(renderable)), change_(angle_change), time_(time), remaining_(time), start_angle_(0.0f)
{
    if (const auto image = renderable_.lock())
        start_angle_ = image->angle();
}

void RotateImageController::complete()
{
    finish();
    run_once(on_complete_);
}

void RotateImageController::update(float dt)
{
    if (finished())
        return;
    remaining_ -= dt;
    const std::shared_ptr<ImageRenderable> image = renderable_.lock();
    if (!image) {
        complete();
        return;
    }
    // The end angle is set directly, so it does not depend on frame lengths. This branch also
    // takes a time of zero, which keeps it from reaching the division below.
    if (remaining_ <= 0) {
        image->set_angle(start_angle_ + change_);
        complete();
        return;
    }
    image->set_angle(start_angle_ + (1.0f - remaining_ / time_) * change_);
}

// Slot follower.

InventorySlotUpdatePositionController::InventorySlotUpdatePositionController(std::weak_ptr<BaseHintRenderableFace> hint,
                                                                             std::weak_ptr<InventorySlotsFace> inventory,
                                                                             std::string item_name)
    : hint_(std::move(hint)), inventory_(std::move(inventory)), item_name_(std::move(item_name))
{
}

void InventorySlotUpdatePositionController::follow()
{
    const std::shared_ptr<InventorySlotsFace> inventory = inventory_.lock();
    const std::shared_ptr<BaseHintRenderableFace> hint = hint_.lock();
    if (!inventory || !hint) {
        finish();
        return;
    }
    const std::int32_t index = inventory->find_item_index(item_name_);
    // The item has left the slots or lies outside their count, so there is nothing to point at and
    // the hint ends with the controller.
    if (index < 0 || index >= inventory->slots_count()) {
        hint->finish();
        finish();
        return;
    }
    const std::shared_ptr<InventoryControlSlotsFace> control = inventory->control();
    // Without a panel the controller stays alive and tries again at the next update.
    if (!control)
        return;
    const Kiln::IntPoint at = control->absolute_position();
    const Kiln::IntPoint slot = control->slot_position(index);
    const IntSize size = control->slot_size(index);
    const math::Point2<std::int32_t> wide = kiln::wide_screen_offset();
    // The centre of the slot on the screen: a panel at 100, a slot at 60 inside it, a width of 40
    // and no wide-screen offset give x = 180.
    const Kiln::IntPoint point{at.x + slot.x + size.width / 2 + wide.x, at.y + slot.y + size.height / 2 + wide.y};
    if (auto* star = dynamic_cast<Ambrith3HintRenderableFace*>(hint.get()))
        star->set_target({static_cast<float>(point.x), static_cast<float>(point.y)});
    else
        hint->set_position(point);
}

} // namespace talvo::kiln_game::kv_engine
