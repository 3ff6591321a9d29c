/*
 * Splits an in-memory image into a grid of Direct3D textures and fills them with its pixels.
 * create_direct3d_textures chooses a pixel format, lays out the grid through
 * CreateTextureDimensions when size, format or hints changed, makes the textures, and copies each
 * part with CopyImageToTexture. When nothing but the pixels changed, the existing textures are
 * refilled. Piece sizes come from a precomputed table and from the process-wide limits, which
 * SetTextureLimitsFromCaps derives from the device's capabilities, so the limits must be set
 * before a layout is made.
 */
#include "framework/d3d_interface/TextureData.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <utility>

#include "framework/d3d/Device.h"
#include "framework/d3d/Surface.h"
#include "framework/d3d_interface/DXError.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/d3d9/d3d9.h"
#include "talvo/Profiler.h"

namespace Kiln {

namespace d3d9 = platform::d3d9;

namespace {

// Sizes from this value up are not looked up; they get a piece of exactly this size.
constexpr int kPieceTableSize = 2048;

// The smallest power of two not below the size (1 for 0 and 1).
int CeilPowerOfTwo(int size)
{
    // Doubling stops at 2^30, the largest power of two an int holds, so a larger size gets a
    // result below itself instead of an overflow.
    int c = 1;
    while (c < size && c <= INT_MAX / 2)
        c *= 2;
    return c;
}

// Weighs wasted texture space against the number of pieces. A size at most 64 below its power of
// two takes that power: 200 gives 256. Otherwise the piece is halved until the remainder is below
// 64 or itself a power of two. For 400, 256 leaves 144, so 128 is tried; it leaves 16 and is
// taken. The search ends at 64 at the latest, where the remainder must be smaller than 64.
std::array<int, kPieceTableSize> BuildPieceTable()
{
    std::array<int, kPieceTableSize> table{};
    for (int size = 0; size < kPieceTableSize; ++size) {
        const int c = CeilPowerOfTwo(size);
        if (c - size <= 64) {
            table[size] = c;
            continue;
        }
        int d = c / 2;
        while (size % d >= 64 && !IsPowerOfTwo(size % d))
            d /= 2;
        table[size] = d;
    }
    return table;
}

// Keeps the top four bits of each channel: 0x80FF4020 becomes 0x8F42.
std::uint16_t ToA4R4G4B4(std::uint32_t c)
{
    return static_cast<std::uint16_t>(((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) |
                                      ((c >> 4) & 0x000F));
}

// Drops alpha and keeps the top 5, 6 and 5 bits of red, green and blue: 0xFFFF8040 becomes 0xFC08.
std::uint16_t ToR5G6B5(std::uint32_t c)
{
    return static_cast<std::uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}

// One row of cw pixels into texels, from the 32-bit bits or through the
// colour table, the last texel repeated once when the texture is wider.
template <class Texel, class Convert>
void ConvertRow(Texel* out, const std::uint32_t* bits, const std::uint32_t* table, const std::uint8_t* indices, int cw,
                int tw, Convert convert)
{
    if (table) {
        for (int i = 0; i < cw; ++i)
            out[i] = convert(table[indices[i]]);
    } else {
        for (int i = 0; i < cw; ++i)
            out[i] = convert(bits[i]);
    }
    // This reads out[cw - 1], so cw must be at least 1, which CopyImageToTexture checks before it
    // converts rows.
    if (cw < tw)
        out[cw] = out[cw - 1];
}

std::uint32_t Identity(std::uint32_t c) { return c; }

} // namespace

d3d9::format TextureFormatToD3D(int format)
{
    switch (format) {
    case kTextureFormatA8R8G8B8:
        return d3d9::fmt_a8r8g8b8;
    case kTextureFormatA4R4G4B4:
        return d3d9::fmt_a4r4g4b4;
    case kTextureFormatR5G6B5:
        return d3d9::fmt_r5g6b5;
    default:
        return d3d9::fmt_unknown;
    }
}

int TextureFormatBytes(int format)
{
    switch (format) {
    case kTextureFormatA8R8G8B8:
        return 4;
    case kTextureFormatA4R4G4B4:
    case kTextureFormatR5G6B5:
        return 2;
    default:
        return 0;
    }
}

TextureLimits& GetTextureLimits()
{
    static TextureLimits limits;
    return limits;
}

void SetTextureLimitsFromCaps(const d3d9::caps& caps)
{
    TextureLimits& limits = GetTextureLimits();
    // A device that reports no maximum size gets square 64 x 64 textures as the one possible size.
    if (caps.max_texture_width == 0 || caps.max_texture_height == 0) {
        limits.minWidth = limits.minHeight = 64;
        limits.maxWidth = limits.maxHeight = 64;
        limits.maxAspectRatio = 1;
    } else {
        limits.minWidth = limits.minHeight = 2;
        limits.maxWidth = static_cast<int>(std::min<std::uint32_t>(caps.max_texture_width, 2048));
        limits.maxHeight = static_cast<int>(std::min<std::uint32_t>(caps.max_texture_height, 2048));
        // A reported ratio of 0 means no restriction; 65536 is beyond any ratio the size limits
        // allow.
        limits.maxAspectRatio = caps.max_texture_aspect_ratio == 0
                                    ? 65536
                                    : static_cast<int>(std::min<std::uint32_t>(caps.max_texture_aspect_ratio, INT_MAX));
    }
    // Conditional support for other sizes counts as none, because it holds just for restricted
    // uses of a texture.
    limits.powerOfTwoRequired =
        (caps.texture_caps & (d3d9::ptexturecaps_pow2 | d3d9::ptexturecaps_nonpow2_conditional)) != 0;
    limits.supportedFormats = kTextureFormatA8R8G8B8 | kTextureFormatA4R4G4B4 | kTextureFormatR5G6B5;
}

int PieceSizeForSize(int size)
{
    // The table is built on the first call and kept. A negative size reads entry 0, which is 1.
    static const std::array<int, kPieceTableSize> table = BuildPieceTable();
    if (size >= kPieceTableSize)
        return kPieceTableSize;
    return table[static_cast<std::size_t>(std::max(size, 0))];
}

void GetBestTextureDimensions(int& width, int& height, bool round, bool powerOfTwoRequired, int textureFlags)
{
    // This hint wins over everything else, including the device limits below.
    if (textureFlags & kTexture64x64Pieces) {
        width = height = 64;
        return;
    }
    const TextureLimits& limits = GetTextureLimits();
    if (powerOfTwoRequired) {
        const bool pow2 = round || (textureFlags & kTexturePowerOfTwoPieces);
        // Rounding up gives one texture that covers the size, as the remainders at the right and
        // bottom edges need. Without it the result may be smaller than the size, and the caller
        // repeats pieces: 400 gives 512 with rounding and 128 without.
        const auto fit = [pow2](int size, int maximum) {
            if (size >= maximum)
                return maximum;
            return pow2 ? CeilPowerOfTwo(size) : PieceSizeForSize(size);
        };
        width = fit(width, limits.maxWidth);
        height = fit(height, limits.maxHeight);
    }
    width = std::min(std::max(width, limits.minWidth), limits.maxWidth);
    height = std::min(std::max(height, limits.minHeight), limits.maxHeight);

    // Doubles the shorter side until the ratio is allowed. With a ratio of 8, 1024 x 2 grows to
    // 1024 x 128. The 64-bit ratio keeps the products from overflowing.
    const std::int64_t ratio = limits.maxAspectRatio;
    if (height > 0 && width > 0) {
        if (height < width) {
            while (ratio * height < width && height <= INT_MAX / 2)
                height *= 2;
        } else if (width < height) {
            while (ratio * width < height && width <= INT_MAX / 2)
                width *= 2;
        }
    }
}

void CopyImageToTexture(d3d9::texture* texture, MemoryImage* image, int x, int y, int textureWidth, int textureHeight,
                        int format)
{
    if (!texture || !image)
        return;
    d3d9::locked_rect locked;
    if (CheckDXError(texture->lock_rect(0, &locked, nullptr, 0), "Lock Texture"))
        return;

    // Never write beyond the texture that was really made.
    d3d9::surface_desc desc;
    if (d3d9::succeeded(texture->get_level_desc(0, &desc))) {
        textureWidth = std::min(textureWidth, static_cast<int>(desc.width));
        textureHeight = std::min(textureHeight, static_cast<int>(desc.height));
    }
    // Nor past a row's pitch, whatever format was asked for.
    if (const int texel = TextureFormatBytes(format); texel > 0)
        textureWidth = std::min(textureWidth, std::max(locked.pitch, 0) / texel);

    const int width = image->GetWidth();
    // The copy ends at the image's edge or the texture's, whichever comes first. At x 384 in an
    // image 400 wide, a piece 128 wide gets 16 columns.
    const int cw = std::min(width - x, textureWidth);
    const int ch = std::min(image->GetHeight() - y, textureHeight);
    auto* base = static_cast<std::uint8_t*>(locked.bits);
    if (cw >= 1 && ch >= 1 && base && x >= 0 && y >= 0) {
        const std::uint32_t* table = image->GetColorTable();
        const std::uint8_t* indices = image->GetColorIndices();
        // Both the colour table and the indices are needed for the palette path; otherwise the
        // 32-bit bits are read.
        const bool palettised = table && indices;
        const std::uint32_t* bits = palettised ? nullptr : image->GetBits();
        for (int row = 0; row < ch; ++row) {
            const std::size_t start = static_cast<std::size_t>(y + row) * static_cast<std::size_t>(width) + x;
            std::uint8_t* out = base + static_cast<std::ptrdiff_t>(row) * locked.pitch;
            const std::uint32_t* rowBits = palettised ? nullptr : bits + start;
            const std::uint8_t* rowIndices = palettised ? indices + start : nullptr;
            const std::uint32_t* rowTable = palettised ? table : nullptr;
            switch (format) {
            case kTextureFormatA8R8G8B8:
                ConvertRow(reinterpret_cast<std::uint32_t*>(out), rowBits, rowTable, rowIndices, cw, textureWidth, Identity);
                break;
            case kTextureFormatA4R4G4B4:
                ConvertRow(reinterpret_cast<std::uint16_t*>(out), rowBits, rowTable, rowIndices, cw, textureWidth,
                           ToA4R4G4B4);
                break;
            case kTextureFormatR5G6B5:
                ConvertRow(reinterpret_cast<std::uint16_t*>(out), rowBits, rowTable, rowIndices, cw, textureWidth, ToR5G6B5);
                break;
            default:
                break;
            }
        }
        // Repeats the last image row once below the picture, as ConvertRow does to its right, so
        // linear filtering at the edge blends with the same colour and not with leftover texels.
        // With 100 rows in a texture 128 high, row 100 copies row 99.
        if (ch < textureHeight) {
            const std::size_t pitch = static_cast<std::size_t>(locked.pitch);
            std::memcpy(base + pitch * static_cast<std::size_t>(ch), base + pitch * static_cast<std::size_t>(ch - 1), pitch);
        }
    }
    CheckDXError(texture->unlock_rect(0), "Texture Unlock");
}

TextureData::TextureData(talvo::g::d3d::Device* device) : mDevice(device) {}

TextureData::~TextureData() { ReleaseTextures(); }

// The total is kept in 64 bits and capped here so that it cannot turn negative.
int TextureData::GetTextureMemory() const { return static_cast<int>(std::min<std::int64_t>(mTotalTextureBytes, INT_MAX)); }

void TextureData::ReleaseTexture(d3d9::texture* texture)
{
    if (!texture)
        return;
    if (mDevice)
        mDevice->release_object(texture);
    else
        texture->release();
}

void TextureData::ReleaseTextures()
{
    // Each piece holds one reference, which is given up here; the pointer is cleared as it is
    // handed over.
    for (TextureDataPiece& piece : mPieces)
        ReleaseTexture(std::exchange(piece.texture, nullptr));
    mPieces.clear();
    mTotalTextureBytes = 0;
}

void TextureData::SetSingleTexture(d3d9::texture* texture, int width, int height, int format)
{
    ReleaseTextures();
    // The piece needs a reference of its own because ReleaseTextures later releases it like a
    // texture made here. Its memory is not added to mTotalTextureBytes.
    if (texture)
        texture->add_ref();
    mPieces.push_back({texture, width, height});
    mWidth = width;
    mHeight = height;
    mFormat = format;
    mColumns = mRows = 1;
    mPieceWidth = width;
    mPieceHeight = height;
    mExtentU = mExtentV = 1.0f;
}

// Works out the grid without making textures. With powers of two required, limits of 2 to 2048, a
// ratio of 8 and no hints, a 400 x 100 image gets pieces of 128 x 128: three full columns and a
// fourth 16 wide, in one row.
void TextureData::CreateTextureDimensions(MemoryImage* image)
{
    const bool powerOfTwo = GetTextureLimits().powerOfTwoRequired;
    const int W = image->GetWidth();
    const int H = image->GetHeight();

    int pw = W;
    int ph = H;
    GetBestTextureDimensions(pw, ph, false, powerOfTwo, mTextureFlags);
    mPieces.clear();
    mPieceWidth = pw;
    mPieceHeight = ph;
    if (pw <= 0 || ph <= 0 || W <= 0 || H <= 0) {
        mColumns = mRows = 0;
        mExtentU = mExtentV = 0.0f;
        return;
    }

    int columnWidth = pw;
    int columnHeight = ph;
    if (const int rw = W % pw; rw != 0) {
        columnWidth = rw;
        GetBestTextureDimensions(columnWidth, columnHeight, true, powerOfTwo, mTextureFlags);
    }
    int rowWidth = pw;
    int rowHeight = ph;
    if (const int rh = H % ph; rh != 0) {
        rowHeight = rh;
        GetBestTextureDimensions(rowWidth, rowHeight, true, powerOfTwo, mTextureFlags);
    }
    int cornerWidth = columnWidth;
    int cornerHeight = rowHeight;
    GetBestTextureDimensions(cornerWidth, cornerHeight, true, powerOfTwo, mTextureFlags);

    mColumns = W / pw + (W % pw != 0 ? 1 : 0);
    mRows = H / ph + (H % ph != 0 ? 1 : 0);
    mPieces.assign(static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows), {nullptr, pw, ph});
    const auto piece = [this](int column, int row) -> TextureDataPiece& {
        return mPieces[static_cast<std::size_t>(row) * static_cast<std::size_t>(mColumns) +
                       static_cast<std::size_t>(column)];
    };
    // The order matters: the last row overwrites the bottom of the last column, and the corner,
    // which belongs to both, is written last.
    for (int row = 0; row < mRows; ++row)
        piece(mColumns - 1, row) = {nullptr, columnWidth, columnHeight};
    for (int column = 0; column < mColumns; ++column)
        piece(column, mRows - 1) = {nullptr, rowWidth, rowHeight};
    piece(mColumns - 1, mRows - 1) = {nullptr, cornerWidth, cornerHeight};

