/*
 * Selects, scales, measures and paints the layers of bitmap fonts. Changed settings only mark the
 * active layers as stale; Prepare rebuilds them from the shared font data before measuring and
 * drawing. GenerateActiveLayers keeps the layers that match the point size and tags, and takes
 * their glyphs from the layer's own image or from a strip rendered by BuildScaledStrip. Measuring
 * runs through WidthKern, drawing through DrawCodes, which lays out all glyphs in one process-wide
 * queue and then paints them bucket by bucket. Active layers point into reference-counted
 * FontData, so they must go before the reference does.
 */
#include "framework/graphics/font/ImageFont.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "framework/core/app/App.h"
#include "framework/core/util/Strings.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/GraphicsMath.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/FontData.h"

namespace Kiln {

namespace {

using graphics_math::AddSat;
using graphics_math::Saturate;
using graphics_math::TruncToInt;

// Scaled glyph strips larger than this keep their later glyphs empty.
constexpr std::uint64_t kMaxStripPixels = std::uint64_t{1} << 24;

// Shared empty results, so that the lookups can return a reference in every case and callers need
// no null test.
const CharData kEmptyCharData;
const IntRect kEmptyRect;

// A character's record in a layer: its own page, else page 0's entry of its
// low byte, else an empty record.
const CharData& RecordOf(const FontLayer& layer, std::uint32_t ch)
{
    // Code 0x0141 is entry 0x41 of page 1; without that page it falls back to entry 0x41 of page
    // 0. Codes above 0xFFFF give a page number past the array and take the same fallback.
    const std::uint32_t page = ch >> 8;
    if (page < layer.mCharDataPages.size() && layer.mCharDataPages[page])
        return (*layer.mCharDataPages[page])[ch & 0xFF];
    if (layer.mCharDataPages[0])
        return (*layer.mCharDataPages[0])[ch & 0xFF];
    return kEmptyCharData;
}

int KerningOf(const CharData& record, std::uint32_t next)
{
    // Kerning keys are 16 bits wide; without this test a larger code would be cut down and match
    // another character.
    if (next > 0xFFFF)
        return 0;
    const auto found = record.mKerningMap.find(static_cast<std::uint16_t>(next));
    return found == record.mKerningMap.end() ? 0 : found->second;
}

std::uint32_t CodeOf(wchar_t ch) { return static_cast<std::uint32_t>(ch); }
// Goes through unsigned char because plain char may be signed: byte 0xE9 has to become 233, not a
// huge sign-extended code.
std::uint32_t CodeOf(char ch) { return static_cast<unsigned char>(ch); }

// min(255, multiplier x colour / 255 + addend), without overflow.
int GlyphChannel(int multiplier, int colour, int addend)
{
    // Multiplier 128, colour 200 and addend 10 give 25600 / 255 = 100, plus 10 = 110. Multiplier
    // 255 with addend 0 leaves the colour as it is. Only the upper end is limited to 255 here.
    const std::int64_t v = std::int64_t{multiplier} * colour / 255 + addend;
    return Saturate(std::min<std::int64_t>(255, v));
}

// One queued glyph.
struct Glyph {
    // Not owned. The active layer's shared pointer keeps the image alive while the drawing call
    // that queued it paints.
    Image* image = nullptr;
    int x = 0;
    int y = 0;
    IntRect source;
    int drawMode = -1;
    Color color;
    // Index of the next glyph in the same bucket; -1 ends the list.
    int next = -1;
};

// The glyphs of one drawing call, in 256 order buckets, each a linked list
// in queue order. One for the process, used under its lock.
class GlyphQueue {
public:
    std::mutex mLock;

