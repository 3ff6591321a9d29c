#pragma once

// Property holders bound to a control: "position" and "dimensions" in the
// property files place the control, and later edits of either move or
// resize it at once.

#include <string>

#include "studio/kiln/properties/KilnPropertyHolder.h"

namespace talvo::kiln {

class Control;

// The holder a control with a property path owns. The control's current
// rectangle is the default of both properties (a control of size 0 x 0
// stays so until a size is stored).
class ControlPropertyHolder : public RectanglePropertyHolderBase {
 public:
  // In the language property manager.
  ControlPropertyHolder(Control& control, const std::string& path);
  ControlPropertyHolder(Control& control, const std::string& path, const std::string& manager_id);
  ~ControlPropertyHolder() override;

  // The control's own rectangle.
  math::Point2<int> position() override;
  math::Dimensions2<int> dimensions() override;
  // Writes the property text; its updater then moves or resizes the control.
  void set_position(const math::Point2<int>& position) override;
  void set_dimensions(const math::Dimensions2<int>& dimensions) override;
  math::Point2<int> absolute_position() override;
  // Editable, visible and on the top screen.
  bool visible_in_editor() override;

  Control& control() const { return control_; }

 private:
  void attach();

  Control& control_;
};

// A rectangle holder bound to a control, for controls that keep their
// rectangle in the property system as a member. It must not outlive the
// control.
class PropertyControlHolder : public RectanglePropertyHolder {
 public:
  // The control's current rectangle as the defaults (a width or height
  // below 1 becomes 50).
  PropertyControlHolder(Control& control, const std::string& path, bool common);
  PropertyControlHolder(Control& control, const std::string& path, const std::string& manager_id);
  PropertyControlHolder(Control& control, const std::string& path,
                        const math::Point2<int>& position, const math::Dimensions2<int>& dimensions,
                        bool common);
  PropertyControlHolder(Control& control, const std::string& path,
                        const math::Point2<int>& position, const math::Dimensions2<int>& dimensions,
                        const std::string& manager_id);

  math::Point2<int> absolute_position() override;
  // Visible and on the top screen.
  bool visible_in_editor() override;

  Control& control() const { return control_; }

 private:
  void bind();

  Control& control_;
};

}  // namespace talvo::kiln
