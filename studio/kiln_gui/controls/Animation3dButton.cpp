/*
 * Draws the 3-D animation that belongs to the button's current state, at a time the button keeps
 * itself. Selection and activation handlers let BasicButton change the state and then, if asked,
 * rewind that time. Animation3dButtonProp fills the same button from properties: callbacks
 * registered with its holder pass each name through a loader and store the result in the button.
 */
#include "studio/kiln_gui/controls/Animation3dButton.h"

#include "framework/core/types/Color.h"
#include "studio/a3d/Animation.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/ValueUpdaters.h"

namespace talvo::kiln {

Animation3dLoader::~Animation3dLoader() = default;

ImageLoader::~ImageLoader() = default;

// Animation3dButton -----------------------------------------------------------

Animation3dButton::Animation3dButton() = default;

Animation3dButton::Animation3dButton(Control* parent)
    : BasicButton(parent, "", lang_property_manager_id) {}

Animation3dButton::~Animation3dButton() = default;

void Animation3dButton::set_animation(std::size_t state,
                                      std::shared_ptr<a3d::Animation> animation) {
  // Setting state 3 on an empty list makes four entries, of which 0 to 2 stay empty.
  if (animations_.size() <= state) animations_.resize(state + 1);
  animations_[state] = std::move(animation);
}

// A state without an animation gives an empty pointer, which the drawing and play-time methods
// test for.
std::shared_ptr<a3d::Animation> Animation3dButton::animation(std::size_t state) const {
  return state < animations_.size() ? animations_[state] : std::shared_ptr<a3d::Animation>();
}

void Animation3dButton::set_animated(bool animated) { animated_ = animated; }

void Animation3dButton::set_reset_time_on_state_change(bool reset) {
  reset_time_on_state_change_ = reset;
}

void Animation3dButton::set_time(float seconds) { time_ = seconds; }

void Animation3dButton::advance_time(float seconds) { time_ += seconds; }

float Animation3dButton::time() const { return time_; }

float Animation3dButton::current_play_time() const {
  const std::shared_ptr<a3d::Animation> current = animation(static_cast<std::size_t>(state()));
  return current ? current->play_time() : 0.0f;
}

bool Animation3dButton::editable() { return true; }

// The switch governs only this automatic advance; set_time and advance_time move the clock of a
// button that is not animated too.
void Animation3dButton::on_update(float seconds) {
  if (animated_) time_ += seconds;
}

void Animation3dButton::on_draw(Kiln::Graphics* g) {
  const std::shared_ptr<a3d::Animation> current = animation(static_cast<std::size_t>(state()));
  // The time is passed on as it stands, without being wrapped to the play time.
  if (current) current->render_at(g, 0.0f, 0.0f, time_, 1.0f, Kiln::Color(255, 255, 255, 255), -1);
}

// Called by the four handlers below after the base class has done its part, so the rewind comes
// last. All states share the one clock: without the reset, the next animation goes on from the
// time the previous one had reached.
void Animation3dButton::state_changed() {
  if (reset_time_on_state_change_) time_ = 0;
}

void Animation3dButton::on_selected() {
  BasicButton::on_selected();
  state_changed();
}

void Animation3dButton::on_deselected() {
  BasicButton::on_deselected();
  state_changed();
}

void Animation3dButton::on_activated() {
  BasicButton::on_activated();
  state_changed();
}

void Animation3dButton::on_deactivated() {
  BasicButton::on_deactivated();
  state_changed();
}

// Animation3dButtonProp -------------------------------------------------------

Animation3dButtonProp::Animation3dButtonProp(const std::string& path,
                                             std::shared_ptr<Animation3dLoader> loader,
                                             const std::string& manager_id)
    : animation_loader_(std::move(loader)), holder_(*this, path, manager_id) {
  // Runs in the constructor body, when the loader and the holder that the callbacks use have both
  // been built.
  read_properties();
}

Animation3dButtonProp::Animation3dButtonProp(Control* parent, const std::string& path,
                                             std::shared_ptr<Animation3dLoader> loader,
                                             const std::string& manager_id)
    : Animation3dButton(parent),
      animation_loader_(std::move(loader)),
      holder_(*this, path, manager_id) {
  read_properties();
}

Animation3dButtonProp::~Animation3dButtonProp() = default;

void Animation3dButtonProp::read_properties() {
  // The place in this table is the state index given to set_animation, so "animation_selected"
  // fills entry 2. Reordering the names would move animations to other states.
  static const char* const names[] = {"animation_normal", "animation_active", "animation_selected",
                                      "animation_disabled"};
  for (std::size_t state = 0; state < 4; ++state) {
    holder_.get_string(
        names[state], "",
        properties::make_string_property_value_updater([this, state](const std::string& name) {
          set_animation(state, animation_loader_ ? animation_loader_->load(name)
                                                 : std::shared_ptr<a3d::Animation>());
        }));
  }
  holder_.get_bool("reset_time_on_state_change", false,
                   std::make_shared<properties::PropertyValueUpdater<bool>>(
                       [this](bool reset) { set_reset_time_on_state_change(reset); }));
}

void Animation3dButtonProp::set_image_loader(std::shared_ptr<ImageLoader> loader) {
  // Stored before the property is bound, because the callback reads image_loader_ at the moment it
  // runs.
  image_loader_ = std::move(loader);
  // An empty loader binds nothing, so a real one given later still can. Once bound, further calls
  // only replace the loader; the mask loaded earlier stays until the name changes.
  if (!image_loader_ || input_mask_registered_) return;
  input_mask_registered_ = true;
  holder_.get_string(
      "input_mask", "",
      properties::make_string_property_value_updater([this](const std::string& name) {
        // The loader may have been set to empty since the binding; a name change then clears the
        // mask.
        set_input_mask(image_loader_ ? image_loader_->load(name) : std::shared_ptr<Kiln::Image>());
      }));
}

}  // namespace talvo::kiln
