#pragma once
// Small helpers of the code that runs a scene's actions: skippable-block
// names of mini games, numbered text keys picked at random, joined name
// lists, int pairs of packets and the search of closed containers.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "studio/kiln/NamedProperties.h"

namespace talvo::kiln_game::logic {
class BaseSceneObject;
}

namespace talvo::kiln_game::kv_engine {

// "mini_game_" + name.
std::string mini_game_block_name(const std::string& name);

// P = base + "/@" + name + "_": one of the keys P1, P2, ... that exist in the
// skin (counting stops at the first missing one), drawn with the
// framework's random generator; P1 when none exists (its text is asked for
// once, so a missing key is reported).
std::string random_text_key(const std::string& base, const std::string& name);
// The same over the given key test and text request.
std::string random_text_key(const std::string& base, const std::string& name,
                            const std::function<bool(const std::string&)>& has_key,
                            const std::function<void(const std::string&)>& request_text);

// The ";"-separated names of a list parameter, each trimmed; empty items
// are left out.
std::vector<std::string> name_list(const std::string& text);

// The items with "; " between them; the empty text for none.
std::string join_list(const std::vector<std::string>& items);

// The first two integers of the parameter's text; false when the packet
// lacks the parameter or its text holds fewer than two.
bool get_int_pair(const NamedProperties& packet, const std::string& name, std::pair<int, int>& out);

// Whether a container that is not open holds the name among its items.
bool any_container_contains(const std::vector<std::shared_ptr<logic::BaseSceneObject>>& containers, const std::string& name);

} // namespace talvo::kiln_game::kv_engine
