// Uncompressed 32-bit true-colour TGA, rows stored bottom-up.

#include <bit>
#include <cstring>

#include "framework/graphics/image/ImageDecoders.h"
#include "framework/graphics/image/ImageReader.h"

namespace ImageLib {
namespace {

// The file stores blue, green, red, alpha; read as one little-endian word, that is 0xAARRGGBB.
static_assert(std::endian::native == std::endian::little, "TGA rows are read straight into 0xAARRGGBB words");

constexpr int kTrueColorImageType = 2;

std::unique_ptr<Image> DecodeTga(ImageReader& reader)
{
    std::uint8_t header[18];
    if (!reader.ReadExact(header, sizeof header))
        return nullptr;
    const int idLength = header[0];
    const int colorMapType = header[1];
    const int imageType = header[2];
    // Low byte first: 0x80 and 0x02 give 640.
    const int width = header[12] | header[13] << 8;
    const int height = header[14] | header[15] << 8;
    const int pixelDepth = header[16];
    // Only uncompressed true colour without a colour map; other layouts would
    // be read as garbage pixels.
    if (pixelDepth != 32 || imageType != kTrueColorImageType || colorMapType != 0)
        return nullptr;
    // The ID length is one byte, so 255 is the most it can ask for. The field has to be consumed,
    // or its bytes would be taken for pixels.
    std::uint8_t skipped[255];
    if (!reader.ReadExact(skipped, static_cast<std::size_t>(idLength)))
        return nullptr;

    auto image = std::make_unique<Image>();
    if (!image->Allocate(width, height))
        return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int r = 0; r < height; ++r) {
        // The first row in the file goes to the last row of the image: with height 3, r = 0 writes
        // row 2.
        auto* row = reinterpret_cast<std::uint8_t*>(image->Bits() + static_cast<std::size_t>(height - 1 - r) * width);
        const std::size_t got = reader.Read(row, rowBytes);
        // With 10 bytes read, 10 / 4 * 4 is 8 and bytes 8 and 9 are cleared, which keeps the two
        // whole pixels. The rows not reached stay as Allocate left them.
        if (got < rowBytes) {
            // Truncated: a partly read pixel is cleared like the rest.
            std::memset(row + got / 4 * 4, 0, got % 4);
            break;
        }
    }
    return image;
}

} // namespace

std::unique_ptr<Image> DecodeTgaFile(const std::string& path)
{
    PakFileReader reader(path);
    if (!reader.IsOpen())
        return nullptr;
    return DecodeTga(reader);
}

std::unique_ptr<Image> DecodeTgaMemory(const std::uint8_t* data, std::size_t size)
{
    MemoryReader reader(data, size);
    return DecodeTga(reader);
}

} // namespace ImageLib
