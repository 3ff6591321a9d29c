/*
 * Two lookup tables are kept here: factories by name, and persistent names by C++ type. Both are
 * built on first use, so static objects in other units can register whatever the start-up order.
 * Factories that share a name form a chain through next_, with the latest registration in the map
 * and the earlier ones behind it. The tables store plain pointers, so whoever registers must
 * unregister before its object goes away.
 */
#include <cstdio>
#include <typeindex>

#include "talvo/Factory.h"

namespace talvo {
namespace {

// Static objects (factories, their holders) may outlive the tables: after a
// table is destroyed at exit, unregistering does nothing.
bool registry_gone = false;
// Plain bools need no destruction, so they can still be read after the holders are gone.
bool type_table_gone = false;

struct RegistryHolder {
  FactoryRegistry map;
  // The destructor body runs before the members are destroyed, so the flag is up before the map
  // goes.
  ~RegistryHolder() { registry_gone = true; }
};

using TypeTable = std::unordered_map<std::type_index, const std::string*>;

struct TypeTableHolder {
  TypeTable map;
  ~TypeTableHolder() { type_table_gone = true; }
};

TypeTable& type_table() {
  static TypeTableHolder holder;
  return holder.map;
}

}  // namespace

FactoryRegistry& AbstractFactory::registry() {
  static RegistryHolder holder;
  return holder.map;
}

AbstractFactory::~AbstractFactory() { unregister(); }

// A factory has one name at a time: a new one replaces the old, and a null or empty one just
// leaves it unregistered. If A and then B register as "x", the map holds B and B's next_ is A.
void AbstractFactory::register_name(const char* name) {
  if (!name_.empty()) unregister();
  if (!name || !*name) return;
  name_ = name;
  FactoryRegistry& map = registry();
  auto [it, inserted] = map.try_emplace(name_, this);
  if (inserted) {
    next_ = nullptr;
  } else {
    next_ = it->second;
    it->second = this;
  }
}

void AbstractFactory::unregister() {
  if (name_.empty()) return;
  if (!registry_gone) {
    FactoryRegistry& map = registry();
    auto it = map.find(name_);
    if (it != map.end()) {
      if (it->second == this) {
        // With B in front of A, removing B puts A back in the map; the entry goes only with the
        // last factory of the name.
        if (next_) {
          it->second = next_;
        } else {
          map.erase(it);
        }
      } else {
        // Out of order: unlink this factory from the chain of its name.
        for (AbstractFactory* f = it->second; f; f = f->next_) {
          if (f->next_ == this) {
            f->next_ = next_;
            break;
          }
        }
      }
    }
  }
  next_ = nullptr;
  // An empty name marks the factory as unregistered, which makes the destructor's later call
  // harmless.
  name_.clear();
}

// The buffer must hold message_size bytes; a longer text is cut to fit, terminator included.
void FactoryExc::describe(char* buffer) const {
  std::snprintf(buffer, message_size, "Factory<%s> not found", name_.c_str());
}

// The location names the file as reports have always named it ("src/..."):
// stored reports and tests compare it.
void throw_factory_exception(const std::string& name) {
  detail::throw_reported(
      SourceLocation{"src/talvo/AbstractFactory", 306, "talvo::throw_factory_exception"},
      FactoryExc(name));
}

void throw_factory_exception(const char* name) {
  detail::throw_reported(
      SourceLocation{"src/talvo/AbstractFactory", 301, "talvo::throw_factory_exception"},
      FactoryExc(name ? name : ""));
}

// The name is tried as given first, so a factory registered under a long form is found too. Only
// then is a copy shortened, and a second search made if that changed anything.
AbstractFactory* find_factory(std::string_view name) {
  const FactoryRegistry& map = AbstractFactory::registry();
  if (auto it = map.find(name); it != map.end()) return it->second;
  std::string copy(name);
  if (normalize_type_name(copy)) {
    if (auto it = map.find(copy); it != map.end()) return it->second;
  }
  return nullptr;
}

AbstractFactory* find_factory(const char* name) {
  return name ? find_factory(std::string_view(name)) : nullptr;
}

bool normalize_type_name(std::string& name) {
  static constexpr std::string_view forms[][2] = {
      {"windows::", "win::"},    {"graphics::", "g::"},   {"mathematics::", "math::"},
      {"scene_graph::", "sg::"}, {"direct3d::", "d3d::"},
  };
  bool changed = false;
  for (const auto& form : forms) {
    std::size_t pos = 0;
    // The search resumes at the replacement, and ends because each replacement is shorter than
    // what it replaces. Matches count anywhere in the name: "List<graphics::Mesh>" becomes
    // "List<g::Mesh>".
    while ((pos = name.find(form[0], pos)) != std::string::npos) {
      name.replace(pos, form[0].size(), form[1]);
      changed = true;
    }
  }
  return changed;
}

const std::string* find_persistent_type_name(const std::type_info& type) noexcept {
  if (type_table_gone) return nullptr;
  const TypeTable& table = type_table();
  auto it = table.find(std::type_index(type));
  return it == table.end() ? nullptr : it->second;
}

const std::string& persistent_type_name(const std::type_info& type) {
  if (const std::string* name = find_persistent_type_name(type)) return *name;
  const std::string text = "No persistent type name registered for " + type_display_name(type);
  TALVO_THROW(Exception(text));
}

// The table keeps the pointer, not a copy of the text, so the string must outlive its
// registration.
void register_persistent_type(const std::type_info& type, const std::string* name) {
  if (!name || name->empty()) return;
  // The first registration of a type keeps its name.
  type_table().try_emplace(std::type_index(type), name);
}

void unregister_persistent_type(const std::type_info& type, const std::string* name) noexcept {
  if (type_table_gone) return;
  TypeTable& table = type_table();
  auto it = table.find(std::type_index(type));
  // Compares addresses, not texts: a registration that lost to an earlier one cannot remove the
  // winner's entry, even with an equal name.
  if (it != table.end() && it->second == name) table.erase(it);
}

}  // namespace talvo
