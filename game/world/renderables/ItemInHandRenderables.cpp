/*
 * Draws the item held at the cursor, the flights of a dropped item or a released object back to
 * its place, and the shrinking target hint. State moves in update() and is painted in draw(),
 * through an ImageRenderable or, for a held item with an animation, an AnimationRender. The held
 * item loads its visuals on first use, through virtual calls that the global variant redirects to
 * the game's resources. Both flights hand their picture to a whirl controller on the first
 * update(); its completion sets done_, and draw() then removes the renderable.
 */
#include "game/world/renderables/ItemInHandRenderables.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/InventoryChapters.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/inventory/InventoryControl.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "game/world/services/ObjectControllers.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln_game/ImageHelpers.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Rounds a half upward, so -2.5 gives -2 where round_half_away gives -3.
int round_half_up(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

} // namespace

InventoryItemInHandRenderable::InventoryItemInHandRenderable(std::weak_ptr<InventoryItemGameObject> item,
                                                             const KelvaneSceneInputHandler* handler, bool contour_enabled)
    : item_(std::move(item)), handler_(handler), contour_enabled_(contour_enabled),
      drawer_(std::make_shared<ImageRenderable>(nullptr, 0))
{
}

InventoryItemInHandRenderable::~InventoryItemInHandRenderable() = default;

// Restarts the timer at full length, also in the middle of a running pulse. The duration is set
// along with the time left because update() divides by it.
void InventoryItemInHandRenderable::pulse()
{
    pulse_duration_ = pulse_time_left_ = 0.2f;
    scale_ = pulse_end_scale_ = 1.0f;
    pulse_start_scale_ = 0.5f;
}

// Null when the item is gone or has no game. The locked pointer keeps the item alive while its
// game is in use.
std::shared_ptr<Kiln::Image> InventoryItemInHandRenderable::load_image(const std::string& name) const
{
    const std::shared_ptr<InventoryItemGameObject> item = item_.lock();
    const logic::BaseGame* game = item ? item->game() : nullptr;
    return game ? inventory_resources().scene_image(*game, name) : nullptr;
}

std::shared_ptr<kiln::a3d::Animation> InventoryItemInHandRenderable::load_animation(const std::string& name) const
{
    const std::shared_ptr<InventoryItemGameObject> item = item_.lock();
    const logic::BaseGame* game = item ? item->game() : nullptr;
    return game ? inventory_resources().scene_animation(*game, name) : nullptr;
}

// An item that lives across scenes is drawn from the game's resources, not
// from a scene's.
std::shared_ptr<Kiln::Image> GlobalInventoryItemInHandRenderable::load_image(const std::string& name) const
{
    const std::shared_ptr<InventoryItemGameObject> entry = item();
    const logic::BaseGame* game = entry ? entry->game() : nullptr;
    return game ? inventory_resources().game_image(*game, name) : nullptr;
}

std::shared_ptr<kiln::a3d::Animation> GlobalInventoryItemInHandRenderable::load_animation(const std::string& name) const
{
    const std::shared_ptr<InventoryItemGameObject> entry = item();
    const logic::BaseGame* game = entry ? entry->game() : nullptr;
    return game ? inventory_resources().game_animation(*game, name) : nullptr;
}

std::string GlobalInventoryItemInHandRenderable::resource_name(const std::string& name) const
{
    return global_inventory_item_image_id(name);
}

void InventoryItemInHandRenderable::load_visuals()
{
    picture_.reset();
    animation_.reset();
    // Set before any lookup, so an item without visuals is not searched for again on every frame.
    loaded_ = true;
    const std::shared_ptr<InventoryItemGameObject> item = item_.lock();
    if (!item)
        return;
    const std::string name = item->name();
    // From the most specific name to the plainest: item key in state open tries
    // inventory/key_open_in_hand, inventory/key_in_hand, then inventory/key. The state is read
    // just at loading, so a later change of state does not alter the visual.
    const std::string candidates[] = {"inventory/" + name + "_" + item->state() + "_in_hand",
                                      "inventory/" + name + "_in_hand", "inventory/" + name};
    // An animation of any of the names is preferred over every picture.
    for (const std::string& candidate : candidates)
        if (std::shared_ptr<kiln::a3d::Animation> found = load_animation(resource_name(candidate))) {
            animation_ = std::make_shared<kiln::a3d::AnimationRender>();
            animation_->set_animation(std::move(found));
            return;
        }
    for (const std::string& candidate : candidates)
        if ((picture_ = load_image(resource_name(candidate))))
            return;
}

