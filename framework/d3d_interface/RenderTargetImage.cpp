/*
 * Lets an image be drawn into by the device and read back as pixels. A pass opened by begin_draw
 * and closed by end_draw sends drawing to a texture and then restores the outer target. Reading
 * takes two cached steps: do_lock copies the texture into a system-memory texture, and GetBits
 * copies that into the MemoryImage array. end_draw marks both copies stale. On device loss the
 * registered callback frees the device objects, and the next begin_draw builds the texture anew at
 * the kept size.
 */
#include "framework/d3d_interface/RenderTargetImage.h"

#include <cstring>

#include "framework/core/app/App.h"
#include "framework/d3d/Device.h"
#include "framework/d3d_interface/D3DDrawingInternal.h"
#include "framework/d3d_interface/D3DInterfaceImpl.h"
#include "framework/d3d_interface/DXError.h"
#include "framework/graphics/Graphics.h"
#include "talvo/Profiler.h"

namespace Kiln {

namespace d3d9 = platform::d3d9;

RTImage::RTImage() : RTImage(InterfaceOf(GetKilnApp())) {}

RTImage::RTImage(D3DInterfaceImpl* d3d) : D3DImage(d3d ? &d3d->GetApp() : GetKilnApp(), d3d)
{
    // Drawn in opaque white, the image blends with source factor ONE.
    SetPremultipliedAlpha(true);
}

RTImage::~RTImage()
{
    try {
        ReleaseAll(true);
    } catch (...) {
        // Reported where it was thrown; the rest goes with the image.
    }
}

// May run repeatedly, from the destructor, cleanup and Create: released pointers are cleared, so a
// second run finds nothing to free. Width and height stay, because begin_draw needs them to
// recreate the texture.
void RTImage::ReleaseAll(bool reportUnlock)
{
    // Unregistered before the texture goes, so device loss never reaches a
    // half-released image.
    if (mRegistered && mInterface)
        mInterface->RemoveRTImage(this);
    mRegistered = false;
    if (mLockedSurface) {
        const d3d9::hresult result = mLockedSurface->unlock_rect();
        if (reportUnlock)
            CheckDXError(result, "");
    }
    ReleaseAndClear(mRenderSurface);
    mSavedTarget.reset();
    mSavedDepth.reset();
    ReleaseAndClear(mLockedSurface);
    ReleaseAndClear(mReadbackTexture);
    ReleaseAndClear(mRenderTexture);
    mReadbackValid = false;
    mBitsValid = false;
}

void RTImage::cleanup()
{
    talvo::ProfileBlock block("RTImage:cleanup");
    ReleaseAll(true);
}

void RTImage::Create(int width, int height)
{
    talvo::ProfileBlock block("RTImage:Create");
    // A texture of the old size goes, and so does the texture record that
    // holds it.
    ReleaseAll(true);
    // CreateImageTexture returns at once when a record exists, so a record left here would go on
    // naming the old texture.
    if (mInterface && GetTextureData())
        mInterface->RemoveImageTextures(this);

    mWidth = width;
    mHeight = height;
    // A failed creation leaves the pointer null instead of throwing; the image then works from its
    // memory bits alone and IsUsable reports false.
    if (mInterface && mInterface->HasDevice() && width > 0 && height > 0)
        mRenderTexture = mInterface->GetDevice().create_direct3d_texture(
            std::nothrow, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), d3d9::fmt_a8r8g8b8, 1,
            d3d9::usage_render_target, d3d9::pool_default);
    mViewport.x = 0;
    mViewport.y = 0;
    mViewport.width = static_cast<std::uint32_t>(width > 0 ? width : 0);
    mViewport.height = static_cast<std::uint32_t>(height > 0 ? height : 0);
    mViewport.min_z = 0.0f;
    mViewport.max_z = 1.0f;
    MemoryImage::Create(width, height);
    if (mRenderTexture) {
        mInterface->AddRTImage(this, [this] { cleanup(); });
        mRegistered = true;
    }
    // The qualified call matters: the override would try to read back a texture that nothing has
    // been drawn into.
    MemoryImage::GetBits();
}

bool RTImage::IsUsable() { return mRenderTexture != nullptr; }

