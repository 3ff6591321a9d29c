#pragma once
// What the resource manager uses of the layers that make images, fonts and
// sounds. Those classes live above the framework core, so the manager holds
// them only through shared pointers and reaches them through this
// interface; the application registers an implementation at start-up.

#include <cstdint>
#include <memory>
#include <string>

namespace Kiln {

class AnimInfo;
class Font;
class Image;
class ImageFont;
class MemoryImage;

class ResourceManagerParts {
public:
    virtual ~ResourceManagerParts() = default;

    // Images.
    // The application's shared image of a path; empty when it cannot be
    // loaded.
    virtual std::shared_ptr<Image> FindSharedImage(const std::string& path) = 0;
    // The memory image behind an image; null for any other kind of image.
    virtual MemoryImage* AsMemoryImage(Image& image) = 0;
    // Hands a freshly loaded memory image its manifest settings: the
    // purge-bits flag, its own copy of the animation (null: not animated),
    // the row and column counts; then purges its bits when purgeBits is set.
    virtual void ApplyImageSettings(MemoryImage& image, bool purgeBits, const AnimInfo* anim, std::int32_t rows,
                                    std::int32_t cols) = 0;

    // Fonts.
    // A font drawn by the system (Cyrillic character set).
    virtual std::shared_ptr<Font> CreateSysFont(const std::string& face, std::int32_t pointSize, bool bold,
                                                bool italic, bool underline) = 0;
    // A bitmap font over an image, from a font descriptor.
    virtual std::shared_ptr<Font> CreateImageFont(const std::shared_ptr<Image>& image,
                                                  const std::string& descriptor) = 0;
    // The shared font of a path from the application's resource registry.
    virtual std::shared_ptr<Font> FindResourceFont(const std::string& path) = 0;
    // The image font behind a font; null for any other kind of font.
    virtual ImageFont* AsImageFont(Font& font) = 0;
    // Whether the image font's descriptor was read.
    virtual bool IsFontDataInitialised(ImageFont& font) = 0;
    virtual void AddFontTag(ImageFont& font, const std::string& tag) = 0;
    virtual void PrepareFont(ImageFont& font) = 0;

    // Sounds, in the application's sound manager.
    // The lowest free sound id, -1 when all are used.
    virtual std::int32_t GetFreeSoundId() = 0;
    virtual bool LoadSound(std::int32_t id, const std::string& path) = 0;
    virtual bool SetBaseVolume(std::int32_t id, double volume) = 0;
    virtual bool SetBasePan(std::int32_t id, std::int32_t pan) = 0;
    virtual void ReleaseSound(std::int32_t id) = 0;
};

// The process-wide parts; null until registered.
ResourceManagerParts* GetResourceManagerParts();
// Registers the parts (null: none); returns the ones registered before.
std::shared_ptr<ResourceManagerParts> SetResourceManagerParts(std::shared_ptr<ResourceManagerParts> parts);

} // namespace Kiln