std::shared_ptr<Kiln::Image> InventoryItemInHandRenderable::in_hand_image()
{
    if (!picture_ && !animation_ && !loaded_)
        load_visuals();
    if (picture_ || !animation_)
        return picture_;
    // The box can start at any offset, so the animation is shifted until the box's top-left corner
    // falls on pixel (0, 0) of the frame. A box from -12.4 to 20.3 has left -12 and width 33, and
    // the position moves by +12.
    const kiln::a3d::FloatRect box = animation_->out_box();
    const int left = round_half_away(box.min_x);
    const int top = round_half_away(box.min_y);
    auto frame = std::make_shared<Kiln::MemoryImage>();
    frame->Create(std::max(round_half_away(box.max_x - box.min_x), 0), std::max(round_half_away(box.max_y - box.min_y), 0));
    frame->ClearBits();
    const kiln::a3d::Point2f at = animation_->position();
    animation_->set_position({at.x - static_cast<float>(left), at.y - static_cast<float>(top)});
    {
        Kiln::ImageGraphics graphics(frame.get());
        animation_->render(graphics);
    }
    // The same animation is drawn at the cursor, so its position is put back after the snapshot.
    animation_->set_position(at);
    return frame;
}

void InventoryItemInHandRenderable::build_contour()
{
    const ContourStyle style = read_contour_style("item_in_hand");
    IntPoint offset{0, 0};
    // The minimum alpha is held to the byte range before the cast, since 300 would otherwise wrap
    // to 44.
    contour_picture_ = make_outline_image(picture_.get(), style.color, style.kind,
                                          static_cast<std::uint8_t>(std::clamp(style.min_alpha, 0, 255)), style.depth,
                                          style.colorize_min_alpha, &offset);
}

void InventoryItemInHandRenderable::update(float dt)
{
    if (pulse_time_left_ > 0.0f) {
        pulse_time_left_ = std::max(pulse_time_left_ - dt, 0.0f);
        const float c = 1.0f - pulse_time_left_ / pulse_duration_;
        // The factor 1 - c falls from 1 to 0, so the scale runs from the end value toward the
        // start value: with 0.1 s left of 0.2, c is 0.5 and the scale 0.75. At c = 1 it jumps back
        // to full size.
        scale_ = c == 1.0f ? 1.0f : pulse_start_scale_ + (pulse_end_scale_ - pulse_start_scale_) * (1.0f - c);
    }
    // At 5 per second a full fade takes 0.2 s, and it turns round from the current value when the
    // target is left halfway.
    if (contour_enabled_)
        contour_alpha_ = std::clamp(contour_alpha_ + (over_target_ ? 5.0f : -5.0f) * dt, 0.0f, 1.0f);
    if (animation_)
        animation_->update(dt);
}

void InventoryItemInHandRenderable::draw(Kiln::Graphics& graphics)
{
    if (!picture_ && !animation_ && !loaded_)
        load_visuals();
    const math::Point2<int> p = handler_ ? math::Point2<int>{handler_->x(), handler_->y()} : math::Point2<int>{};
    if (!picture_ && animation_) {
        animation_->set_position({static_cast<float>(p.x), static_cast<float>(p.y)});
        animation_->render(graphics);
        return;
    }
    // With neither picture nor animation, a red 50 by 50 square centred on the cursor stands in.
    // The graphics' colour is put back for whatever draws next.
    if (!picture_) {
        const Kiln::Color previous = graphics.GetColor();
        graphics.SetColor(Kiln::Color(255, 0, 0));
        graphics.FillRect(p.x - 25, p.y - 25, 50, 50);
        graphics.SetColor(previous);
        return;
    }
    // Centring uses the scaled size, so a pulsing picture shrinks about the cursor: 101 pixels at
    // scale 0.75 are 75.75, rounded to 76, and the left edge lies 38 to the left. Picture and
    // contour share one drawer_, so image, scale and alpha are set again before each draw.
    const auto draw_centred = [&](const std::shared_ptr<Kiln::Image>& image, float alpha) {
        const int width = round_half_up(static_cast<float>(image->GetWidth()) * scale_);
        const int height = round_half_up(static_cast<float>(image->GetHeight()) * scale_);
        drawer_->set_image(image);
        drawer_->set_scale(scale_);
        drawer_->set_alpha(alpha);
        drawer_->set_position(PointI{p.x - width / 2, p.y - height / 2});
        drawer_->draw(graphics);
    };
    draw_centred(picture_, 1.0f);
    // The alpha test keeps the contour on screen while it fades out after the item has left the
    // target. It is built on first need and drawn over the picture.
    if (contour_enabled_ && (over_target_ || contour_alpha_ > 0.0f)) {
        if (!contour_picture_)
            build_contour();
        if (contour_picture_)
            draw_centred(contour_picture_, contour_alpha_);
    }
}

