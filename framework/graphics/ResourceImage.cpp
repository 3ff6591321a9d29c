/*
 * Loads pictures into shared images for the resource manager and refreshes them in place when
 * their files change. A request through Find goes to the manager, whose registered loader builds a
 * ResourceImage; its constructor tries an atlas link first and decodes a file only when there is
 * none. Later, check_reload polls the two watches, whose callbacks lead to reload. Holders share
 * the same image object, so new pixels reach them without a new lookup. Registering the loader
 * must come before the first Find.
 */
#include "framework/graphics/ResourceImage.h"

#include <new>

#include "framework/core/app/App.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/graphics/ImageLinkRegistry.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageLoader.h"
#include "talvo/Exception.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"

namespace Kiln {
namespace {

// Without an application object the pixels are purged, the same as when mPurgeImages is set.
bool PurgeAfterLoad()
{
    const KilnAppBase* app = GetKilnApp();
    return !app || app->mPurgeImages;
}

// Freshly loaded pixels stay packed until they are needed, or stay
// unpacked for good when the application keeps images loaded.
void PurgeOrKeep(MemoryImage& image)
{
    if (PurgeAfterLoad())
        image.PurgeBits();
    else
        image.SetPurgeAfterUpload(false);
}

// Lets the resource manager's side find and configure images through an interface, without naming
// MemoryImage's loading code itself.
class ImageParts : public ImageResourceParts {
public:
    std::shared_ptr<Image> FindSharedImage(const std::string& path) override { return ResourceImage::Find(path); }
    MemoryImage* AsMemoryImage(Image& image) override { return dynamic_cast<MemoryImage*>(&image); }
    void ApplyImageSettings(MemoryImage& image, bool purgeBits, const AnimInfo* anim, std::int32_t rows,
                            std::int32_t cols) override
    {
        image.SetPurgeAfterUpload(purgeBits);
        if (anim)
            image.SetAnimation(anim);
        image.SetGrid(rows, cols);
        if (purgeBits)
            image.PurgeBits();
    }
};

} // namespace

ResourceImage::ResourceImage(const std::string& path, const std::string& data) : Resource(path, data)
{
    // Resources are built on loader threads too: running out of memory for
    // the pixels leaves the resource empty rather than ending the thread.
    try {
        Load();
    } catch (const std::bad_alloc&) {
        // The reset also covers memory running out after mImage was assigned, so a half-finished
        // load counts as empty.
        talvo::log_error.write("Out of memory for the image ") << path << '\n';
        mImage.reset();
    }
}

void ResourceImage::Load()
{
    const std::string& path = Resource::path();
    if (std::shared_ptr<Image> link = GetImageLinkRegistry().LoadLink(path, true)) {
        // Links are never watched or reloaded.
        mImage = std::move(link);
        return;
    }
    std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(path, true);
    if (!picture)
        return;
    auto image = std::make_shared<MemoryImage>();
    image->SetFilePath(path);
    image->SetBits(picture->Bits(), picture->mWidth, picture->mHeight, true);
    // The decoded picture is freed before the purge, so it does not take up memory while the image
    // packs its pixels.
    picture.reset();
    PurgeOrKeep(*image);
    image->SetFilePath(path);
    mImage = std::move(image);

    // Reached only after a successful decode: links and failed loads keep empty watch paths, for
    // which check_reload does nothing.
    const ImageLib::ImageFileNames files = ImageLib::FindImageFiles(path, true);
    mImageWatch.SetPath(files.mImagePath);
    mImageWatch.mCallback = [this] { reload(); };
    mAlphaWatch.SetPath(files.mAlphaPath);
    mAlphaWatch.mCallback = [this] { reload(); };
}

ResourceImage::~ResourceImage() = default;

std::shared_ptr<Image> ResourceImage::Find(const std::string& name)
{
    KilnAppBase* app = GetKilnApp();
    const std::shared_ptr<talvo::resources::ResourceManager> manager = app ? app->mResourceRegistry : nullptr;
    if (!manager)
        TALVO_THROW(talvo::Exception("Image resources need the application's resource manager"));
    const std::shared_ptr<talvo::resources::Resource> resource = manager->load(TypeName(), name, "");
    // The cast gives null both for a failed load and for a resource of another type, so callers
    // get an empty pointer in either case.
    const auto* image = dynamic_cast<const ResourceImage*>(resource.get());
    return image ? image->mImage : nullptr;
}

std::uint32_t ResourceImage::size() const
{
    return mImage ? static_cast<std::size_t>(std::max(mImage->GetMemorySize(), 0)) : 0;
}

bool ResourceImage::is_empty() const { return !mImage; }

// This resource's own reference counts as one, so a single outside holder makes the count 2 and
// the image used.
bool ResourceImage::is_used() const { return !mImage || mImage.use_count() > 1; }

void ResourceImage::check_reload()
{
    mImageWatch.CheckChanged();
    mAlphaWatch.CheckChanged();
}

void ResourceImage::reload()
{
    // An empty mImage casts to null too, so reloading an empty resource does nothing.
    auto* image = dynamic_cast<MemoryImage*>(mImage.get());
    if (!image || image->GetParent())
        return;
    std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(path(), true);
    // A file that is still being written keeps the old pixels, and holders
    // have nothing new to rebuild.
    if (!picture)
        return;
    image->SetBits(picture->Bits(), picture->mWidth, picture->mHeight, true);
    picture.reset();
    PurgeOrKeep(*image);
    // Runs last, so that callbacks find the new pixels already in place.
    fire_reload_callbacks();
}

std::shared_ptr<talvo::resources::Resource> ResourceImageLoader::load(const std::string& path, const std::string& data)
{
    return std::make_shared<ResourceImage>(path, data);
}

void ResourceImageLoader::report_empty(const std::string& name, const std::string&) { ReportLeftOutPicture(name); }

bool ReportLeftOutPicture(const std::string& path, const std::string& owner)
{
    // A picture already named ends here, which also spares the file search below.
    if (talvo::left_out_file_named(path, talvo::FileSense::seen))
        return false;
    // No image file found means missing; a file that exists but was left out is reported as
    // damaged or too large.
    const bool missing = ImageLib::FindImageFiles(path, false).mImagePath.empty();
    return talvo::report_left_out_file(talvo::log_error, "picture", path, talvo::FileSense::seen, missing,
                                       "a picture (it is damaged, or too large)", owner);
}

void RegisterImageResourceLoader(talvo::resources::ResourceManager& manager)
{
    manager.register_loader(ResourceImage::TypeName(), std::make_shared<ResourceImageLoader>());
}

void InstallImageResourceParts() { SetImageResourceParts(std::make_shared<ImageParts>()); }

} // namespace Kiln
