/*
 * Links an effect and the control showing it by raw pointers in both directions. Whichever is
 * destroyed first clears the other's pointer, so a control left without an effect updates and
 * draws nothing.
 */
#include "studio/kiln_gui/screens/ScreenEffect.h"

namespace talvo::kiln {

// ScreenEffect ------------------------------------------------------------------

ScreenEffect::ScreenEffect(BasicScreen* screen) : screen_(screen) {}

ScreenEffect::~ScreenEffect() {
  // The back-check matters when the control has since been given another effect, whose link must
  // survive.
  if (effect_control_ && effect_control_->effect() == this) effect_control_->set_effect(nullptr);
}

PushScreenEffect::PushScreenEffect(BasicScreen* screen) : ScreenEffect(screen) {}

PushScreenEffect::~PushScreenEffect() = default;

// ScreenEffectControl -------------------------------------------------------------

ScreenEffectControl::ScreenEffectControl(ScreenEffect* effect) : effect_(effect) {}

ScreenEffectControl::~ScreenEffectControl() {
  if (effect_ && effect_->effect_control() == this) effect_->set_effect_control(nullptr);
}

EventFilterResult ScreenEffectControl::filter_event(const events::Event&) {
  EventFilterResult result;
  // Set even with no effect attached, so input stays blocked until the control itself goes.
  result.set();
  return result;
}

EventProcessResult ScreenEffectControl::process_event(const events::Event&) {
  EventProcessResult result;
  result.set();
  return result;
}

void ScreenEffectControl::on_update(float seconds) {
  if (effect_) effect_->update(seconds);
}

void ScreenEffectControl::on_draw(Kiln::Graphics* g) {
  if (effect_) effect_->draw(g);
}

}  // namespace talvo::kiln
