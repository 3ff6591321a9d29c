// Image drawing of the drawing context.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/GraphicsMath.h"
#include "framework/graphics/Image.h"

namespace Kiln {

using graphics_math::AddSat;
using graphics_math::Intersect;
using graphics_math::Saturate;
using graphics_math::TruncToInt;

namespace {

// Turns draw requests on the context into blits on the image returned by Dest(). A typical request
// is checked for a null image and a source rectangle outside the image, moved into parent
// coordinates, shifted by mTransX and mTransY, and handed on with the tint and draw mode. Unscaled
// whole-pixel copies are cut to mClipRect here, while stretched, fractional, rotated, matrix and
// triangle blits receive the clip rectangle as an argument. The transform methods choose among
// these draws, and the box method builds a frame from many source-rectangle draws on copies of the
// context with narrower clips.
struct Source {
    Image* image;
    IntRect rect;
};

// A sub-image is drawn from its parent, one level up.
Source ToParent(Image* image, IntRect rect)
{
    // The rectangle must already have been checked against the sub-image, because after this shift
    // it could reach into neighbouring parts of the parent and still lie inside it. With the
    // sub-image at (64, 32), the rectangle (2, 3, 10, 10) becomes (66, 35, 10, 10).
    if (Image* parent = image->GetParent().get()) {
        rect.x += image->GetAtlasX();
        rect.y += image->GetAtlasY();
        return {parent, rect};
    }
    return {image, rect};
}

// Reads the image at once, so callers test for null first. An image without extent gives an empty
// rectangle, which InsideImage refuses.
IntRect WholeImage(const Image* image) { return IntRect(0, 0, image->GetWidth(), image->GetHeight()); }

// Whether rect is a non-empty part of the image. The blits read the source
// without bounds checks of their own.
bool InsideImage(const Image* image, const IntRect& rect)
{
    // The sums are 64-bit because a large x plus a width could overflow an int and wrap to a
    // negative value that passes the comparison.
    return rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
           static_cast<std::int64_t>(rect.x) + rect.width <= image->GetWidth() &&
           static_cast<std::int64_t>(rect.y) + rect.height <= image->GetHeight();
}

// Rounds toward negative infinity, where the built-in division rounds toward zero. Tile origins
// can lie on either side of the clip, so negative numerators occur. The divisor must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // Only an inexact quotient with operands of opposite sign needs the step down: -7 / 4
    // truncates to -1 and becomes -2, while -8 / 4 is exactly -2 and stays.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The tiles k of [0, count) at base + k * step, each step wide, that meet
// [lo, lo + size): first and end (exclusive).
void VisibleTiles(std::int64_t base, int step, std::int64_t lo, std::int64_t size, int count, int& first, int& end)
{
    // A tile counts once its right edge passes lo, and stops counting when its left edge reaches
    // lo + size. With base 10, step 16, lo 50 and size 40, first is floor(24 / 16) + 1 = 2 and end
    // is floor(79 / 16) + 1 = 5. Tile 2 covers 42 to 58, and tile 5 would start at 90, just past
    // the span.
    std::int64_t a = FloorDiv(lo - step - base, step) + 1;
    std::int64_t b = FloorDiv(lo + size - base - 1, step) + 1;
    a = a < 0 ? 0 : a;
    b = b > count ? count : b;
    first = static_cast<int>(a);
    // If the span lies beyond the last tile, b is cut to count and drops below a. Raising end to a
    // then makes the caller's loop run zero times.
    end = static_cast<int>(b < a ? a : b);
}

} // namespace

// ---------------------------------------------------------------------------
// Whole images and source rectangles

void ImageGraphics::DrawImage(Image* image, int x, int y)
{
    if (!image)
        return;
    // The untranslated x and y are passed on, since DrawImageSrcRect adds the translation itself
    // and adding it here too would shift the image twice.
    if (mScaleX != 1.0f || mScaleY != 1.0f) {
        DrawImageSrcRect(image, x, y, WholeImage(image));
        return;
    }
    // The translation is truncated before the addition, so whole-pixel draws move together by the
    // same integer offset.
    const int X = AddSat(x, TruncToInt(mTransX));
    const int Y = AddSat(y, TruncToInt(mTransY));
    const IntRect visible = Intersect(IntRect(X, Y, image->GetWidth(), image->GetHeight()), mClipRect);
    if (visible.width <= 0 || visible.height <= 0)
        return;
    // Whatever the clip cut from the left and top is skipped in the source as well. With X = -5
    // and a clip starting at 0, visible.x is 0 and the source starts at column 5.
    const IntRect src(Saturate(static_cast<std::int64_t>(visible.x) - X), Saturate(static_cast<std::int64_t>(visible.y) - Y),
                      visible.width, visible.height);
    const Source s = ToParent(image, src);
    Dest()->BltImage(s.image, visible.x, visible.y, s.rect, Tint(), mDrawMode);
}

void ImageGraphics::DrawSharedImage(const std::shared_ptr<Image>& image, int x, int y) { DrawImage(image.get(), x, y); }

void ImageGraphics::DrawImageSrcRect(Image* image, int x, int y, const IntRect& src)
{
    // A rectangle that is empty or reaches past the image draws nothing at all rather than being
    // trimmed. DrawImageBox relies on this for pieces without extent.
    if (!image || !InsideImage(image, src))
        return;
    const Source s = ToParent(image, src);
    BltClipped(s.image, AddSat(x, TruncToInt(mTransX)), AddSat(y, TruncToInt(mTransY)), s.rect);
}

void ImageGraphics::DrawSharedImageSrcRect(const std::shared_ptr<Image>& image, int x, int y, const IntRect& src)
{
    DrawImageSrcRect(image.get(), x, y, src);
}

// Draws the resolved source at the translated (X, Y), honouring the scale.
void ImageGraphics::BltClipped(Image* source, int X, int Y, const IntRect& src)
{
    // Expects src to be checked already and to be in the coordinates of source, which may be a
    // parent image.
    if (mScaleX == 1.0f && mScaleY == 1.0f) {
        const IntRect visible = Intersect(IntRect(X, Y, src.width, src.height), mClipRect);
        if (visible.width <= 0 || visible.height <= 0)
            return;
        // The source origin advances by the amount clipped: with src.x = 32, X = 90 and a clip
        // starting at 100, the copy begins at source column 42.
        const IntRect part(Saturate(src.x + (static_cast<std::int64_t>(visible.x) - X)),
                           Saturate(src.y + (static_cast<std::int64_t>(visible.y) - Y)), visible.width, visible.height);
        Dest()->BltImage(source, visible.x, visible.y, part, Tint(), mDrawMode);
        return;
    }
    // Every product is a float first, as the screen back end computes it.
    const float left = (static_cast<float>(X) - mScaleOrigX) * mScaleX;
    // Scaling is done around (mScaleOrigX, mScaleOrigY): the origin is subtracted here and added
    // back after rounding, so a point on the origin stays in place.
    const float top = (static_cast<float>(Y) - mScaleOrigY) * mScaleY;
    const float width = static_cast<float>(src.width) * mScaleX;
    const float height = static_cast<float>(src.height) * mScaleY;
    // Positions round down and sizes round up, so adjoining pieces overlap rather than leave a
    // gap. With scale 1.5 and origin 100, a piece 11 wide at X = 110 starts at 115 and is 17 wide,
    // ending at 132, while its neighbour at X = 121 starts at 131.
    const IntRect dest(TruncToInt(std::floor(left) + mScaleOrigX), TruncToInt(std::floor(top) + mScaleOrigY),
                       TruncToInt(std::ceil(width)), TruncToInt(std::ceil(height)));
    // A zero or negative scale factor ends here, as it leaves no positive size.
    if (dest.width <= 0 || dest.height <= 0)
        return;
    // The full destination goes along with the clip, because trimming only the destination here
    // would change the stretch ratio.
    Dest()->BltImageStretched(source, dest, src, mClipRect, Tint(), mDrawMode, mFastStretch);
}

// ---------------------------------------------------------------------------
// Stretched and mirrored

void ImageGraphics::StretchResolved(Image* source, const IntRect& dest, const IntRect& src)
{
    // Here the sum is truncated, not the translation alone, and it is formed in double to keep
    // large integer positions exact. For a translation of 10.7 and x = -12 this gives -1, where
    // the whole-pixel draws give -2. The size is used as passed, without the context's scale.
    const IntRect d(TruncToInt(static_cast<double>(mTransX) + dest.x), TruncToInt(static_cast<double>(mTransY) + dest.y),
                    dest.width, dest.height);
    // A negative size is not taken as a request to flip; it draws nothing.
    if (d.width <= 0 || d.height <= 0)
        return;
    Dest()->BltImageStretched(source, d, src, mClipRect, Tint(), mDrawMode, mFastStretch);
}

void ImageGraphics::DrawImageStretched(Image* image, int x, int y, int width, int height)
{
    // Checked against itself, the whole rectangle can fail only by being empty, so this test
    // refuses images with no width or height.
    if (!image || !InsideImage(image, WholeImage(image)))
        return;
    const Source s = ToParent(image, WholeImage(image));
    StretchResolved(s.image, IntRect(x, y, width, height), s.rect);
}

void ImageGraphics::DrawImageToRect(Image* image, const IntRect& dest, const IntRect& src)
{
    if (!image || !InsideImage(image, src))
        return;
    const Source s = ToParent(image, src);
    StretchResolved(s.image, dest, s.rect);
}

void ImageGraphics::DrawImageMirror(Image* image, int x, int y, const IntRect& src, bool mirror)
{
    // The plain path does its own null and bounds checks, so nothing needs testing before this
    // call.
    if (!mirror) {
        DrawImageSrcRect(image, x, y, src);
        return;
    }
    if (!image || !InsideImage(image, src))
        return;
    const int X = TruncToInt(static_cast<double>(mTransX) + x);
    const int Y = TruncToInt(static_cast<double>(mTransY) + y);
    const IntRect visible = Intersect(IntRect(X, Y, src.width, src.height), mClipRect);
    if (visible.width <= 0 || visible.height <= 0)
        return;
    const Source s = ToParent(image, src);
    // Columns cut off at the right of the destination come from the left of
    // the source.
    const std::int64_t cutRight = static_cast<std::int64_t>(X) + src.width - visible.x - visible.width;
    const IntRect part(Saturate(s.rect.x + cutRight), Saturate(static_cast<std::int64_t>(s.rect.y) + visible.y - Y),
                       visible.width, visible.height);
    Dest()->BltImageMirror(s.image, visible.x, visible.y, part, Tint(), mDrawMode);
}

void ImageGraphics::DrawImageMirrorToRect(Image* image, const IntRect& dest, const IntRect& src, bool mirror)
{
    if (!mirror) {
        DrawImageToRect(image, dest, src);
        return;
    }
    // Equal sizes need no resampling, so they take the one-to-one mirror, which also repeats the
    // null and bounds checks.
    if (dest.width == src.width && dest.height == src.height) {
        DrawImageMirror(image, dest.x, dest.y, src, true);
        return;
    }
    if (!image || !InsideImage(image, src))
        return;
    const Source s = ToParent(image, src);
    const IntRect d(TruncToInt(static_cast<double>(mTransX) + dest.x), TruncToInt(static_cast<double>(mTransY) + dest.y),
                    dest.width, dest.height);
    if (d.width <= 0 || d.height <= 0)
        return;
    Dest()->BltImageStretchedMirror(s.image, d, s.rect, mClipRect, Tint(), mDrawMode, mFastStretch);
}

// ---------------------------------------------------------------------------
// Float, rotated and matrix blits: the image clips them itself

void ImageGraphics::DrawImageF(Image* image, float x, float y, const IntRect& src)
{
    // Position and translation stay fractional from here on, so the cut cannot be worked out in
    // whole pixels and the clip is passed along.
    if (!image || !InsideImage(image, src))
        return;
    const Source s = ToParent(image, src);
    Dest()->BltImageF(s.image, mTransX + x, mTransY + y, s.rect, mClipRect, Tint(), mDrawMode);
}

void ImageGraphics::DrawImageF(Image* image, float x, float y)
{
    // The null test must come before WholeImage, which reads the image's size.
    if (image)
        DrawImageF(image, x, y, WholeImage(image));
}

void ImageGraphics::DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY,
                                      const IntRect* src)
{
    if (!image)
        return;
    // A null src selects the whole image. The rectangle is copied, so the caller's own is left
    // unchanged by the later shift into the parent.
    const IntRect rect = src ? *src : WholeImage(image);
    if (!InsideImage(image, rect))
        return;
    const Source s = ToParent(image, rect);
    Dest()->BltImageRotated(s.image, mTransX + x, mTransY + y, s.rect, mClipRect, Tint(), mDrawMode, angle, centerX,
                            centerY);
}

