/*
 * Connects the screen stack to the widget manager for display, input and tooltips. Pushing a basic
 * screen adds its root widget and popping removes it. An event is handled in two passes: the
 * controls that want it are gathered from the top-level trees, then it is offered to them in that
 * order. Hovering searches the same trees, front first, for a tooltip. Both walks carry liveness
 * observers, because the code they call may destroy controls midway.
 */
#include "studio/kiln_gui/screens/ScreenSystem.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_window.h"
#include "studio/kiln/AppConfigValues.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/KilnInputProcessor.h"
#include "studio/kiln_gui/controls/Tooltip.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "talvo/Log.h"
#include "talvo/Vitality.h"

namespace talvo::kiln {

namespace {

// The pointer is not cleared when its control dies, so alive has to be asked before control is
// used.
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
  // Widgets for which control_of gives null are left out, along with whatever sits beneath them.
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
    if (Control* control = Control::control_of(*it))
      list.push_back({VitalityObserver(*control), control});
  return list;
}

// A hidden or disabled control cuts off its whole subtree, not just itself. The parent is added
// after its children: if R holds A and then B, and all three want the event, the targets are B, A,
// R.
void collect(Control& control, const events::Event& event, TargetList& targets) {
  if (!control.enabled() || !control.visible()) return;
  for (Target& child : controls_front_first(control.widget()->children))
    if (child.alive.alive()) collect(*child.control, event, targets);
  if (control.filter(event)) targets.push_back({VitalityObserver(control), &control});
}

// The tooltip of the deepest front-most control with one under the point.
std::shared_ptr<Tooltip> tooltip_under(Control& control, const math::Point2<int>& point) {
  // The parent must contain the point before its children are asked, so a child that reaches
  // outside its parent shows no tooltip there.
  if (!control.enabled() || !control.visible() || !control.inside(point)) return nullptr;
  for (Target& child : controls_front_first(control.widget()->children))
    if (child.alive.alive())
      if (std::shared_ptr<Tooltip> found = tooltip_under(*child.control, point)) return found;
  // Reached when no child had a tooltip to give, so a child without one falls back to its
  // parent's.
  return control.tooltip();
}

}  // namespace

struct ScreenSystem::Impl {
  Kiln::WidgetManager* widget_manager = nullptr;
  int value = 0;
  std::shared_ptr<KilnInputProcessor> input_processor;
  events::Event* current_event = nullptr;
  int saved_cursor = 0;
  // Weak, so that showing a tooltip does not keep it alive; current_tooltip gives null once its
  // owners let go.
  std::weak_ptr<Tooltip> tooltip;
};

ScreenSystem::ScreenSystem(Kiln::WidgetManager* widget_manager, int value)
    : impl_(std::make_unique<Impl>()) {
  impl_->widget_manager = widget_manager;
  impl_->value = value;
  impl_->input_processor = std::make_shared<KilnInputProcessor>(this);
  if (widget_manager) widget_manager->SetInputProcessor(impl_->input_processor);
}

ScreenSystem::~ScreenSystem() {
  talvo::log_info.write("kiln::~ScreenSystem_Impl_") << '\n';
  impl_->tooltip.reset();
  // The processor was built with a raw pointer to this system and is shared, so another holder may
  // keep it longer than the system lives.
  impl_->input_processor->detach();
  Kiln::WidgetManager* manager = impl_->widget_manager;
  // A processor that someone else registered in the meantime stays in place.
  if (manager && manager->inputProcessor == impl_->input_processor)
    manager->SetInputProcessor(nullptr);
}

void ScreenSystem::on_pushed(const screens::ScreenPtr& screen) {
  auto* basic = dynamic_cast<BasicScreen*>(screen.get());
  // Screens of other kinds live on the stack without a widget here.
  if (!basic) return;
  basic->before_show();
  if (impl_->widget_manager) impl_->widget_manager->AddChild(basic->control().widget());
  basic->start_push_effect();
}

void ScreenSystem::on_popup_pushed(const screens::ScreenPtr& screen) { on_pushed(screen); }

