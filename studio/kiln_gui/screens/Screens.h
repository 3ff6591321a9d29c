#pragma once

// The framework-independent screen stack: a stack of shared screens, of
// which the top ones are active and the top one has the focus, changed only
// through a queue of commands that runs at the start of each calculate.
//
// Which screens are active: from the top down to and including the first
// screen that is not transparent. Only active screens are updated, each at
// most once per calculate. Main thread only.

#include <memory>
#include <string>
#include <vector>

namespace talvo::screens {

class ScreenSystem;

class Screen {
 public:
  Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  virtual ~Screen();

  // Hooks, all empty here.
  virtual void on_start() {}
  virtual void on_stop() {}
  virtual void on_pushed() {}
  virtual void on_popped() {}
  virtual void on_activated() {}
  virtual void on_deactivated() {}
  virtual void on_focus() {}
  virtual void on_unfocus() {}
  virtual void update() {}

  // Calls on_start unless started.
  void start();
  // Calls on_activated or on_deactivated when the flag changes; a
  // deactivation stops the screen first when stop_when_inactive is set.
  void set_active(bool active);
  void deactivate() { set_active(false); }
  void focus();
  void unfocus();
  // Clearing the flag while inactive and started stops the screen at once.
  void set_stop_when_inactive(bool stop);
  bool stop_when_inactive() const { return stop_when_inactive_; }
  void set_transparent(bool transparent) { transparent_ = transparent; }

  bool transparent() const { return transparent_; }
  bool active() const { return active_; }
  bool focused() const { return focused_; }
  bool started() const { return started_; }
  const std::string& name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }

  // The system the screen was pushed to; null before and after.
  ScreenSystem* system() const { return system_; }
  bool in_system() const { return system_ != nullptr; }
  bool is_top() const;
  // Queues a pop of this screen (done only while it is the top screen).
  void close();

 private:
  friend class ScreenSystem;

  void stop();

  ScreenSystem* system_ = nullptr;
  bool active_ = false;
  bool focused_ = false;
  bool transparent_ = false;
  std::string name_;
  bool started_ = false;
  bool stop_when_inactive_ = false;
};

using ScreenPtr = std::shared_ptr<Screen>;

class ScreenSystem {
 public:
  ScreenSystem();
  ScreenSystem(const ScreenSystem&) = delete;
  ScreenSystem& operator=(const ScreenSystem&) = delete;
  // Empties the stack and the queue without screen hooks.
  virtual ~ScreenSystem();

  // Hooks, all empty here except ready.
  virtual void on_push_requested(const ScreenPtr&) {}
  virtual void on_push_popup_requested(const ScreenPtr&) {}
  virtual void on_pop_requested() {}
  virtual void on_commands_executed() {}
  virtual void on_pushed(const ScreenPtr&) {}
  virtual void on_popup_pushed(const ScreenPtr&) {}
  // The leaving screen is still the top one.
  virtual void on_popping() {}
  virtual void on_calculated() {}
  // While false, queued commands wait.
  virtual bool ready() { return true; }
  virtual void on_reset() {}

  // Queue a push of the screen over the others (which stop being active
  // down to the first opaque one), a popup push (the screens below stay
  // active), a pop of the top screen (with a target: only when it is the
  // top screen then), or a pop of every screen. Throw std::invalid_argument
  // for an empty screen.
  void push(const ScreenPtr& screen);
  void push_popup(const ScreenPtr& screen);
  void pop(Screen* target = nullptr);
  void clear();

  // Runs the queued commands, then updates every active screen once,
  // bottom first; repeats while an update queued a change.
  void calculate();

  ScreenPtr top() const;
  // Bottom first.
  const std::vector<ScreenPtr>& screens() const { return stack_; }
  bool stack_empty() const { return stack_.empty(); }
  bool queue_empty() const { return queue_.empty(); }
  // Empties the stack and the queue without screen hooks, then on_reset.
  void reset();

 private:
  enum class Kind { push, push_popup, pop, clear };
  struct Command {
    Kind kind;
    Screen* target;
    ScreenPtr screen;
  };

  void execute_commands();
  void run(const Command& command);
  void run_push(const ScreenPtr& screen);
  void run_push_popup(const ScreenPtr& screen);
  void run_pop(Screen* target);
  void run_clear();
  void refresh_states();
  void forget_all();

  std::vector<ScreenPtr> stack_;
  std::vector<Command> queue_;
};

}  // namespace talvo::screens
