/*
 * Lets a screen's root control receive each event and decide from the screen's focus and stack
 * position whether to claim it or call a hook.
 */
#include "talvo/kiln/gui/screens/BasicScreen.h"

#include "talvo/kiln/gui/controls/Events.h"

namespace talvo::kiln {

namespace {

constexpr int vk_return = 13;
constexpr int vk_escape = 27;

}  // namespace

ScreenControl::ScreenControl(const std::string& skin_path, BasicScreen* screen)
    : Control(skin_path, lang_property_manager_id), screen_(screen) {}

EventFilterResult ScreenControl::filter_event(const events::Event&) {
  EventFilterResult result;
  result.set();
  return result;
}

EventProcessResult ScreenControl::process_event(const events::Event& event) {
  EventProcessResult result;
  if (!screen_ || !screen_->focused()) return result;
  // A transparent screen claims the event even when it is not on top, but the hooks below stay
  // reserved for the top screen.
  if (screen_->transparent()) result.set();
  if (!screen_->is_top()) return result;
  result.set();
  // Child controls are offered the event first, so a click on a button arrives here with a handler
  // and does not also run on_click.
  if (event.handled_by()) return result;
  if (dynamic_cast<const SelectPressEvent*>(&event)) {
    screen_->on_click();
  } else if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) {
    if (key->key() == vk_return)
      screen_->on_enter();
    else if (key->key() == vk_escape)
      screen_->on_escape();
  }
  return result;
}

}  // namespace talvo::kiln
