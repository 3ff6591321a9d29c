#pragma once
// Fonts as resources of the application's resource manager (type
// "kiln::font"): an image font built from a font descriptor, which reloads
// in place when the descriptor changes on the disk.

#include <cstddef>
#include <memory>
#include <string>

#include "framework/graphics/ResourceFileWatch.h"
#include "resources/ResourceManager.h"

namespace Kiln {

class Font;

class ResourceFont : public talvo::resources::Resource {
public:
    // Builds the image font of the descriptor at path; a missing descriptor
    // leaves the resource empty. A descriptor that fails (or a picture of
    // it) still gives a font, one that draws nothing: the failure is logged
    // once, with the file it lies in, and Find reports it.
    ResourceFont(const std::string& path, const std::string& data);
    ~ResourceFont() override;

    static const char* TypeName() { return "kiln::font"; }
    // The shared font of the name from the application's resource manager;
    // empty when the descriptor is missing or the manager gives a resource
    // of another class. Throws when the application has no resource manager,
    // and talvo::ContentError (naming the descriptor or its picture) when
    // the font cannot be read: text in it would stay blank.
    static std::shared_ptr<Font> Find(const std::string& name);

    std::uint32_t size() const override;
    bool is_empty() const override;
    // Someone besides the resource holds the font; false when empty.
    bool is_used() const override;
    // Reloads when the descriptor's time on the disk changed.
    void check_reload() override;
    // Reads the descriptor again into the same font object, then runs the
    // reload callbacks.
    void reload();

    const std::shared_ptr<Font>& GetFont() const { return mFont; }
    const ResourceFileWatch& GetDescriptorWatch() const { return mDescriptorWatch; }
    // The file the font's failure lies in and why; empty when it loaded.
    const std::string& GetFailedFile() const { return mFailedFile; }
    const std::string& GetFailure() const { return mFailure; }

private:
    void NoteFailure();

    std::shared_ptr<Font> mFont;
    std::string mFailedFile;
    std::string mFailure;
    ResourceFileWatch mDescriptorWatch;
};

class ResourceFontLoader : public talvo::resources::ResourceLoader {
public:
    std::shared_ptr<talvo::resources::Resource> load(const std::string& path, const std::string& data) override;
};

// Registers a ResourceFontLoader under ResourceFont::TypeName().
void RegisterFontResourceLoader(talvo::resources::ResourceManager& manager);

} // namespace Kiln
