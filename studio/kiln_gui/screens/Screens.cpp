/*
 * Requests and changes are kept apart: push, pop and clear append to a queue, and calculate later
 * runs that queue in batches against the stack. After a batch, states are settled from the top
 * down to the first opaque screen: start, then activate, then focus for the top one. Hooks called
 * on the way may queue further commands, so settling gives up once the queue fills and the next
 * batch settles anew. A screen points back to its system without owning it, while stack and queue
 * share ownership of the screens.
 */
#include "studio/kiln_gui/screens/Screens.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "talvo/Log.h"
#include "talvo/Profiler.h"

namespace talvo::screens {

namespace {

LogChannel& screens_log() {
  static LogChannel channel("ScreenSystem", log_info_flag);
  return channel;
}

// The reference must not name an element of the stack itself, because std::remove moves elements
// while it compares with it. A screen that is absent leaves the stack unchanged.
void remove_from(std::vector<ScreenPtr>& stack, const ScreenPtr& screen) {
  stack.erase(std::remove(stack.begin(), stack.end(), screen), stack.end());
}

}  // namespace

// Screen ----------------------------------------------------------------

Screen::Screen() = default;

Screen::~Screen() = default;

void Screen::start() {
  if (started_) return;
  // Set ahead of the hook, so that a start() made from inside on_start does nothing.
  started_ = true;
  on_start();
}

void Screen::stop() {
  started_ = false;
  on_stop();
}

void Screen::set_active(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active) {
    on_activated();
    return;
  }
  // Clears started_ too, so refresh_states runs on_start again when the screen is next uncovered.
  if (stop_when_inactive_ && started_) stop();
  on_deactivated();
}

void Screen::focus() {
  if (focused_) return;
  focused_ = true;
  on_focus();
}

void Screen::unfocus() {
  if (!focused_) return;
  focused_ = false;
  on_unfocus();
}

void Screen::set_stop_when_inactive(bool stop_flag) {
  stop_when_inactive_ = stop_flag;
  if (!stop_flag && !active_ && started_) stop();
}

// Looks at the stack alone: a screen whose push is still queued is not the top one yet.
bool Screen::is_top() const { return system_ && system_->top().get() == this; }

void Screen::close() {
  if (system_) system_->pop(this);
}

// ScreenSystem ------------------------------------------------------------

ScreenSystem::ScreenSystem() = default;

ScreenSystem::~ScreenSystem() {
  forget_all();
  screens_log().write("screens::~ScreenSystem_Impl_") << '\n';
}

void ScreenSystem::forget_all() {
  // The screens may live on elsewhere: none keeps a pointer to this system.
  for (const ScreenPtr& screen : stack_)
    if (screen && screen->system_ == this) screen->system_ = nullptr;
  for (const Command& command : queue_)
    if (command.screen && command.screen->system_ == this) command.screen->system_ = nullptr;
  queue_.clear();
  stack_.clear();
}

void ScreenSystem::push(const ScreenPtr& screen) {
  if (!screen) throw std::invalid_argument("screens::ScreenSystem::push: empty screen");
  // Set before the command runs, so a close() right after this call can already queue its pop
  // behind the push.
  screen->system_ = this;
  on_push_requested(screen);
  queue_.push_back({Kind::push, nullptr, screen});
}

void ScreenSystem::push_popup(const ScreenPtr& screen) {
  if (!screen) throw std::invalid_argument("screens::ScreenSystem::push_popup: empty screen");
  screen->system_ = this;
  on_push_popup_requested(screen);
  queue_.push_back({Kind::push_popup, nullptr, screen});
}

void ScreenSystem::pop(Screen* target) {
  on_pop_requested();
  queue_.push_back({Kind::pop, target, nullptr});
}

void ScreenSystem::clear() { queue_.push_back({Kind::clear, nullptr, nullptr}); }

ScreenPtr ScreenSystem::top() const { return stack_.empty() ? nullptr : stack_.back(); }

void ScreenSystem::reset() {
  forget_all();
  on_reset();
}

void ScreenSystem::execute_commands() {
  if (queue_.empty() || !ready()) return;
  while (!queue_.empty()) {
    if (!ready()) break;
    // Commands queued while the batch runs wait for the next batch.
    const std::vector<Command> batch = std::move(queue_);
    // A moved-from vector has no guaranteed content; clearing it makes sure that no command runs
    // twice.
    queue_.clear();
    for (const Command& command : batch) run(command);
    refresh_states();
  }
  on_commands_executed();
}

