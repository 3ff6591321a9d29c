// Feeds arbitrary bytes to the image link file reader, then resolves the
// texture name it gives against a few picture folders.

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/graphics/ImageLinkRegistry.h"
#include "fuzz_entry.h"

namespace fuzz_image_link {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_image_link)(const uint8_t* data, size_t size)
{
    const Kiln::ImageLinkInfo info = Kiln::ParseImageLink(reinterpret_cast<const char*>(data), size);
    if (info.mTextureName.size() > Kiln::kImageLinkFileLimit)
        __builtin_trap();
    for (const char* folder : {"", "gfx", "gfx/items/deep"}) {
        const std::string path = Kiln::ResolveLinkTexturePath(folder, info.mTextureName);
        if (path.size() > info.mTextureName.size() + std::string(folder).size() + 1)
            __builtin_trap();
    }
    return 0;
}

} // namespace fuzz_image_link