InventoryItemFlyBackRenderable::InventoryItemFlyBackRenderable(std::shared_ptr<Kiln::Image> image,
                                                               const math::Point2<int>& start,
                                                               std::weak_ptr<InventoryGameObject> inventory,
                                                               std::string item_name)
    : inventory_(std::move(inventory)), item_name_(std::move(item_name)),
      picture_(std::make_shared<ImageRenderable>(std::move(image), 0))
{
    picture_->set_position(PointI{start.x, start.y});
    const std::shared_ptr<InventoryGameObject> owner = inventory_.lock();
    if (!owner || !slot_valid()) {
        remove();
        return;
    }
    int index = owner->find_item_index(item_name_);
    owner->scroll_to_slot(index);
    // A negative index would turn into a huge unsigned place, so it is held at 0.
    const unsigned place = static_cast<unsigned>(std::max(index, 0));
    if (const auto& shows = owner->show_controller())
        shows->open(static_cast<unsigned>(owner->slots_count()), 1.0f);
    if (const auto& control = owner->control()) {
        // The target adds up the place inside the control, the panel's opened position, the
        // parent's absolute position and the wide-screen offset: (40, 10) + (0, 500) + (100, 0) +
        // (80, 0) gives (220, 510). Without a control it stays (0, 0).
        math::Point2<int> at = control->place_target_position(place);
        if (const auto& shows = owner->show_controller()) {
            const math::Point2<int> open = shows->opened_position(1);
            at = {at.x + open.x, at.y + open.y};
        }
        if (const talvo::kiln::Control* parent = control->parent()) {
            const math::Point2<int> base = parent->absolute_position();
            at = {at.x + base.x, at.y + base.y};
        }
        const math::Point2<std::int32_t> wide = talvo::kiln::wide_screen_offset();
        target_point_ = {at.x + wide.x, at.y + wide.y};
        target_size_ = control->place_dimensions(place);
    }
}

InventoryItemFlyBackRenderable::~InventoryItemFlyBackRenderable() = default;

bool InventoryItemFlyBackRenderable::slot_valid() const
{
    const std::shared_ptr<InventoryGameObject> owner = inventory_.lock();
    if (!owner)
        return false;
    const int index = owner->find_item_index(item_name_);
    return index >= 0 && static_cast<std::size_t>(index) < owner->slots_count();
}

void InventoryItemFlyBackRenderable::update(float dt)
{
    // Completion takes effect one update later: done_ becomes finish_, and draw() paints the
    // picture once more before removing it.
    if (done_) {
        finish_ = true;
        return;
    }
    if (!started_) {
        started_ = true;
        auto whirl =
            std::make_shared<WhirlMoveImageRenderableController>(picture_, Kiln::IntPoint{target_point_.x, target_point_.y},
                                                                 IntSize{target_size_.width, target_size_.height}, 1, 0.5f);
        whirl->set_on_complete([this] { done_ = true; });
        controllers_.add(whirl);
    }
    controllers_.update(dt);
    if (!slot_valid())
        finish_ = true;
}

// The completion callback captures this, so the controllers are stopped when the renderable is
// removed.
void InventoryItemFlyBackRenderable::on_remove() { controllers_.stop_all(); }

void InventoryItemFlyBackRenderable::draw(Kiln::Graphics& graphics)
{
    picture_->draw(graphics);
    if (finish_)
        remove();
}

