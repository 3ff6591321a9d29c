// The textures of memory images: made on the first draw, refilled when the
// pixels change, dropped with the image or when the device loses its memory.

#include <atomic>

#include "framework/d3d_interface/D3DInterfaceImpl.h"
#include "framework/d3d_interface/DXError.h"
#include "framework/graphics/MemoryImage.h"

namespace Kiln {

bool D3DInterfaceImpl::CreateImageTexture(MemoryImage* image)
{
    if (!image)
        return false;
    // The device belongs to the main thread: a loader thread never builds
    // textures; the image gets them at its first draw.
    if (!OnMainThread()) {
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true))
            WriteD3DLog("", "Textures are only made on the main thread; a texture request of another thread "
                            "was left to the next draw");
        return false;
    }
    if (!HasDevice())
        return false;

    if (platform::d3d9::texture* target = image->GetRenderTexture()) {
        if (image->GetTextureData())
            return true;
        auto* data = new TextureData(mDevice.get());
        data->SetSingleTexture(target, image->GetWidth(), image->GetHeight(), kTextureFormatA8R8G8B8);
        image->SetTextureData(data);
        return true;
    }

    auto* data = static_cast<TextureData*>(image->GetTextureData());
    bool made = false;
    bool purge = false;
    if (!data) {
        data = new TextureData(mDevice.get());
        made = true;
        purge = image->GetPurgeAfterUpload();
        AutoCrit lock(GetLock());
        image->SetTextureData(data);
        mImageSet.insert(image);
    }

    if (data->GetFormat() == kTextureFormatNone || data->GetWidth() != image->GetWidth() ||
        data->GetHeight() != image->GetHeight() || data->GetChangeCount() != image->GetChangeCount() ||
        data->GetTextureFlags() != image->GetTextureHints())
        data->create_direct3d_textures(image, *mDevice);

    if (made && purge)
        image->PurgeBits();
    return data->GetFormat() != kTextureFormatNone;
}

void D3DInterfaceImpl::RemoveImageTextures(MemoryImage* image)
{
    if (!image)
        return;
    // Images are released on loader threads too: the record goes under the
    // lock that the device-loss handler also holds.
    AutoCrit lock(GetLock());
    auto* data = static_cast<TextureData*>(image->GetTextureData());
    if (!data)
        return;
    image->SetTextureData(nullptr);
    delete data;
    mImageSet.erase(image);
}

} // namespace Kiln
