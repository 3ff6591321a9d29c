/*
 * Compares a file's last-write time with the stored one; the new time is stored before the
 * callback runs, so each detected change triggers one call.
 */
#include "framework/graphics/ResourceFileWatch.h"

#include "talvo/Folder.h"

namespace Kiln {

void ResourceFileWatch::SetPath(const std::string& path)
{
    mPath = path;
    if (!mPath.empty())
        mLastWriteTime = talvo::file_time(mPath.c_str());
}

void ResourceFileWatch::CheckChanged()
{
    if (mPath.empty())
        return;
    const std::uint64_t now = talvo::file_time(mPath.c_str());
    if (now == mLastWriteTime)
        return;
    mLastWriteTime = now;
    mCallback();
}

} // namespace Kiln
