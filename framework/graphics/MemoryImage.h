#pragma once
// An image whose pixels live in system memory as 32-bit 0xAARRGGBB values,
// drawn into by software and handed to the renderer as textures. Idle
// pixels can be packed (compressed) or palettised to save memory; derived
// buffers (converted bits, alpha runs, additive runs) are caches built on
// request and dropped whenever the pixels change.

#include <cstdint>
#include <memory>

#include "framework/core/util/CritSect.h"
#include "framework/graphics/Image.h"

namespace Kiln {

class KilnAppBase;
class TextureRecord;

// A destination pixel layout: mask, bit count and shift of each colour.
struct PixelFormatDesc {
    int redMask = 0x00FF0000;
    int redBits = 8;
    int redShift = 16;
    int greenMask = 0x0000FF00;
    int greenBits = 8;
    int greenShift = 8;
    int blueMask = 0x000000FF;
    int blueBits = 8;
    int blueShift = 0;
};

// Indexes the pixels into a table of at most 256 colours in order of first
// appearance (alpha included); false when there are more. colorCount, when
// given, receives the number of table entries used.
bool BuildColorTable(const std::uint32_t* pixels, int width, int height, std::uint8_t* indices, std::uint32_t* colorTable,
                     int* colorCount = nullptr);

class MemoryImage : public Image {
public:
    // Belongs to the process-wide application (none: not registered).
    MemoryImage();
    explicit MemoryImage(KilnAppBase* app);
    // An independent copy with its own buffers, registered like any image.
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // Image operations.
    int GetMemorySize() override;
    void do_lock(Lock& lock, const IntRect& rect, int mode) override;
    void do_unlock(Lock& lock) override;
    Color ReadPixel(int x, int y) override;
    void FillRectangle(const IntRect& rect, const Color& color, int drawMode) override;
    void ClearRectangle(const IntRect& rect) override;
    void DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineSegmentAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void FillSpansCoverage(const Span* spans, int count, const Color& color, int drawMode, const std::uint8_t* coverage,
                           int coverX, int coverY, int coverWidth, int coverHeight) override;
    void BltImage(Image* source, int x, int y, const IntRect& srcRect, const Color& color, int drawMode) override;
    void BltImageMirror(Image* source, int x, int y, const IntRect& srcRect, const Color& color, int drawMode) override;
    // Transformed blits; each clips itself to clip (cut to this image).
    void BltImageF(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip, const Color& color,
                   int drawMode) override;
    void BltImageRotated(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip, const Color& color,
                         int drawMode, double angle, float centerX, float centerY) override;
    void BltImageStretched(Image* source, const IntRect& destRect, const IntRect& srcRect, const IntRect& clip,
                           const Color& color, int drawMode, bool fastStretch) override;
    // The stretched blit mirrored left to right.
    void BltImageStretchedMirror(Image* source, const IntRect& destRect, const IntRect& srcRect, const IntRect& clip,
                                 const Color& color, int drawMode, bool fastStretch) override;
    void BltImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip, const Color& color,
                        int drawMode, const IntRect& srcRect, bool linearBlend) override;
    void BltTexturedTriangles(Image* source, const TexturedTriangle* triangles, int count, const IntRect& clip,
                              const Color& color, int drawMode, float tx, float ty, bool linearBlend) override;
    // Storage of the new size, made on the next GetBits; both alpha flags set.
    void Create(int width, int height) override;

    // Memory image operations, in their fixed order.
    // Premultiplied pixels in the given layout (256 entries for a
    // palettised image, else one per pixel), cached.
    virtual const std::uint32_t* GetConvertedBits(const PixelFormatDesc& format);
    // One byte per pixel: pixels left in its run of one alpha class (0, 255,
    // between) within its row, counting itself, at most 255. Cached.
    virtual const std::uint8_t* GetAlphaRuns();
    // The same over the converted bits, classes: colour zero or not. Cached.
    virtual const std::uint8_t* GetAdditiveRuns(const PixelFormatDesc& format);
    // Packs the pixels and frees the buffer (pixels that do not pack stay).
    virtual void PurgeBits();
    // Makes sure pixel data exists and frees the three derived buffers.
    virtual void DropSoftwareBuffers();
    // Asks the application to release this image's textures.
    virtual void DropTextures();
    virtual void DropAllBuffers();
    // Palettises again when the image was palettised.
    virtual void Reinitialise();
    // Every change of the pixels must end here.
    virtual void MarkBitsChanged();
    // Brings the alpha flags up to date after a change.
    virtual void AnalyzeAlpha();
    // Makes sure pixel data exists and frees the converted bits and
    // additive runs.
    virtual void DropDerivedBuffers();
    virtual void ClearBits();
    // Copies width x height pixels in; the palette goes.
    virtual void SetBits(const std::uint32_t* bits, int width, int height, bool analyzeAlpha = true);
    // The pixel buffer (width x height), unpacked, expanded from the palette
    // or created zeroed first. Never null.
    virtual std::uint32_t* GetBits();
    // Fixes the alpha flags; analysis no longer changes them.
    virtual void ForceAlphaFlags(bool hasTransparentPixels, bool hasTranslucentPixels);
    virtual void SetDiscardable(bool isVolatile);
    // Replaces the pixels by a colour table and one index per pixel; false
    // (image unchanged) with more than 256 distinct values.
    virtual bool BuildPalette();

    void DropBuffersAndTextures() { DropAllBuffers(); }

