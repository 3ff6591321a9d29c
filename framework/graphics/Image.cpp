/*
 * Provides what all surfaces share: pixel locks that find their way through atlas parents,
 * copying, the release of linked atlases, and drawing defaults that mostly do nothing. A Lock
 * walks up to the image without a parent and calls its do_lock; its destructor repeats the walk
 * and calls do_unlock there. ReadPixel builds on Lock, while OutlineRectangle and FillSpans build
 * on FillRectangle, so a surface that implements those basics gets the rest with them. Destroying
 * a linked image passes its parent to one process-wide releaser function.
 */
#include "framework/graphics/Image.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>

#include "talvo/Log.h"
#include "talvo/Profiler.h"

namespace Kiln {

// ---------------------------------------------------------------------------
// Locks

Image::Lock::Lock(Image* image, const IntRect& rect, int mode) : mImage(image), mRect(), mMode(mode)
{
    // A null image leaves mBits null, just like a refused lock.
    if (image)
        Image::LockRedirect(image, *this, rect, mode);
}

Image::Lock::~Lock()
{
    // A lock that got no bits is not unlocked, so do_unlock runs only after a do_lock that granted
    // access.
    if (mBits)
        Image::UnlockRedirect(mImage, *this);
}

void Image::LockRedirect(Image* image, Lock& lock, IntRect rect, int mode)
{
    for (;;) {
        // Cutting at each level keeps a sub-image from reaching its neighbours in the atlas. For a
        // 32x32 sub-image at (100, 50), the rectangle (30, 30, 10, 10) is cut to (30, 30, 2, 2)
        // and becomes (130, 80, 2, 2) in the parent.
        rect = rect.Intersection(IntRect(0, 0, image->mWidth, image->mHeight));
        if (rect.width <= 0 || rect.height <= 0)
            return;
        if (!image->mParent) {
            image->do_lock(lock, rect, mode);
            return;
        }
        rect.x += image->mAtlasX;
        rect.y += image->mAtlasY;
        image = image->mParent.get();
    }
}

void Image::UnlockRedirect(Image* image, Lock& lock)
{
    // Starts from the image the lock was made with, so the parent chain must not change while the
    // lock lives.
    while (image->mParent)
        image = image->mParent.get();
    image->do_unlock(lock);
}

// ---------------------------------------------------------------------------
// Life

Image::Image() = default;

// The linked flag is not copied because the copy has not been counted as a use of the atlas; with
// the flag set, its destructor would give back a use it never took.
Image::Image(const Image& other)
    : mParent(other.mParent), mFilePath(other.mFilePath), mWidth(other.mWidth), mHeight(other.mHeight),
      mNumRows(other.mNumRows), mNumCols(other.mNumCols),
      mAnimation(other.mAnimation ? std::make_unique<ImageAnimation>(*other.mAnimation) : nullptr),
      mDrawingGraphics(other.mDrawingGraphics)
{
}

Image::~Image()
{
    // mParent still holds its reference here, so the releaser gets a pointer to a living atlas.
    if (mParent && mLinked)
        ReleaseImageLink(mParent.get());
}

void Image::SetAnimation(const ImageAnimation* animation)
{
    // The copy is made before the old animation is freed, so passing this image's own animation
    // works.
    mAnimation = animation ? std::make_unique<ImageAnimation>(*animation) : nullptr;
}

// ---------------------------------------------------------------------------
// Base behaviour of the virtual operations

int Image::GetMemorySize()
{
    if (mParent)
        return 88;
    // Computed in 64 bits and capped: a 32768x32768 image needs 4294967296 bytes for its pixels
    // alone and reports INT_MAX.
    const std::int64_t size = 89 + static_cast<std::int64_t>(mFilePath.size()) +
                              4 * static_cast<std::int64_t>(mWidth) * static_cast<std::int64_t>(mHeight);
    return static_cast<int>(std::min<std::int64_t>(size, INT_MAX));
}

bool Image::FillPolygon(const IntPoint*, int, const IntRect&, const Color&, int, int, int, bool) { return false; }

void Image::do_lock(Lock&, const IntRect&, int) {}

void Image::do_unlock(Lock&) {}

// A pixel outside the image, or one that cannot be locked, reads as transparent black.
Color Image::ReadPixel(int x, int y)
{
    talvo::ProfileBlock block("Image:do_get_pixel");
    Color color(0, 0, 0, 0);
    Lock lock(this, IntRect(x, y, 1, 1), 1);
    if (lock.mBits)
        color = Color(*lock.mBits);
    return color;
}

void Image::FillRectangle(const IntRect&, const Color&, int) {}

// Covers one pixel more than the width and height, and the side strips leave out the corners so
// that a translucent colour is not blended there twice. For (10, 10, 5, 4) the rows are y 10 and
// 14 with x 10 to 15, and the sides run from y 11 to 13.
void Image::OutlineRectangle(const IntRect& r, const Color& color, int drawMode)
{
    FillRectangle(IntRect(r.x, r.y, r.width + 1, 1), color, drawMode);
    FillRectangle(IntRect(r.x, r.y + r.height, r.width + 1, 1), color, drawMode);
    FillRectangle(IntRect(r.x, r.y + 1, 1, r.height - 1), color, drawMode);
    FillRectangle(IntRect(r.x + r.width, r.y + 1, 1, r.height - 1), color, drawMode);
}

void Image::ClearRectangle(const IntRect&) {}

void Image::DrawLineSegment(double, double, double, double, const Color&, int) {}

void Image::DrawLineSegmentAA(double, double, double, double, const Color&, int) {}

void Image::FillSpans(const Span* spans, int count, const Color& color, int drawMode)
{
    if (!spans)
        return;
    for (int i = 0; i < count; ++i)
        FillRectangle(IntRect(spans[i].x, spans[i].y, spans[i].width, 1), color, drawMode);
}

void Image::FillSpansCoverage(const Span*, int, const Color&, int, const std::uint8_t*, int, int, int, int) {}

void Image::BltImage(Image*, int, int, const IntRect&, const Color&, int) {}

void Image::BltImageF(Image*, float, float, const IntRect&, const IntRect&, const Color&, int) {}

void Image::BltImageRotated(Image*, float, float, const IntRect&, const IntRect&, const Color&, int, double, float, float) {}

void Image::BltImageStretched(Image*, const IntRect&, const IntRect&, const IntRect&, const Color&, int, bool) {}

void Image::BltImageMatrix(Image*, float, float, const Matrix3x3&, const IntRect&, const Color&, int, const IntRect&, bool)
{
}

void Image::BltTexturedTriangles(Image*, const TexturedTriangle*, int, const IntRect&, const Color&, int, float, float, bool)
{
}

void Image::BltTexturedTriangleList(Image*, const TexturedTriangle* const*, int, const IntRect&, const Color&, int, float,
                                    float, bool)
{
}

void Image::BltImageMirror(Image*, int, int, const IntRect&, const Color&, int) {}

void Image::BltImageStretchedMirror(Image*, const IntRect&, const IntRect&, const IntRect&, const Color&, int, bool) {}

void Image::Create(int, int) {}

bool Image::IsUsable() { return true; }

void Image::begin_draw() {}

void Image::end_draw() {}

platform::d3d9::texture* Image::GetRenderTexture() { return nullptr; }

// ---------------------------------------------------------------------------
// Process-wide pieces

Image* GetEmptyImage()
{
    static Image empty;
    return &empty;
}

namespace {
std::atomic<ImageLinkReleaser> gImageLinkReleaser{nullptr};
}

void SetImageLinkReleaser(ImageLinkReleaser releaser) { gImageLinkReleaser = releaser; }

ImageLinkReleaser GetImageLinkReleaser() { return gImageLinkReleaser; }

void ReleaseImageLink(Image* atlas)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces it in between.
    if (ImageLinkReleaser releaser = gImageLinkReleaser.load()) {
        releaser(atlas);
        return;
    }
    // Only the registry marks images as linked, and the composition installs
    // its releaser along with it.
    talvo::log_error.write("A linked image was released with no image link registry installed\n");
}

} // namespace Kiln
