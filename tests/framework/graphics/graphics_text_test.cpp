/*
 * Checks how a graphics context splits text into runs and lines, and where and in which colour
 * each one reaches the font. A recording font stores each run with its position, colour and clip,
 * so tests read font->drawn after a call and compare the returned width or height.
 * DrawMarkedString handles one line and leaves the context in the last colour a mark set, while
 * DrawWrappedString breaks text into lines and puts the colour back. Tests that draw more than
 * once clear the recorded runs in between. The last tests cover text whose carets must be shown
 * and not obeyed.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "support/framework/graphics/graphics_recording.h"

namespace graphics_text_test {

using graphics_recording::RecordingFont;
using graphics_recording::RecordingImage;
using Kiln::Color;
using Kiln::ImageGraphics;
using Kiln::IntRect;

namespace {

// A 100 x 100 recording destination and a font of ascent 10, descent 3 and
// line spacing 15 whose characters are 10 pixels wide.
class GraphicsTextTest : public ::testing::Test {
protected:
    GraphicsTextTest() { g.SetFont(font); }

    // Returns only the texts, in drawing order. A new entry starts where a mark changes the colour
    // or a line breaks, so the list shows both kinds of split.
    std::vector<std::wstring> Drawn() const
    {
        std::vector<std::wstring> texts;
        for (const auto& d : font->drawn)
            texts.push_back(d.text);
        return texts;
    }

    RecordingImage dest{100, 100};
    // The 13 is ascent plus descent, the height of a single line, and the 2 is added to it to give
    // the line spacing of 15.
    std::shared_ptr<RecordingFont> font = std::make_shared<RecordingFont>(10, 13, 2, 10);
    ImageGraphics g{&dest};
};

using Texts = std::vector<std::wstring>;

} // namespace

TEST_F(GraphicsTextTest, DrawStringHandsTheTextToTheFontAsIs)
{
    g.SetColor(Color(1, 2, 3, 4));
    g.ClipRect(5, 5, 20, 20);
    g.TranslateF(3.0f, 0.0f);
    // Plain drawing does not read marks, so the carets reach the font. The position stays 7 in
    // spite of the translation by 3, which the context does not add in.
    g.DrawString(L"a^FF0000^b", 7, 8);
    ASSERT_EQ(font->drawn.size(), 1u);
    EXPECT_EQ(font->drawn[0].x, 7);
    EXPECT_EQ(font->drawn[0].y, 8);
    EXPECT_EQ(font->drawn[0].text, L"a^FF0000^b");
    EXPECT_EQ(font->drawn[0].color, Color(1, 2, 3, 4));
    EXPECT_EQ(font->drawn[0].clip, IntRect(5, 5, 20, 20));
}

// ---------------------------------------------------------------------------
// Colour marks

TEST_F(GraphicsTextTest, ColourMarksSwitchTheColourOfTheRunsThatFollow)
{
    g.SetColor(Color(0, 0, 255, 128));
    // Only the four visible characters count, 4 * 10 = 40. The mark has no width, so the second
    // run starts at 5 + 20 = 25.
    EXPECT_EQ(g.DrawMarkedString(L"ab^FF0000^cd", 5, 7, 0, -1), 40);
    ASSERT_EQ(Drawn(), (Texts{L"ab", L"cd"}));
    EXPECT_EQ(font->drawn[0].x, 5);
    EXPECT_EQ(font->drawn[0].color, Color(0, 0, 255, 128));
    EXPECT_EQ(font->drawn[1].x, 25);
    EXPECT_EQ(font->drawn[1].y, 7);
    // A mark sets red, green and blue and keeps the alpha of 128.
    EXPECT_EQ(font->drawn[1].color, Color(255, 0, 0, 128));
    EXPECT_EQ(g.GetColor(), Color(255, 0, 0, 128)); // the caller restores it
}

TEST_F(GraphicsTextTest, MarkEdgeCases)
{
    struct Case {
        const wchar_t* text;
        Texts drawn;
        int width;
    };
    const Case cases[] = {
        {L"a^^b", {L"a^b"}, 30},    {L"abc^12345", {L"abc"}, 30}, // a mark needs eight characters
        {L"abc^", {L"abc"}, 30},    {L"^^^^", {L"^^"}, 20},
        {L"^zzFF00zd", {L"d"}, 10}, // other characters count as 0; any closing character
    };
    for (const Case& c : cases) {
        // The cases share one font and one context, so runs and colour are reset each time.
        font->drawn.clear();
        g.SetColor(Color(1, 2, 3));
        EXPECT_EQ(g.DrawMarkedString(c.text, 0, 0, 0, -1), c.width) << c.text;
        EXPECT_EQ(Drawn(), c.drawn) << c.text;
    }
    EXPECT_EQ(g.GetColor(), Color(0, 255, 0)); // from ^zzFF00z
}

TEST_F(GraphicsTextTest, OldColourMarkReturnsToTheStartingColour)
{
    g.SetColor(Color(10, 20, 30));
    // Only the exact word oldclr restores the colour. The other mark starting with o is read as
    // six digits that all count as 0, which gives black.
    g.DrawMarkedString(L"a^00FF00^b^oldclr^c^oxxxxx^d", 0, 0, 0, -1);
    ASSERT_EQ(Drawn(), (Texts{L"a", L"b", L"c", L"d"}));
    EXPECT_EQ(font->drawn[1].color, Color(0, 255, 0));
    EXPECT_EQ(font->drawn[2].color, Color(10, 20, 30));
    EXPECT_EQ(font->drawn[3].color, Color(0, 0, 0));

    font->drawn.clear();
    // The last argument replaces the current colour as the one that oldclr returns to, with red in
    // the higher bits and blue in the lowest.
    g.DrawMarkedString(L"^oldclr^x", 0, 0, 0, -1, true, 0, -1, 0x00ABCDEF);
    EXPECT_EQ(font->drawn[0].color, Color(0xAB, 0xCD, 0xEF));
}

TEST_F(GraphicsTextTest, JustificationMeasuresFirst)
{
    // An odd width makes the rounding visible: centred is (100 - 31) / 2 = 34, and right-aligned
    // is 100 - 31 = 69.
    font->widths[L'w'] = 31;
    g.DrawMarkedString(L"w", 0, 0, 100, 0);
    g.DrawMarkedString(L"w", 0, 0, 100, 1);
    g.DrawMarkedString(L"w", 0, 0, 100, 2);
    g.DrawMarkedString(L"w", 0, 0, 20, 0); // (20 - 31) / 2 rounds toward zero
    ASSERT_EQ(font->drawn.size(), 4u);
    EXPECT_EQ(font->drawn[0].x, 34);
    EXPECT_EQ(font->drawn[1].x, 69);
    EXPECT_EQ(font->drawn[2].x, 0);
    EXPECT_EQ(font->drawn[3].x, -5);
}

TEST_F(GraphicsTextTest, OffsetAndLengthSelectThePartAndMeasuringDrawsNothing)
{
    EXPECT_EQ(g.DrawMarkedString(L"hello", 0, 0, 0, -1, true, 1, 3), 30);
    // A length past the end is cut to what is left, here two characters.
    EXPECT_EQ(g.DrawMarkedString(L"hello", 0, 0, 0, -1, true, 3, 10), 20);
    EXPECT_EQ(g.DrawMarkedString(L"hello", 0, 0, 0, -1, true, 2, -1), 30);
    // An offset beyond the text gives width 0 and no run, so the list below has three entries for
    // four calls.
    EXPECT_EQ(g.DrawMarkedString(L"hello", 0, 0, 0, -1, true, 9, -1), 0);
    EXPECT_EQ(Drawn(), (Texts{L"ell", L"lo", L"llo"}));

    font->drawn.clear();
    g.SetColor(Color(1, 1, 1));
    EXPECT_EQ(g.DrawMarkedString(L"ab^FF0000^cd", 0, 0, 0, -1, false), 40);
    EXPECT_TRUE(font->drawn.empty());
    // Measuring skips the mark's colour change as well, whereas drawing the same text would leave
    // red behind.
    EXPECT_EQ(g.GetColor(), Color(1, 1, 1));
}

TEST(GraphicsText, WithoutAFontNothingIsDrawnOrMeasured)
{
    RecordingImage dest(10, 10);
    ImageGraphics g(&dest);
    g.DrawString(L"abc", 0, 0);
    EXPECT_EQ(g.DrawMarkedString(L"abc", 0, 0, 100, 0), 0);
    // Starts at -1 to prove that the result is written even when there is no font.
    int widest = -1;
    EXPECT_EQ(g.DrawWrappedString(IntRect(0, 0, 10, 10), L"abc def", -1, -1, &widest), 0);
    EXPECT_EQ(widest, 0);
    EXPECT_EQ(g.MeasureWrappedHeight(10, L"abc def"), 0);
    EXPECT_TRUE(dest.calls.empty());
}

// ---------------------------------------------------------------------------
// Word wrapping

TEST_F(GraphicsTextTest, WrappedHeightCountsAscentLinesAndDescent)
{
    int widest = 0;
    // The first line needs ascent 10 and descent 3, and each further line adds the spacing of 15,
    // so two lines make 28.
    EXPECT_EQ(g.DrawWrappedString(IntRect(0, 0, 30, 100), L"aa bb", -1, -1, &widest), 10 + 2 * 15 - 15 + 3);
    EXPECT_EQ(Drawn(), (Texts{L"aa", L"bb"}));
    // The y given to the font is the baseline: the top of the rectangle plus the ascent.
    EXPECT_EQ(font->drawn[0].y, 10);
    EXPECT_EQ(font->drawn[1].y, 25);
    EXPECT_EQ(widest, 40); // the overflowing character counts
    font->drawn.clear();
    EXPECT_EQ(g.DrawWrappedString(IntRect(0, 0, 30, 100), L"aa"), 13);
    // The third argument replaces the line spacing of the font, so the second line adds 20 and the
    // height becomes 33.
    EXPECT_EQ(g.DrawWrappedString(IntRect(0, 0, 30, 100), L"aa bb", 20), 10 + 20 - 20 + 3 + 20);
}

TEST_F(GraphicsTextTest, WrappingAppliesJustificationAndTheRectanglePosition)
{
    g.DrawWrappedString(IntRect(5, 7, 50, 100), L"aaa bbb", -1, 0);
    ASSERT_EQ(Drawn(), (Texts{L"aaa", L"bbb"}));
    // Centred inside the rectangle: 5 + (50 - 30) / 2 = 15. The first baseline is 7 + 10 = 17.
    EXPECT_EQ(font->drawn[0].x, 15);
    EXPECT_EQ(font->drawn[0].y, 17);
    EXPECT_EQ(font->drawn[1].x, 15);
    EXPECT_EQ(font->drawn[1].y, 32);
}

TEST_F(GraphicsTextTest, AWordWiderThanTheRectangleBreaksInsideAtLeastOneCharacterPerLine)
{
    g.DrawWrappedString(IntRect(0, 0, 25, 100), L"abcdef");
    EXPECT_EQ(Drawn(), (Texts{L"ab", L"cd", L"ef"}));
    font->drawn.clear();
    // Not even one character fits in 5 pixels. Each line must still take one, or the wrapping
    // would never get to the end of the text.
    EXPECT_EQ(g.DrawWrappedString(IntRect(0, 0, 5, 100), L"abc"), 10 + 3 * 15 - 15 + 3);
    EXPECT_EQ(Drawn(), (Texts{L"a", L"b", L"c"}));
}

TEST_F(GraphicsTextTest, LineFeedsBreakWithoutSkippingTheSpacesAfterThem)
{
    g.DrawWrappedString(IntRect(0, 0, 100, 100), L"ab\n  cd");
    EXPECT_EQ(Drawn(), (Texts{L"ab", L"  cd"}));

    font->drawn.clear();
    // A break made by wrapping does skip the spaces that follow it, unlike a line feed. One space
    // still fits in the 30 pixels and stays on the first line.
    g.DrawWrappedString(IntRect(0, 0, 30, 100), L"aa   bb");
    EXPECT_EQ(Drawn(), (Texts{L"aa ", L"bb"}));

    int last = 7;
    // The final line feed opens an empty second line. It counts in the height of 28, and its width
    // of 0 is what last reports.
    EXPECT_EQ(g.DrawWrappedString(IntRect(0, 0, 100, 100), L"ab\n", -1, -1, nullptr, -1, &last), 28);
    EXPECT_EQ(last, 0);
}

TEST_F(GraphicsTextTest, LineFeedsBreakAlsoInTheWidestRectangle)
{
    // rect.width + 1 cannot exceed the largest width: the line feed must
    // still break, and measuring must agree.
    const int widest = std::numeric_limits<int>::max();
    EXPECT_EQ(g.DrawWrappedString(IntRect(0, 0, widest, 100), L"ab\ncd"), 10 + 2 * 15 - 15 + 3);
    EXPECT_EQ(Drawn(), (Texts{L"ab", L"cd"}));
    EXPECT_EQ(g.MeasureWrappedHeight(widest, L"ab\ncd"), 28);
    EXPECT_EQ(g.MeasureWrappedHeight(widest, L"ab\n"), 28);
}

TEST_F(GraphicsTextTest, LastWidthContinuesALineAndReportsTheLastOne)
{
    // Goes in as the width already used on the first line and comes out as the width of the last
    // line.
    int last = 15;
    g.DrawWrappedString(IntRect(0, 0, 30, 100), L"aa bb", -1, -1, nullptr, -1, &last);
    // From 15 the first character ends at 25 and the second would end at 35, beyond 30. With no
    // space to break at, the word itself is split.
    ASSERT_EQ(Drawn(), (Texts{L"a", L"a", L"bb"}));
    EXPECT_EQ(font->drawn[0].x, 15); // indented by the line it continues
    EXPECT_EQ(font->drawn[1].x, 0);
    EXPECT_EQ(last, 20);
}

TEST_F(GraphicsTextTest, LengthLimitsTheDrawnTextButNotTheHeight)
{
    const int full = g.DrawWrappedString(IntRect(0, 0, 30, 100), L"aa bb cc");
    font->drawn.clear();
    // Four characters cover "aa b", so drawing stops inside the second line, while the height
    // still counts all three. Text can thus be revealed bit by bit without its box changing size.
    EXPECT_EQ(g.DrawWrappedString(IntRect(0, 0, 30, 100), L"aa bb cc", -1, -1, nullptr, 4), full);
    EXPECT_EQ(Drawn(), (Texts{L"aa", L"b"}));
}

TEST_F(GraphicsTextTest, LinesOutsideTheClipAreSkippedButCounted)
{
    g.ClipRect(0, 50, 100, 50);
    // The baselines are 10, 25, 40 and 55. The third line ends at 43, above the clip, and only the
    // fourth, from 45 to 58, reaches into it.
    EXPECT_EQ(g.DrawWrappedString(IntRect(0, 0, 30, 100), L"aa bb cc dd"), 55 + 15 - 15 + 3);
    EXPECT_EQ(Drawn(), (Texts{L"dd"}));
}

TEST_F(GraphicsTextTest, MarksCarryAcrossLinesAndTheColourIsRestored)
{
    g.SetColor(Color(255, 255, 255, 255));
    // The second mark stands on another line than the first, so both the current and the starting
    // colour must last over the line break.
    g.DrawWrappedString(IntRect(0, 0, 30, 100), L"^FF0000^aa ^oldclr^bb");
    ASSERT_EQ(Drawn(), (Texts{L"aa", L"bb"}));
    EXPECT_EQ(font->drawn[0].color, Color(255, 0, 0, 255));
    // Packed into 32 bits, opaque white has the same bits as -1, so it must not be confused with a
    // default of that value.
    EXPECT_EQ(font->drawn[1].color, Color(255, 255, 255, 255)); // opaque white is not "current"
    EXPECT_EQ(g.GetColor(), Color(255, 255, 255, 255));

    font->drawn.clear();
    g.SetColor(Color(1, 2, 3, 4));
    g.DrawWrappedString(IntRect(0, 0, 100, 100), L"a^00FF00^b");
    EXPECT_EQ(font->drawn[1].color, Color(0, 255, 0, 4));
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
}

TEST_F(GraphicsTextTest, MeasuringMatchesDrawingAndDrawsNothing)
{
    const std::wstring text = L"one two three four ^FF0000^five";
    int measuredWidest = 0;
    const int measured = g.MeasureWrappedHeight(60, text, -1, &measuredWidest);
    EXPECT_TRUE(font->drawn.empty());
    EXPECT_TRUE(dest.calls.empty());

    int drawnWidest = 0;
    EXPECT_EQ(g.DrawWrappedString(IntRect(0, 0, 60, 100), text, -1, -1, &drawnWidest), measured);
    EXPECT_EQ(measuredWidest, drawnWidest);
    // More than the 13 of a single line, so the text did wrap and the equal results mean
    // something.
    EXPECT_GT(measured, 13);
}

// ---------------------------------------------------------------------------
// Text typed by a player

TEST(GraphicsColorMarks, EscapingDoublesEveryCaret)
{
    EXPECT_EQ(Kiln::EscapeColorMarks(L"^FF0000^evil^"), L"^^FF0000^^evil^^");
    EXPECT_EQ(Kiln::EscapeColorMarks(L"plain"), L"plain");
    EXPECT_EQ(Kiln::EscapeColorMarks(L""), L"");
}

TEST_F(GraphicsTextTest, EscapedPlayerTextDrawsLiterallyInTheCurrentColour)
{
    const std::wstring name = L"^FF0000^evil^oldclr^";
    g.SetColor(Color(0, 0, 255));
    const int width = g.DrawMarkedString(Kiln::EscapeColorMarks(name), 0, 0, 0, -1);
    // The doubled carets are drawn and measured once each, so the width is that of the 20
    // characters in the original name.
    EXPECT_EQ(width, 10 * static_cast<int>(name.size()));
    EXPECT_EQ(Drawn(), (Texts{name}));
    EXPECT_EQ(font->drawn[0].color, Color(0, 0, 255));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 255));
}

TEST_F(GraphicsTextTest, WithMarksOffPlayerTextDrawsAndMeasuresLiterally)
{
    const std::wstring name = L"^FF0000^x";
    g.SetColor(Color(0, 0, 255));
    {
        // Switches marks off for this block only; the end of the scope restores the earlier
        // setting, which the check after the block confirms.
        Kiln::ColorMarksScope plain(g, false);
        EXPECT_EQ(g.DrawMarkedString(name, 0, 0, 0, -1), 90);
        EXPECT_EQ(g.MeasureWrappedHeight(50, name), 28); // nine characters need two lines
        g.DrawWrappedString(IntRect(0, 0, 50, 100), name);
    }
    EXPECT_TRUE(g.GetColorMarks());
    // With marks on again, only the x is visible, and it fits on one line.
    EXPECT_EQ(g.MeasureWrappedHeight(50, name), 13);
    EXPECT_EQ(Drawn(), (Texts{name, L"^FF00", L"00^x"}));
    for (const auto& d : font->drawn)
        EXPECT_EQ(d.color, Color(0, 0, 255));
}

TEST_F(GraphicsTextTest, WrappingNeverSplitsAnEscapedCaretIntoAMark)
{
    // The break falls on the second caret of a pair; the rest must not
    // read as the mark ^FF0000x.
    const std::wstring name = L"abcd^FF0000x";
    g.SetColor(Color(0, 0, 255));
    // Four characters fit in 45 pixels, so the first line ends right before the doubled caret. The
    // pair counts as one character of the second line, which then holds the caret and FF0.
    g.DrawWrappedString(IntRect(0, 0, 45, 100), Kiln::EscapeColorMarks(name));
    std::wstring joined;
    for (const auto& d : font->drawn) {
        joined += d.text;
        EXPECT_EQ(d.color, Color(0, 0, 255));
    }
    EXPECT_EQ(joined, name);
    EXPECT_EQ(Drawn(), (Texts{L"abcd", L"^FF0", L"000x"}));
}

} // namespace graphics_text_test
