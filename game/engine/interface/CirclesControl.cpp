/*
 * Builds the item icons, keeps the open and close state of the item ring, flies objects into it
 * and draws it. load_resources() must have produced a position controller before do_open() has any
 * effect; do_open() then builds the item list afresh from the owner. After that on_update()
 * carries the controller's progress over into the control's state and starts a requested close
 * once the flight count is back to zero. Drawing follows the controller's current positions, while
 * hit tests and flight targets use the positions of the fully open ring. Grey or coloured pictures
 * are chosen at each draw by asking the owner which items have been put in.
 */
#include "game/engine/interface/CirclesControl.h"

#include <cmath>

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/SysFont.h"
#include "game/engine/interface/CirclesPositionController.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/logic/PictureTests.h"
#include "game/logic/ResourceDescription.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/renderables/TakeItemByNameRenderables.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Text.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// v + 0.5 truncated toward zero.
int half_up(float value) { return static_cast<int>(value + 0.5f); }

std::shared_ptr<Kiln::MemoryImage> blank_image(int width, int height)
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(width, height);
    // Clearing the bits leaves each pixel that is not drawn later transparent. It has to follow
    // Create(), which makes the bits.
    image->ClearBits();
    return image;
}

std::shared_ptr<Kiln::Image> desaturated(const std::shared_ptr<Kiln::Image>& image)
{
    // A null picture gives null, so callers can pass on the result of a failed lookup unchecked.
    return image ? make_desaturated_image(image.get(), 1.0f) : nullptr;
}

// The animation at time 0 drawn at 0, 0 into a picture of its box's size.
std::shared_ptr<Kiln::Image> animation_picture(talvo::kiln::a3d::Animation& animation)
{
    const talvo::kiln::a3d::FloatRect box = animation.dimensions(0.0f);
    const int width = round_half_away(box.max_x - box.min_x);
    const int height = round_half_away(box.max_y - box.min_y);
    // An empty box gives null, which makes make_circle_icon() fall back to the placeholder.
    if (width <= 0 || height <= 0)
        return nullptr;
    auto image = blank_image(width, height);
    Kiln::ImageGraphics graphics(image.get());
    animation.render_at(&graphics, 0.0f, 0.0f, 0.0f, 1.0f, Kiln::Color(255, 255, 255, 255), -1);
    return image;
}

// Red with the id in black, in the system font.
std::shared_ptr<Kiln::Image> placeholder_picture(const std::string& resource_id)
{
    const std::shared_ptr<Kiln::SysFont> font = talvo::kiln::SysFontCache::get("Courier New", 12);
    if (!font)
        return nullptr;
    const std::wstring text = talvo::to_wstring(resource_id);
    const int width = font->StringWidth(text);
    const int height = font->GetHeight();
    // An empty id has no width and so gives no placeholder; the icon then stays fully transparent.
    if (width <= 0 || height <= 0)
        return nullptr;
    auto image = blank_image(width, height);
    Kiln::ImageGraphics graphics(image.get());
    graphics.SetColor(Kiln::Color(255, 0, 0, 255));
    graphics.FillRect(0, 0, width, height);
    // The text is placed by its baseline, so the font's ascent as y puts the top of the letters at
    // the top of the red box.
    font->DrawString(graphics, 0, font->GetAscent(), text, Kiln::Color(0, 0, 0, 255), Kiln::IntRect(0, 0, width, height));
    return image;
}

} // namespace

// --- the base ------------------------------------------------------------------------------

void BaseCirclesControl::take_object_image(const ObjectPtr& object, const std::shared_ptr<Kiln::Image>&,
                                           const math::Point2<int>&, const Completion& completion)
{
    // Calling an empty std::function throws, so the completion is tested first here and wherever
    // else one is called.
    if (completion)
        completion(object);
}

void BaseCirclesControl::take_object(const ObjectPtr& object, const Completion& completion)
{
    if (completion)
        completion(object);
}

