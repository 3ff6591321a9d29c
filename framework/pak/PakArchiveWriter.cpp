/*
 * Builds a pak archive in memory or on the disk from files added singly or by folder. Adding
 * records a file's checked name, size and time, with the bytes of an in-memory file but just the
 * path of a disk file, whose data is read when the archive is emitted. Emit then passes the
 * scrambled directory and the data, in the same order, to a sink, which Build points at a string
 * and Write at a temporary file. Failures go through Fail or Twin, which leave the message in
 * mError.
 */
#include "framework/pak/PakArchiveWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/posix/dirs.h"
#include "platform/posix/error.h"
#include "platform/posix/file.h"
#include "talvo/Folder.h"

namespace Kiln {

namespace {

// Mounting keeps offsets and sizes in signed 32 bits and rejects a larger file, so the same limit
// holds here for one file and for the whole archive.
constexpr std::int64_t kMaxArchiveSize = std::numeric_limits<std::int32_t>::max();
// Names in more than one case a message names with all their spellings.
constexpr std::size_t kTwinNamesShown = 5;

// A name for a message: a NUL byte shows as "\0".
std::string Shown(std::string_view name)
{
    std::string out;
    for (char c : name)
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out;
}

// Equal paths once "." components and doubled separators are gone.
bool SamePath(const std::string& a, const std::string& b)
{
    return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

// Appends values to a string in the archive's byte form. ArchiveReader undoes it with the same
// key, since a second exclusive-or restores the byte.
class Scrambler {
public:
    explicit Scrambler(std::uint8_t key) : mKey(key) {}
    void Byte(std::string& out, std::uint8_t value) const { out += static_cast<char>(value ^ mKey); }
    void Uint32(std::string& out, std::uint32_t value) const
    {
        // Low byte first, whatever the machine's byte order: 0x00000102 goes out as 02, 01, 00, 00
        // before the key is applied.
        for (int i = 0; i < 4; ++i)
            Byte(out, static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void Bytes(std::string& out, std::string_view bytes) const
    {
        for (char c : bytes)
            Byte(out, static_cast<std::uint8_t>(c));
    }

private:
    std::uint8_t mKey;
};

// Files are read without waiting on a pipe or device that stands in for one.
constexpr platform::file_open_options kReadRegular{.read = true, .lock_for_writing = false, .regular_only = true};

// What a disk entry that is no file or folder is, for a message.
std::string KindOf(std::filesystem::file_type type)
{
    switch (type) {
    case std::filesystem::file_type::fifo:
        return "a named pipe";
    case std::filesystem::file_type::socket:
        return "a socket";
    case std::filesystem::file_type::block:
        return "a block device";
    case std::filesystem::file_type::character:
        return "a character device";
    case std::filesystem::file_type::directory:
        return "a folder";
    default:
        return "no regular file";
    }
}

// The message of a file that cannot be opened for reading, with the text of
// the error (errno by default).
std::string CannotRead(const std::string& path, std::uint32_t code = platform::last_error())
{
    const std::string why = platform::error_text(code);
    return "cannot read " + path + (why.empty() ? std::string() : ": " + why);
}

// The message of a file that kReadRegular did not open: what it was found
// to be when that was no regular file (it may have become a pipe since it
// was checked), else why it could not be read.
std::string CannotOpen(const std::string& path, const std::string& shown)
{
    // Saved first, since the status call below may overwrite errno.
    const std::uint32_t code = platform::last_error();
    if (code == EINVAL) {
        std::error_code error;
        const std::filesystem::file_status found = std::filesystem::status(path, error);
        if (!error && std::filesystem::exists(found) && !std::filesystem::is_regular_file(found))
            return "cannot store " + shown + ": it is " + KindOf(found.type()) + ", not a file or a folder";
        return "cannot store " + shown + ": it was no regular file when it was opened";
    }
    return CannotRead(shown, code);
}

} // namespace

// Stores the message and returns false, so a caller can return the call itself. Clearing
// mTwinFailure marks the failure as final: a folder walk goes on only after one reported by Twin.
bool PakWriter::Fail(const std::string& text)
{
    mError = text;
    mTwinFailure = false;
    return false;
}

// Reports two names that share a directory key but differ in case. Each key has one list in
// mTwins, started with the first file's source; mTwinIndex finds it again when a third spelling
// turns up.
bool PakWriter::Twin(const std::string& key, const std::string& first, const std::string& source)
{
    const auto [slot, fresh] = mTwinIndex.try_emplace(key, mTwins.size());
    if (fresh)
        mTwins.push_back({first});
    std::vector<std::string>& spellings = mTwins[slot->second];
    if (std::find(spellings.begin(), spellings.end(), source) == spellings.end())
        spellings.push_back(source);
    if (std::find(mWalkTwins.begin(), mWalkTwins.end(), slot->second) == mWalkTwins.end())
        mWalkTwins.push_back(slot->second);
    // Fail clears mTwinFailure, so the flag has to be set after it.
    Fail(TwinsMessage({slot->second}));
    mTwinFailure = true;
    return false;
}

// Takes indices into mTwins, at least one, as the ending reads the first. A list of Readme and
// README gives "Readme and README differ only in case: an archive's names ignore case, so it
// cannot hold both".
std::string PakWriter::TwinsMessage(const std::vector<std::size_t>& twins) const
{
    const auto listed = [this](std::size_t twin) {
        const std::vector<std::string>& spellings = mTwins[twin];
        std::string text;
        for (std::size_t i = 0; i < spellings.size(); ++i)
            text += (i == 0 ? "" : i + 1 == spellings.size() ? " and " : ", ") + spellings[i];
        return text;
    };
    std::string text;
    for (std::size_t k = 0; k < twins.size() && k < kTwinNamesShown; ++k)
        text += k == 0 ? listed(twins[k]) + " differ only in case" : ", as do " + listed(twins[k]);
    if (twins.size() > kTwinNamesShown)
        text += ", and " + std::to_string(twins.size() - kTwinNamesShown) + " more names do so";
    text += ": an archive's names ignore case, so it ";
    if (twins.size() > 1)
        return text + "can hold only one of each";
    return text + (mTwins[twins.front()].size() == 2 ? "cannot hold both" : "can hold only one of them");
}

// Turns a name into its stored form, with "\" between components and "." components dropped:
// "./a/b" becomes "a\b". Names a lookup would read differently are refused, not repaired. The last
// test compares with the lookup's own normalisation, which turns "a\..b" into "B" while the stored
// key is "A\..B".
bool PakWriter::StoredName(const std::string& name, std::string& stored)
{
    stored.clear();
    if (name.empty())
        return Fail("empty file name");
    if (name.find('\0') != std::string::npos)
        return Fail("file name with a NUL byte: " + Shown(name));
    std::size_t start = 0;
    // start may equal the size, so that the empty component after a closing separator is seen:
    // "a/" gives "a", then an empty component, and fails.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view component(name.data() + start, end - start);
        start = end + 1;
        if (component.empty())
            return Fail("file name with an empty component: " + name);
        if (component == "..")
            return Fail("file name with a '..' component: " + name);
        if (component == ".") {
            // "a/." names the folder "a", as "a/" does.
            if (start > name.size() && !stored.empty())
                return Fail("file name ending in a '.' component, which names a folder: " + name);
            continue;
        }
        if (!stored.empty())
            stored += '\\';
        stored += component;
    }
    if (stored.empty())
        return Fail("file name of '.' components alone: " + name);
    if (stored.size() >= 2 && stored[1] == ':')
        return Fail("file name with a drive: " + name);
    if (stored.size() > kPakMaxKeyLength)
        return Fail("file name longer than 255 bytes: " + name);
    // What is left that lookups read otherwise: a later component starting
    // with "..", which they take for the parent folder.
    if (NormalizePakPath(stored) != PakStoredNameKey(stored))
        return Fail("file name with a component starting with '..', which lookups read as the parent folder: " + name);
    return true;
}

bool PakWriter::CheckRegularFile(const std::string& resolved, const std::string& path)
{
    // The entry itself is looked at before its target, so that messages can tell a broken or
    // looping link from an entry of the wrong kind. The disk is asked about resolved; path appears
    // only in messages.
    std::error_code error;
    const std::filesystem::file_status link = std::filesystem::symlink_status(resolved, error);
    if (error)
        return Fail(CannotRead(path, static_cast<std::uint32_t>(error.value())));
    if (!std::filesystem::is_symlink(link))
        return std::filesystem::is_regular_file(link) ||
               Fail("cannot store " + path + ": it is " + KindOf(link.type()) + ", not a file or a folder");
    const std::filesystem::file_status target = std::filesystem::status(resolved, error);
    if (error.value() == ELOOP)
        return Fail("cannot store " + path + ": it is a link that loops");
    if (error && error.value() != ENOENT && error.value() != ENOTDIR)
        return Fail(CannotRead(path, static_cast<std::uint32_t>(error.value())));
    if (error || !std::filesystem::exists(target))
        return Fail("cannot store " + path + ": it is a link to nothing");
    return std::filesystem::is_regular_file(target) ||
           Fail("cannot store " + path + ": it is a link to " + KindOf(target.type()) + ", not to a file or a folder");
}

bool PakWriter::CheckDiskName(const std::string& name, const std::string& path)
{
    // A backslash is an ordinary character in a POSIX file name, but StoredName would split on it
    // and turn one file into a folder and a file.
    if (name.find('\\') != std::string::npos)
        return Fail("cannot store " + path + ": its name holds '\\', which separates folders in an archive");
    return true;
}

// The adding methods end here. mIndex maps the upper-case key to a position in mFiles, so a key
// has one place in the archive: a repeat in the same case replaces the earlier file where it
// stands, while one in another case is a twin.
bool PakWriter::Add(File file)
{
    std::string stored;
    if (!StoredName(file.mName, stored))
        return false;
    file.mSource = file.mPath.empty() ? file.mName : file.mPath;
    file.mName = std::move(stored);
    if (file.mSize > kMaxArchiveSize)
        return Fail("file larger than 2 GB: " + file.mName);
    const auto [slot, fresh] = mIndex.try_emplace(PakStoredNameKey(file.mName), mFiles.size());
    if (fresh) {
        mFiles.push_back(std::move(file));
        return true;
    }
    File& existing = mFiles[slot->second];
    if (existing.mName != file.mName)
        return Twin(slot->first, existing.mSource, file.mSource);
    // Only two different disk files clash. Bytes given in memory may replace a disk file or be
    // replaced by one, and adding the same path again refreshes its size and time.
    if (!existing.mPath.empty() && !file.mPath.empty() && !SamePath(existing.mPath, file.mPath))
        return Fail(existing.mPath + " and " + file.mPath + " would both be stored as " + file.mName);
    existing = std::move(file);
    return true;
}

bool PakWriter::AddFile(const std::string& name, std::string_view bytes, PakFileTime time)
{
    File file;
    file.mName = name;
    file.mBytes.assign(bytes);
    file.mSize = static_cast<std::int64_t>(bytes.size());
    file.mTime = time;
    return Add(std::move(file));
}

bool PakWriter::AddDiskFile(const std::string& name, const std::string& path)
{
    const std::string resolved = platform::resolve_path(path);
    if (!CheckRegularFile(resolved, path))
        return false;
    // Opened without waiting: what was replaced by a pipe since is refused.
    const platform::file_handle handle = platform::open_file(resolved.c_str(), kReadRegular);
    if (handle == platform::invalid_file)
        return Fail(CannotOpen(resolved, path));
    // Only the size is kept from this opening; Emit opens the file again and fails if the length
    // no longer matches.
    const std::int64_t size = platform::file_size(handle);
    platform::close_file(handle);
    if (size < 0)
        return Fail("cannot read the size of " + path);
    File file;
    file.mName = name;
    file.mPath = resolved;
    file.mSize = size;
    const std::uint64_t time = talvo::file_time(resolved.c_str());
    file.mTime = PakFileTime{static_cast<std::uint32_t>(time), static_cast<std::uint32_t>(time >> 32)};
    return Add(std::move(file));
}

bool PakWriter::AddDiskFileUnderItsName(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::string name = trimmed.substr(trimmed.find_last_of('/') + 1); // npos + 1 is 0
    return CheckDiskName(name, path) && AddDiskFile(name, path);
}

bool PakWriter::AddFolder(const std::string& folder, const std::string& prefix)
{
    // A twin does not stop the walk, so that one message can cover them all; another failure stops
    // it at once. Either way the files added before it stay in the writer.
    std::vector<std::filesystem::path> open;
    mWalkTwins.clear();
    if (!AddFolderBelow(folder, prefix, open))
        return false;
    // Twins end the walk once every spelling of each is known.
    return mWalkTwins.empty() || Fail(TwinsMessage(mWalkTwins));
}

bool PakWriter::AddFolderBelow(const std::string& folder, const std::string& prefix,
                               std::vector<std::filesystem::path>& open)
{
    const std::string resolved = platform::resolve_path(folder);
    // A link back to a folder being packed would lead round for ever.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(resolved, error);
    // open holds just the folders on the way down to this one, so reaching a folder twice by
    // separate branches is allowed.
    if (!error && std::find(open.begin(), open.end(), real) != open.end())
        return Fail("cannot store " + folder + ": it is a link to a folder that holds it");
    std::vector<platform::folder_entry> entries;
    if (!platform::list_folder(resolved.c_str(), entries)) {
        const std::string why = platform::error_text(platform::last_error());
        return Fail("cannot list " + folder + (why.empty() ? std::string() : ": " + why));
    }
    open.push_back(real);
    for (const platform::folder_entry& entry : entries) {
        if (entry.name == "." || entry.name == "..")
            continue;
        const std::string path = resolved + "/" + entry.name;
        if (!CheckDiskName(entry.name, path))
            return false;
        const std::string name = prefix.empty() ? entry.name : prefix + "\\" + entry.name;
        // After a twin mTwinFailure is set and the loop goes on; another failure has cleared it
        // through Fail and is passed up.
        if (!(entry.is_folder ? AddFolderBelow(path, name, open) : AddDiskFile(name, path)) && !mTwinFailure)
            return false;
    }
    open.pop_back();
    return true;
}

// Sends the archive to sink in pieces. A sink that returns false must have set the error itself,
// as Emit then just returns. No offsets are stored: readers add up the recorded sizes, so each
// file's data must have exactly the size noted when it was added.
template <class Sink>
bool PakWriter::Emit(Sink&& sink)
{
    const Scrambler scramble(mKey);
    std::string head;
    scramble.Uint32(head, kPakMagic);
    scramble.Uint32(head, kPakVersion);
    std::int64_t total = 0;
    for (const File& file : mFiles) {
        // A flags byte with bit 7 clear opens a record; the 0x80 after the loop ends the
        // directory. The length fits one byte because StoredName refuses names above 255 bytes.
        scramble.Byte(head, 0);
        scramble.Byte(head, static_cast<std::uint8_t>(file.mName.size()));
        scramble.Bytes(head, file.mName);
        scramble.Uint32(head, static_cast<std::uint32_t>(file.mSize));
        scramble.Uint32(head, file.mTime.dwLowDateTime);
        scramble.Uint32(head, file.mTime.dwHighDateTime);
        total += file.mSize;
    }
    scramble.Byte(head, 0x80);
    // Checked before the first byte goes out, and summed in 64 bits so that several files near the
    // 2 GB limit do not overflow the total.
    if (static_cast<std::int64_t>(head.size()) + total > kMaxArchiveSize)
        return Fail("archive larger than 2 GB");
    if (!sink(head.data(), head.size()))
        return false;

    std::string chunk;
    for (const File& file : mFiles) {
        if (file.mPath.empty()) {
            chunk.clear();
            scramble.Bytes(chunk, file.mBytes);
            if (!sink(chunk.data(), chunk.size()))
                return false;
            continue;
        }
        const platform::file_handle in = platform::open_file(file.mPath.c_str(), kReadRegular);
        if (in == platform::invalid_file)
            return Fail(CannotOpen(file.mPath, file.mPath));
        std::int64_t left = file.mSize;
        char buffer[1 << 16];
        bool ok = true;
        while (ok && left > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof buffer));
            const std::int64_t got = platform::read_file(in, buffer, want);
            if (got < 0) {
                ok = Fail(CannotRead(file.mPath));
                break;
            }
            if (got == 0) {
                ok = Fail(file.mPath + " changed while it was packed");
                break;
            }
            chunk.clear();
            scramble.Bytes(chunk, std::string_view(buffer, static_cast<std::size_t>(got)));
            ok = sink(chunk.data(), chunk.size());
            left -= got;
        }
        // A byte beyond the recorded size means the file has grown; without this test its
        // beginning alone would be stored as if complete.
        char more = 0;
        if (ok && platform::read_file(in, &more, 1) != 0)
            ok = Fail(file.mPath + " changed while it was packed");
        platform::close_file(in);
        if (!ok)
            return false;
    }
    return true;
}

bool PakWriter::Build(std::string& out)
{
    // On failure out may hold the part emitted so far.
    out.clear();
    return Emit([&out](const char* data, std::size_t size) {
        out.append(data, size);
        return true;
    });
}

bool PakWriter::Write(const std::string& path)
{
    const std::string target = platform::resolve_path(path);
    // The archive is written beside the target and renamed over it once complete, so a failure
    // while writing leaves an earlier archive in place. Sharing the folder keeps the rename within
    // one file system.
    const std::string temporary = target + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return Fail("cannot create " + temporary);
    bool ok = Emit([this, out, &temporary](const char* data, std::size_t size) {
        return std::fwrite(data, 1, size, out) == size || Fail("cannot write " + temporary);
    });
    // Buffered bytes may be written only at fclose, so its result counts too. The file is closed
    // after a failure as well, but then the first message is kept.
    if (std::fclose(out) != 0 && ok)
        ok = Fail("cannot write " + temporary);
    if (ok && !platform::rename_file(temporary.c_str(), target.c_str()))
        ok = Fail("cannot replace " + path);
    if (!ok)
        platform::remove_file(temporary.c_str());
    return ok;
}

} // namespace Kiln
