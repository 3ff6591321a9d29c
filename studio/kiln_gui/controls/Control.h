#pragma once

// The base of every control of the GUI layer. A control owns one framework
// widget (Control_Impl_), which carries its geometry, visibility and child
// list and forwards the framework's update, drawing and raw mouse callbacks
// to the control's virtual operations. Input events of the GUI layer do not
// travel through the widget tree: the screen system offers them to the
// controls through filter and process.
//
// A parent control does not own its children; destroying a parent leaves
// its children alive and detached. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "framework/core/widgets/Widget.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Vitality.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Kiln

namespace talvo::kiln {

namespace a3d {
class AnimationRender;
}
namespace events {
class Event;
}

class Control;
class ControlPropertyHolder;
class ControlVisibilityChangeEffect;
class Tooltip;

using EventFilter = std::function<EventFilterResult(const events::Event&, Control&)>;
using EventHandler = std::function<EventProcessResult(const events::Event&, Control&)>;

// The framework widget of a control.
class Control_Impl_ : public Kiln::Widget {
 public:
  explicit Control_Impl_(Control* owner);
  ~Control_Impl_() override;

  void Update() override;
  void Draw(Kiln::Graphics* g) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnMouseMove(int x, int y) override;
  void OnMouseDown(int x, int y, int button, int click_count) override;
  void OnMouseUp(int x, int y, int button, int click_count) override;
  void OnActivated() override;
  void OnDeactivated() override;

  Control* owner;
  bool control_activated = false;
  std::string property_path;
  Control* parent_control = nullptr;
  bool editable_flag = false;
  std::shared_ptr<Tooltip> tooltip;
  std::shared_ptr<Kiln::MemoryImage> input_mask;
  std::shared_ptr<a3d::AnimationRender> hit_animation;
  EventFilter event_filter;
  EventHandler event_handler;
  std::string property_manager_id = lang_property_manager_id;
  std::unique_ptr<ControlPropertyHolder> property_holder;
  std::shared_ptr<ControlVisibilityChangeEffect> visibility_effect;
};

class Control : public VitalityInformer {
 public:
  // No property path; the language property manager.
  Control();
  // With a property path (empty: no property holder) in the manager of the id.
  Control(const std::string& property_path, const std::string& manager_id);
  // The same, then added to the parent (which may be null).
  Control(Control* parent, const std::string& property_path, const std::string& manager_id);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control();

  // Virtual operations. -------------------------------------------------

  // Hit test in screen coordinates: the rectangle, refined by the input
  // mask or the hit animation, and never outside the parent.
  virtual bool inside(const math::Point2<int>& point);
  virtual std::shared_ptr<Tooltip> tooltip();
  virtual bool editable();
  virtual EventFilterResult filter_event(const events::Event& event);
  virtual EventProcessResult process_event(const events::Event& event);
  // Once per update, with the update's elapsed seconds, while enabled.
  virtual void on_update(float seconds);
  virtual void on_draw(Kiln::Graphics* g);
  // Activates the widget subtree.
  virtual void on_activate();
  virtual void on_deactivate();
  // On the parent after a child was added.
  virtual void on_control_added();
  // On a child after it was added to a parent, and after it left one.
  virtual void on_attached();
  virtual void on_detached();
  virtual void correct_position(math::Point2<int>& position);
  virtual void on_position_changed();
  virtual void correct_dimensions(math::Dimensions2<int>& dimensions);
  virtual void on_dimensions_changed();
  virtual void on_visibility_changed();
  virtual void on_enabled_changed();
  // Raw framework mouse callbacks, in widget coordinates.
  virtual void on_mouse_move(int x, int y);
  virtual void on_mouse_enter();
  virtual void on_mouse_leave();
  virtual void on_left_down(int x, int y);
  virtual void on_left_up(int x, int y);
  virtual void on_left_double_down(int x, int y);
  virtual void on_right_down(int x, int y);
  virtual void on_right_up(int x, int y);
  virtual void on_right_double_down(int x, int y);