// Opening is accepted while closed (0) and also while closing (2), so a ring on its way shut can
// be turned round. do_open() sets the new state itself; a derived class that leaves the state
// alone is asked again at the next call.
void BaseCirclesControl::open()
{
    if (state_ != 1 && state_ != 3)
        do_open();
}

// Closing is accepted while opening (1) as well as when open (3).
void BaseCirclesControl::close()
{
    if (state_ != 0 && state_ != 2)
        do_close();
}

// --- the icons ----------------------------------------------------------------------------

std::shared_ptr<Kiln::MemoryImage> make_circle_icon(const std::shared_ptr<SceneResourcesObject>& resources,
                                                    const std::string& resource_id, int width, int height)
{
    // The blank picture is made first because it is also the answer when nothing can be drawn:
    // callers get a picture object in every case, never null.
    auto result = blank_image(width, height);
    std::shared_ptr<Kiln::Image> picture;
    const std::int32_t type = resources ? resources->resource_type(resource_id) : ResourceDescription::none;
    if (type == ResourceDescription::image || type == ResourceDescription::animation) {
        if (type == ResourceDescription::image)
            picture = resources->image(resource_id);
        if (const std::shared_ptr<talvo::kiln::a3d::Animation> animation = resources->animation(resource_id))
            picture = animation_picture(*animation);
    }
    // Reached for an id of another type, for missing resources and for a picture or animation that
    // could not be obtained.
    if (!picture)
        picture = placeholder_picture(resource_id);
    if (!picture || width <= 0 || height <= 0)
        return result;
    math::Dimensions2<int> size{picture->GetWidth(), picture->GetHeight()};
    math::Point2<int> offset{0, 0};
    // size goes in as the picture's own size and comes back fitted, with offset as its corner. A
    // 100x60 picture in a 50x50 icon becomes 50x30 at (0, 10).
    talvo::kiln::fit_size_centered({width, height}, size, offset);
    Kiln::ImageGraphics graphics(result.get());
    talvo::kiln::draw_image_stretched(picture.get(), &graphics, offset.x, offset.y, size.width, size.height);
    return result;
}

// --- the ring ------------------------------------------------------------------------------

CirclesControl::CirclesControl(CirclesSceneObject* owner)
    : owner_(owner), style_holder_(std::make_unique<talvo::kiln::KilnPropertyHolder>(
                         "root/gui/circles", talvo::kiln::common_property_manager_id)),
      alive_(std::make_shared<CirclesControl*>(this)), flights_on_screen_(&logic::scene_object_dispatcher(*owner))
{
    // Without an app the control is 0x0. The window size is read only here, so it is not followed
    // later.
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    set_position({0, 0});
    set_dimensions({app ? app->GetWidth() : 0, app ? app->GetHeight() : 0});
}

CirclesControl::~CirclesControl()
{
    // Flights hold only a weak reference to this pointer. flights_on_screen_ is destroyed after
    // this body has run, so a finish callback fired by that removal finds the pointer gone and
    // does nothing.
    alive_.reset();
    // The holders carry updaters bound to this control.
    items_.clear();
    style_holder_.reset();
}

void CirclesControl::load_resources()
{
    // Replacing the holder drops the updaters registered by an earlier load. The new ones write
    // straight into the members, so a changed property shows at the next draw.
    style_holder_ =
        std::make_unique<talvo::kiln::KilnPropertyHolder>("root/gui/circles", talvo::kiln::common_property_manager_id);
    talvo::kiln::KilnPropertyHolder& style = *style_holder_;
    // The present size is passed as the default, so a reload without this property keeps the size
    // in use, 50x50 at first. The offsets below go back to fixed defaults instead.
    icon_size_ =
        properties::get_dimensions(style, "icon_dim", icon_size_, properties::make_dimensions_value_updater(&icon_size_));
    icon_offset_ =
        properties::get_offset(style, "icon_offset", {0, 0}, talvo::kiln::make_vector_value_updater(&icon_offset_));
    shadow_offset_ =
        properties::get_offset(style, "shadow_offset", {10, 10}, talvo::kiln::make_vector_value_updater(&shadow_offset_));
    // The returned name is not used: the picture is set only through the updater, both at loading
    // and at a later change. The same holds for the shadow.
    style.get_string(
        "circle_image", "interface/circle",
        properties::make_string_property_value_updater([this](const std::string& name) { set_circle_image(name); }));
    style.get_string(
        "circle_shadow_image", "interface/circle_shadow",
        properties::make_string_property_value_updater([this](const std::string& name) { set_circle_shadow_image(name); }));
    // Angles and times may have been set before any controller existed, so the stored values are
    // handed to each new one. Without an animation controller_ is left as it was, and on a first
    // load that means null.
    if (std::shared_ptr<talvo::kiln::a3d::Animation> animation = circle_animation()) {
        controller_ = std::make_shared<CirclesPositionController>(std::move(animation), 0.0f, 0.0f);
        controller_->set_start_angle(start_angle_);
        controller_->set_angle_step(angle_step_);
        controller_->set_open_time(open_time_);
        controller_->set_close_time(close_time_);
    }
}

