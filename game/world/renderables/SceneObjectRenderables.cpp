/*
 * Draws the objects of a scene and answers for their position, size and hit test. The picture
 * kinds build on one base that keeps a picture and its shadow together; text and ultraviolet
 * objects put an image computed in their update in place of that picture, and darkness draws its
 * picture through a lamp mask. Animations stand apart and leave position, colour and time to an
 * AnimationRender. The ultraviolet and darkness kinds read the cursor through a weak input source,
 * so a lost source counts as a cursor at (0, 0).
 */
#include "game/world/renderables/SceneObjectRenderables.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "framework/core/app/Graphics.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/BaseObjects.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/PictureTests.h"
#include "platform/posix/utf.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_game/ImageHelpers.h"

namespace talvo::kiln_game::kv_engine {

namespace {

PointF to_point(const FloatPoint& p) { return {p.x, p.y}; }

Kiln::IntPoint to_int_point(const PointI& p) { return {p.x, p.y}; }

// The source's cursor; (0, 0) when it is gone.
Kiln::IntPoint cursor_of(const std::weak_ptr<logic::BaseInputHandler>& source)
{
    const std::shared_ptr<logic::BaseInputHandler> handler = source.lock();
    if (!handler)
        return {0, 0};
    return {handler->x(), handler->y()};
}

} // namespace

// SceneObjectRenderable

SceneObjectRenderable::SceneObjectRenderable(std::shared_ptr<Kiln::Image> picture, std::shared_ptr<Kiln::Image> shadow,
                                             const PropHolderSource& holder_source, int deep_level)
    : picture_(std::move(picture), 0), shadow_(std::move(shadow), 0), self_(std::make_shared<SceneObjectRenderable*>(this))
{
    // The offset is asked for only when there is a shadow picture to move.
    if (shadow_.image() && holder_source) {
        if (properties::PropertyHolder* holder = holder_source()) {
            // The updater gets a weak handle to a shared cell instead of this, so it may outlive
            // the renderable without reaching into a destroyed object.
            std::weak_ptr<SceneObjectRenderable*> self = self_;
            properties::get_offset(*holder, "shadow_offset", {0, 0},
                                   std::make_shared<properties::PropertyValueUpdater<const math::Vector2<int>&>>(
                                       [self](const math::Vector2<int>& offset) {
                                           // Both tests are needed: the lock fails once the cell
                                           // is gone, and the cell holds null once the destructor
                                           // has begun.
                                           if (const std::shared_ptr<SceneObjectRenderable*> alive = self.lock();
                                               alive && *alive)
                                               (*alive)->set_shadow_offset(offset);
                                       }));
        }
    }
    set_deep_level(deep_level);
}

SceneObjectRenderable::SceneObjectRenderable(std::shared_ptr<Kiln::Image> picture, int deep_level)
    : SceneObjectRenderable(std::move(picture), nullptr, {}, deep_level)
{
}

// Cleared first, before the members go, so an updater that still locks the cell finds no
// renderable.
SceneObjectRenderable::~SceneObjectRenderable() { *self_ = nullptr; }

void SceneObjectRenderable::draw(Kiln::Graphics& graphics)
{
    // The shadow goes first so that the picture covers it.
    if (shadow_shown_)
        shadow_.draw_if_visible(graphics);
    picture_.draw_if_visible(graphics);
}

void SceneObjectRenderable::set_position(const Kiln::IntPoint& position)
{
    set_position(FloatPoint{static_cast<float>(position.x), static_cast<float>(position.y)});
}

void SceneObjectRenderable::set_position(const FloatPoint& position)
{
    picture_.set_position_f(to_point(position));
    // The shadow is placed from the given position, not from the picture, and keeps its fraction
    // of a pixel.
    shadow_.set_position_f(
        {position.x + static_cast<float>(shadow_offset_.x), position.y + static_cast<float>(shadow_offset_.y)});
}

// Moves only the shadow, starting from the picture's whole-pixel position.
void SceneObjectRenderable::set_shadow_offset(const math::Vector2<int>& offset)
{
    shadow_offset_ = offset;
    const PointI at = picture_.position();
    shadow_.set_position({at.x + offset.x, at.y + offset.y});
}

// The shadow keeps its own image.
void SceneObjectRenderable::set_image(std::shared_ptr<Kiln::Image> image) { picture_.set_image(std::move(image)); }

void SceneObjectRenderable::set_alpha(float alpha)
{
    picture_.set_alpha(alpha);
    shadow_.set_alpha(alpha);
}

void SceneObjectRenderable::set_color(const Kiln::Color& color)
{
    picture_.set_color(color);
    // The shadow takes over only the alpha, so a tint never colours it; alpha 51 gives it 0.2.
    shadow_.set_alpha(static_cast<float>(color.mAlpha) / 255.0f);
}

void SceneObjectRenderable::set_scale(float scale)
{
    picture_.set_scale(scale);
    shadow_.set_scale(scale);
}

void SceneObjectRenderable::set_rotation(float angle, float centre_x, float centre_y)
{
    picture_.set_rotation(angle, centre_x, centre_y);
    // Each centre counts from its own picture's corner, so the offset is taken off for both to
    // turn about one screen point. With the picture at 100, centre 40 and offset 5, the shadow at
    // 105 turns about 35, and both centres lie at 140.
    shadow_.set_rotation(angle, centre_x - static_cast<float>(shadow_offset_.x),
                         centre_y - static_cast<float>(shadow_offset_.y));
}

void SceneObjectRenderable::set_draw_mode(int mode)
{
    picture_.set_draw_mode(mode);
    shadow_.set_draw_mode(mode);
}

void SceneObjectRenderable::set_color_op(int operation)
{
    picture_.set_color_op(operation);
    shadow_.set_color_op(operation);
}

void SceneObjectRenderable::set_alpha_op(int operation)
{
    picture_.set_alpha_op(operation);
    shadow_.set_alpha_op(operation);
}

Kiln::IntPoint SceneObjectRenderable::position() const { return to_int_point(picture_.position()); }

FloatPoint SceneObjectRenderable::position_f() const
{
    const PointF& p = picture_.position_f();
    return {p.x, p.y};
}

IntSize SceneObjectRenderable::dimensions() const
{
    const math::Dimensions2<int> size = picture_.image_dimensions();
    dimensions_ = {size.width, size.height};
    return dimensions_;
}

// Tests the picture alone; a point on the shadow does not count. Without an image nothing is hit.
bool SceneObjectRenderable::inside(const Kiln::IntPoint& point) const
{
    Kiln::Image* image = picture_.image().get();
    if (!image)
        return false;
    const PointI at = picture_.position();
    PointI d{point.x - at.x, point.y - at.y};
    const float angle = picture_.angle();
    // Turns the point back by the angle, in radians, about the rotation centre, so the unrotated
    // image can be asked. With a quarter turn and centre (10, 10), the offset (10, 0) becomes (0,
    // 10).
    if (angle != 0.0f) {
        const PointF c = picture_.rotation_center();
        const float vx = static_cast<float>(d.x) - c.x;
        const float vy = static_cast<float>(d.y) - c.y;
        const float cs = std::cos(-angle);
        const float sn = std::sin(-angle);
        d = round_point({vx * cs - vy * sn + c.x, vx * sn + vy * cs + c.y});
    }
    return kiln::image_pixel_hit(image, {d.x, d.y});
}

// TextSceneObjectRenderable

TextSceneObjectRenderable::TextSceneObjectRenderable(std::shared_ptr<TextLayout> layout, int deep_level)
    : SceneObjectRenderable(nullptr, deep_level), layout_(std::move(layout))
{
}

void TextSceneObjectRenderable::update(float)
{
    if (!dirty_)
        return;
    // Cleared before rendering, so a text that fails to render is not tried again at every update.
    dirty_ = false;
    render_text();
}

// Draws the layout into an image of exactly its size, which the base class then draws, moves and
// hit-tests like any picture.
void TextSceneObjectRenderable::render_text()
{
    const math::Dimensions2<int> size = layout_ ? layout_->dimensions() : math::Dimensions2<int>{};
    // An empty layout drops the old picture, so the previous text neither shows nor takes hits.
    if (size.width <= 0 || size.height <= 0) {
        set_image(nullptr);
        return;
    }
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(size.width, size.height);
    image->ClearBits();
    {
        // The inner scope ends the graphics before the image is handed over.
        Kiln::ImageGraphics graphics(image.get());
        layout_->draw(graphics, 0, 0);
    }
    set_image(std::move(image));
    // The new text may differ in size, and the alignment offset depends on it, so the position is
    // worked out again.
    set_position(requested_);
}

void TextSceneObjectRenderable::set_position(const FloatPoint& position)
{
    // Kept without the alignment offset, so a later change of text or alignment can start again
    // from the same point.
    requested_ = position;
    const math::Dimensions2<int> text = layout_ ? layout_->dimensions() : math::Dimensions2<int>{};
    // 1 centres, 2 aligns to the far edge and other values to the near one: a text of 80 in a box
    // of 200 gets 60, 120 or 0. A text larger than its box gets a negative offset: 140 in a box of
    // 100, centred, gives -20 and sticks out evenly.
    auto offset = [](int align, int box, int size) {
        if (align == 1)
            return (box - size) / 2;
        if (align == 2)
            return box - size;
        return 0;
    };
    offset_ = {offset(h_align_, box_.width, text.width), offset(v_align_, box_.height, text.height)};
    SceneObjectRenderable::set_position(
        FloatPoint{position.x + static_cast<float>(offset_.x), position.y + static_cast<float>(offset_.y)});
}

Kiln::IntPoint TextSceneObjectRenderable::position() const
{
    // Answers the requested point, not the shifted picture's, so reading the position and setting
    // it again does not add the offset twice.
    return to_int_point(round_point({requested_.x, requested_.y}));
}

bool TextSceneObjectRenderable::inside(const Kiln::IntPoint& point) const
{
    // The picture lies at the requested position plus the offset.
    return SceneObjectRenderable::inside(point);
}

void TextSceneObjectRenderable::set_h_align(int align)
{
    h_align_ = align;
    // Alignment only moves the finished picture; the text need not be rendered again.
    set_position(requested_);
}

void TextSceneObjectRenderable::set_v_align(int align)
{
    v_align_ = align;
    set_position(requested_);
}

// Animation3dSceneObjectRenderable

Animation3dSceneObjectRenderable::Animation3dSceneObjectRenderable(std::shared_ptr<kiln::a3d::Animation> animation,
                                                                   int deep_level)
    : render_(std::make_unique<kiln::a3d::AnimationRender>())
{
    render_->set_animation(std::move(animation));
    set_deep_level(deep_level);
}

// A paused animation keeps its time even while hidden. One that is not paused is held at 0 while
// hidden, so it starts from the beginning when shown.
void Animation3dSceneObjectRenderable::update(float dt)
{
    if (paused_)
        return;
    if (is_visible())
        render_->update(speed_ * dt);
    else
        render_->set_time(0.0f);
}

// Runs regardless of the pause, so showing or hiding a paused animation also sends it back to its
// start.
void Animation3dSceneObjectRenderable::on_visibility_changed() { render_->set_time(0.0f); }

void Animation3dSceneObjectRenderable::draw(Kiln::Graphics& graphics)
{
    // Must be a named local so that it lives until render has returned.
    TextureOpsScope ops(graphics, color_op_, alpha_op_);
    render_->render(graphics);
}

void Animation3dSceneObjectRenderable::set_position(const Kiln::IntPoint& position)
{
    set_position(FloatPoint{static_cast<float>(position.x), static_cast<float>(position.y)});
}

void Animation3dSceneObjectRenderable::set_position(const FloatPoint& position)
{
    render_->set_position({position.x, position.y});
}

void Animation3dSceneObjectRenderable::set_alpha(float alpha)
{
    // The render has one colour for tint and alpha, so this also resets the tint to white; to keep
    // a tint, pass both through set_color.
    render_->set_color(Kiln::Color(255, 255, 255, alpha_byte(alpha)));
}

void Animation3dSceneObjectRenderable::set_color(const Kiln::Color& color) { render_->set_color(color); }

// A negative scale is taken as 0.
void Animation3dSceneObjectRenderable::set_scale(float scale) { render_->scale = scale < 0.0f ? 0.0f : scale; }

void Animation3dSceneObjectRenderable::set_rotation(float angle, float centre_x, float centre_y)
{
    render_->set_rotation(angle, {centre_x, centre_y});
}

Kiln::IntPoint Animation3dSceneObjectRenderable::position() const { return to_int_point(round_point(render_->position())); }

FloatPoint Animation3dSceneObjectRenderable::position_f() const { return {render_->position().x, render_->position().y}; }

IntSize Animation3dSceneObjectRenderable::dimensions() const
{
    // The size comes from the render's current box, not from a fixed picture size, and halves
    // round away from zero: 100.5 gives 101.
    const kiln::a3d::FloatRect box = render_->out_box();
    return {round_half_away(box.max_x - box.min_x), round_half_away(box.max_y - box.min_y)};
}

float Animation3dSceneObjectRenderable::alpha() const { return static_cast<float>(render_->color().mAlpha) / 255.0f; }

FloatRect Animation3dSceneObjectRenderable::bounding_box() const
{
    const kiln::a3d::FloatRect box = render_->out_box();
    return {box.min_x, box.min_y, box.max_x, box.max_y};
}

bool Animation3dSceneObjectRenderable::inside(const Kiln::IntPoint& point) const
{
    if (!render_->has_animation())
        return false;
    const float x = static_cast<float>(point.x);
    const float y = static_cast<float>(point.y);
    const kiln::a3d::FloatRect box = render_->out_box();
    // The cheap box test comes before the matrix inversion. Right and bottom edges are outside,
    // and a NaN bound fails the test too.
    if (!(box.min_x <= x && x < box.max_x && box.min_y <= y && y < box.max_y))
        return false;
    // The screen point in the animation's own pixels.
    kiln::a3d::Vector3f q(x, y, 0.0f);
    Kiln::Matrix4::TransformPoint(q, Kiln::Matrix4::Inverse(render_->get_transformation()));
    // The top byte is the alpha, so even a faint pixel counts as a hit. The render's current time
    // is passed, so the answer follows the animation's movement.
    return (render_->animation()->get_pixel({q.x, q.y}, render_->time(), true, 1.0f) >> 24) != 0;
}

// Takes only the time from the render: the point is the caller's and the colour plain opaque
// white, so the object's own position and tint have no effect here.
void Animation3dSceneObjectRenderable::render_at(Kiln::Graphics& graphics, const FloatPoint& point)
{
    if (const std::shared_ptr<kiln::a3d::Animation>& animation = render_->animation())
        animation->render_at(&graphics, point.x, point.y, render_->time(), 1.0f, Kiln::Color(255, 255, 255, 255), -1);
}

std::size_t Animation3dSceneObjectRenderable::object_names()
{
    // Collected once and kept. The set sorts the names and drops duplicates: objects b, a, b give
    // 2 names, a at index 0 and b at 1. Null objects are skipped.
    if (names_.empty() && render_->animation()) {
        std::set<std::string> names;
        for (const auto& object : render_->animation()->objects)
            if (object)
                names.insert(object->name);
        names_.assign(names.begin(), names.end());
    }
    return names_.size();
}

const std::string& Animation3dSceneObjectRenderable::object_name(std::size_t index)
{
    // Fills the list first, so an index is valid even if the count was never asked for.
    object_names();
    if (index >= names_.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return names_[index];
}

// Draws the animation as it stands now into a new image, its box in the top left corner. Null
// means no animation or no render target.
std::shared_ptr<Kiln::Image> Animation3dSceneObjectRenderable::snapshot()
{
    if (!render_->has_animation())
        return nullptr;
    const kiln::a3d::FloatRect box = render_->out_box();
    // Rounded up so no partly covered column is cut off, then raised to a power of two: 100.2
    // gives 101 and then 128.
    unsigned width = static_cast<unsigned>(std::max(0.0f, std::ceil(box.max_x - box.min_x)));
    unsigned height = static_cast<unsigned>(std::max(0.0f, std::ceil(box.max_y - box.min_y)));
    kiln::next_power_of_two(width);
    kiln::next_power_of_two(height);
    std::shared_ptr<Kiln::Image> image = Kiln::MakeRenderTarget(static_cast<int>(width), static_cast<int>(height));
    if (!image)
        return nullptr;
    const kiln::a3d::Point2f at = render_->position();
    // Moves the box's corner to (0, 0): with the object at 150 and its box starting at 130, it is
    // drawn at 20.
    render_->set_position({at.x - box.min_x, at.y - box.min_y});
    // The object itself is moved for this drawing, so its position must be put back on a failure
    // as well as on success.
    try {
        Kiln::ImageGraphics graphics(image.get());
        draw_if_visible(graphics);
    } catch (...) {
        render_->set_position(at);
        throw;
    }
    render_->set_position(at);
    return image;
}

// UltraVioletSceneObjectRenderable

UltraVioletSceneObjectRenderable::UltraVioletSceneObjectRenderable(std::shared_ptr<Kiln::Image> image, int deep_level)
    : SceneObjectRenderable(std::move(image), deep_level)
{
}

// Shows only the part of the picture that the lamp at the cursor falls on. The result goes into a
// work image that takes the picture's place, and is computed again only when the cursor moves.
void UltraVioletSceneObjectRenderable::update(float)
{
    if (!enabled_ || !is_visible()) {
        lit_ = false;
        return;
    }
    // The picture is taken once, since image() returns the work image as soon as that has been set
    // below.
    if (!captured_) {
        captured_ = true;
        uv_picture_ = image();
        work_.reset();
    }
    if (!uv_picture_)
        return;
    lit_ = true;
    const Kiln::IntPoint light = cursor_of(source_);
    // With an unmoved cursor the work image and the lit rectangle stay as the last pass left them.
    if (light.x == last_light_.x && light.y == last_light_.y)
        return;
    last_light_ = light;
    const int w = uv_picture_->GetWidth();
    const int h = uv_picture_->GetHeight();
    const int lw = light_ ? light_->GetWidth() : 0;
    const int lh = light_ ? light_->GetHeight() : 0;
    // Made once, in the picture's size and fully transparent, so outside lit_rect_ its pixels are
    // zero.
    if (!work_) {
        work_ = std::make_shared<Kiln::MemoryImage>();
        work_->Create(w, h);
        work_->ClearBits();
        set_image(work_);
    }
    std::uint32_t* work = work_->GetBits();
    bool changed = false;
    // Wipes only what the last pass lit: a 64 x 64 spot costs 4096 writes, where an 800 x 600
    // picture would cost 480000.
    if (lit_rect_.right > lit_rect_.left && lit_rect_.bottom > lit_rect_.top) {
        for (int y = lit_rect_.top; y < lit_rect_.bottom; ++y)
            for (int x = lit_rect_.left; x < lit_rect_.right; ++x)
                work[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = 0;
        lit_rect_ = {};
        changed = true;
    }
    const PointI p = picture().position();
    // The lamp is centred on the cursor, and both rectangles are in screen pixels. A 64 x 64 lamp
    // at (100, 50) spans 68 to 132 across; over a picture starting at 80 the hit runs from 80 to
    // 132, columns 0 to 52 of the picture.
    const int light_left = light.x - lw / 2;
    const int light_top = light.y - lh / 2;
    const Rect hit = intersect_rect({light_left, light_top, light_left + lw, light_top + lh}, {p.x, p.y, p.x + w, p.y + h});
    // Also the way out without a lamp, whose size of 0 leaves no overlap, so light_ is not null at
    // the lock below.
    if (hit.right <= hit.left || hit.bottom <= hit.top) {
        lit_ = false;
        if (changed)
            work_->MarkBitsChanged();
        return;
    }
    lit_rect_ = {hit.left - p.x, hit.top - p.y, hit.right - p.x, hit.bottom - p.y};
    Kiln::Image::Lock uv(uv_picture_.get(), Kiln::IntRect(0, 0, w, h), 1);
    Kiln::Image::Lock mask(light_.get(), Kiln::IntRect(0, 0, lw, lh), 1);
    for (int y = lit_rect_.top; y < lit_rect_.bottom; ++y) {
        for (int x = lit_rect_.left; x < lit_rect_.right; ++x) {
            // From a picture pixel through the screen to the lamp's pixel: column 0 of a picture
            // at 80 under a lamp starting at 68 reads lamp column 12.
            const int mx = x + p.x - light_left;
            const int my = y + p.y - light_top;
            std::uint32_t source = 0;
            // The pitch is added to a char pointer, so it counts bytes, and each pixel takes 4. If
            // the lock gave no bits, the pixel stays transparent.
            if (uv.mBits)
                source = *reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(uv.mBits) +
                                                                 static_cast<std::ptrdiff_t>(y) * uv.mPitch +
                                                                 static_cast<std::ptrdiff_t>(x) * 4);
            std::uint32_t light_pixel = 0;
            if (mask.mBits)
                light_pixel = *reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(mask.mBits) +
                                                                      static_cast<std::ptrdiff_t>(my) * mask.mPitch +
                                                                      static_cast<std::ptrdiff_t>(mx) * 4);
            const float uv_alpha = static_cast<float>(source >> 24);
            const float mask_alpha = static_cast<float>(light_pixel >> 24);
            // Multiplies the two alphas and rounds: 200 under a lamp alpha of 128 gives 100. The
            // colour stays the picture's; the lamp's own colour is not used.
            const auto alpha = static_cast<std::uint32_t>(std::floor(uv_alpha * (mask_alpha / 255.0f) + 0.5f));
            work[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                (source & 0x00FFFFFFu) | (alpha << 24);
        }
    }
    // The pixels were written through a raw pointer, so the image has to be told of the change.
    work_->MarkBitsChanged();
}

void UltraVioletSceneObjectRenderable::draw(Kiln::Graphics& graphics)
{
    // While unlit the shadow is left out as well.
    if (lit_)
        SceneObjectRenderable::draw(graphics);
}

// DarknessSceneObjectRenderable

DarknessSceneObjectRenderable::DarknessSceneObjectRenderable(std::shared_ptr<Kiln::Image> image, int deep_level)
    : SceneObjectRenderable(to_power_of_two_image(image, "Размер картинки темноты должен быть кратный степени двойки"),
                            deep_level)
{
}

void DarknessSceneObjectRenderable::set_light(std::shared_ptr<Kiln::Image> image, float scale)
{
    // Padding comes before scaling: a lamp 100 wide becomes 128, and with scale 2 it covers 256
    // pixels, centred on the padded size.
    light_ = to_power_of_two_image(image, "Размер картинки фонаря должен быть кратный степени двойки");
    light_scale_ = scale;
}

void DarknessSceneObjectRenderable::draw(Kiln::Graphics& graphics)
{
    // While inactive the picture is drawn like that of any other object, with its position and
    // shadow.
    if (!active_) {
        SceneObjectRenderable::draw(graphics);
        return;
    }
    const std::shared_ptr<Kiln::Image> picture = image();
    Kiln::ImageGraphics* g = Kiln::ImageGraphics::Of(&graphics);
    if (!picture || !light_ || !g)
        return;
    const Kiln::IntPoint cursor = cursor_of(source_);
    // The mask and both wrap modes belong to the shared graphics, so they are saved here and
    // restored on each way out after this point.
    Kiln::Image* saved_image = g->GetMaskImage();
    const bool saved_wrap_u = g->GetWrapU2();
    const bool saved_wrap_v = g->GetWrapV2();
    // Without wrapping, the lamp is not repeated over the rest of the darkness.
    g->SetWrapU2(false);
    g->SetWrapV2(false);
    g->SetMaskImage(light_.get());
    const float pw = static_cast<float>(picture->GetWidth());
    const float ph = static_cast<float>(picture->GetHeight());
    const float lw = static_cast<float>(light_->GetWidth()) * light_scale_;
    const float lh = static_cast<float>(light_->GetHeight()) * light_scale_;
    const float sx = static_cast<float>(cursor.x);
    const float sy = static_cast<float>(cursor.y);
    // Lamp coordinates of the picture's edges, chosen so that the cursor falls on 0.5. With the
    // cursor at 400, a lamp 256 wide and a picture 1024 wide, they run from -1.0625 to 2.9375, and
    // x = 400 gives 1.5625 - 1.0625 = 0.5.
    const float u_left = -(sx - lw / 2) / lw;
    const float v_top = -(sy - lh / 2) / lh;
    const float u_right = pw / lw + u_left;
    const float v_bottom = ph / lh + v_top;
    const auto alpha = static_cast<std::uint32_t>(SceneObjectRenderable::picture().color().mAlpha);
    // Only the alpha of the object's colour is used, over white: 128 gives 0x80FFFFFF.
    const std::uint32_t colour = (alpha << 24) | 0x00FFFFFFu;
    auto vertex = [&](float x, float y, float u, float v, float u2, float v2) {
        Kiln::TriangleVertex vx;
        vx.x = x;
        vx.y = y;
        vx.u = u;
        vx.v = v;
        vx.u2 = u2;
        vx.v2 = v2;
        vx.color = colour;
        return vx;
    };
    // Two triangles share the diagonal from top left to bottom right. The corners start at (0, 0),
    // so the object's position plays no part while the darkness is active.
    const Kiln::TexturedTriangle triangles[2] = {
        {vertex(0, 0, 0, 0, u_left, v_top), vertex(0, ph, 0, 1, u_left, v_bottom), vertex(pw, ph, 1, 1, u_right, v_bottom)},
        {vertex(pw, ph, 1, 1, u_right, v_bottom), vertex(pw, 0, 1, 0, u_right, v_top), vertex(0, 0, 0, 0, u_left, v_top)}};
    try {
        g->DrawTrianglesTex(picture.get(), triangles, 2);
    } catch (...) {
        g->SetMaskImage(saved_image);
        g->SetWrapU2(saved_wrap_u);
        g->SetWrapV2(saved_wrap_v);
        throw;
    }
    g->SetMaskImage(saved_image);
    g->SetWrapU2(saved_wrap_u);
    g->SetWrapV2(saved_wrap_v);
}

// Returns the same image, not a copy, when it is null or both sides are already powers of two.
// Otherwise it is padded: 300 x 200 becomes 512 x 256.
std::shared_ptr<Kiln::Image> to_power_of_two_image(const std::shared_ptr<Kiln::Image>& image, const std::string& message)
{
    if (!image)
        return image;
    unsigned width = static_cast<unsigned>(std::max(image->GetWidth(), 0));
    unsigned height = static_cast<unsigned>(std::max(image->GetHeight(), 0));
    const unsigned original_width = width;
    const unsigned original_height = height;
    kiln::next_power_of_two(width);
    kiln::next_power_of_two(height);
    if (width == original_width && height == original_height)
        return image;
    // The message appears only in design mode; in either mode the padded image is returned.
    if (design_mode()) {
        platform::message_box(nullptr, platform::utf16_from_utf8(message), u"Error",
                              platform::MB_OK | platform::MB_ICONERROR);
    }
    auto padded = std::make_shared<Kiln::MemoryImage>();
    padded->Create(static_cast<int>(width), static_cast<int>(height));
    // The added strip must be transparent. The picture keeps its top left corner, so its pixel
    // coordinates stay valid.
    padded->ClearBits();
    {
        Kiln::ImageGraphics graphics(padded.get());
        graphics.DrawImage(image.get(), 0, 0);
    }
    return padded;
}

std::shared_ptr<Kiln::Image> renderable_picture(const std::shared_ptr<SceneObjectRenderableInterface>& renderable)
{
    if (!renderable)
        return nullptr;
    // Text, ultraviolet and darkness objects come this way too, so what is returned is their
    // current image, such as the ultraviolet work image once it is in place.
    if (const auto image = std::dynamic_pointer_cast<SceneObjectRenderable>(renderable))
        return image->image();
    return object_renderable_image(renderable.get());
}

} // namespace talvo::kiln_game::kv_engine
