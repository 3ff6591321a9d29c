// System fonts: the size asked of the platform, metrics and widths as
// invariants (the numbers come from the platform's font renderer), the
// image font they draw through and the glyphs it holds.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/app/Graphics.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/font/FontData.h"
#include "framework/graphics/font/FontParts.h"
#include "framework/graphics/font/ImageFont.h"
#include "framework/graphics/font/SysFont.h"
#include "support/GraphicsTestUtil.h"

namespace sys_font_test {

using Kiln::Color;
using Kiln::ImageGraphics;
using Kiln::IntRect;
using Kiln::SysFont;

namespace {

// The face the widgets ask for; here it is whatever the system has instead.
const char kFace[] = "Arial Unicode MS";

// Uses the long constructor, so tests vary just the size and the style. The defaults give a plain
// face of weight 400.
std::unique_ptr<SysFont> Make(int pointSize, bool bold = false, bool italic = false, bool underline = false)
{
    return std::make_unique<SysFont>(nullptr, kFace, pointSize, 0, bold, italic, underline);
}

// The box of pixels whose alpha is not 0; empty when there are none.
IntRect Covered(Kiln::MemoryImage& image)
{
    // The edges start inside out, left and top past the image and right and bottom at -1, so the
    // first covered pixel sets all four. If right is still negative after the loops, no pixel was
    // covered.
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (graphics_test::PixelAt(image, x, y) >> 24) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // Right and bottom are the last covered pixels, hence the + 1: columns 3 to 5 give a width of
    // 5 - 3 + 1 = 3.
    return right < 0 ? IntRect() : IntRect(left, top, right - left + 1, bottom - top + 1);
}

} // namespace

TEST(SysFont, PointSizesBecomePixelHeightsAtNinetySixPixelsAnInch)
{
    // Pixels are points * 96 / 72, rounded to the nearest whole number: 8 gives 10.67 and so 11,
    // 10 gives 13.33 and so 13, 6 gives exactly 8. A negative size keeps its sign, so -8 becomes
    // -11.
    const std::pair<int, int> cases[] = {{8, 11}, {9, 12}, {10, 13}, {12, 16}, {6, 8}, {-8, -11}};
    for (const auto& [points, pixels] : cases) {
        EXPECT_EQ(SysFont(kFace, points, false, false, false).GetDesc().mPixelHeight, pixels) << points;
        EXPECT_EQ(Make(points)->GetDesc().mPixelHeight, pixels) << points;
    }
    // The short form asks for the Cyrillic character set.
    EXPECT_EQ(SysFont(kFace, 8, true, false, false).GetDesc().mCharSet, 204);
    EXPECT_EQ(SysFont(kFace, 8, true, false, false).GetDesc().mWeight, 700);
    EXPECT_EQ(Make(8)->GetDesc().mWeight, 400);
}

TEST(SysFont, MetricsHoldTheFontInvariants)
{
    // Starting from 0 and going through the sizes in rising order, the last check of the loop
    // demands that each larger size gives a strictly taller line.
    int previousHeight = 0;
    for (const int points : {8, 10, 14, 24}) {
        auto font = Make(points);
        // Stops the test here when no face was found, because the metrics below would then
        // describe nothing.
        ASSERT_TRUE(font->HasFace()) << "no system font face at all";
        EXPECT_GT(font->GetAscent(), 0);
        EXPECT_GT(font->GetHeight(), font->GetAscent());
        EXPECT_GE(font->GetHeight(), font->GetDesc().mPixelHeight);
        // The line is exactly ascent plus descent, and the line spacing adds no gap to it.
        EXPECT_EQ(font->GetAscent() + font->GetDescent(), font->GetHeight());
        EXPECT_EQ(font->GetLineSpacing(), font->GetHeight());
        EXPECT_EQ(font->GetAscentPadding(), 0);
        EXPECT_EQ(font->GetLineSpacingOffset(), 0);
        EXPECT_GT(font->GetHeight(), previousHeight);
        previousHeight = font->GetHeight();
    }
}

TEST(SysFont, StringsMeasureAsTheSumOfTheirCharactersAndTheWidestLine)
{
    auto font = Make(12);
    EXPECT_EQ(font->StringWidth(L""), 0);
    const std::wstring text = L"AVW ijk";
    int sum = 0;
    for (const wchar_t ch : text) {
        EXPECT_GT(font->CharWidth(ch), 0) << char(ch);
        // The neighbouring character does not change the width, so there is no kerning, and the
        // plain sum must equal the string's width to the pixel.
        EXPECT_EQ(font->CharWidthKern(ch, L'A'), font->CharWidth(ch));
        sum += font->CharWidth(ch);
    }
    EXPECT_EQ(font->StringWidth(text), sum);
    EXPECT_GT(font->CharWidth(L'W'), font->CharWidth(L'i'));
    // A string of several lines is as wide as its widest one, here the second.
    EXPECT_EQ(font->StringWidth(L"ab\ncdef"), font->StringWidth(L"cdef"));
    // The line end marks add no width of their own: "abcd" stays the widest part, and the carriage
    // return after it is not measured.
    EXPECT_EQ(font->StringWidth(L"abcd\r\nx\ry"), font->StringWidth(L"abcd"));
    EXPECT_GE(Make(12, true)->StringWidth(text), font->StringWidth(text));
}

TEST(SysFont, DrawingBuildsItsImageFontOnceAndACopyBuildsItsOwn)
{
    auto font = Make(10);
    // The image font is built by the first DrawString, not by the constructor, so it is null until
    // something is drawn.
    EXPECT_EQ(font->GetImageFont(), nullptr);
    auto target = graphics_test::MakeFilled(64, 32, 0);
    ImageGraphics g(target.get());
    font->DrawString(g, 2, 20, L"Hi", Color(255, 255, 255, 255), IntRect());
    Kiln::ImageFont* built = font->GetImageFont();
    ASSERT_NE(built, nullptr);
    // The same address after a second draw shows that the image font was reused and not rebuilt.
    font->DrawString(g, 2, 20, L"Hi", Color(255, 255, 255, 255), IntRect());
    EXPECT_EQ(font->GetImageFont(), built);

    // A copy takes over the description and the metrics but not the image font. It has to draw
    // once to get its own, and as the first font is still alive the two addresses must differ.
    auto copy = font->Duplicate();
    auto* sys = dynamic_cast<SysFont*>(copy.get());
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->GetImageFont(), nullptr);
    EXPECT_EQ(sys->GetDesc().mFaceName, kFace);
    EXPECT_EQ(sys->GetDesc().mPixelHeight, font->GetDesc().mPixelHeight);
    EXPECT_EQ(sys->GetAscent(), font->GetAscent());
    EXPECT_EQ(sys->GetHeight(), font->GetHeight());
    EXPECT_EQ(sys->StringWidth(L"Hi"), font->StringWidth(L"Hi"));
    sys->DrawString(g, 2, 20, L"Hi", Color(255, 255, 255, 255), IntRect());
    EXPECT_NE(sys->GetImageFont(), nullptr);
    EXPECT_NE(sys->GetImageFont(), built);
}