// Called from load_resources() and not from the constructor, so an override in a derived class
// takes effect.
std::shared_ptr<talvo::kiln::a3d::Animation> CirclesControl::circle_animation()
{
    return object_game_resources(owner_)->named_animation("interface/circle_animation", "the item circles");
}

void CirclesControl::set_circle_image(const std::string& name)
{
    circle_ = object_game_resources(owner_)->image(name);
    // The derived pictures are dropped before the test so that an unknown name leaves none of the
    // old circle behind. With no circle, on_draw() shows bare icons and no shadows.
    hover_circle_.reset();
    grey_circle_.reset();
    if (circle_) {
        grey_circle_ = desaturated(circle_);
        // The hover picture is the coloured circle itself, shared and not copied, so a hovered
        // circle looks just like a filled one.
        hover_circle_ = circle_;
    }
}

void CirclesControl::set_circle_shadow_image(const std::string& name)
{
    shadow_ = object_game_resources(owner_)->image(name);
}

void CirclesControl::set_item_resource(const std::string& resource_id, const std::weak_ptr<ItemData>& item)
{
    // The updater that calls this sits in the item's own holder. A strong pointer there would make
    // the item keep itself alive, so it holds a weak one, and a call for a vanished item is
    // ignored.
    const std::shared_ptr<ItemData> alive = item.lock();
    if (!alive)
        return;
    // The icon is drawn at the icon size of this moment. A later change of icon_size_ does not
    // redraw it; the next opening does, since it builds new items.
    alive->icon = make_circle_icon(object_scene_resources(owner_), resource_id, icon_size_.width, icon_size_.height);
    alive->grey_icon = desaturated(alive->icon);
    alive->hover_icon = alive->icon;
}

// The value is stored as well as passed on, so it can be set before the resources are loaded and
// survives a reload. The next three setters work the same way.
void CirclesControl::set_start_angle(float angle)
{
    start_angle_ = angle;
    if (controller_)
        controller_->set_start_angle(angle);
}

void CirclesControl::set_angle_step(float step)
{
    angle_step_ = step;
    if (controller_)
        controller_->set_angle_step(step);
}

void CirclesControl::set_open_time(float seconds)
{
    open_time_ = seconds;
    if (controller_)
        controller_->set_open_time(seconds);
}

void CirclesControl::set_close_time(float seconds)
{
    close_time_ = seconds;
    if (controller_)
        controller_->set_close_time(seconds);
}

void CirclesControl::do_open()
{
    // Returning before set_state() keeps the ring closed when it has no motion, so open() can be
    // tried again after a load.
    if (!controller_)
        return;
    items_.clear();
    const std::shared_ptr<talvo::kiln::KilnPropertyHolder>& circles = owner_->circles_prop_holder();
    const std::string base = circles ? circles->id() : std::string();
    const std::string manager = circles ? circles->property_manager_id() : std::string();
    for (int i = 0; i < owner_->items_count(); ++i) {
        auto item = std::make_shared<ItemData>();
        item->name = owner_->item_at(i);
        items_.push_back(item);
        // Each item reads its own node below the owner's: with the id "ring" an item "key" uses
        // "ring/items/key". Without an owner holder, base and manager are empty strings.
        item->holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(base + "/items/" + item->name, manager);
        const std::weak_ptr<ItemData> weak = item;
        // The item's name serves as the default resource id, so an item without the property shows
        // the resource of its own name. The icons are made by the updater; the returned id is not
        // used.
        item->holder->get_string("resource_id", item->name,
                                 properties::make_string_property_value_updater(
                                     [this, weak](const std::string& id) { set_item_resource(id, weak); }));
    }
    set_state(1);
    controller_->start_opening();
}

