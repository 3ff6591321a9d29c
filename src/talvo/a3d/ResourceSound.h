#pragma once

// The sound resources by name, as the animation loader uses them. The
// application's sound resources install the finder; until they do, every
// look-up fails with a clear error.

#include <cstdint>
#include <functional>
#include <string>

namespace talvo::kiln {

class ResourceSound {
 public:
  // The id of the sound of a name, loading it when allowed; -1 when there
  // is none.
  using Finder = std::function<std::int32_t(const std::string& name, bool load)>;

  // Throws talvo::Exception when no finder is installed.
  static std::int32_t find(const std::string& name, bool load);
  // Installs a finder (empty: none) and returns the one before.
  static Finder set_finder(Finder finder);
};

}  // namespace talvo::kiln
