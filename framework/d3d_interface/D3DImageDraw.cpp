// Image blits, filled rectangles, polygons and lines of the 3-D interface:
// one screen-space quad per texture piece, drawn straight from memory.

#include <algorithm>
#include <cstdint>

#include "framework/d3d/Device.h"
#include "framework/d3d_interface/Clipping.h"
#include "framework/d3d_interface/D3DDrawing.h"
#include "framework/d3d_interface/D3DDrawingInternal.h"
#include "framework/d3d_interface/D3DInterfaceImpl.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace Kiln {

namespace d3d9 = platform::d3d9;

// ---------------------------------------------------------------------------
// Shared pieces

PremultipliedBlend::PremultipliedBlend(D3DInterfaceImpl& d3d, const TextureData* data, std::uint32_t color) : mD3D(d3d)
{
    // The colours of a premultiplied image already contain their alpha. A source-alpha factor
    // would apply it twice: white at half alpha is stored as 0.5 and would reach the target as
    // 0.25. With any other draw colour the blend set before stays.
    if (data && data->IsPremultiplied() && color == 0xFFFFFFFFu) {
        // Read before the change below, as this is the value the destructor puts back.
        mSaved = d3d.GetDevice().render_state(d3d9::rs_src_blend);
        mActive = true;
        d3d.SetRenderState(d3d9::rs_src_blend, d3d9::blend_one);
    }
}

PremultipliedBlend::~PremultipliedBlend()
{
    if (!mActive)
        return;
    // A destructor is noexcept by default, so an exception leaving it would end the program.
    try {
        mD3D.SetRenderState(d3d9::rs_src_blend, mSaved);
    } catch (...) {
        // Reported where it was thrown; the next draw sets its blend again.
    }
}

void UseScreenVertexFormat(talvo::g::d3d::Device& device)
{
    // Compared first, so that a run of draws in the same format does not set it again each time.
    if (device.fvf() != _D3DTLVERTEX::fvf)
        device.set_fvf(_D3DTLVERTEX::fvf);
}

namespace {

_D3DTLVERTEX ScreenVertex(float x, float y, std::uint32_t color, float u, float v)
{
    _D3DTLVERTEX vertex;
    vertex.x = x;
    vertex.y = y;
    // Position and rhw are in pre-transformed form: x and y are target pixels already, and an rhw
    // of 1 keeps the texture coordinates free of perspective correction.
    vertex.z = 0.0f;
    vertex.rhw = 1.0f;
    vertex.diffuse = color;
    vertex.specular = 0;
    vertex.tu = u;
    vertex.tv = v;
    // A Graphics mask is sampled at the same place as the image.
    vertex.tu2 = u;
    vertex.tv2 = v;
    return vertex;
}

// The common prologue of every blit: frame and states, the image's
// textures, blending and addressing, the premultiplied flag and the filter.
// Null: draw nothing.
TextureData* BeginBlit(D3DInterfaceImpl& d3d, MemoryImage* image, int drawMode, const Color& color, ImageGraphics* graphics,
                       bool linear, bool clampSampler0)
{
    if (!image || !d3d.HasDevice())
        return nullptr;
    // PreDraw runs before the texture is made, and a false from either ends the blit before
    // blending is touched. The texture data is fetched only after CreateImageTexture has
    // succeeded.
    if (!d3d.PreDraw(graphics) || !d3d.CreateImageTexture(image))
        return nullptr;
    d3d.SetBlendAndAddress(drawMode, color, image, graphics);
    // Comes after SetBlendAndAddress, so that the addressing chosen there cannot replace the
    // clamp. Clamping keeps a filtered edge from picking up texels of the opposite side of the
    // texture.
    if (clampSampler0) {
        d3d.SetSamplerState(0, d3d9::samp_address_u, d3d9::taddress_clamp);
        d3d.SetSamplerState(0, d3d9::samp_address_v, d3d9::taddress_clamp);
    }
    auto* data = static_cast<TextureData*>(image->GetTextureData());
    if (!data)
        return nullptr;
    // Copied on every blit, so a flag changed on the image since its texture was made still
    // counts. It must be set before PremultipliedBlend reads it.
    data->SetPremultiplied(image->IsPremultipliedAlpha());
    D3DInterfaceImpl::SetLinearFilter(d3d.GetDevice(), linear);
    return data;
}

// The part of src that lies in the textured image; (dx, dy) is how far its
// corner moved. False when nothing is left.
bool ClipSourceToImage(const TextureData& data, const IntRect& src, IntRect& part, int& dx, int& dy)
{
    // Edges are computed in 64 bits, so x + width cannot overflow for a far-off rectangle. For
    // example, x = -3 and width = 10 on a 64 pixel wide image give left 0 and right 7, so part
    // starts at 0, is 7 wide, and dx is 3.
    const std::int64_t left = std::max<std::int64_t>(src.x, 0);
    const std::int64_t top = std::max<std::int64_t>(src.y, 0);
    const std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(src.x) + src.width, data.GetWidth());
    const std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(src.y) + src.height, data.GetHeight());
    if (right <= left || bottom <= top)
        return false;
    part = IntRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                   static_cast<int>(bottom - top));
    dx = part.x - src.x;
    dy = part.y - src.y;
    return true;
}

