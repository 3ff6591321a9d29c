#pragma once
// Builds pak archives (the format is described in PakArchive.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/pak/PakArchive.h"

namespace Kiln {

class PakWriter {
public:
    explicit PakWriter(std::uint8_t key = kPakDefaultKey) : mKey(key) {}

    // Adds a file under its path inside the content tree ("/" is stored as
    // "\"). A name added again replaces the earlier file. False (reason in
    // GetError) for an empty name, one longer than 255 bytes, or one with a
    // leading, doubled or trailing separator or a ".." component.
    bool AddFile(const std::string& name, std::string_view bytes, PakFileTime time = {});
    // Adds a disk file; its last-write time becomes the file time.
    bool AddDiskFile(const std::string& name, const std::string& path);
    // Adds every file below the folder, named prefix + the path below it.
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
        std::string mBytes; // when mPath is empty
        std::string mPath;  // a disk file
        std::int64_t mSize = 0;
        PakFileTime mTime;
    };

    bool Fail(const std::string& text);
    bool CheckName(const std::string& name);
    bool Add(File file);
    // Calls sink(data, size) with the scrambled archive bytes in order.
    template <class Sink>
    bool Emit(Sink&& sink);

    std::uint8_t mKey;
    std::vector<File> mFiles;
    std::string mError;
};

} // namespace Kiln
