#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::properties {

namespace {

LogChannel& properties_log() {
  static LogChannel channel("talvo.properties", log_warning_flag);
  return channel;
}

// The updaters of a group, copied so that updaters may change the maps
// (register more, destroy holders) while they run.
template <class Map>
void collect(const Map& groups, std::vector<PropertyValueUpdaterPtr>& out) {
  for (const auto& group : groups) out.insert(out.end(), group.second.begin(), group.second.end());
}

// The sets that one change of a value has reached, and with which property
// (a re-link passes on the new parent's values within the same change).
// Property::set_value starts a change; the calls it leads to join it, and a
// value set by an updater meanwhile is a change of its own.
class Propagation {
 public:
  explicit Propagation(bool new_change) {
    if (new_change || !current_) {
      outer_ = current_;
      current_ = &reached_;
      started_ = true;
    }
  }
  ~Propagation() {
    if (started_) current_ = outer_;
  }
  Propagation(const Propagation&) = delete;
  Propagation& operator=(const Propagation&) = delete;

  bool first_visit(const Properties* set, const Property* property) {
    return current_->insert({set, property}).second;
  }

 private:
  using Reached = std::set<std::pair<const Properties*, const Property*>>;
  static thread_local Reached* current_;
  Reached reached_;
  Reached* outer_ = nullptr;
  bool started_ = false;
};

thread_local Propagation::Reached* Propagation::current_ = nullptr;

void call_all(const std::vector<PropertyValueUpdaterPtr>& updaters, const Property& property) {
  for (const auto& updater : updaters) {
    const std::string value = property.value();
    updater->update(value);
  }
}

}  // namespace

// Properties -------------------------------------------------------------

Properties::Properties(std::string id) : id_(std::move(id)) {}

Properties::~Properties() {
  // Followers listed here lose their entry but keep following.
  for (auto& by_name : followers_)
    for (auto& by_holder : by_name.second)
      for (auto& follower : by_holder.second)
        if (follower.first->link_set_ == this) follower.first->link_set_ = nullptr;
  followers_.clear();
  updaters_.clear();

  while (!children_.empty()) (*children_.begin())->unlink_parent_set(this);
  while (!parents_.empty()) unlink_parent_set(*parents_.begin());

  PropertyMap properties;
  properties.swap(properties_);
  order_.clear();
  for (auto& entry : properties) entry.second->owner_ = nullptr;
  // The properties go here; those that followed them leave their sets.
}

Property* Properties::own_property(const std::string& name) const {
  auto it = properties_.find(name);
  return it == properties_.end() ? nullptr : it->second.get();
}

Property* Properties::property(const std::string& name) {
  if (Property* own = own_property(name)) return own;
  if (parents_.empty()) return nullptr;
  // One block measures the whole walk through the ancestors.
  ProfileBlock block("Properties::property.inherited", true);
  return inherited_property(name);
}

Property* Properties::inherited_property(const std::string& name) const {
  for (Properties* parent : parents_) {
    if (Property* found = parent->own_property(name)) return found;
    if (Property* found = parent->inherited_property(name)) return found;
  }
  return nullptr;
}

void Properties::add_property(const std::shared_ptr<Property>& property) {
  if (!property) return;
  if (property->owner_ == this && own_property(property->name_) == property.get()) return;
  if (property->owner_) property->owner_->remove_property(property->name_);
  // A name is held once: a property already under it makes way.
  remove_property(property->name_);
  property->owner_ = this;
  properties_[property->name_] = property;
  order_.push_back(property.get());
  if (manager_) manager_->set_changed();
}

void Properties::remove_property(const std::string& name) {
  auto it = properties_.find(name);
  if (it == properties_.end()) return;
  std::shared_ptr<Property> keep = it->second;
  order_.remove(keep.get());
  properties_.erase(it);
  keep->owner_ = nullptr;
  updaters_.erase(name);
  // A property out of its set neither follows nor is followed.
  keep->unfollow();
  keep->drop_followers();
  if (manager_) manager_->set_changed();
}

void Properties::set_changed() {
  changed_ = true;
  if (manager_) manager_->set_changed();
}

bool Properties::inherits_from(const Properties* other) const {
  std::vector<const Properties*> pending(parents_.begin(), parents_.end());
  std::set<const Properties*> seen;
  while (!pending.empty()) {
    const Properties* set = pending.back();
    pending.pop_back();
    if (set == other) return true;
    if (!seen.insert(set).second) continue;
    pending.insert(pending.end(), set->parents_.begin(), set->parents_.end());
  }
  return false;
}

Properties* Properties::link_parent(const std::string& id) {
  if (auto it = parents_by_id_.find(id); it != parents_by_id_.end()) return it->second;
  if (!manager_) return nullptr;
  Properties* parent = manager_->find(id);
  if (!parent) return nullptr;
  if (parent == this || parent->inherits_from(this)) {
    if (LogEntry entry = properties_log().open_entry(); entry.stream)
      *entry.stream << "\"" << id_ << "\" cannot inherit from \"" << id
                    << "\": the sets would inherit from themselves" << std::endl;
    return nullptr;
  }
  parents_.insert(parent);
  parents_by_id_[id] = parent;
  parent->children_.insert(this);
  return parent;
}