TEST(SysFont, TheImageFontHoldsOneCellPerCodeInTwoRanges)
{
    auto font = Make(11);
    // The layout is counted in two units: a is the width of 'W' and b the height of a line. A cell
    // is 2a by 2b, twice the line's size each way, which leaves room for strokes that reach
    // outside the character's own width.
    const int a = font->CharWidth(L'W');
    const int b = font->GetHeight();
    const int cell = 2 * a;
    auto image = font->CreateImageFont();
    ASSERT_TRUE(image->AreActiveLayersValid());
    Kiln::FontData* data = image->GetFontData();
    ASSERT_EQ(data->mFontLayerList.size(), 1u);
    const Kiln::FontLayer& layer = *data->mFontLayerList[0];
    ASSERT_NE(layer.mImage, nullptr);
    // Codes 31 to 255 fill 225 cells, or 450a, and 0x400 to 0x4FF fill 256 cells, or 512a.
    // Together they end at 962a, inside the strip's 1028a.
    EXPECT_EQ(layer.mImage->GetWidth(), 1028 * a);
    EXPECT_EQ(layer.mImage->GetHeight(), 2 * b);
    EXPECT_EQ(layer.mAscent, font->GetAscent());
    EXPECT_EQ(image->GetAscent(), font->GetAscent());
    EXPECT_EQ(image->GetHeight(), font->GetHeight());

    // A page is the high byte of a code, so the two ranges need pages 0 and 4. The others must
    // stay unallocated.
    for (int page = 0; page < 256; ++page)
        EXPECT_EQ(layer.mCharDataPages[page] != nullptr, page == 0 || page == 4) << page;
    const auto check = [&](int code, int x) {
        const Kiln::CharData* record = layer.GetCharData(static_cast<std::uint16_t>(code));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mImageRectX, x) << code;
        EXPECT_EQ(record->mImageRectY, 0) << code;
        EXPECT_EQ(record->mImageRectWidth, cell) << code;
        EXPECT_EQ(record->mImageRectHeight, 2 * b) << code;
        // The cell is larger than the character, so it is drawn shifted left by a quarter of its
        // width and up by half a line. The advance in mWidth stays the system font's and not the
        // cell's.
        EXPECT_EQ(record->mOffsetX, -(cell / 4)) << code;
        EXPECT_EQ(record->mOffsetY, -(b / 2)) << code;
        EXPECT_EQ(record->mWidth, font->CharWidth(static_cast<wchar_t>(code))) << code;
    };
    // Code 31 has the first cell, so 'A', code 65, starts 34 cells in, at 68a. Code 255 starts at
    // 448a, and the second range follows directly at 450a.
    check(31, 0);
    check('A', cell * ('A' - 31));
    check(255, cell * (255 - 31));
    check(0x400, 450 * a);
    check(0x44F, 450 * a + cell * 0x4F);
    check(0x4FF, 450 * a + cell * 0xFF);
    // Code 30 shares page 0 with the first range, so it has a record, but it lies before the first
    // cell and its rectangle is empty.
    EXPECT_EQ(layer.GetCharData(30)->mImageRectWidth, 0);

    // Measuring through the image font agrees with the system font; a code
    // of another page falls back to its low byte in page 0.
    EXPECT_EQ(image->StringWidth(L"Wq\u0416"), font->StringWidth(L"Wq\u0416"));
    // 0x0541 has the low byte 0x41, which is 'A'.
    EXPECT_EQ(image->CharWidth(0x0541), font->CharWidth(L'A'));
}

