#pragma once

// What a control asks of an effect that animates its showing and hiding.
// The control sets the flags and calls prepare and start when a change
// begins; while the effect runs, the control's update and drawing go
// through it.

namespace Kiln {
class Graphics;
}

namespace talvo::kiln {

class Control;

class ControlVisibilityChangeEffect {
 public:
  virtual ~ControlVisibilityChangeEffect() = default;

  virtual void draw(Kiln::Graphics*) {}
  virtual void update(float seconds) = 0;
  // Whether the control's own drawing goes on while the effect runs.
  virtual bool draws_control() { return false; }
  // Whether the control's own update goes on while the effect runs.
  virtual bool updates_control() { return false; }
  virtual bool finished() = 0;
  // Called before a show (true) or a hide (false) starts.
  virtual void prepare(bool) {}
  virtual void start() {}

  // showing or hiding is set and the effect has not finished.
  bool running() { return (showing || hiding) && !finished(); }

  bool showing = false;
  bool hiding = false;
  Control* control = nullptr;  // not owned
};

}  // namespace talvo::kiln
