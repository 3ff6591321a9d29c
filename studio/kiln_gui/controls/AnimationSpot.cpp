/*
 * Plays a picture cut into frames as a control with position, tint, scale, rotation, mirroring and
 * an optional extra matrix. set_image obtains the frame table, and set_play_time then divides the
 * duration by its frame count, so it belongs after set_image. start, on_update and stop move a
 * clock in whole milliseconds; refresh_frame turns the clock into a frame index and source
 * rectangle. on_draw picks the simplest drawing route that the current transform allows, and
 * frame_transform serves both it and bounds.
 */
#include "studio/kiln_gui/controls/AnimationSpot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/core/util/AffineTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "talvo/Exception.h"
#include "talvo/Profiler.h"

namespace talvo::kiln {
namespace {

const Kiln::Color animation_untinted{255, 255, 255, 255};

// Seconds to milliseconds: x 1000 + 0.5, truncated, held to the int range.
int milliseconds(float seconds) {
  const double ms = static_cast<double>(seconds) * 1000.0 + 0.5;
  // Only NaN differs from itself. It would pass through the clamp, and converting it to int is
  // undefined.
  if (!(ms == ms)) return 0;
  return static_cast<int>(std::clamp(ms, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

bool is_identity(const Kiln::Matrix4& matrix) { return matrix == Kiln::Matrix4::Identity(); }

// Points are row vectors here, so the shift sits in the fourth row.
Kiln::Matrix4 translation(float x, float y) {
  Kiln::Matrix4 m = Kiln::Matrix4::Identity();
  m.m[3][0] = x;
  m.m[3][1] = y;
  return m;
}

Kiln::Matrix4 product(const Kiln::Matrix4& a, const Kiln::Matrix4& b) {
  Kiln::Matrix4 out;
  Kiln::Matrix4::Multiply(out, a, b);
  return out;
}

}  // namespace

AnimationSpot::AnimationSpot() = default;
AnimationSpot::~AnimationSpot() = default;

// Both counts are held to at least 1. The grid is read when set_image runs, so setting it later
// does not recut a picture already in place.
void AnimationSpot::set_grid(int columns, int rows) {
  grid_ = math::Dimensions2<int>{std::max(columns, 1), std::max(rows, 1)};
}

void AnimationSpot::set_image(const std::shared_ptr<Kiln::Image>& image) {
  image_ = image;
  frames_.reset();
  if (image_) {
    // The skin's frame data is preferred; without a skin the picture is cut into equal cells, by
    // the explicit grid if there is one, else by the image's own columns and rows.
    Skin* main = skin();
    if (main) {
      frames_ = grid_ ? main->animation_data_of_image(image_, *grid_)
                      : main->animation_data_of_image(image_);
    } else {
      const FrameGrid cells = grid_ ? FrameGrid{grid_->width, grid_->height}
                                    : FrameGrid{image_->GetColumns(), image_->GetRows()};
      frames_ = std::make_shared<AnimationRegularData>(
          FrameSize{image_->GetWidth(), image_->GetHeight()}, cells);
    }
  }
  // No real frame has the index -1, so the next refresh_frame is sure to load a rectangle. With
  // the old index kept, frame 0 of the new picture could pass for frame 0 of the old one.
  frame_index_ = -1;
  frame_rect_ = {};
  if (frames_) {
    const FrameSize size = frames_->frame_size();
    // The control takes the size of one frame cell, not of the whole picture.
    set_dimensions({size.width, size.height});
  }
}

void AnimationSpot::set_play_time(float seconds) {
  play_time_ = milliseconds(seconds);
  const unsigned n = frame_count();
  // Rounded to the nearest millisecond: 1 second over 7 frames gives 143.
  frame_time_ = n == 0 ? 0 : static_cast<int>(static_cast<double>(play_time_) / n + 0.5);
  // Reached without frames, or when a frame would last under half a millisecond; it keeps
  // current_frame from having no step to divide by.
  if (frame_time_ == 0) frame_time_ = 100;
}

void AnimationSpot::set_time(float seconds) {
  time_ = milliseconds(seconds);
  refresh_frame();
  update(0);
}

// Without an image this does nothing, and the earlier state stays. Otherwise it rewinds, and also
// lifts a pause.
void AnimationSpot::start() {
  if (!image_) return;
  time_ = 0;
  refresh_frame();
  playing_ = true;
  finished_ = false;
  paused_ = false;
}

// Goes back to time 0, so a finished spot that is not hidden shows the frame for that time and not
// the last one played.
void AnimationSpot::stop() {
  playing_ = false;
  finished_ = true;
  time_ = 0;
  refresh_frame();
}

float AnimationSpot::alpha() const {
  if (color_.GetAlpha() == 255) return 1.0f;
  return static_cast<float>(color_.GetAlpha()) / 255.0f;
}

void AnimationSpot::set_alpha(float alpha) {
  const double scaled = static_cast<double>(alpha) * 255.0 + 0.5;
  // Clamped before the conversion, with NaN taken as 0. An alpha of 0.5 becomes 128.
  const int value = scaled == scaled ? static_cast<int>(std::clamp(scaled, 0.0, 255.0)) : 0;
  color_ = Kiln::Color(color_.GetRed(), color_.GetGreen(), color_.GetBlue(), value);
}

void AnimationSpot::set_matrix(const Kiln::Matrix4& matrix) {
  matrix_ = matrix;
  // Remembered here so that on_draw can choose its route without comparing matrices each time.
  matrix_is_identity_ = is_identity(matrix);
}

math::Point2<float> AnimationSpot::float_position() const {
  return {static_cast<float>(rect().left) + fraction_x_,
          static_cast<float>(rect().top) + fraction_y_};
}

// The control's rectangle holds whole pixels, so the rest is kept beside it: 10.75 is stored as 10
// and 0.75, and -1.5 as -1 and -0.5.
void AnimationSpot::set_float_position(float x, float y) {
  const float whole_x = std::trunc(x);
  const float whole_y = std::trunc(y);
  // Tells on_position_changed that this move comes with a fraction of its own.
  keep_fraction_ = true;
  set_position({static_cast<int>(whole_x), static_cast<int>(whole_y)});
  keep_fraction_ = false;
  fraction_x_ = x - whole_x;
  fraction_y_ = y - whole_y;
}

// A move by whole pixels drops the old fraction; otherwise a spot once placed at 10.75 and then
// moved to 20 would stand at 20.75.
void AnimationSpot::on_position_changed() {
  if (keep_fraction_) return;
  fraction_x_ = 0;
  fraction_y_ = 0;
}

void AnimationSpot::on_dimensions_changed() {}

unsigned AnimationSpot::frame_count() const { return frames_ ? frames_->frame_count() : 0; }

FrameSize AnimationSpot::frame_size() const {
  return frames_ ? frames_->frame_size() : FrameSize{};
}

int AnimationSpot::current_frame() const {
  // No frame length has been set yet, so the first frame stands in and the division is avoided.
  if (frame_time_ == 0) return 0;
  const int n = static_cast<int>(frame_count());
  // The clock may stand exactly at the play time: 1000 ms with 8 frames of 125 ms gives 8, which
  // is held to 7, the last frame.
  return std::min(time_ / frame_time_, std::max(n - 1, 0));
}

// Returns true only when another frame was loaded, which on_update passes on as its own result.
bool AnimationSpot::refresh_frame() {
  if (!frames_) return false;
  const int frame = current_frame();
  if (frame == frame_index_) return false;
  frame_index_ = frame;
  const AnimationFrame record = frames_->frame(static_cast<unsigned>(frame));
  // The record holds edges, while the rectangle holds a corner and a size.
  frame_rect_ = {record.left, record.top, record.right - record.left, record.bottom - record.top};
  return true;
}

// Returns true while play goes on and false after it has called stop. Direction 0 counts up and 1
// counts down; other values throw.
bool AnimationSpot::advance(float seconds) {
  const int ms = milliseconds(seconds);
  if (direction_ == 0) {
    time_ += ms;
    if (time_ <= play_time_) return true;
    if (loop_) {
      // The overshoot is dropped: with a play time of 1000, going from 990 by 30 restarts at 0,
      // not at 20.
      time_ = 0;
      return true;
    }
  } else if (direction_ == 1) {
    time_ -= ms;
    if (time_ >= 0) return true;
    if (loop_) {
      time_ = play_time_;
      return true;
    }
  } else {
    throw_not_implemented();
  }
  stop();
  return false;
}

// True means that the look may have changed: a new frame was loaded, or play has just ended and
// stop has rewound the clock.
bool AnimationSpot::on_update(float seconds) {
  if (!image_ || !playing_ || paused_) return false;
  if (advance(seconds)) return refresh_frame();
  return true;
}

// Maps a point of the frame rectangle to the control's parent coordinates. The order matters: the
// frame is offset within its cell, the cell's centre goes to the origin, then come scaling and
// turning, then the move to the final place. For a 100 x 50 cell at (10, 20), without offset and
// at scale 2, the point (0, 0) goes to (-50, -25), then (-100, -50), and ends at (-40, -5).
Kiln::Matrix4 AnimationSpot::frame_transform() const {
  const AnimationFrame record = frames_ && frame_index_ >= 0
                                    ? frames_->frame(static_cast<unsigned>(frame_index_))
                                    : AnimationFrame{};
  const FrameSize size = frame_size();
  const float half_w = static_cast<float>(size.width) / 2.0f;
  const float half_h = static_cast<float>(size.height) / 2.0f;
  Kiln::Matrix4 m = translation(static_cast<float>(record.offset_x) - half_w,
                                static_cast<float>(record.offset_y) - half_h);
  Kiln::Matrix4 scaling = Kiln::Matrix4::Identity();
  // A negative x scale mirrors about the cell's centre, as that is the origin at this step.
  scaling.m[0][0] = mirror_ ? -scale_ : scale_;
  scaling.m[1][1] = scale_;
  scaling.m[2][2] = scale_;
  m *= scaling;
  // A turn about (0, 0, -1) for row vectors.
  Kiln::Matrix4 turn = Kiln::Matrix4::Identity();
  const float c = std::cos(rotation_);
  const float s = std::sin(rotation_);
  // With y pointing down, a positive angle turns the picture counterclockwise: (1, 0) goes to
  // (cos, -sin).
  turn.m[0][0] = c;
  turn.m[0][1] = -s;
  turn.m[1][0] = s;
  turn.m[1][1] = c;
  m *= turn;
  m *= translation(static_cast<float>(rect().left) + fraction_x_ + half_w,
                   static_cast<float>(rect().top) + fraction_y_ + half_h);
  return m;
}

// The box around the four transformed corners, empty until a frame has been loaded. All four are
// needed, because after a turn any of them may be the outermost.
AnimationSpot::FrameRect AnimationSpot::bounds() const {
  if (!frames_ || frame_index_ < 0 || static_cast<unsigned>(frame_index_) >= frames_->frame_count())
    return {};
  const Kiln::Matrix4 m = product(frame_transform(), matrix_);
  const float corners[4][2] = {
      {0, 0},
      {static_cast<float>(frame_rect_.width), 0},
      {0, static_cast<float>(frame_rect_.height)},
      {static_cast<float>(frame_rect_.width), static_cast<float>(frame_rect_.height)}};
  // Starting from the opposite extremes lets the first corner replace all four limits.
  float left = std::numeric_limits<float>::max();
  float top = left;
  float right = std::numeric_limits<float>::lowest();
  float bottom = right;
  for (const auto& corner : corners) {
    const float x = corner[0] * m.m[0][0] + corner[1] * m.m[1][0] + m.m[3][0];
    const float y = corner[0] * m.m[0][1] + corner[1] * m.m[1][1] + m.m[3][1];
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  // Rounded outward so that partly covered pixels count: 2.3 to 7.1 gives a left of 2 and a width
  // of 6.
  const int l = static_cast<int>(std::floor(left));
  const int t = static_cast<int>(std::floor(top));
  return {l, t, static_cast<int>(std::ceil(right)) - l, static_cast<int>(std::ceil(bottom)) - t};
}

void AnimationSpot::on_draw(Kiln::Graphics* g) {
  ProfileBlock block("AnimationSpot::on_draw()");
  if (!g || !image_ || !rect().visible) return;
  // A spot that was never started draws nothing. A paused one still does, since pausing leaves
  // playing_ set.
  if (!playing_ && !(finished_ && !hide_when_finished_)) return;
  Kiln::ImageGraphics* graphics = Kiln::ImageGraphics::Of(g);
  // Mode, colour and colorizing belong to the caller's graphics and are saved here, to be put back
  // after the drawing.
  const int saved_mode = graphics ? graphics->GetDrawMode() : 0;
  if (additive_ && graphics) graphics->SetDrawMode(1);
  const bool tinted = !(color_ == animation_untinted);
  const Kiln::Color saved_color = g->GetColor();
  const bool saved_colorize = graphics ? graphics->GetColorizeImages() : false;
  if (tinted) {
    g->SetColor(color_);
    g->SetColorizeImages(true);
  }
  const Kiln::IntRect source{frame_rect_.x, frame_rect_.y, frame_rect_.width, frame_rect_.height};
  if (!matrix_is_identity_) {
    // The frame's own transform comes first and the extra matrix second. This route needs an image
    // graphics; DrawImageTransform3F throws for another kind.
    DrawImageTransform3F(g, image_.get(), source, product(frame_transform(), matrix_));
  } else if (rotation_ != 0 || scale_ != 1 || fraction_x_ != 0 || fraction_y_ != 0) {
    if (graphics) {
      const Kiln::Matrix4 m = frame_transform();
      Kiln::AffineTransform transform;
      // Transposed on the way: the 4 x 4 matrix works on row vectors and this one on column
      // vectors, so the shift moves from the fourth row to the third column.
      transform.mMatrix =
          Kiln::Matrix3(m.m[0][0], m.m[1][0], m.m[3][0], m.m[0][1], m.m[1][1], m.m[3][1], 0, 0, 1);
      transform.mMatrixMode = true;
      transform.mDirty = false;
      graphics->DrawImageMatrix(image_.get(), transform, source, 0, 0);
    }
  } else {
    const AnimationFrame record = frames_ && frame_index_ >= 0
                                      ? frames_->frame(static_cast<unsigned>(frame_index_))
                                      : AnimationFrame{};
    int ox = record.offset_x;
    // In the mirrored cell the margin on the right becomes the one on the left: a frame 30 wide at
    // offset 10 in a cell of 100 is drawn at 60.
    if (mirror_) ox = frame_size().width - frame_rect_.width - ox;
    if (graphics)
      graphics->DrawImageMirror(image_.get(), rect().left + ox, rect().top + record.offset_y,
                                source, mirror_);
    else
      g->DrawImageSrcRect(image_.get(), rect().left + ox, rect().top + record.offset_y, source);
  }
  if (graphics) graphics->SetDrawMode(saved_mode);
  if (tinted) {
    g->SetColor(saved_color);
    g->SetColorizeImages(saved_colorize);
  }
}

// Copies the picture and settings but not the clock or the playing state, so the target does not
// take up the other's playback. The image and frame data are shared, not duplicated.
void AnimationSpot::copy_from(const AnimationSpot& other) {
  image_ = other.image_;
  frames_ = other.frames_;
  grid_ = other.grid_;
  play_time_ = other.play_time_;
  frame_time_ = other.frame_time_;
  loop_ = other.loop_;
  // Additive drawing is only ever switched on here; a target that already has it keeps it.
  if (other.additive_) additive_ = true;
  // Only the opacity is taken over; the tint goes back to white.
  color_ = Kiln::Color(255, 255, 255, other.color_.GetAlpha());
  hide_when_finished_ = other.hide_when_finished_;
  direction_ = other.direction_;
  set_dimensions(other.dimensions());
  const math::Point2<float> at = other.float_position();
  // Goes through the float setter, since a plain set_position would lose the fraction.
  set_float_position(at.x, at.y);
  rotation_ = other.rotation_;
  scale_ = other.scale_;
  set_matrix(other.matrix_);
}

std::shared_ptr<AnimationSpot> AnimationSpot::clone() const {
  auto copy = std::make_shared<AnimationSpot>();
  copy->copy_from(*this);
  return copy;
}

// Configures the spot from the skin entries under the path and does not start it.
void AnimationSpot::load_from_skin(const std::string& path) {
  Skin* main = skin();
  if (!main) throw std::logic_error("AnimationSpot::load_from_skin: no skin");
  set_position(main->position(path));
  set_image(main->image(path));
  // Must follow set_image, because the length of a frame depends on the number of frames.
  set_play_time(main->float_variator(path, "play_time"));
  loop_ = main->get_bool(path, "loop", false);
  if (main->get_bool(path, "additive", false)) additive_ = true;
}

}  // namespace talvo::kiln