// The start shared by the image blits: BeginBlit, the premultiplied blend
// for as long as the object lives, and the part of src inside the image.
// ok false: draw nothing.
class BlitStart {
public:
    // Members are initialised in the order of their declaration, not of this list. data and packed
    // must therefore stay declared ahead of mBlend, which reads both; BeginBlit has then also set
    // the normal blend that mBlend saves.
    BlitStart(D3DInterfaceImpl& d3d, MemoryImage* image, const IntRect& src, const Color& color, int drawMode,
              ImageGraphics* graphics, bool linear, bool clampSampler0)
        : data(BeginBlit(d3d, image, drawMode, color, graphics, linear, clampSampler0)), packed(PackColor(color)),
          mBlend(d3d, data, packed)
    {
        // data is tested first because ClipSourceToImage takes it by reference. On a failed start
        // mBlend still puts the blend back when the object goes.
        ok = data && src.width > 0 && src.height > 0 && ClipSourceToImage(*data, src, part, dx, dy);
    }

    TextureData* const data;
    const std::uint32_t packed;
    IntRect part;
    int dx = 0;
    int dy = 0;
    bool ok = false;

private:
    // Restores the source blend on destruction, so callers keep BlitStart as a named local until
    // their last piece is drawn. A temporary would put the blend back before the first draw.
    PremultipliedBlend mBlend;
};

// Walks the source rectangle in bands of pieces, left to right within a
// band: fn (texture, x and y of the part relative to the rectangle, part
// width and height, u0, v0, u1, v1).
template <class Fn>
void ForEachPiecePart(const TextureData& data, const IntRect& src, Fn&& fn)
{
    // src has to be cut to the image already, as BlitStart does; these sums then stay within the
    // image size and fit an int.
    const int right = src.x + src.width;
    const int bottom = src.y + src.height;
    for (int cy = src.y; cy < bottom;) {
        int bandHeight = 0;
        for (int cx = src.x; cx < right;) {
            // w and h go in as what is left of the rectangle and come back as the part that lies
            // in one texture. If the pieces are 64 wide, a rectangle from 0 to 100 is walked as
            // parts of 64 and 36.
            int w = right - cx;
            int h = bottom - cy;
            float u0, v0, u1, v1;
            d3d9::texture* texture = data.GetTexture(cx, cy, w, h, u0, v0, u1, v1);
            // Ends the whole walk, not just this piece: a part without size would not advance cx
            // or cy, and the loop would never finish.
            if (!texture || w <= 0 || h <= 0)
                return;
            fn(texture, cx - src.x, cy - src.y, w, h, u0, v0, u1, v1);
            cx += w;
            // The last part of a band sets the step down, so the parts of one band must all have
            // the same height.
            bandHeight = h;
        }
        cy += bandHeight;
    }
}

// Half-open like a pixel rectangle: for a clip from 0 to 100, 99.5 is inside and 100 is not. A NaN
// coordinate fails the comparisons and counts as outside.
bool InsideClip(const IntRect& clip, float x, float y)
{
    return x >= static_cast<float>(clip.x) && x < static_cast<float>(clip.x) + static_cast<float>(clip.width) &&
           y >= static_cast<float>(clip.y) && y < static_cast<float>(clip.y) + static_cast<float>(clip.height);
}

} // namespace

// ---------------------------------------------------------------------------
// Blits

