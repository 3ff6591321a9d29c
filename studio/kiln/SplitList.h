#pragma once

// ";"-separated lists of property values.

#include <string>
#include <vector>

namespace talvo::kiln {

// Replaces out by the pieces of the text between ";", each trimmed of white
// space; empty pieces count. After a ";" the characters up to code 32 are
// skipped, and the text after the last ";" counts only when something is
// left of it: "a; b;c" gives a, b, c; "a;" gives a; "a;;b" gives a, "", b;
// "" gives nothing.
void split_list(std::vector<std::string>& out, const std::string& text);

}  // namespace talvo::kiln
