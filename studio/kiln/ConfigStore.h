#pragma once

// One configuration file in memory: nodes (element paths below the root)
// with their attributes, typed queries by key ("app/@dt": node "app",
// attribute "dt"), loading and saving, and the value objects bound to it.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "studio/kiln/ConfigAttribute.h"

namespace talvo::kiln {

class BasicConfigValue;

class ConfigStore {
 public:
  // A node's attributes in insertion order; lookups take the first match.
  using Attributes = std::vector<std::pair<std::string, ConfigAttribute>>;
  using Nodes = std::map<std::string, Attributes>;

  ConfigStore() = default;
  ~ConfigStore();
  ConfigStore(const ConfigStore&) = delete;
  ConfigStore& operator=(const ConfigStore&) = delete;

  // Appends the value object (not owned); it leaves the list when it is
  // destroyed.
  void register_value(BasicConfigValue* value);
  void unregister_value(BasicConfigValue* value);
  // Syncs every registered value in order; true when any of them wrote its
  // default.
  bool sync_values();

  // The first attribute the key names; found tells whether there is one.
  ConfigAttribute find(const std::string& key, bool& found) const;
  bool has(const std::string& key) const;
  // Replaces the text of the key's first attribute, or appends a new one
  // (creating the node when missing). A key without a node path or an
  // attribute name is refused and logged.
  void set(const std::string& key, const std::string& text);

  // The key's value converted to T, or the default when the key is missing;
  // a text that does not convert throws std::domain_error.
  template <class T>
  T get_value(const std::string& key, const T& default_value) const;
  // Replaces the text of the key's first attribute in place, or appends a
  // new one.
  template <class T>
  void set_value(const std::string& key, const T& value);

  // Replaces the nodes by those of the file (an XML file with attributes
  // on elements below its root). False when the file cannot be opened; a
  // malformed file keeps what was read before the fault, and its fault is
  // kept for the caller to name (load_error).
  bool load(const std::string& path);
  // Where and why the last file loaded is malformed ("line 4: ..."); empty
  // when it read to its end.
  const std::string& load_error() const { return load_error_; }
  // Writes the nodes as a windows-1251 XML file through a temporary file,
  // so a failed save leaves the previous file whole; the failure is logged
  // and gives false.
  bool save(const std::string& path) const;
  // The text save writes.
  std::string save_text() const;

  const Nodes& nodes() const noexcept { return nodes_; }
  void clear() { nodes_.clear(); }

 private:
  ConfigAttribute* find_(const std::string& key);
  const ConfigAttribute* find_(const std::string& key) const;

  std::vector<BasicConfigValue*> values_;
  Nodes nodes_;
  std::string load_error_;
};

// The application store (keys under "app" and "debug") and the user store
// (keys under "options"), created on first use.
ConfigStore& app_config();
ConfigStore& user_config();

// Splits a key at its last "@": the node path before the "/" in front of it,
// the attribute name after it. False when either is empty.
bool split_config_key(const std::string& key, std::string& node, std::string& attribute);

template <class T>
T ConfigStore::get_value(const std::string& key, const T& default_value) const {
  const ConfigAttribute* attribute = find_(key);
  if (!attribute) return default_value;
  if constexpr (std::is_same_v<T, std::string>) {
    return attribute->text();
  } else {
    return static_cast<T>(*attribute);
  }
}

template <class T>
void ConfigStore::set_value(const std::string& key, const T& value) {
  ConfigAttribute text;
  text = value;
  set(key, text.text());
}

}  // namespace talvo::kiln