// Only notes the wish. The state stays 1 or 3 until on_update() acts on it, so repeated calls to
// close() merely set the flag again.
void CirclesControl::do_close() { close_requested_ = true; }

void CirclesControl::on_update(float seconds)
{
    if (controller_) {
        controller_->update(seconds);
        // Both states are compared, so each change is made once: 1 becomes 3 when the controller
        // is fully open, and 2 becomes 0 when it is fully closed. The items must last until then
        // because they are still drawn while closing.
        if (controller_->state() == 3 && BaseCirclesControl::state() == 1)
            set_state(3);
        if (controller_->state() == 0 && BaseCirclesControl::state() == 2) {
            set_state(0);
            items_.clear();
        }
    }
    // Waiting for flights_ to reach 0 keeps the targets in place until the last object has landed.
    // As this comes after the controller's update, the closing motion first advances on the next
    // call. Without a controller the request is simply dropped.
    if (close_requested_ && flights_ == 0) {
        close_requested_ = false;
        if (controller_) {
            set_state(2);
            controller_->start_closing();
        }
    }
    flights_on_screen_.purge_removed();
}

// --- geometry --------------------------------------------------------------------------------

math::Point2<int> CirclesControl::centre() const
{
    const Kiln::IntPoint at = owner_->rounded_position();
    const math::Dimensions2<int>& size = owner_->dimensions();
    const math::Vector2<int>& offset = owner_->position_offset();
    // Doubling the corner before the one division gives the middle of the owner, rounded toward
    // zero. With x 100, width 51 and offset 4 it is 251 / 2 = 125, then 129.
    return {(2 * at.x + size.width) / 2 + offset.x, (2 * at.y + size.height) / 2 + offset.y};
}

// Where the circle is now, for drawing. Like open_point() it uses controller_ unchecked, so
// callers must test that first.
math::Point2<int> CirclesControl::moving_point(unsigned index) const
{
    const math::Point2<int> c = centre();
    const PointI p = round_point(controller_->current_position(index));
    return {c.x + p.x, c.y + p.y};
}

// Where the circle stands once the ring is open. Flight targets use this, so an object sent while
// the ring is still opening heads for the final place.
math::Point2<int> CirclesControl::open_point(unsigned index) const
{
    const math::Point2<int> c = centre();
    const PointI p = round_point(controller_->open_position(index));
    return {c.x + p.x, c.y + p.y};
}

const CirclesControl::ItemData* CirclesControl::item_at(const math::Point2<int>& point) const
{
    if (!controller_)
        return nullptr;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const ItemData& item = *items_[i];
        // An item whose icon has not been made cannot be hit, even if its circle is drawn.
        if (!item.icon)
            continue;
        const math::Point2<int> o = open_point(static_cast<unsigned>(i));
        Kiln::Image* test = circle_ ? circle_.get() : item.icon.get();
        // The picture is centred on the open point and the test is made in its own pixels. An
        // 80x80 circle at (300, 200) has its corner at (260, 160), so the point (265, 170) tests
        // pixel (5, 10). Where circles overlap, the earlier item wins.
        const math::Point2<int> corner{o.x - test->GetWidth() / 2, o.y - test->GetHeight() / 2};
        if (talvo::kiln::image_pixel_hit(test, {point.x - corner.x, point.y - corner.y}))
            return &item;
    }
    return nullptr;
}