void Blt(D3DInterfaceImpl& d3d, MemoryImage* image, float x, float y, const IntRect& src, const Color& color, int drawMode,
         ImageGraphics* graphics, bool linear)
{
    const BlitStart start(d3d, image, src, color, drawMode, graphics, linear, false);
    if (!start.ok)
        return;
    const std::uint32_t packed = start.packed;

    talvo::g::d3d::Device& device = d3d.GetDevice();
    UseScreenVertexFormat(device);
    // Direct3D 9 puts pixel centres at whole coordinates, so the quad moves back half a pixel to
    // lay texels exactly on pixels. With x = 10 and dx = 3, a part 4 wide spans 12.5 to 16.5 and
    // covers pixels 13 to 16. Adding dx keeps the visible part in place when the source was cut on
    // the left.
    const float left = x + static_cast<float>(start.dx) - 0.5f;
    const float top = y + static_cast<float>(start.dy) - 0.5f;
    // The device's lock is taken once for the binds and draws of the walk.
    const d3d9::call_hold hold(device.d3d_device());
    ForEachPiecePart(*start.data, start.part,
                     [&](d3d9::texture* texture, int px, int py, int w, int h, float u0, float v0, float u1, float v1) {
                         const float X = left + static_cast<float>(px);
                         const float Y = top + static_cast<float>(py);
                         const float W = static_cast<float>(w);
                         const float H = static_cast<float>(h);
                         // Strip order: the second and third corners form the diagonal both
                         // triangles share, so two triangles make the quad.
                         const _D3DTLVERTEX quad[4] = {
                             ScreenVertex(X, Y, packed, u0, v0),
                             ScreenVertex(X + W, Y, packed, u1, v0),
                             ScreenVertex(X, Y + H, packed, u0, v1),
                             ScreenVertex(X + W, Y + H, packed, u1, v1),
                         };
                         d3d.SetTexture(0, texture);
                         device.draw_primitive_up(d3d9::pt_triangle_strip, 2, quad, sizeof(_D3DTLVERTEX));
                     });
}

void BltTransformed(D3DInterfaceImpl& d3d, MemoryImage* image, const IntRect* clip, const Color& color, int drawMode,
                    const IntRect& src, const Matrix3& transform, bool linear, ImageGraphics* graphics, float x, float y,
                    bool centred)
{
    const BlitStart start(d3d, image, src, color, drawMode, graphics, linear, true);
    if (!start.ok)
        return;
    const std::uint32_t packed = start.packed;

    // Source-local coordinates of the rectangle's corner, and the shift onto
    // the screen.
    float startX = centred ? -static_cast<float>(src.width) / 2.0f : 0.0f;
    float startY = centred ? -static_cast<float>(src.height) / 2.0f : 0.0f;
    // The centre above comes from the full src, not from the cut part, so cutting does not move
    // the picture. A source 20 wide starts at -10; with 3 columns outside the image it starts at
    // -7, and the remaining columns land where they would have been.
    startX += static_cast<float>(start.dx);
    startY += static_cast<float>(start.dy);
    // Added after the transform, so the position and the half-pixel shift are neither rotated nor
    // scaled.
    const float shiftX = centred ? x : x - 0.5f;
    const float shiftY = centred ? y : y - 0.5f;

    talvo::g::d3d::Device& device = d3d.GetDevice();
    const d3d9::call_hold hold(device.d3d_device());
    ForEachPiecePart(*start.data, start.part,
                     [&](d3d9::texture* texture, int px, int py, int w, int h, float u0, float v0, float u1, float v1) {
                         const float left = startX + static_cast<float>(px);
                         const float top = startY + static_cast<float>(py);
                         const float right = left + static_cast<float>(w);
                         const float bottom = top + static_cast<float>(h);
                         auto corner = [&](float cx, float cy, float u, float v) {
                             float tx = 0.0f;
                             float ty = 0.0f;
                             transform.TransformPoint(cx, cy, tx, ty);
                             return ScreenVertex(tx + shiftX, ty + shiftY, packed, u, v);
                         };
                         const _D3DTLVERTEX topLeft = corner(left, top, u0, v0);
                         const _D3DTLVERTEX bottomLeft = corner(left, bottom, u0, v1);
                         const _D3DTLVERTEX topRight = corner(right, top, u1, v0);
                         const _D3DTLVERTEX bottomRight = corner(right, bottom, u1, v1);
                         d3d.SetTexture(0, texture);

                         // Four corners are enough: quad and clip are both convex, so a quad with
                         // its corners inside lies inside as a whole. Such quads skip the software
                         // clipper.
                         const bool inside =
                             !clip ||
                             (InsideClip(*clip, topLeft.x, topLeft.y) && InsideClip(*clip, bottomLeft.x, bottomLeft.y) &&
                              InsideClip(*clip, topRight.x, topRight.y) && InsideClip(*clip, bottomRight.x, bottomRight.y));
                         if (inside) {
                             const _D3DTLVERTEX strip[4] = {topLeft, bottomLeft, topRight, bottomRight};
                             // Set for each piece, so this branch does not depend on the format an
                             // earlier clipped piece left behind.
                             UseScreenVertexFormat(device);
                             device.draw_primitive_up(d3d9::pt_triangle_strip, 2, strip, sizeof(_D3DTLVERTEX));
                         } else {
                             // A fan needs the corners in order around the outline. The strip
                             // order above would give a polygon that crosses itself.
                             const _D3DTLVERTEX fan[4] = {topLeft, bottomLeft, bottomRight, topRight};
                             DrawClippedPolygon(*clip, fan, 4, device);
                         }
                     });
}

