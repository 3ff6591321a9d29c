#include "framework/graphics/font/ResourceFont.h"

#include <algorithm>

#include "framework/core/app/App.h"
#include "framework/graphics/font/ImageFont.h"
#include "framework/pak/PakFileAccess.h"
#include "tv/Exception.h"

namespace Kiln {

ResourceFont::ResourceFont(const std::string& path, const std::string& data) : Resource(path, data)
{
    if (!ExistsPakOrDisk(path))
        return;
    mFont = std::make_shared<ImageFont>(GetKilnApp(), path);
    mDescriptorWatch.SetPath(path);
    mDescriptorWatch.mCallback = [this] { reload(); };
}

ResourceFont::~ResourceFont() = default;

std::shared_ptr<Font> ResourceFont::Find(const std::string& name)
{
    KilnAppBase* app = GetKilnApp();
    const std::shared_ptr<talvo::resources::ResourceManager> manager = app ? app->mResourceRegistry : nullptr;
    if (!manager)
        TALVO_THROW(talvo::Exception("Font resources need the application's resource manager"));
    const std::shared_ptr<talvo::resources::Resource> resource = manager->get(TypeName(), name, "");
    const auto* font = dynamic_cast<const ResourceFont*>(resource.get());
    return font ? font->GetFont() : nullptr;
}

std::size_t ResourceFont::memory_size() const
{
    return mFont ? static_cast<std::size_t>(std::max(mFont->GetMemorySize(), 0)) : 0;
}

bool ResourceFont::is_empty() const { return !mFont; }

bool ResourceFont::is_in_use() const { return mFont && mFont.use_count() > 1; }

void ResourceFont::check_for_changes() { mDescriptorWatch.CheckChanged(); }

void ResourceFont::reload()
{
    auto* font = dynamic_cast<ImageFont*>(mFont.get());
    if (!font)
        return;
    font->Reload();
    fire_reload_callbacks();
}

std::shared_ptr<talvo::resources::Resource> ResourceFontLoader::load(const std::string& path, const std::string& data)
{
    return std::make_shared<ResourceFont>(path, data);
}

void RegisterFontResourceLoader(talvo::resources::ResourceManager& manager)
{
    manager.register_loader(ResourceFont::TypeName(), std::make_shared<ResourceFontLoader>());
}

} // namespace Kiln
