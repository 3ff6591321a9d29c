#include "framework/core/util/DeleteTree.h"

#include "platform/posix/dirs.h"
#include "platform/posix/file.h"
#include "platform/posix/folders.h"

namespace Kiln {

bool DeleteTree(const std::string& folder)
{
    if (folder.size() < 2)
        return false;
    std::string path = platform::resolve_path(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // Links inside are removed as links, never followed; a folder path that
    // is itself a link is refused.
    return platform::remove_tree(path.c_str());
}

} // namespace Kiln
