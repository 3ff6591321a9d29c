// File operations of the pak layer: archive entries from the mapped
// archives, everything else from the disk; the searches; and the
// forwarding functions that framework code reads content through.

#include "framework/pak/PakFileAccess.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "framework/pak/PakArchive.h"
#include "platform/posix/file.h"
#include "talvo/Folder.h"

// State of one search, which reports archive matches first and disk matches after them. mLastKey
// holds the archive position as a key, not an iterator, so each call looks its place up afresh.
// Once mDiskPhase is set the archives are not asked again. mNext is declared after mFinder and
// therefore destroyed before the finder it came from.
struct PakFindHandle {
    bool mDiskPhase = false;
    std::string mPattern;  // normalised
    std::string mLastKey;  // of the last archive match
    bool mMatched = false; // an archive match was reported (its key may be "")
    // Folder names already handled, since a folder shows up once for every entry below it but must
    // be reported once.
    std::set<std::string> mReportedDirectories;
    std::unique_ptr<talvo::FileFinder> mFinder;
    talvo::FileFinder::iterator mNext;
};

namespace {

// True for "r", "rb" and "rt" in either case. "r+" and the writing modes give false, which sends
// Open straight to the disk because archive entries can only be read.
bool IsReadMode(const char* mode)
{
    if (!mode)
        return false;
    std::string m(mode);
    for (char& c : m)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return m == "r" || m == "rb" || m == "rt";
}

// A string_view may hold a NUL that c_str() would treat as the end: "a.txt\0.png" would open
// "a.txt". Callers refuse such names before any lookup.
bool HoldsNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

std::FILE* OpenDiskFile(std::string_view name, const char* mode)
{
    if (!mode || HoldsNul(name))
        return nullptr;
    return std::fopen(platform::resolve_path(name).c_str(), mode);
}

// Bytes of the entry after the position; 0 when the position is at or past
// the end (an entry replaced by a later mount may have shrunk).
std::int32_t BytesLeft(const PakFile& file)
{
    // The comparison comes first so that the result is never negative; Read converts it to an
    // unsigned size.
    return file.mPosition < file.mEntry->mSize ? file.mEntry->mSize - file.mPosition : 0;
}

// Descrambles the byte at the position without moving it or checking it. Callers must have seen
// BytesLeft above 0 first.
std::uint8_t EntryByte(const PakFile& file)
{
    const PakArchive& archive = *file.mEntry->mArchive;
    return static_cast<std::uint8_t>(archive.View()[file.mEntry->mStart + file.mPosition] ^ archive.mKey);
}

// Undoes the XOR scrambling from in to out. The blocks shrink from 32 bytes to 8 to 1: 45 bytes
// take one block of 32, one word of 8 and five single bytes. All bytes of the wide key are equal,
// so the machine's byte order does not matter, and memcpy allows any alignment.
void CopyDescrambled(std::uint8_t* out, const std::uint8_t* in, std::size_t n, std::uint8_t key)
{
    // Eight bytes at a time; the key repeated in every byte of a word.
    const std::uint64_t wide = 0x0101010101010101ull * key;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        std::uint64_t words[4];
        std::memcpy(words, in + i, sizeof words);
        for (std::uint64_t& word : words)
            word ^= wide;
        std::memcpy(out + i, words, sizeof words);
    }
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, 8);
        word ^= wide;
        std::memcpy(out + i, &word, 8);
    }
    for (; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] ^ key);
}

