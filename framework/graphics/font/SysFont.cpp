/*
 * Measures text straight from a platform font face and draws it through a glyph strip rendered
 * from that face. The constructors fill mDesc and then call Open, which sets the face, ascent and
 * height. StringWidth needs only the face, while the first DrawString calls CreateImageFont and
 * keeps the result for later calls. A font without a face stays usable: it measures 0 and draws
 * through an image font that has no glyphs.
 */
#include "framework/graphics/font/SysFont.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/FontData.h"
#include "framework/graphics/font/ImageFont.h"
#include "platform/font/font.h"
#include "talvo/Log.h"

namespace Kiln {

namespace {

// Glyph strips larger than this are not rendered.
constexpr std::int64_t kMaxSysFontStripPixels = std::int64_t{1} << 26;

// a x b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    // The product is taken in 64 bits so that it cannot overflow. Division cuts toward zero, so
    // half the divisor is first added away from zero; c must be positive.
    const std::int64_t product = std::int64_t{a} * b;
    const std::int64_t half = c / 2;
    return static_cast<int>((product < 0 ? product - half : product + half) / c);
}

// Logs a problem once per distinct text.
void LogOnce(const std::string& text)
{
    static std::mutex lock;
    static std::set<std::string> logged;
    // Held through the write as well, so messages from several threads do not mix here.
    std::lock_guard hold(lock);
    if (logged.insert(text).second)
        talvo::log_error.write(text.c_str()) << '\n';
}

struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

// The codes rendered, in cell order.
constexpr CodeRange kRanges[] = {{31, 255}, {0x400, 0x4FF}};

} // namespace

SysFont::SysFont(const std::string& faceName, int pointSize, bool bold, bool italics, bool underline) : mApp(GetKilnApp())
{
    mDesc.mFaceName = faceName;
    // With 72 points to the inch, 12 points give 12 x 96 / 72 = 16 pixels, and 10 points give
    // 13.33, rounded to 13.
    mDesc.mPixelHeight = MulDiv(pointSize, kPixelsPerInch, 72);
    mDesc.mWeight = bold ? 700 : 400;
    mDesc.mItalic = italics;
    mDesc.mUnderline = underline;
    mDesc.mCharSet = 204;
    Open();
}

SysFont::SysFont(KilnAppBase* app, const std::string& faceName, int pointSize, int charSet, bool bold, bool italics,
                 bool underline)
    : mApp(app)
{
    mDesc.mFaceName = faceName;
    mDesc.mPixelHeight = MulDiv(pointSize, kPixelsPerInch, 72);
    mDesc.mWeight = bold ? 700 : 400;
    mDesc.mItalic = italics;
    mDesc.mUnderline = underline;
    mDesc.mCharSet = charSet;
    Open();
}

SysFont::SysFont(KilnAppBase* app, const SysFontDesc& desc) : mDesc(desc), mApp(app) { Open(); }

SysFont::~SysFont() = default;

void SysFont::Open()
{
    // The sign of the height is dropped for the face but kept in mDesc, so -16 and 16 open the
    // same size.
    mFace = platform::font::face::open(mDesc.mFaceName, std::abs(mDesc.mPixelHeight), mDesc.mWeight >= 700, mDesc.mItalic,
                                       mDesc.mUnderline);
    if (!mFace) {
        // A font of height zero goes without a face silently; other sizes log the missing name.
        if (mDesc.mPixelHeight != 0)
            LogOnce("No system font face for \"" + mDesc.mFaceName + "\"");
        return;
    }
    mAscent = mFace->ascent();
    mHeight = mFace->height();
}

int SysFont::StringWidth(const std::wstring& text)
{
    if (text.empty() || !mFace)
        return 0;
    std::int64_t widest = 0;
    std::int64_t line = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        if (ch == L'\r' || ch == L'\n') {
            widest = std::max(widest, line);
            line = 0;
            if (ch == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            continue;
        }
        line += mFace->advance(static_cast<char32_t>(ch));
    }
    // The last line has no break after it, so it is compared here.
    widest = std::max(widest, line);
    return static_cast<int>(std::min<std::int64_t>(widest, INT32_MAX));
}

