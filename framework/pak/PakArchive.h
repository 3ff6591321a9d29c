#pragma once
// Pak archives: the read-only layer through which all content is read.
// Archives are mapped into memory when mounted and their directories merged
// into one directory keyed by normalised, upper-case names; the archive
// mounted last that holds a name provides it. Names in no archive are read
// from the disk.
//
// Archive format (little-endian; every byte of the file, header included,
// is stored exclusive-or'ed with the archive key):
//   uint32 magic 0xBAC04AC0, uint32 version 0,
//   directory records { uint8 flags (bit 7 clear), uint8 name length N,
//     N name bytes, int32 size, uint32 file time low, uint32 file time high },
//   one end byte with bit 7 set,
//   the data of all records back to back, in directory order.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/posix/mapping.h"

inline constexpr std::uint32_t kPakMagic = 0xBAC04AC0;
inline constexpr std::uint32_t kPakVersion = 0;
// The archive key used unless another is set (PakInterface::SetArchiveKey).
inline constexpr std::uint8_t kPakDefaultKey = 0xF7;
// Longest key a lookup can produce (stored names are at most 255 bytes).
inline constexpr std::size_t kPakMaxKeyLength = 255;

// A Windows file time: 100-nanosecond steps since 1601, low word first.
struct PakFileTime {
    std::uint32_t dwLowDateTime = 0;
    std::uint32_t dwHighDateTime = 0;
};

// One mounted archive: its read-only mapping and the key its bytes are
// scrambled with.
struct PakArchive {
    platform::read_only_mapping mMapping;
    std::uint8_t mKey = kPakDefaultKey;

    const std::uint8_t* View() const { return mMapping.data(); }
    std::int32_t Size() const { return static_cast<std::int32_t>(mMapping.size()); }
};

// One directory entry. Start and size always lie inside the archive's
// mapping (checked when the archive is mounted).
struct PakEntry {
    PakArchive* mArchive = nullptr;
    std::string mName; // as stored in the archive
    PakFileTime mFileTime;
    std::int32_t mStart = 0;
    std::int32_t mSize = 0;
};

// An open file: an archive entry (mEntry set) or a disk file (mFile set).
struct PakFile {
    PakEntry* mEntry = nullptr;
    std::int32_t mPosition = 0;
    std::FILE* mFile = nullptr;
};
using PakFileHandle = PakFile;

inline constexpr std::uint32_t kPakFileAttributeDirectory = 0x10;

// What a search reports of one file or folder.
struct PakFindData {
    std::uint32_t dwFileAttributes = 0;
    PakFileTime ftCreationTime;
    PakFileTime ftLastAccessTime;
    PakFileTime ftLastWriteTime;
    std::uint32_t nFileSizeHigh = 0;
    std::uint32_t nFileSizeLow = 0;
    std::string cFileName;
};

// The state of one search (archives first, then the disk).
struct PakFindHandle;

// The file operations of the layer, modelled on the C library's stdio and
// the Win32 find calls.
class PakInterfaceBase {
public:
    virtual ~PakInterfaceBase() = default;
    // Reserved slot; nothing uses it.
    virtual int Unused(const void*, const void*) { return 0; }
    // Names are taken whole: one that holds a NUL byte names nothing (it is
    // neither looked up nor opened by the part before the NUL).
    // Null when the file is in no archive (read modes) and cannot be opened
    // from the disk.
    virtual PakFile* Open(std::string_view name, const char* mode) = 0;
    // Frees the handle; 0.
    virtual int Close(PakFile* file) = 0;
    // origin 0 start, 1 current, 2 end.
    virtual int Seek(PakFile* file, std::int32_t offset, int origin) = 0;
    virtual std::int32_t Tell(PakFile* file) = 0;
    // Whole elements read.
    virtual std::size_t Read(void* buffer, std::size_t size, std::size_t count, PakFile* file) = 0;
    // The next byte (0 to 255), -1 at the end; archive entries skip
    // carriage returns.
    virtual int GetChar(PakFile* file) = 0;
    // The next little-endian 16-bit unit, 0xFFFF at the end; archive
    // entries skip 0x000D.
    virtual std::uint16_t GetWideChar(PakFile* file) = 0;
    virtual int UngetChar(int c, PakFile* file) = 0;
    // Reads nothing; returns the buffer.
    virtual wchar_t* GetWideLine(wchar_t* buffer, int, PakFile*) { return buffer; }
    // One line with its line feed (no carriage returns from archives);
    // null when nothing was left.
    virtual char* GetLine(char* buffer, int length, PakFile* file) = 0;
    virtual bool AtEnd(PakFile* file) = 0;
    // In an archive or on the disk.
    virtual bool Exists(std::string_view name) = 0;
    // In an archive; the disk is not asked.
    virtual bool IsInArchive(std::string_view name) = 0;
    // Whether an archive holds the name with any extension (or none).
    virtual bool ExistsAnyExtension(std::string_view name) = 0;
    // Null when neither the archives nor the disk have a match.
    virtual PakFindHandle* FindFirst(std::string_view pattern, PakFindData* data) = 0;
    virtual bool FindNext(PakFindHandle* handle, PakFindData* data) = 0;
    // Frees the handle; true.
    virtual bool CloseFind(PakFindHandle* handle) = 0;
};

