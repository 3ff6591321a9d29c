#pragma once
// Tests on what the player sees of scene objects: whether two objects touch,
// whether one hides another, whether nothing drawn over an object hides it,
// and the picture of a renderable as an image. An object's picture is its
// input mask when it is a material object that has one, else the picture of
// its renderable.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/logic/EngineFaces.h"

namespace talvo::kiln_game::kv_engine {

// (right - left, bottom - top).
FloatVector rect_size(const FloatRect& rect);
// The common part; rectangles that do not meet give an empty one of zero
// width or height at the larger left and top.
Rect intersect_rect(const Rect& a, const Rect& b);
void intersect_rect_in_place(Rect& a, const Rect& b);

// The renderable's own image when it shows one; otherwise a new image drawn
// from it on transparent black (an animation at its box, any other
// renderable at (0, 0) and put back where it was, even when drawing throws).
std::shared_ptr<Kiln::Image> object_renderable_image(SceneObjectRenderableInterface* renderable);

// Whether the image, its top-left corner at the point, meets the current
// frame of the animation as drawn where the animation stands (alpha 8 in
// both, sampled every step pixels).
bool image_overlaps_animation(Kiln::Image& image, const Kiln::IntPoint& at, AnimationRenderableFace& animation,
                              std::uint8_t step);

// Whether the opaque parts of the two objects' pictures meet, sampled every
// pixel when accurate and every 8th otherwise.
bool objects_crossing(const RenderableSceneObjectFace& a, const RenderableSceneObjectFace& b, bool accurate);
// The same with the alpha that both pictures must reach and the sampling
// step.
bool objects_overlap(const RenderableSceneObjectFace& a, const RenderableSceneObjectFace& b, std::uint8_t threshold,
                     std::uint8_t step);
// Whether A hides B (animations compare by their boxes).
bool object_covers(const RenderableSceneObjectFace& a, const RenderableSceneObjectFace& b);
// Whether no shown object after B in the draw-ordered list (bottom first)
// hides B; true as well when B is not in the list.
bool is_above_in_draw_order(const std::vector<std::shared_ptr<RenderableSceneObjectFace>>& ordered,
                            const std::shared_ptr<RenderableSceneObjectFace>& object);

} // namespace talvo::kiln_game::kv_engine
