#pragma once

// The GUI layer's input events. The input processor builds one for each
// mouse or keyboard input and the screen system offers it to the controls
// that want it; a handler tells the kinds apart by their dynamic type and
// may be recorded as the event's handler. Every concrete event points at
// the input state, which it does not own.

#include <cstdint>

#include "talvo/math/Point2.h"

namespace talvo::kiln {

class Control;
class Input;

namespace events {

class Event {
 public:
  Event() = default;
  Event(const Event&) = default;
  Event& operator=(const Event&) = default;
  virtual ~Event();

  // The first control that reported the event handled; null until then.
  Control* handled_by() const { return handled_by_; }
  void set_handled_by(Control* control) { handled_by_ = control; }

 private:
  Control* handled_by_ = nullptr;
};

class CursorEvent : public Event {
 public:
  ~CursorEvent() override;
};

class KeyboardEvent : public Event {
 public:
  ~KeyboardEvent() override;
};

}  // namespace events

// Which modifier keys a test asks about.
struct ModifierKeys {
  static constexpr ModifierKeys all() { return {true, true, true, true}; }
  static constexpr ModifierKeys none() { return {false, false, false, false}; }

  bool shift = false;
  bool control = false;
  bool alt = false;
  bool windows = false;  // either Windows key
};

// The part every concrete event shares: the input state.
class BasicEvent {
 public:
  explicit BasicEvent(const Input* input) : input_(input) {}
  BasicEvent(const BasicEvent&) = default;
  BasicEvent& operator=(const BasicEvent&) = default;
  virtual ~BasicEvent();

  const Input* input() const { return input_; }
  // Whether the input state records the virtual key as held.
  bool key_down(int key) const;

 private:
  const Input* input_;
};

class CursorEvent : public events::CursorEvent, public BasicEvent {
 public:
  using BasicEvent::BasicEvent;
  ~CursorEvent() override;

  // The input state's cursor position, in game coordinates.
  math::Point2<int> position() const;
};

// Left button pressed; also the first event of a double click.
class SelectPressEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};

class SelectReleaseEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};

// Left double click, delivered right after its SelectPressEvent.
class OpenEvent_ : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};

class ContextPressEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};

class ContextReleaseEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};

// Right double click, delivered right after its ContextPressEvent.
class ContextOpenEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};

class MiddlePressEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};

class MiddleReleaseEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};

class WheelEvent : public CursorEvent {
 public:
  // delta: wheel steps x 120, one notch forward = +120.
  WheelEvent(const Input* input, std::int32_t delta) : CursorEvent(input), delta_(delta) {}

  std::int32_t delta() const { return delta_; }

 private:
  std::int32_t delta_;
};

class PositionEvent : public CursorEvent {
 public:
  // movement: new position - previous position.
  PositionEvent(const Input* input, const math::Point2<int>& movement)
      : CursorEvent(input), movement_(movement) {}

  math::Point2<int> movement() const { return movement_; }

 private:
  math::Point2<int> movement_;
};

class KeyboardEvent : public events::KeyboardEvent, public BasicEvent {
 public:
  using BasicEvent::BasicEvent;
  ~KeyboardEvent() override;

  // Shift (16), Control (17), Alt (18) or a Windows key (91, 92) is held.
  bool any_modifier_down() const;
  // Any of the selected modifiers is held.
  bool modifiers_down(const ModifierKeys& keys) const;
};

class KeyEvent : public KeyboardEvent {
 public:
  KeyEvent(const Input* input, std::int32_t key, bool down)
      : KeyboardEvent(input), key_(key), down_(down ? 1 : 0) {}

  // The virtual-key code.
  std::int32_t key() const { return key_; }
  bool down() const { return down_ != 0; }

 private:
  std::int32_t key_;
  std::uint8_t down_;
};

class KeyPressEvent : public KeyEvent {
 public:
  KeyPressEvent(const Input* input, std::int32_t key, bool down = true)
      : KeyEvent(input, key, down) {}
};

class KeyReleaseEvent : public KeyEvent {
 public:
  KeyReleaseEvent(const Input* input, std::int32_t key) : KeyEvent(input, key, false) {}
};

class CharEvent : public KeyboardEvent {
 public:
  CharEvent(const Input* input, char character, bool down = true)
      : KeyboardEvent(input), character_(character), down_(down ? 1 : 0) {}

  // In the 8-bit code page.
  char character() const { return character_; }
  bool down() const { return down_ != 0; }

 private:
  char character_;
  std::uint8_t down_;
};

// The releases of mouse buttons and keys: they end a pressed or dragging
// state, so they are never dropped.
bool is_release_event(const events::Event& event);

}  // namespace talvo::kiln
