// Textured triangle lists: screen-space triangles and triangles placed by
// the Graphics' 3-D transforms, streamed through a vertex batch. An image
// in one texture is drawn in one pass; an image cut into pieces has every
// triangle clipped against each piece it touches in texture space and
// regrouped per piece, so every piece is bound once.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/d3d/BatchRenderer.h"
#include "framework/d3d/Device.h"
#include "framework/d3d_interface/Clipping.h"
#include "framework/d3d_interface/D3DDrawing.h"
#include "framework/d3d_interface/D3DDrawingInternal.h"
#include "framework/d3d_interface/D3DInterfaceImpl.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace Kiln {

namespace d3d9 = platform::d3d9;

namespace {

// Triangles per batch lock.
constexpr int kBatchTriangles = 100;

// What the conversion of an input vertex needs.
struct Conversion {
    std::uint32_t color = 0;
    float x = 0.0f;
    float y = 0.0f;
    float extentU = 1.0f;
    float extentV = 1.0f;
    const TriangleMapping* mapping = nullptr;
    bool maskCoordinates = true;
};

void SetPosition(_D3DTLVERTEX& out, const TriangleVertex& in, const Conversion& c)
{
    out.x = in.x + c.x;
    out.y = in.y + c.y;
    out.z = in.z;
    out.rhw = in.rhw;
}

// The device transforms these: the position stays as given.
void SetPosition(_D3DVERTEX& out, const TriangleVertex& in, const Conversion&)
{
    out.x = in.x;
    out.y = in.y;
    out.z = in.z;
}

template <class V>
V ConvertVertex(const TriangleVertex& in, const Conversion& c)
{
    const TriangleMapping& m = *c.mapping;
    V out;
    SetPosition(out, in, c);
    out.diffuse = in.color != 0 ? in.color : c.color;
    out.specular = 0;
    out.tu = (m.uOffset + m.uScale * in.u) * c.extentU;
    out.tv = (m.vOffset + m.vScale * in.v) * c.extentV;
    if (c.maskCoordinates) {
        out.tu2 = m.u2Offset + m.u2Scale * in.u2;
        out.tv2 = m.v2Offset + m.v2Scale * in.v2;
    } else {
        out.tu2 = 0.0f;
        out.tv2 = 0.0f;
    }
    return out;
}

// The per-piece buckets of one vertex type, kept between calls so their
// storage is reused.
template <class V>
std::vector<std::vector<V>>& Buckets()
{
    thread_local std::vector<std::vector<V>> buckets;
    return buckets;
}

// The candidate pieces [first, end) of one axis for a triangle whose
// coordinates (in pieces) run from lo to hi.
bool CandidateRange(float lo, float hi, int count, int& first, int& end)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return false;
    const double a = std::max(0.0, std::floor(static_cast<double>(lo)));
    const double b = std::min(static_cast<double>(count), std::ceil(static_cast<double>(hi)));
    if (a >= b)
        return false;
    first = static_cast<int>(a);
    end = static_cast<int>(b);
    return true;
}

template <class V>
void DrawOneTexture(D3DInterfaceImpl& d3d, d3d9::texture* texture, const TexturedTriangle* triangles, int count,
                    const Conversion& conversion)
{
    talvo::g::d3d::BatchRenderer<V> batch;
    batch.set_primitive_type(d3d9::pt_triangle_list);
    batch.create(d3d.GetDevice(), static_cast<std::uint32_t>(std::min(count, kBatchTriangles)));
    d3d.SetTexture(0, texture);
    for (int i = 0; i < count; ++i) {
        const TexturedTriangle& t = triangles[i];
        batch.add_triangle(ConvertVertex<V>(t[0], conversion), ConvertVertex<V>(t[1], conversion),
                           ConvertVertex<V>(t[2], conversion));
    }
    batch.finish();
}

