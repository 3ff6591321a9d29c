#pragma once
// Property trees: a manager registers sets of named text properties by id.
// Sets inherit from other sets, properties can follow properties of other
// sets, and every change is passed on to value updaters, followers,
// inheriting sets and the manager's listeners.
//
// Ownership: the manager owns its sets, a set owns its properties (both
// through shared pointers); every other pointer between them owns nothing.

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "talvo/properties/PropertyValueUpdaterBase.h"

namespace talvo::properties {

class Properties;
class Property;
class PropertyHolder;
class PropertyManager;

using PropertyValueUpdaterList = std::list<PropertyValueUpdaterPtr>;

// Listener of a manager. Every notification does nothing unless overridden.
class PropertyManagerEvents {
 public:
  virtual ~PropertyManagerEvents() = default;
  virtual void on_properties_added(Properties* /*set*/) {}
  virtual void on_property_changed(Property* /*property*/) {}
  virtual void on_holder_added(PropertyHolder* /*holder*/) {}
  virtual void on_holder_removed(PropertyHolder* /*holder*/) {}
};

// A registry of property sets by id, tied to one property file. Derived
// managers read and write the file in load_file and save_file.
class PropertyManager {
 public:
  using SetMap = std::map<std::string, std::shared_ptr<Properties>>;

  PropertyManager();
  // Detaches the sets and unbinds the holders; writes nothing.
  virtual ~PropertyManager();
  PropertyManager(const PropertyManager&) = delete;
  PropertyManager& operator=(const PropertyManager&) = delete;

  // Fills the registry from the file; does nothing here.
  virtual void load_file(const char* file_name);
  // Writes the registry to the file; does nothing here.
  virtual void save_file(const char* file_name);

  // The set registered under the id, or null.
  Properties* find(const std::string& id) const;
  // Registers a new empty set, replacing one registered under the id.
  Properties* create(const std::string& id);
  // Registers a set; a set of another manager moves here.
  void add(const std::shared_ptr<Properties>& set);
  // Unregisters a set: its holders become unbound, and it leaves its
  // parents and children.
  void remove(const std::string& id);

  // Replaces the registry by the file's contents.
  void load(const std::string& file_name);
  // Writes the file when something changed since the last load or save.
  void save();

  void set_read_only();
  bool is_read_only() const { return read_only_; }
  void set_changed() { changed_ = true; }
  bool is_changed() const { return changed_; }
  const std::string& file_name() const { return file_name_; }
  // Whether the property file is held open (see load and save).
  bool holds_lock_file() const;

  // Tells every listener, then marks the manager changed.
  void on_property_changed(Property* property);

  void add_listener(PropertyManagerEvents* listener);
  void remove_listener(PropertyManagerEvents* listener);
  void add_holder(PropertyHolder* holder);
  void remove_holder(PropertyHolder* holder);

  // Adds the names of the child nodes of a path: the ids prefix/x and
  // prefix/x/... give x.
  void child_names(const std::string& prefix, std::set<std::string>& names) const;

  const SetMap& sets() const { return sets_; }
  const std::set<PropertyHolder*>& holders() const { return holders_; }
  const std::set<PropertyManagerEvents*>& listeners() const { return listeners_; }

 private:
  void open_lock_file();
  void close_lock_file();
  void detach(Properties* set);

  SetMap sets_;
  bool changed_ = false;
  bool read_only_ = false;
  // The open property file: a platform file handle, -1 when none.
  int lock_file_ = -1;
  std::string file_name_;
  std::set<PropertyManagerEvents*> listeners_;
  std::set<PropertyHolder*> holders_;
  mutable std::recursive_mutex section_;
};

// One set of named properties; its id is the path of its node in the
// property document ("root/gui/interface/menu").
class Properties : public std::enable_shared_from_this<Properties> {
 public:
  using PropertyMap = std::map<std::string, std::shared_ptr<Property>>;
  // Updaters registered for a name, grouped by holder.
  using HolderUpdaters = std::map<PropertyHolder*, PropertyValueUpdaterList>;
  // Properties of other sets following a name, grouped by the base holder
  // through which they were linked, each with its updaters.
  using FollowerUpdaters = std::map<Property*, PropertyValueUpdaterList>;
  using BaseFollowers = std::map<PropertyHolder*, FollowerUpdaters>;

