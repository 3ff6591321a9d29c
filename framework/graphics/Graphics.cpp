/*
 * Turns drawing calls into operations on a destination image, after applying translation and the
 * clip rectangle. Constructing a context begins drawing on its image and destroying it ends that
 * drawing, while a copy only shares the state. Drawing calls reach the image through Dest(), which
 * registers the calling context first, so several contexts can take turns on one image. Lines are
 * clipped analytically, and polygons the image does not take itself are scan-converted into spans.
 */
#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>

#include "framework/graphics/Font.h"
#include "framework/graphics/GraphicsMath.h"
#include "framework/graphics/Image.h"

namespace Kiln {

using graphics_math::AddSat;
using graphics_math::Intersect;
using graphics_math::TruncToInt;

namespace {

std::atomic<ScreenImageTest> gScreenImageTest{nullptr};

// Spans handed to the image by one polygon fill at most.
constexpr std::size_t kMaxPolygonSpans = 8192;

} // namespace

void SetScreenImageTest(ScreenImageTest test) { gScreenImageTest = test; }

ScreenImageTest GetScreenImageTest() { return gScreenImageTest; }

// ---------------------------------------------------------------------------
// Life and the state stack

ImageGraphics::ImageGraphics(Image* destination)
{
    mDestImage = destination ? destination : GetEmptyImage();
    // One load, so the pointer tested for null is the one called. The result is kept in the state,
    // so installing another test later does not change existing contexts.
    const ScreenImageTest isScreen = gScreenImageTest.load();
    mIsDrawingToScreen = destination && isScreen && isScreen(destination);
    mDestImage->SetDrawingGraphics(this);

    const int width = mDestImage->GetWidth();
    const int height = mDestImage->GetHeight();
    mClipRect = IntRect(0, 0, width, height);
    SetViewport(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));

    mBeganDrawing = true;
    mDestImage->begin_draw();
}

ImageGraphics::ImageGraphics(const ImageGraphics& other) : Graphics(other), GraphicsState(other)
{
    // The copy takes over the image's registration; the source context gets it back at its next
    // Dest() call. Since the drawing flag is not copied, destroying the copy does not end the
    // source's drawing.
    mDestImage->SetDrawingGraphics(this);
}

ImageGraphics::~ImageGraphics()
{
    if (mBeganDrawing)
        EndImageDraw();
    // The image must not keep pointing at a context that is gone.
    if (mDestImage->GetDrawingGraphics() == this)
        mDestImage->SetDrawingGraphics(nullptr);
}

std::unique_ptr<Graphics> ImageGraphics::CreateCopy() const { return std::make_unique<ImageGraphics>(*this); }

void ImageGraphics::BeginImageDraw()
{
    if (mBeganDrawing)
        return;
    mBeganDrawing = true;
    mDestImage->SetDrawingGraphics(this);
    mDestImage->begin_draw();
}

void ImageGraphics::EndImageDraw()
{
    if (!mBeganDrawing)
        return;
    mBeganDrawing = false;
    mDestImage->SetDrawingGraphics(this);
    mDestImage->end_draw();
}

// Saves only the GraphicsState part of the context; the stack itself and the drawing flag are not
// included.
void ImageGraphics::PushState() { mStateStack.push_back(*this); }

void ImageGraphics::PopState()
{
    if (mStateStack.empty())
        return;
    // Remembered because the restore may switch destinations; the image being left must then drop
    // its pointer to this context. The restored image is registered at the next Dest() call.
    Image* previous = mDestImage;
    static_cast<GraphicsState&>(*this) = std::move(mStateStack.back());
    mStateStack.pop_back();
    if (previous != mDestImage && previous->GetDrawingGraphics() == this)
        previous->SetDrawingGraphics(nullptr);
}

Image* ImageGraphics::Dest()
{
    mDestImage->SetDrawingGraphics(this);
    return mDestImage;
}

