#pragma once

// Buttons that draw one 3-D animation per state, played on their own
// clock, and the same button configured from a property set: the four
// animation names, the time-reset switch and the input mask are properties
// resolved through loaders, so a designer can change them live.

#include <memory>
#include <string>
#include <vector>

#include "studio/kiln_gui/controls/BasicButton.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {

namespace a3d {
class Animation;
}

// Resolves an animation by name; empty when the name is unknown.
class Animation3dLoader {
 public:
  virtual ~Animation3dLoader();
  virtual std::shared_ptr<a3d::Animation> load(const std::string& name) = 0;
};

// Resolves a picture by name; empty when the name is unknown.
class ImageLoader {
 public:
  virtual ~ImageLoader();
  virtual std::shared_ptr<Kiln::Image> load(const std::string& name) = 0;
};

class Animation3dButton : public BasicButton {
 public:
  Animation3dButton();
  // A child of the parent, without a path, in the language properties.
  explicit Animation3dButton(Control* parent);
  ~Animation3dButton() override;

  // The animation of a state (a BasicButton::State); the list grows with
  // empty entries up to the index.
  void set_animation(std::size_t state, std::shared_ptr<a3d::Animation> animation);
  // Empty beyond the list.
  std::shared_ptr<a3d::Animation> animation(std::size_t state) const;
  // Whether on_update advances the time.
  void set_animated(bool animated);
  // Whether each state change starts the time at 0 again.
  void set_reset_time_on_state_change(bool reset);
  void set_time(float seconds);
  void advance_time(float seconds);
  float time() const;
  // The play time of the current state's animation; 0 without one.
  float current_play_time() const;

  // Always offered to the visual editor.
  bool editable() override;
  void on_update(float seconds) override;
  // The current state's animation at the origin and the time.
  void on_draw(Kiln::Graphics* g) override;
  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

 private:
  void state_changed();

  std::vector<std::shared_ptr<a3d::Animation>> animations_;
  float time_ = 0;
  bool reset_time_on_state_change_ = false;
  bool animated_ = false;
};

class Animation3dButtonProp : public Animation3dButton {
 public:
  // Reads "animation_normal", "animation_active", "animation_selected",
  // "animation_disabled" and "reset_time_on_state_change" of the path;
  // "position" and "dimensions" place the button.
  Animation3dButtonProp(const std::string& path, std::shared_ptr<Animation3dLoader> loader,
                        const std::string& manager_id);
  Animation3dButtonProp(Control* parent, const std::string& path,
                        std::shared_ptr<Animation3dLoader> loader, const std::string& manager_id);
  ~Animation3dButtonProp() override;

  // The first loader given binds "input_mask" (the picture's name); a later
  // one only serves later changes.
  void set_image_loader(std::shared_ptr<ImageLoader> loader);
  PropertyControlHolder& holder() { return holder_; }

 private:
  void read_properties();

  std::shared_ptr<Animation3dLoader> animation_loader_;
  std::shared_ptr<ImageLoader> image_loader_;
  bool input_mask_registered_ = false;
  PropertyControlHolder holder_;
};

}  // namespace talvo::kiln
