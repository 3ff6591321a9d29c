#pragma once
// The font interface: metrics, measuring and drawing of wide text. Image
// fonts and system fonts implement it; a drawing context holds its font
// through a shared handle.

#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "framework/core/types/IntRect.h"

namespace Kiln {

class Graphics;

class Font {
public:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font() = default;

    // Virtual operations, in their fixed order.
    virtual int GetMemorySize();
    virtual int GetAscent();
    virtual int GetAscentPadding();
    virtual int GetDescent();
    virtual int GetHeight();
    virtual int GetLineSpacingOffset();
    virtual int GetLineSpacing();
    virtual int StringWidth(const std::wstring& text);
    virtual int CharWidth(wchar_t ch);
    // Widths with kerning against the previous character; the base ignores it.
    virtual int CharWidthKern(wchar_t ch, wchar_t previous);
    virtual void DrawString(Graphics& graphics, int x, int y, const std::wstring& text, const Color& color,
                            const IntRect& clip);
    // A copy whose settings can change without touching the other users.
    virtual std::unique_ptr<Font> Duplicate() = 0;

protected:
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
};

} // namespace Kiln