  explicit Properties(std::string id);
  ~Properties();
  Properties(const Properties&) = delete;
  Properties& operator=(const Properties&) = delete;

  const std::string& id() const { return id_; }
  PropertyManager* manager() const { return manager_; }

  // The property of the name, own or inherited, or null. An own property
  // shadows the parents'; among parents the lowest address wins.
  Property* property(const std::string& name);
  // The set's own property of the name, or null.
  Property* own_property(const std::string& name) const;

  // Takes the property into the set; one of the same name that the set
  // held is removed first.
  void add_property(const std::shared_ptr<Property>& property);
  void remove_property(const std::string& name);

  // Set at run time: a file writer leaves the set out.
  void set_changed();
  bool is_changed() const { return changed_; }

  // Inherits from the set of that id. Null when no set has that id, or
  // when that set is this one or inherits from it (a cycle).
  Properties* link_parent(const std::string& id);
  Properties* unlink_parent(const std::string& id);
  // Whether this set inherits from the other, directly or not.
  bool inherits_from(const Properties* other) const;

  // Passes a change of the property's value on to updaters, followers,
  // a new parent, the inheriting sets and the manager.
  void on_property_value_change(Property* property, const std::string& old_value);

  const PropertyMap& properties() const { return properties_; }
  const std::list<Property*>& order() const { return order_; }
  const std::set<Properties*>& parents() const { return parents_; }
  const std::map<std::string, Properties*>& parents_by_id() const { return parents_by_id_; }
  const std::set<Properties*>& children() const { return children_; }
  const std::map<std::string, HolderUpdaters>& updaters() const { return updaters_; }
  const std::map<std::string, BaseFollowers>& followers() const { return followers_; }

 private:
  friend class PropertyManager;
  friend class PropertyHolder;
  friend class Property;

  void unlink_parent_set(Properties* parent);
  Property* inherited_property(const std::string& name) const;

  PropertyManager* manager_ = nullptr;
  std::string id_;
  bool changed_ = false;
  PropertyMap properties_;
  std::list<Property*> order_;
  std::set<Properties*> parents_;
  std::map<std::string, Properties*> parents_by_id_;
  std::set<Properties*> children_;
  std::map<std::string, HolderUpdaters> updaters_;
  std::map<std::string, BaseFollowers> followers_;
};

// One named text value of a set.
class Property : public std::enable_shared_from_this<Property> {
 public:
  Property(std::string name, std::string value);
  ~Property();
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;

  const std::string& name() const { return name_; }
  // The shown value: that of the followed property, else the own one.
  const std::string& value() const;
  const std::string& own_value() const { return value_; }
  // Gives the property an own value (ending any following) and passes
  // the change on; nothing happens when the shown value is the same.
  void set_value(const std::string& text);

  void set_default(const std::string& text);
  const std::string& default_text() const { return default_text_; }
  bool has_default() const { return has_default_; }
  bool is_default() const { return has_default_ && value_ == default_text_; }

  // Set or retired at run time: a file writer leaves the property out.
  void set_changed(bool changed);
  bool is_changed() const;
  // Follows a property that is itself written to the file.
  bool has_saved_link() const;

  Properties* owner() const { return owner_; }
  Property* link() const { return link_; }
  PropertyHolder* link_holder() const { return link_holder_; }
  // The value names a parent set of the owner.
  bool is_parent_link() const { return parent_link_; }
  void set_parent_link(bool parent_link) { parent_link_ = parent_link; }

 private:
  friend class Properties;
  friend class PropertyHolder;

  // Ends following: drops this property's entry among the followers of
  // the base set, with its updaters.
  void unfollow();
  // The properties that follow this one leave their sets.
  void drop_followers();

  std::string name_;
  std::string value_;
  std::string default_text_;
  bool has_default_ = false;
  Properties* owner_ = nullptr;
  Property* link_ = nullptr;
  PropertyHolder* link_holder_ = nullptr;
  // The set whose followers list this property (the base holder's set).
  Properties* link_set_ = nullptr;
  bool changed_ = false;
  bool parent_link_ = false;
  // Properties whose link is this one.
  std::vector<Property*> followed_by_;
};

}  // namespace talvo::properties
