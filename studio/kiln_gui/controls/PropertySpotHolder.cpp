#include "studio/kiln_gui/controls/PropertySpotHolder.h"

#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/BasicSpot.h"
#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln {

namespace {

math::Point2<int> spot_position(const BasicSpot* spot) {
  return spot ? math::Point2<int>{spot->rect().left, spot->rect().top} : math::Point2<int>{};
}

math::Dimensions2<int> spot_dimensions(const BasicSpot* spot) {
  return spot ? spot->dimensions() : math::Dimensions2<int>{};
}

}  // namespace

PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& path,
                                       bool common, bool position_only)
    : RectanglePropertyHolder(path, spot_position(spot), spot_dimensions(spot), common),
      spot_(spot),
      control_(control) {
  bind(position_only);
}

PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& path,
                                       const std::string& manager_id, bool position_only)
    : RectanglePropertyHolder(path, spot_position(spot), spot_dimensions(spot), manager_id),
      spot_(spot),
      control_(control) {
  bind(position_only);
}

PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& path,
                                       const char* manager_id, bool position_only)
    : PropertySpotHolder(spot, control, path, std::string(manager_id ? manager_id : ""),
                         position_only) {}

PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& path,
                                       const math::Point2<int>& position,
                                       const math::Dimensions2<int>& dimensions,
                                       const std::string& manager_id, bool position_only)
    : RectanglePropertyHolder(path, position, dimensions, manager_id),
      spot_(spot),
      control_(control) {
  bind(position_only);
}

void PropertySpotHolder::bind(bool position_only) {
  BasicSpot* spot = spot_;
  if (!spot) return;
  properties::get_position(
      *this, "position", spot_position(spot),
      make_point_value_updater([spot](const math::Point2<int>& p) { spot->set_position(p); }));
  if (position_only) return;
  properties::get_dimensions(*this, "dimensions", spot->dimensions(),
                             make_dimensions_value_updater([spot](const math::Dimensions2<int>& d) {
                               spot->set_dimensions(d);
                             }));
}

math::Point2<int> PropertySpotHolder::absolute_position() {
  const math::Point2<int> own = spot_position(spot_);
  if (!control_) return own;
  return control_->absolute_position() + own;
}

bool PropertySpotHolder::visible_in_editor() { return control_ && control_->is_on_top_screen(); }

}  // namespace talvo::kiln