void BltF(D3DInterfaceImpl& d3d, MemoryImage* image, float x, float y, const IntRect& src, const IntRect& clip,
          const Color& color, int drawMode, ImageGraphics* graphics)
{
    // The position goes into the matrix and the extra shift stays zero; only the half-pixel shift
    // is added afterwards. Filtering is on, as a fractional position falls between texels.
    Matrix3 transform;
    transform.Translate(x, y);
    BltTransformed(d3d, image, &clip, color, drawMode, src, transform, true, graphics, 0.0f, 0.0f, false);
}

void BltMirror(D3DInterfaceImpl& d3d, MemoryImage* image, float x, float y, const IntRect& src, const Color& color,
               int drawMode, ImageGraphics* graphics, bool linear)
{
    // The steps apply in the order they are called. For a source 20 wide drawn at x = 100, its
    // left edge goes 0, -20, 20, 120 and its right edge 20, 0, 0, 100, so the picture is flipped
    // and still fills 100 to 120 before the half-pixel shift.
    Matrix3 transform;
    transform.Translate(-static_cast<float>(src.width), 0.0f);
    transform.Scale(-1.0f, 1.0f);
    transform.Translate(x, y);
    BltTransformed(d3d, image, nullptr, color, drawMode, src, transform, linear, graphics, 0.0f, 0.0f, false);
}

void BltStretched(D3DInterfaceImpl& d3d, MemoryImage* image, const IntRect& dest, const IntRect& src, const IntRect& clip,
                  const Color& color, int drawMode, bool fastStretch, ImageGraphics* graphics, bool mirror)
{
    // Checked here already, because the scale factors below divide by the source size.
    if (src.width <= 0 || src.height <= 0)
        return;
    Matrix3 transform;
    if (mirror)
        transform.Translate(-static_cast<float>(src.width), 0.0f);
    // A source 20 wide on a dest 50 wide at x = 100 gives 2.5, and column 8 lands at 120.
    // Mirrored, it is first moved to -12 and then scaled by -2.5, which puts it at 130.
    float fx = static_cast<float>(dest.width) / static_cast<float>(src.width);
    const float fy = static_cast<float>(dest.height) / static_cast<float>(src.height);
    if (mirror)
        fx = -fx;
    transform.Scale(fx, fy);
    transform.Translate(static_cast<float>(dest.x), static_cast<float>(dest.y));
    BltTransformed(d3d, image, &clip, color, drawMode, src, transform, !fastStretch, graphics, 0.0f, 0.0f, false);
}

void BltRotated(D3DInterfaceImpl& d3d, MemoryImage* image, float x, float y, const IntRect& clip, const Color& color,
                int drawMode, double angle, float centerX, float centerY, const IntRect& src, ImageGraphics* graphics)
{
    Matrix3 transform;
    // Moves the pivot to the origin, turns, and moves it back together with the position, so the
    // pivot lands on (x + centerX, y + centerY) at any angle. With centre (10, 10) and position
    // (100, 50) that is (110, 60).
    transform.Translate(-centerX, -centerY);
    transform.Rotate(static_cast<float>(angle));
    transform.Translate(centerX + x, centerY + y);
    BltTransformed(d3d, image, &clip, color, drawMode, src, transform, true, graphics, 0.0f, 0.0f, false);
}

