#pragma once

// The texts of content lists: ";"-separated lists of names (action lists,
// condition lists, mark keys) and numbered names, whose kind is the name
// without its trailing number.

#include <string>
#include <vector>

#include "studio/kiln/SplitList.h"

namespace talvo::kiln_game {

// Removes a trailing run of decimal digits and one "_" right before it:
// "show_object_2" and "show_object12" become "show_object", "a__7" becomes
// "a_". A text without a trailing digit, or made only of digits, stays.
void strip_index_suffix(std::string& text);

}  // namespace talvo::kiln_game
