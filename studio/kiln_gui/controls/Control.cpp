/*
 * Joins a Control to the framework widget that stands for it, its Control_Impl_. The framework
 * calls the widget, which runs the framework's own handling and passes updates, drawing and mouse
 * calls to the owner's on_ hooks; the Control's setters go the other way, changing the widget
 * first and then calling a hook. Parent links exist twice, as widget parent and as parent_control,
 * and add_control() and leave_parent() keep them in step. A visibility effect sits between the two
 * sides: set_visible() starts it, and Update() and Draw() run it and let it hold back the
 * control's own update or drawing.
 */
#include "studio/kiln_gui/controls/Control.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/ControlVisibilityChangeEffect.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "talvo/Profiler.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln {

namespace {

bool effect_running(const std::shared_ptr<ControlVisibilityChangeEffect>& effect) {
  return effect && effect->running();
}

// Restores a widget's flag masks however the scope ends.
class FlagMasksScope {
 public:
  explicit FlagMasksScope(Kiln::Widget& widget)
      : widget_(widget), set_(widget.flagsSet), clear_(widget.flagsClear) {}
  ~FlagMasksScope() {
    widget_.flagsSet = set_;
    widget_.flagsClear = clear_;
  }
  FlagMasksScope(const FlagMasksScope&) = delete;
  FlagMasksScope& operator=(const FlagMasksScope&) = delete;

 private:
  Kiln::Widget& widget_;
  int set_;
  int clear_;
};

}  // namespace

float update_step_seconds() {
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  // The clock's step is in milliseconds: 10 becomes 0.01 seconds.
  return app ? static_cast<float>(app->Clock().UpdateStep()) / 1000.0f : 0.0f;
}

bool rectangle_contains(const math::Point2<int>& origin, const math::Dimensions2<int>& size,
                        const math::Point2<int>& point) {
  // The right and bottom edges are outside: origin 10 with width 5 holds 10 to 14, and a size of 0
  // holds nothing.
  return origin.x <= point.x && point.x < origin.x + size.width && origin.y <= point.y &&
         point.y < origin.y + size.height;
}