template <class V>
void DrawAcrossPieces(D3DInterfaceImpl& d3d, const TextureData& data, const TexturedTriangle* triangles, int count,
                      const Conversion& conversion)
{
    const std::vector<TextureDataPiece>& pieces = data.GetPieces();
    const int columns = data.GetColumns();
    const int rows = data.GetRows();
    if (columns <= 0 || rows <= 0 || pieces.size() != static_cast<std::size_t>(columns) * rows)
        return;
    const TextureDataPiece& first = pieces.front();

    std::vector<std::vector<V>>& buckets = Buckets<V>();
    for (std::vector<V>& bucket : buckets)
        bucket.clear();
    buckets.resize(pieces.size());

    VertexList<V> polygon;
    for (int i = 0; i < count; ++i) {
        V t[3];
        for (int k = 0; k < 3; ++k)
            t[k] = ConvertVertex<V>(triangles[i][k], conversion);
        const float umin = std::min({data.GetExtentU(), t[0].tu, t[1].tu, t[2].tu});
        const float vmin = std::min({data.GetExtentV(), t[0].tv, t[1].tv, t[2].tv});
        const float umax = std::max({0.0f, t[0].tu, t[1].tu, t[2].tu});
        const float vmax = std::max({0.0f, t[0].tv, t[1].tv, t[2].tv});
        int c0, c1, r0, r1;
        if (!CandidateRange(umin, umax, columns, c0, c1) || !CandidateRange(vmin, vmax, rows, r0, r1))
            continue;

        for (int r = r0; r < r1; ++r) {
            for (int c = c0; c < c1; ++c) {
                const std::size_t index = static_cast<std::size_t>(r) * columns + c;
                const TextureDataPiece& piece = pieces[index];
                if (piece.textureWidth <= 0 || piece.textureHeight <= 0)
                    continue;
                // Coordinates relative to this piece; the last row and column
                // may have smaller textures than the regular pieces.
                const float scaleU = c == columns - 1
                                         ? static_cast<float>(first.textureWidth) / static_cast<float>(piece.textureWidth)
                                         : 1.0f;
                const float scaleV =
                    r == rows - 1 ? static_cast<float>(first.textureHeight) / static_cast<float>(piece.textureHeight) : 1.0f;
                polygon.clear();
                for (const V& vertex : t) {
                    V local = vertex;
                    local.tu = (local.tu - static_cast<float>(c)) * scaleU;
                    local.tv = (local.tv - static_cast<float>(r)) * scaleV;
                    polygon.push_back(local);
                }
                ClipToTextureSquare(polygon);
                std::vector<V>& bucket = buckets[index];
                for (int k = 2; k < polygon.size(); ++k) {
                    bucket.push_back(polygon[0]);
                    bucket.push_back(polygon[k - 1]);
                    bucket.push_back(polygon[k]);
                }
            }
        }
    }

    talvo::g::d3d::BatchRenderer<V> batch;
    batch.set_primitive_type(d3d9::pt_triangle_list);
    batch.create(d3d.GetDevice(), kBatchTriangles);
    d3d.SetSamplerState(0, d3d9::samp_address_u, d3d9::taddress_clamp);
    d3d.SetSamplerState(0, d3d9::samp_address_v, d3d9::taddress_clamp);
    d3d.SetSamplerState(1, d3d9::samp_address_u, d3d9::taddress_clamp);
    d3d.SetSamplerState(1, d3d9::samp_address_v, d3d9::taddress_clamp);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::vector<V>& bucket = buckets[i];
        if (bucket.empty())
            continue;
        d3d.SetTexture(0, pieces[i].texture);
        // A bucket larger than one lock is fed in chunks of whole triangles.
        batch.reserve(static_cast<std::uint32_t>(std::min<std::size_t>(bucket.size(), UINT32_MAX)));
        batch.add(bucket.data(), static_cast<std::uint32_t>(bucket.size()));
        batch.finish();
    }
}

// The colour the triangles are drawn in, for the premultiplied blend: the
// draw colour when every vertex takes it or names the same, else one of
// the other colours (a vertex colour of 0 takes the draw colour).
std::uint32_t DrawnColor(const TexturedTriangle* triangles, int count, std::uint32_t color)
{
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            if (const std::uint32_t own = triangles[i][k].color; own != 0 && own != color)
                return own;
    return color;
}

