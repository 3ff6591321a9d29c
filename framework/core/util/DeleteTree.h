#pragma once

#include <string>

namespace Kiln {

// Deletes the folder with everything in it; never follows a symbolic link
// out of the tree. False for a name shorter than 2 characters, a folder that
// cannot be listed, or when anything could not be deleted.
bool DeleteTree(const std::string& folder);

} // namespace Kiln