TEST(SysFont, GlyphsAreWhiteCoverageSittingOnTheBaseline)
{
    auto font = Make(16);
    auto image = font->CreateImageFont();
    // The strip belongs to the image font's layer, so image has to outlive the loops below.
    auto* strip = dynamic_cast<Kiln::MemoryImage*>(image->GetFontData()->mFontLayerList[0]->mImage.get());
    ASSERT_NE(strip, nullptr);
    bool covered = false;
    for (int y = 0; y < strip->GetHeight(); ++y)
        for (int x = 0; x < strip->GetWidth(); ++x) {
            const std::uint32_t pixel = graphics_test::PixelAt(*strip, x, y);
            // The colour is white even where nothing is covered; the shape of a glyph is in the
            // alpha alone.
            ASSERT_EQ(pixel & 0xFFFFFFu, 0xFFFFFFu);
            covered = covered || (pixel >> 24) != 0;
        }
    EXPECT_TRUE(covered);

    // A capital drawn at x with its baseline at y covers pixels from x on,
    // above y and below the top of the line.
    const int x = 10, y = 40;
    auto target = graphics_test::MakeFilled(80, 60, 0);
    ImageGraphics g(target.get());
    font->DrawString(g, x, y, L"H", Color(255, 255, 255, 255), IntRect());
    const IntRect box = Covered(*target);
    ASSERT_GT(box.width, 0);
    EXPECT_GE(box.x, x);
    // The box may pass the character's width by one pixel.
    EXPECT_LE(box.x + box.width, x + font->CharWidth(L'H') + 1);
    EXPECT_GE(box.y, y - font->GetAscent());
    // The box's lower edge is one past its last row, so y + 1 lets the glyph cover row y but
    // nothing under it.
    EXPECT_LE(box.y + box.height, y + 1);

    // A space covers nothing.
    auto blank = graphics_test::MakeFilled(80, 60, 0);
    ImageGraphics bg(blank.get());
    font->DrawString(bg, x, y, L"  ", Color(255, 255, 255, 255), IntRect());
    EXPECT_EQ(Covered(*blank), IntRect());
}

TEST(SysFont, AnUnderlinedFontDrawsBelowTheBaseline)
{
    const int y = 30;
    // Draws on a new image each time, so the two boxes do not mix. An 'o' has no descender, so
    // what reaches lower in the second box comes from the underline.
    const auto draw = [&](bool underline) {
        auto font = Make(16, false, false, underline);
        auto target = graphics_test::MakeFilled(60, 50, 0);
        ImageGraphics g(target.get());
        font->DrawString(g, 5, y, L"o", Color(255, 255, 255, 255), IntRect());
        return Covered(*target);
    };
    const IntRect plain = draw(false);
    const IntRect underlined = draw(true);
    // The plain letter must end at row y or above it, the underlined one at row y or below.
    EXPECT_LE(plain.y + plain.height, y + 1);
    EXPECT_GT(underlined.y + underlined.height, y);
}

TEST(SysFont, TheInstalledMakersGiveSystemFonts)
{
    Kiln::InstallFontParts();
    auto made = Kiln::MakeSysFont(kFace, 9, 1, false, false, false);
    auto* sys = dynamic_cast<SysFont*>(made.get());
    ASSERT_NE(sys, nullptr);
    // The maker passes its third argument on as the character set, and 9 points become 12 pixels.
    EXPECT_EQ(sys->GetDesc().mCharSet, 1);
    EXPECT_EQ(sys->GetDesc().mPixelHeight, 12);

    auto parts = Kiln::GetFontResourceParts();
    ASSERT_NE(parts, nullptr);
    // This call takes no character set and gives 204, as the short constructor does.
    auto manifest = parts->CreateSysFont(kFace, 9, true, false, false);
    sys = dynamic_cast<SysFont*>(manifest.get());
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->GetDesc().mCharSet, 204);
    EXPECT_EQ(sys->GetDesc().mWeight, 700);
    // A system font draws through an image font but is not one itself, so the conversion gives
    // null.
    EXPECT_EQ(parts->AsImageFont(*manifest), nullptr);
    // There is no fixture to tear down, so the test itself clears the global hooks that
    // InstallFontParts has set.
    Kiln::GetGraphicsParts().makeSysFont = nullptr;
    Kiln::SetFontResourceParts(nullptr);
}

} // namespace sys_font_test