math::Point2<int> CirclesControl::item_position(const std::string& name) const
{
    if (!controller_)
        return {0, 0};
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const ItemData& item = *items_[i];
        if (item.name != name)
            continue;
        const math::Point2<int> o = open_point(static_cast<unsigned>(i));
        // This is the icon's top left corner, measured from the circle's corner. With an 80x60
        // circle at (300, 200) and an icon offset of (15, 5) it is (275, 175).
        if (item.icon && circle_)
            return {o.x - circle_->GetWidth() / 2 + icon_offset_.x, o.y - circle_->GetHeight() / 2 + icon_offset_.y};
        if (item.icon)
            return {o.x - item.icon->GetWidth() / 2, o.y - item.icon->GetHeight() / 2};
        return o;
    }
    return {0, 0};
}

// --- flights --------------------------------------------------------------------------------

void CirclesControl::take_object(const ObjectPtr& object, const Completion& completion)
{
    if (!object)
        return;
    const std::shared_ptr<SceneObjectRenderableInterface> renderable = object->renderable();
    if (renderable) {
        // An object with a renderable flies from its own rounded position. One without has nothing
        // to show, so it completes at once below, with no flight counted.
        if (completion) {
            const Kiln::IntPoint at = object->rounded_position();
            take_object_image(object, object_renderable_image(renderable.get()), {at.x, at.y}, completion);
        }
        return;
    }
    if (completion)
        completion(object);
}

void CirclesControl::take_object_image(const ObjectPtr& object, const std::shared_ptr<Kiln::Image>& picture,
                                       const math::Point2<int>& start, const Completion& completion)
{
    // The target is fixed at the start of the flight. An object without a matching item flies to
    // (0, 0).
    const math::Point2<int> target = object ? item_position(object->name()) : math::Point2<int>{0, 0};
    auto flight =
        std::make_shared<TakeObjectRenderable>(picture, Kiln::IntPoint{start.x, start.y}, Kiln::IntPoint{target.x, target.y},
                                               IntSize{icon_size_.width, icon_size_.height}, 0);
    // The callback owns neither the control nor the object, so a flight prolongs the life of
    // neither. If the control is gone, the completion is not called.
    const std::weak_ptr<CirclesControl*> alive = alive_;
    const std::weak_ptr<MaterialSceneObject> weak = object;
    flight->set_on_finish([alive, weak, completion] {
        if (const std::shared_ptr<CirclesControl*> control = alive.lock())
            (*control)->on_object_arrived(weak, completion);
    });
    flights_on_screen_.add(flight, 1, 0, "");
    // Counted here and taken back in on_object_arrived(); on_update() holds a close back while the
    // two do not balance.
    ++flights_;
}

void CirclesControl::on_object_arrived(const std::weak_ptr<MaterialSceneObject>& object, const Completion& completion)
{
    // The count drops before the completion runs, so code called from it already sees this flight
    // as finished. The object passed is null if it died on the way.
    --flights_;
    if (completion)
        completion(object.lock());
}

void CirclesControl::fly_in(const std::shared_ptr<MaterialSceneObject>& object, std::function<void()> done)
{
    // The wrapper is never an empty completion, even when done is, so take_object() starts the
    // flight for a drawable object either way.
    take_object(object, [done = std::move(done)](const ObjectPtr&) {
        if (done)
            done();
    });
}

void CirclesControl::fly_in_from(const std::shared_ptr<MaterialSceneObject>& object,
                                 const std::shared_ptr<Kiln::Image>& image, const math::Point2<int>& position,
                                 std::function<void()> done)
{
    take_object_image(object, image, position, [done = std::move(done)](const ObjectPtr&) {
        if (done)
            done();
    });
}

// --- input -----------------------------------------------------------------------------------

talvo::kiln::EventFilterResult CirclesControl::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    // Cursor events pass only in the fully open state, which is why item_at() can test against the
    // open positions.
    result.set(dynamic_cast<const talvo::kiln::events::CursorEvent*>(&event) && BaseCirclesControl::state() == 3);
    return result;
}