void ImageGraphics::DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY, const IntRect* src)
{
    // Integer callers share the float path, so checks and clipping are the same for both.
    // Coordinates up to 16777216 in magnitude convert to float exactly.
    DrawImageRotatedF(image, static_cast<float>(x), static_cast<float>(y), angle, static_cast<float>(centerX),
                      static_cast<float>(centerY), src);
}

void ImageGraphics::DrawImageMatrix(Image* image, const AffineTransform& transform, const IntRect& src, float x, float y)
{
    if (!image || !InsideImage(image, src))
        return;
    // The image takes it unchanged: the implementation resolves sub-images.
    if (transform.mDirty) {
        // GetMatrix is called on a copy, so the caller's const transform stays as it was. The copy
        // lives until the blit returns, which keeps its matrix valid for the call. A transform not
        // marked dirty skips the copy and passes mMatrix directly.
        AffineTransform current = transform;
        Dest()->BltImageMatrix(image, mTransX + x, mTransY + y, current.GetMatrix(), mClipRect, Tint(), mDrawMode, src,
                               mLinearBlend);
        return;
    }
    Dest()->BltImageMatrix(image, mTransX + x, mTransY + y, transform.mMatrix, mClipRect, Tint(), mDrawMode, src,
                           mLinearBlend);
}

