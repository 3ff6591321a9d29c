#pragma once
// An image whose pixels live in a render-target texture. A Graphics drawing
// on it makes the texture the device's render target (every pass starts
// from transparent black, and alpha keeps the larger of the drawn and the
// existing value); drawn onto another image it is just a texture. Its
// pixels are read back into memory on demand, once per change: reads after
// the same pass reuse the copy.
//
// Main thread only.

#include <cstdint>

#include "framework/d3d/Surface.h"
#include "framework/d3d_interface/D3DImage.h"
#include "platform/d3d9/states.h"
#include "platform/d3d9/types.h"

namespace Kiln {

class RTImage : public D3DImage {
public:
    // On the application's interface, or on the given one.
    RTImage();
    explicit RTImage(D3DInterfaceImpl* d3d);
    RTImage(const RTImage&) = delete;
    RTImage& operator=(const RTImage&) = delete;
    ~RTImage() override;

    // A read-only view of the texture's content (the mode is not used);
    // without a texture, of the memory bits.
    void do_lock(Lock& lock, const IntRect& rect, int mode) override;
    void do_unlock(Lock& lock) override;
    // Through a 1 x 1 lock.
    Color ReadPixel(int x, int y) override;
    // Makes the render texture of that size (the old content is gone).
    void Create(int width, int height) override;
    // Whether the render texture exists.
    bool IsUsable() override;
    void begin_draw() override;
    void end_draw() override;
    platform::d3d9::texture* GetRenderTexture() override { return mRenderTexture; }
    // The texture's content in the 32-bit bits; the memory bits when there
    // is no texture.
    std::uint32_t* GetBits() override;

    // Releases every Direct3D object of the image (device loss); the next
    // drawing pass makes the texture again.
    virtual void cleanup();

    // The viewport used while drawing; applied at once during a pass.
    void SetViewport(int x, int y, int width, int height, float minZ, float maxZ);
    const platform::d3d9::viewport& GetViewport() const { return mViewport; }
    // The colour blend operation while drawing into the image (ADD at first).
    void SetBlendOp(std::uint32_t op) { mBlendOp = op; }
    std::uint32_t GetBlendOp() const { return mBlendOp; }
    // Whether a drawing pass has ended since the image was made.
    bool WasDrawnInto() const { return mDrawnInto; }
    // Copies of the texture into system memory made so far.
    int GetReadbackCount() const { return mReadbacks; }

protected:
    // Only during a pass is the texture the render target.
    bool IsDrawingInto() const override { return mRenderSurface != nullptr; }

private:
    // The system-memory copy of the texture, brought up to date when the
    // texture changed since it was taken; false when there is none.
    bool UpdateReadback();
    // Releases everything; unregister first when still registered.
    void ReleaseAll(bool reportUnlock);

    platform::d3d9::texture* mRenderTexture = nullptr;
    platform::d3d9::texture* mReadbackTexture = nullptr;
    platform::d3d9::viewport mViewport;
    platform::d3d9::viewport mSavedViewport;
    talvo::g::d3d::SurfacePtr mSavedTarget;
    talvo::g::d3d::SurfacePtr mSavedDepth;
    platform::d3d9::surface* mRenderSurface = nullptr;
    platform::d3d9::surface* mLockedSurface = nullptr;
    std::uint32_t mSavedSeparateAlpha = 0;
    std::uint32_t mSavedBlendOpAlpha = 0;
    std::uint32_t mSavedBlendOp = 0;
    std::uint32_t mBlendOp = platform::d3d9::blend_op_add;
    bool mDrawnInto = false;
    // The read-back copy shows the texture's current content.
    bool mReadbackValid = false;
    int mReadbacks = 0;
    // The memory bits hold the texture's content of this change count.
    int mBitsChangeCount = -1;
    bool mBitsValid = false;
    bool mRegistered = false;
};

} // namespace Kiln