int ImageGraphics::GetFontStringWidth(const std::wstring& text) { return mFont ? mFont->StringWidth(text) : 0; }

int ImageGraphics::GetFontAscent() { return mFont ? mFont->GetAscent() : 0; }

int ImageGraphics::GetFontAscentPadding() { return mFont ? mFont->GetAscentPadding() : 0; }

int ImageGraphics::GetFontHeight() { return mFont ? mFont->GetHeight() : 0; }

int ImageGraphics::GetFontLineSpacing() { return mFont ? mFont->GetLineSpacing() : 0; }

int ImageGraphics::GetFontCharWidth(wchar_t ch) { return mFont ? mFont->CharWidth(ch) : 0; }

int ImageGraphics::GetImageWidth(Image* image) { return image ? image->GetWidth() : 0; }

int ImageGraphics::GetImageHeight(Image* image) { return image ? image->GetHeight() : 0; }

const Color& ImageGraphics::Tint() const { return mColorizeImages ? mColor : Color::White; }

// ---------------------------------------------------------------------------
// State

void ImageGraphics::Translate(int dx, int dy)
{
    mTransX += static_cast<float>(dx);
    mTransY += static_cast<float>(dy);
}

void ImageGraphics::TranslateF(float dx, float dy)
{
    mTransX += dx;
    mTransY += dy;
}

void ImageGraphics::SetTranslation(float x, float y)
{
    mTransX = x;
    mTransY = y;
}

void ImageGraphics::SetScale(float scaleX, float scaleY, float originX, float originY)
{
    mScaleX = scaleX;
    mScaleY = scaleY;
    mScaleOrigX = originX;
    mScaleOrigY = originY;
}

void ImageGraphics::SetViewport(float x, float y, float width, float height)
{
    mViewport[0] = x;
    mViewport[1] = y;
    mViewport[2] = width;
    mViewport[3] = height;
}

// ---------------------------------------------------------------------------
// Clipping

void ImageGraphics::ClipRect(int x, int y, int width, int height)
{
    // Added in double because int plus float would round to float, which cannot hold every integer
    // above 16777216. The scale plays no part here.
    const IntRect r(TruncToInt(static_cast<double>(mTransX) + x), TruncToInt(static_cast<double>(mTransY) + y), width,
                    height);
    mClipRect = Intersect(mClipRect, r);
}

// Drops every earlier ClipRect, including those made before a PushState; only PopState brings a
// saved rectangle back.
void ImageGraphics::ClearClipRect() { mClipRect = IntRect(0, 0, mDestImage->GetWidth(), mDestImage->GetHeight()); }

// ---------------------------------------------------------------------------
// Fills and lines

void ImageGraphics::FillRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    const IntRect r(TruncToInt(static_cast<double>(mTransX) + x), TruncToInt(static_cast<double>(mTransY) + y), width,
                    height);
    Dest()->FillRectangle(Intersect(r, mClipRect), mColor, mDrawMode);
}

void ImageGraphics::DrawRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    // The outline covers one pixel more than the size each way: DrawRect(10, 10, 4, 3) without
    // translation covers x 10 to 14 and y 10 to 13, so the tested rectangle is 5 by 4.
    const IntRect outline(TruncToInt(static_cast<double>(mTransX) + x), TruncToInt(static_cast<double>(mTransY) + y),
                          AddSat(width, 1), AddSat(height, 1));
    // A width or height of -1 leaves R empty; the image's outline would then
    // reach outside it, so the clipped fills draw such a rectangle.
    if (outline.width > 0 && outline.height > 0 && Intersect(outline, mClipRect) == outline) {
        Dest()->OutlineRectangle(IntRect(outline.x, outline.y, width, height), mColor, mDrawMode);
        return;
    }
    // FillRect translates and clips again, so these take the untranslated coordinates. The side
    // columns leave out the first and last row, so with a width and height of at least 1 no corner
    // is blended twice.
    FillRect(x, y, AddSat(width, 1), 1);
    FillRect(x, AddSat(y, height), AddSat(width, 1), 1);
    FillRect(x, AddSat(y, 1), 1, AddSat(height, -1));
    FillRect(AddSat(x, width), AddSat(y, 1), 1, AddSat(height, -1));
}