ObjectInHandFlyBackRenderable::ObjectInHandFlyBackRenderable(std::weak_ptr<SceneObjectRenderableInterface> object,
                                                             const math::Point2<int>& start, const math::Point2<int>& home)
    : object_(std::move(object))
{
    // An expired object and one of another renderable type both end as a null image here.
    const auto shown = std::dynamic_pointer_cast<SceneObjectRenderable>(object_.lock());
    std::shared_ptr<Kiln::Image> image = shown ? shown->image() : nullptr;
    if (!image) {
        remove();
        return;
    }
    shown->hide();
    // Tells on_remove() that the object was hidden here; when the constructor gives up earlier,
    // its visibility is left alone.
    hid_object_ = true;
    picture_ = std::make_shared<ImageRenderable>(std::move(image), 0);
    picture_->set_position(PointI{start.x, start.y});
    target_point_ = home;
    const IntSize size = shown->dimensions();
    target_size_ = {size.width, size.height};
}

ObjectInHandFlyBackRenderable::~ObjectInHandFlyBackRenderable() = default;

void ObjectInHandFlyBackRenderable::update(float dt)
{
    if (done_)
        return;
    if (object_.expired()) {
        remove();
        return;
    }
    if (!started_) {
        started_ = true;
        auto whirl =
            std::make_shared<WhirlMoveImageRenderableController>(picture_, Kiln::IntPoint{target_point_.x, target_point_.y},
                                                                 IntSize{target_size_.width, target_size_.height}, 1, 0.5f);
        whirl->set_on_complete([this] { done_ = true; });
        controllers_.add(whirl);
        play_sound("object_in_hand_fly_back");
    }
    controllers_.update(dt);
}

void ObjectInHandFlyBackRenderable::on_remove()
{
    if (hid_object_)
        if (const auto object = object_.lock())
            object->set_visible(true);
    hid_object_ = false;
    controllers_.stop_all();
}

void ObjectInHandFlyBackRenderable::draw(Kiln::Graphics& graphics)
{
    if (picture_)
        picture_->draw(graphics);
    // The landed picture is drawn one last time before the removal, which makes the object itself
    // visible again.
    if (done_)
        remove();
}

ItemInHandTargetHintRenderable::ItemInHandTargetHintRenderable(float duration, const math::Point2<int>& centre,
                                                               std::shared_ptr<Kiln::Image> picture)
    : picture_(std::make_shared<ImageRenderable>(std::move(picture), 0)), centre_(centre), duration_(duration),
      time_left_(duration)
{
    if (!picture_->image() || duration_ <= 0.0f)
        remove();
}

ItemInHandTargetHintRenderable::~ItemInHandTargetHintRenderable() = default;

void ItemInHandTargetHintRenderable::update(float dt)
{
    // The constructor removes a hint that has no image, and this test then keeps the null image
    // from being dereferenced below.
    if (is_removed() || duration_ <= 0.0f)
        return;
    time_left_ = std::max(time_left_ - dt, 0.0f);
    // Progress p runs from 0 to 1 and the scale is its mirror: 0.5 s into 2 s gives p 0.25, scale
    // 0.75 and alpha 0.125. An image 100 wide centred at 200 then starts at 200 - 38 = 162.
    const float p = 1.0f - time_left_ / duration_;
    const float scale = 1.0f - p;
    picture_->set_scale(scale);
    picture_->set_alpha(p / 2.0f);
    const auto& image = *picture_->image();
    picture_->set_position(PointI{centre_.x - static_cast<int>(scale * image.GetWidth() * 0.5f + 0.5f),
                                  centre_.y - static_cast<int>(scale * image.GetHeight() * 0.5f + 0.5f)});
    if (p >= 1.0f)
        remove();
}

void ItemInHandTargetHintRenderable::draw(Kiln::Graphics& graphics) { picture_->draw(graphics); }

float ItemInHandTargetHintRenderable::scale() const { return picture_->scale(); }
// Read back from the colour's alpha byte, so 0.125 is stored as 32 and returns as about 0.1255.
float ItemInHandTargetHintRenderable::alpha() const { return picture_->alpha(); }
math::Point2<int> ItemInHandTargetHintRenderable::position() const
{
    const PointI at = picture_->position();
    return {at.x, at.y};
}

} // namespace talvo::kiln_game::kv_engine
