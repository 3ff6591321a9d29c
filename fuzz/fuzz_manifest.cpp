// Resource manifests: read one, then load and release every group it
// defines, over stand-ins for the images, fonts and sounds it names.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/resources/AnimInfo.h"
#include "framework/core/resources/ResourceManager.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"

// The graphics layer is not linked here: small stand-ins take the names
// the manager only holds through shared pointers.
namespace Kiln {

class Image {
public:
    // The virtual destructor makes the type polymorphic, which the dynamic_cast in AsMemoryImage
    // needs.
    virtual ~Image() = default;
};

class MemoryImage : public Image {
public:
    // Stays null unless ApplyImageSettings is handed an AnimInfo.
    std::unique_ptr<AnimInfo> mAnimInfo;
};

class Font {
public:
    virtual ~Font() = default;
};

class ImageFont : public Font {
public:
    std::vector<std::string> mTags;
};

} // namespace Kiln

namespace fuzz_manifest {
namespace {

// Everything loads, except what names "missing"; sound ids run out.
class Parts : public Kiln::ImageResourceParts, public Kiln::FontResourceParts, public Kiln::SoundResourceParts {
public:
    // A path such as "gfx/missing_a" gives null, which takes the manager through its failure path.
    // Any other path gives a new image on each call, so two requests for one path share nothing
    // here.
    std::shared_ptr<Kiln::Image> FindSharedImage(const std::string& path) override
    {
        if (path.find("missing") != std::string::npos)
            return nullptr;
        return std::make_shared<Kiln::MemoryImage>();
    }
    Kiln::MemoryImage* AsMemoryImage(Kiln::Image& image) override { return dynamic_cast<Kiln::MemoryImage*>(&image); }
    void ApplyImageSettings(Kiln::MemoryImage& image, bool, const Kiln::AnimInfo* anim, std::int32_t, std::int32_t) override
    {
        // The AnimInfo is copied, so the image does not depend on the caller's pointer after the
        // call.
        if (anim)
            image.mAnimInfo = std::make_unique<Kiln::AnimInfo>(*anim);
    }
    std::shared_ptr<Kiln::Font> CreateSysFont(const std::string&, std::int32_t, bool, bool, bool) override
    {
        // A plain Font, for which AsImageFont returns null; the other two font makers return an
        // ImageFont.
        return std::make_shared<Kiln::Font>();
    }
    std::shared_ptr<Kiln::Font> CreateImageFont(const std::shared_ptr<Kiln::Image>&, const std::string&) override
    {
        return std::make_shared<Kiln::ImageFont>();
    }
    std::shared_ptr<Kiln::Font> FindResourceFont(const std::string& path) override
    {
        if (path.find("missing") != std::string::npos)
            return nullptr;
        return std::make_shared<Kiln::ImageFont>();
    }
    Kiln::ImageFont* AsImageFont(Kiln::Font& font) override { return dynamic_cast<Kiln::ImageFont*>(&font); }
    bool IsFontDataInitialised(Kiln::ImageFont&) override { return true; }
    void AddFontTag(Kiln::ImageFont& font, const std::string& tag) override { font.mTags.push_back(tag); }
    void PrepareFont(Kiln::ImageFont&) override {}
    // Hands out 0 to 63, then -1 from the 65th call on. ReleaseSound gives nothing back, and an id
    // whose LoadSound fails stays spent.
    std::int32_t GetFreeSoundId() override { return mNextSound < 64 ? mNextSound++ : -1; }
    bool LoadSound(std::int32_t, const std::string& path) override { return path.find("missing") == std::string::npos; }
    bool SetBaseVolume(std::int32_t, double) override { return true; }
    bool SetBasePan(std::int32_t, std::int32_t) override { return true; }
    void ReleaseSound(std::int32_t) override {}

private:
    std::int32_t mNextSound = 0;
};

// The manager, with the names of the groups it read.
class Manager : public Kiln::ResourceManager {
public:
    Manager() : ResourceManager(nullptr) {}
    std::vector<std::string> Groups() const
    {
        std::vector<std::string> groups;
        for (const auto& [name, entries] : mResGroupMap)
            groups.push_back(name);
        return groups;
    }
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> ids;
        // The list holds pointers so that the tables are not copied. An id present in two tables
        // is listed twice.
        for (const ResMap* table : {&mImageMap, &mSoundMap, &mFontMap})
            for (const auto& [id, entry] : *table)
                ids.push_back(id);
        return ids;
    }
};

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_manifest)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_manifest)(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("resources.xml", data, size);
    // One object serves all three interfaces, and a new one for each input starts the sound ids at
    // 0 again.
    const auto parts = std::make_shared<Parts>();
    const auto previousImages = Kiln::SetImageResourceParts(parts);
    const auto previousFonts = Kiln::SetFontResourceParts(parts);
    const auto previousSounds = Kiln::SetSoundResourceParts(parts);
    {
        Manager manager;
        manager.ReadManifest(path);
        // The names are copies, so loading and releasing groups cannot disturb the loops over
        // them.
        const std::vector<std::string> groups = manager.Groups();
        for (const std::string& group : groups)
            manager.LoadGroup(group);
        // Each id goes to all three loaders whatever table it came from, so a font's id is also
        // asked for as an image and as a sound.
        for (const std::string& id : manager.Ids()) {
            manager.LoadImageById(id);
            manager.LoadFontById(id);
            // A refused sound is an accepted outcome. Catching it inside the loop lets the
            // remaining ids be tried and the groups be released.
            try {
                manager.RequireSound(id);
            } catch (const Kiln::ResourceManagerException&) {
            }
        }
        for (const std::string& group : groups)
            manager.ReleaseGroup(group);
    }
    Kiln::SetImageResourceParts(previousImages);
    Kiln::SetFontResourceParts(previousFonts);
    Kiln::SetSoundResourceParts(previousSounds);
    return 0;
}

} // namespace fuzz_manifest