talvo::kiln::EventProcessResult CirclesControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    // An event already handled elsewhere leaves the hovered item as it was.
    if (event.handled_by())
        return result;
    const auto* cursor = dynamic_cast<const talvo::kiln::CursorEvent*>(&event);
    if (!cursor)
        return result;
    const math::Point2<int> at = absolute_position();
    const math::Point2<int> p = cursor->position();
    const math::Point2<int> point{p.x - at.x, p.y - at.y};
    if (dynamic_cast<const talvo::kiln::PositionEvent*>(&event)) {
        const ItemData* item = item_at(point);
        // The hover is kept as a name, not a pointer, because do_open() replaces the items. Moving
        // off the circles clears it, and the event then stays unhandled.
        hovered_item_ = item ? item->name : std::string();
        if (item) {
            logic::scene_object_dispatcher(*owner_).dispatch(logic::SetCursorAction("normal"));
            result.set(true);
        }
    } else if (dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event)) {
        if (const ItemData* item = item_at(point)) {
            // item points into items_, which do_open() and on_update() can clear. The copy stays
            // valid whatever the owner's actions do.
            const std::string name = item->name;
            owner_->hint_item(name);
            result.set(true);
        }
    }
    return result;
}

// --- drawing --------------------------------------------------------------------------------

void CirclesControl::on_draw(Kiln::Graphics* g)
{
    if (items_.empty() || !controller_ || controller_->state() == 0)
        return;
    // One progress value scales sizes and offsets alike, so the circles grow while they move
    // outward.
    const float s = controller_->progress();
    std::vector<math::Point2<int>> points;
    for (std::size_t i = 0; i < items_.size(); ++i)
        points.push_back(moving_point(static_cast<unsigned>(i)));

    // Shadows, circles and icons are drawn in three separate passes, so no shadow falls on a
    // neighbouring circle and no circle covers an icon.
    if (shadow_ && circle_) {
        // Half the scaled size, rounded: a shadow 90 wide at progress 0.5 gives 22.5, so 23.
        const int hw = half_up(shadow_->GetWidth() * s * 0.5f);
        const int hh = half_up(shadow_->GetHeight() * s * 0.5f);
        const int dx = half_up(shadow_offset_.x * s);
        const int dy = half_up(shadow_offset_.y * s);
        for (const math::Point2<int>& p : points)
            talvo::kiln::draw_image_scaled_alpha(shadow_.get(), g, p.x - hw + dx, p.y - hh + dy, s * s, s, 0);
    }
    const int cw = circle_ ? half_up(circle_->GetWidth() * s * 0.5f) : 0;
    const int ch = circle_ ? half_up(circle_->GetHeight() * s * 0.5f) : 0;
    // Asked afresh for each picture, so an item turns from grey to coloured at the first draw
    // after the owner has its object, with no notice to the control.
    const auto placed = [this](const ItemData& item) { return owner_->taken_object(item.name) != nullptr; };
    if (circle_)
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const ItemData& item = *items_[i];
            Kiln::Image* picture = placed(item)                 ? circle_.get()
                                   : item.name == hovered_item_ ? hover_circle_.get()
                                                                : grey_circle_.get();
            talvo::kiln::draw_image_scaled_alpha(picture, g, points[i].x - cw, points[i].y - ch, s, s, 0);
        }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const ItemData& item = *items_[i];
        if (!item.icon)
            continue;
        math::Point2<int> corner{points[i].x - item.icon->GetWidth() / 2, points[i].y - item.icon->GetHeight() / 2};
        // The offset shrinks with the circle. At progress 0.5, with a circle 80 wide, an offset of
        // 15 and the point at x 300, the corner is 300 - 20 + 8 = 288.
        if (circle_)
            corner = {points[i].x - cw + half_up(icon_offset_.x * s), points[i].y - ch + half_up(icon_offset_.y * s)};
        Kiln::Image* picture = placed(item)                 ? item.icon.get()
                               : item.name == hovered_item_ ? item.hover_icon.get()
                                                            : item.grey_icon.get();
        talvo::kiln::draw_image_scaled_alpha(picture, g, corner.x, corner.y, s, s, 0);
    }
}

} // namespace talvo::kiln_game::kv_engine