void ScreenSystem::run(const Command& command) {
  switch (command.kind) {
    case Kind::push:
      run_push(command.screen);
      break;
    case Kind::push_popup:
      run_push_popup(command.screen);
      break;
    case Kind::pop:
      run_pop(command.target);
      break;
    case Kind::clear:
      run_clear();
      break;
  }
}

// With A opaque, B opaque and C transparent from the bottom up, pushing D deactivates C and B and
// stops there, as A was already covered. The walk uses a copy because the hooks may change the
// stack. A screen that is already stacked moves to the top instead of appearing twice.
void ScreenSystem::run_push(const ScreenPtr& screen) {
  const std::vector<ScreenPtr> below = stack_;
  for (auto it = below.rbegin(); it != below.rend(); ++it) {
    (*it)->unfocus();
    (*it)->deactivate();
    if (!(*it)->transparent()) break;
  }
  remove_from(stack_, screen);
  stack_.push_back(screen);
  // Needed again here: a pop of the same screen earlier in the batch has reset the pointer to
  // null.
  screen->system_ = this;
  on_pushed(screen);
  screen->on_pushed();
}

// Only the focus leaves the old top screen. Marking the popup transparent is what lets
// refresh_states walk past it and keep the screens below active; the mark stays on the screen
// after its pop.
void ScreenSystem::run_push_popup(const ScreenPtr& screen) {
  if (ScreenPtr current = top()) current->unfocus();
  remove_from(stack_, screen);
  screen->system_ = this;
  screen->set_transparent(true);
  stack_.push_back(screen);
  on_popup_pushed(screen);
  screen->on_pushed();
}

void ScreenSystem::run_pop(Screen* target) {
  if (stack_.empty()) return;
  // The target is compared by address and not dereferenced. Two close() calls on one screen
  // therefore pop it once: by the second, another screen is on top or the stack is empty.
  if (target && target != stack_.back().get()) return;
  const ScreenPtr leaving = stack_.back();
  leaving->unfocus();
  leaving->deactivate();
  leaving->on_popped();
  // Reset only after the screen's own hooks, which can still reach the system through system().
  leaving->system_ = nullptr;
  on_popping();
  // The hooks may have changed the stack: take out this screen wherever it is.
  remove_from(stack_, leaving);
}

// Queues one untargeted pop per stacked screen, so three screens give three pops. They land in the
// next batch, where each runs the usual leaving hooks.
void ScreenSystem::run_clear() {
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    on_pop_requested();
    queue_.push_back({Kind::pop, nullptr, nullptr});
  }
}

void ScreenSystem::refresh_states() {
  if (!queue_.empty()) return;
  const std::vector<ScreenPtr> stack = stack_;
  for (auto it = stack.rbegin(); it != stack.rend() && queue_.empty(); ++it) {
    (*it)->start();
    if (!(*it)->transparent()) break;
  }
  if (!queue_.empty()) return;
  for (auto it = stack.rbegin(); it != stack.rend() && queue_.empty(); ++it) {
    (*it)->set_active(true);
    if (!(*it)->transparent()) break;
  }
  if (!queue_.empty()) return;
  if (ScreenPtr current = top()) current->focus();
}

void ScreenSystem::calculate() {
  ProfileBlock block("screens::ScreenSystem::calculate()");
  // Lives across the rounds of the loop, so a screen updated before a queued change is skipped
  // when the walk starts over.
  std::set<Screen*> updated;
  std::vector<ScreenPtr> kept;  // keeps the updated screens' addresses unique
  do {
    execute_commands();
    // Commands still waiting (while not ready) do not stop the walk; one
    // that an update queues does.
    const std::size_t waiting = queue_.size();
    const std::vector<ScreenPtr> stack = stack_;
    for (const ScreenPtr& screen : stack) {
      if (!screen->active() || updated.count(screen.get())) continue;
      screen->update();
      updated.insert(screen.get());
      kept.push_back(screen);
      // With two commands waiting, a third one ends the walk here. The loop then runs them and
      // walks the new stack, or finishes if the system is not ready.
      if (queue_.size() > waiting) break;
    }
  } while (!queue_.empty() && ready());
  on_calculated();
}

}  // namespace talvo::screens