void ScreenSystem::on_popping() {
  // This copy holds the screen until after_hide has returned.
  const screens::ScreenPtr leaving = top();
  auto* basic = dynamic_cast<BasicScreen*>(leaving.get());
  if (!basic) return;
  if (impl_->widget_manager) impl_->widget_manager->RemoveChild(basic->control().widget());
  basic->after_hide();
}

void ScreenSystem::relayout_screens() {
  // Walks a copy of the stack, so a layout that pushes or pops screens cannot upset the loop.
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

  // Puts the previous event back on every way out, exceptions included. If a control processing
  // event A causes event B to be delivered, current_event gives B during the inner delivery and A
  // again after it.
  struct CurrentEventScope {
    events::Event*& slot;
    events::Event* previous;
    ~CurrentEventScope() { slot = previous; }
  } scope{impl_->current_event, impl_->current_event};
  impl_->current_event = &event;

  // The list is complete before any control processes the event. A control hidden or disabled by
  // an earlier target is therefore still offered it; only destruction takes one out.
  TargetList targets;
  for (Target& top_level : controls_front_first(manager->children))
    if (top_level.alive.alive()) collect(*top_level.control, event, targets);

  event.set_handled_by(nullptr);
  for (Target& target : targets) {
    if (!target.alive.alive()) continue;
    // Being handled does not end the loop: later targets still get the event and can see the
    // handler in it. If B and then A both report it handled, B stays the handler.
    const bool handled = static_cast<bool>(target.control->process(event));
    if (handled && !event.handled_by()) event.set_handled_by(target.control);
  }
}

events::Event* ScreenSystem::current_event() const { return impl_->current_event; }

void ScreenSystem::process_message_hook(std::uint32_t, platform::wparam_t, platform::lparam_t) {}

void ScreenSystem::process_message(std::uint32_t message, platform::wparam_t wparam,
                                   platform::lparam_t lparam) {
  if (queue_empty() && message == platform::WM_NCMOUSEMOVE && impl_->widget_manager) {
    // Each coordinate is a signed 16-bit half of the parameter, since positions left of or above
    // the primary monitor are negative: a low word of 0xFFF6 becomes -10, not 65526.
    int x = static_cast<std::int16_t>(lparam & 0xFFFF);
    int y = static_cast<std::int16_t>((lparam >> 16) & 0xFFFF);
    impl_->widget_manager->MapMouseCoords(x, y);
    if (std::shared_ptr<Tooltip> current = current_tooltip(); current && !current->inside({x, y}))
      hide_tooltip();
  }
  process_message_hook(message, wparam, lparam);
}

// Tooltips.

std::shared_ptr<Tooltip> ScreenSystem::current_tooltip() const { return impl_->tooltip.lock(); }

void ScreenSystem::on_mouse_hover(int x, int y) {
  if (KilnVisualHoldersManager::is_shown()) return;
  Kiln::WidgetManager* manager = impl_->widget_manager;
  if (!manager) return;
  const math::Point2<int> point{x, y};
  std::shared_ptr<Tooltip> current = current_tooltip();
  // The widget manager's slot was emptied without hide_tooltip, so the remembered tooltip is no
  // longer on screen. Forgetting it lets the search below show the same one again.
  if (current && !manager->tooltipWidget) {
    impl_->tooltip.reset();
    current.reset();
  }
  if (current && current->inside(point)) return;

  std::shared_ptr<Tooltip> found;
  for (Target& top_level : controls_front_first(manager->children)) {
    if (!top_level.alive.alive()) continue;
    found = tooltip_under(*top_level.control, point);
    // The controls of the screens behind the front-most one show none.
    if (found || dynamic_cast<ScreenControl*>(top_level.control)) break;
  }
  if (found)
    show_tooltip(found, x, y);
  else if (current)
    hide_tooltip();
}

void ScreenSystem::on_mouse_moved(int x, int y) {
  if (std::shared_ptr<Tooltip> current = current_tooltip(); current && !current->inside({x, y}))
    hide_tooltip();
  // Windows reports one hover per request, so each move has to ask anew.
  track_mouse_hover();
}

