// WebP through libwebp: the whole file is read, then decoded straight into
// the picture's BGRA rows.

#include <webp/decode.h>

#include <vector>

#include "framework/graphics/image/ImageDecoders.h"
#include "framework/graphics/image/ImageReader.h"

namespace ImageLib {
namespace {

// Larger files are refused before anything is read.
constexpr std::int64_t kMaxWebpFileSize = std::int64_t{64} << 20;

std::unique_ptr<Image> DecodeWebpBytes(const std::uint8_t* data, std::size_t size)
{
    int width = 0;
    int height = 0;
    // Reads only the header, so a bad size is refused before pixels are decoded.
    if (!data || !WebPGetInfo(data, size, &width, &height))
        return nullptr;
    auto image = std::make_unique<Image>();
    if (!image->Allocate(width, height))
        return nullptr;
    // With the stride times the height, libwebp knows the room in the buffer and fails rather than
    // writing past it. Width 100 gives a stride of 400.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    auto* out = reinterpret_cast<std::uint8_t*>(image->Bits());
    if (!WebPDecodeBGRAInto(data, size, out, stride * static_cast<std::size_t>(height), static_cast<int>(stride)))
        return nullptr;
    return image;
}

} // namespace

std::unique_ptr<Image> DecodeWebpFile(const std::string& path)
{
    PakFileReader reader(path);
    if (!reader.IsOpen())
        return nullptr;
    const std::int64_t size = reader.Size();
    // Covers an empty file as well; exactly 64 MiB is still accepted. The check must precede the
    // vector, which allocates the full size.
    if (size <= 0 || size > kMaxWebpFileSize)
        return nullptr;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A short read gives no picture, so libwebp sees whole files only.
    if (!reader.ReadExact(bytes.data(), bytes.size()))
        return nullptr;
    return DecodeWebpBytes(bytes.data(), bytes.size());
}

std::unique_ptr<Image> DecodeWebpMemory(const std::uint8_t* data, std::size_t size) { return DecodeWebpBytes(data, size); }

} // namespace ImageLib
