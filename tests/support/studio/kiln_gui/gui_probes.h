/*
 * Lets tests assert which hooks the GUI layer calls and in what order. The probes append strings
 * to a Log owned by the test, and several of them can share one log, so their entries interleave
 * in call order. Controls and screens write under their own name, effects under "effect", and Only
 * picks one source out again by its prefix. The function members and flags of Probe and StepEffect
 * steer what they answer. The log is held by reference and must outlive its probes, since a
 * control still writes to it when destroyed.
 */
#pragma once
// Controls, screens and effects that write what happens to them into a log,
// for the GUI layer's tests.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/controls/ControlVisibilityChangeEffect.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "studio/kiln_gui/screens/BasicScreen.h"

namespace guitest {

using Log = std::vector<std::string>;
using talvo::math::Dimensions2;
using talvo::math::Point2;

// A control that logs its hooks as "<name>.<hook>".
class Probe : public talvo::kiln::Control {
 public:
  Probe(std::string name, Log& log, Point2<int> at = {}, Dimensions2<int> size = {})
      : name_(std::move(name)), log_(log) {
    // The object is already a Probe in the constructor body, so hooks these setters call are
    // logged before the test does anything itself. The correctors are still empty here and cannot
    // alter the starting position or size.
    set_position(at);
    set_dimensions(size);
  }
  // Tag that selects the constructor taking a property path. Hooks called while the Control base
  // is being built do not reach the overrides here, so they leave no entries.
  struct WithPath {};
  Probe(WithPath, std::string name, Log& log, const std::string& path,
        const std::string& manager_id)
      : Control(path, manager_id), name_(std::move(name)), log_(log) {}
  // The last entry a probe writes: once this body ends, hooks called by the base destructor no
  // longer reach the overrides.
  ~Probe() override { note("destroyed"); }

  void on_update(float) override { note("update"); }
  void on_draw(Kiln::Graphics* g) override {
    note("draw");
    // The graphics is touched only when a fill colour is set. The rectangle starts at (0, 0), so
    // it covers the control only if the caller has moved the origin to the control's corner.
    if (fill_on_draw) {
      g->SetColor(Kiln::Color(fill_on_draw));
      g->FillRect(0, 0, dimensions().width, dimensions().height);
    }
  }
  // Activation and deactivation pass on to Control, whereas the other hooks here replace the base
  // behaviour. The entry is written first, so entries caused by the base call follow it.
  void on_activate() override {
    note("activate");
    Control::on_activate();
  }
  void on_deactivate() override {
    note("deactivate");
    Control::on_deactivate();
  }
  void on_control_added() override { note("control_added"); }
  void on_attached() override { note("attached"); }
  void on_detached() override { note("detached"); }
  // The corrector changes p in place; without one the proposed position stands. The entry is
  // written either way.
  void correct_position(Point2<int>& p) override {
    note("correct_position");
    if (position_corrector) position_corrector(p);
  }
  void on_position_changed() override { note("position_changed"); }
  void correct_dimensions(Dimensions2<int>& d) override {
    note("correct_dimensions");
    if (dimensions_corrector) dimensions_corrector(d);
  }
  void on_dimensions_changed() override { note("dimensions_changed"); }
  void on_visibility_changed() override { note("visibility_changed"); }
  void on_enabled_changed() override { note("enabled_changed"); }
  void on_mouse_move(int x, int y) override { note("mouse_move", x, y); }
  void on_mouse_enter() override { note("mouse_enter"); }
  void on_mouse_leave() override { note("mouse_leave"); }
  void on_left_down(int x, int y) override { note("left_down", x, y); }
  void on_left_up(int x, int y) override { note("left_up", x, y); }
  void on_left_double_down(int x, int y) override { note("left_double_down", x, y); }
  void on_right_down(int x, int y) override { note("right_down", x, y); }
  void on_right_up(int x, int y) override { note("right_up", x, y); }
  void on_right_double_down(int x, int y) override { note("right_double_down", x, y); }

  // Events: wants what wants says, reports handled as handles says, and
  // logs "<name>.<kind>" with "*" when another control handled it first.
  talvo::kiln::EventFilterResult filter_event(const talvo::kiln::events::Event& event) override {
    // With wants empty the probe accepts each event. Filtering is not logged, so only events that
    // reach process_event show up.
    talvo::kiln::EventFilterResult result;
    if (!wants || wants(event)) result.set();
    return result;
  }
  talvo::kiln::EventProcessResult process_event(const talvo::kiln::events::Event& event) override {
    // Logged before on_event runs, so entries made by the callback come after this one, for
    // example "a.select_press*" and then whatever it triggers.
    note(Kind(event) + (event.handled_by() ? "*" : ""));
    talvo::kiln::EventProcessResult result;
    // Decided before the callback, so changing handles inside on_event affects only later events.
    if (handles) result.set();
    if (on_event) on_event(event);
    return result;
  }