void ImageGraphics::DrawLine(int x1, int y1, int x2, int y2)
{
    double ax = static_cast<double>(x1) + mTransX;
    double ay = static_cast<double>(y1) + mTransY;
    double bx = static_cast<double>(x2) + mTransX;
    double by = static_cast<double>(y2) + mTransY;
    // Clipping may swap the end points, so the image receives the line from top to bottom,
    // whichever way it was given.
    if (!ClipLine(ax, ay, bx, by))
        return;
    Dest()->DrawLineSegment(ax, ay, bx, by, mColor, mDrawMode);
}

// Clips against x, then y, on local copies, so the arguments stay unchanged when it returns false.
// With a clip of (0, 0, 10, 10), the line (-5, 0) to (5, 10) is cut at the left to start at (0,
// 5), then at the bottom to end at (4, 9).
bool ImageGraphics::ClipLine(double& x1, double& y1, double& x2, double& y2) const
{
    const double left = mClipRect.x;
    const double right = static_cast<double>(mClipRect.x) + mClipRect.width;
    const double top = mClipRect.y;
    const double bottom = static_cast<double>(mClipRect.y) + mClipRect.height;

    // Order by x: the first point has the smaller x.
    double fx = x1, fy = y1, sx = x2, sy = y2;
    if (sx < fx) {
        std::swap(fx, sx);
        std::swap(fy, sy);
    }
    if (fx < left) {
        if (sx < left)
            return false;
        // The divisor is not zero: fx is left of the edge and sx is not. The y must be worked out
        // before fx is overwritten.
        fy += (left - fx) * (sy - fy) / (sx - fx);
        fx = left;
    }
    if (sx >= right) {
        if (fx >= right)
            return false;
        sy += (right - 1 - sx) * (sy - fy) / (sx - fx);
        // The right and bottom edges are exclusive, so the end moves to the last pixel inside.
        sx = right - 1;
    }

    // Order by y; equal y keeps the order above.
    if (sy < fy) {
        std::swap(fx, sx);
        std::swap(fy, sy);
    }
    if (fy < top) {
        if (sy < top)
            return false;
        fx += (top - fy) * (sx - fx) / (sy - fy);
        fy = top;
    }
    if (sy >= bottom) {
        if (fy >= bottom)
            return false;
        sx += (bottom - 1 - sy) * (sx - fx) / (sy - fy);
        sy = bottom - 1;
    }

    x1 = fx;
    y1 = fy;
    x2 = sx;
    y2 = sy;
    return true;
}

// ---------------------------------------------------------------------------
// Polygons

