/*
 * Reads the children of an XML root into named parameter sets, held in a map by lower-cased
 * element name. load fills the map in one pass; on request a second pass folds shadow entries into
 * their base entries, which needs the whole map because a shadow may stand before its base in the
 * file. get hands out a copy of one set.
 */
#include "studio/kiln_game/LayerPositions.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "studio/kiln/Paths.h"
#include "studio/kiln/XmlDocument.h"

namespace talvo::kiln_game {
namespace {

constexpr std::string_view shadow_suffix = "_shadow";

// Changes only A to Z; other bytes stay as they are, whatever the locale.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Two whole numbers with anything but digits and signs between them ("10;
// 20", "10 20"), in the "C" locale; false when fewer are found.
bool parse_int_pair(const std::string& text, int& first, int& second) {
  const char* p = text.data();
  const char* const end = p + text.size();
  int* const targets[2] = {&first, &second};
  for (int* target : targets) {
    while (p < end && !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+'))
      ++p;
    // from_chars accepts a minus sign but no plus sign, so a plus is stepped over first.
    if (p < end && *p == '+') ++p;
    const auto [next, error] = std::from_chars(p, end, *target);
    // Running out of text, a sign without digits and a number too large for int all end here.
    // first may already be written when second fails.
    if (error != std::errc()) return false;
    p = next;
  }
  return true;
}

}  // namespace

bool LayerPositions::load(const std::string& folder, bool fold_shadows, kiln::xml::Need need) {
  entries_.clear();
  kiln::xml::Document document;
  if (!kiln::xml::load_needed(document, folder + "/layer_positions.xml", "layer positions file",
                              need))
    return false;
  const kiln::xml::NodePtr root = kiln::xml::select_node(document.nodes(), "root");
  if (!root) return false;

  for (const kiln::xml::NodePtr& child : root->children) {
    if (!child) continue;
    NamedProperties entry;
    entry.set_name(lower(child->name));
    for (const auto& [name, attribute] : child->attributes)
      entry.set_string(name, kiln::to_narrow_string(attribute.text()));
    for (const kiln::xml::NodePtr& inner : child->children) {
      if (!inner || inner->name != "container") continue;
      if (const kiln::xml::Attribute* items = inner->attribute("items"))
        entry.set_string("container_items", kiln::to_narrow_string(items->text()));
      // Only the first container counts, even when it has no items.
      break;
    }
    // The key is copied out because entry is moved from in the next statement. A later element of
    // the same lower-cased name replaces the earlier set whole.
    const std::string key = entry.name();
    entries_.insert_or_assign(key, std::move(entry));
  }

  if (fold_shadows) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      const std::string& name = it->first;
      const std::size_t at = name.rfind(shadow_suffix);
      // The suffix must end the name: in "lamp_shadow" it is found at 4, and 4 + 7 equals the
      // length 11, so the base is "lamp".
      if (at == std::string::npos || at + shadow_suffix.size() != name.size()) {
        ++it;
        continue;
      }
      auto base = entries_.find(name.substr(0, at));
      std::string shadow_position;
      if (base != entries_.end() && it->second.get_string("position", shadow_position)) {
        std::string base_position;
        int sx = 0, sy = 0, bx = 0, by = 0;
        if (base->second.get_string("position", base_position) &&
            parse_int_pair(shadow_position, sx, sy) && parse_int_pair(base_position, bx, by)) {
          // Shadow minus base: "110; 205" over "100; 200" gives "10; 5". The subtraction is done
          // in long long, since the difference of two ints can overflow int.
          base->second.set_string("shadow_offset",
                                  std::to_string(static_cast<long long>(sx) - bx) + "; " +
                                      std::to_string(static_cast<long long>(sy) - by));
        }
      }
      // The shadow goes even when it has no base or a position did not parse. name refers into the
      // erased entry and must not be used after this.
      it = entries_.erase(it);
    }
  }
  return true;
}

bool LayerPositions::get(const std::string& name, NamedProperties& out) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return false;
  out = it->second;
  return true;
}

}  // namespace talvo::kiln_game
