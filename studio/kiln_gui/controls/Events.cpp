#include "studio/kiln_gui/controls/Events.h"

#include "studio/kiln_gui/controls/Input.h"

namespace talvo::kiln {

namespace {

constexpr int vk_shift = 16;
constexpr int vk_control = 17;
constexpr int vk_alt = 18;
constexpr int vk_left_windows = 91;
constexpr int vk_right_windows = 92;

}  // namespace

namespace events {

Event::~Event() = default;
CursorEvent::~CursorEvent() = default;
KeyboardEvent::~KeyboardEvent() = default;

}  // namespace events

BasicEvent::~BasicEvent() = default;

bool BasicEvent::key_down(int key) const { return input_ && input_->key_down(key); }

CursorEvent::~CursorEvent() = default;

math::Point2<int> CursorEvent::position() const {
  return input() ? input()->cursor_position() : math::Point2<int>{};
}

KeyboardEvent::~KeyboardEvent() = default;

bool KeyboardEvent::any_modifier_down() const { return modifiers_down(ModifierKeys::all()); }

bool KeyboardEvent::modifiers_down(const ModifierKeys& keys) const {
  return (keys.shift && key_down(vk_shift)) || (keys.control && key_down(vk_control)) ||
         (keys.alt && key_down(vk_alt)) ||
         (keys.windows && (key_down(vk_left_windows) || key_down(vk_right_windows)));
}

bool is_release_event(const events::Event& event) {
  return dynamic_cast<const SelectReleaseEvent*>(&event) ||
         dynamic_cast<const ContextReleaseEvent*>(&event) ||
         dynamic_cast<const MiddleReleaseEvent*>(&event) ||
         dynamic_cast<const KeyReleaseEvent*>(&event);
}

}  // namespace talvo::kiln
