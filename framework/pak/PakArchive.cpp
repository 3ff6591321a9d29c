// Pak archives: the shared interface, name normalisation and mounting.

#include "framework/pak/PakArchive.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/posix/error.h"
#include "platform/posix/file.h"
#include "platform/posix/folders.h"
#include "talvo/Log.h"

namespace {

constinit std::atomic<PakInterface*> gSharedPakInterface{nullptr};

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Compares without regard to ASCII case; "/" and "\" are equal.
bool SamePathPrefix(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (IsSeparator(a[i]) && IsSeparator(b[i]))
            continue;
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    }
    return true;
}

// The part of a name below the current folder, when the name starts with
// it; otherwise the whole name.
std::string_view StripCurrentFolder(std::string_view name)
{
    const bool drive = name.size() >= 2 && name[1] == ':';
    // A leading "\" is a rooted name without a drive and stays as it is.
    const bool absolute = !name.empty() && name[0] == '/';
    if (!drive && !absolute)
        return name;
    std::string folder = platform::current_folder();
    if (folder.empty())
        return name;
    if (!IsSeparator(folder.back()))
        folder += '\\';
    if (name.size() >= folder.size() && SamePathPrefix(name.substr(0, folder.size()), folder))
        return name.substr(folder.size());
    return name;
}

// Reads the scrambled archive bytes in order, never past the mapping.
class ArchiveReader {
public:
    ArchiveReader(const std::uint8_t* view, std::size_t size, std::uint8_t key) : mView(view), mSize(size), mKey(key) {}

    std::size_t Position() const { return mPos; }
    std::size_t Left() const { return mSize - mPos; }

    bool Byte(std::uint8_t& out)
    {
        if (Left() < 1)
            return false;
        out = static_cast<std::uint8_t>(mView[mPos++] ^ mKey);
        return true;
    }
    bool Uint32(std::uint32_t& out)
    {
        if (Left() < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i)
            out |= static_cast<std::uint32_t>(mView[mPos + i] ^ mKey) << (8 * i);
        mPos += 4;
        return true;
    }
    bool Text(std::size_t length, std::string& out)
    {
        if (Left() < length)
            return false;
        out.resize(length);
        for (std::size_t i = 0; i < length; ++i)
            out[i] = static_cast<char>(mView[mPos + i] ^ mKey);
        mPos += length;
        return true;
    }

private:
    const std::uint8_t* mView;
    std::size_t mSize;
    std::uint8_t mKey;
    std::size_t mPos = 0;
};

struct DirectoryRecord {
    std::string mName;
    std::int32_t mSize = 0;
    PakFileTime mFileTime;
    std::int64_t mOffset = 0; // from the start of the data area
};

void LogMountError(const std::string& path, const std::string& reason)
{
    talvo::log_error.write("Pak archive '") << path << "' rejected: " << reason << '\n';
}

// A name an archive holds in more than one record (in any case).
struct TwinName {
    std::string mFirst;                  // as the first record stores it
    std::vector<std::string> mSpellings; // other cases of later records, the first few
    bool mMoreSpellings = false;         // and others beyond those
    std::size_t mRecords = 1;
};

// Names at most in the line about an archive's twins, and other cases of
// each; the rest are counted or only mentioned.
constexpr std::size_t kTwinNamesShown = 5;
constexpr std::size_t kTwinSpellingsShown = 3;

// The names of the directory held by more than one record, in the order of
// their first records.
std::vector<TwinName> FindTwins(const std::vector<DirectoryRecord>& records)
{
    std::unordered_map<std::string, std::size_t> first;  // key to record index
    std::unordered_map<std::size_t, std::size_t> twinOf; // first record to twins index
    std::vector<TwinName> twins;
    first.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto [slot, fresh] = first.try_emplace(PakStoredNameKey(records[i].mName), i);
        if (fresh)
            continue;
        const auto [twin, newTwin] = twinOf.try_emplace(slot->second, twins.size());
        if (newTwin) {
            twins.emplace_back();
            twins.back().mFirst = records[slot->second].mName;
        }
        TwinName& name = twins[twin->second];
        ++name.mRecords;
        const std::string& spelling = records[i].mName;
        if (spelling == name.mFirst ||
            std::find(name.mSpellings.begin(), name.mSpellings.end(), spelling) != name.mSpellings.end())
            continue;
        if (name.mSpellings.size() < kTwinSpellingsShown)
            name.mSpellings.push_back(spelling);
        else
            name.mMoreSpellings = true;
    }
    return twins;
}

