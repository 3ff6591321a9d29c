// What the graphics layer installs for the framework core.

#include <cstring>

#include "framework/core/app/AppParts.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureRecord.h"
#include "framework/graphics/image/ImageWriter.h"

namespace Kiln {

namespace {

// Fills the tables returned by GetGraphicsParts and GetAppParts with callbacks, so that code
// holding only those tables can create drawing contexts, build, inspect and reset memory images,
// copy out pixels and write PNG or JPEG files. InstallGraphicsParts makes the assignments and has
// to run before the callbacks are used. The helpers above it do the longer jobs, and both file
// writers pass their pixels through ToPicture first.
MemoryImageFacts DescribeMemoryImage(MemoryImage* image)
{
    MemoryImageFacts facts;
    facts.image = image;
    facts.width = image->GetWidth();
    facts.height = image->GetHeight();
    facts.hasBits = image->HasBits();
    facts.hasPackedBits = image->HasPackedBits();
    facts.packedSize = image->GetPackedSize();
    facts.hasColorTable = image->GetColorTable() != nullptr;
    // Without a texture record, the texture fields keep the values that MemoryImageFacts starts
    // with.
    if (const TextureRecord* texture = image->GetTextureData()) {
        facts.hasTextureData = true;
        facts.textureMemory = texture->GetTextureMemory();
        facts.textureFormat = texture->GetTextureFormat();
    }
    facts.hasNativeAlpha = image->HasNativeAlpha();
    facts.hasAlphaRuns = image->HasAlphaRuns();
    facts.hasAdditiveRuns = image->HasAdditiveRuns();
    facts.isVolatile = image->IsVolatile();
    facts.forced = image->IsAlphaFixed();
    facts.hasAlpha = image->HasTranslucentPixels();
    facts.hasTrans = image->HasTransparentPixels();
    facts.path = image->GetFilePath();
    return facts;
}

bool CopyImagePixels(Image* image, std::vector<std::uint32_t>& argb, int& width, int& height)
{
    // The cast yields null both for a null pointer and for an image of another kind. The function
    // then returns false and leaves the output arguments untouched.
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (!memory)
        return false;
    // Pixels are fetched from a copy, so GetBits is not called on the caller's image.
    MemoryImage copy(*memory);
    width = copy.GetWidth();
    height = copy.GetHeight();
    // Negative sizes are raised to zero before the conversion, since -1 as a size_t would be an
    // enormous count.
    const std::size_t count = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    // An empty image gives a null pointer and a count of 0, which form a valid empty range: argb
    // is cleared and the call still succeeds.
    const std::uint32_t* bits = count ? copy.GetBits() : nullptr;
    argb.assign(bits, bits + count);
    return true;
}

// Pixels in a picture of their own, as the writers take them.
bool ToPicture(const std::uint32_t* argb, int width, int height, ImageLib::Image& picture)
{
    // The null test comes first, so no picture is allocated when there are no pixels to copy.
    if (!argb || !picture.Allocate(width, height))
        return false;
    // Copies 4 bytes per pixel in one block, so argb must hold width times height pixels with no
    // padding between rows.
    std::memcpy(picture.Bits(), argb, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return true;
}

} // namespace

void InstallGraphicsParts()
{
    GetGraphicsParts().makeGraphics = [](Image* destination) -> std::unique_ptr<Graphics> {
        return std::make_unique<ImageGraphics>(destination);
    };
    // This must stay a reference, because assignments to a copy would not reach the shared table.
    AppParts& parts = GetAppParts();
    parts.reinitialiseImage = [](MemoryImage* image) { image->Reinitialise(); };
    parts.dropDerivedBuffers = [](MemoryImage* image) { image->DropDerivedBuffers(); };
    parts.dropBuffersAndTextures = [](MemoryImage* image) { image->DropAllBuffers(); };
    parts.describeMemoryImage = &DescribeMemoryImage;
    parts.makeMemoryImage = [](int width, int height) -> std::shared_ptr<Image> {
        auto image = std::make_shared<MemoryImage>();
        // Create runs before the pointer is converted to the base type, so callers receive an
        // image already sized.
        image->Create(width, height);
        return image;
    };
    parts.copyImagePixels = &CopyImagePixels;
    parts.writePng = [](const std::string& path, const std::uint32_t* argb, int width, int height) {
        ImageLib::Image picture;
        // The && stops at the first failure, so no file is written when the picture could not be
        // filled.
        return ToPicture(argb, width, height, picture) && ImageLib::WritePngFile(path, picture);
    };
    parts.writeJpeg = [](const std::string& path, const std::uint32_t* argb, int width, int height, int quality) {
        ImageLib::Image picture;
        return ToPicture(argb, width, height, picture) && ImageLib::WriteJpegFile(path, picture, quality);
    };
}

} // namespace Kiln
