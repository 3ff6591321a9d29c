/*
 * Turns a picture into a hit shape of one bit per pixel and serves it by name through the resource
 * manager. init() reads the alpha of a locked picture into bits_, and solid() reads it back with
 * the same row-by-row bit numbering; ReadPixel() and to_memory_image() go through solid(). The
 * resource builds its mask in the constructor or in reload() and then lets the picture go.
 * get_input_mask() needs register_input_mask_loader() to have run on the same manager, since both
 * use type_name() as the key.
 */
#include "game/world/renderables/InputMasks.h"

#include "framework/core/app/App.h"
#include "framework/graphics/ImageLinkRegistry.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageLoader.h"
#include "talvo/Exception.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Adding 31 rounds up to whole 32-bit words: 10 by 10 pixels are 100 bits and take 4 words. The
// factors are widened first so that the product is not computed in int.
std::size_t bit_words(int width, int height)
{
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 31) / 32;
}

} // namespace

InputMaskImage::~InputMaskImage() = default;

int InputMaskImage::GetMemorySize() { return static_cast<int>(sizeof(InputMaskImage)); }

void InputMaskImage::do_lock(Lock& lock, const Kiln::IntRect& rect, int) { lock.Set(rect, nullptr, 0); }

// The unsigned casts turn a negative coordinate into a huge one, so one comparison per axis covers
// both ends. With width 10, pixel (3, 4) is bit 43: word 1, bit 11.
bool InputMaskImage::solid(int x, int y) const
{
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(mWidth) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(mHeight))
        return false;
    const std::size_t bit = static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x);
    return (bits_[bit / 32] >> (bit % 32)) & 1u;
}

Kiln::Color InputMaskImage::ReadPixel(int x, int y)
{
    return solid(x, y) ? Kiln::Color(0, 0, 0, 255) : Kiln::Color(0, 0, 0, 0);
}

void InputMaskImage::init(Kiln::Image& picture)
{
    ProfileBlock block("InputMaskImage::init");
    bits_.clear();
    SetFilePath(picture.GetFilePath());
    mWidth = std::max(picture.GetWidth(), 0);
    mHeight = std::max(picture.GetHeight(), 0);
    // The bits start clear at full size, so a picture that gives no pixels when locked leaves a
    // mask that solid() can still index, with nothing solid in it.
    bits_.assign(bit_words(mWidth, mHeight), 0u);
    if (mWidth == 0 || mHeight == 0)
        return;
    Lock lock(&picture, Kiln::IntRect(0, 0, mWidth, mHeight), 1);
    if (!lock.mBits || lock.mRect.width < mWidth || lock.mRect.height < mHeight)
        return;
    const std::size_t pitch = static_cast<std::size_t>(lock.mPitch / 4);
    for (int y = 0; y < mHeight; ++y) {
        const std::uint32_t* row = lock.mBits + static_cast<std::size_t>(y) * pitch;
        for (int x = 0; x < mWidth; ++x) {
            // The top byte is the alpha; even 1 out of 255 makes the pixel solid.
            if ((row[x] >> 24) != 0) {
                const std::size_t bit =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x);
                bits_[bit / 32] |= 1u << (bit % 32);
            }
        }
    }
}

std::shared_ptr<Kiln::MemoryImage> InputMaskImage::to_memory_image() const
{
    if (mWidth <= 0 || mHeight <= 0)
        return nullptr;
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(mWidth, mHeight);
    std::uint32_t* bits = image->GetBits();
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)] =
                solid(x, y) ? 0xFF000000u : 0u;
    image->MarkBitsChanged();
    return image;
}

ResourceInputMask::ResourceInputMask(const std::string& path, const std::string& options)
    : Kiln::ResourceImage(path, options)
{
    if (mImage) {
        auto mask = std::make_shared<InputMaskImage>();
        mask->init(*mImage);
        mask_ = std::move(mask);
        // From here on the mask stands for the resource, so the picture's reference is dropped.
        mImage.reset();
    }
}

ResourceInputMask::~ResourceInputMask() { mask_.reset(); }

std::uint32_t ResourceInputMask::size() const { return mask_ ? static_cast<std::uint32_t>(mask_->GetMemorySize()) : 0; }

bool ResourceInputMask::is_empty() const { return !mask_; }

// The resource itself holds one reference, so a count above 1 means that somebody else holds the
// mask too.
bool ResourceInputMask::is_used() const { return !mask_ || mask_.use_count() > 1; }

void ResourceInputMask::reload()
{
    mask_.reset();
    std::shared_ptr<Kiln::Image> picture = Kiln::GetImageLinkRegistry().LoadLink(path(), true);
    if (!picture) {
        if (std::unique_ptr<ImageLib::Image> file = ImageLib::LoadImageFile(path(), true)) {
            auto image = std::make_shared<Kiln::MemoryImage>();
            image->SetFilePath(path());
            image->SetBits(file->Bits(), file->mWidth, file->mHeight, true);
            picture = std::move(image);
        }
    }
    if (picture) {
        // A new object is filled instead of the old one, so whoever still holds the old mask keeps
        // it unchanged until asking for the name again.
        auto mask = std::make_shared<InputMaskImage>();
        mask->init(*picture);
        mask_ = std::move(mask);
    }
    fire_reload_callbacks();
}

std::shared_ptr<talvo::resources::Resource> ResourceInputMaskLoader::load(const std::string& path,
                                                                          const std::string& options)
{
    return std::make_shared<ResourceInputMask>(path, options);
}

void register_input_mask_loader(talvo::resources::ResourceManager& manager)
{
    manager.register_loader(ResourceInputMask::type_name(), std::make_shared<ResourceInputMaskLoader>());
}

std::shared_ptr<InputMaskImage> get_input_mask(const std::string& name)
{
    Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    const std::shared_ptr<talvo::resources::ResourceManager> manager = app ? app->mResourceRegistry : nullptr;
    if (!manager)
        TALVO_THROW(talvo::Exception("Input masks need the application's resource manager"));
    const std::shared_ptr<talvo::resources::Resource> resource = manager->do_load(ResourceInputMask::type_name(), name, "");
    const auto* mask = dynamic_cast<const ResourceInputMask*>(resource.get());
    return mask ? mask->mask() : nullptr;
}

} // namespace talvo::kiln_game::kv_engine
