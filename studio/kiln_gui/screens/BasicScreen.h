#pragma once

// The base of every screen of the game: a screen of the stack that owns a
// root control, drawn with the screen's background, which the screen system
// adds to the widget manager while the screen is on the stack.
//
// A basic screen ties its life to resources (the skin resource group named
// by its skin path, loaded while it exists; a group of the group resource
// manager pushed while it is on the stack; groups that a loading screen
// loads before it starts), to input (Enter, Escape and unhandled clicks on
// the top screen, which also blocks the controls of the screens below) and
// to the effects played while it comes and goes. Its root control's widget
// takes no part in updates, drawing or the mouse until the screen is
// activated, and again after it was deactivated.
//
// Main thread only.

#include <memory>
#include <set>
#include <string>

#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/screens/Screens.h"

namespace Kiln {
class Graphics;
class Image;
}  // namespace Kiln

namespace talvo::kiln {

class GrmLoadingScreen;
class ScreenControl;
class ScreenEffect;
class ScreenEffectControl;

class BasicScreen : public screens::Screen {
 public:
  // Without skin path.
  BasicScreen();
  // Loads the skin resource group of the path (when not empty; throws
  // std::logic_error without a main skin) and makes the root control.
  explicit BasicScreen(const std::string& skin_path);
  // The same with a root control of the caller's (null makes one); a root
  // made for no screen is given this one, and with a skin path it takes the
  // path and loads its background.
  BasicScreen(const std::string& skin_path, std::unique_ptr<ScreenControl> root);
  // Deletes the effect and root controls and unloads the skin group.
  ~BasicScreen() override;

  // Hooks of the stack.
  void on_start() override;
  void on_stop() override;
  void on_pushed() override;
  void on_popped() override;
  void on_activated() override;
  void on_deactivated() override;
  void on_focus() override;
  // Ends the effects that have stopped running; a finished pop effect pops
  // the top screen.
  void update() override;

  // Just before the root control's widget is added to the widget manager.
  virtual void before_show() {}
  // Right after it was added: starts the appearance effect, if any.
  virtual void start_push_effect();
  // After the root control's widget was removed from the widget manager.
  virtual void after_hide() {}
  // Places the root control: a popup centred on the game screen, other
  // screens at the negated wide-screen offset.
  virtual void layout();
  // When the groups are loaded (or at the start without any): activates the
  // root control.
  virtual void on_resources_ready();
  // The screen that loads the collected groups; null starts at once.
  virtual std::shared_ptr<GrmLoadingScreen> create_loading_screen();
  // Adds the groups to load before the screen starts: its resource group.
  virtual void collect_groups(std::set<std::string>& groups);
  // Escape and Enter pressed, and a left press that no control handled,
  // while the screen is the top screen.
  virtual void on_escape() {}
  virtual void on_enter() {}
  virtual void on_click() {}
  // Drawn by the root control right after the background.
  virtual void draw(Kiln::Graphics*) {}
  // The root control's raw mouse moves.
  virtual void on_mouse_move(int, int) {}
  virtual std::shared_ptr<ScreenEffect> create_push_effect() { return nullptr; }
  virtual void on_push_effect_finished() {}
  virtual std::shared_ptr<ScreenEffect> create_pop_effect() { return nullptr; }
  virtual void on_pop_effect_finished() {}

  // The root control; throws std::logic_error "There is no control
  // installed." when there is none, as every operation that needs it.
  ScreenControl& control();
  const ScreenControl& control() const;
  math::Dimensions2<int> dimensions() const;
  const std::string& skin_path() const;
  const std::string& resource_group() const;
  // Swaps the group on the group resource manager while the screen is in a
  // system.
  void set_resource_group(const std::string& name);
  // The groups collected at the start.
  const std::set<std::string>& groups() const;

  // Plays the pop effect and pops the screen when it has run; without an
  // effect pops at once when pop_when_no_effect is set. Nothing while a pop
  // effect runs already.
  void close_with_effect(bool pop_when_no_effect = true);
  // Takes the mouse from (true) or gives it back to the root's subtree.
  void set_mouse_blocked(bool blocked);
  void show_control(bool show = true);
  void hide_control() { show_control(false); }

  const std::shared_ptr<ScreenEffect>& push_effect() const;
  const std::shared_ptr<ScreenEffect>& pop_effect() const;
  ScreenEffectControl& effect_control() const;

 private:
  struct Impl;

  void setup();
  void end_effect(std::shared_ptr<ScreenEffect>& effect);
  void show_effect(const std::shared_ptr<ScreenEffect>& effect);

  std::unique_ptr<Impl> impl_;
};

class InactiveScreenDrawer;

// The root control of a screen: draws its background (a 3-D animation or a
// picture from the skins), dims the screens behind a dimming popup, turns
// input into the screen's hooks and keeps the screen's inactive-screen
// drawer.
class ScreenControl : public Control {
 public:
  // In the language property manager; the screen is not owned.
  ScreenControl(const std::string& skin_path, BasicScreen* screen);
  ~ScreenControl() override;

  BasicScreen* screen() const { return screen_; }
  void set_screen(BasicScreen* screen) { screen_ = screen; }
  const std::string& skin_path() const;

  // Wants every event. Records a heat-map click of a select press on the
  // top screen when a location name is set.
  EventFilterResult filter_event(const events::Event& event) override;
  // Nothing while the screen lacks the focus; otherwise handled when the
  // screen is a popup or the top screen. On the top screen an event no
  // control handled first runs the hooks: a select press on_click, Enter
  // (13) on_enter, Escape (27) on_escape.
  EventProcessResult process_event(const events::Event& event) override;
  void on_mouse_move(int x, int y) override;
  // Activates the subtree, then loads the background.
  void on_activate() override;
  // Advances the background animation; makes the inactive-screen drawer
  // when the skin asks for one.
  void on_update(float seconds) override;
  // The background, then the screen's draw.
  void on_draw(Kiln::Graphics* g) override;

  void set_heatmap_names(const std::string& group, const std::string& location);
  // Stores the path and loads the background again.
  void set_skin_path(const std::string& path);
  // Centres the control on the game screen when set.
  void set_centered(bool centered);
  bool centered() const;
  void set_dims_background(bool dims);
  bool dims_background() const;

  const std::shared_ptr<Kiln::Image>& background_image() const;
  const std::shared_ptr<a3d::AnimationRender>& background_render() const;
  const std::shared_ptr<InactiveScreenDrawer>& inactive_screen_drawer() const;

 private:
  struct Impl;

  void load_background();
  void update_dimming();

  BasicScreen* screen_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::kiln
