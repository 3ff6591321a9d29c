#pragma once

// A named set of text parameters: the kind name and its parameters by
// name. The action packets of the property layer carry the same data (and
// add their stream form).

#include <map>
#include <string>

namespace talvo::kiln_game {

struct NamedProperties {
  std::string name;
  std::map<std::string, std::string> parameters;

  // The parameter's text, or null when absent.
  const std::string* get(const std::string& parameter) const {
    auto it = parameters.find(parameter);
    return it == parameters.end() ? nullptr : &it->second;
  }
  void set(const std::string& parameter, std::string value) {
    parameters[parameter] = std::move(value);
  }

  friend bool operator==(const NamedProperties&, const NamedProperties&) = default;
};

}  // namespace talvo::kiln_game