void SysFont::DrawString(Graphics& g, int x, int y, const std::wstring& text, const Color& color, const IntRect& clip)
{
    if (!mImageFont)
        mImageFont = CreateImageFont();
    mImageFont->DrawString(g, x, y, text, color, clip);
}

std::unique_ptr<Font> SysFont::Duplicate()
{
    // The constructor opens a second face, as mFace has a single owner. The metrics are then
    // copied over those Open has just read, so the copy carries this font's present values.
    std::unique_ptr<SysFont> copy(new SysFont(mApp, mDesc));
    copy->mAscent = mAscent;
    copy->mHeight = mHeight;
    return copy;
}

std::unique_ptr<ImageFont> SysFont::CreateImageFont()
{
    const int a = CharWidth(L'W');
    const int b = GetHeight();
    const int cell = 2 * a;
    // A glyph starts a quarter cell in and half a line down, which leaves room for parts that
    // reach outside its advance box. With a = 12 and b = 20 the cell is 24 wide and 40 high, and
    // the glyph starts at (6, 10).
    const int x0 = cell / 4;
    const int y0 = b / 2;
    // The ranges hold 225 + 256 = 481 codes, which take 962 x a pixels at 2 x a each, so the strip
    // of 1028 x a has room for them all.
    const std::int64_t imageWidth = std::int64_t{1028} * a;
    const std::int64_t imageHeight = std::int64_t{2} * b;

    auto image = std::make_shared<MemoryImage>(mApp);
    // The limit is checked in 64 bits before the casts to int below; a product within it also
    // keeps both sides within int.
    const bool fits = mFace && a > 0 && b > 0 && imageWidth * imageHeight <= kMaxSysFontStripPixels;
    if (mFace && !fits)
        LogOnce("The system font \"" + mDesc.mFaceName + "\" is too large to draw");
    if (fits) {
        const int width = static_cast<int>(imageWidth);
        const int height = static_cast<int>(imageHeight);
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * height);
        int x = x0;
        for (const CodeRange& range : kRanges)
            for (std::uint32_t code = range.first; code <= range.last; ++code, x += cell)
                mFace->draw(static_cast<char32_t>(code), x, y0, coverage.data(), width, height, width);
        image->Create(width, height);
        std::uint32_t* bits = image->GetBits();
        // The colour is plain white and only alpha varies: a coverage of 128 gives 0x80FFFFFF.
        for (std::size_t i = 0; i < coverage.size(); ++i)
            bits[i] = (std::uint32_t{coverage[i]} << 24) | 0xFFFFFFu;
        image->MarkBitsChanged();
    }

    auto font = std::make_unique<ImageFont>(image);
    FontLayer& layer = *font->GetFontData()->mFontLayerList.front();
    layer.mAscent = mAscent;
    layer.mHeight = mHeight;
    if (fits) {
        int x = 0;
        // Must walk the codes in the same order and with the same step as the drawing loop above,
        // or records would point at the wrong glyphs.
        for (const CodeRange& range : kRanges) {
            for (std::uint32_t code = range.first; code <= range.last; ++code, x += cell) {
                CharData& record = layer.SetCharData(static_cast<std::uint16_t>(code));
                record.mImageRectX = x;
                record.mImageRectY = 0;
                record.mImageRectWidth = cell;
                record.mImageRectHeight = static_cast<int>(imageHeight);
                record.mWidth = CharWidth(static_cast<wchar_t>(code));
                // The offsets undo the margins x0 and y0, so the glyph and not its cell lands on
                // the drawing position: -6 and -10 in the example above.
                record.mOffsetX = -(cell / 4);
                record.mOffsetY = -(b / 2);
            }
        }
    }
    font->Prepare();
    return font;
}

} // namespace Kiln
