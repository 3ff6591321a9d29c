#include "framework/core/demo/DemoFile.h"

#include <cstring>

#include "framework/core/demo/DemoFileFormat.h"
#include "framework/core/util/Paths.h"
#include "framework/core/util/Random.h"
#include "platform/posix/crand.h"
#include "platform/posix/file.h"
#include "talvo/File.h"
#include "talvo/Log.h"

namespace Kiln {

namespace {

constexpr std::uint32_t kNullString = 0xFFFFFFFFu;
constexpr char kStreamHeader[] = "talvo::io::Stream"; // 17 characters and a flags word

const char* const kInvalid = "Invalid demo file.";

class Writer {
public:
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Bytes(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        mBytes.insert(mBytes.end(), p, p + n);
    }
    std::vector<std::uint8_t>& Result() { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

// Reads little-endian fields; every read checks the bytes left.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : mData(data), mLeft(size) {}

    std::size_t Left() const { return mLeft; }
    bool Skip(std::size_t n)
    {
        if (n > mLeft)
            return false;
        mData += n;
        mLeft -= n;
        return true;
    }
    bool U32(std::uint32_t& v)
    {
        if (mLeft < 4)
            return false;
        v = static_cast<std::uint32_t>(mData[0]) | static_cast<std::uint32_t>(mData[1]) << 8 |
            static_cast<std::uint32_t>(mData[2]) << 16 | static_cast<std::uint32_t>(mData[3]) << 24;
        return Skip(4);
    }
    bool Bytes(std::size_t n, std::vector<std::uint8_t>& out)
    {
        if (n > mLeft)
            return false;
        out.assign(mData, mData + n);
        return Skip(n);
    }
    bool Text(std::string& out)
    {
        std::uint32_t n;
        if (!U32(n))
            return false;
        if (n == kNullString) {
            out.clear();
            return true;
        }
        if (n > mLeft)
            return false;
        out.assign(reinterpret_cast<const char*>(mData), n);
        return Skip(n);
    }
    // A count (escaped by kDemoLongCount only where escaped says so); each
    // counted record takes at least minRecord bytes, so a count beyond the
    // bytes left is refused.
    bool Count(std::size_t minRecord, bool escaped, std::uint32_t& n)
    {
        if (!U32(n))
            return false;
        if (escaped && n == kDemoLongCount && !U32(n))
            return false;
        return n <= mLeft / minRecord;
    }
    bool ByteCount(std::uint32_t& n)
    {
        if (!U32(n))
            return false;
        if (n == kDemoLongCount && !U32(n))
            return false;
        return n <= mLeft;
    }
    bool StartsWith(const void* text, std::size_t n) const { return mLeft >= n && std::memcmp(mData, text, n) == 0; }

private:
    const std::uint8_t* mData;
    std::size_t mLeft;
};

bool ReadWholeFile(const std::string& fileName, std::vector<std::uint8_t>& out)
{
    talvo::File file;
    if (!file.open(fileName.c_str(), talvo::open_read | talvo::open_binary))
        return false;
    out.clear();
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t n = file.read(chunk, sizeof chunk);
        if (n == 0)
            break;
        out.insert(out.end(), chunk, chunk + n);
    }
    file.close();
    return true;
}

bool WriteWholeFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes)
{
    talvo::File file;
    if (!file.open(fileName.c_str(), talvo::open_write | talvo::open_truncate | talvo::open_binary))
        return false;
    bool ok = file.write(bytes.data(), bytes.size()) == bytes.size();
    ok = file.flush() && ok;
    ok = file.close() && ok;
    return ok;
}

std::string Native(const std::string& path) { return platform::resolve_path(path); }

} // namespace

std::vector<std::uint8_t> EncodeDemoFile(const DemoFileContents& contents, const Buffer& recording)
{
    Writer out;
    const std::size_t streamLength = recording.GetByteLength();
    EmitDemoFileHead(out, contents.seed, contents.productVersion, contents.markers, contents.files, contents.values,
                     contents.demoLength, streamLength);
    if (streamLength)
        out.Bytes(recording.GetData(), streamLength);
    return std::move(out.Result());
}