void ImageGraphics::DrawTrianglesTex(Image* image, const TexturedTriangle* triangles, int count)
{
    if (!image || !triangles || count <= 0)
        return;
    // The translation travels as separate arguments, so the caller's const triangles need not be
    // rewritten. A null array or a count of zero or less has already returned.
    Dest()->BltTexturedTriangles(image, triangles, count, mClipRect, Tint(), mDrawMode, mTransX, mTransY, mLinearBlend);
}

void ImageGraphics::DrawTrianglesTexList(Image* image, const TexturedTriangle* const* triangles, int count)
{
    if (!image || !triangles || count <= 0)
        return;
    Dest()->BltTexturedTriangleList(image, triangles, count, mClipRect, Tint(), mDrawMode, mTransX, mTransY, mLinearBlend);
}

// ---------------------------------------------------------------------------
// Transforms: the simple forms go to the plain, stretched, mirrored and
// rotated blits, general ones to the matrix blit.

namespace {

// Draws the simple form of t with the source centred on (x, y); floats
// selects the fractional blits.
void DrawSimpleTransform(ImageGraphics& g, Image* image, const AffineTransform& t, const IntRect& src, float x, float y,
                         bool floats)
{
    // Half the source size is the distance from the centre to the top left corner, the point that
    // the blits expect.
    const float hw = static_cast<float>(src.width) * 0.5f;
    const float hh = static_cast<float>(src.height) * 0.5f;

    if (t.mHasRotation) {
        // (dx, dy) is the pivot measured from the top left corner of the source. X + dx comes to x
        // + mTx2 + 0.5, so mTx1 moves the image around the pivot but never the pivot itself. With
        // hw = 20, mTx1 = 5, mTx2 = 3 and x = 100, dx is 15 and X is 88.5.
        const float dx = hw - t.mTx1;
        const float dy = hh - t.mTy1;
        const float X = x + t.mTx2 - dx + 0.5f;
        const float Y = y + t.mTy2 - dy + 0.5f;
        if (floats)
            g.DrawImageRotatedF(image, X, Y, t.mAngle, dx, dy, &src);
        else
            g.DrawImageRotated(image, TruncToInt(X), TruncToInt(Y), t.mAngle, TruncToInt(dx), TruncToInt(dy), &src);
        return;
    }

    if (t.mHasScale) {
        // A pure horizontal flip keeps its size, so the one-to-one mirror can serve it. The added
        // half makes the later truncation round to nearest for non-negative positions.
        if (t.mSx == -1.0f && t.mSy == 1.0f) {
            g.DrawImageMirror(image, TruncToInt(x + t.mTx1 + t.mTx2 - hw + 0.5f),
                              TruncToInt(y + t.mTy1 + t.mTy2 - hh + 0.5f), src, true);
            return;
        }
        if (t.mSy < 0.0f) {
            // No blit flips vertically.
            g.DrawImageMatrix(image, t, src, x, y);
            return;
        }
        // A negative x factor is a mirrored rectangle of positive width.
        const bool mirror = t.mSx < 0.0f;
        // W and H are half the scaled size. A 40 by 20 source with mSx = -1.5 and mSy = 2 centred
        // on (100, 50) gives W = 30 and H = 20, hence the mirrored rectangle (70, 30, 60, 40) when
        // the translations are zero.
        const float W = hw * std::fabs(t.mSx);
        const float H = hh * t.mSy;
        const IntRect dest(TruncToInt(x + t.mTx1 + t.mTx2 - W), TruncToInt(y + t.mTy1 + t.mTy2 - H), TruncToInt(2.0f * W),
                           TruncToInt(2.0f * H));
        g.DrawImageMirrorToRect(image, dest, src, mirror);
        return;
    }

    // With neither rotation nor scale, the two translations simply add up, and only the corner
    // offset and the rounding half remain.
    const float X = x + t.mTx1 + t.mTx2 - hw + 0.5f;
    const float Y = y + t.mTy1 + t.mTy2 - hh + 0.5f;
    if (floats)
        g.DrawImageF(image, X, Y, src);
    else
        g.DrawImageSrcRect(image, TruncToInt(X), TruncToInt(Y), src);
}

} // namespace

