#pragma once
// Builds pak archives (the format is described in PakArchive.h).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/pak/PakArchive.h"

namespace Kiln {

class PakWriter {
public:
    explicit PakWriter(std::uint8_t key = kPakDefaultKey) : mKey(key) {}

    // Adds a file under its path inside the content tree ("/" and "\"
    // separate folders and are stored as "\"; "." components are dropped).
    // The same name added again replaces the earlier file. False (reason in
    // GetError, nothing added) for a name no lookup could find: empty, longer
    // than 255 bytes, with a drive, a NUL byte, an empty or ".." component or
    // one starting with ".."; for a name of a folder (ending in "." or "/");
    // for a name that differs from one already added only in case (the
    // archive's names ignore case; the message names every spelling added);
    // and for a second disk file under a name a different disk file already
    // has.
    bool AddFile(const std::string& name, std::string_view bytes, PakFileTime time = {});
    // Adds a disk file; its last-write time becomes the file time. A link is
    // followed to its file. What is no regular file (a pipe, a socket, a
    // device, a link to one or to nothing) and a file that cannot be read
    // are refused, never waited on.
    bool AddDiskFile(const std::string& name, const std::string& path);
    // Adds a disk file under its own name (the text after the last "/").
    bool AddDiskFileUnderItsName(const std::string& path);
    // Adds every file below the folder, named prefix + the path below it;
    // links are followed, but not back to a folder that holds them. A file
    // or folder whose disk name holds "\" is refused, and so is anything
    // AddDiskFile refuses; names in more than one case are refused once the
    // whole folder is walked, each with all its spellings.
    bool AddFolder(const std::string& folder, const std::string& prefix = {});

    // Writes the archive (through a temporary file that replaces the target
    // once complete). False, with the reason in GetError, on failure.
    bool Write(const std::string& path);
    // The archive's bytes.
    bool Build(std::string& out);

    std::size_t GetFileCount() const { return mFiles.size(); }
    const std::string& GetError() const { return mError; }

private:
    struct File {
        std::string mName;
        std::string mSource; // for messages: the name as given, or the disk path
        std::string mBytes;  // when mPath is empty
        std::string mPath;   // a disk file
        std::int64_t mSize = 0;
        PakFileTime mTime;
    };

    bool Fail(const std::string& text);
    // The name as it is stored ("\" separators, no "." components), or
    // false when no lookup could find it.
    bool StoredName(const std::string& name, std::string& stored);
    bool CheckDiskName(const std::string& name, const std::string& path);
    // AddFolder below the folders open (their real paths), which a link
    // must not lead back to.
    bool AddFolderBelow(const std::string& folder, const std::string& prefix, std::vector<std::filesystem::path>& open);
    // Whether the disk path (resolved) is a regular file or a link to one.
    bool CheckRegularFile(const std::string& resolved, const std::string& path);
    bool Add(File file);
    // Fails for a name added in another case (key, the source of the file
    // stored, that of the one refused); the walk of a folder goes on after
    // it, so that its message can name every spelling.
    bool Twin(const std::string& key, const std::string& first, const std::string& source);
    // "a, b and c differ only in case ..." for those twins (indices in mTwins).
    std::string TwinsMessage(const std::vector<std::size_t>& twins) const;
    // Calls sink(data, size) with the scrambled archive bytes in order.
    template <class Sink>
    bool Emit(Sink&& sink);

    std::uint8_t mKey;
    std::vector<File> mFiles;
    std::unordered_map<std::string, std::size_t> mIndex; // directory key to mFiles
    std::string mError;
    std::vector<std::vector<std::string>> mTwins;            // the sources of each name added in more than one case
    std::unordered_map<std::string, std::size_t> mTwinIndex; // directory key to mTwins
    std::vector<std::size_t> mWalkTwins;                     // those met by the folder walk under way
    bool mTwinFailure = false;                               // the last failure was a twin
};

} // namespace Kiln