// ---------------------------------------------------------------------------
// Rectangles, polygons and lines

void FillRect(D3DInterfaceImpl& d3d, const IntRect& rect, const Color& color, int drawMode, ImageGraphics* graphics)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    if (!d3d.PreDraw(graphics))
        return;
    d3d.SetBlendAndAddress(drawMode, color, nullptr, graphics);

    const std::uint32_t packed = PackColor(color);
    // The same half-pixel shift as in Blt: x = 10 and width = 4 span 9.5 to 13.5 and fill pixels
    // 10 to 13. The sums are made in float, so a large rectangle cannot overflow an int.
    const float left = static_cast<float>(rect.x) - 0.5f;
    const float top = static_cast<float>(rect.y) - 0.5f;
    const float right = static_cast<float>(rect.x) + static_cast<float>(rect.width) - 0.5f;
    const float bottom = static_cast<float>(rect.y) + static_cast<float>(rect.height) - 0.5f;
    const _D3DTLVERTEX strip[4] = {
        ScreenVertex(left, top, packed, 0.0f, 0.0f),
        ScreenVertex(left, bottom, packed, 0.0f, 0.0f),
        ScreenVertex(right, top, packed, 0.0f, 0.0f),
        ScreenVertex(right, bottom, packed, 0.0f, 0.0f),
    };
    // Unbinds the image of an earlier blit, which would otherwise be sampled into the fill.
    d3d.SetTexture(0, nullptr);
    talvo::g::d3d::Device& device = d3d.GetDevice();
    UseScreenVertexFormat(device);
    device.draw_primitive_up(d3d9::pt_triangle_strip, 2, strip, sizeof(_D3DTLVERTEX));
}

void FillPolygon(D3DInterfaceImpl& d3d, const IntPoint* points, int count, const IntRect* clip, const Color& color,
                 int drawMode, int tx, int ty, ImageGraphics* graphics)
{
    if (!points || count < 3)
        return;
    if (!d3d.PreDraw(graphics))
        return;
    d3d.SetBlendAndAddress(drawMode, color, nullptr, graphics);
    d3d.SetTexture(0, nullptr);

    const std::uint32_t packed = PackColor(color);
    TLVertexList polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Added in double, so point plus offset cannot overflow an int. Unlike FillRect, the
        // corners are not shifted by half a pixel.
        const float x = static_cast<float>(static_cast<double>(points[i].x) + tx);
        const float y = static_cast<float>(static_cast<double>(points[i].y) + ty);
        polygon.push_back(ScreenVertex(x, y, packed, 0.0f, 0.0f));
    }

    talvo::g::d3d::Device& device = d3d.GetDevice();
    // The clipper gets the outline and submits the result itself, so the fan below is for
    // unclipped polygons only.
    if (clip) {
        DrawClippedPolygon(*clip, polygon, device);
        return;
    }
    UseScreenVertexFormat(device);
    // A fan spreads from the first point, which is why the polygon must be convex: 5 points make 3
    // triangles.
    device.draw_primitive_up(d3d9::pt_triangle_fan, static_cast<std::uint32_t>(count - 2), polygon.Data(),
                             sizeof(_D3DTLVERTEX));
}

void DrawLine(D3DInterfaceImpl& d3d, double x1, double y1, double x2, double y2, const Color& color, int drawMode,
              ImageGraphics* graphics)
{
    if (!d3d.PreDraw(graphics))
        return;
    d3d.SetBlendAndAddress(drawMode, color, nullptr, graphics);
    const std::uint32_t packed = PackColor(color);
    // The end points are passed on as given, without a half-pixel shift and without clipping;
    // double coordinates are narrowed to float here.
    const _D3DTLVERTEX line[2] = {
        ScreenVertex(static_cast<float>(x1), static_cast<float>(y1), packed, 0.0f, 0.0f),
        ScreenVertex(static_cast<float>(x2), static_cast<float>(y2), packed, 0.0f, 0.0f),
    };
    d3d.SetTexture(0, nullptr);
    talvo::g::d3d::Device& device = d3d.GetDevice();
    UseScreenVertexFormat(device);
    device.draw_primitive_up(d3d9::pt_line_strip, 1, line, sizeof(_D3DTLVERTEX));
}

} // namespace Kiln