void ImageGraphics::DrawImageTransformSrc(Image* image, const AffineTransform& transform, const IntRect& src, float x,
                                          float y, bool subPixel)
{
    if (!image)
        return;
    // Fractional drawing to the screen takes the matrix blit even for simple transforms. Elsewhere
    // subPixel only picks between the float and integer forms of the simple draws.
    if (transform.mMatrixMode || (mIsDrawingToScreen && subPixel)) {
        DrawImageMatrix(image, transform, src, x, y);
        return;
    }
    DrawSimpleTransform(*this, image, transform, src, x, y, subPixel);
}

void ImageGraphics::DrawImageTransform(Image* image, const AffineTransform& transform, float x, float y)
{
    if (image)
        DrawImageTransformSrc(image, transform, WholeImage(image), x, y, false);
}

void ImageGraphics::DrawImageTransformFSrc(Image* image, const AffineTransform& transform, const IntRect& src, float x,
                                           float y)
{
    if (!image)
        return;
    // The same choice as DrawImageTransformSrc makes with subPixel set, and the true passed below
    // likewise keeps positions fractional.
    if (transform.mMatrixMode || mIsDrawingToScreen) {
        DrawImageMatrix(image, transform, src, x, y);
        return;
    }
    DrawSimpleTransform(*this, image, transform, src, x, y, true);
}

