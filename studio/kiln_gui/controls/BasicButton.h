#pragma once

// The base of every clickable button: it tracks whether the cursor is over
// it (active) and whether a press inside it has not been released yet
// (selected), turns a press and a release inside it into a click, plays a
// sound for each change, may limit its hit area to the solid pixels of a
// mask picture and may switch the application's cursor to the hand itself.
// It draws nothing; derived classes draw by state() and hook the changes
// (calling the base versions).

#include <functional>
#include <memory>
#include <string>

#include "studio/kiln_gui/controls/Control.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {

class BasicButton : public Control {
 public:
  enum class State { normal = 0, active = 1, selected = 2, disabled = 3 };

  // No parent, no path; no skin data is read.
  BasicButton();
  // The control of the three arguments, then the main skin's data of the
  // path: the image path + "/input_mask" becomes the hit mask, and the
  // "path" attribute of path + "/sound" names the sound.
  BasicButton(Control* parent, const std::string& path, const std::string& manager_id);
  // Puts the pointer cursor back when the button shows the hand.
  ~BasicButton() override;

  // disabled when the control is, else selected, else active, else normal.
  State state() const;
  // "normal", "active", "selected", "disabled"; empty for other numbers.
  static std::string state_name(int state);
  bool selected() const;
  bool active() const;

  // Empty functions clear them.
  void set_click_handler(std::function<void()> handler);
  void set_activation_handler(std::function<void(bool)> handler);
  // Plays the sound events in place of the built-in player.
  void set_sound_handler(std::function<void(const std::string&)> handler);
  // Every "%state%" is replaced by the event's name when it plays.
  void set_sound(const std::string& name);
  const std::string& sound() const;
  // Pixels of the mask with alpha 0 are outside the button. A mask makes
  // the button switch the cursor itself; none gives the hand back to the
  // widget.
  void set_input_mask(std::shared_ptr<Kiln::Image> mask);
  const std::shared_ptr<Kiln::Image>& button_input_mask() const;
  // The button switches the application's cursor to the hand while the
  // cursor is over its hit area.
  void use_hand_cursor();
  // The widget shows the hand over its whole rectangle.
  void use_widget_hand_cursor();
  bool uses_hand_cursor() const;
  // A change to true calls on_selected and on_click, to false on_deselected.
  void set_selected(bool selected);
  // Ends a press without a click.
  void deselect();

  bool inside(const math::Point2<int>& point) override;
  // The control's tooltip while active, none otherwise.
  std::shared_ptr<Tooltip> tooltip() override;
  // Every cursor event.
  EventFilterResult filter_event(const events::Event& event) override;
  EventProcessResult process_event(const events::Event& event) override;
  // Showing, hiding, enabling and disabling the button set it active when
  // the pointer is over it then, and normal when not.
  void on_visibility_changed() override;
  void on_enabled_changed() override;

  // Hooks: sound events "selected", "deselected", "activated" and
  // "deactivated"; the activation handler after the last two; on_click
  // calls the click handler.
  virtual void on_selected();
  virtual void on_deselected();
  virtual void on_activated();
  virtual void on_deactivated();
  virtual void on_click();

 private:
  struct Impl;

  void read_skin(const std::string& path);
  void sound_event(const std::string& name);
  void show_pointer();
  // Shown (with every parent), enabled and under the widget manager's last
  // pointer position.
  bool pointer_over();
  void follow_pointer();

  std::unique_ptr<Impl> impl_;
};

// The application's cursor number; 0 without an application.
int application_cursor();
// Selects the cursor (0 pointer, 1 hand) unconditionally; nothing without
// an application.
void set_application_cursor(int cursor);

}  // namespace talvo::kiln
