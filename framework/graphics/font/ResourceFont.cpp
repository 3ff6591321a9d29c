/*
 * Ties image fonts to the resource manager: the loader builds a ResourceFont for a load request,
 * and Find asks the manager for it, turns a recorded failure into an exception and hands out the
 * font inside. NoteFailure fills the failure strings after the first build and again after a
 * reload, so they describe the latest read. Changes on the disk come in through check_reload,
 * which asks the watch, whose callback runs reload.
 */
#include "framework/graphics/font/ResourceFont.h"

#include <algorithm>

#include "framework/core/app/App.h"
#include "framework/core/util/Strings.h"
#include "framework/graphics/font/FontData.h"
#include "framework/graphics/font/ImageFont.h"
#include "framework/pak/PakFileAccess.h"
#include "talvo/Exception.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"

namespace Kiln {

ResourceFont::ResourceFont(const std::string& path, const std::string& data) : Resource(path, data)
{
    // mFont stays null here, and reload returns early for a null font, so this object stays empty
    // even if the file appears later.
    if (!ExistsPakOrDisk(path))
        return;
    mFont = std::make_shared<ImageFont>(GetKilnApp(), path, false);
    NoteFailure();
    mDescriptorWatch.SetPath(path);
    mDescriptorWatch.mCallback = [this] { reload(); };
}

void ResourceFont::NoteFailure()
{
    mFailedFile.clear();
    mFailure.clear();
    const auto* font = dynamic_cast<const ImageFont*>(mFont.get());
    const FontData* data = font ? font->GetFontData() : nullptr;
    if (!data || data->mInitialized)
        return;
    // A failed font that names no file puts the blame on the descriptor itself; a name other than
    // path() means the picture.
    mFailedFile = data->mFailedFile.empty() ? path() : data->mFailedFile;
    if (mFailedFile != path())
        mFailure = "the picture of the font " + path() + " cannot be loaded";
    else if (!data->mErrorReports.empty())
        mFailure = "its descriptor is wrong (" + WStringToString(data->mError) + ")";
    else
        mFailure = "it cannot be read";
    // Once for the file, whichever loader met it first.
    if (talvo::claim_left_out_file(mFailedFile, talvo::FileSense::seen))
        talvo::log_error.write("The font \"") << mFailedFile << "\" cannot be used: " << mFailure << '\n';
}

ResourceFont::~ResourceFont() = default;

std::shared_ptr<Font> ResourceFont::Find(const std::string& name)
{
    KilnAppBase* app = GetKilnApp();
    const std::shared_ptr<talvo::resources::ResourceManager> manager = app ? app->mResourceRegistry : nullptr;
    if (!manager)
        TALVO_THROW(talvo::Exception("Font resources need the application's resource manager"));
    const std::shared_ptr<talvo::resources::Resource> resource = manager->load(TypeName(), name, "");
    const auto* font = dynamic_cast<const ResourceFont*>(resource.get());
    if (font && !font->GetFailedFile().empty())
        TALVO_THROW(talvo::ContentError(font->GetFailedFile(), font->GetFailure()));
    return font ? font->GetFont() : nullptr;
}

std::uint32_t ResourceFont::size() const
{
    return mFont ? static_cast<std::size_t>(std::max(mFont->GetMemorySize(), 0)) : 0;
}

bool ResourceFont::is_empty() const { return !mFont; }

// The resource's own mFont counts as one owner, so a count of 1 means nobody else holds the font.
bool ResourceFont::is_used() const { return mFont && mFont.use_count() > 1; }

void ResourceFont::check_reload() { mDescriptorWatch.CheckChanged(); }

void ResourceFont::reload()
{
    auto* font = dynamic_cast<ImageFont*>(mFont.get());
    if (!font)
        return;
    font->Reload();
    // Refreshed before the callbacks run, so that they see the outcome of this read and not of the
    // one before.
    NoteFailure();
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
