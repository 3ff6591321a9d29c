// Memory image storage: the pixel buffer and its packed, palettised and
// derived forms, alpha analysis, pixel reads and registration.

#include "framework/graphics/MemoryImage.h"

#include <lz4.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "framework/core/app/App.h"
#include "framework/core/app/AppParts.h"
#include "framework/graphics/TextureRecord.h"
#include "raster/Image.h"
#include "talvo/Exception.h"
#include "talvo/Profiler.h"

namespace Kiln {

namespace {

// Largest pixel count: the buffer with its end marker stays below 2 GiB, so
// every byte count fits a signed 32-bit value.
constexpr std::uint64_t kMaxPixels = (static_cast<std::uint64_t>(INT32_MAX) - 4) / 4;

// width x height as a checked count; a negative or too large size fails like
// an allocation that cannot be satisfied.
std::size_t CheckedPixelCount(int width, int height)
{
    // The sign test must come before the casts: as unsigned 64-bit values, -1 x -1 multiplies out
    // to 1 and would pass the limit below.
    if (width < 0 || height < 0)
        throw std::bad_alloc();
    const std::uint64_t count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // The product of two non-negative ints always fits 64 bits, so this comparison cannot be
    // fooled by a wrap. The limit works out at 536870910 pixels: 32768 x 16384 is 536870912 and is
    // refused.
    if (count > kMaxPixels)
        throw std::bad_alloc();
    return static_cast<std::size_t>(count);
}

// A zeroed buffer of count pixels and the end marker.
std::unique_ptr<std::uint32_t[]> AllocPixels(std::size_t count)
{
    // The trailing parentheses zero the array. The extra element makes even a 0 x 0 image get a
    // real, non-null buffer that holds just the marker.
    std::unique_ptr<std::uint32_t[]> bits(new std::uint32_t[count + 1]());
    bits[count] = MemoryImage::kEndMarker;
    return bits;
}

// Run bytes, row by row: the pixels from each one to the end of its run of
// one class, counting itself, at most 255.
template <class ClassOf>
std::unique_ptr<std::uint8_t[]> BuildRuns(int width, int height, ClassOf classOf)
{
    const std::size_t w = static_cast<std::size_t>(width);
    std::unique_ptr<std::uint8_t[]> runs(new std::uint8_t[w * static_cast<std::size_t>(height)]);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * w;
        int count = 0;
        int previous = -1;
        // Going right to left lets each count build on its right neighbour: classes 0 0 1 give 2 1
        // 1. Starting every row with -1, which equals no class, keeps runs from crossing rows. In
        // a run of 300 the first 46 bytes all say 255, so a reader that skips by the byte still
        // lands inside the run.
        for (std::size_t x = w; x-- > 0;) {
            const int c = classOf(row + x);
            count = (c == previous) ? std::min(count + 1, 255) : 1;
            previous = c;
            runs[row + x] = static_cast<std::uint8_t>(count);
        }
    }
    return runs;
}

int AlphaClass(std::uint32_t pixel)
{
    const std::uint32_t a = pixel >> 24;
    return a == 0 ? 0 : (a == 255 ? 1 : 2);
}

// The colour premultiplied by (alpha + 1) / 256 in the given layout, alpha
// kept in the top byte. Shift counts are taken modulo 32.
std::uint32_t ConvertPixel(std::uint32_t c, const PixelFormatDesc& f)
{
    // Adding 1 makes alpha 255 multiply by 256, so opaque colours come through the shift by 8
    // unchanged. With the default layout 0x80FF0000 has h = 129, red becomes 255 * 129 / 256 =
    // 128, and the result is 0x80800000.
    const std::uint32_t h = (c >> 24) + 1;
    std::uint32_t r = (((c & 0x00FF0000u) * h) >> 8) >> ((24 - f.redBits) & 31);
    r = (r << (f.redShift & 31)) & static_cast<std::uint32_t>(f.redMask);
    std::uint32_t g = (((c & 0x0000FF00u) * h) >> 8) >> ((16 - f.greenBits) & 31);
    g = (g << (f.greenShift & 31)) & static_cast<std::uint32_t>(f.greenMask);
    std::uint32_t b = (((c & 0xFFu) * h) >> 8) >> ((8 - f.blueBits) & 31);
    b = (b << (f.blueShift & 31)) & static_cast<std::uint32_t>(f.blueMask);
    // The original alpha goes back on top, which is what lets GetAlphaRuns classify converted
    // pixels without the originals.
    return r | g | b | (c & 0xFF000000u);
}

// Used when no application exists (tools, tests).
struct OwnAdditiveTable {
    std::uint8_t table[512];
    OwnAdditiveTable()
    {
        // Two bytes add up to at most 510, so 512 entries cover every sum: 200 + 100 looks up
        // entry 300 and gives 255.
        for (int i = 0; i < 512; ++i)
            table[i] = static_cast<std::uint8_t>(i < 256 ? i : 255);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Colour indexing

bool BuildColorTable(const std::uint32_t* pixels, int width, int height, std::uint8_t* indices, std::uint32_t* colorTable,
                     int* colorCount)
{
    // An empty size gives count 0: no array is touched, the result is true and the colour count is
    // 0.
    const std::size_t count =
        (width > 0 && height > 0) ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
    // Distinct values in ascending order, with their table index beside.
    std::uint32_t sorted[256];
    // Colours are numbered by first appearance but searched by value, hence two arrays moved in
    // step. Pixels 5, 9, 3, 9 give the table 5, 9, 3 and the indices 0, 1, 2, 1, while sorted
    // holds 3, 5, 9 and sortedIndex 2, 0, 1.
    std::uint8_t sortedIndex[256];
    int known = 0;
    if (count > 0) {
        sorted[0] = pixels[0];
        sortedIndex[0] = 0;
        colorTable[0] = pixels[0];
        indices[0] = 0;
        known = 1;
    }
    std::uint32_t last = count > 0 ? pixels[0] : 0;
    std::uint8_t lastIndex = 0;
    for (std::size_t i = 1; i < count; ++i) {
        const std::uint32_t value = pixels[i];
        // A pixel equal to the one before reuses its index, so areas of one colour skip the binary
        // search.
        if (value == last) {
            indices[i] = lastIndex;
            continue;
        }
        const std::uint32_t* place = std::lower_bound(sorted, sorted + known, value);
        const int at = static_cast<int>(place - sorted);
        std::uint8_t index;
        if (at < known && sorted[at] == value) {
            index = sortedIndex[at];
        } else {
            // This is the 257th distinct value. By now indices and colorTable are partly filled,
            // so a caller must discard both on false.
            if (known == 256) {
                if (colorCount)
                    *colorCount = known;
                return false;
            }
            // The ranges overlap, which calls for memmove. known is below 256 here, so the shifted
            // tail still fits the arrays and the new index fits a byte.
            std::memmove(sorted + at + 1, sorted + at, static_cast<std::size_t>(known - at) * sizeof(sorted[0]));
            std::memmove(sortedIndex + at + 1, sortedIndex + at, static_cast<std::size_t>(known - at));
            index = static_cast<std::uint8_t>(known);
            sorted[at] = value;
            sortedIndex[at] = index;
            colorTable[known] = value;
            ++known;
        }
        indices[i] = index;
        last = value;
        lastIndex = index;
    }
    if (colorCount)
        *colorCount = known;
    return true;
}

// ---------------------------------------------------------------------------
// Life and registration

MemoryImage::MemoryImage() : MemoryImage(GetKilnApp()) {}

MemoryImage::MemoryImage(KilnAppBase* app) : mApp(app) { Register(); }

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), mChangeCount(other.mChangeCount), mTextureHints(other.mTextureHints), mAlphaFixed(other.mAlphaFixed),
      mHasTrans(other.mHasTrans), mHasAlpha(other.mHasAlpha), mVolatile(other.mVolatile), mPurgeBits(other.mPurgeBits),
      mPalettised(other.mPalettised), mAnalysisPending(other.mAnalysisPending), mApp(other.mApp)
{
    // Unpacking and repacking change the source's storage though not its pixels, hence the cast.
    // The copy takes neither the packed bytes nor the texture record; it starts with plain pixels,
    // a palette or both.
    MemoryImage& source = const_cast<MemoryImage&>(other);
    const std::size_t count = CheckedPixelCount(mWidth, mHeight);

    // Pixels packed away: unpack for the copy and pack the original again.
    const bool repack = !source.mBits && !source.mColorTable && source.mPackedBits;
    if (repack)
        source.GetBits();
    if (source.mBits) {
        mBits.reset(new std::uint32_t[count + 1]);
        std::memcpy(mBits.get(), source.mBits.get(), (count + 1) * sizeof(std::uint32_t));
    }
    // GetBits left the packed bytes in place, so this call compresses nothing and just frees the
    // buffer again.
    if (repack)
        source.PurgeBits();

    if (source.mColorTable) {
        mColorTable.reset(new std::uint32_t[256]);
        std::memcpy(mColorTable.get(), source.mColorTable.get(), 256 * sizeof(std::uint32_t));
        mColorIndices.reset(new std::uint8_t[count]);
        std::memcpy(mColorIndices.get(), source.mColorIndices.get(), count);
    }
    // Converted values built from the colour table number 256, whatever the image size; otherwise
    // there is one per pixel. The flag must travel with the array, since ConvertedPixel relies on
    // it to index correctly.
    if (source.mNativeAlpha) {
        const std::size_t n = source.mNativeAlphaFromTable ? 256 : count;
        mNativeAlpha.reset(new std::uint32_t[n]);
        std::memcpy(mNativeAlpha.get(), source.mNativeAlpha.get(), n * sizeof(std::uint32_t));
        mNativeAlphaFromTable = source.mNativeAlphaFromTable;
    }
    if (source.mRLAlpha) {
        mRLAlpha.reset(new std::uint8_t[count]);
        std::memcpy(mRLAlpha.get(), source.mRLAlpha.get(), count);
    }
    if (source.mRLAdditive) {
        mRLAdditive.reset(new std::uint8_t[count]);
        std::memcpy(mRLAdditive.get(), source.mRLAdditive.get(), count);
    }
    // Registration comes last: if an allocation above throws, the destructor does not run, and the
    // application would otherwise keep a pointer to a dead image.
    Register();
}

void MemoryImage::Register()
{
    if (mApp)
        mApp->AddMemoryImage(this);
}

MemoryImage::~MemoryImage()
{
    // Unregistering also has the renderer release this image's textures.
    if (mApp)
        mApp->RemoveMemoryImage(this);
}

const std::uint8_t* MemoryImage::AdditiveTable() const
{
    if (mApp)
        return mApp->mAdd8BitMaxTable;
    static const OwnAdditiveTable own;
    return own.table;
}

// ---------------------------------------------------------------------------
// The pixel buffer

std::uint32_t* MemoryImage::GetBits()
{
    AutoCrit lock(mLock);
    if (mBits)
        return mBits.get();
    const std::size_t count = CheckedPixelCount(mWidth, mHeight);

    // Packed bytes are tried before the palette, and zeros are the last resort. LZ4 is given the
    // pixel bytes as its limit, so the end marker written by AllocPixels survives.
    if (mPackedBits) {
        talvo::ProfileBlock block("MemoryImage::GetBits::qlz_decompressed");
        std::unique_ptr<std::uint32_t[]> bits = AllocPixels(count);
        const int bytes = static_cast<int>(count * 4);
        const int unpacked = LZ4_decompress_safe(reinterpret_cast<const char*>(mPackedBits.get()),
                                                 reinterpret_cast<char*>(bits.get()), static_cast<int>(mPackedSize), bytes);
        if (unpacked != bytes)
            TALVO_THROW(talvo::Exception("The packed pixels of a memory image are damaged"));
        // The packed copy stays beside the buffer so that a later PurgeBits can drop the buffer at
        // no cost. Whoever writes through the returned pointer must therefore call
        // MarkBitsChanged, or the next purge keeps the old packed pixels and loses the writes. The
        // pointer itself ends with PurgeBits, BuildPalette, Create or a SetBits that changes the
        // size.
        mBits = std::move(bits);
        return mBits.get();
    }

    std::unique_ptr<std::uint32_t[]> bits = AllocPixels(count);
    if (mColorTable) {
        // Expand the palettised pixels rather than hand out zeros.
        const std::uint32_t* table = mColorTable.get();
        const std::uint8_t* indices = mColorIndices.get();
        for (std::size_t i = 0; i < count; ++i)
            bits[i] = table[indices[i]];
    }
    mBits = std::move(bits);
    return mBits.get();
}

void MemoryImage::SetBits(const std::uint32_t* bits, int width, int height, bool analyzeAlpha)
{
    // Passing the image's own buffer changes nothing and skips the change count and analysis too.
    // The null test matters: without it a null source would match an absent buffer and the new
    // size would not be taken.
    if (bits && bits == mBits.get())
        return;
    const std::size_t count = CheckedPixelCount(width, height);
    if (!bits && count > 0)
        TALVO_THROW(talvo::Exception("SetBits needs pixels to copy"));

    std::unique_ptr<std::uint32_t[]> copy;
    if (mBits && width == mWidth && height == mHeight) {
        // Same size: copy into the buffer in place (the source may lie in it).
        std::memmove(mBits.get(), bits, count * sizeof(std::uint32_t));
    } else {
        // The new buffer is filled before the old one is freed, since the source may point into
        // the old one. It is not zeroed; the end marker is written further down, once for both
        // paths.
        copy.reset(new std::uint32_t[count + 1]);
        if (count > 0)
            std::memcpy(copy.get(), bits, count * sizeof(std::uint32_t));
    }
    {
        AutoCrit lock(mLock);
        FreePalette();
        if (copy) {
            mBits = std::move(copy);
            mWidth = width;
            mHeight = height;
        }
        mBits[count] = kEndMarker;
    }
    // The lock has been released by the end of the block above, and MarkBitsChanged takes it
    // again. It must run before the analysis, which returns at once unless a change is pending.
    MarkBitsChanged();
    if (analyzeAlpha)
        AnalyzeAlpha();
}

void MemoryImage::Create(int width, int height)
{
    // Called just for its check: a refused size throws here, before anything of the old image is
    // freed.
    CheckedPixelCount(width, height);
    {
        AutoCrit lock(mLock);
        // Everything of the old size goes, so nothing of it can be unpacked
        // or read into a buffer of the new size.
        mBits.reset();
        mPackedBits.reset();
        mPackedSize = 0;
        FreePalette();
        mPalettised = false;
        FreeDerivedBuffers();
        mWidth = width;
        mHeight = height;
        mPurgeBits = false;
        mHasTrans = true;
        mHasAlpha = true;
    }
    MarkBitsChanged();
}

void MemoryImage::ClearBits()
{
    // Fetching the buffer first matters even though its contents are overwritten: with a buffer
    // present, MarkBitsChanged discards the old packed bytes and palette, which would otherwise
    // still hold the previous pixels.
    std::uint32_t* bits = GetBits();
    std::fill_n(bits, CheckedPixelCount(mWidth, mHeight), 0u);
    MarkBitsChanged();
}

void MemoryImage::FreeDerivedBuffers()
{
    mNativeAlpha.reset();
    mNativeAlphaFromTable = false;
    mRLAlpha.reset();
    mRLAdditive.reset();
}

void MemoryImage::FreePalette()
{
    mColorTable.reset();
    mColorIndices.reset();
    // Converted values made from the table can be read only through the indices, so they have to
    // go with them. mPalettised is left alone, which lets Reinitialise know that a palette is
    // wanted again.
    if (mNativeAlphaFromTable) {
        mNativeAlpha.reset();
        mNativeAlphaFromTable = false;
    }
}

void MemoryImage::MarkBitsChanged()
{
    AutoCrit lock(mLock);
    if (mBits) {
        // Without a buffer the packed bits are the only copy and stay.
        mPackedBits.reset();
        mPackedSize = 0;
        // A palette beside the buffer no longer shows the pixels.
        FreePalette();
    }
    ++mChangeCount;
    // The scan is put off until AnalyzeAlpha is called; until then the alpha flags describe the
    // earlier pixels.
    mAnalysisPending = true;
    FreeDerivedBuffers();
}

// ---------------------------------------------------------------------------
// Packing

void MemoryImage::PurgeBits()
{
    mPurgeBits = true;
    AutoCrit lock(mLock);
    // An image held just as a palette leaves here too, keeping the palette that may be its sole
    // copy of the pixels.
    if (!mBits)
        return;
    // Packed bytes beside a buffer mean that no change was reported since they were made, so they
    // can be used as they are.
    if (!mPackedBits) {
        talvo::ProfileBlock block("MemoryImage::PurgeBits:qlz_compress");
        const int bytes = static_cast<int>(CheckedPixelCount(mWidth, mHeight) * 4);
        // LZ4 gives a bound of 0 for input above its size limit. packed then stays 0 and the
        // pixels are kept, as for a failed compression.
        const int bound = LZ4_compressBound(bytes);
        int packed = 0;
        std::unique_ptr<std::uint8_t[]> out;
        if (bound > 0) {
            out.reset(new std::uint8_t[static_cast<std::size_t>(bound)]);
            packed = LZ4_compress_default(reinterpret_cast<const char*>(mBits.get()), reinterpret_cast<char*>(out.get()),
                                          bytes, bound);
        }
        // Very small images end up here: one pixel is 4 bytes but takes 5 as an LZ4 block.
        // mPurgeBits is switched off again, so GetPurgeAfterUpload reports false for such an
        // image.
        if (packed <= 0 || packed > bytes) {
            // Does not pack (or failed): keep the pixels.
            mPackedSize = 0;
            mPurgeBits = false;
            return;
        }
        // The work buffer has the worst-case size, so the result moves into an array of exactly
        // the packed length.
        mPackedBits.reset(new std::uint8_t[static_cast<std::size_t>(packed)]);
        std::memcpy(mPackedBits.get(), out.get(), static_cast<std::size_t>(packed));
        mPackedSize = static_cast<unsigned>(packed);
    }
    mBits.reset();
    if (mTextureData)
        FreePalette();
}

// ---------------------------------------------------------------------------
// Alpha analysis and the palette

void MemoryImage::AnalyzeAlpha()
{
    if (!mAnalysisPending || mAlphaFixed)
        return;
    auto scan = [this](const std::uint32_t* values, std::size_t count) {
        mHasTrans = false;
        mHasAlpha = false;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t a = values[i] >> 24;
            if (a == 0)
                mHasTrans = true;
            else if (a != 255)
                mHasAlpha = true;
            if (mHasTrans && mHasAlpha)
                break;
        }
    };
    // Whatever is at hand is scanned; packed pixels are not unpacked for this. With neither buffer
    // nor palette, as right after Create, the image is taken to have transparent but no
    // translucent pixels.
    if (mBits) {
        scan(mBits.get(), CheckedPixelCount(mWidth, mHeight));
    } else if (mColorTable) {
        scan(mColorTable.get(), 256);
    } else {
        mHasTrans = true;
        mHasAlpha = false;
    }
    mAnalysisPending = false;
}

void MemoryImage::ForceAlphaFlags(bool hasTransparentPixels, bool hasTranslucentPixels)
{
    // From now on AnalyzeAlpha returns before scanning, so these values outlast later pixel
    // changes.
    mAlphaFixed = true;
    mHasTrans = hasTransparentPixels;
    mHasAlpha = hasTranslucentPixels;
}

void MemoryImage::SetDiscardable(bool isVolatile) { mVolatile = isVolatile; }

bool MemoryImage::BuildPalette()
{
    AnalyzeAlpha();
    if (mColorTable)
        return true;
    const std::uint32_t* bits = GetBits();
    const std::size_t count = CheckedPixelCount(mWidth, mHeight);

    std::unique_ptr<std::uint8_t[]> indices(new std::uint8_t[count]);
    std::unique_ptr<std::uint32_t[]> table(new std::uint32_t[256]());
    int used = 0;
    // On failure the new arrays are simply dropped and the buffer stays. Clearing mPalettised
    // keeps Reinitialise from trying again.
    if (!BuildColorTable(bits, mWidth, mHeight, indices.get(), table.get(), &used)) {
        mPalettised = false;
        return false;
    }
    // Entries past the colours in use repeat the first one, so scanning all
    // 256 finds exactly the alphas of the image.
    for (int i = std::max(used, 1); i < 256; ++i)
        table[i] = table[0];

    AutoCrit lock(mLock);
    mColorTable = std::move(table);
    mColorIndices = std::move(indices);
    // This ends every pointer obtained from GetBits. The run buffers may stay because the pixels
    // are the same; the converted values go, so that the next request builds 256 entries in place
    // of one per pixel.
    mBits.reset();
    mNativeAlpha.reset();
    mNativeAlphaFromTable = false;
    mPalettised = true;
    return true;
}

void MemoryImage::Reinitialise()
{
    if (mPalettised)
        BuildPalette();
}

// ---------------------------------------------------------------------------
// Derived buffers

const std::uint32_t* MemoryImage::GetConvertedBits(const PixelFormatDesc& format)
{
    // The cache does not record its layout: a second call with another format gets the first one's
    // values. Call DropDerivedBuffers before changing the layout.
    if (mNativeAlpha)
        return mNativeAlpha.get();
    if (mColorTable) {
        AnalyzeAlpha();
        std::unique_ptr<std::uint32_t[]> converted(new std::uint32_t[256]);
        for (int i = 0; i < 256; ++i)
            converted[i] = ConvertPixel(mColorTable[i], format);
        mNativeAlpha = std::move(converted);
        mNativeAlphaFromTable = true;
        return mNativeAlpha.get();
    }
    const std::uint32_t* bits = GetBits();
    const std::size_t count = CheckedPixelCount(mWidth, mHeight);
    std::unique_ptr<std::uint32_t[]> converted(new std::uint32_t[count]);
    for (std::size_t i = 0; i < count; ++i)
        converted[i] = ConvertPixel(bits[i], format);
    mNativeAlpha = std::move(converted);
    mNativeAlphaFromTable = false;
    return mNativeAlpha.get();
}

std::uint32_t MemoryImage::ConvertedPixel(const std::uint32_t* converted, std::size_t i) const
{
    // With a palette, pixel i whose index is 7 reads converted[7]; without one it reads
    // converted[i].
    return mNativeAlphaFromTable ? converted[mColorIndices[i]] : converted[i];
}

const std::uint8_t* MemoryImage::GetAlphaRuns()
{
    if (mRLAlpha)
        return mRLAlpha.get();
    AnalyzeAlpha();
    if (mColorTable) {
        const std::uint32_t* table = mColorTable.get();
        const std::uint8_t* indices = mColorIndices.get();
        mRLAlpha = BuildRuns(mWidth, mHeight, [&](std::size_t i) { return AlphaClass(table[indices[i]]); });
    } else if (mNativeAlpha && !mNativeAlphaFromTable) {
        // Conversion keeps alpha in the top byte, so the classes can be taken from here without
        // unpacking or creating the pixel buffer.
        const std::uint32_t* values = mNativeAlpha.get();
        mRLAlpha = BuildRuns(mWidth, mHeight, [&](std::size_t i) { return AlphaClass(values[i]); });
    } else {
        const std::uint32_t* bits = GetBits();
        mRLAlpha = BuildRuns(mWidth, mHeight, [&](std::size_t i) { return AlphaClass(bits[i]); });
    }
    return mRLAlpha.get();
}

const std::uint8_t* MemoryImage::GetAdditiveRuns(const PixelFormatDesc& format)
{
    if (mRLAdditive)
        return mRLAdditive.get();
    // Classes come from the premultiplied colour because that is what gets added: with the default
    // layout 0x00FFFFFF converts to 0 and counts as nothing to draw, while 0x01FFFFFF leaves 1 in
    // each colour and counts as drawable.
    const std::uint32_t* converted = GetConvertedBits(format);
    mRLAdditive =
        BuildRuns(mWidth, mHeight, [&](std::size_t i) { return (ConvertedPixel(converted, i) & 0x00FFFFFFu) != 0 ? 1 : 0; });
    return mRLAdditive.get();
}

void MemoryImage::DropDerivedBuffers()
{
    // An image without pixels in any form gets a zeroed buffer here. The alpha runs are kept
    // below, as they do not depend on the pixel layout; DropSoftwareBuffers frees those as well.
    if (!mBits && !mColorIndices && !mPackedBits)
        GetBits();
    mNativeAlpha.reset();
    mNativeAlphaFromTable = false;
    mRLAdditive.reset();
}

void MemoryImage::DropSoftwareBuffers()
{
    DropDerivedBuffers();
    mRLAlpha.reset();
}

void MemoryImage::DropTextures()
{
    if (mApp)
        mApp->DropImageTextures(this);
}

void MemoryImage::DropAllBuffers()
{
    DropSoftwareBuffers();
    DropTextures();
}

// ---------------------------------------------------------------------------
// Locks, pixel reads, links and the memory report

void MemoryImage::do_lock(Lock& lock, const IntRect& rect, int)
{
    const IntRect r = rect.Intersection(IntRect(0, 0, mWidth, mHeight));
    // A rectangle wholly outside the image leaves the lock as it came in.
    if (r.width <= 0 || r.height <= 0)
        return;
    std::uint32_t* bits = GetBits();
    // The pitch is that of the whole image in bytes, not of the locked part. In an image 100 wide,
    // a rectangle at (3, 2) starts 203 pixels in and steps 400 bytes per row.
    lock.Set(r, bits + static_cast<std::size_t>(r.y) * static_cast<std::size_t>(mWidth) + r.x, mWidth * 4);
}

void MemoryImage::do_unlock(Lock& lock)
{
    // In any other mode the pixels count as unchanged, and the caches, flags and change count
    // stay.
    if (lock.mMode == 0 || lock.mMode == 2 || lock.mMode == 3) {
        MarkBitsChanged();
        AnalyzeAlpha();
    }
}

Color MemoryImage::ReadPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return Color(0, 0, 0, 0);
    // Links may be nested, each level adding its own offset. For a sub-image at (64, 32), pixel
    // (5, 1) is the parent's (69, 33).
    if (mParent)
        return mParent->ReadPixel(x + mAtlasX, y + mAtlasY);

