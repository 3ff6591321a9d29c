/*
 * Turns input callbacks into event objects and hands them to the screen system. Each event lives
 * on the stack during process_event() and is given the address of input_; presses and releases
 * ignore their own coordinates, so the position there is the one OnMouseMove() stored last.
 * detach() can clear system_ during a dispatch, which is why it is tested again before a second
 * use. The processor itself must survive the dispatch, because the key marks write to input_
 * afterwards.
 */
#include "studio/kiln_gui/controls/KilnInputProcessor.h"

#include <string>

#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"
#include "talvo/Text.h"

namespace talvo::kiln {

namespace {

bool editor_shown() { return KilnVisualHoldersManager::is_shown(); }

// The character in the 8-bit code page; '?' when it has none.
char narrow_character(wchar_t character) {
  std::string text;
  // Any result other than exactly one byte becomes '?', so text[0] is read only when it exists.
  if (to_narrow(&character, 1, text, CP_1251) != 1) return '?';
  return text[0];
}

}  // namespace

KilnInputProcessor::KilnInputProcessor(ScreenSystem* system) : system_(system) {}

KilnInputProcessor::~KilnInputProcessor() = default;

void KilnInputProcessor::OnMouseMove(int x, int y) {
  if (editor_shown()) return;
  // The position is kept even without a system. It stands still while the editor is shown, so the
  // next movement covers the whole way: from (10, 10) to (200, 10) is (190, 0).
  const math::Point2<int> old = input_.cursor_position();
  const math::Point2<int> now{x, y};
  input_.set_cursor_position(now);
  if (!system_) return;
  PositionEvent event(&input_, now - old);
  system_->process_event(event);
  if (system_) system_->on_mouse_moved(x, y);
}

void KilnInputProcessor::OnMouseDown(int, int, int click_code) {
  if (editor_shown() || !system_) return;
  switch (click_code) {
    case 1: {
      SelectPressEvent press(&input_);
      system_->process_event(press);
      break;
    }
    case 2: {
      // A double click sends its own press before the open event.
      SelectPressEvent press(&input_);
      system_->process_event(press);
      if (!system_) return;
      OpenEvent_ open(&input_);
      system_->process_event(open);
      break;
    }
    case -1: {
      ContextPressEvent press(&input_);
      system_->process_event(press);
      break;
    }
    case -2: {
      ContextPressEvent press(&input_);
      system_->process_event(press);
      if (!system_) return;
      ContextOpenEvent open(&input_);
      system_->process_event(open);
      break;
    }
    case 3: {
      MiddlePressEvent press(&input_);
      system_->process_event(press);
      break;
    }
    default:
      break;
  }
}

void KilnInputProcessor::OnMouseUp(int, int, int click_code) {
  if (editor_shown() || !system_) return;
  switch (click_code) {
    case 1: {
      SelectReleaseEvent release(&input_);
      system_->process_event(release);
      break;
    }
    case -1: {
      ContextReleaseEvent release(&input_);
      system_->process_event(release);
      break;
    }
    case 3: {
      MiddleReleaseEvent release(&input_);
      system_->process_event(release);
      break;
    }
    default:
      break;
  }
}

void KilnInputProcessor::OnMouseWheel(int steps) {
  if (editor_shown() || !system_) return;
  // Two steps forward give 240, one step back gives -120.
  WheelEvent event(&input_, steps * 120);
  system_->process_event(event);
}

void KilnInputProcessor::OnMouseHover(int x, int y) {
  if (editor_shown() || !system_) return;
  system_->on_mouse_hover(x, y);
}

void KilnInputProcessor::OnMouseLeftWindow() {
  // This callback does not ask editor_shown(), so it reaches the system even while the editor is
  // shown.
  if (system_) system_->track_mouse_hover();
}

void KilnInputProcessor::OnKeyDown(int key) {
  if (editor_shown()) return;
  // The key reads as held only once every control has seen its press.
  struct MarkAfter {
    Input& input;
    int key;
    // Runs on every way out, including the return without a system, so key states are kept after
    // detach() too.
    ~MarkAfter() { input.set_key(key, 1); }
  } mark{input_, key};
  if (!system_) return;
  KeyPressEvent event(&input_, key, true);
  system_->process_event(event);
}

void KilnInputProcessor::OnKeyUp(int key) {
  if (editor_shown()) return;
  struct MarkAfter {
    Input& input;
    int key;
    // During the release event key_down() still gives true for a key that was held.
    ~MarkAfter() { input.set_key(key, 0); }
  } mark{input_, key};
  if (!system_) return;
  KeyReleaseEvent event(&input_, key);
  system_->process_event(event);
}

void KilnInputProcessor::OnKeyChar(wchar_t character) {
  if (editor_shown() || !system_) return;
  CharEvent event(&input_, narrow_character(character), true);
  system_->process_event(event);
}

}  // namespace talvo::kiln
