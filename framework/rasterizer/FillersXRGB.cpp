// Scan-line fillers for XRGB destinations: the destination's alpha byte is
// ignored and every written pixel gets 0xFF there.

#include "framework/rasterizer/FillerMembers.h"
#include "framework/rasterizer/SoftwareRasterizer.h"

namespace Kiln {

using namespace raster;

// Shares its template with FillTriVColorARGB and differs only in the Dest argument, so an edit to
// FillVertexColors changes both destinations. Texture and tint are never read and may be null.
void FillTriVColorXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture*,
                       const TriFillTint*)
{
    FillVertexColors<Dest::XRGB>(vertices, bits, pitch);
}

void FillTriVColorTintXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture*,
                           const TriFillTint* tint)
{
    // The fraction of the 8.16 vertex channel counts in the combined factor: 1.5 with tint 200
    // gives 300 >> 8 = 1, whereas the integer part alone would give 200 >> 8 = 0.
    FillVertexColorsTinted<Dest::XRGB>(vertices, bits, pitch, tint);
}

// The matching feature bits are kFillXRGB, kFillTexture and kFillTint: 32 + 16 + 2 = 50. Without
// the tint bit the plain opaque case has no member in this file; FillTriTex is the only one
// declared for it.
void FillTriTexTintXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                        const TriFillTint* tint)
{
    FillTextured<Texel::Opaque, Factor::Tint, Dest::XRGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexVColorXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                          const TriFillTint* tint)
{
    FillTextured<Texel::Opaque, Factor::VColor, Dest::XRGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexVColorTintXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                              const TriFillTint* tint)
{
    FillTextured<Texel::Opaque, Factor::VColorTint, Dest::XRGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexAlphaXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                         const TriFillTint* tint)
{
    // Ignoring the destination's alpha does not make the texel's alpha irrelevant: it still
    // decides how much of the destination colour shows through, so Texel::Alpha must not become
    // Opaque here.
    FillTextured<Texel::Alpha, Factor::None, Dest::XRGB>(vertices, bits, pitch, texture, tint);
}

// BilinearPacked shifts coordinates back by half a texel, so u = 2.5 lands on column 2 with the
// smallest right-hand weight, 1 of 65536. Texel centres therefore lie at half coordinates.
void FillTriTexAlphaLinearXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                               const TriFillTint* tint)
{
    FillTextured<Texel::Linear, Factor::None, Dest::XRGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexAlphaTintXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                             const TriFillTint* tint)
{
    FillTextured<Texel::Alpha, Factor::Tint, Dest::XRGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexAlphaTintLinearXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch,
                                   const TriFillTexture* texture, const TriFillTint* tint)
{
    FillTextured<Texel::Linear, Factor::Tint, Dest::XRGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexAlphaVColorXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                               const TriFillTint* tint)
{
    FillTextured<Texel::Alpha, Factor::VColor, Dest::XRGB>(vertices, bits, pitch, texture, tint);
}

// Transparent neighbours lend no colour, since each texel's weight includes its alpha. Halfway
// from an opaque red texel to a clear one, with v at a row centre, the sample is alpha 127 and red
// 126, already premultiplied.
void FillTriTexAlphaVColorLinearXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch,
                                     const TriFillTexture* texture, const TriFillTint* tint)
{
    FillTextured<Texel::Linear, Factor::VColor, Dest::XRGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexAlphaVColorTintXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch,
                                   const TriFillTexture* texture, const TriFillTint* tint)
{
    FillTextured<Texel::Alpha, Factor::VColorTint, Dest::XRGB>(vertices, bits, pitch, texture, tint);
}

// All six feature bits together, 32 + 16 + 8 + 4 + 2 + 1 = 63, the last index of the 64-entry
// TriangleFillerTable.
void FillTriTexAlphaVColorTintLinearXRGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch,
                                         const TriFillTexture* texture, const TriFillTint* tint)
{
    FillTextured<Texel::Linear, Factor::VColorTint, Dest::XRGB>(vertices, bits, pitch, texture, tint);
}

} // namespace Kiln
