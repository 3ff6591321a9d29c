#pragma once

// Effects that play while a basic screen comes (push effects) or goes (pop
// effects). The screen shows a running effect through an effect control, a
// top-level control in front of the screen's root control that updates and
// draws the effect and takes every input event, so the controls below
// ignore input while it runs.
//
// Effects are shared: the screen keeps the effect its create_push_effect or
// create_pop_effect returned while it runs and lets go of it when it ends;
// whoever made it may keep it longer. Main thread only.

#include "studio/kiln_gui/controls/Control.h"

namespace Kiln {
class Graphics;
}

namespace talvo::kiln {

class BasicScreen;
class ScreenEffectControl;

class ScreenEffect {
 public:
  // The screen is not owned.
  explicit ScreenEffect(BasicScreen* screen);
  ScreenEffect(const ScreenEffect&) = delete;
  ScreenEffect& operator=(const ScreenEffect&) = delete;
  // Unlinks the effect control that still shows it.
  virtual ~ScreenEffect();

  // When the screen ends the effect.
  virtual void finish() {}
  // When the screen starts it.
  virtual void start() {}
  // Asked once per screen update; the effect ends when it answers false.
  virtual bool running() { return false; }
  virtual void update(float) {}
  virtual void draw(Kiln::Graphics*) {}

  BasicScreen* screen() const { return screen_; }
  ScreenEffectControl* effect_control() const { return effect_control_; }
  void set_effect_control(ScreenEffectControl* control) { effect_control_ = control; }
  bool active() const { return active_; }
  void set_active(bool active) { active_ = active; }

 private:
  BasicScreen* screen_;
  ScreenEffectControl* effect_control_ = nullptr;
  bool active_ = false;
};

// The appearance effect of a screen, the common base of the game's push
// effects. A plain one ends at the first screen update after its start,
// drawing nothing.
class PushScreenEffect : public ScreenEffect {
 public:
  explicit PushScreenEffect(BasicScreen* screen);
  ~PushScreenEffect() override;
};

// The control that shows a screen's running effect.
class ScreenEffectControl : public Control {
 public:
  // Without a property path; the effect (may be null) is not owned.
  explicit ScreenEffectControl(ScreenEffect* effect = nullptr);
  ~ScreenEffectControl() override;

  ScreenEffect* effect() const { return effect_; }
  void set_effect(ScreenEffect* effect) { effect_ = effect; }

  // Wants every event and reports each handled.
  EventFilterResult filter_event(const events::Event& event) override;
  EventProcessResult process_event(const events::Event& event) override;
  // The effect's update and drawing.
  void on_update(float seconds) override;
  void on_draw(Kiln::Graphics* g) override;

 private:
  ScreenEffect* effect_;
};

}  // namespace talvo::kiln
