#pragma once

// Property holders of the application layer: bound to a registered property
// manager by its id, moving a property read through them into that manager
// first; rectangle holders that always carry "position" and "dimensions";
// and the typed reads of pairs and colours that every holder offers.

#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"
#include "talvo/math/Vector2.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln {

class KilnPropertyHolder : public properties::PropertyHolder {
 public:
  // Bound to the common (true) or the language manager's set of the path,
  // created when missing. Without such a manager the holder is unbound and
  // every read gives its default.
  KilnPropertyHolder(const std::string& path, bool common);
  // Bound to the set of the path in the manager registered under the id.
  KilnPropertyHolder(const std::string& path, const std::string& manager_id);
  // A literal id would otherwise pick the bool form.
  KilnPropertyHolder(const std::string& path, const char* manager_id)
      : KilnPropertyHolder(path, std::string(manager_id)) {}

  // Moves the property into this holder's manager when the id is one of
  // the two standard ones, then reads as every holder does.
  std::string get_string(const std::string& name, const std::string& default_text,
                         const properties::PropertyValueUpdaterPtr& updater = {}) override;

  std::string property_manager_id() const { return manager_id_; }

 private:
  std::string manager_id_;
};

// Installs a holder over the path and manager id as the holder's base, so
// that properties it creates later follow the base set's values.
void set_prop_base(properties::PropertyHolder& holder, const std::string& path,
                   const std::string& manager_id);

// Holders that the visual holders editor shows and drags.
class RectanglePropertyHolderBase : public KilnPropertyHolder {
 public:
  using KilnPropertyHolder::KilnPropertyHolder;

  virtual math::Point2<int> position() = 0;
  virtual math::Dimensions2<int> dimensions() = 0;
  virtual void set_position(const math::Point2<int>& position) = 0;
  virtual void set_dimensions(const math::Dimensions2<int>& dimensions) = 0;
  // Where the rectangle is on the screen.
  virtual math::Point2<int> absolute_position() = 0;
  virtual bool visible_in_editor() = 0;
};

class RectanglePropertyHolder : public RectanglePropertyHolderBase {
 public:
  static constexpr math::Dimensions2<int> default_dimensions{50, 50};

  // Defaults (0, 0) and 50 x 50.
  RectanglePropertyHolder(const std::string& path, bool common);
  RectanglePropertyHolder(const std::string& path, const std::string& manager_id);
  RectanglePropertyHolder(const std::string& path, const char* manager_id)
      : RectanglePropertyHolder(path, std::string(manager_id)) {}
  // A width or height below 1 becomes 50.
  RectanglePropertyHolder(const std::string& path, const math::Point2<int>& position,
                          const math::Dimensions2<int>& dimensions, bool common);
  RectanglePropertyHolder(const std::string& path, const math::Point2<int>& position,
                          const math::Dimensions2<int>& dimensions, const std::string& manager_id);
  RectanglePropertyHolder(const std::string& path, const math::Point2<int>& position,
                          const math::Dimensions2<int>& dimensions, const char* manager_id)
      : RectanglePropertyHolder(path, position, dimensions, std::string(manager_id)) {}
  ~RectanglePropertyHolder() override;

  // The stored pairs; (0, 0) when the holder is unbound or the text has
  // too few numbers.
  math::Point2<int> position() override;
  math::Dimensions2<int> dimensions() override;
  // Writes the pair text; the property tells its updaters when it changed.
  void set_position(const math::Point2<int>& position) override;
  void set_dimensions(const math::Dimensions2<int>& dimensions) override;
  math::Point2<int> absolute_position() override { return position(); }
  bool visible_in_editor() override { return true; }

 private:
  void attach(const math::Point2<int>& position, const math::Dimensions2<int>& dimensions);
};

}  // namespace talvo::kiln

namespace talvo::properties {

// Typed reads over get_string: the default is stored as its text form, the
// updater registered, and the stored text parsed. An unbound holder, or a
// stored text with too few numbers, gives the default.
math::Point2<int> get_position(PropertyHolder& holder, const std::string& name,
                               const math::Point2<int>& default_value,
                               const PropertyValueUpdaterPtr& updater = {});
math::Dimensions2<int> get_dimensions(PropertyHolder& holder, const std::string& name,
                                      const math::Dimensions2<int>& default_value,
                                      const PropertyValueUpdaterPtr& updater = {});
math::Vector2<int> get_offset(PropertyHolder& holder, const std::string& name,
                              const math::Vector2<int>& default_value,
                              const PropertyValueUpdaterPtr& updater = {});
Kiln::Color get_color(PropertyHolder& holder, const std::string& name,
                      const Kiln::Color& default_value,
                      const PropertyValueUpdaterPtr& updater = {});

}  // namespace talvo::properties
