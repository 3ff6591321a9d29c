#include "studio/kiln_gui/controls/ControlPropertyHolder.h"

#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/Control.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln {

namespace {

// "position" and "dimensions" read with the control's rectangle as the
// defaults, with updaters that move and resize the control.
void bind_rectangle(properties::PropertyHolder& holder, Control& control) {
  Control* target = &control;
  properties::get_position(
      holder, "position", control.position(),
      make_point_value_updater([target](const math::Point2<int>& p) { target->set_position(p); }));
  properties::get_dimensions(
      holder, "dimensions", control.dimensions(),
      make_dimensions_value_updater(
          [target](const math::Dimensions2<int>& d) { target->set_dimensions(d); }));
}

// Writes the pair text into the holder's property; false when the holder
// has no such property.
template <class Pair>
bool write_pair(properties::PropertyHolder& holder, const char* name, const Pair& value) {
  properties::Property* property =
      holder.properties() ? holder.properties()->property(name) : nullptr;
  if (!property) return false;
  property->set_value(int_pair_text(value));
  return true;
}

}  // namespace

// ControlPropertyHolder ---------------------------------------------------

ControlPropertyHolder::ControlPropertyHolder(Control& control, const std::string& path)
    : ControlPropertyHolder(control, path, lang_property_manager_id) {}

ControlPropertyHolder::ControlPropertyHolder(Control& control, const std::string& path,
                                             const std::string& manager_id)
    : RectanglePropertyHolderBase(path, manager_id), control_(control) {
  attach();
}

ControlPropertyHolder::~ControlPropertyHolder() {
  if (KilnVisualHoldersManager* editor = KilnVisualHoldersManager::instance())
    editor->remove_holder(this);
}

void ControlPropertyHolder::attach() {
  if (KilnVisualHoldersManager* editor = KilnVisualHoldersManager::instance())
    editor->add_holder(this);
  bind_rectangle(*this, control_);
}

math::Point2<int> ControlPropertyHolder::position() { return control_.position(); }

math::Dimensions2<int> ControlPropertyHolder::dimensions() { return control_.dimensions(); }

void ControlPropertyHolder::set_position(const math::Point2<int>& position) {
  if (!write_pair(*this, "position", position)) control_.set_position(position);
}

void ControlPropertyHolder::set_dimensions(const math::Dimensions2<int>& dimensions) {
  if (!write_pair(*this, "dimensions", dimensions)) control_.set_dimensions(dimensions);
}

math::Point2<int> ControlPropertyHolder::absolute_position() {
  return control_.absolute_position();
}

bool ControlPropertyHolder::visible_in_editor() {
  return control_.editable() && control_.visible() && control_.is_on_top_screen();
}

// PropertyControlHolder ---------------------------------------------------

PropertyControlHolder::PropertyControlHolder(Control& control, const std::string& path, bool common)
    : RectanglePropertyHolder(path, control.position(), control.dimensions(), common),
      control_(control) {
  bind();
}

PropertyControlHolder::PropertyControlHolder(Control& control, const std::string& path,
                                             const std::string& manager_id)
    : RectanglePropertyHolder(path, control.position(), control.dimensions(), manager_id),
      control_(control) {
  bind();
}

PropertyControlHolder::PropertyControlHolder(Control& control, const std::string& path,
                                             const math::Point2<int>& position,
                                             const math::Dimensions2<int>& dimensions, bool common)
    : RectanglePropertyHolder(path, position, dimensions, common), control_(control) {
  bind();
}

PropertyControlHolder::PropertyControlHolder(Control& control, const std::string& path,
                                             const math::Point2<int>& position,
                                             const math::Dimensions2<int>& dimensions,
                                             const std::string& manager_id)
    : RectanglePropertyHolder(path, position, dimensions, manager_id), control_(control) {
  bind();
}

void PropertyControlHolder::bind() { bind_rectangle(*this, control_); }

math::Point2<int> PropertyControlHolder::absolute_position() {
  return control_.absolute_position();
}

bool PropertyControlHolder::visible_in_editor() {
  return control_.visible() && control_.is_on_top_screen();
}

}  // namespace talvo::kiln
