#include "talvo/kiln/NamedProperties.h"

namespace talvo::kiln_game {

bool NamedProperties::get_string(const std::string& key, std::string& value) const {
  const auto found = properties_.find(key);
  if (found == properties_.end()) return false;
  value = found->second;
  return true;
}

bool NamedProperties::get_bool(const std::string& key, bool& value) const {
  const auto found = properties_.find(key);
  if (found == properties_.end()) return false;
  string_to_bool(found->second, value);
  return true;
}

void NamedProperties::set_string(const std::string& key, const std::string& value) {
  properties_[key] = value;
}

void NamedProperties::set_bool(const std::string& key, bool value) {
  properties_[key] = value ? "true" : "false";
}

void string_to_bool(const std::string& text, bool& value) { value = text == "true"; }

}  // namespace talvo::kiln_game
