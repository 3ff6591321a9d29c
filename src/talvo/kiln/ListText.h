#pragma once

// The texts of content lists: ";"-separated lists of names (action lists,
// condition lists, mark keys) and numbered names, whose kind is the name
// without its trailing number.

#include <string>
#include <vector>

namespace talvo::kiln {

// Replaces items by the items of the ";"-separated text. After every
// separator the characters with a code of 32 or less are skipped and every
// item is trimmed; an item between two separators is kept even when empty,
// and the text after the last separator gives an item only when something
// is left of it. The empty text gives no items: "a;;b" gives "a", "", "b";
// "a; b; " gives "a", "b".
void split_list(std::vector<std::string>& items, const std::string& text);

}  // namespace talvo::kiln

namespace talvo::kiln_game {

// Removes a trailing run of decimal digits and one "_" right before it:
// "show_object_2" and "show_object12" become "show_object", "a__7" becomes
// "a_". A text without a trailing digit, or made only of digits, stays.
void strip_index_suffix(std::string& text);

}  // namespace talvo::kiln_game