// Turns Unix seconds into 100-nanosecond ticks since 1601, split into a low and a high half.
// Second 0 becomes 116444736000000000 ticks, low 0xD53E8000 and high 0x019DB1DE. Times at or
// before the start of 1601 become 0 instead of wrapping round.
PakFileTime FileTimeFromUnix(std::int64_t seconds)
{
    constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
    const std::int64_t since1601 = seconds + kSecondsFrom1601To1970;
    const std::uint64_t ticks = since1601 > 0 ? static_cast<std::uint64_t>(since1601) * 10000000u : 0;
    return PakFileTime{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
}

// Copies the current disk record into data and then steps on. Without a finder, or at its end, it
// returns false and leaves data alone, so calling it again after the end is harmless.
bool NextDiskMatch(PakFindHandle& handle, PakFindData& data)
{
    if (!handle.mFinder || !handle.mNext.valid())
        return false;
    const talvo::FileFinder::Record& record = *handle.mNext;
    data.dwFileAttributes = record.attributes;
    data.ftCreationTime = FileTimeFromUnix(record.time_create);
    data.ftLastAccessTime = FileTimeFromUnix(record.time_access);
    data.ftLastWriteTime = FileTimeFromUnix(record.time_write);
    // The size is split into 32-bit halves: 5 GiB (0x140000000) gives high 1 and low 0x40000000.
    data.nFileSizeHigh = static_cast<std::uint32_t>(record.size >> 32);
    data.nFileSizeLow = static_cast<std::uint32_t>(record.size);
    data.cFileName = record.name;
    // The step comes last because record refers to what the iterator points at now.
    ++handle.mNext;
    return true;
}

// Switches the handle to the disk for good, even when nothing matches, so that a later FindNext
// does not start the disk search again.
bool StartDiskSearch(PakFindHandle& handle, const std::string& pattern, PakFindData& data)
{
    handle.mDiskPhase = true;
    handle.mFinder = std::make_unique<talvo::FileFinder>(pattern, talvo::FileFinder::everything);
    handle.mNext = handle.mFinder->begin();
    return NextDiskMatch(handle, data);
}

} // namespace

// --- file operations -----------------------------------------------------------

PakFile* PakInterface::Open(std::string_view name, const char* mode)
{
    if (!mode || HoldsNul(name))
        return nullptr;
    // An archive entry hides a disk file of the same name, but only for reading. A name no archive
    // has falls through to the disk.
    if (IsReadMode(mode)) {
        if (PakEntry* entry = FindEntry(name))
            return new PakFile{entry, 0, nullptr};
    }
    // A null mEntry marks a disk file; the other operations choose their branch by it.
    std::FILE* file = OpenDiskFile(name, mode);
    return file ? new PakFile{nullptr, 0, file} : nullptr;
}

// Frees the handle in both cases but closes a stream only for disk files; an entry's bytes belong
// to its archive. Null is accepted.
int PakInterface::Close(PakFile* file)
{
    if (file && !file->mEntry && file->mFile)
        std::fclose(file->mFile);
    delete file;
    return 0;
}

