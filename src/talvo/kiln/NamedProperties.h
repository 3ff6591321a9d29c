#pragma once

// The action packet: a kind name and an ordered map of named text
// parameters, one value per name. Action lists are read into packets, and
// every packet that runs reaches the listeners as a "custom_action".

#include <map>
#include <string>

namespace talvo::kiln_game {

class NamedProperties {
 public:
  using PropertyMap = std::map<std::string, std::string>;

  NamedProperties() = default;
  // An empty parameter map.
  explicit NamedProperties(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const PropertyMap& properties() const { return properties_; }

  // When the packet has the key: copies its text into value and returns
  // true; otherwise returns false and leaves value as it was.
  bool get_string(const std::string& key, std::string& value) const;
  // The same; the value is whether the text is exactly "true".
  bool get_bool(const std::string& key, bool& value) const;

  // Inserts the key or replaces its text.
  void set_string(const std::string& key, const std::string& value);
  // "true" or "false".
  void set_bool(const std::string& key, bool value);

  friend bool operator==(const NamedProperties&, const NamedProperties&) = default;

 private:
  std::string name_;
  PropertyMap properties_;
};

// Whether the text is exactly "true" (case-sensitive, no trimming).
void string_to_bool(const std::string& text, bool& value);

}  // namespace talvo::kiln_game
