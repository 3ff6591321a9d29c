#include "framework/pak/PakArchiveWriter.h"

#include <cstdio>
#include <limits>

#include "platform/posix/dirs.h"
#include "platform/posix/file.h"
#include "talvo/Folder.h"

namespace Kiln {

namespace {

constexpr std::int64_t kMaxArchiveSize = std::numeric_limits<std::int32_t>::max();

std::string ToStoredName(const std::string& name)
{
    std::string stored = name;
    for (char& c : stored)
        if (c == '/')
            c = '\\';
    return stored;
}

std::string UpperKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return key;
}

class Scrambler {
public:
    explicit Scrambler(std::uint8_t key) : mKey(key) {}
    void Byte(std::string& out, std::uint8_t value) const { out += static_cast<char>(value ^ mKey); }
    void Uint32(std::string& out, std::uint32_t value) const
    {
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

} // namespace

bool PakWriter::Fail(const std::string& text)
{
    mError = text;
    return false;
}

bool PakWriter::CheckName(const std::string& stored)
{
    if (stored.empty())
        return Fail("empty file name");
    if (stored.size() > kPakMaxKeyLength)
        return Fail("file name longer than 255 bytes: " + stored);
    if (stored.front() == '\\' || stored.back() == '\\' || stored.find("\\\\") != std::string::npos)
        return Fail("file name with an empty component: " + stored);
    if (stored.size() >= 2 && stored[1] == ':')
        return Fail("file name with a drive: " + stored);
    std::size_t start = 0;
    while (start <= stored.size()) {
        std::size_t end = stored.find('\\', start);
        if (end == std::string::npos)
            end = stored.size();
        if (stored.compare(start, end - start, "..") == 0)
            return Fail("file name with a '..' component: " + stored);
        start = end + 1;
    }
    return true;
}

bool PakWriter::Add(File file)
{
    file.mName = ToStoredName(file.mName);
    if (!CheckName(file.mName))
        return false;
    if (file.mSize > kMaxArchiveSize)
        return Fail("file larger than 2 GB: " + file.mName);
    const std::string key = UpperKey(file.mName);
    for (File& existing : mFiles) {
        if (UpperKey(existing.mName) == key) {
            existing = std::move(file);
            return true;
        }
    }
    mFiles.push_back(std::move(file));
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
    const platform::file_handle handle = platform::open_file(resolved.c_str(), {.read = true, .lock_for_writing = false});
    if (handle == platform::invalid_file)
        return Fail("cannot open " + path);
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

bool PakWriter::AddFolder(const std::string& folder, const std::string& prefix)
{
    const std::string resolved = platform::resolve_path(folder);
    std::vector<platform::folder_entry> entries;
    if (!platform::list_folder(resolved.c_str(), entries))
        return Fail("cannot list " + folder);
    for (const platform::folder_entry& entry : entries) {
        if (entry.name == "." || entry.name == "..")
            continue;
        const std::string path = resolved + "/" + entry.name;
        const std::string name = prefix.empty() ? entry.name : prefix + "\\" + entry.name;
        if (!(entry.is_folder ? AddFolder(path, name) : AddDiskFile(name, path)))
            return false;
    }
    return true;
}

template <class Sink>
bool PakWriter::Emit(Sink&& sink)
{
    const Scrambler scramble(mKey);
    std::string head;
    scramble.Uint32(head, kPakMagic);
    scramble.Uint32(head, kPakVersion);
    std::int64_t total = 0;
    for (const File& file : mFiles) {
        scramble.Byte(head, 0);
        scramble.Byte(head, static_cast<std::uint8_t>(file.mName.size()));
        scramble.Bytes(head, file.mName);
        scramble.Uint32(head, static_cast<std::uint32_t>(file.mSize));
        scramble.Uint32(head, file.mTime.dwLowDateTime);
        scramble.Uint32(head, file.mTime.dwHighDateTime);
        total += file.mSize;
    }
    scramble.Byte(head, 0x80);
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
        std::FILE* in = std::fopen(file.mPath.c_str(), "rb");
        if (!in)
            return Fail("cannot open " + file.mPath);
        std::int64_t left = file.mSize;
        char buffer[1 << 16];
        bool ok = true;
        while (ok && left > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof buffer));
            const std::size_t got = std::fread(buffer, 1, want, in);
            if (got != want) {
                ok = Fail(file.mPath + " changed while it was packed");
                break;
            }
            chunk.clear();
            scramble.Bytes(chunk, std::string_view(buffer, got));
            ok = sink(chunk.data(), chunk.size());
            left -= static_cast<std::int64_t>(got);
        }
        if (ok && std::fgetc(in) != EOF)
            ok = Fail(file.mPath + " changed while it was packed");
        std::fclose(in);
        if (!ok)
            return false;
    }
    return true;
}

bool PakWriter::Build(std::string& out)
{
    out.clear();
    return Emit([&out](const char* data, std::size_t size) {
        out.append(data, size);
        return true;
    });
}

bool PakWriter::Write(const std::string& path)
{
    const std::string target = platform::resolve_path(path);
    const std::string temporary = target + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return Fail("cannot create " + temporary);
    bool ok = Emit([this, out, &temporary](const char* data, std::size_t size) {
        return std::fwrite(data, 1, size, out) == size || Fail("cannot write " + temporary);
    });
    if (std::fclose(out) != 0 && ok)
        ok = Fail("cannot write " + temporary);
    if (ok && !platform::rename_file(temporary.c_str(), target.c_str()))
        ok = Fail("cannot replace " + path);
    if (!ok)
        platform::remove_file(temporary.c_str());
    return ok;
}

} // namespace Kiln