Properties* Properties::unlink_parent(const std::string& id) {
  auto it = parents_by_id_.find(id);
  if (it == parents_by_id_.end()) return nullptr;
  Properties* parent = it->second;
  unlink_parent_set(parent);
  return parent;
}

void Properties::unlink_parent_set(Properties* parent) {
  parents_.erase(parent);
  for (auto it = parents_by_id_.begin(); it != parents_by_id_.end();) {
    if (it->second == parent)
      it = parents_by_id_.erase(it);
    else
      ++it;
  }
  parent->children_.erase(this);
}

void Properties::on_property_value_change(Property* property, const std::string& old_value) {
  ProfileBlock block("Properties::on_property_value_change", true);
  // Updaters and listeners may remove sets and properties while this runs.
  const std::shared_ptr<Properties> keep_set = weak_from_this().lock();
  const std::shared_ptr<Property> keep_property = property->weak_from_this().lock();
  // Each set passes a change on once: again by another inheritance path it
  // would only repeat itself (exponentially often in a lattice of sets),
  // and a re-link that leads back to a set still passing it on would go
  // round for ever.
  Propagation propagation(false);
  if (!propagation.first_visit(this, property)) return;
  const std::string& name = property->name_;

  std::vector<PropertyValueUpdaterPtr> updaters;
  if (auto it = updaters_.find(name); it != updaters_.end()) collect(it->second, updaters);
  call_all(updaters, *property);

  updaters.clear();
  if (auto it = followers_.find(name); it != followers_.end())
    for (const auto& by_holder : it->second) collect(by_holder.second, updaters);
  call_all(updaters, *property);

  // The owner of a parent link moves to the newly named parent; an
  // inheriting set moves only when it had linked the old parent itself,
  // so that it never gains a direct link that outranks its own parents.
  if (property->parent_link_ && (unlink_parent(old_value) || property->owner_ == this)) {
    if (Properties* parent = link_parent(property->value())) {
      const std::shared_ptr<Properties> keep_parent = parent->weak_from_this().lock();
      std::vector<std::shared_ptr<Property>> values;
      for (Property* each : parent->order_) values.push_back(parent->properties_.at(each->name_));
      for (const auto& each : values) {
        if (each->owner_ != parent) continue;
        const std::string shown = each->value();
        parent->on_property_value_change(each.get(), shown);
      }
    }
  }

  std::vector<std::pair<Properties*, std::shared_ptr<Properties>>> children;
  for (Properties* child : children_) children.emplace_back(child, child->weak_from_this().lock());
  for (const auto& child : children) {
    if (children_.count(child.first)) child.first->on_property_value_change(property, old_value);
  }

  if (manager_) manager_->on_property_changed(property);
}

// Property ---------------------------------------------------------------

Property::Property(std::string name, std::string value)
    : name_(std::move(name)), value_(std::move(value)) {}

Property::~Property() {
  unfollow();
  drop_followers();
}

const std::string& Property::value() const {
  const Property* shown = this;
  while (shown->link_) shown = shown->link_;
  return shown->value_;
}

void Property::set_value(const std::string& text) {
  const std::string old_value = value();
  if (old_value == text) return;
  if (link_) unfollow();
  value_ = text;
  if (owner_) {
    Propagation change(true);
    owner_->on_property_value_change(this, old_value);
  }
}

void Property::set_default(const std::string& text) {
  default_text_ = text;
  has_default_ = true;
}

void Property::set_changed(bool changed) {
  changed_ = changed;
  if (owner_ && owner_->manager_) owner_->manager_->set_changed();
}

bool Property::is_changed() const { return (owner_ && owner_->changed_) || changed_; }

bool Property::has_saved_link() const { return link_ && !link_->is_changed(); }

void Property::unfollow() {
  if (link_) {
    auto& list = link_->followed_by_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  if (link_set_) {
    auto& followers = link_set_->followers_;
    if (auto by_name = followers.find(name_); by_name != followers.end()) {
      if (auto by_holder = by_name->second.find(link_holder_); by_holder != by_name->second.end()) {
        by_holder->second.erase(this);
        if (by_holder->second.empty()) by_name->second.erase(by_holder);
      }
      if (by_name->second.empty()) followers.erase(by_name);
    }
  }
  link_ = nullptr;
  link_holder_ = nullptr;
  link_set_ = nullptr;
}

void Property::drop_followers() {
  std::vector<std::shared_ptr<Property>> followers;
  for (Property* follower : followed_by_) {
    follower->link_ = nullptr;
    if (auto keep = follower->weak_from_this().lock()) followers.push_back(std::move(keep));
  }
  followed_by_.clear();
  for (const auto& follower : followers) {
    follower->unfollow();
    if (Properties* owner = follower->owner_;
        owner && owner->own_property(follower->name_) == follower.get())
      owner->remove_property(follower->name_);
  }
}

}  // namespace talvo::properties