void RTImage::begin_draw()
{
    talvo::ProfileBlock block("RTImage:begin_draw");
    // A non-null mRenderSurface marks an open pass, so a second begin_draw inside it changes
    // nothing and cannot overwrite the saved target with the image's own.
    if (!mInterface || !mInterface->HasDevice() || mRenderSurface)
        return;
    // After device loss the texture comes back here (its content is gone;
    // every pass clears it anyway).
    if (!mRenderTexture)
        Create(mWidth, mHeight);
    if (!mRenderTexture)
        return;
    if (d3d9::failed(mRenderTexture->get_surface_level(0, &mRenderSurface)) || !mRenderSurface) {
        mRenderSurface = nullptr;
        return;
    }

    D3DInterfaceImpl& d3d = *mInterface;
    talvo::g::d3d::Device& device = d3d.GetDevice();
    // Setting a render target resets the Direct3D viewport to the whole target, so the old one is
    // saved before and the image's own is set after. No depth surface is bound during the pass.
    device.get_viewport(mSavedViewport);
    mSavedTarget = device.get_render_target(0);
    mSavedDepth = device.get_depth_stencil_surface();
    device.set_render_target(mRenderSurface, static_cast<d3d9::surface*>(nullptr));
    device.set_viewport(mViewport);
    d3d.SetupDrawMode(ImageGraphics::Of(GetDrawingGraphics()));
    d3d.BeginScene();
    device.clear(0, nullptr, d3d9::clear_target, 0, 0, 1.0f);

    mSavedSeparateAlpha = device.render_state(d3d9::rs_separate_alpha_blend_enable);
    mSavedBlendOpAlpha = device.render_state(d3d9::rs_blend_op_alpha);
    mSavedBlendOp = device.render_state(d3d9::rs_blend_op);
    // Alpha keeps the larger value: an opaque pixel stays opaque when
    // something translucent is drawn over it.
    d3d.SetRenderState(d3d9::rs_separate_alpha_blend_enable, 1);
    // With 255 stored and 128 drawn over it, the maximum keeps 255, where ordinary source-alpha
    // blending would leave about 191.
    d3d.SetRenderState(d3d9::rs_blend_op_alpha, d3d9::blend_op_max);
    d3d.SetRenderState(d3d9::rs_blend_op, mBlendOp);
}

void RTImage::end_draw()
{
    talvo::ProfileBlock block("RTImage:end_draw");
    if (!mRenderSurface)
        return;
    D3DInterfaceImpl& d3d = *mInterface;
    if (d3d.HasDevice()) {
        d3d.SetRenderState(d3d9::rs_separate_alpha_blend_enable, mSavedSeparateAlpha);
        d3d.SetRenderState(d3d9::rs_blend_op_alpha, mSavedBlendOpAlpha);
        d3d.SetRenderState(d3d9::rs_blend_op, mSavedBlendOp);
    }
    d3d.EndScene();
    if (d3d.HasDevice()) {
        talvo::g::d3d::Device& device = d3d.GetDevice();
        device.set_render_target(mSavedTarget.get(), mSavedDepth.get());
        device.set_viewport(mSavedViewport);
    }
    ReleaseAndClear(mRenderSurface);
    mSavedTarget.reset();
    mSavedDepth.reset();
    mDrawnInto = true;
    mReadbackValid = false;
    mBitsValid = false;
    MarkBitsChanged();
}

// True means mReadbackTexture holds the texture's current pixels. The transfer is skipped while
// mReadbackValid holds, so several reads after one pass cost one copy; a failure leaves the flag
// false and the next read tries again.
bool RTImage::UpdateReadback()
{
    if (!mRenderTexture || !mInterface || !mInterface->HasDevice())
        return false;
    talvo::g::d3d::Device& device = mInterface->GetDevice();
    if (!mReadbackTexture) {
        // get_render_target_data needs a system-memory destination of the same size and format as
        // the render target, hence this pool and the repeated dimensions.
        mReadbackTexture = device.create_direct3d_texture(std::nothrow, static_cast<std::uint32_t>(mWidth),
                                                          static_cast<std::uint32_t>(mHeight), d3d9::fmt_a8r8g8b8, 1, 0,
                                                          d3d9::pool_system_mem);
        mReadbackValid = false;
        if (!mReadbackTexture)
            return false;
    }
    if (mReadbackValid)
        return true;

    talvo::ProfileBlock block("RTImage:do_lock:CopyRects");
    d3d9::surface* source = nullptr;
    d3d9::surface* dest = nullptr;
    d3d9::hresult result = mRenderTexture->get_surface_level(0, &source);
    if (d3d9::succeeded(result))
        result = mReadbackTexture->get_surface_level(0, &dest);
    if (d3d9::succeeded(result))
        result = device.d3d_device()->get_render_target_data(source, dest);
    ReleaseAndClear(source);
    ReleaseAndClear(dest);
    if (d3d9::failed(result))
        return false;
    mReadbackValid = true;
    ++mReadbacks;
    return true;
}