    if (mTextureData) {
        const int pieceWidth = mTextureData->GetPieceWidth();
        const int pieceHeight = mTextureData->GetPieceHeight();
        if (pieceWidth <= 0 || pieceHeight <= 0)
            return Color(0, 0, 0, 0);
        std::unique_ptr<talvo::g::Image> surface = mTextureData->OpenPieceSurface(x, y);
        if (!surface)
            return Color(0, 0, 0, 0);
        // Position within the piece: with pieces 256 wide, x = 300 gives 300 - 256 * 1 = 44. The
        // surface can be smaller than that, hence the test after this.
        const int localX = x - pieceWidth * (x / pieceWidth);
        const int localY = y - pieceHeight * (y / pieceHeight);
        if (localX >= surface->width() || localY >= surface->height())
            return Color(0, 0, 0, 0);
        const std::uint32_t raw = surface->get_pixel(localX, localY);
        return Color(surface->format().convert(raw, 3));
    }

    const std::uint32_t* bits = GetBits();
    return Color(bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + x]);
}

Color MemoryImage::ReadPixelClamped(int x, int y)
{
    if (mParent) {
        // The limits applied are the parent's, not those of the sub-rectangle, so a point just
        // outside the link reads the neighbouring atlas pixel. A parent of another type gets a
        // plain ReadPixel.
        if (auto* parent = dynamic_cast<MemoryImage*>(mParent.get()))
            return parent->ReadPixelClamped(x + mAtlasX, y + mAtlasY);
        return mParent->ReadPixel(x + mAtlasX, y + mAtlasY);
    }
    // Taking the minimum first turns an empty image into 0 and not -1; ReadPixel then finds 0
    // outside the width and returns transparent black.
    x = std::max(0, std::min(x, mWidth - 1));
    y = std::max(0, std::min(y, mHeight - 1));
    return ReadPixel(x, y);
}

