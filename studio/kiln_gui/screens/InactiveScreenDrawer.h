#pragma once

// Drawing over a screen while another screen (a dialog, say) is on top of
// it: a grey copy of the covered screen fades in over it. The skin decides
// per screen: the common skin's boolean "enabled" at the screen's skin path
// + "/InactiveScreenDrawer/BlackAndWhite" gives the screen a black-and-white
// drawer, whose "alpha_inc_time" (seconds, default 1) is the fade-in time.
//
// A drawer is a top-level control kept directly in front of its screen's
// root control while that is in a widget manager. Main thread only.

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/Control.h"

namespace Kiln {
class MemoryImage;
}

namespace talvo::kiln {

class BasicScreen;

class InactiveScreenDrawer : public Control {
 public:
  // Enters the widget manager of the screen's root control directly in
  // front of it. The screen is not owned and must outlive the drawer.
  explicit InactiveScreenDrawer(BasicScreen* screen);

  BasicScreen* screen() const { return screen_; }

  // Keeps to its screen.
  void on_update(float seconds) override;
  // Back in front of the root control when the screen came back to the
  // widget manager, out of it when the root left.
  void follow_screen();

 private:
  BasicScreen* screen_;
};

class InactiveScreenDrawer_BlackAndWhite : public InactiveScreenDrawer {
 public:
  // The fade-in time from the common skin at the path.
  InactiveScreenDrawer_BlackAndWhite(BasicScreen* screen, const std::string& skin_path);
  InactiveScreenDrawer_BlackAndWhite(BasicScreen* screen, float alpha_inc_time);

  // While the screen is active in its system and not the top one: captures
  // it in grey at the first update and raises the opacity (0 to 255 in
  // alpha_inc_time seconds; at once for a time of 0 or less). Otherwise the
  // picture is dropped.
  void on_update(float seconds) override;
  // The grey picture at (0, 0) with the opacity.
  void on_draw(Kiln::Graphics* g) override;

  float alpha() const { return alpha_; }
  float alpha_inc_time() const { return alpha_inc_time_; }
  const std::shared_ptr<Kiln::MemoryImage>& picture() const { return picture_; }

 private:
  std::shared_ptr<Kiln::MemoryImage> picture_;
  float alpha_ = 0;
  float alpha_inc_time_ = 1;
};

// The drawer the common skin asks for at the screen's skin path, over the
// screen's root control; null when it asks for none.
std::shared_ptr<InactiveScreenDrawer> create_inactive_screen_drawer(BasicScreen& screen);

// Turns every pixel into the grey 0.3 red + 0.6 green + 0.1 blue (rounded
// down), keeping its alpha.
void convert_to_grey(Kiln::MemoryImage& image);

}  // namespace talvo::kiln
