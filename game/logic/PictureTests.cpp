/*
 * Answers whether scene objects touch or hide each other by reducing each to a placed picture and
 * comparing the pictures. The overlap tests need pixels, so they draw a renderable that shows no
 * image into a temporary one. The cover tests draw nothing: they take a mask, an image or an
 * animation's box and know no picture for other renderables. Drawing a renderable that is neither
 * image nor animation moves it for a moment, so an overlap test briefly changes the scene.
 */
#include "game/logic/PictureTests.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/kiln/ImageTests.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int round_half_away(float value) { return static_cast<int>(std::lround(value)); }

struct PlacedImage {
    std::shared_ptr<Kiln::Image> image;
    Kiln::IntPoint position;
};

using Picture = std::variant<std::monostate, PlacedImage, Rect>;

Kiln::IntPoint offset(const Kiln::IntPoint& a, const Kiln::IntPoint& b) { return {a.x + b.x, a.y + b.y}; }

// The input mask of a material object that has one.
bool mask_of(const RenderableSceneObjectFace& object, PlacedImage& out)
{
    // out is written only when a mask is found, so a caller can go on to the renderable after
    // false.
    const auto* material = dynamic_cast<const MaterialSceneObjectFace*>(&object);
    if (!material)
        return false;
    std::shared_ptr<Kiln::Image> mask = material->input_mask();
    if (!mask)
        return false;
    out = {std::move(mask), offset(object.rounded_position(), material->mask_offset())};
    return true;
}

Rect rect_of(const PlacedImage& placed)
{
    return {placed.position.x, placed.position.y, placed.position.x + placed.image->GetWidth(),
            placed.position.y + placed.image->GetHeight()};
}

std::shared_ptr<Kiln::MemoryImage> cleared_image(int width, int height)
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    // A negative size, as from an inverted box, becomes 0 instead of reaching Create.
    image->Create(std::max(width, 0), std::max(height, 0));
    image->ClearBits();
    return image;
}

// Puts the renderable back where it was when the drawing ends, however.
class PositionRestorer {
public:
    explicit PositionRestorer(SceneObjectRenderableInterface& renderable)
        : renderable_(renderable), position_(renderable.position())
    {
    }
    ~PositionRestorer() { renderable_.set_position(position_); }
    PositionRestorer(const PositionRestorer&) = delete;
    PositionRestorer& operator=(const PositionRestorer&) = delete;

private:
    SceneObjectRenderableInterface& renderable_;
    Kiln::IntPoint position_;
};

} // namespace

FloatVector rect_size(const FloatRect& rect) { return {rect.right - rect.left, rect.bottom - rect.top}; }

Rect intersect_rect(const Rect& a, const Rect& b)
{
    Rect r = a;
    intersect_rect_in_place(r, b);
    return r;
}

void intersect_rect_in_place(Rect& a, const Rect& b)
{
    a.left = std::max(a.left, b.left);
    a.right = std::min(a.right, b.right);
    a.top = std::max(a.top, b.top);
    a.bottom = std::min(a.bottom, b.bottom);
    // Rectangles apart leave the right edge below the left: 0..10 and 20..30 give left 20 and
    // right 10, and raising right to 20 makes the width 0 instead of negative.
    if (a.right < a.left)
        a.right = a.left;
    if (a.bottom < a.top)
        a.bottom = a.top;
}

namespace {

// The animation's current frame drawn into its box; the box's rounded
// top-left corner goes to out.
std::shared_ptr<Kiln::Image> animation_frame(AnimationRenderableFace& animation, Kiln::IntPoint& top_left)
{
    const FloatRect box = animation.bounding_box();
    top_left = {round_half_away(box.left), round_half_away(box.top)};
    const FloatVector size = rect_size(box);
    std::shared_ptr<Kiln::MemoryImage> image = cleared_image(round_half_away(size.x), round_half_away(size.y));
    {
        Kiln::ImageGraphics graphics(image.get());
        // Drawn where it stands, moved so that its box's corner is the image's.
        const FloatPoint at = animation.position_f();
        // Subtracting the rounded corner shifts the drawing by whole pixels, so the fraction of
        // the position is kept: position 25.5 with corner 10 draws at 15.5.
        animation.render_at(graphics, {at.x - static_cast<float>(top_left.x), at.y - static_cast<float>(top_left.y)});
    }
    return image;
}

} // namespace

bool image_overlaps_animation(Kiln::Image& image, const Kiln::IntPoint& at, AnimationRenderableFace& animation,
                              std::uint8_t step)
{
    Kiln::IntPoint top_left{0, 0};
    const std::shared_ptr<Kiln::Image> frame = animation_frame(animation, top_left);
    return frame && images_overlap(image, at, *frame, top_left, 8, step);
}

