#pragma once

// The screen system of the GUI layer: the screen stack bound to the
// framework's widget manager. A basic screen's root control is a top-level
// widget exactly while the screen is on the stack. The system owns the
// input processor and offers every input event to the controls of all
// screens in the widget manager that want it, front-most and deepest first.
// When the mouse rests, it shows the tooltip of the deepest front-most
// control under the cursor (of the front-most screen and the top-level
// controls before it) in the widget manager's tooltip slot.
//
// The widget manager must outlive the system. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/win/win_constants.h"
#include "studio/kiln_gui/screens/Screens.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class WidgetManager;
}

namespace talvo::kiln {

class Control;
class Input;
class KilnInputProcessor;
class Tooltip;

namespace events {
class Event;
}

class ScreenSystem : public screens::ScreenSystem {
 public:
  // Creates the input processor and registers it with the widget manager.
  ScreenSystem(Kiln::WidgetManager* widget_manager, int value);
  // Unregisters the input processor when the widget manager still holds it.
  ~ScreenSystem() override;

  // A basic screen's root control enters the widget manager in front of the
  // earlier screens, between the screen's before_show and start_push_effect.
  void on_pushed(const screens::ScreenPtr& screen) override;
  void on_popup_pushed(const screens::ScreenPtr& screen) override;
  // The leaving basic screen's root control leaves the widget manager, then
  // its after_hide runs.
  void on_popping() override;

  // Lays out every basic screen of the stack again, bottom first.
  virtual void relayout_screens();
  // Every window message the application hands on, after process_message.
  virtual void process_message_hook(std::uint32_t message, platform::wparam_t wparam,
                                    platform::lparam_t lparam);

  // Collects every visible and enabled control of the widget manager's
  // top-level trees that wants the event (front-most tree first, children
  // before their parent, front-most child first) and offers it to each in
  // that order; the first that reports it handled becomes its handler.
  // Controls destroyed meanwhile are skipped. While screen commands are
  // queued, only releases of buttons and keys are delivered.
  void process_event(events::Event& event);
  // The event being delivered; null outside a delivery.
  events::Event* current_event() const;

  // A message of the application's window: a move over the window frame
  // (WM_NCMOUSEMOVE) hides the tooltip when it leaves it, unless a screen
  // change is queued; then process_message_hook.
  void process_message(std::uint32_t message, platform::wparam_t wparam, platform::lparam_t lparam);

  // Tooltips. The hover of the input processor: keeps the current tooltip
  // while the cursor is inside it, else shows the one under the cursor or
  // takes the current one down. Nothing while the visual editor is shown.
  void on_mouse_hover(int x, int y);
  // After a mouse move: takes the tooltip down when the cursor left it and
  // asks for the next hover.
  void on_mouse_moved(int x, int y);
  // Makes the tooltip the widget manager's tooltip widget, centred above
  // the point with its bottom 2 pixels below it, kept on the screen's left,
  // right and top, less the tooltip's offset.
  void show_tooltip(const std::shared_ptr<Tooltip>& tooltip, int x, int y);
  // Makes it the tooltip widget where it stands.
  void set_tooltip(const std::shared_ptr<Tooltip>& tooltip);
  // Takes the current tooltip down (its on_hide runs).
  void hide_tooltip();
  // Null when none is shown or it is gone.
  std::shared_ptr<Tooltip> current_tooltip() const;
  // Asks the window system for the next hover over the application's
  // window after "app/@mouse_hover_time" milliseconds (-1: the system's).
  void track_mouse_hover();

  // The application's cursor number (0 arrow, 1 hand, 11 none); set only
  // when it differs.
  int cursor() const;
  void set_cursor(int cursor);
  // Hiding saves the cursor number and selects 11; showing selects the
  // saved one again.
  void show_cursor(bool show);
  void enable_custom_cursors(bool enable);
  bool custom_cursors_enabled() const;
  bool windowed() const;
  // The application's switch (not forced) unless the mode is already it.
  void switch_screen_mode(bool windowed, bool is3d);
  // The seconds of the current update step.
  float time_step_seconds() const;
  // Bit 30 of a key message's long parameter: the key was down before.
  static bool key_was_down(platform::lparam_t lparam);

  Kiln::WidgetManager* widget_manager() const;
  // The input processor's state.
  Input& input() const;
  const std::shared_ptr<KilnInputProcessor>& input_processor() const;
  int value() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::kiln