int PakInterface::Seek(PakFile* file, std::int32_t offset, int origin)
{
    if (!file)
        return -1;
    if (!file->mEntry) {
        if (origin < 0 || origin > 2)
            return -1;
        return std::fseek(file->mFile, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    }
    // Worked out in 64 bits so that position plus offset cannot overflow before the clamp.
    std::int64_t position = file->mPosition;
    if (origin == 0)
        position = offset;
    else if (origin == 1)
        position += offset;
    else if (origin == 2)
        position = static_cast<std::int64_t>(file->mEntry->mSize) + offset;
    // Entries clamp where fseek would fail or go past the end: in an entry of 100 bytes, origin 2
    // with offset 5 lands on 100 and still returns 0.
    position = std::clamp<std::int64_t>(position, 0, file->mEntry->mSize);
    file->mPosition = static_cast<std::int32_t>(position);
    return 0;
}

std::int32_t PakInterface::Tell(PakFile* file)
{
    if (!file)
        return -1;
    if (!file->mEntry)
        return static_cast<std::int32_t>(std::ftell(file->mFile));
    return file->mPosition;
}

// Reads like fread, as far as the entry reaches. A partial last element is copied and passed over
// but not counted: with 10 bytes left, size 4 and count 3 copy 10 bytes, move the position by 10
// and return 2.
std::size_t PakInterface::Read(void* buffer, std::size_t size, std::size_t count, PakFile* file)
{
    if (!file || !buffer)
        return 0;
    if (!file->mEntry)
        return std::fread(buffer, size, count, file->mFile);
    if (size == 0 || count == 0)
        return 0;
    const auto left = static_cast<std::size_t>(BytesLeft(*file));
    // Dividing left by size avoids the product size * count, which could overflow, until it is
    // known to fit in what is left.
    const std::size_t n = count > left / size ? left : size * count;
    const PakArchive& archive = *file->mEntry->mArchive;
    CopyDescrambled(static_cast<std::uint8_t*>(buffer), archive.View() + file->mEntry->mStart + file->mPosition, n,
                    archive.mKey);
    file->mPosition += static_cast<std::int32_t>(n);
    return n / size;
}

// For entries, carriage returns are skipped, so "\r\n" reads as "\n", much like a text-mode
// stream. Read does not do this and delivers the raw bytes.
int PakInterface::GetChar(PakFile* file)
{
    if (!file)
        return -1;
    if (!file->mEntry)
        return std::fgetc(file->mFile);
    while (BytesLeft(*file) > 0) {
        const std::uint8_t c = EntryByte(*file);
        ++file->mPosition;
        if (c != 0x0D)
            return c;
    }
    return -1;
}

// Returns the next 16-bit unit, low byte first, without carriage returns: the bytes 41 00 0D 00 42
// 00 give 0x0041 and then 0x0042. 0xFFFF stands for the end, so a stored unit of that value looks
// the same to the caller.
std::uint16_t PakInterface::GetWideChar(PakFile* file)
{
    if (!file)
        return 0xFFFF;
    for (;;) {
        std::uint16_t unit = 0;
        if (file->mEntry) {
            if (BytesLeft(*file) < 2) {
                // max keeps the position from moving back when it is already past the end of an
                // entry that shrank.
                file->mPosition = std::max(file->mPosition, file->mEntry->mSize); // a lone last byte is dropped
                return 0xFFFF;
            }
            const std::uint8_t low = EntryByte(*file);
            ++file->mPosition;
            const std::uint8_t high = EntryByte(*file);
            ++file->mPosition;
            unit = static_cast<std::uint16_t>(low | (high << 8));
        } else {
            // Little-endian units whatever the process locale says.
            const int low = std::fgetc(file->mFile);
            // The second byte is read only if the first one was there; a lone last byte counts as
            // the end here too.
            const int high = low == EOF ? EOF : std::fgetc(file->mFile);
            if (high == EOF)
                return 0xFFFF;
            unit = static_cast<std::uint16_t>(low | (high << 8));
        }
        if (unit != 0x000D)
            return unit;
    }
}

// For an entry this only steps back one byte, and c is returned but not stored: the next read
// delivers the archive's own byte, whatever c was.
int PakInterface::UngetChar(int c, PakFile* file)
{
    if (!file)
        return -1;
    if (!file->mEntry)
        return std::ungetc(c, file->mFile);
    file->mPosition = std::clamp(file->mPosition - 1, 0, std::max(file->mEntry->mSize, 0));
    return c;
}

// Works like fgets: at most length - 1 characters, the newline kept, a NUL added, null when the
// end comes before any character. Carriage returns take no room: "AB\r\nCD" with length 4 gives
// "AB\n". With length 3 it gives "AB", and the next call skips the "\r" and returns "\n".
char* PakInterface::GetLine(char* buffer, int length, PakFile* file)
{
    if (!file || !buffer || length <= 0)
        return nullptr;
    if (!file->mEntry)
        return std::fgets(buffer, length, file->mFile);
    int i = 0;
    while (i < length - 1) {
        if (BytesLeft(*file) <= 0) {
            if (i == 0)
                return nullptr;
            break;
        }
        const std::uint8_t c = EntryByte(*file);
        ++file->mPosition;
        if (c == 0x0D)
            continue;
        buffer[i++] = static_cast<char>(c);
        if (c == 0x0A)
            break;
    }
    buffer[i] = 0;
    return buffer;
}

// An entry is at its end as soon as no byte is left, while feof turns true only after a read has
// run into the end. A loop over either kind must therefore still check what its reads return.
bool PakInterface::AtEnd(PakFile* file)
{
    if (!file)
        return true;
    if (!file->mEntry)
        return std::feof(file->mFile) != 0;
    return BytesLeft(*file) <= 0;
}

// --- existence -------------------------------------------------------------------

bool PakInterface::Exists(std::string_view name)
{
    if (HoldsNul(name))
        return false;
    return FindEntry(name) || platform::path_exists(platform::resolve_path(name).c_str());
}

bool PakInterface::IsInArchive(std::string_view name) { return !HoldsNul(name) && FindEntry(name); }

namespace {

// Cuts at the last dot, but only if it belongs to the file name: "maps/town.dat" becomes
// "maps/town", while "maps.v2/town" stays whole.
std::string_view WithoutExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    const std::size_t separator = name.find_last_of("/\\");
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return name;
    return name.substr(0, dot);
}

} // namespace

