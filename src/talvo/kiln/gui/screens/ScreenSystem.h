#pragma once

// The screen system of the GUI layer: the screen stack bound to the
// framework's widget manager. A basic screen's root control is a top-level
// widget exactly while the screen is on the stack. The system owns the
// input processor and offers every input event to the controls of all
// screens in the widget manager that want it, front-most and deepest first.
//
// The widget manager must outlive the system. Main thread only.

#include <memory>

#include "talvo/kiln/gui/screens/Screens.h"

namespace Kiln {
class WidgetManager;
}

namespace talvo::kiln {

class Control;
class Input;
class KilnInputProcessor;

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

  // Collects every visible and enabled control of the widget manager's
  // top-level trees that wants the event (front-most tree first, children
  // before their parent, front-most child first) and offers it to each in
  // that order; the first that reports it handled becomes its handler.
  // Controls destroyed meanwhile are skipped. While screen commands are
  // queued, only releases of buttons and keys are delivered.
  void process_event(events::Event& event);
  // The event being delivered; null outside a delivery.
  events::Event* current_event() const;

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
