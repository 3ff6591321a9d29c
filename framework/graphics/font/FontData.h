#pragma once
// Font descriptors: scripts of commands that define named values and build
// the layers of a bitmap font (image, glyph rectangles, widths, offsets,
// kerning, orders, colours and metrics). Also fonts from an image strip and
// a text file of widths. Shared by an image font and its copies.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "framework/core/xml/DescParser.h"

namespace Kiln {

class FontData;
class Image;
class KilnAppBase;

class CharData {
public:
    CharData() = default;
    CharData(const CharData&) = default;
    CharData& operator=(const CharData&) = default;
    virtual ~CharData() = default;

    int mImageRectX = 0;
    int mImageRectY = 0;
    int mImageRectWidth = 0;
    int mImageRectHeight = 0;
    int mOffsetX = 0;
    int mOffsetY = 0;
    std::map<std::uint16_t, std::int8_t> mKerningMap; // following character -> adjustment
    int mWidth = 0;
    int mOrder = 0;
};

class FontLayer {
public:
    using Page = std::array<CharData, 256>;

    explicit FontLayer(FontData* owner) : mFontData(owner) {}
    // Copies every field; the image is shared, the pages are copied.
    FontLayer(const FontLayer& other);
    FontLayer& operator=(const FontLayer&) = delete;
    virtual ~FontLayer() = default;

    // The record of a character, or null when its page was never written.
    CharData* GetCharData(std::uint16_t ch) const;
    // The record of a character, creating its page when absent.
    CharData& SetCharData(std::uint16_t ch);

    FontData* mFontData;
    std::vector<std::wstring> mRequiredTags;
    std::vector<std::wstring> mExcludedTags;
    std::array<std::unique_ptr<Page>, 256> mCharDataPages;
    Color mColorMult{255, 255, 255, 255};
    Color mColorAdd{0, 0, 0, 0};
    std::shared_ptr<Image> mImage;
    int mDrawMode = -1;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mSpacing = 0;
    int mMinPointSize = -1;
    int mMaxPointSize = -1;
    int mPointSize = 0;
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mDefaultHeight = 0;
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;
};

class FontData : public DescParserW {
public:
    // What one descriptor may build out of chained definitions: every value
    // a command resolves and all definitions together are capped in
    // elements, definitions in nesting depth.
    static constexpr std::size_t kMaxValueElements = std::size_t{1} << 18;
    static constexpr std::size_t kMaxDefinedElements = std::size_t{1} << 20;
    static constexpr int kMaxDefinitionDepth = 64;

    FontData();
    ~FontData() override;

    // Runs a descriptor file. True only when this call read it to its end
    // without a failing command (the FontData is then initialised); false
    // when it was already initialised, the file cannot be opened or a
    // command failed.
    bool Load(KilnAppBase* app, const std::string& path);
    // A one-layer font from an image strip and a text file of widths: the
    // width of the space, the ascent, then pairs of a character and its
    // width, the glyphs side by side in the strip. True when this call
    // initialised the FontData; false when it was already initialised or
    // the file cannot be opened or its first two numbers cannot be read.
    bool LoadWidthFile(const std::shared_ptr<Image>& image, const std::string& path);
    // Appends a layer with the initial values under the empty name, holding
    // the image with its height as default height and ascent.
    FontLayer& AddImageLayer(const std::shared_ptr<Image>& image);

    bool ReportError(const std::wstring& text) override;
    bool HandleCommand(ListDataElement& command) override;
    bool ResolveLayer(const DataElement* element, FontLayer*& layer);

    bool mInitialized = false;
    std::atomic<int> mRefCount{0}; // image fonts sharing this FontData
    KilnAppBase* mApp = nullptr;
    int mDefaultPointSize = 0;
    std::array<std::uint8_t, 256> mCharMap{};
    std::map<std::string, std::shared_ptr<Image>> mImageMap;
    std::vector<std::unique_ptr<FontLayer>> mFontLayerList;
    std::map<std::wstring, FontLayer*> mFontLayerMap;
    std::string mSourceFile;
    std::string mFontErrorHeader;
    // Every report, in order, also without an application to show them.
    std::vector<std::string> mErrorReports;
    // Off: reports are only kept, for a creator that tells the player itself.
    bool mShowErrors = true;
    // The file the first failure lies in: the picture of a layer that could
    // not be loaded, else the descriptor. Empty while nothing failed.
    std::string mFailedFile;

    // Characters records (256 a page) and kerning entries all layers may
    // hold together; copying layers would otherwise grow without bound.
    static constexpr std::size_t kMaxCharRecords = std::size_t{1} << 20;

protected:
    // The image of a layer file (a resolved path); null when there is none.
    virtual std::shared_ptr<Image> FindImage(const std::string& path);
    // Shows a whole error text.
    virtual void ShowError(const std::string& text);

private:
    bool CheckValueSize(const DataElement* element);
    CharData* CharRecord(FontLayer& layer, std::uint16_t ch);
    bool DefineValue(const std::wstring& name, std::unique_ptr<DataElement> value);
    bool ToStringList(const DataElement* element, std::vector<std::wstring>& out);
    bool ToIntList(const DataElement* element, std::vector<std::int32_t>& out);
    bool ToDoubleList(const DataElement* element, std::vector<double>& out);
    bool ToList(const DataElement* element, ListDataElement& out);
    bool AddLayer(const std::wstring& name, std::unique_ptr<FontLayer> layer);

    std::size_t mDefinedElements = 0;
    std::map<std::wstring, std::size_t> mDefinedSizes;
    std::size_t mCharRecords = 0;
};

} // namespace Kiln
