/*
 * Animates a container's contents as one picture that grows out of a point, or shrinks back into
 * it when closing. The first update composes the picture and fixes the start point and size; later
 * updates count the time down, and the end runs the completion callback and removes the
 * renderable. Drawing derives the place, size, opacity and darkness from the one progress value,
 * so they stay in step.
 */
#include "game/world/renderables/ContainerZoomRenderable.h"

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/ActionQueries.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/world/objects/ContainerSceneObjects.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Utils.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {

// The container is held by plain pointer and read at the first update, so it must still exist
// then. The need for a fader is read once, here.
ZoomFromPointContainerRenderable::ZoomFromPointContainerRenderable(ContainerSceneObject& container)
    : container_(&container), darken_(container.need_fader())
{
}

ZoomFromPointContainerRenderable::~ZoomFromPointContainerRenderable() = default;

const std::string& ZoomFromPointContainerRenderable::effect_choices()
{
    static const std::string choices = "alpha_fade; zoom_from_point";
    return choices;
}

void ZoomFromPointContainerRenderable::prepare()
{
    prepared_ = true;
    const ContainerSceneObject& c = *container_;
    const Kiln::IntPoint at = c.rounded_position();
    // With an input mask the zoom starts at the mask's centre, otherwise at the centre of the
    // object's box. An object at 100 with a mask offset of 10 and a mask width of 40 gives x =
    // 130.
    if (const std::shared_ptr<Kiln::Image> mask = c.input_mask()) {
        const Kiln::IntPoint offset = c.mask_offset();
        zoom_point_ = {at.x + offset.x + mask->GetWidth() / 2, at.y + offset.y + mask->GetHeight() / 2};
    } else {
        zoom_point_ = {at.x + c.dimensions().width / 2, at.y + c.dimensions().height / 2};
    }
    if (const logic::BaseScene* scene = c.scene())
        picture_ = create_container_image(c.contents_names(), *scene, target_);
    if (!picture_)
        return;
    math::Dimensions2<int> size{picture_->GetWidth(), picture_->GetHeight()};
    math::Point2<int> unused;
    // Fits the picture's size to 100 x 100 for the small end of the zoom; the offset it also
    // yields is not needed.
    kiln::fit_size_centered({100, 100}, size, unused);
    start_size_ = size;
}

void ZoomFromPointContainerRenderable::update(float dt)
{
    if (!prepared_)
        prepare();
    // Nothing to show: done at once.
    if (!picture_)
        remaining_ = 0.0f;
    else
        remaining_ -= dt;
    if (remaining_ <= 0.0f && !is_removed()) {
        if (on_complete_) {
            // The callback runs from a copy, so it may replace or clear on_complete_ while it
            // runs. It is called before the removal, and the is_removed test above keeps a
            // finished effect from completing again.
            const std::function<void()> callback = on_complete_;
            callback();
        }
        remove();
    }
}

float ZoomFromPointContainerRenderable::progress() const
{
    // With a duration of 0.5 and 0.2 remaining, the part is 0.4: progress is 0.4 when closing and
    // 0.6 when opening. The clamp covers the last step, which can take the time below zero.
    const float part = std::clamp(remaining_ / duration_, 0.0f, 1.0f);
    return closing_ ? part : 1.0f - part;
}

void ZoomFromPointContainerRenderable::frame(math::Point2<int>& top_left, math::Dimensions2<int>& size, int& darkness) const
{
    const float f = progress();
    const int w = picture_ ? picture_->GetWidth() : 0;
    const int h = picture_ ? picture_->GetHeight() : 0;
    // Size and centre are interpolated separately. For a start width of 100, a picture width of
    // 500 and a progress of 0.5, the width is 300; a centre halfway between 200 and 600 is 400, so
    // the left edge is 250.
    size = {start_size_.width + round_half_away(static_cast<float>(w - start_size_.width) * f),
            start_size_.height + round_half_away(static_cast<float>(h - start_size_.height) * f)};
    const float tx = static_cast<float>(target_.x + w / 2);
    const float ty = static_cast<float>(target_.y + h / 2);
    const float cx = static_cast<float>(zoom_point_.x) + f * (tx - static_cast<float>(zoom_point_.x));
    const float cy = static_cast<float>(zoom_point_.y) + f * (ty - static_cast<float>(zoom_point_.y));
    top_left = {round_half_away(cx - static_cast<float>(size.width) * 0.5f),
                round_half_away(cy - static_cast<float>(size.height) * 0.5f)};
    darkness = 0;
    // The darkness starts at the threshold and reaches the full fader alpha at progress 1. With a
    // threshold of 0.5, an alpha of 0.8 and a progress of 0.75 it is 0.8 * 0.25 / 0.5 * 255 = 102.
    if (darken_ && f > fade_threshold_)
        darkness = round_half_away(ContainerFaderSceneObject::fader_alpha() * (f - fade_threshold_) /
                                   (1.0f - fade_threshold_) * 255.0f);
}

void ZoomFromPointContainerRenderable::draw(Kiln::Graphics& graphics)
{
    // The zero-size test also protects the scale divisions below.
    if (!picture_ || picture_->GetWidth() <= 0 || picture_->GetHeight() <= 0)
        return;
    math::Point2<int> top_left;
    math::Dimensions2<int> size;
    int darkness = 0;
    frame(top_left, size, darkness);
    const Kiln::Color saved = graphics.GetColor();
    if (darkness > 0) {
        const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
        // The darkening is filled before the picture is drawn, so it lies behind it and covers the
        // whole application area.
        graphics.SetColor(Kiln::Color(0, 0, 0, darkness));
        if (app)
            graphics.FillRect(0, 0, app->GetWidth(), app->GetHeight());
    }
    kiln::draw_image_scaled_centered(
        picture_.get(), &graphics, static_cast<float>(top_left.x), static_cast<float>(top_left.y),
        static_cast<float>(size.width) / static_cast<float>(picture_->GetWidth()),
        static_cast<float>(size.height) / static_cast<float>(picture_->GetHeight()), kiln::white_with_alpha(progress()), 0);
    graphics.SetColor(saved);
}

std::shared_ptr<Kiln::Image> ZoomFromPointContainerRenderable::create_container_image(const std::string& names,
                                                                                      const logic::BaseScene& scene,
                                                                                      math::Point2<int>& top_left)
{
    ProfileBlock block("create_container_image");
    // A set, so a name listed twice is drawn once, and the pictures are gathered in name order.
    std::set<std::string> wanted;
    split_into_set(wanted, names);
    std::vector<std::shared_ptr<SceneObjectRenderableInterface>> pictures;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const std::string& name : wanted) {
        if (name == ContainerFaderSceneObject::object_name())
            continue;
        const std::shared_ptr<RenderableSceneObjectFace> object = find_renderable_object(scene, name);
        if (!object || !object->renderable())
            continue;
        // Brings the object up to date without advancing time. The renderable is fetched again
        // afterwards, because the update may have changed or dropped it.
        if (auto* game_object = dynamic_cast<logic::BaseGameObject*>(object.get()))
            game_object->update(0.0f);
        std::shared_ptr<SceneObjectRenderableInterface> picture = object->renderable();
        if (!picture)
            continue;
        const Kiln::IntPoint at = picture->position();
        const IntSize size = picture->dimensions();
        // Grows the common bounds: boxes from 10 to 60 and from 40 to 120 give 10 to 120, an image
        // 110 wide.
        left = std::min(left, at.x);
        top = std::min(top, at.y);
        right = std::max(right, at.x + size.width);
        bottom = std::max(bottom, at.y + size.height);
        pictures.push_back(std::move(picture));
    }
    // With no pictures the bounds still hold their extreme start values, so this return must come
    // before the subtraction. top_left is left untouched.
    if (pictures.empty() || right <= left || bottom <= top)
        return nullptr;
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(right - left, bottom - top);
    image->ClearBits();
    // Lower levels are drawn first and end up underneath; the stable sort keeps name order among
    // equal levels.
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const auto& a, const auto& b) { return a->deep_level() < b->deep_level(); });
    {
        Kiln::ImageGraphics graphics(image.get());
        for (const auto& picture : pictures) {
            const bool visible = picture->is_visible();
            const Kiln::IntPoint at = picture->position();
            // These are the scene's own renderables, borrowed for one draw: each is shifted to the
            // image's origin, shown even if hidden, then given back its visibility and position.
            // With a left bound of 10, a picture at 40 is drawn at 30.
            picture->set_position(Kiln::IntPoint{at.x - left, at.y - top});
            picture->set_visible(true);
            picture->draw_if_visible(graphics);
            picture->set_visible(visible);
            picture->set_position(at);
        }
    }
    top_left = {left, top};
    return image;
}

} // namespace talvo::kiln_game::kv_engine
