#pragma once
// The software triangle rasteriser: textured or vertex-coloured triangles,
// tinted, point-sampled or bilinearly filtered, composed into the 32-bit
// pixels of a memory image without the Direct3D device. One entry takes a
// triangle strip, clips it, converts it to fixed point and hands every
// triangle to the scan-line filler that its features select.

#include <cstdint>

#include "framework/core/types/Color.h"
#include "framework/core/types/IntRect.h"
#include "framework/graphics/SoftwareTriangles.h"

namespace Kiln {

class MemoryImage;

// A vertex in fixed point as the fillers take it. Fields a draw does not use
// stay unset.
struct TriFillVertex {
    std::int32_t x;     // 16.16
    std::int32_t y;     // 16.16
    std::int32_t alpha; // 8.16
    std::int32_t red;   // 8.16
    std::int32_t green; // 8.16
    std::int32_t blue;  // 8.16
    std::int32_t u;     // 16.16 texels
    std::int32_t v;     // 16.16 texels
};

// The texture: 0xAARRGGBB texels, rows of width texels one after another.
struct TriFillTexture {
    const std::uint32_t* bits;
    int width;
    int texelCount; // width x height
};

// The tint, each channel 0..255.
struct TriFillTint {
    int alpha;
    int red;
    int green;
    int blue;
};

// Fills one triangle (three consecutive vertices in any order) into bits,
// pitch bytes per row. Pixels are sampled at integer coordinates; left and
// top edges are inclusive, right and bottom edges exclusive.
using TriangleFiller = void (*)(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                                const TriFillTint* tint);

// Bits of the filler index.
enum TriangleFillerBits : int {
    kFillLinear = 1,       // bilinear filtering
    kFillTint = 2,         // tint other than opaque white
    kFillVertexColors = 4, // vertex colours
    kFillTextureAlpha = 8, // texture with alpha pixels, or filtered
    kFillTexture = 16,     // textured
    kFillXRGB = 32,        // destination alpha ignored
};

extern TriangleFiller TriangleFillerTable[64];

// Stores every member of the filler table (every call the same values).
void InitTriangleFillers();

// Draws count vertices as a triangle strip: (0, 1, 2), (1, 3, 2), (2, 3, 4),
// ... Nothing for a non-zero draw mode or fewer than 3 vertices. clip must
// lie inside the destination; its right-most column and bottom row are never
// written. Positions beyond 32767 are not drawn (16.16 fixed point).
void DrawSoftwareTriangle(const SoftTriVertex* vertices, int count, MemoryImage* texture, const Color& tint, int drawMode,
                          const IntRect& clip, std::uint32_t* bits, int pitch, int format, bool linearBlend,
                          bool vertexColors);

// Fills the filler table and installs DrawSoftwareTriangle as the memory
// images' rasteriser. Call once at start-up, before the first matrix or
// triangle blit of a memory image.
void InstallSoftwareRasterizer();

// Clipping of one triangle against the box left..right x top..bottom (all
// inclusive): the polygon's vertex pointers go to out, null-terminated, and
// the count (0, or 3 to 7) is returned. New vertices live in pool.
constexpr int kMaxClipVertices = 64;
struct ClipPool {
    SoftTriVertex vertices[kMaxClipVertices];
    int used = 0;
};
int ClipTrianglePolygon(const SoftTriVertex* a, const SoftTriVertex* b, const SoftTriVertex* c, float left, float right,
                        float top, float bottom, ClipPool& pool, const SoftTriVertex* out[kMaxClipVertices]);

// The members of the filler table. Names ending in ARGB compose the
// destination's alpha; XRGB ones ignore it and write it 0xFF.
void FillTriNothing(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTex(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);

void FillTriVColorARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriVColorTintARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexTintARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexVColorARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexVColorTintARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaLinearARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaTintARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaTintLinearARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaVColorARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaVColorLinearARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaVColorTintARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaVColorTintLinearARGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*,
                                         const TriFillTint*);

void FillTriVColorXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriVColorTintXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexTintXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexVColorXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexVColorTintXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaLinearXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaTintXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaTintLinearXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaVColorXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaVColorLinearXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaVColorTintXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*);
void FillTriTexAlphaVColorTintLinearXRGB(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*,
                                         const TriFillTint*);

} // namespace Kiln
