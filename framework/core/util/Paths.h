#pragma once
// Path arithmetic, the application-data folder, disk lookups and the
// content lookup over the published pak interface; both '/' and '\'
// separate.

#include <string>

namespace Kiln {

// Applies a relative path to a folder ("." skipped, ".." removes the folder's
// last name); a path with a drive ("x:") comes back unchanged. The result
// uses "\" when either input does, else "/".
std::string ResolvePath(const std::string& relative, const std::string& folder);
inline std::string ResolveRelativePath(const std::string& relative, const std::string& folder)
{
    return ResolvePath(relative, folder);
}
std::string ResolveFromCurrentDirectory(const std::string& relative);
std::string CurrentDirectory();

std::string GetFileNamePart(const std::string& path, bool withoutExtension = false);
std::string GetFileDirPart(const std::string& path, bool withSeparator = false);
inline std::string FolderOfPath(const std::string& path, bool withSeparator = false)
{
    return GetFileDirPart(path, withSeparator);
}
std::string RemoveTrailingSlash(const std::string& path);
int MakeDirectories(const std::string& path);
void NormalizeResourcePath(std::string& path);

// The application-data folder (with a trailing separator), empty until set.
std::string GetAppDataFolder();
void SetAppDataFolder(const std::string& folder);

// Whether a disk file or folder matches the path (wildcards '*' and '?' in
// the last component); the pak archives are not consulted.
bool FileExistsOnDisk(const std::string& path);
// Whether a content file is there: in the archives of the published pak
// interface (or on the disk through it), else on the disk by
// FileExistsOnDisk.
bool ContentFileExists(const std::string& path);

} // namespace Kiln