class PakInterface : public PakInterfaceBase {
public:
    using Directory = std::map<std::string, PakEntry>;

    // Becomes the shared interface when none is published yet.
    PakInterface();
    // Unmaps every archive; stops being the shared interface.
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Mounts one archive file: its entries replace those of the same names.
    // False when the file is missing or not a valid archive; a damaged
    // archive is logged, unmapped, and changes nothing. Names the archive
    // holds in more than one record (the last of which is read) are named
    // in one warning of the log.
    bool MountArchive(const std::string& path);
    // The same; when the file is there but cannot be mounted, damage says
    // why (it stays empty for a missing file and a mounted one).
    bool MountArchive(const std::string& path, std::string& damage);

    // The key that later mounts descramble with.
    void SetArchiveKey(std::uint8_t key) { mArchiveKey = key; }
    std::uint8_t GetArchiveKey() const { return mArchiveKey; }

    const Directory& GetDirectory() const { return mDirectory; }
    std::size_t GetArchiveCount() const { return mArchives.size(); }

    PakFile* Open(std::string_view name, const char* mode) override;
    int Close(PakFile* file) override;
    int Seek(PakFile* file, std::int32_t offset, int origin) override;
    std::int32_t Tell(PakFile* file) override;
    std::size_t Read(void* buffer, std::size_t size, std::size_t count, PakFile* file) override;
    int GetChar(PakFile* file) override;
    std::uint16_t GetWideChar(PakFile* file) override;
    int UngetChar(int c, PakFile* file) override;
    char* GetLine(char* buffer, int length, PakFile* file) override;
    bool AtEnd(PakFile* file) override;
    bool Exists(std::string_view name) override;
    bool IsInArchive(std::string_view name) override;
    bool ExistsAnyExtension(std::string_view name) override;
    PakFindHandle* FindFirst(std::string_view pattern, PakFindData* data) override;
    bool FindNext(PakFindHandle* handle, PakFindData* data) override;
    bool CloseFind(PakFindHandle* handle) override;

private:
    PakEntry* FindEntry(std::string_view name);
    bool MatchNextEntry(PakFindHandle& handle, PakFindData& data);

    std::list<PakArchive> mArchives; // mount order; entries point into it
    Directory mDirectory;
    std::uint8_t mArchiveKey = kPakDefaultKey;
};

// The directory key of a file name: separators become one "\", ".."
// removes the previous component, letters are upper-cased (ASCII), and a
// leading current folder is dropped. Not limited in length: a key longer
// than kPakMaxKeyLength names nothing in an archive.
std::string NormalizePakPath(std::string_view name);
// The same into a 256-byte buffer (cut at kPakMaxKeyLength characters).
void NormalizePakPath(const char* name, char* out);
// The directory key of a name as stored in an archive: ASCII letters
// upper-cased, nothing else changed. A stored name is found by lookups only
// when this equals NormalizePakPath of it.
std::string PakStoredNameKey(std::string_view stored);

// The interface created during static initialisation; the start-up code
// mounts the archives on it and the application deletes it.
extern PakInterface* StartupPakInterface;

namespace Kiln {

// The process-wide pak interface, or null while none is published.
PakInterface* SharedPakInterfacePtr();
// Publishes another interface (null: none); returns the one published
// before.
PakInterface* SetSharedPakInterface(PakInterface* pak);

// Searches through the shared interface, or the disk alone without one.
// FindFirstPakOrDisk gives null when nothing matches.
PakFindHandle* FindFirstPakOrDisk(const std::string& pattern, PakFindData& data);
bool FindNextPakOrDisk(PakFindHandle* handle, PakFindData& data);
bool CloseFindPakOrDisk(PakFindHandle* handle);

} // namespace Kiln