// Looks in the archives only, not on the disk. The extension of the name asked for is ignored too,
// so asking for one extension finds an entry with another or with none.
bool PakInterface::ExistsAnyExtension(std::string_view name)
{
    if (HoldsNul(name))
        return false;
    const std::string key = NormalizePakPath(WithoutExtension(name));
    // Every key that starts with the name is a candidate: "A-B.PNG" sorts
    // before "A.PNG".
    for (auto it = mDirectory.lower_bound(key); it != mDirectory.end() && it->first.starts_with(key); ++it) {
        // A prefix match alone is not enough; a longer name or a file in a folder of that name
        // also starts with the key.
        if (WithoutExtension(it->first) == key)
            return true;
    }
    return false;
}

// --- searches ---------------------------------------------------------------------

bool PakInterface::MatchNextEntry(PakFindHandle& handle, PakFindData& data)
{
    // Works on the part of the key from the first "*" on. For "DATA\IMG*.PNG" the prefix is
    // "DATA\IMG", the suffix pattern is "*.PNG", and the key "DATA\IMG01.PNG" leaves "01.PNG" to
    // match.
    const std::string& pattern = handle.mPattern;
    const std::size_t star = pattern.find('*');
    if (star == std::string::npos)
        return false; // only wildcard searches look into the archives
    const std::string_view prefix(pattern.data(), star);
    const std::string suffixPattern = "*" + pattern.substr(star + 1);

    Directory::iterator it;
    if (!handle.mMatched) {
        // Keys are sorted, so all those with the prefix lie in one run that starts here; the loop
        // can stop at the first key without it.
        it = mDirectory.lower_bound(std::string(prefix));
    } else {
        // Continues behind the last match. If that key has left the directory there is no place to
        // go on from, and the archive part of the search ends.
        it = mDirectory.find(handle.mLastKey);
        if (it == mDirectory.end())
            return false;
        ++it;
    }
    for (; it != mDirectory.end() && it->first.starts_with(prefix); ++it) {
        const std::string& key = it->first;
        std::string rest = key.substr(star);
        bool directory = false;
        const std::size_t separator = rest.find('\\');
        if (separator != std::string::npos) {
            // A separator in the rest means the entry lies in a subfolder, which is reported in
            // its place: for "DATA\*" the key "DATA\SUB\X.PNG" is cut to "SUB". Further keys below
            // "SUB" fail the insert and are passed over.
            rest.resize(separator);
            if (!handle.mReportedDirectories.insert(rest).second)
                continue;
            directory = true;
        }
        // Anchored at the end of the name, like the disk search.
        if (!talvo::wildcard_match(suffixPattern, rest))
            continue;

        const PakEntry& entry = it->second;
        // The reported name has no folder path but needs the part of it before the star: "IMG"
        // from the pattern plus "01.PNG" from the key.
        const std::size_t folderEnd = pattern.rfind('\\', star);
        const std::size_t namePrefixStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
        data.dwFileAttributes = directory ? kPakFileAttributeDirectory : 0;
        data.ftCreationTime = entry.mFileTime;
        data.ftLastAccessTime = entry.mFileTime;
        data.ftLastWriteTime = entry.mFileTime;
        data.nFileSizeHigh = 0;
        data.nFileSizeLow = static_cast<std::uint32_t>(entry.mSize);
        data.cFileName = pattern.substr(namePrefixStart, star - namePrefixStart) + rest;
        handle.mLastKey = key;
        handle.mMatched = true;
        return true;
    }
    return false;
}

