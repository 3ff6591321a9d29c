// Text output of the drawing context: plain strings, strings with colour
// marks, word-wrapped text and its measuring.

#include <algorithm>
#include <cstdint>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/GraphicsMath.h"

namespace Kiln {

using graphics_math::AddSat;
using graphics_math::TruncToInt;

namespace {

constexpr wchar_t kMark = L'^';
// Caret, six characters, closing character.
constexpr int kMarkLength = 8;

// Any other character counts as 0, so a mark with a bad digit still gives a colour: FFzz00 reads
// as 0xFF0000.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return 0;
}

// The 0xRRGGBB value of the mark whose caret is at text[i]; i + 7 is inside
// the text.
std::uint32_t MarkValue(const std::wstring& text, std::size_t i, int oldColor)
{
    // No hex digit is a small o, so that letter alone tells the word form from the number form.
    // Six characters that begin with o but are not oldclr give 0, which is black.
    if (text[i + 1] == L'o')
        return text.compare(i + 1, 6, L"oldclr") == 0 ? static_cast<std::uint32_t>(oldColor) : 0u;
    std::uint32_t value = 0;
    for (std::size_t k = i + 1; k < i + 7; ++k)
        value = (value << 4) | static_cast<std::uint32_t>(HexDigit(text[k]));
    return value;
}

std::wstring Part(const std::wstring& text, int from, int to)
{
    // An empty or reversed range gives an empty string. WrapString relies on this when a line
    // starts at or beyond its length limit.
    if (to <= from)
        return {};
    return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

} // namespace

// Doubles each caret, because DrawMarkedString reads a pair as one literal caret while colour
// marks are on: a^b becomes a^^b.
std::wstring EscapeColorMarks(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), kMark)));
    for (wchar_t c : text) {
        out += c;
        if (c == kMark)
            out += kMark;
    }
    return out;
}

void ImageGraphics::DrawString(const std::wstring& text, int x, int y)
{
    if (mFont)
        mFont->DrawString(*this, x, y, text, mColor, mClipRect);
}

// Splits the text at its colour marks into runs, places each run at x plus the widths before it,
// and returns the summed width; with draw false it only measures. After drawing, mColor keeps the
// colour of the last mark, so a caller that needs its own colour back must save it, as WrapString
// does.
int ImageGraphics::DrawMarkedString(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                                    int offset, int length, int oldColor)
{
    if (!mFont)
        return 0;
    Font& font = *mFont;
    // Taken before the first mark changes mColor, so oldclr later in the text returns to the
    // colour the call began with.
    if (oldColor == -1)
        oldColor = static_cast<int>(mColor.ToInt());

    if (draw && (justification == 0 || justification == 1)) {
        // Justification -1 and draw false keep this call from recursing again; the same offset and
        // length make it measure just the part that is drawn.
        const int measured = DrawMarkedString(text, x, y, width, -1, false, offset, length, oldColor);
        const std::int64_t room = static_cast<std::int64_t>(width) - measured;
        // With width 100 and measured 40, centring moves x by 30 and right alignment by 60. Text
        // wider than the box gives negative room and moves x left.
        x = graphics_math::Saturate(x + (justification == 0 ? room / 2 : room));
    }

    const std::int64_t size = static_cast<std::int64_t>(text.size());
    const std::int64_t start = std::max(offset, 0);
    std::int64_t end = start + length;
    if (length < 0 || end > size)
        end = size;

    auto drawRun = [&](const std::wstring& run, int advance) {
        if (!run.empty())
            font.DrawString(*this, AddSat(x, advance), y, run, mColor, mClipRect);
    };

    std::wstring run;
    int advance = 0;
    for (std::int64_t i = start; i < end;) {
        const wchar_t c = text[static_cast<std::size_t>(i)];
        if (c == kMark && mWriteColoredString) {
            if (i + 1 < end && text[static_cast<std::size_t>(i + 1)] == kMark) {
                run += kMark;
                i += 2;
                continue;
            }
            // A mark needs eight characters before end: with end 10 a caret at 2 still fits, one
            // at 3 does not. A cut mark ends the text there, while the run before it is still
            // drawn and measured.
            if (i > end - kMarkLength)
                break;
            const std::uint32_t value = MarkValue(text, static_cast<std::size_t>(i), oldColor);
            if (draw) {
                // The run so far belongs to the previous colour and must go out before mColor
                // changes. Alpha is not touched by a mark.
                drawRun(run, advance);
                mColor.mRed = static_cast<int>((value >> 16) & 0xFF);
                mColor.mGreen = static_cast<int>((value >> 8) & 0xFF);
                mColor.mBlue = static_cast<int>(value & 0xFF);
            }
            advance = AddSat(advance, font.StringWidth(run));
            run.clear();
            i += kMarkLength;
            continue;
        }
        run += c;
        ++i;
    }
    if (draw)
        drawRun(run, advance);
    return AddSat(advance, font.StringWidth(run));
}

int ImageGraphics::DrawWrappedString(const IntRect& rect, const std::wstring& text, int lineSpacing, int justification,
                                     int* widestLine, int length, int* lastWidth)
{
    return WrapString(rect, text, lineSpacing, justification, widestLine, length, lastWidth, true);
}