    // The pixel at (x, y) clamped into the image (through the atlas parent
    // for a sub-image).
    Color ReadPixelClamped(int x, int y);
    // Makes the image the sub-image rect of parent.
    void SetLink(const std::shared_ptr<Image>& parent, const IntRect& rect);

    // Blit workers: normal alpha blending and additive drawing of srcRect of
    // source at (x, y), optionally mirrored left to right.
    void BlendRect(Image* source, int x, int y, const IntRect& srcRect, const Color& color, bool mirror);
    void AddRect(Image* source, int x, int y, const IntRect& srcRect, const Color& color, bool mirror);

    // Workers of the transformed blits.
    // The destination bounds of the rotated source rectangle, cut to clip;
    // false when they hold no area.
    bool RotatedDestBounds(float x, float y, const IntRect& srcRect, const IntRect& clip, double angle, float centerX,
                           float centerY, DoubleRect& bounds) const;
    // The stretched blit, mirrored or not.
    void BltStretched(Image* source, const IntRect& destRect, const IntRect& srcRect, const IntRect& clip,
                      const Color& color, int drawMode, bool fastStretch, bool mirror);
    // The destination rectangle cut to clip and the fractional source
    // rectangle that the cut part shows; false when nothing is left.
    bool MapStretchRects(const IntRect& destRect, const IntRect& srcRect, const IntRect& clip, IntRect& clippedDest,
                         DoubleRect& source) const;
    // Mirrored, each row is written from its right end.
    void PointSampleStretch(Image* source, const IntRect& dest, const DoubleRect& src, const Color& color, int drawMode,
                            bool mirror = false);
    void ResampleStretch(Image* source, const IntRect& dest, const DoubleRect& src, const Color& color, int drawMode,
                         bool mirror = false);
    void RasteriseTransformedQuad(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                                  const Color& color, int drawMode, const IntRect& srcRect, bool linearBlend);
    void RasteriseTriangleList(Image* source, const TexturedTriangle* triangles, int count, const IntRect& clip,
                               const Color& color, int drawMode, float tx, float ty, bool linearBlend);
    // The destination format the rasteriser gets: 0x888 (alpha ignored) for
    // an image whose alpha flags are fixed as opaque, else 0x8888.
    int SoftwareTriangleFormat() const;

    // Line walkers of DrawLineSegment and DrawLineSegmentAA.
    void DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color);
    void DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    void DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color);

    // State, for the renderer, the reports and the drawing code.
    bool HasBits() const { return mBits != nullptr; }
    bool HasPackedBits() const { return mPackedBits != nullptr; }
    unsigned GetPackedSize() const { return mPackedSize; }
    int GetChangeCount() const { return mChangeCount; }
    TextureRecord* GetTextureData() const { return mTextureData; }
    void SetTextureData(TextureRecord* record) { mTextureData = record; }
    int GetTextureHints() const { return mTextureHints; }
    void SetTextureHints(int hints) { mTextureHints = hints; }
    // 256 entries and width x height indices, or null when not palettised.
    const std::uint32_t* GetColorTable() const { return mColorTable.get(); }
    const std::uint8_t* GetColorIndices() const { return mColorIndices.get(); }
    bool IsAlphaFixed() const { return mAlphaFixed; }
    bool HasTransparentPixels() const { return mHasTrans; }
    bool HasTranslucentPixels() const { return mHasAlpha; }
    bool IsVolatile() const { return mVolatile; }
    bool GetPurgeAfterUpload() const { return mPurgeBits; }
    void SetPurgeAfterUpload(bool purge) { mPurgeBits = purge; }
    bool IsPalettised() const { return mPalettised; }
    bool IsAnalysisPending() const { return mAnalysisPending; }
    bool HasNativeAlpha() const { return mNativeAlpha != nullptr; }
    bool HasAlphaRuns() const { return mRLAlpha != nullptr; }
    bool HasAdditiveRuns() const { return mRLAdditive != nullptr; }
    KilnAppBase* GetApp() const { return mApp; }

    // Value written after the last pixel of every buffer.
    static constexpr std::uint32_t kEndMarker = 0x4BEEFADE;

protected:
    // The application's saturating table: entry i is min(i, 255), i < 512.
    const std::uint8_t* AdditiveTable() const;

private:
    void Register();
    // The derived buffers of the current pixels go.
    void FreeDerivedBuffers();
    void FreePalette();
    // Converted value of pixel i (through the indices when built from the
    // colour table).
    std::uint32_t ConvertedPixel(const std::uint32_t* converted, std::size_t i) const;

    CritSect mLock;
    std::unique_ptr<std::uint32_t[]> mBits;
    std::unique_ptr<std::uint8_t[]> mPackedBits;
    int mChangeCount = 0;
    unsigned mPackedSize = 0;
    TextureRecord* mTextureData = nullptr;
    int mTextureHints = 0;
    std::unique_ptr<std::uint32_t[]> mColorTable;
    std::unique_ptr<std::uint8_t[]> mColorIndices;
    bool mAlphaFixed = false;
    bool mHasTrans = false;
    bool mHasAlpha = false;
    bool mVolatile = false;
    bool mPurgeBits = true;
    bool mPalettised = false;
    std::unique_ptr<std::uint32_t[]> mNativeAlpha;
    bool mNativeAlphaFromTable = false; // 256 entries from the colour table
    std::unique_ptr<std::uint8_t[]> mRLAlpha;
    std::unique_ptr<std::uint8_t[]> mRLAdditive;
    bool mAnalysisPending = false;
    KilnAppBase* mApp = nullptr;
};

} // namespace Kiln
