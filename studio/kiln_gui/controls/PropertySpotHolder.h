#pragma once

// Keeps a spot's position and size in the property system: the spot takes
// its rectangle from the holder's path, and an edit of "position" or
// "dimensions" moves or resizes it at once. The visual holders editor
// draws the rectangle inside the control that owns the spot, while that
// control's screen is the top screen. Neither the spot nor the control is
// owned; the holder must not outlive them.

#include <string>

#include "studio/kiln/properties/KilnPropertyHolder.h"

namespace talvo::kiln {

class BasicSpot;
class Control;

class PropertySpotHolder : public RectanglePropertyHolder {
 public:
  // The spot's current rectangle is the default of both properties (a
  // width or height below 1 becomes 50). With position_only the size is
  // never taken from the properties.
  PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& path, bool common,
                     bool position_only = false);
  PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& path,
                     const std::string& manager_id, bool position_only = false);
  // A manager id given as a literal, which would otherwise choose the
  // common-or-language form.
  PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& path,
                     const char* manager_id, bool position_only = false);
  PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& path,
                     const math::Point2<int>& position, const math::Dimensions2<int>& dimensions,
                     const std::string& manager_id, bool position_only = false);

  // The control's absolute position plus the spot's (left, top).
  math::Point2<int> absolute_position() override;
  // While the control's screen is the top screen.
  bool visible_in_editor() override;

  BasicSpot* spot() const { return spot_; }
  Control* control() const { return control_; }

 private:
  void bind(bool position_only);

  BasicSpot* spot_;
  Control* control_;
};

}  // namespace talvo::kiln
