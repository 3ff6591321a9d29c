/*
 * Copies or shares an object's input mask once, at construction, and then draws it at half opacity
 * where the object now is. Each method locks the weak handle for itself, as the object may go
 * between an update and a draw.
 */
#include "game/world/renderables/MaterialObjectInputMaskRenderable.h"

#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/renderables/InputMasks.h"
#include "studio/a3d/ImageDrawing.h"

namespace talvo::kiln_game::kv_engine {

MaterialObjectInputMaskRenderable::MaterialObjectInputMaskRenderable(std::weak_ptr<MaterialSceneObject> object)
    : object_(std::move(object))
{
    const std::shared_ptr<MaterialSceneObject> alive = object_.lock();
    if (!alive || !alive->input_mask())
        return;
    // The bit mask is converted only here, so a mask the object gets later does not change the
    // overlay.
    if (const auto* bits = dynamic_cast<const InputMaskImage*>(alive->input_mask().get()))
        mask_picture_ = bits->to_memory_image();
    else
        mask_picture_ = alive->input_mask();
}

MaterialObjectInputMaskRenderable::~MaterialObjectInputMaskRenderable() = default;

void MaterialObjectInputMaskRenderable::update(float)
{
    const std::shared_ptr<MaterialSceneObject> object = object_.lock();
    if (!object) {
        remove();
        return;
    }
    // Set at each update, so the overlay follows a change of the object's level.
    if (const auto renderable = object->renderable())
        set_deep_level(renderable->deep_level() + 1);
}

void MaterialObjectInputMaskRenderable::draw(Kiln::Graphics& graphics)
{
    const std::shared_ptr<MaterialSceneObject> object = object_.lock();
    if (!object || !object->shown() || !mask_picture_)
        return;
    const Kiln::IntPoint at = object->rounded_position();
    const Kiln::IntPoint offset = object->mask_offset();
    const int x = at.x + offset.x;
    const int y = at.y + offset.y;
    if (object->angle() == 0.0f) {
        talvo::kiln::draw_image_alpha(mask_picture_.get(), &graphics, x, y, 0.5f, 0);
        return;
    }
    const FloatPoint centre = object->rotation_centre();
    // The rotation centre counts from the object's corner but the mask starts at its own offset:
    // with centre 50 and offset 10 the mask turns about its own 40, the same screen point.
    talvo::kiln::draw_image_rotated_alpha(mask_picture_.get(), &graphics, static_cast<float>(x), static_cast<float>(y), 0.5f,
                                          object->angle(), centre.x + static_cast<float>(at.x - x),
                                          centre.y + static_cast<float>(at.y - y), 0);
}

} // namespace talvo::kiln_game::kv_engine
