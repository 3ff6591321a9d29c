/*
 * Binds property holders to a property manager chosen by id, and keeps a rectangle's position and
 * dimensions as text properties. Constructing a rectangle holder registers it with the visual
 * editor, if there is one, and reads both properties once with their defaults; destroying it
 * removes it from the editor. The typed readers at the end turn the default into text, pass it
 * through the holder's get_string and parse the answer, and some also record which view the
 * property is shown with. The rectangle's own getters and setters go straight to the stored
 * property instead.
 */
#include "studio/kiln/properties/KilnPropertyHolder.h"

#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln/properties/KilnVisualHoldersManager.h"
#include "studio/kiln/properties/ValueText.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln {

namespace {

const char* id_of(bool common) {
  return common ? common_property_manager_id : lang_property_manager_id;
}

// Each side is checked alone: {0, 40} becomes the default width with height 40. Positions are not
// corrected, so negative coordinates pass through.
math::Dimensions2<int> corrected(const math::Dimensions2<int>& dimensions) {
  return {
      dimensions.width < 1 ? RectanglePropertyHolder::default_dimensions.width : dimensions.width,
      dimensions.height < 1 ? RectanglePropertyHolder::default_dimensions.height
                            : dimensions.height};
}

}  // namespace

KilnPropertyHolder::KilnPropertyHolder(const std::string& path, bool common)
    : KilnPropertyHolder(path, std::string(id_of(common))) {}

// The base is built before manager_id_, so the manager is looked up from the parameter, not from
// the member.
KilnPropertyHolder::KilnPropertyHolder(const std::string& path, const std::string& manager_id)
    : PropertyHolder(property_manager_by_id(manager_id), path), manager_id_(manager_id) {}

// The move has to come before the read, so that a value kept by the other manager is found in this
// one. The flag is true towards the common manager and false towards the language one; a holder
// with any other id reads without moving.
std::string KilnPropertyHolder::get_string(const std::string& name, const std::string& default_text,
                                           const properties::PropertyValueUpdaterPtr& updater) {
  if (manager_id_ == common_property_manager_id)
    move_property_between_managers(id(), name, true);
  else if (manager_id_ == lang_property_manager_id)
    move_property_between_managers(id(), name, false);
  return PropertyHolder::get_string(name, default_text, updater);
}

// The base is a new holder on the given path and manager, handed over as a shared pointer, so the
// caller need not keep it.
void set_prop_base(properties::PropertyHolder& holder, const std::string& path,
                   const std::string& manager_id) {
  holder.set_base(std::make_shared<KilnPropertyHolder>(path, manager_id));
}

// RectanglePropertyHolder ---------------------------------------------------

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& path, bool common)
    : RectanglePropertyHolderBase(path, common) {
  attach({0, 0}, default_dimensions);
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& path,
                                                 const std::string& manager_id)
    : RectanglePropertyHolderBase(path, manager_id) {
  attach({0, 0}, default_dimensions);
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& path,
                                                 const math::Point2<int>& position,
                                                 const math::Dimensions2<int>& dimensions,
                                                 bool common)
    : RectanglePropertyHolderBase(path, common) {
  attach(position, corrected(dimensions));
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& path,
                                                 const math::Point2<int>& position,
                                                 const math::Dimensions2<int>& dimensions,
                                                 const std::string& manager_id)
    : RectanglePropertyHolderBase(path, manager_id) {
  attach(position, corrected(dimensions));
}

// The editor was given a bare pointer in attach, so it must be told before this object goes away.
// The instance is asked for again because there may be no editor by now.
RectanglePropertyHolder::~RectanglePropertyHolder() {
  if (KilnVisualHoldersManager* editor = KilnVisualHoldersManager::instance())
    editor->remove_holder(this);
}