void ImageGraphics::FillPolygon(const IntPoint* points, int count, bool convex)
{
    if (!points || count < 1)
        return;
    // The image gets whole-pixel translation and may decline by returning false; the span fill
    // below then does the work and keeps the fractional translation.
    if (convex &&
        Dest()->FillPolygon(points, count, mClipRect, mColor, mDrawMode, TruncToInt(mTransX), TruncToInt(mTransY), true))
        return;

    const double tx = mTransX;
    const double ty = mTransY;
    const double clipLeft = mClipRect.x;
    const double clipRight = static_cast<double>(mClipRect.x) + mClipRect.width - 1;
    const double clipTop = mClipRect.y;
    const double clipBottom = static_cast<double>(mClipRect.y) + mClipRect.height - 1;

    std::vector<int> order(static_cast<std::size_t>(count));
    // Sorts indices instead of points, because the edges of a vertex are found through its
    // neighbours in the original order.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [points](int a, int b) { return points[a].y < points[b].y; });

    std::vector<Span> spans;
    // A NaN would lose every comparison in max and min, leaving the clip bounds as the result: a
    // NaN x translation would stretch spans across the whole clip width.
    const bool placed = !std::isnan(tx) && !std::isnan(ty);
    const double firstLine = std::max(clipTop, std::ceil(points[order.front()].y - 0.5 + ty));
    const double lastLine = std::min(clipBottom, std::floor(points[order.back()].y - 0.5 + ty));
    if (placed && firstLine <= lastLine) {
        struct Edge {
            double x;
            double step;
            int index;
        };
        std::vector<Edge> active;
        active.reserve(static_cast<std::size_t>(count));

        auto vertex = [&](int i) -> const IntPoint& { return points[i]; };
        auto next = [count](int i) { return i + 1 == count ? 0 : i + 1; };

        const int y0 = static_cast<int>(firstLine);
        const int y1 = static_cast<int>(lastLine);
        std::size_t k = 0;
        for (int y = y0; y <= y1; ++y) {
            const double centre = y + 0.5;
            // Takes each vertex once, as the scan passes it; k carries on from line to line. The
            // first line also takes in all vertices above the clip rectangle.
            while (k < order.size() && vertex(order[k]).y + ty <= centre) {
                const int v = order[k];
                // Edge i runs from vertex i to the next, so vertex v touches edges v - 1 and v,
                // wrapping around at 0.
                const int edges[2] = {v > 0 ? v - 1 : count - 1, v};
                for (int e : edges) {
                    const IntPoint& other = e == v ? vertex(next(v)) : vertex(e);
                    // The other end was passed by an earlier line, so the edge finishes here. It
                    // may be absent from the list if it ended above the first line. An edge lying
                    // wholly between two line centres, such as a horizontal one, meets neither
                    // condition and is skipped.
                    if (other.y + ty <= y - 0.5) {
                        auto it =
                            std::find_if(active.begin(), active.end(), [e](const Edge& edge) { return edge.index == e; });
                        if (it != active.end())
                            active.erase(it);
                    } else if (other.y + ty > centre) {
                        const IntPoint& a = vertex(e);
                        const IntPoint& b = vertex(next(e));
                        const IntPoint& topPoint = a.y < b.y ? a : b;
                        const IntPoint& bottomPoint = a.y < b.y ? b : a;
                        // The ends lie on different sides of the centre, so the height is not
                        // zero.
                        const double step = static_cast<double>(bottomPoint.x - static_cast<double>(topPoint.x)) /
                                            (static_cast<double>(bottomPoint.y) - topPoint.y);
                        const double x = (centre - topPoint.y - ty) * step + topPoint.x + tx;
                        active.push_back({x, step, e});
                    }
                }
                ++k;
            }

            // Sorted again on each line because edges may cross; consecutive pairs then bound the
            // inside by the even-odd rule.
            std::stable_sort(active.begin(), active.end(), [](const Edge& a, const Edge& b) { return a.x < b.x; });
            for (std::size_t i = 0; i + 1 < active.size(); i += 2) {
                // Columns follow the same centre rule: crossings at 1 and 5 fill pixels 1 to 4.
                // Spans beyond the limit are dropped.
                const double left = std::max(clipLeft, std::ceil(active[i].x - 0.5));
                const double right = std::min(clipRight, std::floor(active[i + 1].x - 0.5));
                if (left <= right && spans.size() < kMaxPolygonSpans) {
                    const int l = static_cast<int>(left);
                    spans.push_back({y, l, static_cast<int>(right) - l + 1});
                }
            }
            // Moves each crossing to the next line's centre, ready for the next pass.
            for (Edge& edge : active)
                edge.x += edge.step;
        }
    }
    Dest()->FillSpans(spans.data(), static_cast<int>(spans.size()), mColor, mDrawMode);
}

} // namespace Kiln