void MemoryImage::SetLink(const std::shared_ptr<Image>& parent, const IntRect& rect)
{
    // A negative size (from a damaged link file) covers nothing.
    const int width = std::max(rect.width, 0);
    const int height = std::max(rect.height, 0);
    // The shared pointer keeps the atlas alive as long as the link. mWidth and mHeight take the
    // link's size too, so the bounds test in ReadPixel works on the sub-image.
    mParent = parent;
    mAtlasX = rect.x;
    mAtlasY = rect.y;
    mAtlasWidth = width;
    mAtlasHeight = height;
    mWidth = width;
    mHeight = height;
}

int MemoryImage::GetMemorySize()
{
    // A link's pixels belong to its parent and are counted there, so many links into one atlas do
    // not count it repeatedly.
    if (mParent)
        return 172;
    // Summed in 64 bits because the largest allowed buffer, 2147483640 bytes, already passes
    // INT_MAX once 172 is added.
    std::int64_t size = 172;
    if (mBits)
        size += 4 * static_cast<std::int64_t>(mWidth) * static_cast<std::int64_t>(mHeight);
    if (mPackedBits)
        size += mPackedSize;
    if (mTextureData)
        size += mTextureData->GetTextureMemory();
    return static_cast<int>(std::min<std::int64_t>(size, INT_MAX));
}

} // namespace Kiln
