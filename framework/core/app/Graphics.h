#pragma once
// The drawing context as the widget toolkit of the framework core sees it.
// The graphics layer above the core implements it on its images; the core
// only draws through this face and makes contexts, render targets and
// system fonts through the makers below, which the program's composition
// installs from the layers above.

#include <functional>
#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "framework/core/types/IntRect.h"

namespace Kiln {

class Font;
class Image;

class Graphics {
public:
    Graphics() = default;
    Graphics(const Graphics&) = default;
    Graphics& operator=(const Graphics&) = default;
    virtual ~Graphics() = default;

    // A new context with the same state (empty state stack, not drawing).
    virtual std::unique_ptr<Graphics> CreateCopy() const = 0;
    // Brackets a drawing period on the destination image.
    virtual void BeginImageDraw() = 0;
    virtual void EndImageDraw() = 0;
    virtual void PushState() = 0;
    virtual void PopState() = 0;

    virtual void Translate(int dx, int dy) = 0;
    virtual void TranslateF(float dx, float dy) = 0;
    virtual float GetTranslateX() const = 0;
    virtual float GetTranslateY() const = 0;
    // Shrinks the clip rectangle to (x, y, width, height) after translation.
    virtual void ClipRect(int x, int y, int width, int height) = 0;
    // The clip rectangle becomes the whole destination.
    virtual void ClearClipRect() = 0;

    virtual void SetColor(const Color& color) = 0;
    virtual const Color& GetColor() const = 0;
    virtual void SetFont(const std::shared_ptr<Font>& font) = 0;
    virtual const std::shared_ptr<Font>& GetFontHandle() const = 0;
    virtual void SetColorizeImages(bool colorize) = 0;
    virtual void SetFastStretch(bool fast) = 0;
    virtual void SetLinearBlend(bool linear) = 0;
    // Whether the text writers interpret colour marks.
    virtual void SetColorMarks(bool marks) = 0;
    virtual bool GetColorMarks() const = 0;

    virtual void FillRect(int x, int y, int width, int height) = 0;
    // Outlines the pixels x .. x + width and y .. y + height inclusive.
    virtual void DrawRect(int x, int y, int width, int height) = 0;
    virtual void DrawImage(Image* image, int x, int y) = 0;
    virtual void DrawImageSrcRect(Image* image, int x, int y, const IntRect& source) = 0;
    // The source rectangle of the image as a nine-slice box filling dest.
    virtual void DrawImageBox(const IntRect& source, const IntRect& dest, Image* image) = 0;
    virtual void DrawImageBox(const IntRect& dest, Image* image) = 0;

    // Text in the current font and colour; nothing without a font.
    virtual void DrawString(const std::wstring& text, int x, int y) = 0;
    // Part of a text with justification (0 centred, 1 right, else left) and
    // colour marks; oldColor -1 means the current colour. Returns the width.
    virtual int DrawMarkedString(const std::wstring& text, int x, int y, int width, int justification, bool draw, int offset,
                                 int length, int oldColor) = 0;
    // Word-wrapped text; returns the height used.
    virtual int DrawWrappedString(const IntRect& rect, const std::wstring& text, int lineSpacing, int justification,
                                  int* widest, int length, int* lastWidth) = 0;
    virtual int MeasureWrappedHeight(int width, const std::wstring& text, int lineSpacing, int* widest) = 0;

    // Metrics of the current font; 0 without a font.
    virtual int GetFontStringWidth(const std::wstring& text) = 0;
    virtual int GetFontAscent() = 0;
    virtual int GetFontAscentPadding() = 0;
    virtual int GetFontHeight() = 0;
    // Height plus the font's line-spacing offset.
    virtual int GetFontLineSpacing() = 0;
    virtual int GetFontCharWidth(wchar_t ch) = 0;
    // Size of an image; 0 for none.
    virtual int GetImageWidth(Image* image) = 0;
    virtual int GetImageHeight(Image* image) = 0;
};

// What the graphics layer provides to the core. A maker that is needed but
// not registered is a fatal error (talvo::Exception naming it).
struct GraphicsParts {
    // A context drawing into the image (the empty image when null).
    std::function<std::unique_ptr<Graphics>(Image* destination)> makeGraphics;
    // An off-screen render-target image of that size.
    std::function<std::shared_ptr<Image>(int width, int height)> makeRenderTarget;
    // A system font: face name, point size, character set, bold, italic,
    // underline.
    std::function<std::shared_ptr<Font>(const std::string& face, int pointSize, int script, bool bold, bool italic,
                                        bool underline)>
        makeSysFont;
};

// The process-wide makers.
GraphicsParts& GetGraphicsParts();

std::unique_ptr<Graphics> MakeGraphics(Image* destination);
std::shared_ptr<Image> MakeRenderTarget(int width, int height);
std::shared_ptr<Font> MakeSysFont(const std::string& face, int pointSize, int script, bool bold, bool italic,
                                  bool underline);

} // namespace Kiln
