#pragma once

// A flip-book animation cut from one image: the frames come from the
// image's frame data (its "_anim.dat" file, else an even grid of cells),
// the frame shown follows the play time, and the spot plays forward or
// backward, once or in a loop, tinted, additive, mirrored, rotated, scaled
// or through an extra matrix. The rectangle's top-left is where the whole
// frame is drawn; its size is the frame size. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "framework/core/types/Color.h"
#include "framework/d3d/Matrix4.h"
#include "studio/kiln/AnimationData.h"
#include "studio/kiln_gui/controls/BasicSpot.h"
#include "talvo/math/Dimensions2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {

class AnimationSpot : public BasicSpot {
 public:
  struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameRect&, const FrameRect&) = default;
  };

  AnimationSpot();
  ~AnimationSpot() override;

  void on_draw(Kiln::Graphics* g) override;
  bool on_update(float seconds) override;
  // Clears the fraction of a float position.
  void on_position_changed() override;
  void on_dimensions_changed() override;
  virtual std::shared_ptr<AnimationSpot> clone() const;

  // The grid (columns, rows) that cuts an image without a "_anim.dat"
  // file; without one the image's own grid serves. Takes effect at the
  // next set_image; the image itself is never changed. A count below 1
  // becomes 1.
  void set_grid(int columns, int rows);
  std::optional<math::Dimensions2<int>> grid() const { return grid_; }

  // Takes the frames from the main skin (cached); with frames the
  // rectangle takes the frame size.
  void set_image(const std::shared_ptr<Kiln::Image>& image);
  const std::shared_ptr<Kiln::Image>& image() const { return image_; }
  const std::shared_ptr<AnimationData>& frames() const { return frames_; }
  void set_play_time(float seconds);
  // Then an update of 0 seconds, so a time past the end ends or restarts
  // the play.
  void set_time(float seconds);
  void start();
  void stop();
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool is_playing() const { return playing_ && !paused_; }
  bool finished() const { return finished_; }

  bool loop() const { return loop_; }
  void set_loop(bool loop) { loop_ = loop; }
  bool mirror() const { return mirror_; }
  void set_mirror(bool mirror) { mirror_ = mirror; }
  bool additive() const { return additive_; }
  void set_additive(bool additive) { additive_ = additive; }
  bool hide_when_finished() const { return hide_when_finished_; }
  void set_hide_when_finished(bool hide) { hide_when_finished_ = hide; }
  // 0 forward, 1 backward; any other value makes the next advance throw.
  int direction() const { return direction_; }
  void set_direction(int direction) { direction_ = direction; }
  const Kiln::Color& color() const { return color_; }
  void set_color(const Kiln::Color& color) { color_ = color; }
  // 1 for 255, else the colour's alpha / 255; set stores value x 255 + 0.5
  // held to 0..255.
  float alpha() const;
  void set_alpha(float alpha);
  float rotation() const { return rotation_; }
  void set_rotation(float radians) { rotation_ = radians; }
  float scale() const { return scale_; }
  void set_scale(float scale) { scale_ = scale; }
  const Kiln::Matrix4& matrix() const { return matrix_; }
  void set_matrix(const Kiln::Matrix4& matrix);

  float time_seconds() const { return static_cast<float>(time_) / 1000.0f; }
  float play_time_seconds() const { return static_cast<float>(play_time_) / 1000.0f; }
  int time_ms() const { return time_; }
  int play_time_ms() const { return play_time_; }
  int frame_time_ms() const { return frame_time_; }
  int frame_index() const { return frame_index_; }
  const FrameRect& frame_rect() const { return frame_rect_; }

  // The rectangle's top-left plus the fraction; set truncates toward zero
  // and keeps the cut-off parts.
  math::Point2<float> float_position() const;
  void set_float_position(float x, float y);

  unsigned frame_count() const;
  FrameSize frame_size() const;
  // The rectangle around the transformed current frame; zero without
  // frames or with the index out of range.
  FrameRect bounds() const;

  // The play of the skin's node: position, image (throws when missing),
  // "play_time", "loop" and "additive".
  void load_from_skin(const std::string& path);

 protected:
  void copy_from(const AnimationSpot& other);

 private:
  int current_frame() const;
  bool refresh_frame();
  // False when the play ended without a loop.
  bool advance(float seconds);
  Kiln::Matrix4 frame_transform() const;

  std::shared_ptr<Kiln::Image> image_;
  std::shared_ptr<AnimationData> frames_;
  std::optional<math::Dimensions2<int>> grid_;
  int time_ = 0;
  int play_time_ = 0;
  int frame_time_ = 0;
  FrameRect frame_rect_;
  int frame_index_ = -1;
  bool playing_ = false;
  bool finished_ = false;
  bool paused_ = false;
  bool loop_ = false;
  bool mirror_ = false;
  bool additive_ = false;
  bool hide_when_finished_ = true;
  int direction_ = 0;
  Kiln::Color color_{255, 255, 255, 255};
  float rotation_ = 0;
  float scale_ = 1;
  float fraction_x_ = 0;
  float fraction_y_ = 0;
  Kiln::Matrix4 matrix_ = Kiln::Matrix4::Identity();
  bool matrix_is_identity_ = true;
  // set_float_position keeps the fraction through its own move.
  bool keep_fraction_ = false;
};

}  // namespace talvo::kiln