bool DecodeDemoFile(const std::uint8_t* data, std::size_t size, const std::string& productVersion,
                    DemoFileContents& contents, std::vector<std::uint8_t>& stream, std::string& message)
{
    Reader in(data, size);
    // Files written through an object stream start with its header.
    if (in.StartsWith(kStreamHeader, 17))
        in.Skip(21);

    std::uint32_t magic = 0;
    if (!in.U32(magic) || magic != kDemoFileMagic) {
        message = kInvalid;
        return false;
    }
    std::uint32_t version = 0;
    if (!in.U32(version)) {
        message = kInvalid;
        return false;
    }
    if (version != kDemoFileVersion) {
        message = "Invalid demo file version.";
        return false;
    }

    DemoFileContents read;
    if (!in.U32(read.seed) || !in.Text(read.productVersion)) {
        message = kInvalid;
        return false;
    }
    if (read.productVersion != productVersion) {
        message = "This demo file appears to be for '" + read.productVersion + "'";
        return false;
    }

    std::uint32_t count = 0;
    bool ok = in.Count(8, true, count);
    for (std::uint32_t i = 0; ok && i < count; ++i) {
        DemoMarker marker;
        ok = in.Text(marker.name) && in.U32(marker.step);
        read.markers.push_back(std::move(marker));
    }
    ok = ok && in.Count(8, false, count); // map counts have no escape
    for (std::uint32_t i = 0; ok && i < count; ++i) {
        std::string key;
        std::uint32_t length = 0;
        std::vector<std::uint8_t> bytes;
        ok = in.Text(key) && in.ByteCount(length) && in.Bytes(length, bytes);
        if (ok)
            read.files[key] = std::move(bytes);
    }
    ok = ok && in.Count(8, false, count); // map counts have no escape
    for (std::uint32_t i = 0; ok && i < count; ++i) {
        std::string key, value;
        ok = in.Text(key) && in.Text(value);
        if (ok)
            read.values[key] = std::move(value);
    }
    std::uint32_t demoLength = 0;
    std::uint32_t streamLength = 0;
    std::vector<std::uint8_t> bytes;
    ok = ok && in.U32(demoLength) && in.U32(streamLength) && in.Bytes(streamLength, bytes);
    if (!ok) {
        message = kInvalid;
        return false;
    }
    read.demoLength = static_cast<std::int32_t>(demoLength);
    contents = std::move(read);
    stream = std::move(bytes);
    return true;
}

bool SaveDemoFile(const std::string& fileName, const DemoFileContents& contents, const Buffer& recording)
{
    const std::vector<std::uint8_t> bytes = EncodeDemoFile(contents, recording);
    const std::string folder = GetFileDirPart(fileName);
    if (!folder.empty())
        MakeDirectories(folder);

    const std::string temp = fileName + ".tmp";
    if (!WriteWholeFile(temp, bytes)) {
        platform::remove_file(Native(temp).c_str());
        talvo::log_warning << "demo file '" << fileName << "' could not be written" << std::endl;
        return false;
    }
    const std::string target = Native(fileName);
    if (platform::path_exists(target.c_str())) {
        const std::string previous = Native(GetFileDirPart(fileName, true) + "prev_" + GetFileNamePart(fileName));
        platform::remove_file(previous.c_str());
        platform::rename_file(target.c_str(), previous.c_str());
    }
    if (!platform::rename_file(Native(temp).c_str(), target.c_str())) {
        talvo::log_warning << "demo file '" << fileName << "' could not be replaced" << std::endl;
        return false;
    }
    return true;
}

bool LoadDemoFile(const std::string& fileName, const std::string& productVersion, DemoFileContents& contents,
                  Buffer& recording, std::string& message)
{
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(fileName, file)) {
        message = "Demo file not found: " + fileName;
        return false;
    }
    DemoFileContents read;
    std::vector<std::uint8_t> stream;
    if (!DecodeDemoFile(file.data(), file.size(), productVersion, read, stream, message))
        return false;

    SeedRandom(read.seed);
    platform::csrand(read.seed);
    contents = std::move(read);
    recording.WriteBytes(stream.data(), stream.size());
    recording.RewindRead();
    return true;
}

} // namespace Kiln
