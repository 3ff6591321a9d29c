/*
 * Turns cursor events into hover, press and click for a button. process_event() tests position,
 * press and release events with inside() and keeps two flags, active and selected, from which
 * state() derives the look; there, a press followed by a release inside makes a click. The on_
 * hooks send sound events and call the handlers. Showing or enabling a button moves no mouse, so
 * follow_pointer() then brings the active flag up to date from the widget manager's last pointer
 * position. The application's cursor is shared, so hand_cursor_shown records whether this button
 * put up the hand.
 */
#include "studio/kiln_gui/controls/BasicButton.h"

#include "framework/core/app/App.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/kiln/Sounds.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Text.h"
#include "talvo/Vitality.h"

namespace talvo::kiln {

namespace {

constexpr int pointer_cursor = 0;
constexpr int hand_cursor = 1;

// The alpha of the mask's pixel at a point relative to the mask.
bool solid_at(Kiln::Image& mask, const math::Point2<int>& local) {
  // A point off the mask is a miss, so a mask smaller than the button shrinks the hit area: with a
  // mask 40 wide, x 39 is the last column that can hit.
  if (local.x < 0 || local.y < 0 || local.x >= mask.GetWidth() || local.y >= mask.GetHeight())
    return false;
  if (auto* memory = dynamic_cast<Kiln::MemoryImage*>(&mask))
    return memory->ReadPixelClamped(local.x, local.y).mAlpha != 0;
  return mask.ReadPixel(local.x, local.y).mAlpha != 0;
}

}  // namespace

int application_cursor() {
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  return app ? app->mCursorNum : 0;
}

void set_application_cursor(int cursor) {
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  if (!app) return;
  app->mCursorNum = cursor;
  app->ApplyCursor();
}

struct BasicButton::Impl {
  std::function<void()> click_handler;
  std::function<void(bool)> activation_handler;
  bool selected = false;
  bool active = false;
  std::shared_ptr<Kiln::Image> input_mask;
  std::string sound_name;
  std::function<void(const std::string&)> sound_handler;
  bool use_hand_cursor = false;
  // True while the hand on screen was put there by this button; the pointer cursor is put back
  // only then, so a cursor set by others stays.
  bool hand_cursor_shown = false;
};

BasicButton::BasicButton() : impl_(std::make_unique<Impl>()) { set_hand_cursor(true); }

BasicButton::BasicButton(Control* parent, const std::string& path, const std::string& manager_id)
    : Control(parent, path, manager_id), impl_(std::make_unique<Impl>()) {
  // Needs impl_, which exists from here on. The mask is stored directly and not through
  // set_input_mask(), so a button with a skin mask starts with the widget's hand cursor.
  read_skin(path);
  set_hand_cursor(true);
}

BasicButton::~BasicButton() {
  if (impl_->hand_cursor_shown) set_application_cursor(pointer_cursor);
}

void BasicButton::read_skin(const std::string& path) {
  Skin* main = skin();
  if (!main) return;
  if (std::shared_ptr<Kiln::Image> found = main->find_image(path + "/input_mask")) {
    auto mask = std::make_shared<Kiln::MemoryImage>();
    mask->Create(found->GetWidth(), found->GetHeight());
    // The copy starts cleared, so the places the picture does not paint stay outside the hit area.
    mask->ClearBits();
    {
      Kiln::ImageGraphics g(mask.get());
      g.DrawImage(found.get(), 0, 0);
    }
    impl_->input_mask = std::move(mask);
  }
  const std::string sound_path = path + "/sound";
  // Without the attribute the name stays empty, and sound_event() then passes the bare event name
  // to the handler.
  if (main->has_attribute(sound_path, "path")) impl_->sound_name = main->data_path(sound_path);
}

BasicButton::State BasicButton::state() const {
  if (!enabled()) return State::disabled;
  if (impl_->selected) return State::selected;
  if (impl_->active) return State::active;
  return State::normal;
}

// The numbers are those of State, so a state added there needs a case here.
std::string BasicButton::state_name(int state) {
  switch (state) {
    case 0:
      return "normal";
    case 1:
      return "active";
    case 2:
      return "selected";
    case 3:
      return "disabled";
    default:
      return {};
  }
}

bool BasicButton::selected() const { return impl_->selected; }

bool BasicButton::active() const { return impl_->active; }

void BasicButton::set_click_handler(std::function<void()> handler) {
  impl_->click_handler = std::move(handler);
}

void BasicButton::set_activation_handler(std::function<void(bool)> handler) {
  impl_->activation_handler = std::move(handler);
}

void BasicButton::set_sound_handler(std::function<void(const std::string&)> handler) {
  impl_->sound_handler = std::move(handler);
}

void BasicButton::set_sound(const std::string& name) { impl_->sound_name = name; }

const std::string& BasicButton::sound() const { return impl_->sound_name; }

void BasicButton::set_input_mask(std::shared_ptr<Kiln::Image> mask) {
  if (mask) {
    // The widget shows its hand over the whole rectangle, transparent mask pixels included; with a
    // mask the button therefore switches the cursor itself, after its own hit test.
    clear_hand_cursor();
    impl_->use_hand_cursor = true;
  } else {
    set_hand_cursor(true);
  }
  impl_->input_mask = std::move(mask);
}

const std::shared_ptr<Kiln::Image>& BasicButton::button_input_mask() const {
  return impl_->input_mask;
}

void BasicButton::use_hand_cursor() {
  clear_hand_cursor();
  impl_->use_hand_cursor = true;
}

void BasicButton::use_widget_hand_cursor() {
  set_hand_cursor(true);
  impl_->use_hand_cursor = false;
}

bool BasicButton::uses_hand_cursor() const { return impl_->use_hand_cursor; }

// Selecting from code counts as a click, but unlike a mouse press it calls on_click at once,
// without waiting for a release. The flag changes before the hooks, so they already see the new
// state.
void BasicButton::set_selected(bool value) {
  if (value == impl_->selected) return;
  impl_->selected = value;
  if (value) {
    on_selected();
    on_click();
  } else {
    on_deselected();
  }
}

void BasicButton::deselect() {
  if (!impl_->selected) return;
  impl_->selected = false;
  on_deselected();
}

bool BasicButton::inside(const math::Point2<int>& point) {
  if (!Control::inside(point)) return false;
  if (!impl_->input_mask) return true;
  // The mask's top-left pixel lies on the button's top-left corner. The rectangle, the control's
  // own mask and the parents have been tested by Control::inside() before.
  return solid_at(*impl_->input_mask, point - absolute_position());
}

std::shared_ptr<Tooltip> BasicButton::tooltip() {
  return impl_->active ? Control::tooltip() : std::shared_ptr<Tooltip>();
}

EventFilterResult BasicButton::filter_event(const events::Event& event) {
  EventFilterResult result;
  if (dynamic_cast<const CursorEvent*>(&event)) result.set();
  return result;
}

EventProcessResult BasicButton::process_event(const events::Event& event) {
  EventProcessResult result;
  const auto* cursor = dynamic_cast<const CursorEvent*>(&event);
  if (!cursor) return result;
  // An event that something else has handled counts as outside, so a button covered by another one
  // turns inactive although the cursor is within its rectangle.
  const bool elsewhere = event.handled_by() != nullptr;
  const bool in = inside(cursor->position());

  if (dynamic_cast<const PositionEvent*>(&event)) {
    if (in && !elsewhere) {
      if (!impl_->active) {
        impl_->active = true;
        on_activated();
      }
      // Claims the event for as long as the cursor stays inside, not just on entering, so that
      // later receivers keep seeing it as handled.
      result.set();
    } else if (impl_->active) {
      impl_->active = false;
      on_deactivated();
    }
    if (impl_->use_hand_cursor) {
      if (in && !elsewhere) {
        // The cursor number is compared too: if other code changed the cursor in the meantime, the
        // next move inside puts the hand back.
        if (!(impl_->hand_cursor_shown && application_cursor() == hand_cursor)) {
          set_application_cursor(hand_cursor);
          impl_->hand_cursor_shown = true;
        }
      } else if (impl_->hand_cursor_shown) {
        show_pointer();
      }
    }
  } else if (dynamic_cast<const SelectPressEvent*>(&event)) {
    if (!elsewhere && in) {
      // A press toggles. Normally the button was not selected and becomes so; if
      // set_selected(true) had left it selected, the press ends that without a click.
      const bool was = impl_->selected;
      impl_->selected = !was;
      if (was)
        on_deselected();
      else
        on_selected();
      result.set();
    }
  } else if (dynamic_cast<const SelectReleaseEvent*>(&event)) {
    // A release ends the press wherever it happens. Pressed inside, dragged out and released
    // there, the button claims the event if nobody else did and calls on_deselected, but not
    // on_click.
    if (impl_->selected) {
      if (!elsewhere) {
        result.set();
        if (in) {
          // A click may close what holds the button.
          const VitalityObserver alive(*this);
          on_click();
          // If the click destroyed the button, impl_ is gone with it, so neither the hook nor the
          // flag below may be touched; result is a local and can still be returned.
          if (!alive.alive()) return result;
        }
      }
      on_deselected();
      impl_->selected = false;
    }
  }
  return result;
}

void BasicButton::on_visibility_changed() {
  Control::on_visibility_changed();
  // The hand has to go here, because follow_pointer() puts the hand up but does not take it down.
  if (!visible() && impl_->hand_cursor_shown) show_pointer();
  follow_pointer();
}

void BasicButton::on_enabled_changed() {
  Control::on_enabled_changed();
  follow_pointer();
  if (!enabled() && impl_->hand_cursor_shown) show_pointer();
}

bool BasicButton::pointer_over() {
  // A hidden parent hides the button without changing the button's own flag, so the whole chain is
  // checked.
  for (const Control* up = this; up; up = up->parent())
    if (!up->visible()) return false;
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  const Kiln::WidgetManager* manager = app ? app->mWidgetManager.get() : nullptr;
  return enabled() && manager && manager->mouseInWindow &&
         inside({manager->lastMouseX, manager->lastMouseY});
}

void BasicButton::follow_pointer() {
  const bool over = pointer_over();
  // The activation hooks run on a change only, so repeated calls neither replay the sound nor call
  // the handler again.
  if (over == impl_->active) return;
  impl_->active = over;
  if (!over) {
    on_deactivated();
    return;
  }
  on_activated();
  if (impl_->use_hand_cursor && !impl_->hand_cursor_shown) {
    set_application_cursor(hand_cursor);
    impl_->hand_cursor_shown = true;
  }
}

void BasicButton::show_pointer() {
  set_application_cursor(pointer_cursor);
  impl_->hand_cursor_shown = false;
}

void BasicButton::on_selected() { sound_event("selected"); }

void BasicButton::on_deselected() { sound_event("deselected"); }

void BasicButton::on_activated() {
  sound_event("activated");
  if (impl_->activation_handler) impl_->activation_handler(true);
}

void BasicButton::on_deactivated() {
  sound_event("deactivated");
  if (impl_->activation_handler) impl_->activation_handler(false);
}

void BasicButton::on_click() {
  if (impl_->click_handler) impl_->click_handler();
}

// With no sound name, the handler gets the event name itself, or nothing happens. Otherwise the
// name is a pattern: "button_%state%" gives "button_selected" for the event "selected", which goes
// to the handler or, without one, to the built-in player.
void BasicButton::sound_event(const std::string& name) {
  if (impl_->sound_name.empty()) {
    if (impl_->sound_handler) impl_->sound_handler(name);
    return;
  }
  // A copy, because the replacement works in place and the stored pattern must keep its
  // placeholder for the next event.
  std::string sound = impl_->sound_name;
  TextMap map;
  map.set("%state%", name);
  replace_all_by_map(sound, map);
  if (impl_->sound_handler)
    impl_->sound_handler(sound);
  else
    play_sound_by_name(sound, false, false);
}

}  // namespace talvo::kiln
