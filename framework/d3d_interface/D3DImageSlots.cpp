/*
 * Turns the drawing calls made on an image into operations of the 3-D interface. Each blit first
 * climbs from a sub-image to the image that holds its pixels, moves the source rectangle along,
 * and marks that holder as drawn. The Graphics of the destination goes with each operation and is
 * null when it is of another kind. Triangle draws keep their texture coordinates and receive a
 * mapping onto the atlas instead of a moved rectangle. Blits whose source cannot be textured end
 * here without drawing.
 */
#include "framework/d3d_interface/D3DImageSlots.h"

#include <algorithm>
#include <cstdint>

#include "framework/d3d_interface/D3DDrawing.h"
#include "framework/d3d_interface/D3DDrawingInternal.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"

namespace Kiln::d3d_slots {

namespace {

// The image that holds the pixels of a (sub-)image, and the source
// rectangle moved onto it. The image is null when it cannot be textured.
struct Source {
    MemoryImage* image = nullptr;
    IntRect rect;
};

Source Resolve(Image* source, IntRect rect)
{
    // Sub-images may be nested, so offsets add up over all levels. A rectangle at (4, 4) in a
    // sub-image placed at (32, 16) becomes (36, 20) in the atlas; its size stays. A null source
    // falls through and yields a null image.
    while (source && source->GetParent()) {
        rect.x += source->GetAtlasX();
        rect.y += source->GetAtlasY();
        source = source->GetParent().get();
    }
    return {DownCast<MemoryImage>(source), rect};
}

ImageGraphics* GraphicsOf(Image& dest) { return DownCast<ImageGraphics>(dest.GetDrawingGraphics()); }

// Where the 0..1 range of a (sub-)image lies in the image holding its
// pixels; the holder is returned.
Image* AtlasMapping(Image* image, float& uOffset, float& vOffset, float& uScale, float& vScale)
{
    // Set before anything else, so that the early returns leave a mapping that changes nothing.
    uOffset = 0.0f;
    vOffset = 0.0f;
    uScale = 1.0f;
    vScale = 1.0f;
    if (!image || !image->GetParent())
        return image;
    std::int64_t x = 0;
    std::int64_t y = 0;
    // Taken before the climb, since the scale needs the size of the sub-image and not that of its
    // holder.
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    Image* holder = image;
    while (holder->GetParent()) {
        x += holder->GetAtlasX();
        y += holder->GetAtlasY();
        holder = holder->GetParent().get();
    }
    const float parentWidth = static_cast<float>(holder->GetWidth());
    const float parentHeight = static_cast<float>(holder->GetHeight());
    // Avoids a division by zero; the neutral mapping stays.
    if (parentWidth <= 0.0f || parentHeight <= 0.0f)
        return holder;
    // A sub-image 64 wide at x = 128 in an atlas 256 wide gives offset 0.5 and scale 0.25, so its
    // u range 0 to 1 becomes 0.5 to 0.75.
    uOffset = static_cast<float>(x) / parentWidth;
    vOffset = static_cast<float>(y) / parentHeight;
    uScale = static_cast<float>(width) / parentWidth;
    vScale = static_cast<float>(height) / parentHeight;
    return holder;
}

// The mapping of both stages of a triangle draw; a mask that is a sub-image
// is replaced by its atlas in the Graphics (and stays replaced).
TriangleMapping TriangleMappingFor(Image* source, ImageGraphics* graphics)
{
    TriangleMapping m;
    // The returned holder is not needed here: the callers find it again through Resolve.
    AtlasMapping(source, m.uOffset, m.vOffset, m.uScale, m.vScale);
    if (graphics && graphics->GetMaskImage() && graphics->GetMaskImage()->GetParent()) {
        Image* atlas = AtlasMapping(graphics->GetMaskImage(), m.u2Offset, m.v2Offset, m.u2Scale, m.v2Scale);
        graphics->SetMaskImage(atlas);
    }
    return m;
}

} // namespace

bool FillPolygon(D3DInterfaceImpl& d3d, Image& dest, const IntPoint* points, int count, const IntRect& clip,
                 const Color& color, int drawMode, int tx, int ty)
{
    // Qualified to name the drawing operation and not this function. The clip is always passed, so
    // polygons from here go through the software clipper, and the result is true even when nothing
    // was drawn.
    Kiln::FillPolygon(d3d, points, count, &clip, color, drawMode, tx, ty, GraphicsOf(dest));
    return true;
}

void FillRectangle(D3DInterfaceImpl& d3d, Image& dest, const IntRect& rect, const Color& color, int drawMode)
{
    FillRect(d3d, rect, color, drawMode, GraphicsOf(dest));
}

void DrawLineSegment(D3DInterfaceImpl& d3d, Image& dest, double x1, double y1, double x2, double y2, const Color& color,
                     int drawMode)
{
    DrawLine(d3d, x1, y1, x2, y2, color, drawMode, GraphicsOf(dest));
}

void BltImage(D3DInterfaceImpl& d3d, Image& dest, Image* source, int x, int y, const IntRect& src, const Color& color,
              int drawMode)
{
    // Cuts the blit to the destination, in 64 bits against overflow. With x = -5 and a source 20
    // wide, left is 0 and right is 15, so the source starts 5 columns later and 15 columns are
    // drawn at 0. A blit wholly outside returns before the source is marked as drawn.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(x) + src.width, dest.GetWidth());
    const std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(y) + src.height, dest.GetHeight());
    if (right <= left || bottom <= top)
        return;
    Source s = Resolve(source, src);
    if (!s.image)
        return;
    s.image->mDrawn = true;
    s.rect.x += static_cast<int>(left - x);
    s.rect.y += static_cast<int>(top - y);
    s.rect.width = static_cast<int>(right - left);
    s.rect.height = static_cast<int>(bottom - top);
    Blt(d3d, s.image, static_cast<float>(left), static_cast<float>(top), s.rect, color, drawMode, GraphicsOf(dest), false);
}

