/*
 * Connects the concrete font classes to lower layers through interfaces and a callback.
 * InstallFontParts puts a system-font maker into the graphics parts and hands the resource manager
 * a FontParts object. That object creates or finds fonts as plain Font pointers, and its remaining
 * calls work on the ImageFont that AsImageFont has picked out.
 */
#include "framework/graphics/font/FontParts.h"

#include <memory>
#include <string>

#include "framework/core/app/App.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/graphics/font/FontData.h"
#include "framework/graphics/font/ImageFont.h"
#include "framework/graphics/font/ResourceFont.h"
#include "framework/graphics/font/SysFont.h"

namespace Kiln {

namespace {

class FontParts : public FontResourceParts {
public:
    std::shared_ptr<Font> CreateSysFont(const std::string& face, std::int32_t pointSize, bool bold, bool italic,
                                        bool underline) override
    {
        return std::make_shared<SysFont>(face, pointSize, bold, italic, underline);
    }
    std::shared_ptr<Font> CreateImageFont(const std::shared_ptr<Image>& image, const std::string& widthFile) override
    {
        return std::make_shared<ImageFont>(image, widthFile);
    }
    std::shared_ptr<Font> FindResourceFont(const std::string& path) override { return ResourceFont::Find(path); }
    // Gives null for a Font of another class, so the result doubles as the type test.
    ImageFont* AsImageFont(Font& font) override { return dynamic_cast<ImageFont*>(&font); }
    bool IsFontDataInitialised(ImageFont& font) override { return font.GetFontData() && font.GetFontData()->mInitialized; }
    void AddFontTag(ImageFont& font, const std::string& tag) override { font.AddTag(tag); }
    void PrepareFont(ImageFont& font) override { font.Prepare(); }
};

} // namespace

void InstallFontParts()
{
    GetGraphicsParts().makeSysFont = [](const std::string& face, int pointSize, int script, bool bold, bool italic,
                                        bool underline) -> std::shared_ptr<Font> {
        // The application is looked up when a font is made, not when the maker is installed, so
        // installing does not need one yet.
        return std::make_shared<SysFont>(GetKilnApp(), face, pointSize, script, bold, italic, underline);
    };
    SetFontResourceParts(std::make_shared<FontParts>());
}

} // namespace Kiln