// One line names the twins (the first few) and says which record is read.
void LogTwins(const std::string& path, const std::vector<TwinName>& twins)
{
    if (twins.empty())
        return;
    talvo::LogEntry e = talvo::log_warning.open_entry();
    if (!e.stream)
        return;
    *e.stream << "Pak archive '" << path << "' holds " << twins.size() << (twins.size() == 1 ? " name" : " names")
              << " in more than one record (names differ in case alone or not at all); the last record of each is read: ";
    for (std::size_t i = 0; i < twins.size() && i < kTwinNamesShown; ++i) {
        const TwinName& twin = twins[i];
        *e.stream << (i ? ", \"" : "\"") << twin.mFirst << "\" ";
        if (twin.mRecords == 2)
            *e.stream << "twice";
        else
            *e.stream << twin.mRecords << " times";
        for (std::size_t k = 0; k < twin.mSpellings.size(); ++k)
            *e.stream << (k ? ", \"" : " (also as \"") << twin.mSpellings[k] << '"';
        if (twin.mMoreSpellings)
            *e.stream << " and in other cases";
        if (!twin.mSpellings.empty())
            *e.stream << ')';
    }
    if (twins.size() > kTwinNamesShown)
        *e.stream << ", and " << twins.size() - kTwinNamesShown << " more";
    *e.stream << '\n';
}

// Reads and checks the whole directory. The data offset is the position
// just after the end byte.
bool ReadDirectory(ArchiveReader& reader, std::vector<DirectoryRecord>& records, std::string& reason)
{
    std::uint32_t magic = 0;
    std::uint32_t version = 0;
    if (!reader.Uint32(magic) || magic != kPakMagic) {
        reason = "not a pak archive";
        return false;
    }
    if (!reader.Uint32(version)) {
        reason = "the header is cut off";
        return false;
    }
    if (version != kPakVersion) {
        reason = "unsupported version " + std::to_string(version);
        return false;
    }
    std::int64_t running = 0;
    for (;;) {
        std::uint8_t flags = 0;
        if (!reader.Byte(flags)) {
            reason = "the directory has no end";
            return false;
        }
        if (flags & 0x80)
            break;
        DirectoryRecord record;
        std::uint8_t length = 0;
        std::uint32_t size = 0;
        if (!reader.Byte(length) || !reader.Text(length, record.mName) || !reader.Uint32(size) ||
            !reader.Uint32(record.mFileTime.dwLowDateTime) || !reader.Uint32(record.mFileTime.dwHighDateTime)) {
            reason = "directory record " + std::to_string(records.size()) + " is cut off";
            return false;
        }
        record.mSize = static_cast<std::int32_t>(size);
        if (record.mSize < 0) {
            reason = "'" + record.mName + "' has a negative size";
            return false;
        }
        record.mOffset = running;
        running += record.mSize;
        records.push_back(std::move(record));
    }
    const std::int64_t dataSize = static_cast<std::int64_t>(reader.Left());
    if (running > dataSize) {
        for (const DirectoryRecord& record : records) {
            if (record.mOffset + record.mSize > dataSize) {
                reason = "the data of '" + record.mName + "' lies beyond the end of the file";
                break;
            }
        }
        return false;
    }
    return true;
}

} // namespace

// Created before the program's main body runs, so it is the shared one.
PakInterface* StartupPakInterface = new PakInterface;

namespace Kiln {

PakInterface* SharedPakInterfacePtr() { return gSharedPakInterface.load(std::memory_order_acquire); }

PakInterface* SetSharedPakInterface(PakInterface* pak)
{
    return gSharedPakInterface.exchange(pak, std::memory_order_acq_rel);
}

} // namespace Kiln