// Adds up character widths and closes a line at a line feed, at the last space once the width is
// exceeded, or before the current character when the line has no space. Drawing and measuring
// share this walk, so both break at the same places.
int ImageGraphics::WrapString(const IntRect& rect, const std::wstring& text, int lineSpacing, int justification,
                              int* widestLine, int length, int* lastWidth, bool draw)
{
    if (!mFont) {
        if (widestLine)
            *widestLine = 0;
        return 0;
    }
    Font& font = *mFont;
    const Color savedColor = mColor;
    // An opaque colour is passed without its alpha, so opaque white never
    // reads as "the current colour".
    const std::uint32_t packed = mColor.ToInt();
    const int oldColor = static_cast<int>(mColor.mAlpha == 255 ? packed & 0x00FFFFFFu : packed);

    const int size = static_cast<int>(std::min<std::size_t>(text.size(), 0x7FFFFFFF));
    // Breaks are worked out from the text beyond limit too; limit cuts what is drawn, so partly
    // shown text breaks where the full text does.
    const int limit = length < 0 ? size : std::min(length, size);
    int yOffset = graphics_math::Saturate(static_cast<std::int64_t>(font.GetAscent()) - font.GetAscentPadding());
    if (lineSpacing == -1)
        lineSpacing = font.GetLineSpacing();

    // On entry lastWidth tells how far the first line is already filled, so text can continue
    // behind an earlier piece.
    int indent = lastWidth ? *lastWidth : 0;
    int advance = indent;
    int lastSpace = -1;
    wchar_t previous = 0;
    wchar_t lastSeen = 0;
    int widest = 0;
    int lineStart = 0;

    auto drawLine = [&](int from, int to) {
        return DrawMarkedString(Part(text, from, std::min(to, limit)), AddSat(rect.x, indent), AddSat(rect.y, yOffset),
                                rect.width, justification, draw, 0, -1, oldColor);
    };

    int i = 0;
    while (i < size) {
        const int charStart = i;
        wchar_t c = text[static_cast<std::size_t>(i)];
        if (c == kMark && mWriteColoredString && i + 1 < size) {
            if (text[static_cast<std::size_t>(i + 1)] != kMark) {
                i += kMarkLength;
                continue;
            }
            ++i; // the second caret of a pair is measured as one caret
        }
        lastSeen = c;
        if (c == L' ') {
            lastSpace = i;
        } else if (c == L'\n') {
            lastSpace = i;
            advance = AddSat(rect.width, 1);
            ++i;
        }
        advance = AddSat(advance, font.CharWidthKern(c, previous));
        previous = c;

        // A line feed always breaks, also when rect.width + 1 saturates.
        if (c != L'\n' && advance <= rect.width) {
            ++i;
            continue;
        }

        int lineWidth;
        if (lastSpace < 0) {
            // Break before the character, keeping a caret pair whole; every
            // line takes at least one character.
            int breakAt = charStart;
            // For a caret pair at 5 and 6 that starts the line, charStart is 5 and i is 6, so the
            // break moves to 7. Without this step a box narrower than one character would loop
            // forever.
            if (breakAt < lineStart + 1)
                breakAt = i + 1;
            i = breakAt;
            if (lineStart >= limit)
                break;
            lineWidth = drawLine(lineStart, i);
            if (lineWidth < 0)
                break;
            if (lastWidth)
                *lastWidth = lineWidth;
        } else {
            // yOffset is a baseline with letters rising above it, so lines below the clip are
            // still drawn for nearly one spacing: with clip y 0, height 100 and spacing 20, 119 is
            // drawn and 120 is not.
            const int lineTop = TruncToInt(static_cast<double>(mTransY) + rect.y + static_cast<double>(yOffset));
            if (lineTop >= mClipRect.y &&
                static_cast<std::int64_t>(lineTop) < static_cast<std::int64_t>(mClipRect.y) + mClipRect.height + lineSpacing)
                drawLine(lineStart, lastSpace);
            lineWidth = AddSat(indent, advance);
            if (lineWidth < 0)
                break;
            i = lastSpace + 1;
            // Spaces after a wrapped space are swallowed so that the next line starts with a word;
            // after a line feed they stay as indentation.
            if (c != L'\n')
                while (i < size && text[static_cast<std::size_t>(i)] == L' ')
                    ++i;
        }
        widest = std::max(widest, lineWidth);
        yOffset = AddSat(yOffset, lineSpacing);
        indent = 0;
        advance = 0;
        previous = 0;
        lastSpace = -1;
        lineStart = i;
    }

    if (lineStart < size) {
        const int lineWidth = drawLine(lineStart, size);
        if (lineWidth >= 0) {
            widest = std::max(widest, lineWidth);
            if (lastWidth)
                *lastWidth = lineWidth;
            yOffset = AddSat(yOffset, lineSpacing);
        }
    } else if (lastSeen == L'\n') {
        // Text that ends in a line feed has an empty last line, so "ab\n" counts as two lines.
        yOffset = AddSat(yOffset, lineSpacing);
        if (lastWidth)
            *lastWidth = 0;
    }

    mColor = savedColor;
    if (widestLine)
        *widestLine = widest;
    // yOffset already stands one line past the last. With a first baseline of 18, spacing 25 and
    // descent 5, two lines leave 68, and 68 - 25 + 5 gives 48.
    return graphics_math::Saturate(static_cast<std::int64_t>(yOffset) - lineSpacing + font.GetDescent());
}

int ImageGraphics::MeasureWrappedHeight(int width, const std::wstring& text, int lineSpacing, int* widestLine)
{
    ImageGraphics measure(nullptr);
    measure.SetFont(mFont);
    // Measured as it is drawn: with or without colour marks. Nothing is
    // handed to the font to draw.
    measure.SetColorMarks(mWriteColoredString);
    return measure.WrapString(IntRect(0, 0, width, 0), text, lineSpacing, -1, widestLine, -1, nullptr, false);
}

} // namespace Kiln