void ScreenSystem::set_tooltip(const std::shared_ptr<Tooltip>& tooltip) {
  Kiln::WidgetManager* manager = impl_->widget_manager;
  impl_->tooltip = tooltip;
  if (!manager) return;
  // The slot is emptied first, so a null tooltip simply leaves nothing shown. The replaced
  // tooltip's on_hide does not run on this path.
  manager->RemoveTooltipWidget();
  if (tooltip) manager->ShowTooltipWidget(tooltip->widget());
}

void ScreenSystem::show_tooltip(const std::shared_ptr<Tooltip>& tooltip, int x, int y) {
  set_tooltip(tooltip);
  if (!tooltip) return;
  const math::Dimensions2<int> size = tooltip->dimensions();
  // For a 100 by 30 tooltip at the point (790, 200) in an application 800 wide, left starts as 740
  // and is pulled back to 700, and top is 172. An offset of (5, 5) then gives the position (695,
  // 167).
  int left = std::max(x - size.width / 2, 0);
  if (const Kiln::KilnAppBase* app = Kiln::GetKilnApp(); app && left + size.width > app->GetWidth())
    left = app->GetWidth() - size.width;
  const int top = std::max(y + 2 - size.height, 0);
  const math::Point2<int> offset = tooltip->offset();
  tooltip->set_position({left - offset.x, top - offset.y});
}

void ScreenSystem::hide_tooltip() {
  std::shared_ptr<Tooltip> current = current_tooltip();
  if (!current) return;
  // Runs while the tooltip is still the current one and before its widget is removed; the local
  // pointer keeps it alive throughout.
  current->on_hide();
  impl_->tooltip.reset();
  if (impl_->widget_manager) impl_->widget_manager->RemoveTooltipWidget();
}

void ScreenSystem::track_mouse_hover() {
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  // Without an application or a main window there is nothing to track, and no hover is requested.
  if (!app || !app->mMainWindow.load()) return;
  const int time = mouse_hover_time();
  platform::track_mouse_event(
      app->mMainWindow.load(), platform::TME_HOVER,
      time < 0 ? platform::HOVER_DEFAULT : static_cast<std::uint32_t>(time));
}

// The application's cursor and screen mode.

int ScreenSystem::cursor() const {
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  return app ? app->mCursorNum : 0;
}

void ScreenSystem::set_cursor(int cursor) {
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  if (!app || app->mCursorNum == cursor) return;
  app->mCursorNum = cursor;
  app->ApplyCursor();
}

void ScreenSystem::show_cursor(bool show) {
  constexpr int no_cursor = 11;
  if (show) {
    set_cursor(impl_->saved_cursor);
  } else {
    // Read before set_cursor overwrites the application's number.
    impl_->saved_cursor = cursor();
    set_cursor(no_cursor);
  }
}

void ScreenSystem::enable_custom_cursors(bool enable) {
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  if (!app) return;
  app->mCustomCursorsEnabled = enable;
  // Applied at once, without waiting for the next change of cursor number.
  app->ApplyCursor();
}

bool ScreenSystem::custom_cursors_enabled() const {
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  return app && app->mCustomCursorsEnabled;
}

bool ScreenSystem::windowed() const {
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  return app && app->mWindowed;
}

void ScreenSystem::switch_screen_mode(bool windowed, bool is3d) {
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  // Only a request with is3d set can be dropped as already met; one without it goes to the
  // application even when the window mode matches.
  if (!app || (app->mWindowed == windowed && is3d)) return;
  app->SwitchScreenMode(windowed, is3d, false);
}

float ScreenSystem::time_step_seconds() const { return update_step_seconds(); }

// Tells a held key's repeats from its first press: 0x40000001 gives true, 0x00000001 false.
bool ScreenSystem::key_was_down(platform::lparam_t lparam) { return ((lparam >> 30) & 1) != 0; }

Kiln::WidgetManager* ScreenSystem::widget_manager() const { return impl_->widget_manager; }

Input& ScreenSystem::input() const { return impl_->input_processor->input(); }

const std::shared_ptr<KilnInputProcessor>& ScreenSystem::input_processor() const {
  return impl_->input_processor;
}

int ScreenSystem::value() const { return impl_->value; }

}  // namespace talvo::kiln