// Both flavours: premultiplied blending, the developer's wireframe, then
// one texture, several pieces, or (without an image) no texture at all.
template <class V>
void BltTriangles(D3DInterfaceImpl& d3d, const TextureData* data, const TexturedTriangle* triangles, int count,
                  std::uint32_t color, float x, float y, const TriangleMapping& mapping)
{
    // Vertices of their own colour modulate the texture: a premultiplied
    // one in any colour but opaque white blends by its alpha.
    PremultipliedBlend blend(d3d, data, DrawnColor(triangles, count, color));
    // Stays on until the next frame's first draw sets solid filling.
    if (d3d.GetApp().mWireframe)
        d3d.SetRenderState(d3d9::rs_fill_mode, d3d9::fill_wireframe);

    Conversion conversion;
    conversion.color = color;
    conversion.x = x;
    conversion.y = y;
    conversion.mapping = &mapping;
    if (!data || data->GetPieces().empty()) {
        DrawOneTexture<V>(d3d, nullptr, triangles, count, conversion);
        return;
    }
    conversion.extentU = data->GetExtentU();
    conversion.extentV = data->GetExtentV();
    if (conversion.extentU <= 1.0f && conversion.extentV <= 1.0f) {
        DrawOneTexture<V>(d3d, data->GetPieces().front().texture, triangles, count, conversion);
        return;
    }
    conversion.maskCoordinates = false;
    DrawAcrossPieces<V>(d3d, *data, triangles, count, conversion);
}

// The common start of both flavours; the image's texture record (null
// without an image), or false when nothing is to be drawn.
bool BeginTriangles(D3DInterfaceImpl& d3d, const Color& color, int drawMode, MemoryImage* image, ImageGraphics* graphics,
                    bool linear, TextureData*& data)
{
    data = nullptr;
    if (!d3d.PreDraw(graphics))
        return false;
    if (image && !d3d.CreateImageTexture(image))
        return false;
    d3d.SetBlendAndAddress(drawMode, color, image, graphics);
    D3DInterfaceImpl::SetLinearFilter(d3d.GetDevice(), linear);
    if (image) {
        data = static_cast<TextureData*>(image->GetTextureData());
        if (!data)
            return false;
        data->SetPremultiplied(image->IsPremultipliedAlpha());
    }
    return true;
}

// Switches the texture transforms of both stages off again after a 3-D
// draw, also when it was left by an exception.
class TextureTransformReset {
public:
    explicit TextureTransformReset(D3DInterfaceImpl& d3d) : mD3D(d3d) {}
    ~TextureTransformReset()
    {
        try {
            for (std::uint32_t stage = 0; stage < 2; ++stage)
                mD3D.SetTextureStageState(stage, d3d9::tss_texture_transform_flags, d3d9::ttff_disable);
        } catch (...) {
            // Reported where it was thrown.
        }
    }
    TextureTransformReset(const TextureTransformReset&) = delete;
    TextureTransformReset& operator=(const TextureTransformReset&) = delete;

private:
    D3DInterfaceImpl& mD3D;
};

} // namespace

void DrawTrianglesTex(D3DInterfaceImpl& d3d, const TexturedTriangle* triangles, int count, const Color& color, int drawMode,
                      MemoryImage* image, ImageGraphics* graphics, float x, float y, bool linear,
                      const TriangleMapping& mapping)
{
    if (!triangles || count <= 0)
        return;
    TextureData* data = nullptr;
    if (!BeginTriangles(d3d, color, drawMode, image, graphics, linear, data))
        return;
    BltTriangles<_D3DTLVERTEX>(d3d, data, triangles, count, PackColor(color), x, y, mapping);
}

void DrawTrianglesTexList(D3DInterfaceImpl& d3d, const TexturedTriangle* const* triangles, int count, const Color& color,
                          int drawMode, MemoryImage* image, ImageGraphics* graphics, bool linear,
                          const TriangleMapping& mapping)
{
    if (!triangles || !triangles[0] || count <= 0)
        return;
    TextureData* data = nullptr;
    if (!BeginTriangles(d3d, color, drawMode, image, graphics, linear, data))
        return;

    talvo::g::d3d::Device& device = d3d.GetDevice();
    TextureTransformReset reset(d3d);
    if (graphics) {
        device.set_transform(d3d9::ts_world, graphics->GetWorldMatrix());
        device.set_transform(d3d9::ts_projection, graphics->GetProjectionMatrix());
        device.set_transform(d3d9::ts_view, graphics->GetViewMatrix());
        d3d.SetTextureStageState(0, d3d9::tss_texture_transform_flags, d3d9::ttff_count3);
        device.set_transform(d3d9::ts_texture0, graphics->GetTextureMatrix());
        if (graphics->GetMaskImage()) {
            device.set_transform(d3d9::ts_texture0 + 1, graphics->GetTextureMatrix2());
            d3d.SetTextureStageState(1, d3d9::tss_texture_transform_flags, d3d9::ttff_count3);
        }
    }
    BltTriangles<_D3DVERTEX>(d3d, data, triangles[0], count, PackColor(color), 0.0f, 0.0f, mapping);
}

} // namespace Kiln