math::Dimensions2<int> max_dimensions(const math::Dimensions2<int>& a,
                                      const math::Dimensions2<int>& b) {
  return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

// Control_Impl_ ---------------------------------------------------------------

Control_Impl_::Control_Impl_(Control* owner) : owner(owner) {}

Control_Impl_::~Control_Impl_() = default;

void Control_Impl_::Update() {
  ProfileBlock block("Control_Impl_::Update()");
  const float seconds = update_step_seconds();
  // An effect that was finished from its start (a fade out of a control at
  // opacity 0) still gets its update, which ends the change.
  if (visibility_effect && (visibility_effect->showing || visibility_effect->hiding)) {
    // A second owner keeps the effect alive to the end of the block, even if its update leads to
    // the control getting another effect.
    const std::shared_ptr<ControlVisibilityChangeEffect> effect = visibility_effect;
    effect->update(seconds);
    if (effect->finished()) {
      // set_visible(false) leaves the widget visible while the effect runs, since a hidden one
      // would not be drawn; it is really hidden here, at the end.
      if (effect->hiding) SetVisible(false);
      effect->showing = false;
      effect->hiding = false;
    }
    if (!effect->updates_control()) return;
  }
  Kiln::Widget::Update();
  // A disabled control still gets the widget's update above, but not its own hook.
  if (!disabled) owner->on_update(seconds);
}

// The control's own running effect comes first and may draw in place of on_draw. After that the
// nearest ancestor with a running effect decides whether this control draws itself; ancestors
// further up are not asked.
void Control_Impl_::Draw(Kiln::Graphics* g) {
  ProfileBlock block("Control_Impl_::Draw()");
  if (effect_running(visibility_effect)) {
    const std::shared_ptr<ControlVisibilityChangeEffect> effect = visibility_effect;
    effect->draw(g);
    if (!effect->draws_control()) return;
  }
  for (Control* up = parent_control; up; up = up->impl_->parent_control) {
    const auto& effect = up->impl_->visibility_effect;
    if (!effect_running(effect)) continue;
    if (!effect->draws_control()) return;
    break;
  }
  owner->on_draw(g);
}

void Control_Impl_::OnMouseEnter() {
  Kiln::Widget::OnMouseEnter();
  owner->on_mouse_enter();
}

void Control_Impl_::OnMouseLeave() {
  Kiln::Widget::OnMouseLeave();
  owner->on_mouse_leave();
}

void Control_Impl_::OnMouseMove(int x, int y) {
  Kiln::Widget::OnMouseMove(x, y);
  owner->on_mouse_move(x, y);
}

// Left and right buttons reach separate hooks for click counts 1 and 2; other buttons and higher
// counts end at the widget.
void Control_Impl_::OnMouseDown(int x, int y, int button, int click_count) {
  Kiln::Widget::OnMouseDown(x, y, button, click_count);
  if (button == 0 && click_count == 1)
    owner->on_left_down(x, y);
  else if (button == 0 && click_count == 2)
    owner->on_left_double_down(x, y);
  else if (button == 1 && click_count == 1)
    owner->on_right_down(x, y);
  else if (button == 1 && click_count == 2)
    owner->on_right_double_down(x, y);
}

void Control_Impl_::OnMouseUp(int x, int y, int button, int click_count) {
  Kiln::Widget::OnMouseUp(x, y, button, click_count);
  // The release that belongs to a double click has count 2 and reaches no hook, so a double down
  // is not followed by an up hook.
  if (click_count != 1) return;
  if (button == 0)
    owner->on_left_up(x, y);
  else if (button == 1)
    owner->on_right_up(x, y);
}

void Control_Impl_::OnActivated() {
  // The flag is shared with Control::activate(), so on_activate runs once per activation whichever
  // side starts it. It is set before the hook, which makes a nested call do nothing.
  if (control_activated) return;
  control_activated = true;
  owner->on_activate();
}

void Control_Impl_::OnDeactivated() {
  if (!control_activated) return;
  control_activated = false;
  owner->on_deactivate();
}

// Control ---------------------------------------------------------------------

Control::Control() : impl_(std::make_unique<Control_Impl_>(this)) {}

Control::Control(const std::string& property_path, const std::string& manager_id)
    : impl_(std::make_unique<Control_Impl_>(this)) {
  impl_->property_path = property_path;
  impl_->property_manager_id = manager_id;
  setup_properties();
}

Control::Control(Control* parent, const std::string& property_path, const std::string& manager_id)
    : Control(property_path, manager_id) {
  // The properties are in place before the parent sees the control. A derived part is not built
  // yet, so on_attached runs here in Control's empty version and not in an override.
  if (parent) parent->add_control(this);
}

Control::~Control() {
  // No on_detached here: the derived part is already destroyed, so an override could not be
  // reached.
  leave_parent(false);
  // Works on a copy, because removing children changes the list. The children are detached, not
  // deleted.
  const std::vector<Kiln::Widget*> kids(impl_->children.begin(), impl_->children.end());
  for (Kiln::Widget* kid : kids) {
    // An earlier child's on_detached may have removed or destroyed this one, so the pointer is
    // looked up in the live list before it is used.
    if (!impl_->HasChild(kid)) continue;
    Control* child = control_of(kid);
    impl_->RemoveChild(kid);
    if (child && child->impl_->parent_control == this) {
      // Cleared before the hook, so the child already sees itself without a parent and holds no
      // pointer to the dying one.
      child->impl_->parent_control = nullptr;
      child->on_detached();
    }
  }
  impl_.reset();
}

void Control::setup_properties() {
  if (impl_->property_path.empty()) return;
  // The "multi_instances" mark goes to the common manager when the control's own is the language
  // manager; other managers are used as they are.
  const std::string multi_manager = impl_->property_manager_id == lang_property_manager_id
                                        ? std::string(common_property_manager_id)
                                        : impl_->property_manager_id;
  {
    // This holder lives just long enough to mark the property, and is gone before the control's
    // own holder is made.
    KilnPropertyHolder holder(impl_->property_path, multi_manager);
    if (properties::Properties* set = holder.properties())
      if (properties::Property* multi = set->property("multi_instances")) multi->set_changed(true);
  }
  // Assigning alone would build the new holder while the old one still exists; the reset makes
  // sure the old one goes first.
  impl_->property_holder.reset();
  impl_->property_holder = std::make_unique<ControlPropertyHolder>(*this, impl_->property_path,
                                                                   impl_->property_manager_id);
}

// Virtual defaults.

bool Control::inside(const math::Point2<int>& point) {
  const math::Point2<int> origin = absolute_position();
  if (!rectangle_contains(origin, dimensions(), point)) return false;
  const math::Point2<int> local = point - origin;
  bool result = true;
  if (const auto& mask = impl_->input_mask) {
    const int mask_width = mask->GetWidth();
    const int mask_height = mask->GetHeight();
    if (!rectangle_contains({0, 0}, {mask_width, mask_height}, local)) {
      result = false;
    } else {
      // The pixels lie row by row, with alpha in the top 8 bits: in a mask 20 wide, the point (3,
      // 2) is entry 2 x 20 + 3 = 43. An alpha of 1 is already a hit.
      const std::uint32_t pixel =
          mask->GetBits()[static_cast<std::size_t>(local.y) * static_cast<std::size_t>(mask_width) +
                          static_cast<std::size_t>(local.x)];
      result = (pixel >> 24) != 0;
    }
  } else if (const auto& render = impl_->hit_animation) {
    // Nothing is drawn without an animation, so nothing is hit.
    result = false;
    if (render->animation()) {
      const a3d::FloatRect box = render->animation()->dimensions(render->time());
      // Adding 0.5 before the cut rounds to the nearest pixel: a box 31.6 wide becomes 32.
      const math::Dimensions2<int> size{static_cast<int>(box.max_x - box.min_x + 0.5f),
                                        static_cast<int>(box.max_y - box.min_y + 0.5f)};
      if (rectangle_contains({0, 0}, size, local)) result = (render->pixel_at(local) >> 24) != 0;
    }
  }
  // The parent repeats the whole test, up to the root, so a part that sticks out of a parent or
  // lies on a transparent pixel of its mask cannot be hit.
  if (result && impl_->parent_control) result = impl_->parent_control->inside(point);
  return result;
}

std::shared_ptr<Tooltip> Control::tooltip() { return impl_->tooltip; }

bool Control::editable() { return impl_->editable_flag; }

EventFilterResult Control::filter_event(const events::Event&) { return {}; }

EventProcessResult Control::process_event(const events::Event&) { return {}; }

void Control::on_update(float) {}

void Control::on_draw(Kiln::Graphics*) {}

// An override has to call this version, or ActivateTree() does not run; on_deactivate is the same
// for DeactivateTree().
void Control::on_activate() { impl_->ActivateTree(); }

void Control::on_deactivate() { impl_->DeactivateTree(); }

void Control::on_control_added() {}
void Control::on_attached() {}
void Control::on_detached() {}
void Control::correct_position(math::Point2<int>&) {}
void Control::on_position_changed() {}
void Control::correct_dimensions(math::Dimensions2<int>&) {}
void Control::on_dimensions_changed() {}
void Control::on_visibility_changed() {}
void Control::on_enabled_changed() {}
void Control::on_mouse_move(int, int) {}
void Control::on_mouse_enter() {}
void Control::on_mouse_leave() {}
void Control::on_left_down(int, int) {}
void Control::on_left_up(int, int) {}
void Control::on_left_double_down(int, int) {}
void Control::on_right_down(int, int) {}
void Control::on_right_up(int, int) {}
void Control::on_right_double_down(int, int) {}

// Tree.

void Control::leave_parent(bool notify) {
  if (Kiln::WidgetManager* manager = impl_->manager) manager->RemoveChild(impl_.get());
  if (Control* old = impl_->parent_control) {
    old->impl_->RemoveChild(impl_.get());
    impl_->parent_control = nullptr;
    if (notify) on_detached();
  }
}

void Control::add_control(Control* child) {
  if (!child || child == this) return;
  // Leaves the old parent first, even when that is this same control; adding a child again
  // therefore detaches and reattaches it.
  child->leave_parent(true);
  impl_->AddChild(child->impl_.get());
  // The framework refuses a widget that would become its own ancestor.
  if (child->impl_->parent != impl_.get()) return;
  // Set before both hooks, so they can use parent(). The new parent hears of the child before the
  // child hears of the parent.
  child->impl_->parent_control = this;
  on_control_added();
  child->on_attached();
}

void Control::detach() { leave_parent(true); }

Control* Control::parent() const { return impl_->parent_control; }

// Null for a null pointer and for a plain framework widget that belongs to no Control; callers
// have to expect that in mixed trees.
Control* Control::control_of(Kiln::WidgetContainer* widget) {
  auto* impl = dynamic_cast<Control_Impl_*>(widget);
  return impl ? impl->owner : nullptr;
}

bool Control::is_on_top_screen() const {
  // Climbs the widget parents and not the control parents, so a plain container in between does
  // not end the search. The first screen control found decides.
  for (Kiln::WidgetContainer* up = impl_.get(); up; up = up->parent) {
    if (const auto* root = dynamic_cast<const ScreenControl*>(control_of(up)))
      return root->screen() && root->screen()->is_top();
  }
  return false;
}

// Geometry.

math::Point2<int> Control::position() const { return {impl_->x, impl_->y}; }

math::Point2<int> Control::absolute_position() const {
  const Kiln::IntPoint at = impl_->GetAbsolutePosition();
  return {at.x, at.y};
}

math::Dimensions2<int> Control::dimensions() const { return {impl_->width, impl_->height}; }

void Control::set_position(const math::Point2<int>& position) {
  if (position == this->position()) return;
  math::Point2<int> corrected = position;
  correct_position(corrected);
  // The correction may lead back to the present place, for instance at the edge of an allowed
  // range; then nothing moves and the hook stays silent.
  if (corrected == this->position()) return;
  impl_->MoveTo(corrected.x, corrected.y);
  on_position_changed();
}

void Control::set_dimensions(const math::Dimensions2<int>& dimensions) {
  // Negative sizes become 0 before the comparison, so -5 on a control of width 0 is no change. The
  // result of correct_dimensions is not limited again.
  math::Dimensions2<int> wanted{std::max(dimensions.width, 0), std::max(dimensions.height, 0)};
  if (wanted == this->dimensions()) return;
  correct_dimensions(wanted);
  if (wanted == this->dimensions()) return;
  impl_->Resize(impl_->x, impl_->y, wanted.width, wanted.height);
  on_dimensions_changed();
}

void Control::center_in_parent() {
  const Control* up = parent();
  if (!up) return;
  const math::Dimensions2<int> outer = up->dimensions();
  const math::Dimensions2<int> own = dimensions();
  // Positions are relative to the parent. Width 31 in 100 gives x = 69 / 2 = 34; a control wider
  // than its parent gets a negative x, such as -15 for 131 in 100.
  set_position({(outer.width - own.width) / 2, (outer.height - own.height) / 2});
}

// The skin's position is an anchor and "align" says which part of the control lies on it. With x
// 200 and width 51, "center" gives 175, "right" gives 149, and other words leave 200; y is not
// shifted. The present width is used, so the size has to be set first. Without "align" or
// "position" the control stays where it is.
void Control::align(const std::string& path) {
  Skin* main = skin();
  if (!main) throw std::logic_error("Control::align: there is no main skin");
  std::string how;
  if (!main->find_string(path, "align", how)) return;
  if (!main->value_exist(path, "position")) return;
  math::Point2<int> at = main->position(path);
  if (how == "center")
    at.x -= impl_->width / 2;
  else if (how == "right")
    at.x -= impl_->width;
  set_position(at);
}

void Control::align() { align(impl_->property_path); }

// State.

bool Control::visible() const { return impl_->visible; }

void Control::set_visible(bool visible) {
  const std::shared_ptr<ControlVisibilityChangeEffect> effect = impl_->visibility_effect;
  // A control that is fading out counts as hidden already, so showing it
  // again turns the fade round.
  const bool shown = impl_->visible && !(effect_running(effect) && effect->hiding);
  if (shown == visible) return;
  if (effect && !effect->finished()) {
    if (visible && !effect->showing) {
      // Shown before the effect is prepared and started, because a hidden widget would not be
      // drawn during the change.
      impl_->SetVisible(true);
      effect->prepare(true);
      effect->showing = true;
      effect->hiding = false;
      effect->start();
    } else if (!visible && !effect->hiding) {
      // The widget stays visible for now; Update() hides it once the effect has finished.
      effect->prepare(false);
      effect->showing = false;
      effect->hiding = true;
      effect->start();
    }
  } else {
    impl_->SetVisible(visible);
  }
  // With an effect, the hook runs as the change starts, so while a control is going away visible()
  // still answers true here. Update() ends the change without calling the hook again.
  on_visibility_changed();
}

bool Control::enabled() const { return !impl_->disabled; }

void Control::set_enabled(bool enabled) {
  if (enabled == this->enabled()) return;
  // The widget changes before the hook, so enabled() already gives the new answer there.
  impl_->SetDisabled(!enabled);
  on_enabled_changed();
}

void Control::disable() { set_enabled(false); }

bool Control::activated() const { return impl_->control_activated; }

void Control::activate() {
  if (impl_->control_activated) return;
  impl_->control_activated = true;
  on_activate();
}

void Control::deactivate() {
  if (!impl_->control_activated) return;
  impl_->control_activated = false;
  on_deactivate();
}

void Control::set_editable(bool editable) { impl_->editable_flag = editable; }

void Control::set_hand_cursor(bool hand) {
  impl_->wantsHandCursor = hand;
  // The framework sets the cursor as the mouse enters and leaves; a change
  // under the mouse shows at once.
  if (impl_->isOver && impl_->manager) impl_->ShowHandCursor(hand);
}

void Control::invalidate() { impl_->Invalidate(); }

const std::string& Control::property_path() const { return impl_->property_path; }

const std::string& Control::property_manager_id() const { return impl_->property_manager_id; }

ControlPropertyHolder* Control::property_holder() const { return impl_->property_holder.get(); }

// Hit testing and decoration.

void Control::set_input_mask(Kiln::Image* image) {
  if (!image) {
    impl_->input_mask.reset();
    return;
  }
  auto mask = std::make_shared<Kiln::MemoryImage>();
  mask->Create(image->GetWidth(), image->GetHeight());
  {
    Kiln::ImageGraphics g(mask.get());
    g.DrawImage(image, 0, 0);
  }
  impl_->input_mask = std::move(mask);
}

// Takes the mask without copying, so it stays shared with the caller and later changes to its
// pixels change the hit area.
void Control::set_input_mask(std::shared_ptr<Kiln::MemoryImage> mask) {
  impl_->input_mask = std::move(mask);
}

const std::shared_ptr<Kiln::MemoryImage>& Control::input_mask() const { return impl_->input_mask; }

void Control::set_hit_animation(std::shared_ptr<a3d::AnimationRender> animation) {
  // Asked only while no input mask is set.
  impl_->hit_animation = std::move(animation);
}

const std::shared_ptr<a3d::AnimationRender>& Control::hit_animation() const {
  return impl_->hit_animation;
}

void Control::set_tooltip(std::shared_ptr<Tooltip> tooltip) { impl_->tooltip = std::move(tooltip); }

void Control::set_visibility_change_effect(std::shared_ptr<ControlVisibilityChangeEffect> effect) {
  impl_->visibility_effect = std::move(effect);
  // The effect holds a single control, so one effect object cannot serve two controls: the second
  // call would point it at the later one.
  if (impl_->visibility_effect) impl_->visibility_effect->control = this;
}

const std::shared_ptr<ControlVisibilityChangeEffect>& Control::visibility_change_effect() const {
  return impl_->visibility_effect;
}

// Events.

void Control::set_event_filter(EventFilter filter) { impl_->event_filter = std::move(filter); }

void Control::set_event_handler(EventHandler handler) { impl_->event_handler = std::move(handler); }

EventFilterResult Control::filter(const events::Event& event) {
  // A filter that is set replaces filter_event(), also an override; the virtual version then runs
  // only if the filter calls it. process() treats its handler the same way.
  if (impl_->event_filter) return impl_->event_filter(event, *this);
  return filter_event(event);
}

EventProcessResult Control::process(const events::Event& event) {
  if (impl_->event_handler) return impl_->event_handler(event, *this);
  return process_event(event);
}

// Drawing into another surface.

void Control::draw_at(Kiln::Graphics* g, int x, int y) {
  Kiln::TraversalFlags flags;
  if (Kiln::WidgetManager* manager = impl_->manager) {
    manager->GetTraversalFlags(flags);
  } else {
    // Detached from every manager: the manager's default flags.
    flags.aboveModalFlags = flags.belowModalFlags =
        Kiln::WIDGETFLAGS_UPDATE | Kiln::WIDGETFLAGS_DRAW | Kiln::WIDGETFLAGS_CLIP |
        Kiln::WIDGETFLAGS_ALLOW_MOUSE | Kiln::WIDGETFLAGS_ALLOW_FOCUS;
    flags.pastModal = true;
  }

  FlagMasksScope masks(*impl_);
  // DRAW is forced on and taken out of the cleared flags, so masks that suppress the control's
  // normal drawing do not apply here.
  impl_->flagsSet |= Kiln::WIDGETFLAGS_DRAW;
  impl_->flagsClear &= ~Kiln::WIDGETFLAGS_DRAW;

  Kiln::ImageGraphics* image_graphics = Kiln::ImageGraphics::Of(g);
  // Saved by hand and put back by StateScope after PopState(); it exists only for image graphics.
  const bool fast_stretch = image_graphics && image_graphics->GetFastStretch();
  g->PushState();
  struct StateScope {
    Kiln::Graphics* g;
    Kiln::ImageGraphics* image_graphics;
    bool fast_stretch;
    ~StateScope() {
      g->PopState();
      if (image_graphics) image_graphics->SetFastStretch(fast_stretch);
    }
  } state{g, image_graphics, fast_stretch};
  // TranslateF adds to the present offset, so that offset is subtracted: at 30 with x = 100 it
  // moves by 70 and ends at 100.
  g->TranslateF(static_cast<float>(x) - g->GetTranslateX(),
                static_cast<float>(y) - g->GetTranslateY());

  // A control that was never activated gets on_activate before its first drawing, and stays
  // activated afterwards.
  activate();
  impl_->DrawTree(flags, g);
}

}  // namespace talvo::kiln
