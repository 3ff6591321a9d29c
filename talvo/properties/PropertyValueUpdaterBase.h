#pragma once
// Receives the value text of a property and applies it to a live object.

#include <memory>
#include <string>

namespace talvo::properties {

class PropertyValueUpdaterBase {
 public:
  virtual ~PropertyValueUpdaterBase() = default;
  // The property's current value as text.
  virtual void update(const std::string& value) = 0;
};

using PropertyValueUpdaterPtr = std::shared_ptr<PropertyValueUpdaterBase>;

}  // namespace talvo::properties
