#pragma once

// The alpha fade of a control's showing and hiding: the control's picture,
// captured when a change begins, fades from transparent to opaque or back
// in place of the control and its children. The opacity carries over from
// one change to the next, so a show that interrupts a hide goes on from
// where the hide stood.

#include <functional>
#include <memory>

#include "studio/kiln_gui/controls/ControlVisibilityChangeEffect.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {

class AlphaFadeControlVisibilityChangeEffect : public ControlVisibilityChangeEffect {
 public:
  // Seconds for a whole fade in and a whole fade out; on_hidden (may be
  // empty) runs when a hide reaches transparency.
  AlphaFadeControlVisibilityChangeEffect(float show_time, float hide_time,
                                         std::function<void()> on_hidden);

  // The picture at (0, 0) with the current opacity.
  void draw(Kiln::Graphics* g) override;
  // Moves the opacity toward 1 while showing, toward 0 while hiding. A
  // time of 0 or less makes the step whole.
  void update(float seconds) override;
  // Showing: the opacity is 1; hiding: it is 0.
  bool finished() override;
  // Captures the control's look; nothing without a control.
  void prepare(bool showing) override;

  float alpha() const { return alpha_; }
  const std::shared_ptr<Kiln::Image>& picture() const { return picture_; }

 private:
  float show_time_;
  float hide_time_;
  std::function<void()> on_hidden_;
  std::shared_ptr<Kiln::Image> picture_;
  float alpha_ = 0;
};

}  // namespace talvo::kiln
