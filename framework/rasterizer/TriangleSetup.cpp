// The rasteriser's entry: strip to triangles, clipping against the clip box,
// conversion to fixed point and the choice of a scan-line filler.

#include <algorithm>
#include <cstdint>

#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "talvo/Exception.h"

namespace Kiln {

// Indexed by the sum of the kFill flags. The slots are null until InitTriangleFillers has run, and
// DrawSoftwareTriangle throws when it meets a null slot.
TriangleFiller TriangleFillerTable[64] = {};

namespace {

using PointerList = const SoftTriVertex* [kMaxClipVertices];

// The truncating float-to-int conversion of the processor: a value out of
// range, or not a number, gives INT32_MIN.
std::int32_t ToFixed(float v)
{
    // The range is tested before the cast because casting a float that does not fit is undefined
    // in C++. Both bounds are exact powers of two as floats: -2^31 fits and is included, 2^31 does
    // not and is excluded. A NaN fails both comparisons.
    if (v >= -2147483648.0f && v < 2147483648.0f)
        return static_cast<std::int32_t>(v);
    return INT32_MIN;
}

// One colour byte of an intersection, truncated toward zero.
std::uint32_t LerpByte(std::uint32_t a, std::uint32_t b, float t)
{
    // The bytes are subtracted as signed ints, since an unsigned difference would wrap when b is
    // below a. With a = 200, b = 100 and t = 0.25 the result is 0.25 * -100 + 200 = 175.
    const float v = t * static_cast<float>(static_cast<int>(b) - static_cast<int>(a)) + static_cast<float>(a);
    // A NaN from a degenerate t fails both comparisons and becomes 0, so the cast only sees values
    // that fit a byte.
    return v > 0.0f && v < 256.0f ? static_cast<std::uint32_t>(v) : 0;
}

// The point at t from the outside vertex a toward the inside vertex b, made
// in the pool; null when the pool is full.
const SoftTriVertex* LerpClipVertex(const SoftTriVertex* a, const SoftTriVertex* b, float t, ClipPool& pool)
{
    // The pool is not emptied between stages, so this limit covers the intersections of all four
    // edges of one triangle.
    if (pool.used >= kMaxClipVertices)
        return nullptr;
    SoftTriVertex& n = pool.vertices[pool.used++];
    n.x = a->x + t * (b->x - a->x);
    n.y = a->y + t * (b->y - a->y);
    n.u = a->u + t * (b->u - a->u);
    n.v = a->v + t * (b->v - a->v);
    // The slot may hold a colour from an earlier triangle, and the loop below only ORs bytes in.
    n.color = 0;
    for (int shift = 0; shift < 32; shift += 8)
        n.color |= LerpByte((a->color >> shift) & 0xFF, (b->color >> shift) & 0xFF, t) << shift;
    return &n;
}

// The divisor is not zero for finite input, because one point lies strictly beyond the edge and
// the other does not. With edge 0, outside x = -10 and inside x = 30, t is 10 / 40 = 0.25 and the
// new x is -10 + 0.25 * 40 = 0.
const SoftTriVertex* LerpClipVertexX(const SoftTriVertex* outside, const SoftTriVertex* inside, float edge, ClipPool& pool)
{
    const float t = (edge - outside->x) / (inside->x - outside->x);
    return LerpClipVertex(outside, inside, t, pool);
}

// Running from outside to inside, whichever way the polygon is walked, gives two triangles that
// share a side the same cut point on it.
const SoftTriVertex* LerpClipVertexY(const SoftTriVertex* outside, const SoftTriVertex* inside, float edge, ClipPool& pool)
{
    const float t = (edge - outside->y) / (inside->y - outside->y);
    return LerpClipVertex(outside, inside, t, pool);
}

// One Sutherland-Hodgman stage over a null-terminated list; -1 when the
// pool or the output list runs out.
template <class Outside, class Lerp>
int ClipStage(const SoftTriVertex* const* in, const SoftTriVertex** out, Outside outside, Lerp lerp)
{
    int count = 0;
    while (in[count])
        ++count;
    int n = 0;
    // Takes the null of a full pool as a failure too, and keeps the last slot of the output free
    // for the terminator.
    auto emit = [&](const SoftTriVertex* v) {
        if (!v || n >= kMaxClipVertices - 1)
            return false;
        out[n++] = v;
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const SoftTriVertex* p = in[i];
        // The last vertex is paired with the first, which closes the polygon.
        const SoftTriVertex* q = in[i + 1 < count ? i + 1 : 0];
        const bool pOut = outside(p);
        const bool qOut = outside(q);
        // An inside p is kept, followed by the crossing if q is outside; an outside p adds only
        // the crossing toward an inside q. A triangle with one corner cut off thus comes out with
        // four vertices.
        if (!pOut) {
            if (!emit(p) || (qOut && !emit(lerp(q, p))))
                return -1;
        } else if (!qOut && !emit(lerp(p, q))) {
            return -1;
        }
    }
    // The next stage finds the length by this null. After a -1 the list has no terminator, so a
    // caller must test the count before it reads the list.
    out[n] = nullptr;
    return n;
}

// A vertex exactly on the edge counts as inside, here and in the other three clippers.
int ClipPolygonLeft(const SoftTriVertex* const* in, const SoftTriVertex** out, float edge, ClipPool& pool)
{
    return ClipStage(
        in, out, [edge](const SoftTriVertex* v) { return v->x < edge; },
        [&](const SoftTriVertex* a, const SoftTriVertex* b) { return LerpClipVertexX(a, b, edge, pool); });
}

int ClipPolygonRight(const SoftTriVertex* const* in, const SoftTriVertex** out, float edge, ClipPool& pool)
{
    return ClipStage(
        in, out, [edge](const SoftTriVertex* v) { return v->x > edge; },
        [&](const SoftTriVertex* a, const SoftTriVertex* b) { return LerpClipVertexX(a, b, edge, pool); });
}

int ClipPolygonTop(const SoftTriVertex* const* in, const SoftTriVertex** out, float edge, ClipPool& pool)
{
    return ClipStage(
        in, out, [edge](const SoftTriVertex* v) { return v->y < edge; },
        [&](const SoftTriVertex* a, const SoftTriVertex* b) { return LerpClipVertexY(a, b, edge, pool); });
}

int ClipPolygonBottom(const SoftTriVertex* const* in, const SoftTriVertex** out, float edge, ClipPool& pool)
{
    return ClipStage(
        in, out, [edge](const SoftTriVertex* v) { return v->y > edge; },
        [&](const SoftTriVertex* a, const SoftTriVertex* b) { return LerpClipVertexY(a, b, edge, pool); });
}

bool IsTinted(const Color& tint) { return tint != Color(255, 255, 255, 255); }

int Channel(int v) { return std::clamp(v, 0, 255); }

} // namespace

// Runs the four stages in turn, with two local lists swapping roles and the last stage writing to
// out. The result points at the caller's vertices or into the pool, so it holds only until the
// pool is used for the next triangle. Returns 0 or a count of at least 3; a stage that fails with
// -1 drops the triangle just as an empty result does.
int ClipTrianglePolygon(const SoftTriVertex* a, const SoftTriVertex* b, const SoftTriVertex* c, float left, float right,
                        float top, float bottom, ClipPool& pool, const SoftTriVertex* out[kMaxClipVertices])
{
    pool.used = 0;
    PointerList first = {a, b, c, nullptr};
    PointerList second;
    out[0] = nullptr;
    if (ClipPolygonLeft(first, second, left, pool) < 3)
        return 0;
    if (ClipPolygonRight(second, first, right, pool) < 3)
        return 0;
    if (ClipPolygonTop(first, second, top, pool) < 3)
        return 0;
    const int n = ClipPolygonBottom(second, out, bottom, pool);
    // The last stage may have left one or two points, or an unterminated list, in out; it is made
    // empty again.
    if (n < 3) {
        out[0] = nullptr;
        return 0;
    }
    return n;
}

void InitTriangleFillers()
{
    // Combinations without an entry below draw nothing, yet are not null, so they differ from a
    // table that was not initialised.
    for (TriangleFiller& filler : TriangleFillerTable)
        filler = FillTriNothing;
    struct Entry {
        int index;
        TriangleFiller argb;
        TriangleFiller xrgb;
    };
    // The indices add up as linear 1, tint 2, vertex colours 4, texture alpha 8 and texture 16: a
    // tinted, linearly sampled texture is 16 + 8 + 2 + 1 = 27. Without a texture the linear flag
    // changes nothing, so 4 and 5 share their fillers.
    const Entry entries[] = {
        {4, FillTriVColorARGB, FillTriVColorXRGB},
        {5, FillTriVColorARGB, FillTriVColorXRGB},
        {6, FillTriVColorTintARGB, FillTriVColorTintXRGB},
        {7, FillTriVColorTintARGB, FillTriVColorTintXRGB},
        {16, FillTriTex, FillTriTex},
        {18, FillTriTexTintARGB, FillTriTexTintXRGB},
        {20, FillTriTexVColorARGB, FillTriTexVColorXRGB},
        {22, FillTriTexVColorTintARGB, FillTriTexVColorTintXRGB},
        {24, FillTriTexAlphaARGB, FillTriTexAlphaXRGB},
        {25, FillTriTexAlphaLinearARGB, FillTriTexAlphaLinearXRGB},
        {26, FillTriTexAlphaTintARGB, FillTriTexAlphaTintXRGB},
        {27, FillTriTexAlphaTintLinearARGB, FillTriTexAlphaTintLinearXRGB},
        {28, FillTriTexAlphaVColorARGB, FillTriTexAlphaVColorXRGB},
        {29, FillTriTexAlphaVColorLinearARGB, FillTriTexAlphaVColorLinearXRGB},
        {30, FillTriTexAlphaVColorTintARGB, FillTriTexAlphaVColorTintXRGB},
        {31, FillTriTexAlphaVColorTintLinearARGB, FillTriTexAlphaVColorTintLinearXRGB},
    };
    for (const Entry& e : entries) {
        TriangleFillerTable[e.index] = e.argb;
        TriangleFillerTable[e.index + kFillXRGB] = e.xrgb;
    }
}

void InstallSoftwareRasterizer()
{
    // The table is filled before the drawer is registered, so a draw through it does not find null
    // slots.
    InitTriangleFillers();
    SetSoftwareTriangleDrawer(DrawSoftwareTriangle);
}

void DrawSoftwareTriangle(const SoftTriVertex* vertices, int count, MemoryImage* texture, const Color& tint, int drawMode,
                          const IntRect& clip, std::uint32_t* bits, int pitch, int format, bool linearBlend,
                          bool vertexColors)
{
    if (drawMode != 0)
        return;
    bool textureAlpha = false;
    if (texture) {
        texture->AnalyzeAlpha();
        textureAlpha = texture->HasTransparentPixels() || texture->HasTranslucentPixels();
    }
    const bool tinted = IsTinted(tint);
    if (count < 3 || !vertices || !bits)
        return;

    int index = (linearBlend ? kFillLinear : 0) | (tinted ? kFillTint : 0) | (vertexColors ? kFillVertexColors : 0);
    // Linear sampling sets the alpha flag even for an opaque texture, because the linear texture
    // fillers exist only in the alpha group.
    if (texture)
        index |= kFillTexture | (textureAlpha || linearBlend ? kFillTextureAlpha : 0);
    if (format == kSoftTriFormatXRGB)
        index |= kFillXRGB;
    const TriangleFiller filler = TriangleFillerTable[index];
    if (!filler)
        TALVO_THROW(talvo::Exception("The triangle fillers are not initialised"));

    // 16.16 positions reach 32767 at most.
    const IntRect box = clip.Intersection(IntRect(0, 0, 32768, 32768));
    if (box.width <= 0 || box.height <= 0)
        return;
    const float left = static_cast<float>(box.x);
    // The far edges are the last pixel, not one past it: x = 10 with width 100 gives left 10 and
    // right 109.
    const float right = static_cast<float>(box.x + box.width - 1);
    const float top = static_cast<float>(box.y);
    const float bottom = static_cast<float>(box.y + box.height - 1);

    const TriFillTint fillTint{Channel(tint.mAlpha), Channel(tint.mRed), Channel(tint.mGreen), Channel(tint.mBlue)};
    TriFillTexture fillTexture{nullptr, 0, 0};
    bool haveTexture = false;

    ClipPool pool;
    const SoftTriVertex* polygon[kMaxClipVertices];
    // Zeroed because texture coordinates and colours are written only when the draw uses them.
    TriFillVertex fixed[kMaxClipVertices] = {};
    for (int k = 0; k + 2 < count; ++k) {
        const SoftTriVertex* a = &vertices[k];
        // Odd triangles swap their last two vertices to keep the strip's winding: k = 0 gives 0,
        // 1, 2 and k = 1 gives 1, 3, 2.
        const SoftTriVertex* b = &vertices[(k & 1) ? k + 2 : k + 1];
        const SoftTriVertex* c = &vertices[(k & 1) ? k + 1 : k + 2];
        const int n = ClipTrianglePolygon(a, b, c, left, right, top, bottom, pool, polygon);
        if (n == 0)
            continue;

        bool drawable = true;
        for (int i = 0; i < n; ++i) {
            const SoftTriVertex& v = *polygon[i];
            // A position that is not a number draws nothing; rounding keeps
            // the others within half a pixel of the box, and there they are
            // held so that no fill leaves it.
            if (v.x != v.x || v.y != v.y) {
                drawable = false;
                break;
            }
            TriFillVertex& f = fixed[i];
            // The clamp also keeps the cast in range: at the largest right edge, 32767.5 * 65536 =
            // 2147450880, still below 2^31.
            f.x = static_cast<std::int32_t>(std::clamp(v.x, left - 0.5f, right + 0.5f) * 65536.0f);
            f.y = static_cast<std::int32_t>(std::clamp(v.y, top - 0.5f, bottom + 0.5f) * 65536.0f);
            if (texture) {
                // Scales a normalised coordinate to 16.16 texels: 0.5 on a texture 256 wide is 128
                // * 65536 = 8388608.
                f.u = ToFixed(v.u * static_cast<float>(texture->GetWidth()) * 65536.0f);
                f.v = ToFixed(v.v * static_cast<float>(texture->GetHeight()) * 65536.0f);
            }
            if (vertexColors) {
                f.alpha = static_cast<std::int32_t>((v.color >> 24) << 16);
                f.red = static_cast<std::int32_t>(((v.color >> 16) & 0xFF) << 16);
                f.green = static_cast<std::int32_t>(((v.color >> 8) & 0xFF) << 16);
                f.blue = static_cast<std::int32_t>((v.color & 0xFF) << 16);
            }
        }
        if (!drawable)
            continue;
        // The texels are fetched once per call, and not at all when clipping leaves nothing to
        // draw.
        if (texture && !haveTexture) {
            fillTexture.bits = texture->GetBits();
            fillTexture.width = texture->GetWidth();
            fillTexture.texelCount = texture->GetWidth() * texture->GetHeight();
            haveTexture = true;
        }
        const TriFillTexture* textureArg = texture ? &fillTexture : nullptr;
        filler(fixed, bits, pitch, textureArg, &fillTint);
        // The clipped polygon is convex, so a fan from vertex 0 covers it: five vertices give
        // 0-1-2, 0-2-3 and 0-3-4.
        for (int i = 3; i < n; ++i) {
            const TriFillVertex fan[3] = {fixed[0], fixed[i - 1], fixed[i]};
            filler(fan, bits, pitch, textureArg, &fillTint);
        }
    }
}

} // namespace Kiln
