#pragma once
// What the resource manager uses of the layers that make images, fonts and
// sounds: one face per kind. Those classes live above the framework core, so
// the manager holds them only through shared pointers and reaches them
// through these faces; the program's composition installs each one. A
// missing face makes loading of its kind fail with a logged error.

#include <cstdint>
#include <memory>
#include <string>

namespace Kiln {

class AnimInfo;
class Font;
class Image;
class ImageFont;
class MemoryImage;

class ImageResourceParts {
public:
    virtual ~ImageResourceParts() = default;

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
};

class FontResourceParts {
public:
    virtual ~FontResourceParts() = default;

    // A font drawn by the system (Cyrillic character set).
    virtual std::shared_ptr<Font> CreateSysFont(const std::string& face, std::int32_t pointSize, bool bold, bool italic,
                                                bool underline) = 0;
    // A bitmap font over an image, from a font descriptor.
    virtual std::shared_ptr<Font> CreateImageFont(const std::shared_ptr<Image>& image, const std::string& descriptor) = 0;
    // The shared font of a path from the application's resource registry.
    virtual std::shared_ptr<Font> FindResourceFont(const std::string& path) = 0;
    // The image font behind a font; null for any other kind of font.
    virtual ImageFont* AsImageFont(Font& font) = 0;
    // Whether the image font's descriptor was read.
    virtual bool IsFontDataInitialised(ImageFont& font) = 0;
    virtual void AddFontTag(ImageFont& font, const std::string& tag) = 0;
    virtual void PrepareFont(ImageFont& font) = 0;
};

// Sounds, in the application's sound manager.
class SoundResourceParts {
public:
    virtual ~SoundResourceParts() = default;

    // The lowest free sound id, -1 when all are used.
    virtual std::int32_t GetFreeSoundId() = 0;
    virtual bool LoadSound(std::int32_t id, const std::string& path) = 0;
    virtual bool SetBaseVolume(std::int32_t id, double volume) = 0;
    virtual bool SetBasePan(std::int32_t id, std::int32_t pan) = 0;
    virtual void ReleaseSound(std::int32_t id) = 0;
};

// The process-wide faces; empty until installed. Each Set installs a face
// (null: none) and returns the one installed before.
std::shared_ptr<ImageResourceParts> GetImageResourceParts();
std::shared_ptr<ImageResourceParts> SetImageResourceParts(std::shared_ptr<ImageResourceParts> parts);
std::shared_ptr<FontResourceParts> GetFontResourceParts();
std::shared_ptr<FontResourceParts> SetFontResourceParts(std::shared_ptr<FontResourceParts> parts);
std::shared_ptr<SoundResourceParts> GetSoundResourceParts();
std::shared_ptr<SoundResourceParts> SetSoundResourceParts(std::shared_ptr<SoundResourceParts> parts);

} // namespace Kiln
