#pragma once
// The renderer's per-image texture record as a memory image sees it. The
// renderer creates it, owns it, frees it and clears the image's pointer
// (RemoveImageTextures); the image only reads through it.

#include <memory>

namespace talvo::g {
class Image;
}

namespace Kiln {

class TextureRecord {
public:
    virtual ~TextureRecord() = default;

    // Texture memory in bytes: width x height x bytes per texel, summed over
    // the pieces.
    virtual int GetTextureMemory() const = 0;
    // The texel format code (1 A8R8G8B8, 2 A4R4G4B4, 4 R5G6B5, 8 Palette8;
    // 0 none).
    virtual int GetTextureFormat() const = 0;
    // Size of a regular piece; piece (c, r) starts at (c x width, r x height).
    virtual int GetPieceWidth() const = 0;
    virtual int GetPieceHeight() const = 0;
    // Level 0 of the texture that holds image pixel (x, y), opened as a
    // raster image; null when there is none.
    virtual std::unique_ptr<talvo::g::Image> OpenPieceSurface(int x, int y) = 0;
};

} // namespace Kiln