void RectanglePropertyHolder::attach(const math::Point2<int>& position,
                                     const math::Dimensions2<int>& dimensions) {
  if (KilnVisualHoldersManager* editor = KilnVisualHoldersManager::instance())
    editor->add_holder(this);
  // Both results are dropped: the calls are made for their effects, passing the defaults through
  // get_string and, for the position, recording its view. With no property set behind the holder
  // they do nothing.
  properties::get_position(*this, "position", position);
  properties::get_dimensions(*this, "dimensions", dimensions);
}

// Reads the stored text afresh on each call, so edits made elsewhere show at once. The
// constructor's default is not consulted here: with no property the result is a
// default-constructed point.
math::Point2<int> RectanglePropertyHolder::position() {
  math::Point2<int> value;
  if (properties::Property* property = properties() ? properties()->property("position") : nullptr)
    parse_int_pair(property->value(), value);
  return value;
}

math::Dimensions2<int> RectanglePropertyHolder::dimensions() {
  math::Dimensions2<int> value;
  if (properties::Property* property =
          properties() ? properties()->property("dimensions") : nullptr)
    parse_int_pair(property->value(), value);
  return value;
}

// Changes an existing property only; when the set or the property is absent the new position is
// silently dropped.
void RectanglePropertyHolder::set_position(const math::Point2<int>& position) {
  if (properties::Property* property = properties() ? properties()->property("position") : nullptr)
    property->set_value(int_pair_text(position));
}

// Writes the sides as given: the replacement of sides below 1 applies to the constructor's
// defaults, not to values set here.
void RectanglePropertyHolder::set_dimensions(const math::Dimensions2<int>& dimensions) {
  if (properties::Property* property =
          properties() ? properties()->property("dimensions") : nullptr)
    property->set_value(int_pair_text(dimensions));
}

}  // namespace talvo::kiln

namespace talvo::properties {

namespace {

// Views are kept per holder id and property name. Without a view holder instance nothing is
// recorded, and reading the value works the same.
void record_view(PropertyHolder& holder, const std::string& name, const char* type) {
  if (PropertyViewHolder* views = PropertyViewHolder::instance())
    views->set_view(holder.id(), name, std::make_shared<PropertyView>(type, std::string()));
}

// Serves points, dimensions and vectors alike; a new pair type needs its own int_pair_text and
// parse_int_pair. A null view means that no view is recorded.
template <class Pair>
Pair read_pair(PropertyHolder& holder, const std::string& name, const Pair& default_value,
               const PropertyValueUpdaterPtr& updater, const char* view) {
  if (!holder.properties()) return default_value;
  const std::string text = holder.get_string(name, kiln::int_pair_text(default_value), updater);
  if (view) record_view(holder, name, view);
  // Starts from the default, so whatever the parser leaves unset keeps its default value.
  Pair value = default_value;
  kiln::parse_int_pair(text, value);
  return value;
}

}  // namespace

math::Point2<int> get_position(PropertyHolder& holder, const std::string& name,
                               const math::Point2<int>& default_value,
                               const PropertyValueUpdaterPtr& updater) {
  return read_pair(holder, name, default_value, updater, "position");
}

math::Dimensions2<int> get_dimensions(PropertyHolder& holder, const std::string& name,
                                      const math::Dimensions2<int>& default_value,
                                      const PropertyValueUpdaterPtr& updater) {
  return read_pair(holder, name, default_value, updater, nullptr);
}

math::Vector2<int> get_offset(PropertyHolder& holder, const std::string& name,
                              const math::Vector2<int>& default_value,
                              const PropertyValueUpdaterPtr& updater) {
  return read_pair(holder, name, default_value, updater, nullptr);
}

// Works as read_pair does, with color text in place of a pair, and records the "color" view on
// every read that has a property set.
Kiln::Color get_color(PropertyHolder& holder, const std::string& name,
                      const Kiln::Color& default_value, const PropertyValueUpdaterPtr& updater) {
  if (!holder.properties()) return default_value;
  const std::string text = holder.get_string(name, kiln::color_text(default_value), updater);
  record_view(holder, name, "color");
  Kiln::Color value = default_value;
  kiln::parse_color(text, value);
  return value;
}

}  // namespace talvo::properties
