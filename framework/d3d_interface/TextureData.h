#pragma once
// The Direct3D textures of one memory image. Images larger than the device
// allows, or whose sizes would waste memory when rounded up to powers of
// two, are cut into a grid of pieces, each piece its own texture in the
// managed pool. A changed image is refilled in place; a new size, new
// texture flags or another format rebuilds the textures.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/d3d/D3d.h"
#include "framework/graphics/TextureRecord.h"

namespace talvo::g::d3d {
class Device;
}

namespace Kiln {

class MemoryImage;

// Texture format codes; also the bits of the supported-format set.
enum TextureFormat : int {
    kTextureFormatNone = 0,
    kTextureFormatA8R8G8B8 = 1,
    kTextureFormatA4R4G4B4 = 2,
    kTextureFormatR5G6B5 = 4,
};

// Texture flags of a memory image (its texture hints).
enum TextureFlag : int {
    kTexturePowerOfTwoPieces = 1, // round pieces up to powers of two
    kTexture64x64Pieces = 2,      // every piece 64 x 64
    kTexturePreferA4R4G4B4 = 4,
    kTextureNoR5G6B5 = 8,
};

platform::d3d9::format TextureFormatToD3D(int format);
int TextureFormatBytes(int format);

// Process-wide texture limits: set by the 3-D interface's constructor and
// by every successful device start.
struct TextureLimits {
    int minWidth = 64;
    int minHeight = 64;
    int maxWidth = 64;
    int maxHeight = 64;
    int maxAspectRatio = 1;
    bool powerOfTwoRequired = false;
    int supportedFormats = 0;
};
TextureLimits& GetTextureLimits();
// The limits of a started device: its maximum size (at most 2048), aspect
// ratio and power-of-two rule; 64 x 64 for a device that reports no maximum.
void SetTextureLimitsFromCaps(const platform::d3d9::caps& caps);

inline bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The piece size for an image size of 0..2047 (2048 entries, built once): a
// power of two just above the size, or a smaller power of two that splits
// it with little waste.
int PieceSizeForSize(int size);

// Fits a texture size to the limits: 64 x 64 with flag 2; powers of two (with
// round or flag 1) or piece-size entries when the device needs powers of
// two; clamped; then widened to the aspect ratio.
void GetBestTextureDimensions(int& width, int& height, bool round, bool powerOfTwoRequired, int textureFlags);

// Converts a rectangle of the image starting at (x, y) into level 0 of the
// texture; the last column and row are repeated once beyond the copied part.
void CopyImageToTexture(platform::d3d9::texture* texture, MemoryImage* image, int x, int y, int textureWidth,
                        int textureHeight, int format);

struct TextureDataPiece {
    platform::d3d9::texture* texture = nullptr; // one reference held
    int textureWidth = 0;
    int textureHeight = 0;
};

class TextureData : public TextureRecord {
public:
    // Textures are released through the device lock when a device is given.
    explicit TextureData(talvo::g::d3d::Device* device = nullptr);
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;
    ~TextureData() override;

    // TextureRecord.
    int GetTextureMemory() const override;
    int GetTextureFormat() const override { return mFormat; }
    int GetPieceWidth() const override { return mPieceWidth; }
    int GetPieceHeight() const override { return mPieceHeight; }
    std::unique_ptr<talvo::g::Image> OpenPieceSurface(int x, int y) override;

    // The piece holding image point (x, y); width and height are cut at the
    // piece's texture edge; u0..v1 address the part in the piece's texture.
    // Null (width and height 0) when no piece holds the point.
    platform::d3d9::texture* GetTexture(int x, int y, int& width, int& height, float& u0, float& v0, float& u1,
                                        float& v1) const;

    // Builds (when the layout changed) and fills the textures for the image.
    void create_direct3d_textures(MemoryImage* image, talvo::g::d3d::Device& device);
    // Releases every piece texture; no pieces remain.
    void ReleaseTextures();
    // The piece grid of the image with the current format and texture flags.
    void CreateTextureDimensions(MemoryImage* image);

    // Makes the record hold one texture of the given size (a render
    // target's), with one reference added.
    void SetSingleTexture(platform::d3d9::texture* texture, int width, int height, int format);

    const std::vector<TextureDataPiece>& GetPieces() const { return mPieces; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetColumns() const { return mColumns; }
    int GetRows() const { return mRows; }
    int GetChangeCount() const { return mChangeCount; }
    float GetExtentU() const { return mExtentU; }
    float GetExtentV() const { return mExtentV; }
    int GetFormat() const { return mFormat; }
    int GetTextureFlags() const { return mTextureFlags; }
    bool IsPremultiplied() const { return mPremultiplied; }
    void SetPremultiplied(bool premultiplied) { mPremultiplied = premultiplied; }

private:
    void ReleaseTexture(platform::d3d9::texture* texture);

    talvo::g::d3d::Device* mDevice;
    std::vector<TextureDataPiece> mPieces;
    std::int64_t mTotalTextureBytes = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mColumns = 0;
    int mRows = 0;
    int mPieceWidth = 0;
    int mPieceHeight = 0;
    int mChangeCount = 0;
    float mExtentU = 0.0f;
    float mExtentV = 0.0f;
    int mFormat = kTextureFormatNone;
    int mTextureFlags = 0;
    bool mPremultiplied = false;
};

inline platform::d3d9::texture* TextureData::GetTexture(int x, int y, int& width, int& height, float& u0, float& v0,
                                                        float& u1, float& v1) const
{
    if (mPieceWidth <= 0 || mPieceHeight <= 0 || x < 0 || y < 0 || mColumns <= 0 || mRows <= 0) {
        width = height = 0;
        return nullptr;
    }
    // Most images are one piece: no division for the first.
    const int column = x < mPieceWidth ? 0 : x / mPieceWidth;
    const int row = y < mPieceHeight ? 0 : y / mPieceHeight;
    const std::size_t index =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(mColumns) + static_cast<std::size_t>(column);
    // Released pieces leave the grid size behind: no piece, no texture.
    if (column >= mColumns || row >= mRows || index >= mPieces.size()) {
        width = height = 0;
        return nullptr;
    }
    const TextureDataPiece& piece = mPieces[index];
    const int localX = x - column * mPieceWidth;
    const int localY = y - row * mPieceHeight;
    width = std::min(localX + width, piece.textureWidth) - localX;
    height = std::min(localY + height, piece.textureHeight) - localY;
    const float tw = static_cast<float>(piece.textureWidth);
    const float th = static_cast<float>(piece.textureHeight);
    // An edge of the texture is 0 or 1 exactly, without a division.
    const auto coordinate = [](int texel, int size, float extent) {
        return texel == 0 ? 0.0f : texel == size ? 1.0f : static_cast<float>(texel) / extent;
    };
    u0 = coordinate(localX, piece.textureWidth, tw);
    v0 = coordinate(localY, piece.textureHeight, th);
    u1 = coordinate(localX + width, piece.textureWidth, tw);
    v1 = coordinate(localY + height, piece.textureHeight, th);
    return piece.texture;
}

} // namespace Kiln
