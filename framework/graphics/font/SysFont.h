#pragma once
// Fonts of the system: a face found by name, measured by the font renderer
// of the platform layer and drawn through an image font rendered from it
// once, on its first drawing, so that both kinds of font draw the same way.

#include <memory>
#include <string>

#include "framework/graphics/Font.h"

namespace platform::font {
class face;
}

namespace Kiln {

class ImageFont;
class KilnAppBase;

// What a system font was asked for; a copy asks for the same.
struct SysFontDesc {
    std::string mFaceName;
    int mPixelHeight = 0; // the em height in pixels
    int mWeight = 400;    // 700 when bold
    bool mItalic = false;
    bool mUnderline = false;
    int mCharSet = 0;
};

class SysFont : public Font {
public:
    // Resolution of the short form, and of every window here.
    static constexpr int kPixelsPerInch = 96;

    // For the process-wide application, the Cyrillic character set (204).
    SysFont(const std::string& faceName, int pointSize, bool bold, bool italics, bool underline);
    SysFont(KilnAppBase* app, const std::string& faceName, int pointSize, int charSet, bool bold, bool italics,
            bool underline);
    SysFont(const SysFont&) = delete;
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    // Font operations.
    // Sums the advances of the text's widest line (line feeds and carriage
    // returns break lines).
    int StringWidth(const std::wstring& text) override;
    // Builds the image font on the first call, then draws through it.
    void DrawString(Graphics& g, int x, int y, const std::wstring& text, const Color& color, const IntRect& clip) override;
    // The same face, size and styles, for the same application; no image
    // font yet.
    std::unique_ptr<Font> Duplicate() override;

    // A new image font holding this font's glyphs for the codes 31 to 255
    // and 0x400 to 0x4FF, white with the coverage as alpha. Without a face
    // or when its strip would be too large, the image font has no glyphs.
    std::unique_ptr<ImageFont> CreateImageFont();

    const SysFontDesc& GetDesc() const { return mDesc; }
    KilnAppBase* GetApp() const { return mApp; }
    // The image font drawn through; null before the first drawing.
    ImageFont* GetImageFont() const { return mImageFont.get(); }
    // Whether the platform found a face for the font.
    bool HasFace() const { return mFace != nullptr; }

private:
    SysFont(KilnAppBase* app, const SysFontDesc& desc);
    void Open();

    SysFontDesc mDesc;
    std::unique_ptr<platform::font::face> mFace;
    KilnAppBase* mApp = nullptr; // not owned
    std::unique_ptr<ImageFont> mImageFont;
};

} // namespace Kiln
