#pragma once

// The "layer_positions.xml" file of a scene or mini-game folder: named
// layers and items with their positions, shadow offsets and container
// items, as named parameter sets.

#include <map>
#include <string>

#include "studio/kiln/NamedProperties.h"

namespace talvo::kiln_game {

class LayerPositions {
 public:
  // Replaces the entries with those of folder + "/layer_positions.xml"
  // (archives first, then the disk). With fold_shadows, each "<name>_shadow"
  // entry becomes the "shadow_offset" of the entry it shadows and is
  // dropped. False, with no entries, when the file does not load or has no
  // "root".
  bool load(const std::string& folder, bool fold_shadows);
  // The entry of exactly that name (names are stored in lower case).
  bool get(const std::string& name, NamedProperties& out) const;

  const std::map<std::string, NamedProperties>& entries() const { return entries_; }

 private:
  std::map<std::string, NamedProperties> entries_;
};

}  // namespace talvo::kiln_game
