#pragma once

// The input processor of the GUI layer: the widget manager calls it for
// every mouse and keyboard input after its own widget handling. It keeps
// the input state and turns each input into one or two events, which the
// screen system offers to the controls. While the visual property editor is
// shown, input is ignored.

#include <memory>

#include "framework/core/widgets/WidgetManager.h"
#include "studio/kiln_gui/controls/Input.h"

namespace talvo::kiln {

class ScreenSystem;

class KilnInputProcessor : public Kiln::InputProcessorBase {
 public:
  // Reports to the screen system, which must outlive it or detach it.
  explicit KilnInputProcessor(ScreenSystem* system);
  ~KilnInputProcessor() override;

  // Click codes: 1 and 2 left single and double, -1 and -2 right, 3 middle.
  void OnMouseMove(int x, int y) override;
  void OnMouseDown(int x, int y, int click_code) override;
  void OnMouseUp(int x, int y, int click_code) override;
  // Wheel steps; one notch forward is +1.
  void OnMouseWheel(int steps) override;
  void OnMouseHover(int x, int y) override;
  void OnMouseLeftWindow() override;
  void OnKeyUp(int key) override;
  void OnKeyDown(int key) override;
  void OnKeyChar(wchar_t character) override;

  Input& input() { return input_; }
  // Stops reporting: later input only updates nothing.
  void detach() { system_ = nullptr; }

 private:
  ScreenSystem* system_;
  Input input_;
};

}  // namespace talvo::kiln
