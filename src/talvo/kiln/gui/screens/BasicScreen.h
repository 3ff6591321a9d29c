#pragma once

// The screens of the GUI layer as the screen system, the controls and the
// screen images see them: a screen of the stack with a root control that
// the screen system adds to the widget manager while the screen is on the
// stack. The root control takes every event while its screen has the focus
// and turns Enter, Escape and unhandled clicks into the screen's hooks.
//
// Backgrounds, resource groups, loading screens and screen effects belong
// to the screens that derive from this face.

#include <string>

#include "talvo/kiln/gui/controls/Control.h"
#include "talvo/kiln/gui/screens/Screens.h"

namespace talvo::kiln {

class ScreenControl;

class BasicScreen : public screens::Screen {
 public:
  // The root control. Implementations throw std::logic_error "There is no
  // control installed." when they have none.
  virtual ScreenControl& control() = 0;
  // Just before the root control's widget is added to the widget manager.
  virtual void before_show() {}
  // Right after it was added: starts the appearance effect, if any.
  virtual void start_push_effect() = 0;
  // After the root control's widget was removed from the widget manager.
  virtual void after_hide() {}
  // Places the root control on the game screen.
  virtual void layout() = 0;
  // Escape and Enter pressed, and a left press that no control handled,
  // while the screen is the top screen.
  virtual void on_escape() {}
  virtual void on_enter() {}
  virtual void on_click() {}
};

// The root control of a screen.
class ScreenControl : public Control {
 public:
  // In the language property manager; the screen is not owned.
  ScreenControl(const std::string& skin_path, BasicScreen* screen);

  BasicScreen* screen() const { return screen_; }

  // Wants every event.
  EventFilterResult filter_event(const events::Event& event) override;
  // Nothing while the screen lacks the focus; otherwise handled when the
  // screen is a popup or the top screen. On the top screen an event no
  // control handled first runs the hooks: a select press on_click, Enter
  // (13) on_enter, Escape (27) on_escape.
  EventProcessResult process_event(const events::Event& event) override;

 private:
  BasicScreen* screen_;
};

}  // namespace talvo::kiln