  static std::string Kind(const talvo::kiln::events::Event& event) {
    using namespace talvo::kiln;
    // The first matching cast wins, and dynamic_cast also accepts derived types. A new kind that
    // derives from one listed here must be tested above it, or it is logged under its base's name.
    if (dynamic_cast<const SelectPressEvent*>(&event)) return "select_press";
    if (dynamic_cast<const SelectReleaseEvent*>(&event)) return "select_release";
    if (dynamic_cast<const OpenEvent_*>(&event)) return "open";
    if (dynamic_cast<const ContextPressEvent*>(&event)) return "context_press";
    if (dynamic_cast<const ContextReleaseEvent*>(&event)) return "context_release";
    if (dynamic_cast<const ContextOpenEvent*>(&event)) return "context_open";
    if (dynamic_cast<const MiddlePressEvent*>(&event)) return "middle_press";
    if (dynamic_cast<const MiddleReleaseEvent*>(&event)) return "middle_release";
    if (auto* wheel = dynamic_cast<const WheelEvent*>(&event))
      return "wheel(" + std::to_string(wheel->delta()) + ")";
    // Logs the movement, not the position: a move from (10,10) to (13,8) gives "move(3,-2)".
    if (auto* move = dynamic_cast<const PositionEvent*>(&event))
      return "move(" + std::to_string(move->movement().x) + "," +
             std::to_string(move->movement().y) + ")";
    if (auto* key = dynamic_cast<const KeyPressEvent*>(&event))
      return "key_press(" + std::to_string(key->key()) + ")";
    if (auto* key = dynamic_cast<const KeyReleaseEvent*>(&event))
      return "key_release(" + std::to_string(key->key()) + ")";
    if (auto* typed = dynamic_cast<const CharEvent*>(&event))
      return std::string("char(") + typed->character() + ")";
    // Kinds not listed above share this name, so the log cannot tell them apart.
    return "event";
  }

  std::function<void(Point2<int>&)> position_corrector;
  std::function<void(Dimensions2<int>&)> dimensions_corrector;
  std::function<bool(const talvo::kiln::events::Event&)> wants;
  bool handles = false;
  std::function<void(const talvo::kiln::events::Event&)> on_event;
  std::uint32_t fill_on_draw = 0;  // 0xAARRGGBB; 0 draws nothing

  const std::string& name() const { return name_; }

 private:
  void note(const std::string& what) { log_.push_back(name_ + "." + what); }
  void note(const std::string& what, int x, int y) {
    note(what + "(" + std::to_string(x) + "," + std::to_string(y) + ")");
  }

  std::string name_;
  Log& log_;
};

// An effect that runs for a number of updates, drawing nothing itself.
class StepEffect : public talvo::kiln::ControlVisibilityChangeEffect {
 public:
  StepEffect(int steps, Log& log) : steps_(steps), log_(log) {}

  void draw(Kiln::Graphics*) override { log_.push_back("effect.draw"); }
  // Each update counts as one step whatever time it is given, so the length of a run does not
  // depend on the clock.
  void update(float) override {
    log_.push_back("effect.update");
    ++done_;
  }
  // These queries and finished are not logged, so how often they are asked does not disturb an
  // expected log.
  bool draws_control() override { return draws; }
  bool updates_control() override { return updates; }
  // With steps_ 2 this is false after the first update and true after the second; with 0 it is
  // true from the outset.
  bool finished() override { return done_ >= steps_; }
  void prepare(bool showing_now) override {
    log_.push_back(showing_now ? "effect.prepare(show)" : "effect.prepare(hide)");
  }
  // Resetting the count lets one effect object run again; prepare leaves the count alone.
  void start() override {
    log_.push_back("effect.start");
    done_ = 0;
  }

  bool draws = false;
  bool updates = false;

 private:
  int steps_;
  int done_ = 0;
  Log& log_;
};

// A basic screen that logs the hooks the screen system calls.
class ProbeScreen : public talvo::kiln::BasicScreen {
 public:
  ProbeScreen(std::string name, Log& log, Dimensions2<int> size = {800, 600})
      : name_(std::move(name)), log_(log) {
    // The size goes to the screen's own control. The name and log are already set, so a hook this
    // triggers is logged properly.
    control().set_dimensions(size);
  }

  // None of these hooks calls BasicScreen's version, so whatever the base would do in them does
  // not happen on a probe screen.
  void before_show() override { note("before_show"); }
  void start_push_effect() override { note("start_push_effect"); }
  void after_hide() override { note("after_hide"); }
  void layout() override { note("layout"); }
  void on_escape() override { note("escape"); }
  void on_enter() override { note("enter"); }
  void on_click() override { note("click"); }

 private:
  void note(const std::string& what) { log_.push_back(name_ + "." + what); }

  std::string name_;
  Log& log_;
};

// A memory image of the size with every pixel 0.
inline std::shared_ptr<Kiln::MemoryImage> BlankImage(int width, int height) {
  auto image = std::make_shared<Kiln::MemoryImage>();
  image->Create(width, height);
  image->ClearBits();
  return image;
}

inline std::uint32_t PixelAt(Kiln::MemoryImage& image, int x, int y) {
  // Pixels are stored row by row: in an image 4 wide, (1, 2) is entry 2 * 4 + 1 = 9. The position
  // must lie inside the image, as nothing checks it here.
  return image.GetBits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.GetWidth()) +
                         static_cast<std::size_t>(x)];
}

// The entries of the log that start with the prefix.
inline Log Only(const Log& log, const std::string& prefix) {
  // rfind from position 0 can match only at the start. Only(log, "a.") keeps "a.draw" but not
  // "ba.draw" or "ab.draw", so include the dot; order is kept, and an empty prefix returns the
  // whole log.
  Log out;
  for (const std::string& entry : log)
    if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
  return out;
}

}  // namespace guitest
