// Feeds arbitrary bytes to the TGA decoder through a file, as the loader does.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/graphics/image/ImageDecoders.h"
#include "fuzz_entry.h"

namespace fuzz_tga {
namespace {

std::string WriteInput(const uint8_t* data, size_t size, const char* extension)
{
    const std::string path = "/tmp/orvelle-fuzz-" + std::to_string(getpid()) + extension;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_tga)(const uint8_t* data, size_t size)
{
    const ImageLib::ImageDecoder* decoder = ImageLib::FindImageDecoder(".tga");
    const std::string path = WriteInput(data, size, ".tga");
    auto image = decoder->mDecodeFile(path);
    if (image && (image->mWidth <= 0 || image->mHeight <= 0 || !image->Bits()))
        __builtin_trap();
    // The corners of the picture must be readable.
    if (image) {
        volatile std::uint32_t sum = image->Bits()[0];
        sum = sum + image->Bits()[static_cast<std::size_t>(image->mWidth) * image->mHeight - 1];
    }
    std::remove(path.c_str());
    return 0;
}

} // namespace fuzz_tga