void BltImageF(D3DInterfaceImpl& d3d, Image& dest, Image* source, float x, float y, const IntRect& src, const IntRect& clip,
               const Color& color, int drawMode)
{
    const Source s = Resolve(source, src);
    if (!s.image)
        return;
    s.image->mDrawn = true;
    const DoubleRect drawn(x, y, src.width, src.height);
    // The intersection is never larger than the drawn rectangle, so equal sizes mean that nothing
    // is cut and the cheaper unclipped Blt will do. At x = 90.5, 20 wide and clipped at 100, only
    // 9.5 remain and BltF clips. With nothing visible neither is called.
    const DoubleRect visible = drawn.Intersection(DoubleRect(clip.x, clip.y, clip.width, clip.height));
    if (visible.width == drawn.width && visible.height == drawn.height)
        Blt(d3d, s.image, x, y, s.rect, color, drawMode, GraphicsOf(dest), true);
    else if (visible.width > 0.0 && visible.height > 0.0)
        BltF(d3d, s.image, x, y, s.rect, clip, color, drawMode, GraphicsOf(dest));
}

void BltImageRotated(D3DInterfaceImpl& d3d, Image& dest, Image* source, float x, float y, const IntRect& src,
                     const IntRect& clip, const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    const Source s = Resolve(source, src);
    if (!s.image)
        return;
    s.image->mDrawn = true;
    // The centre is passed on unchanged although s.rect may have moved into an atlas, because it
    // is relative to the drawn picture and not to the texture.
    BltRotated(d3d, s.image, x, y, clip, color, drawMode, angle, centerX, centerY, s.rect, GraphicsOf(dest));
}

void BltImageStretched(D3DInterfaceImpl& d3d, Image& dest, Image* source, const IntRect& destRect, const IntRect& src,
                       const IntRect& clip, const Color& color, int drawMode, bool fastStretch, bool mirror)
{
    const Source s = Resolve(source, src);
    if (!s.image)
        return;
    s.image->mDrawn = true;
    BltStretched(d3d, s.image, destRect, s.rect, clip, color, drawMode, fastStretch, GraphicsOf(dest), mirror);
}

void BltImageMatrix(D3DInterfaceImpl& d3d, Image& dest, Image* source, float x, float y, const Matrix3& matrix,
                    const IntRect& clip, const Color& color, int drawMode, const IntRect& src, bool linear)
{
    const Source s = Resolve(source, src);
    if (!s.image)
        return;
    s.image->mDrawn = true;
    // Passed as centred, so the matrix acts about the middle of the source, and (x, y) is where
    // that middle lands if the matrix itself does not translate.
    BltTransformed(d3d, s.image, &clip, color, drawMode, s.rect, matrix, linear, GraphicsOf(dest), x, y, true);
}

void BltTexturedTriangles(D3DInterfaceImpl& d3d, Image& dest, Image* source, const TexturedTriangle* triangles, int count,
                          const Color& color, int drawMode, float tx, float ty, bool linear)
{
    ImageGraphics* graphics = GraphicsOf(dest);
    const TriangleMapping mapping = TriangleMappingFor(source, graphics);
    // Only the image is wanted, hence the empty rectangle; the place in the atlas is already in
    // mapping.
    const Source s = Resolve(source, IntRect());
    // A source that cannot be textured draws nothing; no source at all draws
    // the triangles untextured.
    if (source && !s.image)
        return;
    if (s.image)
        s.image->mDrawn = true;
    DrawTrianglesTex(d3d, triangles, count, color, drawMode, s.image, graphics, tx, ty, linear, mapping);
}

void BltTexturedTriangleList(D3DInterfaceImpl& d3d, Image& dest, Image* source, const TexturedTriangle* const* triangles,
                             int count, const Color& color, int drawMode, bool linear)
{
    ImageGraphics* graphics = GraphicsOf(dest);
    const TriangleMapping mapping = TriangleMappingFor(source, graphics);
    const Source s = Resolve(source, IntRect());
    // The same rule as in BltTexturedTriangles: only a missing source means untextured.
    if (source && !s.image)
        return;
    if (s.image)
        s.image->mDrawn = true;
    DrawTrianglesTexList(d3d, triangles, count, color, drawMode, s.image, graphics, linear, mapping);
}

void BltImageMirror(D3DInterfaceImpl& d3d, Image& dest, Image* source, int x, int y, const IntRect& src, const Color& color,
                    int drawMode)
{
    const Source s = Resolve(source, src);
    if (!s.image)
        return;
    // Goes down without a clip and uncut, unlike BltImage. Filtering is off, as whole positions
    // put texels on pixels.
    BltMirror(d3d, s.image, static_cast<float>(x), static_cast<float>(y), s.rect, color, drawMode, GraphicsOf(dest), false);
}

} // namespace Kiln::d3d_slots