std::shared_ptr<Kiln::Image> object_renderable_image(SceneObjectRenderableInterface* renderable)
{
    if (!renderable)
        return {};
    // Hands out the renderable's own image, which may be null, while the cases below draw a new
    // one at each call.
    if (auto* shows_image = dynamic_cast<ImageRenderableFace*>(renderable))
        return shows_image->image();
    if (auto* animation = dynamic_cast<AnimationRenderableFace*>(renderable)) {
        Kiln::IntPoint top_left{0, 0};
        return animation_frame(*animation, top_left);
    }
    const IntSize size = renderable->dimensions();
    std::shared_ptr<Kiln::MemoryImage> image = cleared_image(size.width, size.height);
    {
        // Must be built before the move, since it records the position when constructed; the
        // graphics object, declared later, is destroyed before the position goes back.
        PositionRestorer restorer(*renderable);
        renderable->set_position(Kiln::IntPoint{0, 0});
        Kiln::ImageGraphics graphics(image.get());
        renderable->draw_if_visible(graphics);
    }
    return image;
}

bool objects_crossing(const RenderableSceneObjectFace& a, const RenderableSceneObjectFace& b, bool accurate)
{
    // The alpha threshold of 1 counts even faint pixels; without accurate, a contact that falls
    // between the sampled pixels can go unnoticed.
    return objects_overlap(a, b, 1, accurate ? 1 : 8);
}

bool objects_overlap(const RenderableSceneObjectFace& a, const RenderableSceneObjectFace& b, std::uint8_t threshold,
                     std::uint8_t step)
{
    auto find = [](const RenderableSceneObjectFace& object, PlacedImage& out) {
        if (mask_of(object, out))
            return true;
        const std::shared_ptr<SceneObjectRenderableInterface> renderable = object.renderable();
        if (!renderable)
            return false;
        out.position = renderable->position();
        if (auto* shows_image = dynamic_cast<ImageRenderableFace*>(renderable.get()))
            out.image = shows_image->image();
        else
            out.image = object_renderable_image(renderable.get());
        return out.image != nullptr;
    };
    PlacedImage pa;
    PlacedImage pb;
    // An object with no picture overlaps nothing, and when the first has none the second is not
    // looked up at all.
    if (!find(a, pa) || !find(b, pb))
        return false;
    return images_overlap(*pa.image, pa.position, *pb.image, pb.position, threshold, step);
}

namespace {

// Gives the empty alternative when there is no mask and the renderable is missing, has a null
// image, or is neither image nor animation; object_covers then answers false whichever side it is
// on.
Picture picture_of(const RenderableSceneObjectFace& object)
{
    PlacedImage placed;
    if (mask_of(object, placed))
        return placed;
    const std::shared_ptr<SceneObjectRenderableInterface> renderable = object.renderable();
    if (!renderable)
        return {};
    if (auto* shows_image = dynamic_cast<ImageRenderableFace*>(renderable.get())) {
        std::shared_ptr<Kiln::Image> image = shows_image->image();
        if (!image)
            return {};
        return PlacedImage{std::move(image), renderable->position()};
    }
    if (auto* animation = dynamic_cast<AnimationRenderableFace*>(renderable.get())) {
        const FloatRect box = animation->bounding_box();
        const FloatPoint at = renderable->position_f();
        const int x = round_half_away(at.x + box.left);
        const int y = round_half_away(at.y + box.top);
        const FloatVector size = rect_size(box);
        return Rect{x, y, x + round_half_away(size.x), y + round_half_away(size.y)};
    }
    return {};
}

// b lies in a when clipping it to a changes nothing: against a span 0..10, 2..5 stays 2..5, while
// 2..12 is cut to 2..10 and differs.
bool contains(const Rect& a, const Rect& b) { return intersect_rect(a, b) == b; }

} // namespace

bool object_covers(const RenderableSceneObjectFace& a, const RenderableSceneObjectFace& b)
{
    const Picture pa = picture_of(a);
    const Picture pb = picture_of(b);
    const auto* image_a = std::get_if<PlacedImage>(&pa);
    const auto* image_b = std::get_if<PlacedImage>(&pb);
    const auto* rect_a = std::get_if<Rect>(&pa);
    const auto* rect_b = std::get_if<Rect>(&pb);
    // Pixels are compared only between two images. Once an animation's box takes part, an image
    // counts by its full rectangle, transparent parts included.
    if (image_a && image_b)
        return image_covers(*image_a->image, image_a->position, *image_b->image, image_b->position, 1, true);
    if (rect_a && image_b)
        return contains(*rect_a, rect_of(*image_b));
    if (image_a && rect_b)
        return contains(rect_of(*image_a), *rect_b);
    if (rect_a && rect_b)
        return contains(*rect_a, *rect_b);
    return false;
}

bool is_above_in_draw_order(const std::vector<std::shared_ptr<RenderableSceneObjectFace>>& ordered,
                            const std::shared_ptr<RenderableSceneObjectFace>& object)
{
    bool met = false;
    for (const std::shared_ptr<RenderableSceneObjectFace>& entry : ordered) {
        if (!met) {
            met = entry == object;
            continue;
        }
        // Entries up to and including the object were passed over above. Each later one is tested
        // alone, so two shown objects that hide the left and the right half between them still
        // leave the answer true.
        if (entry && object && entry->shown() && object_covers(*entry, *object))
            return false;
    }
    return true;
}

} // namespace talvo::kiln_game::kv_engine
