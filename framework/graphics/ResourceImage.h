#pragma once
// Images as resources of the application's resource manager (type
// "kiln::image"): a picture is served as an atlas link when a link file
// names one, else decoded from its own file, whose changes on the disk (and
// those of its alpha picture) reload the pixels into the same image.

#include <memory>
#include <string>

#include "framework/graphics/ResourceFileWatch.h"
#include "resources/ResourceManager.h"

namespace Kiln {

class Image;

class ResourceImage : public talvo::resources::Resource {
public:
    // Loads the picture of path; a picture that cannot be had leaves the
    // resource empty.
    ResourceImage(const std::string& path, const std::string& data);
    ~ResourceImage() override;

    static const char* TypeName() { return "kiln::image"; }
    // The shared image of the name from the application's resource
    // manager; empty when it cannot be loaded.
    static std::shared_ptr<Image> Find(const std::string& name);

    std::uint32_t size() const override;
    bool is_empty() const override;
    // Also true when empty.
    bool is_used() const override;
    void check_reload() override;
    // Reads the picture again into the same image (not for links or other
    // sub-images); the image keeps its pixels when that fails.
    virtual void reload();

    const std::shared_ptr<Image>& GetImage() const { return mImage; }
    const ResourceFileWatch& GetImageWatch() const { return mImageWatch; }
    const ResourceFileWatch& GetAlphaWatch() const { return mAlphaWatch; }

protected:
    std::shared_ptr<Image> mImage;
    ResourceFileWatch mImageWatch;
    ResourceFileWatch mAlphaWatch;

private:
    void Load();
};

class ResourceImageLoader : public talvo::resources::ResourceLoader {
public:
    std::shared_ptr<talvo::resources::Resource> load(const std::string& path, const std::string& data) override;
    // Names the picture in the log (ReportLeftOutPicture).
    void report_empty(const std::string& name, const std::string& data) override;
};

// Names a picture the game goes on without in the log, once a run, from
// whichever loader, object or thread meets it first: its file (with or
// without its extension) and whether it is missing or cannot be read.
// owner, when not empty, says whose picture it is. True when this call
// wrote the line.
bool ReportLeftOutPicture(const std::string& path, const std::string& owner = {});

// Registers a ResourceImageLoader under ResourceImage::TypeName().
void RegisterImageResourceLoader(talvo::resources::ResourceManager& manager);

// Installs the resource manager's image face (shared images through
// ResourceImage::Find); the program's composition calls it.
void InstallImageResourceParts();

} // namespace Kiln
