#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "talvo/properties/Holder.h"

namespace talvo::properties {

namespace {

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_xdigit(char c) { return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// The C library's atoi in the "C" locale; out-of-range values are clamped
// instead of being undefined.
int parse_int(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Whether an out-of-range number text is too small (rather than too large).
bool underflows(const char* first, const char* last, bool hex) {
  const char exponent = hex ? 'p' : 'e';
  for (const char* p = first; p != last; ++p) {
    if ((*p | 0x20) == exponent) {
      const char* e = p + 1;
      if (e != last && *e == '+') ++e;
      return e != last && *e == '-';
    }
  }
  // Without an exponent only a long run of digits overflows, and a long
  // run of zeros after the point underflows.
  for (const char* p = first; p != last && *p != '.'; ++p) {
    if (*p != '0') return false;
  }
  return true;
}

// The C library's atof in the "C" locale, narrowed to float.
float parse_float(const std::string& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && is_c_space(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p != end && *p == '-') return 0.0f;  // a second sign: no number
  bool hex = false;
  std::chars_format format = std::chars_format::general;
  if (end - p > 2 && p[0] == '0' && (p[1] | 0x20) == 'x' &&
      (is_xdigit(p[2]) || (p[2] == '.' && end - p > 3 && is_xdigit(p[3])))) {
    p += 2;
    hex = true;
    format = std::chars_format::hex;
  }
  double value = 0.0;
  const auto result = std::from_chars(p, end, value, format);
  if (result.ec == std::errc::invalid_argument) return 0.0f;
  if (result.ec == std::errc::result_out_of_range)
    value = underflows(p, result.ptr, hex) ? 0.0 : std::numeric_limits<double>::infinity();
  if (negative) value = -value;
  // Narrowing rounds to nearest: values below the midpoint between the
  // largest float and the next power of two still give the largest float.
  using float_limits = std::numeric_limits<float>;
  const double float_limit = static_cast<double>(float_limits::max()) +
                             std::ldexp(1.0, float_limits::max_exponent - float_limits::digits - 1);
  if (std::isfinite(value) && std::fabs(value) >= float_limit)
    return value < 0 ? -std::numeric_limits<float>::infinity()
                     : std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::string int_text(int value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// As an output string stream prints a float: six significant digits.
std::string float_text(float value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

void record_view(const std::string& id, const std::string& name, const char* type) {
  if (PropertyViewHolder* views = PropertyViewHolder::instance())
    views->set_view(id, name, std::make_shared<PropertyView>(type, std::string()));
}

std::unique_ptr<PropertyViewHolder>& view_holder() {
  static std::unique_ptr<PropertyViewHolder> instance;
  return instance;
}

std::unique_ptr<PropertyWndStyleHolder>& style_holder() {
  static std::unique_ptr<PropertyWndStyleHolder> instance;
  return instance;
}

}  // namespace

int text_to_int(const std::string& text) { return parse_int(text); }

float text_to_float(const std::string& text) { return parse_float(text); }

// PropertyHolder ---------------------------------------------------------

PropertyHolder::PropertyHolder(PropertyManager* manager, const std::string& id)
    : manager_(manager) {
  if (!manager_) return;
  properties_ = manager_->find(id);
  if (!properties_) properties_ = manager_->create(id);
  manager_->add_holder(this);
}

PropertyHolder::PropertyHolder(PropertyManager* manager, PropertyHolder* derived, Properties* set)
    : manager_(manager), properties_(set), derived_(derived) {
  if (manager_) manager_->add_holder(this);
}

PropertyHolder::~PropertyHolder() {
  forget_follower_updaters();
  if (properties_ && !derived_) {
    auto& updaters = properties_->updaters_;
    for (auto it = updaters.begin(); it != updaters.end();) {
      it->second.erase(this);
      if (it->second.empty())
        it = updaters.erase(it);
      else
        ++it;
    }
  }
  if (properties_) {
    // Properties that follow values through this holder leave their sets.
    std::vector<std::shared_ptr<Property>> leaving;
    auto& followers = properties_->followers_;
    for (auto it = followers.begin(); it != followers.end();) {
      if (auto entry = it->second.find(this); entry != it->second.end()) {
        for (const auto& follower : entry->second) {
          if (follower.first->link_holder_ != this) continue;
          follower.first->link_set_ = nullptr;  // the entry goes now
          if (auto keep = follower.first->weak_from_this().lock())
            leaving.push_back(std::move(keep));
        }
        it->second.erase(entry);
      }
      if (it->second.empty())
        it = followers.erase(it);
      else
        ++it;
    }
    for (const auto& follower : leaving) {
      follower->unfollow();
      if (Properties* owner = follower->owner_;
          owner && owner->own_property(follower->name_) == follower.get())
        owner->remove_property(follower->name_);
    }
  }
  base_.reset();
  if (manager_) manager_->remove_holder(this);
}

void PropertyHolder::forget_follower_updaters() {
  for (const auto& [weak_follower, updater] : follower_updaters_) {
    const std::shared_ptr<Property> follower = weak_follower.lock();
    if (!follower || !follower->link_set_) continue;
    auto& followers = follower->link_set_->followers_;
    auto by_name = followers.find(follower->name_);
    if (by_name == followers.end()) continue;
    auto by_holder = by_name->second.find(follower->link_holder_);
    if (by_holder == by_name->second.end()) continue;
    auto list = by_holder->second.find(follower.get());
    if (list == by_holder->second.end()) continue;
    for (auto it = list->second.begin(); it != list->second.end(); ++it) {
      if (*it == updater) {
        list->second.erase(it);
        break;
      }
    }
  }
  follower_updaters_.clear();
}

void PropertyHolder::set_base(std::shared_ptr<PropertyHolder> base) { base_ = std::move(base); }

const std::string& PropertyHolder::id() const {
  static const std::string empty;
  return properties_ ? properties_->id() : empty;
}

Property* PropertyHolder::find_or_add_property(const std::string& name,
                                               const std::string& default_text,
                                               const PropertyValueUpdaterPtr& updater) {
  if (!properties_) return nullptr;
  Property* found = properties_->property(name);
  if (!found) {
    auto created = std::make_shared<Property>(name, default_text);
    created->set_default(default_text);
    // An unbound base holder gives nothing to follow.
    if (base_ && base_->properties_) {
      Properties* base_set = base_->properties_;
      if (Property* link = base_set->property(name)) {
        created->link_ = link;
        created->link_holder_ = base_.get();
        created->link_set_ = base_set;
        link->followed_by_.push_back(created.get());
        auto& list = base_set->followers_[name][base_.get()][created.get()];
        if (updater) {
          list.push_back(updater);
          PropertyHolder* registrant = derived_ ? derived_ : this;
          registrant->follower_updaters_.emplace_back(created, updater);
        }
      }
    }
    properties_->add_property(created);
    found = created.get();
  } else if (updater && found->link_set_) {
    // A property that already follows: this reader hears the followed
    // value's changes too, like the reader that created it.
    auto& followers = found->link_set_->followers_;
    followers[found->name_][found->link_holder_][found].push_back(updater);
    PropertyHolder* registrant = derived_ ? derived_ : this;
    registrant->follower_updaters_.emplace_back(found->weak_from_this(), updater);
  }
  if (derived_) {
    if (Properties* derived_set = derived_->properties_) {
      if (!derived_set->property(name)) {
        auto copy = std::make_shared<Property>(name, default_text);
        copy->set_default(default_text);
        derived_set->add_property(copy);
      }
      if (updater) derived_set->updaters_[name][derived_].push_back(updater);
    }
  } else if (updater) {
    properties_->updaters_[name][this].push_back(updater);
  }
  return found;
}

std::string PropertyHolder::get_string(const std::string& name, const std::string& default_text,
                                       const PropertyValueUpdaterPtr& updater) {
  if (!properties_) return default_text;
  Property* property = find_or_add_property(name, default_text, updater);
  // The updater may change the sets; the property stays alive for the read.
  const std::shared_ptr<Property> keep = property->weak_from_this().lock();
  if (updater) {
    const std::string value = property->value();
    updater->update(value);
  }
  record_view(id(), name, "string");
  return property->value();
}

bool PropertyHolder::get_bool(const std::string& name, bool default_value,
                              const PropertyValueUpdaterPtr& updater) {
  if (!properties_) return default_value;
  const std::string text = get_string(name, default_value ? "true" : "false", updater);
  record_view(id(), name, "bool");
  return text == "true";
}

int PropertyHolder::get_int(const std::string& name, int default_value,
                            const PropertyValueUpdaterPtr& updater) {
  if (!properties_) return default_value;
  const std::string text = get_string(name, int_text(default_value), updater);
  record_view(id(), name, "integer");
  return parse_int(text);
}

float PropertyHolder::get_float(const std::string& name, float default_value,
                                const PropertyValueUpdaterPtr& updater) {
  if (!properties_) return default_value;
  const std::string text = get_string(name, float_text(default_value), updater);
  record_view(id(), name, "float");
  return parse_float(text);
}

Properties* PropertyHolder::link_parent(const std::string& name, const std::string& default_text) {
  if (!properties_) return nullptr;
  const std::string parent_id = get_string(name, default_text);
  if (!properties_) return nullptr;
  // Only an own property is marked: marking a parent's would move the
  // parent, not this set, when the value changes.
  if (Property* own = properties_->own_property(name)) own->set_parent_link(true);
  return properties_->link_parent(parent_id);
}

Properties* PropertyHolder::link_parent_or_create(const std::string& name,
                                                  const std::string& default_text) {
  if (Properties* parent = link_parent(name, default_text)) return parent;
  if (!properties_ || !manager_) return nullptr;
  const Property* property = properties_->property(name);
  const std::string parent_id = property ? property->value() : default_text;
  // A set that exists but was refused (a cycle) is never replaced.
  if (manager_->find(parent_id)) return nullptr;
  manager_->create(parent_id);
  return link_parent(name, parent_id);
}

// Views ------------------------------------------------------------------

PropertyViewHolder* PropertyViewHolder::instance() { return view_holder().get(); }

void PropertyViewHolder::enable() { view_holder() = std::make_unique<PropertyViewHolder>(); }

void PropertyViewHolder::disable() { view_holder().reset(); }

void PropertyViewHolder::set_view(const std::string& id, const std::string& name,
                                  std::shared_ptr<PropertyView> view) {
  views[id][name] = std::move(view);
}

PropertyView* PropertyViewHolder::find_view(const std::string& id, const std::string& name) const {
  auto set = views.find(id);
  if (set == views.end()) return nullptr;
  auto view = set->second.find(name);
  return view == set->second.end() ? nullptr : view->second.get();
}

PropertyView* find_property_view(const std::string& id, const std::string& name) {
  PropertyViewHolder* holder = PropertyViewHolder::instance();
  return holder ? holder->find_view(id, name) : nullptr;
}

// Styles -----------------------------------------------------------------

PropertyWndStyleHolder* PropertyWndStyleHolder::instance() { return style_holder().get(); }

void PropertyWndStyleHolder::create() {
  style_holder() = std::make_unique<PropertyWndStyleHolder>();
}

void PropertyWndStyleHolder::destroy() { style_holder().reset(); }

void PropertyWndStyleHolder::set_style(const std::string& id, const PropertyWndStyle& style) {
  styles[id] = style;
}

PropertyWndStyleHolder::StyleEntry* PropertyWndStyleHolder::find_style(const std::string& id) {
  auto it = styles.find(id);
  return it == styles.end() ? nullptr : &*it;
}

PropertyWndStyle* PropertyWndStyleHolder::find_property_style(const std::string& id,
                                                              const std::string& name) {
  auto set = property_styles.find(id);
  if (set == property_styles.end()) return nullptr;
  auto style = set->second.find(name);
  return style == set->second.end() ? nullptr : &style->second;
}

PropertyWndStyleHolder::StyleEntry* find_wnd_style(const std::string& id) {
  PropertyWndStyleHolder* holder = PropertyWndStyleHolder::instance();
  return holder ? holder->find_style(id) : nullptr;
}

PropertyWndStyle* find_property_wnd_style(const std::string& id, const std::string& name) {
  PropertyWndStyleHolder* holder = PropertyWndStyleHolder::instance();
  return holder ? holder->find_property_style(id, name) : nullptr;
}

PropertyWndStyle object_wnd_style(const std::string& object_type) {
  struct TypeStyle {
    const char* type;
    int color;
    int order;
  };
  static const TypeStyle table[] = {
      {"button", 0x646464, -1000},
      {"container", 0x0096FF, -999},
      {"circles", 0xC83C96, -998},
      {"inventory_item", 0x64FF64, -997},
      {"global_inventory_item", 0x009B00, -996},
      {"object_in_hand", 0xFFC896, -995},
      {"item_by_name", 0xFF0000, -994},
      {"item_by_type", 0xFFFF64, -993},
      {"item_by_contour", 0xFF64FF, -992},
      {"material", 0x825FC8, -991},
  };
  PropertyWndStyle style;
  style.flags[4] = true;
  for (const TypeStyle& entry : table) {
    if (object_type == entry.type) {
      style.color = entry.color;
      style.order = entry.order;
      break;
    }
  }
  return style;
}

PropertyWndStyle action_wnd_style(int position) {
  PropertyWndStyle style;
  style.flags[4] = true;
  style.order = position;
  return style;
}

void update_active_style(const std::string& id, const std::string& active_value) {
  PropertyWndStyleHolder* holder = PropertyWndStyleHolder::instance();
  if (!holder) return;
  PropertyWndStyle style;
  style.flags[4] = true;
  if (const auto* entry = holder->find_style(id)) style = entry->second;
  style.flags[2] = active_value != "true";
  holder->set_style(id, style);
}

}  // namespace talvo::properties