  // Tree. ----------------------------------------------------------------

  // Makes the child a child of this control (moving it from another parent
  // or from the top level of its widget manager); null is ignored.
  void add_control(Control* child);
  // Takes the control out of its parent or the widget manager's top level.
  void detach();
  Control* parent() const;
  Control_Impl_* widget() const { return impl_.get(); }
  // The control whose widget this is, or null.
  static Control* control_of(Kiln::WidgetContainer* widget);
  // Whether the screen whose root control is above this one is the top
  // screen of its system; false without such a root.
  bool is_on_top_screen() const;

  // Geometry, relative to the parent. ------------------------------------

  math::Point2<int> position() const;
  math::Point2<int> absolute_position() const;
  math::Dimensions2<int> dimensions() const;
  void set_position(const math::Point2<int>& position);
  // Negative components become 0.
  void set_dimensions(const math::Dimensions2<int>& dimensions);
  void center_in_parent();
  // Places the control at the skin's "position" of the path, moved left by
  // half its width ("center") or its width ("right") as the path's "align"
  // says; nothing without an "align" or a "position". Throws
  // std::logic_error without a main skin.
  void align(const std::string& path);
  void align();

  // State. -------------------------------------------------------------------

  bool visible() const;
  // Through the visibility effect when one is installed and not finished.
  void set_visible(bool visible);
  void hide() { set_visible(false); }
  bool enabled() const;
  void set_enabled(bool enabled);
  void disable();
  bool activated() const;
  void activate();
  void deactivate();
  void set_editable(bool editable);
  void set_hand_cursor(bool hand);
  void clear_hand_cursor() { set_hand_cursor(false); }
  // Marks the widget to be drawn again.
  void invalidate();
  const std::string& property_path() const;
  const std::string& property_manager_id() const;
  ControlPropertyHolder* property_holder() const;

  // Hit testing and decoration. --------------------------------------------

  // A copy of the image's pixels becomes the hit mask; null clears it.
  void set_input_mask(Kiln::Image* image);
  void set_input_mask(std::shared_ptr<Kiln::MemoryImage> mask);
  void set_input_mask(std::nullptr_t) { set_input_mask(std::shared_ptr<Kiln::MemoryImage>()); }
  const std::shared_ptr<Kiln::MemoryImage>& input_mask() const;
  void set_hit_animation(std::shared_ptr<a3d::AnimationRender> animation);
  const std::shared_ptr<a3d::AnimationRender>& hit_animation() const;
  void set_tooltip(std::shared_ptr<Tooltip> tooltip);
  void set_visibility_change_effect(std::shared_ptr<ControlVisibilityChangeEffect> effect);
  const std::shared_ptr<ControlVisibilityChangeEffect>& visibility_change_effect() const;

  // Events: the installed functions, else the virtual operations. ------------

  void set_event_filter(EventFilter filter);
  void set_event_handler(EventHandler handler);
  EventFilterResult filter(const events::Event& event);
  EventProcessResult process(const events::Event& event);

  // Draws the control and its subtree into g with its top-left corner at
  // (x, y), activating it first when it is not yet.
  void draw_at(Kiln::Graphics* g, int x, int y);

 private:
  friend class Control_Impl_;

  void setup_properties();
  // Removes the widget from its manager's top level and from the parent.
  void leave_parent(bool notify);

  std::unique_ptr<Control_Impl_> impl_;
};

// The half-open test left <= x < right, top <= y < bottom.
bool rectangle_contains(const math::Point2<int>& origin, const math::Dimensions2<int>& size,
                        const math::Point2<int>& point);
// The larger width and the larger height.
math::Dimensions2<int> max_dimensions(const math::Dimensions2<int>& a,
                                      const math::Dimensions2<int>& b);

// The seconds of the current update step: the application's measured step
// (the fixed frame time when it runs fixed steps); 0 without an
// application.
float update_step_seconds();

}  // namespace talvo::kiln