// A refused or failed lock returns without calling lock.Set, so the caller has to check mBits, as
// GetBits does.
void RTImage::do_lock(Lock& lock, const IntRect& rect, int mode)
{
    talvo::ProfileBlock block("RTImage:do_lock");
    if (!mRenderTexture) {
        // Without a texture, reads come from the memory bits.
        MemoryImage::do_lock(lock, rect, mode);
        return;
    }
    // One lock at a time: the copy cannot be refreshed while it is locked.
    if (mLockedSurface || !UpdateReadback())
        return;
    if (d3d9::failed(mReadbackTexture->get_surface_level(0, &mLockedSurface)) || !mLockedSurface) {
        mLockedSurface = nullptr;
        return;
    }

    talvo::ProfileBlock lockBlock("RTImage:do_lock:LockRect");
    const d3d9::rect area{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    d3d9::locked_rect locked;
    if (d3d9::failed(mLockedSurface->lock_rect(&locked, &area, d3d9::lock_read_only)) || !locked.bits) {
        // Without this release, mLockedSurface would count as a held lock and block later ones.
        ReleaseAndClear(mLockedSurface);
        return;
    }
    lock.Set(rect, static_cast<std::uint32_t*>(locked.bits), locked.pitch);
}

void RTImage::do_unlock(Lock& lock)
{
    if (!mLockedSurface) {
        MemoryImage::do_unlock(lock);
        return;
    }
    mLockedSurface->unlock_rect();
    ReleaseAndClear(mLockedSurface);
    // The lock is a view of the texture: whatever a writing lock left in the
    // copy is not in the texture, so the next read copies it afresh.
    if (lock.mMode != 1)
        mReadbackValid = false;
}

Color RTImage::ReadPixel(int x, int y) { return Image::ReadPixel(x, y); }

std::uint32_t* RTImage::GetBits()
{
    talvo::ProfileBlock block("RTImage:GetBits");
    std::uint32_t* bits = MemoryImage::GetBits();
    if (!mRenderTexture)
        return bits;
    if (mBitsValid && mBitsChangeCount == GetChangeCount())
        return bits;
    {
        Lock lock(this, IntRect(0, 0, mWidth, mHeight), 1);
        // When the lock fails, the array is returned as it was and nothing is marked valid, so the
        // next call tries again.
        if (!lock.mBits)
            return bits;
        // Rows are copied singly because the pitch may exceed the row: at width 100 and a pitch of
        // 512, row 2 starts at byte 1024 in the source but at pixel 200, byte 800, in the array.
        const std::size_t row = static_cast<std::size_t>(mWidth) * 4;
        const auto* source = reinterpret_cast<const std::uint8_t*>(lock.mBits);
        for (int y = 0; y < mHeight; ++y)
            std::memcpy(bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth),
                        source + static_cast<std::size_t>(y) * static_cast<std::size_t>(lock.mPitch), row);
    }
    mBitsValid = true;
    mBitsChangeCount = GetChangeCount();
    return bits;
}

// The viewport lasts across passes until Create resets it to the full image. Negative values
// become 0 because the fields are unsigned: -5 would otherwise turn into 4294967291.
void RTImage::SetViewport(int x, int y, int width, int height, float minZ, float maxZ)
{
    if (!mRenderTexture || !mInterface)
        return;
    mViewport.x = static_cast<std::uint32_t>(x > 0 ? x : 0);
    mViewport.y = static_cast<std::uint32_t>(y > 0 ? y : 0);
    mViewport.width = static_cast<std::uint32_t>(width > 0 ? width : 0);
    mViewport.height = static_cast<std::uint32_t>(height > 0 ? height : 0);
    mViewport.min_z = minZ;
    mViewport.max_z = maxZ;
    // Outside a pass the device draws elsewhere: the viewport waits for the
    // next pass.
    if (mRenderSurface && mInterface->HasDevice())
        mInterface->GetDevice().set_viewport(mViewport);
}

} // namespace Kiln
