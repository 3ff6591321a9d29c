#pragma once
// The byte source a Theora clip reads its Ogg file from.

#include <cstdint>
#include <string>
#include <vector>

class TheoraDataSource {
public:
    virtual ~TheoraDataSource() = default;
    // Up to count bytes into buffer; the number read, 0 at the end.
    virtual int Read(void* buffer, int count) = 0;
    // A name for log lines.
    virtual std::string GetName() = 0;
    // To an absolute position.
    virtual void Seek(std::int64_t position) = 0;
    virtual std::int64_t GetSize() = 0;
    virtual std::int64_t Tell() = 0;
};

// Bytes held in memory.
class TheoraMemoryDataSource : public TheoraDataSource {
public:
    TheoraMemoryDataSource(std::vector<std::uint8_t> bytes, std::string name);

    int Read(void* buffer, int count) override;
    std::string GetName() override { return mName; }
    void Seek(std::int64_t position) override;
    std::int64_t GetSize() override { return static_cast<std::int64_t>(mBytes.size()); }
    std::int64_t Tell() override { return mPosition; }

private:
    std::vector<std::uint8_t> mBytes;
    std::string mName;
    std::int64_t mPosition = 0;
};