void ImageGraphics::DrawImageTransformF(Image* image, const AffineTransform& transform, float x, float y)
{
    if (image)
        DrawImageTransformFSrc(image, transform, WholeImage(image), x, y);
}

// ---------------------------------------------------------------------------
// Nine-slice boxes

void ImageGraphics::DrawImageBox(const IntRect& src, const IntRect& dest, Image* image)
{
    // Beyond refusing empty input, this guarantees that mw and mh are at least 1, so they can
    // serve as divisors and tile steps below.
    if (!image || src.width <= 0 || src.height <= 0)
        return;
    const int cw = src.width / 3;
    const int ch = src.height / 3;
    // The middle piece takes the remainder of the division: a source 32 wide splits into 10, 12
    // and 10. A width of 1 or 2 gives cw = 0 and leaves everything to the middle.
    const int mw = src.width - 2 * cw;
    const int mh = src.height - 2 * ch;
    // In a destination narrower than two corners, right falls inside the left corner and the
    // corners overlap, the later one drawn on top.
    const int right = Saturate(static_cast<std::int64_t>(dest.x) + dest.width - cw);
    const int bottom = Saturate(static_cast<std::int64_t>(dest.y) + dest.height - ch);
    // Source columns and rows of the pieces; out-of-range ones saturate and
    // are then refused as outside the image.
    const int srcMidX = AddSat(src.x, cw);
    const int srcMidY = AddSat(src.y, ch);
    const int srcEndX = AddSat(srcMidX, mw);
    const int srcEndY = AddSat(srcMidY, mh);

    // Corners use this context's own clip, since they are not tiled and need no trimming to an
    // inner area.
    DrawImageSrcRect(image, dest.x, dest.y, IntRect(src.x, src.y, cw, ch));
    DrawImageSrcRect(image, right, dest.y, IntRect(srcEndX, src.y, cw, ch));
    DrawImageSrcRect(image, dest.x, bottom, IntRect(src.x, srcEndY, cw, ch));
    DrawImageSrcRect(image, right, bottom, IntRect(srcEndX, srcEndY, cw, ch));

    const std::int64_t innerWidth = static_cast<std::int64_t>(dest.width) - 2 * cw;
    const std::int64_t innerHeight = static_cast<std::int64_t>(dest.height) - 2 * ch;
    // Rounds up, so a partial tile still counts: innerWidth 50 with mw 12 gives 61 / 12 = 5 tiles,
    // and the narrowed clip trims the fifth to 2 columns. When innerWidth is zero or negative, the
    // result is zero or negative and the loops are skipped.
    const int across = Saturate((innerWidth + mw - 1) / mw);
    const int down = Saturate((innerHeight + mh - 1) / mh);
    const int left = AddSat(dest.x, cw);
    const int top = AddSat(dest.y, ch);

    // Tiles wholly outside the narrowed clip draw nothing; unscaled, they are
    // skipped without a call.
    const bool unscaled = mScaleX == 1.0f && mScaleY == 1.0f;
    // Takes the context as a parameter because the range depends on its narrowed clip. Under a
    // scale, the unscaled positions cannot be compared with the clip, so the full range is kept.
    auto tiles = [&](const ImageGraphics& g, bool horizontal, int origin, int step, int count, int& first, int& end) {
        first = 0;
        end = count;
        if (!unscaled || count <= 0)
            return;
        const IntRect& clip = g.mClipRect;
        // Truncates the translation in the same way as DrawImageSrcRect, so the computed tile
        // positions match those actually drawn.
        const std::int64_t base = static_cast<std::int64_t>(origin) + TruncToInt(horizontal ? g.mTransX : g.mTransY);
        if (horizontal)
            VisibleTiles(base, step, clip.x, clip.width, count, first, end);
        else
            VisibleTiles(base, step, clip.y, clip.height, count, first, end);
    };
    int first = 0;
    int end = 0;
    int rowFirst = 0;
    int rowEnd = 0;

    if (across > 0) {
        // ClipRect is applied to a copy, so the narrowing ends with this block and the side and
        // centre pieces start again from the original clip.
        ImageGraphics edges(*this);
        edges.ClipRect(left, dest.y, Saturate(innerWidth), dest.height);
        tiles(edges, true, left, mw, across, first, end);
        for (int k = first; k < end; ++k) {
            // The product is formed in 64 bits, as k times mw could overflow an int in a very wide
            // box.
            const int x = Saturate(static_cast<std::int64_t>(left) + static_cast<std::int64_t>(k) * mw);
            edges.DrawImageSrcRect(image, x, dest.y, IntRect(srcMidX, src.y, mw, ch));
            edges.DrawImageSrcRect(image, x, bottom, IntRect(srcMidX, srcEndY, mw, ch));
        }
    }
    if (down > 0) {
        ImageGraphics edges(*this);
        edges.ClipRect(dest.x, top, dest.width, Saturate(innerHeight));
        // Overwrites first and end from the previous block, this time with rows instead of
        // columns.
        tiles(edges, false, top, mh, down, first, end);
        for (int k = first; k < end; ++k) {
            const int y = Saturate(static_cast<std::int64_t>(top) + static_cast<std::int64_t>(k) * mh);
            edges.DrawImageSrcRect(image, dest.x, y, IntRect(src.x, srcMidY, cw, mh));
            edges.DrawImageSrcRect(image, right, y, IntRect(srcEndX, srcMidY, cw, mh));
        }
    }
    if (across > 0 && down > 0) {
        ImageGraphics centre(*this);
        centre.ClipRect(left, top, Saturate(innerWidth), Saturate(innerHeight));
        tiles(centre, true, left, mw, across, first, end);
        // The row range is the same for every column, so it is worked out once, before the nested
        // loops.
        tiles(centre, false, top, mh, down, rowFirst, rowEnd);
        for (int i = first; i < end; ++i) {
            const int x = Saturate(static_cast<std::int64_t>(left) + static_cast<std::int64_t>(i) * mw);
            for (int j = rowFirst; j < rowEnd; ++j) {
                const int y = Saturate(static_cast<std::int64_t>(top) + static_cast<std::int64_t>(j) * mh);
                centre.DrawImageSrcRect(image, x, y, IntRect(srcMidX, srcMidY, mw, mh));
            }
        }
    }
}

void ImageGraphics::DrawImageBox(const IntRect& dest, Image* image)
{
    if (image)
        DrawImageBox(WholeImage(image), dest, image);
}

} // namespace Kiln
