#pragma once
// The abstract surface of the framework. Every drawable or drawable-into
// surface is an image; the drawing operations are virtual and do nothing in
// the base class, so each kind of surface implements what it supports. An
// image can be a sub-image of an atlas: a rectangle of a parent image that
// holds the pixels.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/resources/AnimInfo.h"
#include "framework/core/types/Color.h"
#include "framework/core/types/DrawTypes.h"
#include "framework/core/types/IntRect.h"
#include "framework/core/util/AffineTransform.h"

namespace platform::d3d9 {
class texture;
}

namespace Kiln {

class Graphics;

// The animation description of an animation strip lives with the framework
// core, whose resource manager fills it in.
using ImageAnimation = AnimInfo;

class Image {
public:
    // Direct access to the pixels of a rectangle for the lifetime of the
    // object. Test bits for null before use: null means not locked.
    class Lock {
    public:
        // mode 1 reads; 0, 2 and 3 may write.
        Lock(Image* image, const IntRect& rect, int mode);
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        virtual ~Lock();

        // For do_lock implementations; bits null and pitch 0 refuse access.
        void Set(const IntRect& rect, std::uint32_t* bits, int pitch)
        {
            mRect = rect;
            mBits = bits;
            mPitch = pitch;
        }

        Image* mImage;
        IntRect mRect;
        int mMode;
        std::uint32_t* mBits = nullptr; // first pixel of mRect, 0xAARRGGBB
        int mPitch = 0;                 // bytes from one row to the next
    };

    Image();
    // Shares the parent; takes path, size, grid and drawing graphics; deep
    // copies the animation. The atlas rectangle starts empty, the linked
    // flag clear.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // Virtual operations, in their fixed order.
    virtual int GetMemorySize();
    // Whether the image drew the polygon itself.
    virtual bool FillPolygon(const IntPoint* points, int count, const IntRect& clip, const Color& color, int drawMode,
                             int tx, int ty, bool convex);
    virtual void do_lock(Lock& lock, const IntRect& rect, int mode);
    virtual void do_unlock(Lock& lock);
    virtual Color ReadPixel(int x, int y);
    virtual void FillRectangle(const IntRect& rect, const Color& color, int drawMode);
    virtual void OutlineRectangle(const IntRect& rect, const Color& color, int drawMode);
    virtual void ClearRectangle(const IntRect& rect);
    virtual void DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void DrawLineSegmentAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void FillSpans(const Span* spans, int count, const Color& color, int drawMode);
    // Each pixel's alpha is weighted by its byte of the coverage map, whose
    // first byte covers (coverX, coverY).
    virtual void FillSpansCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                   const std::uint8_t* coverage, int coverX, int coverY, int coverWidth, int coverHeight);
    virtual void BltImage(Image* source, int x, int y, const IntRect& srcRect, const Color& color, int drawMode);
    virtual void BltImageF(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip, const Color& color,
                           int drawMode);
    virtual void BltImageRotated(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip,
                                 const Color& color, int drawMode, double angle, float centerX, float centerY);
    virtual void BltImageStretched(Image* source, const IntRect& destRect, const IntRect& srcRect, const IntRect& clip,
                                   const Color& color, int drawMode, bool fastStretch);
    virtual void BltImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                                const Color& color, int drawMode, const IntRect& srcRect, bool linearBlend);
    virtual void BltTexturedTriangles(Image* source, const TexturedTriangle* triangles, int count, const IntRect& clip,
                                      const Color& color, int drawMode, float tx, float ty, bool linearBlend);
    virtual void BltTexturedTriangleList(Image* source, const TexturedTriangle* const* triangles, int count,
                                         const IntRect& clip, const Color& color, int drawMode, float tx, float ty,
                                         bool linearBlend);
    virtual void BltImageMirror(Image* source, int x, int y, const IntRect& srcRect, const Color& color, int drawMode);
    virtual void BltImageStretchedMirror(Image* source, const IntRect& destRect, const IntRect& srcRect, const IntRect& clip,
                                         const Color& color, int drawMode, bool fastStretch);
    virtual void Create(int width, int height);
    virtual bool IsUsable();
    virtual void begin_draw();
    virtual void end_draw();
    virtual platform::d3d9::texture* GetRenderTexture();

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    void SetDrawingGraphics(Graphics* graphics) { mDrawingGraphics = graphics; }
    Graphics* GetDrawingGraphics() const { return mDrawingGraphics; }

    const std::shared_ptr<Image>& GetParent() const { return mParent; }
    int GetAtlasX() const { return mAtlasX; }
    int GetAtlasY() const { return mAtlasY; }
    int GetAtlasWidth() const { return mAtlasWidth; }
    int GetAtlasHeight() const { return mAtlasHeight; }
    bool IsLinked() const { return mLinked; }
    // Only image links set it; the destructor then releases the atlas use.
    void SetLinked(bool linked) { mLinked = linked; }

    const std::string& GetFilePath() const { return mFilePath; }
    void SetFilePath(const std::string& path) { mFilePath = path; }
    int GetRows() const { return mNumRows; }
    int GetColumns() const { return mNumCols; }
    void SetGrid(int rows, int columns)
    {
        mNumRows = rows;
        mNumCols = columns;
    }
    const ImageAnimation* GetAnimation() const { return mAnimation.get(); }
    // Takes a deep copy; null removes it.
    void SetAnimation(const ImageAnimation* animation);

    void SetPremultipliedAlpha(bool premultiplied) { mPremultipliedAlpha = premultiplied; }
    bool IsPremultipliedAlpha() const { return mPremultipliedAlpha; }

    // Locks through the parent chain, adding each sub-image's offset. The
    // rectangle is cut to every image on the way; an empty result locks
    // nothing.
    static void LockRedirect(Image* image, Lock& lock, IntRect rect, int mode);
    // Hands the lock to the image that owns the pixels.
    static void UnlockRedirect(Image* image, Lock& lock);

    // Set by the back end when it draws the image.
    bool mDrawn = false;

protected:
    std::shared_ptr<Image> mParent;
    int mAtlasX = 0;
    int mAtlasY = 0;
    int mAtlasWidth = 0;
    int mAtlasHeight = 0;
    bool mLinked = false;
    std::string mFilePath;
    int mWidth = 0;
    int mHeight = 0;
    int mNumRows = 1;
    int mNumCols = 1;
    std::unique_ptr<ImageAnimation> mAnimation;
    Graphics* mDrawingGraphics = nullptr;
    bool mPremultipliedAlpha = false;
};

// The process-wide empty image: size 0, every operation does nothing.
Image* GetEmptyImage();

// The image link registry's release of one use of an atlas, installed by
// the program's composition. Image destructors call it for linked
// sub-images.
using ImageLinkReleaser = void (*)(Image* atlas);
void SetImageLinkReleaser(ImageLinkReleaser releaser);
// Null when none is installed.
ImageLinkReleaser GetImageLinkReleaser();
void ReleaseImageLink(Image* atlas);

} // namespace Kiln
