/*
 * Ties the screen stack to the widget manager and delivers input events to controls. Pushing and
 * popping a screen adds or removes its root widget. Delivery has two phases: the willing controls
 * are first collected, then each is offered the event. Since either phase may run code that
 * destroys controls, pointers travel with an observer that is asked before use.
 */
#include "talvo/kiln/gui/screens/ScreenSystem.h"

#include <utility>
#include <vector>

#include "framework/core/widgets/WidgetManager.h"
#include "talvo/kiln/gui/controls/Control.h"
#include "talvo/kiln/gui/controls/Events.h"
#include "talvo/kiln/gui/controls/KilnInputProcessor.h"
#include "talvo/kiln/gui/screens/BasicScreen.h"
#include "tv/Log.h"
#include "tv/Vitality.h"

namespace talvo::kiln {

namespace {

struct Target {
  VitalityObserver alive;
  Control* control;
};
using TargetList = std::vector<Target>;

// The controls of a widget list from the front-most (last) to the back-most,
// each with an observer, so that a filter that destroys one cannot make the
// walk touch it.
TargetList controls_front_first(const Kiln::WidgetContainer::ChildList& widgets) {
  TargetList list;
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
    if (Control* control = Control::control_of(*it))
      list.push_back({VitalityObserver(*control), control});
  return list;
}

// A disabled or hidden control cuts off its whole subtree. Children are collected before the
// control itself, so a screen's root control comes after everything inside it.
void collect(Control& control, const events::Event& event, TargetList& targets) {
  if (!control.enabled() || !control.visible()) return;
  for (Target& child : controls_front_first(control.widget()->children))
    if (child.alive.alive()) collect(*child.control, event, targets);
  if (control.filter(event)) targets.push_back({VitalityObserver(control), &control});
}

}  // namespace

struct ScreenSystem::Impl {
  Kiln::WidgetManager* widget_manager;
  int value;
  std::shared_ptr<KilnInputProcessor> input_processor;
  events::Event* current_event = nullptr;
};

ScreenSystem::ScreenSystem(Kiln::WidgetManager* widget_manager, int value)
    : impl_(std::make_unique<Impl>(Impl{widget_manager, value, nullptr})) {
  // Made after impl_ exists, because the processor receives a pointer to this system.
  impl_->input_processor = std::make_shared<KilnInputProcessor>(this);
  if (widget_manager) widget_manager->SetInputProcessor(impl_->input_processor);
}

ScreenSystem::~ScreenSystem() {
  talvo::log_info.write("kiln::~ScreenSystem_Impl_") << '\n';
  // The processor is shared and may outlive this object, so it is detached before the system goes
  // away.
  impl_->input_processor->detach();
  Kiln::WidgetManager* manager = impl_->widget_manager;
  // Another processor may have been installed since, and that one must stay in place.
  if (manager && manager->inputProcessor == impl_->input_processor)
    manager->SetInputProcessor(nullptr);
}

void ScreenSystem::on_pushed(const screens::ScreenPtr& screen) {
  auto* basic = dynamic_cast<BasicScreen*>(screen.get());
  if (!basic) return;
  basic->before_show();
  if (impl_->widget_manager) impl_->widget_manager->AddChild(basic->control().widget());
  basic->start_push_effect();
}

void ScreenSystem::on_popup_pushed(const screens::ScreenPtr& screen) { on_pushed(screen); }

void ScreenSystem::on_popping() {
  // Expects the leaving screen to be still on top of the stack when this hook runs.
  const screens::ScreenPtr leaving = top();
  auto* basic = dynamic_cast<BasicScreen*>(leaving.get());
  if (!basic) return;
  if (impl_->widget_manager) impl_->widget_manager->RemoveChild(basic->control().widget());
  basic->after_hide();
}

void ScreenSystem::relayout_screens() {
  // Walks its own list, so a layout that changes the stack does not disturb the loop.
  const std::vector<screens::ScreenPtr> stack = screens();
  for (const screens::ScreenPtr& screen : stack)
    if (auto* basic = dynamic_cast<BasicScreen*>(screen.get())) basic->layout();
}

void ScreenSystem::process_event(events::Event& event) {
  // A queued screen change swallows input until it has run; a release still
  // passes, so that nothing stays pressed or keeps dragging.
  if (!queue_empty() && !is_release_event(event)) return;
  Kiln::WidgetManager* manager = impl_->widget_manager;
  if (!manager) return;

  // Puts the earlier event back on every way out, exceptions included. A delivery started from
  // inside another one thus returns to the outer event, and the outermost returns to null.
  struct CurrentEventScope {
    events::Event*& slot;
    events::Event* previous;
    ~CurrentEventScope() { slot = previous; }
  } scope{impl_->current_event, impl_->current_event};
  impl_->current_event = &event;

  TargetList targets;
  for (Target& top_level : controls_front_first(manager->children))
    if (top_level.alive.alive()) collect(*top_level.control, event, targets);

  // Clears a handler left from before, because controls read it during delivery to learn whether
  // someone in front has already taken the event.
  event.set_handled_by(nullptr);
  for (Target& target : targets) {
    if (!target.alive.alive()) continue;
    // The loop goes on after the event is handled: later controls still see it, with the handler
    // set. If a button and then its screen's root control both report it handled, the button stays
    // the handler.
    const bool handled = static_cast<bool>(target.control->process(event));
    if (handled && !event.handled_by()) event.set_handled_by(target.control);
  }
}

events::Event* ScreenSystem::current_event() const { return impl_->current_event; }

Kiln::WidgetManager* ScreenSystem::widget_manager() const { return impl_->widget_manager; }

Input& ScreenSystem::input() const { return impl_->input_processor->input(); }

const std::shared_ptr<KilnInputProcessor>& ScreenSystem::input_processor() const {
  return impl_->input_processor;
}

int ScreenSystem::value() const { return impl_->value; }

}  // namespace talvo::kiln