    // Has to run before the first Push or ForEach: the arrays start out as zeros, and 0 is a valid
    // glyph index, while -1 means an empty bucket. Old glyph entries stay in the array but can no
    // longer be reached.
    void Clear()
    {
        mHead.fill(-1);
        mTail.fill(-1);
        mCount = 0;
    }
    bool Full() const { return mCount >= ImageFont::kMaxGlyphs; }
    // Needs a bucket from 0 to 255 and a queue that is not Full; neither is tested here. Appending
    // at the tail keeps glyphs of equal order in the order they were queued.
    void Push(int bucket, const Glyph& glyph)
    {
        const int index = mCount++;
        mGlyphs[index] = glyph;
        mGlyphs[index].next = -1;
        if (mTail[bucket] < 0)
            mHead[bucket] = index;
        else
            mGlyphs[mTail[bucket]].next = index;
        mTail[bucket] = index;
    }
    template <class Visit>
    void ForEach(Visit visit) const
    {
        // Lower buckets are visited first, so glyphs of a higher order are painted over them,
        // across all characters of the text.
        for (int bucket = 0; bucket < 256; ++bucket)
            for (int i = mHead[bucket]; i >= 0; i = mGlyphs[i].next)
                visit(mGlyphs[i]);
    }

private:
    std::array<Glyph, ImageFont::kMaxGlyphs> mGlyphs;
    std::array<int, 256> mHead{};
    std::array<int, 256> mTail{};
    int mCount = 0;
};

GlyphQueue& TheGlyphQueue()
{
    static GlyphQueue queue;
    return queue;
}

// The characters drawn in the image's own colours: the definition
// "nocolorcharlist" as text without its brackets, commas and spaces; a comma
// belongs to the set when two stood in a row.
std::wstring NoColorSet(const std::wstring& definition)
{
    std::wstring text = definition;
    if (const auto open = text.find(L'('); open != std::wstring::npos)
        text.erase(open, 1);
    if (const auto close = text.rfind(L')'); close != std::wstring::npos)
        text.erase(close, 1);
    // Each pass erases the leftmost comma, so no comma is left before the position and a kept
    // index stays valid. "(a,,,b)" becomes "a,,,b", then "ab" with kept = 1, and ends as "a,b":
    // one comma, however many stood in a row.
    std::size_t kept = std::wstring::npos;
    for (auto comma = text.find(L','); comma != std::wstring::npos; comma = text.find(L',')) {
        if (comma + 1 < text.size() && text[comma + 1] == L',')
            kept = comma;
        text.erase(comma, 1);
    }
    if (kept != std::wstring::npos)
        text.insert(kept, 1, L',');
    // Spaces go last, so two commas with a space between them do not count as standing in a row.
    std::erase(text, L' ');
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// Active layers

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mBaseFontLayer(other.mBaseFontLayer), mScaledImage(other.mScaledImage)
{
    // Absent pages stay absent in the copy; an empty page in their place would stop GetRect from
    // falling back to page 0.
    for (std::size_t i = 0; i < mScaledCharImageRects.size(); ++i)
        if (other.mScaledCharImageRects[i])
            mScaledCharImageRects[i] = std::make_unique<RectPage>(*other.mScaledCharImageRects[i]);
}

// Follows the same fallback as RecordOf. The active layer has a rectangle page exactly where
// GenerateActiveLayers found a record page, so both lookups land on the same character.
const IntRect& ActiveFontLayer::GetRect(std::uint32_t ch) const
{
    const std::uint32_t page = ch >> 8;
    if (page < mScaledCharImageRects.size() && mScaledCharImageRects[page])
        return (*mScaledCharImageRects[page])[ch & 0xFF];
    if (mScaledCharImageRects[0])
        return (*mScaledCharImageRects[0])[ch & 0xFF];
    return kEmptyRect;
}

// Creates the page on demand. From then on the other 255 characters of that page get default
// rectangles instead of page 0's. The page number wraps, so 0x10041 writes to entry 0x41 of page
// 0.
IntRect& ActiveFontLayer::SetRect(std::uint32_t ch)
{
    auto& page = mScaledCharImageRects[(ch >> 8) & 0xFF];
    if (!page)
        page = std::make_unique<RectPage>();
    return (*page)[ch & 0xFF];
}

// ---------------------------------------------------------------------------
// Construction

ImageFont::ImageFont(KilnAppBase* app, const std::string& descriptorPath) : ImageFont(app, descriptorPath, true) {}

// The result of Load is not looked at: after a failure the data stays uninitialised,
// GenerateActiveLayers returns at once and the font keeps an empty but valid layer list. That call
// is virtual, yet inside a constructor it runs ImageFont's own version, not an override.
ImageFont::ImageFont(KilnAppBase* app, const std::string& descriptorPath, bool showErrors)
{
    Attach(new FontData);
    mFontData->mShowErrors = showErrors;
    mFontData->Load(app, descriptorPath);
    mPointSize = mFontData->mDefaultPointSize;
    GenerateActiveLayers();
    mActiveListValid = true;
}

ImageFont::ImageFont(const std::shared_ptr<Image>& image, const std::string& widthFilePath)
{
    Attach(new FontData);
    // This constructor is given no application, so the current one is stored for StripApp and a
    // later Reload.
    mFontData->mApp = GetKilnApp();
    mFontData->LoadWidthFile(image, widthFilePath);
    mPointSize = mFontData->mDefaultPointSize;
    GenerateActiveLayers();
    mActiveListValid = true;
}

// Leaves mActiveListValid false, so the first Prepare builds the active layers. They copy the
// glyph rectangles at that moment, so the caller has to fill the layer before the first measuring
// or drawing.
ImageFont::ImageFont(const std::shared_ptr<Image>& image)
{
    Attach(new FontData);
    mFontData->mApp = GetKilnApp();
    mFontData->mInitialized = true;
    mFontData->AddImageLayer(image);
    mPointSize = mFontData->mDefaultPointSize;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mPointSize(other.mPointSize), mTags(other.mTags), mActiveListValid(other.mActiveListValid),
      mScale(other.mScale)
{
    // Both fonts now share the same FontLayer objects, so the copied active layers can keep their
    // base pointers. A stale list is not copied; the new font builds its own in Prepare.
    Attach(other.mFontData);
    if (mActiveListValid)
        for (const auto& active : other.mActiveLayerList)
            mActiveLayerList.push_back(std::make_unique<ActiveFontLayer>(*active));
}

ImageFont::~ImageFont()
{
    // The active layers point into the font data's layers.
    mActiveLayerList.clear();
    Detach();
}

// Takes one reference but does not release an earlier one, so Detach has to come first when data
// is already held.
void ImageFont::Attach(FontData* data)
{
    mFontData = data;
    if (mFontData)
        ++mFontData->mRefCount;
}

void ImageFont::Detach()
{
    // The atomic decrement returns the new count, so exactly one of several holders sees 0 and
    // deletes the data.
    if (mFontData && --mFontData->mRefCount == 0)
        delete mFontData;
    mFontData = nullptr;
}

void ImageFont::Reload()
{
    if (!mFontData)
        return;
    // Taken as copies, because Detach may delete the data these values live in.
    KilnAppBase* app = mFontData->mApp;
    const std::string path = mFontData->mSourceFile;
    const bool showErrors = mFontData->mShowErrors;
    // The old layers go with the old data, also when the new one fails.
    mActiveLayerList.clear();
    // Cleared here because GenerateActiveLayers returns before its own reset when the new data
    // failed to load; the old metrics would otherwise remain.
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;
    Detach();
    Attach(new FontData);
    mFontData->mShowErrors = showErrors;
    mFontData->Load(app, path);
    // A size chosen with SetPointSize is replaced by the descriptor's default.
    mPointSize = mFontData->mDefaultPointSize;
    GenerateActiveLayers();
    mActiveListValid = true;
}

std::unique_ptr<Font> ImageFont::Duplicate() { return std::make_unique<ImageFont>(*this); }

// ---------------------------------------------------------------------------
// Settings

void ImageFont::SetPointSize(int pointSize)
{
    // Nothing is rebuilt yet: until the next Prepare, the active layers and the metrics still
    // belong to the old size. Several settings can thus change at the cost of one rebuild.
    mPointSize = pointSize;
    mActiveListValid = false;
}

int ImageFont::GetPointSize() { return mPointSize; }

void ImageFont::SetScale(double scale)
{
    mScale = scale;
    mActiveListValid = false;
}

int ImageFont::GetDefaultPointSize() { return mFontData ? mFontData->mDefaultPointSize : 0; }

bool ImageFont::HasTag(const std::string& tag)
{
    // mTags holds upper-case text only, so the argument is converted before the exact comparison.
    // GenerateActiveLayers compares the layers' tags with these entries exactly as well.
    const std::wstring upper = ToUpperWide(StringToWString(tag));
    return std::find(mTags.begin(), mTags.end(), upper) != mTags.end();
}

bool ImageFont::AddTag(const std::string& tag)
{
    // Keeps the list free of duplicates, so one erase in RemoveTag is enough. A tag already
    // present also leaves the active layers valid.
    if (HasTag(tag))
        return false;
    mTags.push_back(ToUpperWide(StringToWString(tag)));
    mActiveListValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    const auto found = std::find(mTags.begin(), mTags.end(), ToUpperWide(StringToWString(tag)));
    if (found == mTags.end())
        return false;
    mTags.erase(found);
    mActiveListValid = false;
    return true;
}

std::wstring ImageFont::GetDefine(const std::string& name)
{
    if (!mFontData)
        return {};
    const DataElement* value = mFontData->LookupDefinition(StringToWString(name));
    return value ? mFontData->ValueToText(value) : std::wstring();
}

int ImageFont::GetMemorySize()
{
    // A rough figure: pixels, character pages and rectangle pages are not counted, and shared font
    // data is counted by each font that holds it.
    int size = static_cast<int>(sizeof(ImageFont));
    if (mFontData)
        size += static_cast<int>(sizeof(FontData) + mFontData->mSourceFile.size() + 1);
    return size + static_cast<int>(mActiveLayerList.size() * sizeof(FontLayer));
}

// ---------------------------------------------------------------------------
// Active layers

void ImageFont::Prepare()
{
    if (mActiveListValid)
        return;
    GenerateActiveLayers();
    // Set also when the data is uninitialised and nothing was built, so the attempt is not
    // repeated on each call.
    mActiveListValid = true;
}

KilnAppBase* ImageFont::StripApp() const { return mFontData && mFontData->mApp ? mFontData->mApp : GetKilnApp(); }

void ImageFont::GenerateActiveLayers()
{
    if (!mFontData || !mFontData->mInitialized)
        return;
    mActiveLayerList.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;

    const auto has = [](const std::vector<std::wstring>& tags, const std::wstring& tag) {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    };
    bool first = true;
    for (const auto& owned : mFontData->mFontLayerList) {
        FontLayer& layer = *owned;
        // Both limits are inclusive: with 10 and 14, size 12 passes and 16 does not. A maximum of
        // -1 means no upper limit, and a minimum of -1 lets size 0 and above through.
        if (mPointSize < layer.mMinPointSize || (layer.mMaxPointSize < mPointSize && layer.mMaxPointSize != -1))
            continue;
        // An empty list of required tags accepts every font; below, one excluded tag among the
        // font's tags is enough to reject the layer.
        if (!std::all_of(layer.mRequiredTags.begin(), layer.mRequiredTags.end(),
                         [&](const std::wstring& tag) { return has(mTags, tag); }))
            continue;
        if (std::any_of(mTags.begin(), mTags.end(), [&](const std::wstring& tag) { return has(layer.mExcludedTags, tag); }))
            continue;

        ActiveFontLayer& active = *mActiveLayerList.emplace_back(std::make_unique<ActiveFontLayer>(&layer));
        // The factor is n / m. Font size 18, scale 1 and a layer made for 12 give 18 / 12 = 1.5. A
        // layer with point size 0 has no size of its own and follows mScale alone. Unscaled layers
        // end with 1 / 1, so the metrics below can use the same formula.
        const bool scaled = mScale != 1.0 || (layer.mPointSize != 0 && layer.mPointSize != mPointSize);
        double n = mScale;
        double m = 1.0;
        if (layer.mPointSize != 0 && scaled) {
            n = mPointSize * mScale;
            m = layer.mPointSize;
        }
        if (scaled) {
            BuildScaledStrip(active, layer, n, m);
        } else {
            // At original size the glyphs are cut straight from the shared layer image, and the
            // rectangles are copied unchanged.
            active.mScaledImage = layer.mImage;
            for (std::size_t page = 0; page < layer.mCharDataPages.size(); ++page) {
                if (!layer.mCharDataPages[page])
                    continue;
                auto& rects = active.mScaledCharImageRects[page];
                rects = std::make_unique<ActiveFontLayer::RectPage>();
                for (std::size_t i = 0; i < 256; ++i) {
                    const CharData& record = (*layer.mCharDataPages[page])[i];
                    (*rects)[i] =
                        IntRect(record.mImageRectX, record.mImageRectY, record.mImageRectWidth, record.mImageRectHeight);
                }
            }
        }

        const auto size = [&](int v) { return TruncToInt(v * n / m); };
        mAscent = std::max(mAscent, size(layer.mAscent));
        // A height of 0 counts as not set and gives way to the default height.
        mHeight = std::max(mHeight, size(layer.mHeight != 0 ? layer.mHeight : layer.mDefaultHeight));
        // The first active layer sets the value outright. Starting from 0, the minimum could never
        // rise to a positive padding, and the maximum below could never fall to a negative line
        // offset.
        mAscentPadding = first ? size(layer.mAscentPadding) : std::min(mAscentPadding, size(layer.mAscentPadding));
        mLineSpacingOffset =
            first ? size(layer.mLineSpacingOffset) : std::max(mLineSpacingOffset, size(layer.mLineSpacingOffset));
        first = false;
    }
}

// Renders the layer's glyphs at n / m of their size side by side into a new
// memory image.
void ImageFont::BuildScaledStrip(ActiveFontLayer& active, FontLayer& layer, double n, double m)
{
    // Kept in 64 bits so that the new right edge can be tested before it is narrowed to int.
    std::int64_t x = 0;
    int height = 0;
    for (std::size_t page = 0; page < layer.mCharDataPages.size(); ++page) {
        if (!layer.mCharDataPages[page])
            continue;
        auto& rects = active.mScaledCharImageRects[page];
        rects = std::make_unique<ActiveFontLayer::RectPage>();
        for (std::size_t i = 0; i < 256; ++i) {
            const CharData& record = (*layer.mCharDataPages[page])[i];
            // Negative sizes become 0, so x never moves back and the unsigned sum below stays
            // meaningful.
            int w = std::max(0, TruncToInt(n * record.mImageRectWidth / m));
            int h = std::max(0, TruncToInt(n * record.mImageRectHeight / m));
            const std::uint64_t right = static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(w);
            // The test uses the height the whole strip would have with this glyph: at height 64
            // the strip may be 262144 pixels wide. A glyph that does not fit gets an empty
            // rectangle and leaves x alone, so a smaller one after it may still find room.
            if (right > static_cast<std::uint64_t>(INT32_MAX) ||
                right * static_cast<std::uint64_t>(std::max(height, h)) > kMaxStripPixels) {
                w = 0;
                h = 0;
            }
            (*rects)[i] = IntRect(static_cast<int>(x), 0, w, h);
            height = std::max(height, h);
            x += w;
        }
    }

    auto strip = std::make_shared<MemoryImage>(StripApp());
    strip->Create(static_cast<int>(x), height);
    // Stored before the early return, so a layer without an image still has a strip to go with its
    // rectangles.
    active.mScaledImage = strip;
    if (!layer.mImage)
        return;
    if (x > 0 && height > 0) {
        ImageGraphics g(strip.get());
        // A second pass is needed because the strip's size is known only after all glyphs have
        // been placed.
        for (std::size_t page = 0; page < layer.mCharDataPages.size(); ++page) {
            if (!layer.mCharDataPages[page])
                continue;
            for (std::size_t i = 0; i < 256; ++i) {
                const CharData& record = (*layer.mCharDataPages[page])[i];
                const IntRect& dest = (*active.mScaledCharImageRects[page])[i];
                // Skips glyphs that were empty, shrank to nothing or did not fit the pixel limit.
                if (dest.width > 0 && dest.height > 0)
                    g.DrawImageToRect(
                        layer.mImage.get(), dest,
                        IntRect(record.mImageRectX, record.mImageRectY, record.mImageRectWidth, record.mImageRectHeight));
            }
        }
    }
    strip->BuildPalette();
}

// ---------------------------------------------------------------------------
// Measuring

int ImageFont::WidthKern(std::uint32_t ch, std::uint32_t previous)
{
    // Needed first, as the loop below reads the active layers and a setting may have changed since
    // they were built.
    Prepare();
    if (!mFontData)
        return 0;
    if (ch < 256)
        ch = mFontData->mCharMap[ch];
    // A previous code of 0 means there is none, so it is not sent through the map.
    if (previous != 0 && previous < 256)
        previous = mFontData->mCharMap[previous];
    int result = 0;
    for (const auto& active : mActiveLayerList) {
        const FontLayer& layer = *active->mBaseFontLayer;
        const CharData& record = RecordOf(layer, ch);
        // The pair's adjustment is stored with the left character and looked up by the right one.
        const int k = previous == 0 ? 0 : KerningOf(RecordOf(layer, previous), ch);
        int advance = 0;
        int kerning = 0;
        // With size 18, scale 1 and a layer made for 12, a width of 8 advances 18 * 8 / 12 = 12.
        // Spacing is added only between two characters, never before the first.
        if (layer.mPointSize != 0) {
            const double f = mPointSize * mScale;
            advance = TruncToInt(f * record.mWidth / layer.mPointSize);
            if (previous != 0)
                kerning = TruncToInt(f * (std::int64_t{k} + layer.mSpacing) / layer.mPointSize);
        } else {
            advance = TruncToInt(record.mWidth * mScale);
            if (previous != 0)
                kerning = TruncToInt((std::int64_t{k} + layer.mSpacing) * mScale);
        }
        // Layers lie on top of each other, so the widest advance counts, not the sum. Starting
        // from 0 also keeps strong negative kerning from giving a negative width.
        result = std::max(result, AddSat(advance, kerning));
    }
    return result;
}

// Adds each character's advance together with the kerning to the one before it: two characters of
// width 8 with kerning -1 and no spacing measure 8 + 7 = 15.
template <class Text>
int ImageFont::WidthOf(const Text& text)
{
    int width = 0;
    std::uint32_t previous = 0;
    for (const auto ch : text) {
        width = AddSat(width, WidthKern(CodeOf(ch), previous));
        // The unmapped code is passed on, because WidthKern applies the character map itself;
        // mapping here would apply it twice.
        previous = CodeOf(ch);
    }
    return width;
}

int ImageFont::CharWidthKern(wchar_t ch, wchar_t previous) { return WidthKern(CodeOf(ch), CodeOf(previous)); }

int ImageFont::CharWidth(wchar_t ch) { return CharWidthKern(ch, 0); }

int ImageFont::StringWidth(const std::wstring& text) { return WidthOf(text); }

int ImageFont::CharWidthKernNarrow(char ch, char previous) { return WidthKern(CodeOf(ch), CodeOf(previous)); }

int ImageFont::CharWidthNarrow(char ch) { return CharWidthKernNarrow(ch, 0); }

int ImageFont::StringWidthNarrow(const std::string& text) { return WidthOf(text); }

// ---------------------------------------------------------------------------
// Drawing

void ImageFont::DrawString(Graphics& g, int x, int y, const std::wstring& text, const Color& color, const IntRect& clip)
{
    DrawStringEx(g, x, y, text, color, clip);
}

void ImageFont::DrawStringNarrow(Graphics& g, int x, int y, const std::string& text, const Color& color, const IntRect& clip)
{
    DrawStringExNarrow(g, x, y, text, color, clip);
}

void ImageFont::DrawStringEx(Graphics& g, int x, int y, const std::wstring& text, const Color& color, const IntRect&,
                             std::vector<IntRect>* rects, int* width)
{
    DrawCodes(g, x, y, text, color, rects, width);
}

void ImageFont::DrawStringExNarrow(Graphics& g, int x, int y, const std::string& text, const Color& color, const IntRect&,
                                   std::vector<IntRect>* rects, int* width)
{
    DrawCodes(g, x, y, text, color, rects, width);
}

// Works in two steps: lay out and queue every glyph, then paint. Painting straight away would let
// a later character's low-order layer cover an earlier character's high-order one.
template <class Text>
void ImageFont::DrawCodes(Graphics& g, int x, int y, const Text& text, const Color& color, std::vector<IntRect>* rects,
                          int* width)
{
    GlyphQueue& queue = TheGlyphQueue();
    // Held until painting is done, since the queue is shared by all fonts. The mutex is not
    // recursive, so nothing called from here may draw with an image font again on the same thread.
    std::lock_guard hold(queue.mLock);
    const std::wstring noColor = NoColorSet(GetDefine("nocolorcharlist"));
    queue.Clear();
    if (rects)
        rects->clear();
    // Comes after the rectangles are emptied, so both outputs are set even when nothing is drawn.
    if (!mFontData || !mFontData->mInitialized) {
        if (width)
            *width = 0;
        return;
    }
    Prepare();
    ImageGraphics* context = ImageGraphics::Of(&g);
    // Without an ImageGraphics the earlier state is not read, and the setting ends up false.
    const bool colorized = context ? context->GetColorizeImages() : false;
    g.SetColorizeImages(true);

    const auto& map = mFontData->mCharMap;
    const auto mapped = [&](std::uint32_t ch) { return ch < 256 ? map[ch] : ch; };
    int pen = x;
    bool full = false;
    for (std::size_t i = 0; i < text.size() && !full; ++i) {
        const std::uint32_t c = mapped(CodeOf(text[i]));
        // The last character has 0 as its successor, which drops both kerning and spacing after
        // it.
        const std::uint32_t n = i + 1 < text.size() ? mapped(CodeOf(text[i + 1])) : 0;
        // All layers of a character start at the same pen, and the one reaching furthest sets the
        // next pen. Starting from pen keeps the text from moving backwards.
        int next = pen;
        for (const auto& active : mActiveLayerList) {
            const FontLayer& layer = *active->mBaseFontLayer;
            const CharData& record = RecordOf(layer, c);
            const int k = KerningOf(record, n);
            // The factor of the layer, with the point-size quotient as a
            // float so that drawing advances as measuring does.
            double f = mScale;
            double d = 1.0;
            if (layer.mPointSize != 0) {
                f = mPointSize * mScale;
                d = layer.mPointSize;
            }
            const auto scaled = [&](std::int64_t v) { return TruncToInt(f * static_cast<double>(v) / d); };
            int dx, dy, advance, kerning;
            if (f / d != 1.0) {
                dx = AddSat(scaled(std::int64_t{record.mOffsetX} + layer.mOffsetX), pen);
                // y is the baseline, so the glyph's top lies above it by the scaled ascent less
                // the offsets. With y = 100, ascent 10, offset 2 and factor 1.5, this gives 100 -
                // 12 = 88; unscaled it would be 92.
                dy = Saturate(std::int64_t{y} - scaled(std::int64_t{layer.mAscent} - record.mOffsetY - layer.mOffsetY));
                advance = scaled(record.mWidth);
                kerning = n != 0 ? scaled(std::int64_t{k} + layer.mSpacing) : 0;
            } else {
                dx = Saturate(std::int64_t{record.mOffsetX} + layer.mOffsetX + pen);
                dy = Saturate(std::int64_t{record.mOffsetY} + layer.mOffsetY + y - layer.mAscent);
                advance = record.mWidth;
                kerning = n != 0 ? Saturate(std::int64_t{k} + layer.mSpacing) : 0;
            }

            Color glyphColor;
            const Color& mult = layer.mColorMult;
            const Color& add = layer.mColorAdd;
            const int alpha = GlyphChannel(mult.mAlpha, color.mAlpha, add.mAlpha);
            // The set is searched with the mapped code. The range test comes first because wchar_t
            // may have 16 bits, and a larger code would be cut down to another character. Alpha
            // still follows the text colour.
            if (c <= 0xFFFF && noColor.find(static_cast<wchar_t>(c)) != std::wstring::npos)
                glyphColor = Color(255, 255, 255, alpha);
            else
                glyphColor =
                    Color(GlyphChannel(mult.mRed, color.mRed, add.mRed), GlyphChannel(mult.mGreen, color.mGreen, add.mGreen),
                          GlyphChannel(mult.mBlue, color.mBlue, add.mBlue), alpha);
            // Order 0 lands in bucket 128. Sums from -128 to 127 have a bucket of their own;
            // anything beyond shares the first or last one.
            const int bucket =
                static_cast<int>(std::clamp<std::int64_t>(std::int64_t{record.mOrder} + layer.mBaseOrder + 128, 0, 255));
            // Ends the text here. A character may then have only some of its layers queued, and
            // pen still moves on by those.
            if (queue.Full()) {
                full = true;
                break;
            }
            Glyph glyph;
            glyph.image = active->mScaledImage.get();
            glyph.x = dx;
            glyph.y = dy;
            glyph.source = active->GetRect(c);
            glyph.drawMode = layer.mDrawMode;
            glyph.color = glyphColor;
            queue.Push(bucket, glyph);
            // Listed in queue order, not painting order. The source size is also the size on
            // screen, because scaled glyphs were already rendered at their final size.
            if (rects)
                rects->emplace_back(dx, dy, glyph.source.width, glyph.source.height);
            next = std::max(next, AddSat(pen, AddSat(advance, kerning)));
        }
        pen = next;
    }
    if (width)
        *width = Saturate(std::int64_t{pen} - x);

    const Color saved = g.GetColor();
    queue.ForEach([&](const Glyph& glyph) {
        // Read and put back around every glyph, so a layer with draw mode -1 is painted in the
        // caller's mode and not in that of the glyph before it.
        const int mode = context ? context->GetDrawMode() : 0;
        if (context && glyph.drawMode != -1)
            context->SetDrawMode(glyph.drawMode);
        g.SetColor(glyph.color);
        // A layer without an image paints nothing, though its glyphs were queued, reported and
        // counted in the width.
        if (glyph.image)
            g.DrawImageSrcRect(glyph.image, glyph.x, glyph.y, glyph.source);
        if (context)
            context->SetDrawMode(mode);
    });
    g.SetColor(saved);
    g.SetColorizeImages(colorized);
}

} // namespace Kiln
