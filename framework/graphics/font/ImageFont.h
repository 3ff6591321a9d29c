#pragma once
// Bitmap fonts: each character is a rectangle cut out of a layer image of
// the font data. A font object chooses its point size, scale and tags; from
// them it selects the active layers, rendering scaled glyph strips once for
// layers made for another size. Measuring takes the widest advance among the
// active layers; drawing queues one glyph per character and active layer in
// the process-wide glyph queue, sorted by drawing order.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/IntRect.h"
#include "framework/graphics/Font.h"

namespace Kiln {

class FontData;
class FontLayer;
class Image;
class KilnAppBase;

// A layer of the font data as one font uses it: the image its glyphs are
// drawn from (the layer's own or a scaled strip) and where each glyph lies.
class ActiveFontLayer {
public:
    using RectPage = std::array<IntRect, 256>;

    explicit ActiveFontLayer(FontLayer* layer) : mBaseFontLayer(layer) {}
    // Shares the image, copies the rectangle pages.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer() = default;

    // The glyph rectangle of a character: its own page, else page 0's entry
    // of its low byte, else an empty rectangle.
    const IntRect& GetRect(std::uint32_t ch) const;
    IntRect& SetRect(std::uint32_t ch);

    FontLayer* mBaseFontLayer; // not owned
    std::shared_ptr<Image> mScaledImage;
    std::array<std::unique_ptr<RectPage>, 256> mScaledCharImageRects;
};

class ImageFont : public Font {
public:
    // The most glyphs one drawing call queues.
    static constexpr int kMaxGlyphs = 4096;

    // From a font descriptor. A descriptor that fails leaves a font that
    // draws nothing and measures 0; the creator tests the font data.
    ImageFont(KilnAppBase* app, const std::string& descriptorPath);
    // The same; with showErrors off a failure is only kept in the font data
    // (its reports and its failed file), for a creator that tells the
    // player itself.
    ImageFont(KilnAppBase* app, const std::string& descriptorPath, bool showErrors);
    // From an image strip and a width file.
    ImageFont(const std::shared_ptr<Image>& image, const std::string& widthFilePath);
    // One layer holding the image, no glyphs yet; the caller fills the
    // layer. Active layers are made on first use.
    explicit ImageFont(const std::shared_ptr<Image>& image);
    // Shares the font data; copies the settings and the active layers.
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    // Font operations.
    int GetMemorySize() override;
    int StringWidth(const std::wstring& text) override;
    int CharWidth(wchar_t ch) override;
    int CharWidthKern(wchar_t ch, wchar_t previous) override;
    void DrawString(Graphics& g, int x, int y, const std::wstring& text, const Color& color, const IntRect& clip) override;
    std::unique_ptr<Font> Duplicate() override;

    // Image font operations, in their fixed order.
    virtual void GenerateActiveLayers();
    // Draws the text with its baseline at y. rects, when given, is emptied
    // and gets the destination rectangle of every queued glyph; width, when
    // given, gets the advance of what was queued. The clip rectangle is not
    // used: the context clips.
    virtual void DrawStringEx(Graphics& g, int x, int y, const std::wstring& text, const Color& color, const IntRect& clip,
                              std::vector<IntRect>* rects = nullptr, int* width = nullptr);
    // 8-bit text: each byte is a character code 0 to 255.
    virtual void DrawStringExNarrow(Graphics& g, int x, int y, const std::string& text, const Color& color,
                                    const IntRect& clip, std::vector<IntRect>* rects = nullptr, int* width = nullptr);
    virtual int CharWidthNarrow(char ch);
    virtual int CharWidthKernNarrow(char ch, char previous);
    virtual int StringWidthNarrow(const std::string& text);
    virtual void DrawStringNarrow(Graphics& g, int x, int y, const std::string& text, const Color& color,
                                  const IntRect& clip);
    virtual void SetPointSize(int pointSize);
    virtual int GetPointSize();
    virtual void SetScale(double scale);
    virtual int GetDefaultPointSize();
    // Tags are compared without regard to letter case.
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    // The text of a definition of the descriptor; empty when there is none.
    virtual std::wstring GetDefine(const std::string& name);
    // Brings the active layers up to date.
    virtual void Prepare();

    // Reads the descriptor again into new font data; copies made before keep
    // the old data. Tags and scale stay.
    void Reload();

    FontData* GetFontData() const { return mFontData; }
    double GetScale() const { return mScale; }
    const std::vector<std::wstring>& GetTags() const { return mTags; }
    bool AreActiveLayersValid() const { return mActiveListValid; }
    const std::vector<std::unique_ptr<ActiveFontLayer>>& GetActiveLayers() const { return mActiveLayerList; }

private:
    void Attach(FontData* data);
    void Detach();
    KilnAppBase* StripApp() const;
    void BuildScaledStrip(ActiveFontLayer& active, FontLayer& layer, double n, double m);
    int WidthKern(std::uint32_t ch, std::uint32_t previous);
    template <class Text>
    int WidthOf(const Text& text);
    template <class Text>
    void DrawCodes(Graphics& g, int x, int y, const Text& text, const Color& color, std::vector<IntRect>* rects, int* width);

    FontData* mFontData = nullptr; // one reference held
    int mPointSize = 0;
    std::vector<std::wstring> mTags;
    bool mActiveListValid = false;
    std::vector<std::unique_ptr<ActiveFontLayer>> mActiveLayerList;
    double mScale = 1.0;
};

} // namespace Kiln
