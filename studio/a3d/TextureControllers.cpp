/*
 * Drives a texture map from a time: by choosing a frame image, by building a texture matrix, or by
 * setting the time of a video image. Each apply finds the map by casting the controller's target
 * and leaves other targets alone. Loading also derives the active time range from the loaded
 * animation or keys, which is why it comes after the base class's load.
 */
#include "studio/a3d/TextureControllers.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/video/VideoImage.h"
#include "studio/a3d/AnimationParts.h"
#include "talvo/io/SharedPtr.h"

namespace talvo::kiln::a3d {

void TextureAnimationController::apply(float time) {
  if (!enabled) return;
  const float t = local_time(time);
  Map* map = dynamic_cast<Map*>(target);
  if (!map || !animation) return;
  const std::int32_t index = animation->frame_at(t);
  // The map receives the index as the animation gave it; only the image lookup below is limited to
  // the list. Index 7 with 3 images stores 7 and shows image 2.
  map->current_frame = index;
  if (!map->images.empty()) {
    const std::size_t last = map->images.size() - 1;
    const std::size_t i = index < 0 ? 0 : std::min<std::size_t>(std::size_t(index), last);
    map->texture = map->images[i];
  }
}

void TextureAnimationController::save(io::OStream& s) const {
  g::Controller::save(s);
  io::write_shared_ref(s, animation);
}

void TextureAnimationController::load(io::IStream& s) {
  g::Controller::load(s);
  if (!s) return;
  io::read_shared_ref(s, animation);
  if (animation) {
    // The animation's own range replaces whatever the base load left here; without an animation
    // that stays.
    min_time = animation->start_time();
    max_time = animation->end_time();
  }
}

template <class I, bool A>
Kiln::Matrix4 BasicTextureTransformationController<I, A>::matrix_at(float t) const {
  const auto pick = [t](const I& interp, float fallback) {
    return interp.keys.empty() ? fallback : interp.value(t);
  };
  const float ou = pick(offset_u, default_offset_u);
  const float ov = pick(offset_v, default_offset_v);
  const float su = pick(scale_u, default_scale_u);
  const float sv = pick(scale_v, default_scale_v);
  const float an = pick(angle, default_angle);

  Kiln::Matrix4 m = Kiln::Matrix4::Identity();
  // Texture coordinates are row vectors, so row 2 holds the translation. Moving the centre to the
  // origin first makes the rotation and scale turn about (0.5, 0.5); the last two additions move
  // it back.
  m.m[2][0] = -ou - 0.5f;
  m.m[2][1] = -ov - 0.5f;
  if (an != 0) {
    const float c = std::cos(-an);
    const float s = std::sin(-an);
    // The translation row is rotated too. For a quarter turn, (-0.5, -0.5) becomes (-0.5, 0.5) and
    // ends as (0, 1), while the centre stays in place.
    for (auto& row : m.m) {
      const float x = row[0], y = row[1];
      row[0] = c * x - s * y;
      row[1] = s * x + c * y;
    }
  }
  if (su != 1 || sv != 1) m.Scale(su, sv, 1, 1);
  m.m[2][0] += 0.5f;
  m.m[2][1] += 0.5f;
  return m;
}

template <class I, bool A>
void BasicTextureTransformationController<I, A>::apply(float time) {
  if (!enabled) return;
  // The matrix is kept on the controller even when the target is not a map.
  texture_matrix = matrix_at(local_time(time));
  if (Map* map = dynamic_cast<Map*>(target)) map->texture_matrix = texture_matrix;
}

template <class I, bool A>
void BasicTextureTransformationController<I, A>::save(io::OStream& s) const {
  g::Controller::save(s);
  for (const I* interp : {&offset_u, &offset_v, &scale_u, &scale_v, &angle}) interp->save(s);
  for (float v :
       {default_offset_u, default_offset_v, default_scale_u, default_scale_v, default_angle})
    s.write_value(v);
}

template <class I, bool A>
void BasicTextureTransformationController<I, A>::load(io::IStream& s) {
  g::Controller::load(s);
  I* const interps[] = {&offset_u, &offset_v, &scale_u, &scale_v, &angle};
  for (I* interp : interps) {
    if (!s) return;
    interp->load(s);
  }
  for (float* v :
       {&default_offset_u, &default_offset_v, &default_scale_u, &default_scale_v, &default_angle})
    s.read_value(*v);
  float lo = 100000.0f, hi = 0.0f;
  for (const I* interp : interps) {
    // Channels without keys do not widen the range unless A is set. Keyed channels covering 2 to 5
    // and 1 to 4 give 1 to 5.
    if (!A && interp->keys.empty()) continue;
    lo = std::min(lo, interp->begin_time);
    hi = std::max(hi, interp->end_time);
  }
  key_begin = min_time = lo;
  key_end = max_time = hi;
}

void MapVideoTextureController::apply(float time) {
  Map* map = dynamic_cast<Map*>(target);
  if (!map) return;
  // Passes the time on unchanged, without local_time. A map with no texture yields a null cast and
  // is skipped.
  if (auto* video = dynamic_cast<Kiln::VideoImage*>(map->texture.get())) video->SetTime(time);
}

// The template bodies exist only in this file and the header declares these two instantiations
// extern, so another interpolator type needs its own line here.
template class BasicTextureTransformationController<g::LinearInterpolator<g::LinearKey<float>>,
                                                    false>;
template class BasicTextureTransformationController<g::DiscreteInterpolator<g::DiscreteKey<float>>,
                                                    true>;

}  // namespace talvo::kiln::a3d