// Returns a handle the caller must pass to CloseFind, or null when neither archives nor disk have
// a match; the unique_ptr then frees the handle. data may be null, in which case the match goes
// into a scratch record.
PakFindHandle* PakInterface::FindFirst(std::string_view pattern, PakFindData* data)
{
    if (HoldsNul(pattern))
        return nullptr;
    PakFindData scratch;
    PakFindData& out = data ? *data : scratch;
    auto handle = std::make_unique<PakFindHandle>();
    handle->mPattern = NormalizePakPath(pattern);
    if (MatchNextEntry(*handle, out) || StartDiskSearch(*handle, handle->mPattern, out))
        return handle.release();
    return nullptr;
}

bool PakInterface::FindNext(PakFindHandle* handle, PakFindData* data)
{
    if (!handle)
        return false;
    PakFindData scratch;
    PakFindData& out = data ? *data : scratch;
    if (handle->mDiskPhase)
        return NextDiskMatch(*handle, out);
    // When the archives run out, the same call goes on to the disk, so the caller sees one
    // unbroken list. Disk matches are not compared with those already reported from archives.
    return MatchNextEntry(*handle, out) || StartDiskSearch(*handle, handle->mPattern, out);
}

bool PakInterface::CloseFind(PakFindHandle* handle)
{
    delete handle;
    return true;
}

// --- forwarding ---------------------------------------------------------------------

namespace Kiln {

// Like the functions below, hands over to the shared PakInterface if there is one and otherwise
// works on the disk alone, with handles of the same form.
PakFile* OpenPakOrDiskFile(const std::string& name, const char* mode)
{
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->Open(name, mode);
    std::FILE* file = OpenDiskFile(name, mode);
    return file ? new PakFile{nullptr, 0, file} : nullptr;
}

int ClosePakOrDiskFile(PakFile* file)
{
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->Close(file);
    // An entry handle has no mFile, so without the interface it is only freed.
    if (file && file->mFile)
        std::fclose(file->mFile);
    delete file;
    return 0;
}

int SeekPakOrDisk(PakFile* file, std::int32_t offset, int origin)
{
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->Seek(file, offset, origin);
    // The checks on the stream and the origin stand in for those in PakInterface::Seek; a handle
    // without a stream gives -1.
    if (!file || !file->mFile || origin < 0 || origin > 2)
        return -1;
    return std::fseek(file->mFile, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
}

std::int32_t TellPakOrDisk(PakFile* file)
{
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->Tell(file);
    return file && file->mFile ? static_cast<std::int32_t>(std::ftell(file->mFile)) : -1;
}

std::size_t ReadPakOrDisk(void* buffer, std::size_t size, std::size_t count, PakFile* file)
{
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->Read(buffer, size, count, file);
    return file && file->mFile && buffer ? std::fread(buffer, size, count, file->mFile) : 0;
}

int ReadCharPakOrDisk(PakFile* file)
{
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->GetChar(file);
    // This path is plain fgetc and does not drop carriage returns itself.
    return file && file->mFile ? std::fgetc(file->mFile) : -1;
}

int UngetCharPakOrDisk(int c, PakFile* file)
{
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->UngetChar(c, file);
    return file && file->mFile ? std::ungetc(c, file->mFile) : -1;
}

bool AtEndPakOrDisk(PakFile* file)
{
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->AtEnd(file);
    return !file || !file->mFile || std::feof(file->mFile) != 0;
}

bool ExistsPakOrDisk(const std::string& name)
{
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->Exists(name);
    return !HoldsNul(name) && platform::path_exists(platform::resolve_path(name).c_str());
}

PakFindHandle* FindFirstPakOrDisk(const std::string& pattern, PakFindData& data)
{
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->FindFirst(pattern, &data);
    if (HoldsNul(pattern))
        return nullptr;
    auto handle = std::make_unique<PakFindHandle>();
    // Without the interface the pattern goes to the disk search as given, not normalised.
    handle->mPattern = pattern;
    return StartDiskSearch(*handle, pattern, data) ? handle.release() : nullptr;
}

bool FindNextPakOrDisk(PakFindHandle* handle, PakFindData& data)
{
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->FindNext(handle, &data);
    // A handle that never began a disk search has no finder, for which NextDiskMatch returns
    // false.
    return handle && NextDiskMatch(*handle, data);
}

bool CloseFindPakOrDisk(PakFindHandle* handle)
{
    delete handle;
    return true;
}

} // namespace Kiln
