#include "scripting/bindings/LuaObjectPictures.h"

#include <cmath>
#include <memory>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln_game/ImageHelpers.h"

namespace talvo::kiln_game::kv_engine {

namespace {

struct Picture {
    std::shared_ptr<Kiln::Image> image;
    IntPoint place;
};

// The input mask of a material object, else the renderable's picture.
Picture picture_of(const LuaSceneObjectFace& object)
{
    if (std::shared_ptr<Kiln::Image> mask = object.input_mask()) {
        const math::Point2<int> at = math::rounded_point(object.position());
        const math::Point2<int> offset = object.input_offset();
        return {std::move(mask), {at.x + offset.x, at.y + offset.y}};
    }
    return {object.renderable_picture(), object.renderable_position()};
}

} // namespace

int lua_alpha_mode(const std::string& mode)
{
    if (mode == "mul")
        return 0;
    if (mode == "add")
        return 1;
    if (mode == "sub")
        return 2;
    if (mode == "rep")
        return 3;
    return -1;
}

bool objects_crossing(const LuaSceneObjectFace& a, const LuaSceneObjectFace& b, int step)
{
    const Picture first = picture_of(a);
    const Picture second = picture_of(b);
    if (!first.image || !second.image)
        return false;
    return images_overlap(first.image.get(), first.place, second.image.get(), second.place, 1,
                          static_cast<std::uint8_t>(step));
}

void object_apply_alpha(LuaSceneObjectFace& object, const math::PositionF& point, const std::string& image_id,
                        const std::string& mode)
{
    const std::shared_ptr<Kiln::Image> source = object.scene_image(image_id);
    if (!source)
        return;
    const std::shared_ptr<Kiln::Image> destination = object.renderable_image();
    if (!destination)
        return;
    const int combine = lua_alpha_mode(mode);
    if (combine >= 0)
        combine_image_alpha(destination.get(), source.get(), math::rounded_point(point), combine);
    object.set_renderable_image(destination);
}

void object_apply_image(LuaSceneObjectFace& object, const math::PositionF& point, const std::string& image_id)
{
    const std::shared_ptr<Kiln::Image> source = object.scene_image(image_id);
    if (!source)
        return;
    const std::shared_ptr<Kiln::Image> destination = object.renderable_image();
    if (!destination)
        return;
    const math::Point2<int> at = math::rounded_point(point);
    {
        Kiln::ImageGraphics graphics(destination.get());
        graphics.DrawImage(source.get(), at.x, at.y);
    }
    object.set_renderable_image(destination);
}

LuaColor object_pixel(const LuaSceneObjectFace& object, const math::PositionF& point)
{
    const std::shared_ptr<Kiln::Image> image = object.renderable_image();
    const math::Point2<int> at = math::rounded_point(point);
    if (!image || at.x < 0 || at.y < 0 || at.x >= image->GetWidth() || at.y >= image->GetHeight())
        return LuaColor(0, 0, 0, 0);
    const Kiln::Color color = image->ReadPixel(at.x, at.y);
    return LuaColor(color.mRed, color.mGreen, color.mBlue, color.mAlpha);
}

void object_set_animation_texture(LuaSceneObjectFace& object, const std::string& texture, const std::string& image_id)
{
    if (kiln::a3d::AnimationRender* render = object.animation_render())
        render->set_texture(texture, object.scene_image(image_id));
}

} // namespace talvo::kiln_game::kv_engine
