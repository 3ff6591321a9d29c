// What the graphics layer installs for the framework core.

#include "framework/core/app/AppParts.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace Kiln {

void InstallGraphicsParts()
{
    GetGraphicsParts().makeGraphics = [](Image* destination) -> std::unique_ptr<Graphics> {
        return std::make_unique<ImageGraphics>(destination);
    };
    AppParts& parts = GetAppParts();
    parts.reinitialiseImage = [](MemoryImage* image) { image->Reinitialise(); };
    parts.dropDerivedBuffers = [](MemoryImage* image) { image->DropDerivedBuffers(); };
    parts.dropBuffersAndTextures = [](MemoryImage* image) { image->DropAllBuffers(); };
}

} // namespace Kiln
