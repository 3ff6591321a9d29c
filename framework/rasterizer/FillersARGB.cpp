// Scan-line fillers for ARGB destinations: the destination's alpha is read,
// composed and written.

#include "framework/rasterizer/FillerMembers.h"
#include "framework/rasterizer/SoftwareRasterizer.h"

namespace Kiln {

using namespace raster;

// Does no work but has the exact TriangleFiller signature, so a table entry can point here and be
// called like any other, without a null test.
void FillTriNothing(const TriFillVertex*, std::uint32_t*, int, const TriFillTexture*, const TriFillTint*) {}

// Neither this nor FillTriNothing carries an ARGB or XRGB suffix. The header declares no XRGB
// sibling for the plain opaque texture, so a change here has no counterpart in FillersXRGB.cpp.
void FillTriTex(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                const TriFillTint* tint)
{
    FillTextured<Texel::Opaque, Factor::None, Dest::ARGB>(vertices, bits, pitch, texture, tint);
}

// Texture and tint are unnamed and never read, so a caller may pass null for both; the parameters
// stay only to match TriangleFiller.
void FillTriVColorARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture*,
                       const TriFillTint*)
{
    FillVertexColors<Dest::ARGB>(vertices, bits, pitch);
}

void FillTriVColorTintARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture*,
                           const TriFillTint* tint)
{
    // The combined factor rounds down, as in TintTimes: vertex channel 255.0 with tint 255 gives
    // 255 * 255 >> 8 = 254. An opaque white tint is therefore not neutral here, and kFillTint is
    // meant to be set only for other tints.
    FillVertexColorsTinted<Dest::ARGB>(vertices, bits, pitch, tint);
}

void FillTriTexTintARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                        const TriFillTint* tint)
{
    FillTextured<Texel::Opaque, Factor::Tint, Dest::ARGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexVColorARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                          const TriFillTint* tint)
{
    // Factor::VColor selects the vertex colours alone; the tint is still handed on because
    // FillTextured has one parameter list for all factors.
    FillTextured<Texel::Opaque, Factor::VColor, Dest::ARGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexVColorTintARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                              const TriFillTint* tint)
{
    FillTextured<Texel::Opaque, Factor::VColorTint, Dest::ARGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexAlphaARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                         const TriFillTint* tint)
{
    FillTextured<Texel::Alpha, Factor::None, Dest::ARGB>(vertices, bits, pitch, texture, tint);
}

// Linear takes the place of Texel::Alpha even for an opaque texture, which is why
// kFillTextureAlpha also covers filtering. Weights round down in BilinearPacked: midway between
// four texels of alpha 255, each contributes 63, so the sample alpha is 252 and the result must
// still be composed.
void FillTriTexAlphaLinearARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                               const TriFillTint* tint)
{
    FillTextured<Texel::Linear, Factor::None, Dest::ARGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexAlphaTintARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                             const TriFillTint* tint)
{
    FillTextured<Texel::Alpha, Factor::Tint, Dest::ARGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexAlphaTintLinearARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch,
                                   const TriFillTexture* texture, const TriFillTint* tint)
{
    FillTextured<Texel::Linear, Factor::Tint, Dest::ARGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexAlphaVColorARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                               const TriFillTint* tint)
{
    FillTextured<Texel::Alpha, Factor::VColor, Dest::ARGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexAlphaVColorLinearARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch,
                                     const TriFillTexture* texture, const TriFillTint* tint)
{
    // Linear samples arrive premultiplied, unlike stored texels, so the colour must not be
    // multiplied by the sample alpha again.
    FillTextured<Texel::Linear, Factor::VColor, Dest::ARGB>(vertices, bits, pitch, texture, tint);
}

void FillTriTexAlphaVColorTintARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch,
                                   const TriFillTexture* texture, const TriFillTint* tint)
{
    FillTextured<Texel::Alpha, Factor::VColorTint, Dest::ARGB>(vertices, bits, pitch, texture, tint);
}

// Combines all five feature bits without kFillXRGB: 16 + 8 + 4 + 2 + 1 = 31.
void FillTriTexAlphaVColorTintLinearARGB(const TriFillVertex* vertices, std::uint32_t* bits, int pitch,
                                         const TriFillTexture* texture, const TriFillTint* tint)
{
    FillTextured<Texel::Linear, Factor::VColorTint, Dest::ARGB>(vertices, bits, pitch, texture, tint);
}

} // namespace Kiln
