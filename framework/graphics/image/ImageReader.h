#pragma once
// Byte sources the decoders read from: an open content file or memory.

#include <cstddef>
#include <cstdint>
#include <string>

struct PakFile;

namespace ImageLib {

class ImageReader {
public:
    virtual ~ImageReader() = default;
    // Bytes actually read; fewer at the end of the data.
    virtual std::size_t Read(void* buffer, std::size_t size) = 0;

    bool ReadExact(void* buffer, std::size_t size) { return Read(buffer, size) == size; }
    // -1 at the end of the data.
    int ReadByte();
    // Little-endian; false at the end of the data.
    bool ReadU16(std::uint16_t& value);
    // To an absolute position; false when the source cannot go there.
    virtual bool Seek(std::int64_t position) = 0;
    // Bytes in the whole source, -1 when unknown. The position is kept.
    virtual std::int64_t Size() = 0;
};

// Owns the handle and closes it.
class PakFileReader : public ImageReader {
public:
    explicit PakFileReader(const std::string& path);
    ~PakFileReader() override;
    PakFileReader(const PakFileReader&) = delete;
    PakFileReader& operator=(const PakFileReader&) = delete;

    bool IsOpen() const { return mFile != nullptr; }
    std::size_t Read(void* buffer, std::size_t size) override;
    bool Seek(std::int64_t position) override;
    std::int64_t Size() override;

private:
    PakFile* mFile = nullptr;
};

class MemoryReader : public ImageReader {
public:
    MemoryReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(data ? size : 0) {}
    std::size_t Read(void* buffer, std::size_t size) override;
    bool Seek(std::int64_t position) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(mSize); }
    // The whole source, for decoders that want it at once.
    const std::uint8_t* Data() const { return mData; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

} // namespace ImageLib
