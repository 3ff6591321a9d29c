#pragma once
// Property holders bind an object of the program to one property set and
// read its settings with defaults; the first read of a missing name creates
// the property. The view and style registries serve the developer property
// window and exist only in design mode.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "talvo/properties/PropertySet.h"

namespace talvo::properties {

class PropertyHolder {
 public:
  // Binds to the manager's set of the id, created when missing.
  PropertyHolder(PropertyManager* manager, const std::string& id);
  // Binds to the given set; reads on behalf of `derived` when it is set.
  PropertyHolder(PropertyManager* manager, PropertyHolder* derived, Properties* set);
  virtual ~PropertyHolder();
  PropertyHolder(const PropertyHolder&) = delete;
  PropertyHolder& operator=(const PropertyHolder&) = delete;

  // The value of the name, created with the default when the set and its
  // parents lack it. The updater, when given, receives the value at once
  // and every later value. An unbound holder returns the default.
  virtual std::string get_string(const std::string& name, const std::string& default_text,
                                 const PropertyValueUpdaterPtr& updater = {});
  bool get_bool(const std::string& name, bool default_value,
                const PropertyValueUpdaterPtr& updater = {});
  int get_int(const std::string& name, int default_value,
              const PropertyValueUpdaterPtr& updater = {});
  float get_float(const std::string& name, float default_value,
                  const PropertyValueUpdaterPtr& updater = {});

  // The holder whose set supplies the values that new properties follow.
  void set_base(std::shared_ptr<PropertyHolder> base);
  const std::shared_ptr<PropertyHolder>& base() const { return base_; }

  // The bound set's id; empty when unbound.
  const std::string& id() const;
  Properties* properties() const { return properties_; }
  PropertyManager* manager() const { return manager_; }
  PropertyHolder* derived() const { return derived_; }

  // The property of the name, own or inherited, created when missing;
  // registers the updater. Null when unbound.
  Property* find_or_add_property(const std::string& name, const std::string& default_text,
                                 const PropertyValueUpdaterPtr& updater = {});

  // Makes the set named by the property a parent of the bound set; a
  // later change of the property moves the set to the newly named parent.
  Properties* link_parent(const std::string& name, const std::string& default_text);
  // The same, creating the named set when no set has that id.
  Properties* link_parent_or_create(const std::string& name, const std::string& default_text);

 private:
  friend class PropertyManager;

  // Called by the manager when the bound set goes, or the manager itself.
  void unbind() { properties_ = nullptr; }
  void forget_manager() { manager_ = nullptr; }

  void forget_follower_updaters();

  PropertyManager* manager_;
  std::shared_ptr<PropertyHolder> base_;
  Properties* properties_ = nullptr;
  PropertyHolder* derived_ = nullptr;
  // Updaters this holder (or a reader on its behalf) left among the
  // followers of a base set; taken out again when the holder ends.
  std::vector<std::pair<std::weak_ptr<Property>, PropertyValueUpdaterPtr>> follower_updaters_;
};

// The kind of value read for a property, for the property window.
class PropertyView {
 public:
  PropertyView() = default;
  PropertyView(std::string type, std::string parameter)
      : type(std::move(type)), parameter(std::move(parameter)) {}
  virtual ~PropertyView() = default;

  std::string type;       // "string", "bool", "integer", "float", ...
  std::string parameter;  // empty in every reader of the program
};

class PropertyViewHolder {
 public:
  virtual ~PropertyViewHolder() = default;

  // The global instance, or null.
  static PropertyViewHolder* instance();
  // Makes a new empty instance global, deleting the previous one.
  static void enable();
  // Deletes the global instance.
  static void disable();

  void set_view(const std::string& id, const std::string& name, std::shared_ptr<PropertyView> view);
  PropertyView* find_view(const std::string& id, const std::string& name) const;

  std::map<std::string, std::map<std::string, std::shared_ptr<PropertyView>>> views;
};

// The conversions of the typed reads: the C library's atoi (held to the int
// range) and atof narrowed to float, both in the "C" locale.
int text_to_int(const std::string& text);
float text_to_float(const std::string& text);

// find_view of the global instance; null when there is none.
PropertyView* find_property_view(const std::string& id, const std::string& name);

struct PropertyWndStyle {
  std::string text;
  int color = 0;  // 24-bit colour, passed on unchanged
  // [2]: the object is inactive; [4]: set in every style the program makes.
  std::array<bool, 5> flags{};
  int order = 0;  // position of the set in the property window
};

class PropertyWndStyleHolder {
 public:
  using StyleEntry = std::pair<const std::string, PropertyWndStyle>;

  virtual ~PropertyWndStyleHolder() = default;

  static PropertyWndStyleHolder* instance();
  // Makes a new empty instance global, deleting the previous one.
  static void create();
  // Deletes the global instance.
  static void destroy();

  void set_style(const std::string& id, const PropertyWndStyle& style);
  // The stored id and style, or null.
  StyleEntry* find_style(const std::string& id);
  PropertyWndStyle* find_property_style(const std::string& id, const std::string& name);

  std::map<std::string, PropertyWndStyle> styles;
  std::map<std::string, std::map<std::string, PropertyWndStyle>> property_styles;
};

// find_style and find_property_style of the global instance; null when
// there is none.
PropertyWndStyleHolder::StyleEntry* find_wnd_style(const std::string& id);
PropertyWndStyle* find_property_wnd_style(const std::string& id, const std::string& name);

// The style of a scene object's set by the object's type ("button",
// "container", ...): its colour and order, the fifth flag set.
PropertyWndStyle object_wnd_style(const std::string& object_type);
// The style of the set of an action at a position (from 0) of its list.
PropertyWndStyle action_wnd_style(int position);
// After a change of an "active" property of the set: the set's style (an
// empty one when it has none) marks the set inactive unless the value is
// exactly "true", and is stored again. Nothing without a global holder.
void update_active_style(const std::string& id, const std::string& active_value);

}  // namespace talvo::properties