PakInterface::PakInterface()
{
    PakInterface* none = nullptr;
    gSharedPakInterface.compare_exchange_strong(none, this, std::memory_order_acq_rel);
}

PakInterface::~PakInterface()
{
    // A deleted interface must never be handed out again.
    PakInterface* self = this;
    gSharedPakInterface.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    if (StartupPakInterface == this)
        StartupPakInterface = nullptr;
}

std::string NormalizePakPath(std::string_view name)
{
    const std::string_view rest = StripCurrentFolder(name);
    std::string out;
    out.reserve(rest.size());
    bool afterSeparator = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (IsSeparator(c)) {
            if (!afterSeparator)
                out += '\\';
            afterSeparator = true;
        } else if (c == '.' && afterSeparator && i + 1 < rest.size() && rest[i + 1] == '.') {
            ++i;
            // Back to the start of the previous component, but never before
            // a leading separator.
            std::size_t keep = 0;
            if (out.size() >= 2) {
                const std::size_t previous = out.rfind('\\', out.size() - 2);
                if (previous != std::string::npos)
                    keep = previous + 1;
            }
            if (keep == 0 && !out.empty() && out[0] == '\\')
                keep = 1;
            out.resize(keep);
        } else {
            out += UpperAscii(c);
            afterSeparator = false;
        }
    }
    return out;
}

std::string PakStoredNameKey(std::string_view stored)
{
    std::string key(stored);
    for (char& c : key)
        c = UpperAscii(c);
    return key;
}

void NormalizePakPath(const char* name, char* out)
{
    const std::string key = NormalizePakPath(std::string_view(name ? name : ""));
    const std::size_t length = std::min(key.size(), kPakMaxKeyLength);
    std::memcpy(out, key.data(), length);
    out[length] = 0;
}

bool PakInterface::MountArchive(const std::string& path)
{
    std::string damage;
    return MountArchive(path, damage);
}

bool PakInterface::MountArchive(const std::string& path, std::string& damage)
{
    damage.clear();
    const auto reject = [&](std::string reason) {
        LogMountError(path, reason);
        damage = std::move(reason);
        return false;
    };
    PakArchive archive;
    archive.mKey = mArchiveKey;
    if (!archive.mMapping.open(platform::resolve_path(path).c_str())) {
        // A missing archive is no error.
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return false;
        case ENODATA:
            return reject("the file is empty");
        case EISDIR:
            return reject("a folder, not a file");
        case EINVAL:
            return reject("not a regular file");
        default:
            return reject(platform::error_text(static_cast<std::uint32_t>(errno)));
        }
    }
    if (archive.mMapping.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return reject("larger than 2 GB");

    ArchiveReader reader(archive.View(), archive.mMapping.size(), archive.mKey);
    std::vector<DirectoryRecord> records;
    std::string reason;
    if (!ReadDirectory(reader, records, reason))
        return reject(reason); // the mapping goes with the local archive
    const auto dataStart = static_cast<std::int32_t>(reader.Position());

    LogTwins(path, FindTwins(records));
    PakArchive& mounted = mArchives.emplace_back(std::move(archive));

    // The archive itself, under its bare file name: the whole file.
    std::string bare = path.substr(path.find_last_of('/') + 1); // npos + 1 is 0
    bare = bare.substr(bare.find_last_of('\\') + 1);
    mDirectory[PakStoredNameKey(bare)] = PakEntry{&mounted, bare, PakFileTime{}, 0, mounted.Size()};

    for (DirectoryRecord& record : records) {
        // The key before the name moves into the entry.
        std::string key = PakStoredNameKey(record.mName);
        mDirectory[std::move(key)] = PakEntry{&mounted, std::move(record.mName), record.mFileTime,
                                              static_cast<std::int32_t>(dataStart + record.mOffset), record.mSize};
    }
    return true;
}

PakEntry* PakInterface::FindEntry(std::string_view name)
{
    const std::string key = NormalizePakPath(name);
    if (key.size() > kPakMaxKeyLength)
        return nullptr;
    const auto it = mDirectory.find(key);
    return it == mDirectory.end() ? nullptr : &it->second;
}
