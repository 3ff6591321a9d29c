#pragma once
// The members of Lua "Object" that read or change the objects' pictures:
// overlap tests, alpha combining and stamping of scene images, pixel reads
// and animation textures. Image points are in the object's own image and
// are rounded half away from zero.

#include <string>

#include "scripting/bindings/LuaEngineFaces.h"
#include "scripting/bindings/LuaValueTypes.h"

namespace talvo::kiln_game::kv_engine {

// "mul" 0, "add" 1, "sub" 2, "rep" 3 (exact); -1 for any other text.
int lua_alpha_mode(const std::string& mode);

// Whether the two objects' pictures (a material object's input mask, else
// its renderable's picture) share a pixel of alpha at least 1, sampled every
// step pixels; false when either has no picture.
bool objects_crossing(const LuaSceneObjectFace& a, const LuaSceneObjectFace& b, int step);
// Combines the alpha of the scene image into the object's image with its
// top-left at the point; an unknown mode only hands the image back.
void object_apply_alpha(LuaSceneObjectFace& object, const math::PositionF& point, const std::string& image_id,
                        const std::string& mode);
// Draws the scene image onto the object's image at the point.
void object_apply_image(LuaSceneObjectFace& object, const math::PositionF& point, const std::string& image_id);
// The pixel of the object's image at the point; (0, 0, 0, 0) outside it or
// without an image renderable.
LuaColor object_pixel(const LuaSceneObjectFace& object, const math::PositionF& point);
// Hands the scene image (empty when the scene has none) to the animation
// renderable's texture of the name; nothing for other renderables.
void object_set_animation_texture(LuaSceneObjectFace& object, const std::string& texture, const std::string& image_id);

} // namespace talvo::kiln_game::kv_engine
