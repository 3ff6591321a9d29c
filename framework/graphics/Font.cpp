/*
 * Answers metric queries from four stored fields, with neutral defaults for measuring and drawing.
 * Character widths go through the virtual StringWidth, so overriding that one method changes them
 * too.
 */
#include "framework/graphics/Font.h"

namespace Kiln {

int Font::GetMemorySize() { return static_cast<int>(sizeof(Font)); }

int Font::GetAscent() { return mAscent; }

int Font::GetAscentPadding() { return mAscentPadding; }

// With height 20 and ascent 15 the descent is 5.
int Font::GetDescent() { return mHeight - mAscent; }

int Font::GetHeight() { return mHeight; }

int Font::GetLineSpacingOffset() { return mLineSpacingOffset; }

int Font::GetLineSpacing() { return mHeight + mLineSpacingOffset; }

int Font::StringWidth(const std::wstring&) { return 0; }

int Font::CharWidth(wchar_t ch) { return StringWidth(std::wstring(1, ch)); }

int Font::CharWidthKern(wchar_t ch, wchar_t) { return CharWidth(ch); }

void Font::DrawString(Graphics&, int, int, const std::wstring&, const Color&, const IntRect&) {}

} // namespace Kiln
