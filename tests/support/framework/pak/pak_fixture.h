#pragma once
// Helpers of the pak layer tests: archives built byte by byte (also
// damaged ones), and publishing a test's own pak interface.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"

namespace paktest {

// An archive written field by field, so tests can build what the packer
// refuses to: repeated names, names with "/", cut records.
class RawPak {
public:
    explicit RawPak(std::uint8_t key = kPakDefaultKey) : mKey(key) {}

    struct Record {
        std::string name;
        std::string data;
        std::uint32_t timeLow = 0;
        std::uint32_t timeHigh = 0;
        std::optional<std::uint32_t> storedSize; // instead of the data's size
    };

    RawPak& Add(const std::string& name, const std::string& data)
    {
        Record record;
        record.name = name;
        record.data = data;
        mRecords.push_back(record);
        return *this;
    }
    RawPak& Add(const Record& record)
    {
        mRecords.push_back(record);
        return *this;
    }
    RawPak& Magic(std::uint32_t magic)
    {
        mMagic = magic;
        return *this;
    }
    RawPak& Version(std::uint32_t version)
    {
        mVersion = version;
        return *this;
    }

    // The plain (unscrambled) bytes.
    std::string Plain() const
    {
        std::string out;
        Put32(out, mMagic);
        Put32(out, mVersion);
        for (const Record& r : mRecords) {
            out += '\0';
            out += static_cast<char>(r.name.size());
            out += r.name;
            Put32(out, r.storedSize ? *r.storedSize : static_cast<std::uint32_t>(r.data.size()));
            Put32(out, r.timeLow);
            Put32(out, r.timeHigh);
        }
        out += static_cast<char>(0x80);
        for (const Record& r : mRecords)
            out += r.data;
        return out;
    }
    // Scrambled with the key, as stored.
    std::string Bytes() const { return Scramble(Plain(), mKey); }

    static std::string Scramble(std::string bytes, std::uint8_t key)
    {
        for (char& c : bytes)
            c = static_cast<char>(static_cast<std::uint8_t>(c) ^ key);
        return bytes;
    }
    static void Put32(std::string& out, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }

private:
    std::uint8_t mKey;
    std::uint32_t mMagic = kPakMagic;
    std::uint32_t mVersion = kPakVersion;
    std::vector<Record> mRecords;
};

// Publishes an interface for the lifetime of the object (null: none).
class SharedPakScope {
public:
    explicit SharedPakScope(PakInterface* pak) : mPrevious(Kiln::SetSharedPakInterface(pak)) {}
    ~SharedPakScope() { Kiln::SetSharedPakInterface(mPrevious); }
    SharedPakScope(const SharedPakScope&) = delete;
    SharedPakScope& operator=(const SharedPakScope&) = delete;

private:
    PakInterface* mPrevious;
};

// Reads a whole open file through the interface.
inline std::string ReadAll(PakInterface& pak, PakFile* file)
{
    std::string out;
    char buffer[4096];
    for (;;) {
        const std::size_t got = pak.Read(buffer, 1, sizeof buffer, file);
        if (got == 0)
            return out;
        out.append(buffer, got);
    }
}

inline std::string ReadFile(PakInterface& pak, const std::string& name)
{
    PakFile* file = pak.Open(name, "rb");
    if (!file)
        return "<missing>";
    std::string out = ReadAll(pak, file);
    pak.Close(file);
    return out;
}

// A named pipe whose both ends the test holds open, with a byte waiting in
// it: a packer that opens it as a file neither waits for a writer nor, on
// reading, for data, so a packer that takes it for a file fails the test
// instead of hanging it.
class HeldPipe {
public:
    explicit HeldPipe(const std::string& path)
    {
        if (::mkfifo(path.c_str(), 0600) != 0)
            return;
        mRead = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        mWrite = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        mReady = mRead >= 0 && mWrite >= 0 && ::write(mWrite, "x", 1) == 1;
    }
    ~HeldPipe()
    {
        if (mWrite >= 0)
            ::close(mWrite);
        if (mRead >= 0)
            ::close(mRead);
    }
    HeldPipe(const HeldPipe&) = delete;
    HeldPipe& operator=(const HeldPipe&) = delete;

    bool Ready() const { return mReady; }

private:
    int mRead = -1;
    int mWrite = -1;
    bool mReady = false;
};

// A bound Unix socket at the path, for the lifetime of the object.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        mSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        mReady = mSocket >= 0 && ::bind(mSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket()
    {
        if (mSocket >= 0)
            ::close(mSocket);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    bool Ready() const { return mReady; }

private:
    int mSocket = -1;
    bool mReady = false;
};

// A chain of folders below a new folder at the path, deeper than the
// system takes a path (PATH_MAX), made and taken down each through its
// parent; a folder walk meets a folder it cannot open by its path.
class DeepFolder {
public:
    explicit DeepFolder(const std::string& path) : mPart(200, 'd')
    {
        if (::mkdir(path.c_str(), 0700) != 0)
            return;
        mFolders.push_back(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (std::size_t length = path.size(); length <= PATH_MAX; length += mPart.size() + 1) {
            if (mFolders.back() < 0 || ::mkdirat(mFolders.back(), mPart.c_str(), 0700) != 0)
                return;
            mFolders.push_back(::openat(mFolders.back(), mPart.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        mReady = mFolders.back() >= 0;
    }
    ~DeepFolder()
    {
        if (!mFolders.empty() && mFolders.back() >= 0)
            ::close(mFolders.back());
        if (!mFolders.empty())
            mFolders.pop_back();
        for (; !mFolders.empty(); mFolders.pop_back()) {
            if (mFolders.back() < 0)
                continue;
            ::unlinkat(mFolders.back(), mPart.c_str(), AT_REMOVEDIR);
            ::close(mFolders.back());
        }
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    bool Ready() const { return mReady; }
    // The name of each folder of the chain.
    const std::string& Part() const { return mPart; }

private:
    std::string mPart;
    std::vector<int> mFolders; // the chain from the top, open
    bool mReady = false;
};

} // namespace paktest
