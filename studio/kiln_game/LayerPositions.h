#pragma once

// The "layer_positions.xml" file of a scene or mini-game folder: named
// layers and items with their positions, shadow offsets and container
// items, as named parameter sets.

#include <map>
#include <string>

#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/XmlDocument.h"

namespace talvo::kiln_game {

class LayerPositions {
 public:
  // Replaces the entries with those of folder + "/layer_positions.xml"
  // (archives first, then the disk). With fold_shadows, each "<name>_shadow"
  // entry becomes the "shadow_offset" of the entry it shadows and is
  // dropped. False, with no entries, when the file does not load or has no
  // "root". A folder may go without the file; one that does not parse is
  // named once a run. A caller that needs the file says so by need.
  bool load(const std::string& folder, bool fold_shadows,
            kiln::xml::Need need = kiln::xml::Need::optional);
  // The entry of exactly that name (names are stored in lower case).
  bool get(const std::string& name, NamedProperties& out) const;

  const std::map<std::string, NamedProperties>& entries() const { return entries_; }

 private:
  std::map<std::string, NamedProperties> entries_;
};

}  // namespace talvo::kiln_game
