/*
 * Fades a captured picture of a control by moving one opacity value up or down. prepare takes the
 * picture, update steps the opacity according to the inherited showing and hiding flags, draw
 * paints the picture with it, and finished reports when the end is reached.
 */
#include "studio/kiln_gui/controls/AlphaFadeControlVisibilityChangeEffect.h"

#include <utility>

#include "framework/graphics/Image.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln_gui/app/ScreenImages.h"
#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln {

AlphaFadeControlVisibilityChangeEffect::AlphaFadeControlVisibilityChangeEffect(
    float show_time, float hide_time, std::function<void()> on_hidden)
    : show_time_(show_time), hide_time_(hide_time), on_hidden_(std::move(on_hidden)) {}

void AlphaFadeControlVisibilityChangeEffect::draw(Kiln::Graphics* g) {
  if (picture_) draw_image_alpha(picture_.get(), g, 0, 0, alpha_, 0);
}

void AlphaFadeControlVisibilityChangeEffect::update(float seconds) {
  // A fade time of 0 (or less) would divide into an endless or undefined
  // step: the fade is then done in one update.
  if (showing) {
    // With a show time of 0.5, an update of 0.1 seconds adds 0.2.
    alpha_ = show_time_ > 0 ? alpha_ + seconds / show_time_ : 1.0f;
    if (alpha_ > 1) alpha_ = 1;
  } else if (hiding) {
    alpha_ = hide_time_ > 0 ? alpha_ - seconds / hide_time_ : 0.0f;
    if (alpha_ <= 0) {
      // Settled before the callback, which therefore already sees alpha() at 0.
      alpha_ = 0;
      if (on_hidden_) on_hidden_();
    }
  }
}

// With neither flag set, the change never counts as finished.
bool AlphaFadeControlVisibilityChangeEffect::finished() {
  if (showing) return alpha_ >= 1;
  return hiding && alpha_ <= 0;
}

// The direction is ignored because both use the same picture; alpha_ is deliberately left
// untouched here.
void AlphaFadeControlVisibilityChangeEffect::prepare(bool) {
  picture_ = control ? create_control_render_image(*control) : nullptr;
}

}  // namespace talvo::kiln
