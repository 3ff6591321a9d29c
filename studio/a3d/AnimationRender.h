#pragma once

// One playing instance of a shared animation: its own time, placement,
// tint, mirror and rotation, an optional attachment to a named point of
// another player's animation, textures of its own, and the sound tracks it
// has started. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "framework/graphics/Matrix4.h"
#include "studio/a3d/Animation.h"

namespace Kiln {
class Graphics;
class Image;
}  // namespace Kiln

namespace talvo::kiln::a3d {

class AnimationRender {
 public:
  // A track this player started and the handle of its sound.
  struct PlayingSound {
    std::weak_ptr<Animation::SoundInfo> track;
    std::int32_t handle = 0;
  };

  AnimationRender();
  // Fades out every sound it started.
  ~AnimationRender();
  AnimationRender(const AnimationRender&) = delete;
  AnimationRender& operator=(const AnimationRender&) = delete;

  // Replaces the animation; the time, sounds and textures stay.
  void set_animation(std::shared_ptr<Animation> animation);
  bool has_animation() const { return animation_ != nullptr; }
  const std::shared_ptr<Animation>& animation() const { return animation_; }

  float time() const { return time_; }
  void set_position(const Point2f& p) { position_ = p; }
  const Point2f& position() const { return position_; }
  void set_color(const Kiln::Color& c) { color_ = c; }
  const Kiln::Color& color() const { return color_; }
  // Radians about the screen z axis, around the centre.
  void set_rotation(float angle, const Point2f& centre);
  float rotation() const { return rotation_; }

  // The animation's play time and looping; 0 and false without one.
  float play_time() const;
  bool is_looped() const;
  // Without animation, or once the time is past the play time.
  bool finished() const;

  // Advances the time, starting the tracks whose start and stopping those
  // whose stop the step passes (both by lap when the animation loops its
  // sounds).
  void update(float dt);
  // Jumps to the time: stops every sound, then (unless restart_sounds is
  // clear) starts the tracks audible there at their position.
  void set_time(float t);

  // The animation's pixels to the screen: scale (mirrored), rotation,
  // position, then the attachment chain of the parents.
  Kiln::Matrix4 get_transformation() const;
  // Draws with the player's textures put into the shared animation first
  // (they stay there).
  void render(Kiln::Graphics& g);
  // The screen rectangle of the drawn animation; (0, 0, 0, 0) without one.
  FloatRect out_box() const;
  // The colour the animation draws at a point of its own coordinates (x
  // negated when mirrored); 0 without animation.
  std::uint32_t pixel_at(const math::Point2<int>& point) const;
  // The object under a screen point: through the inverse placement, along
  // the current camera's ray or straight into the screen.
  Object* object_at(const Point2f& point, const Animation::ObjectFilter& filter = {}) const;
  // The image this player draws for the maps of that file name.
  void set_texture(const std::string& name, const std::shared_ptr<Kiln::Image>& image);

  const std::vector<PlayingSound>& playing() const { return playing_; }
  const std::map<std::string, std::shared_ptr<Kiln::Image>>& texture_overrides() const {
    return texture_overrides_;
  }

  float scale = 1;
  bool mirror = false;
  bool restart_sounds = true;
  AnimationRender* parent = nullptr;  // not owned
  std::string attach_name;            // named transformation of the parent's animation
  std::int32_t draw_mode_override = -1;
  std::int32_t draw_mode_filter = -1;

 private:
  float time_ = 0;
  Point2f position_;
  Kiln::Color color_{255, 255, 255, 255};
  std::shared_ptr<Animation> animation_;
  float rotation_ = 0;
  Point2f rotation_centre_;
  std::vector<PlayingSound> playing_;
  std::map<std::string, std::shared_ptr<Kiln::Image>> texture_overrides_;
};

// The ray through a point of the camera's viewport, from the eye (or the
// view plane of an orthographic camera) one step along the view, with y in
// the animation's pixel sense.
Ray camera_ray(const Camera& camera, float x, float y);

}  // namespace talvo::kiln::a3d
