#pragma once

// Loads fonts by name for the controls that take a font name from the
// property files; owners derive from it to serve fonts of their own.

#include <memory>
#include <string>

namespace Kiln {
class Font;
}

namespace talvo::kiln {

class FontLoader {
 public:
  virtual ~FontLoader() = default;
  // Empty when there is no font of the name.
  virtual std::shared_ptr<Kiln::Font> load(const std::string& name) = 0;
};

}  // namespace talvo::kiln