    // The extents measure the image in pieces, not from 0 to 1: 400 pixels over pieces of 128 give
    // 3.125.
    mExtentU = static_cast<float>(W) / static_cast<float>(pw);
    mExtentV = static_cast<float>(H) / static_cast<float>(ph);
}

// Gives the top level of the piece that GetTexture finds for this image position, or null when
// there is no texture or no surface.
std::unique_ptr<talvo::g::Image> TextureData::OpenPieceSurface(int x, int y)
{
    int width = 1;
    int height = 1;
    float u0, v0, u1, v1;
    d3d9::texture* texture = GetTexture(x, y, width, height, u0, v0, u1, v1);
    if (!texture)
        return nullptr;
    d3d9::surface* surface = nullptr;
    if (d3d9::failed(texture->get_surface_level(0, &surface)) || !surface)
        return nullptr;
    return std::make_unique<talvo::g::d3d::Surface>(surface);
}

void TextureData::create_direct3d_textures(MemoryImage* image, talvo::g::d3d::Device& device)
{
    talvo::ProfileBlock block("TextureData::create_direct3d_textures");
    image->DropSoftwareBuffers();

    const TextureLimits& limits = GetTextureLimits();
    const int flags = image->GetTextureHints();
    int format = kTextureFormatA8R8G8B8;
    // Fully opaque images take 16 bits without alpha unless a hint forbids it; the rest need a
    // format with alpha.
    if (!image->HasTransparentPixels() && !image->HasTranslucentPixels() &&
        (limits.supportedFormats & kTextureFormatR5G6B5) && !(flags & kTextureNoR5G6B5))
        format = kTextureFormatR5G6B5;
    if (format == kTextureFormatA8R8G8B8) {
        const bool argb = (limits.supportedFormats & kTextureFormatA8R8G8B8) != 0;
        const bool argb4 = (limits.supportedFormats & kTextureFormatA4R4G4B4) != 0;
        if (flags & kTexturePreferA4R4G4B4) {
            if (argb4 || !argb)
                format = kTextureFormatA4R4G4B4;
        } else if (!argb) {
            format = kTextureFormatA4R4G4B4;
        }
    }

    const int W = image->GetWidth();
    const int H = image->GetHeight();
    bool fresh = false;
    // Any of these differences makes the old grid useless. Otherwise the pieces stay, and the loop
    // below just copies the pixels again.
    if (mWidth != W || mHeight != H || mFormat != format || mTextureFlags != flags) {
        ReleaseTextures();
        mFormat = format;
        mTextureFlags = flags;
        CreateTextureDimensions(image);
        fresh = true;
    }
    if (mPieces.empty()) {
        // Nothing to draw with: an empty image or an unusable layout.
        mFormat = kTextureFormatNone;
        return;
    }

    const int bytes = TextureFormatBytes(format);
    std::size_t index = 0;
    // Pieces are stored row by row, left to right, the order in which CreateTextureDimensions
    // indexes them, so one running index is enough.
    for (int y = 0; y < H; y += mPieceHeight) {
        for (int x = 0; x < W && index < mPieces.size(); x += mPieceWidth, ++index) {
            TextureDataPiece& piece = mPieces[index];
            if (fresh) {
                if (device.texture(0))
                    device.set_texture(0, nullptr);
                piece.texture = device.create_direct3d_texture(std::nothrow, static_cast<std::uint32_t>(piece.textureWidth),
                                                               static_cast<std::uint32_t>(piece.textureHeight),
                                                               TextureFormatToD3D(format), 1, 0, d3d9::pool_managed);
                // Marking the format as none makes the next call see a difference, release the
                // pieces made so far and start again.
                if (!piece.texture) {
                    mFormat = kTextureFormatNone;
                    return;
                }
                // Counted just when a texture is made, so refilling does not add to the total
                // again.
                mTotalTextureBytes += static_cast<std::int64_t>(piece.textureWidth) * piece.textureHeight * bytes;
            }
            CopyImageToTexture(piece.texture, image, x, y, piece.textureWidth, piece.textureHeight, format);
        }
    }
    // Recorded after all pieces are filled, so a failure on the way does not pass for an
    // up-to-date copy of this change count.
    mWidth = W;
    mHeight = H;
    mChangeCount = image->GetChangeCount();
    mFormat = format;
}

} // namespace Kiln
