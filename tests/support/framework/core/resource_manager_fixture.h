/*
 * Feeds a resource manager from in-memory tables instead of files and devices. A test fills one
 * double with the paths that should load, a scope guard installs it as the image, font and sound
 * faces, and the objects it hands out carry text telling how they were requested. Request lists,
 * volumes and released ids stay in the double for checking afterwards. A manager subclass opens
 * the protected tables, so that both ends of a load can be compared.
 */
#pragma once
// Test doubles for what the resource manager loads through: images, fonts
// and sounds. The graphics layer's real classes are not linked into this
// test program, so small stand-ins take their names here.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/resources/AnimInfo.h"
#include "framework/core/resources/ResourceManager.h"
#include "framework/core/resources/ResourceManagerParts.h"

namespace Kiln {

// The virtual destructor also makes the type polymorphic, which the dynamic_cast in AsMemoryImage
// depends on.
class Image {
public:
    explicit Image(std::string path) : mPath(std::move(path)) {}
    virtual ~Image() = default;
    std::string mPath;
};

class MemoryImage : public Image {
public:
    using Image::Image;
    bool mPurgeBits = false;
    std::unique_ptr<AnimInfo> mAnimInfo;
    std::int32_t mNumRows = 0;
    std::int32_t mNumCols = 0;
    // Counts the ApplyImageSettings calls that asked for a purge, so a repeated one shows up as 2.
    int mPurged = 0;
};

class Font {
public:
    explicit Font(std::string what) : mWhat(std::move(what)) {}
    virtual ~Font() = default;
    std::string mWhat;
};

class ImageFont : public Font {
public:
    using Font::Font;
    // True unless CreateImageFont finds the descriptor in mBadDescriptors.
    bool mInitialised = true;
    std::vector<std::string> mTags;
    int mPrepared = 0;
};

} // namespace Kiln

namespace rmtest {

// All three faces in one double, so that a test can arrange every kind.
class FakeParts : public Kiln::ImageResourceParts, public Kiln::FontResourceParts, public Kiln::SoundResourceParts {
public:
    // Images by path: "memory" (a memory image) or "other" (another kind).
    std::map<std::string, std::string> mImages;
    // Font descriptors that fail to load.
    std::set<std::string> mBadDescriptors;
    // Paths the application's font registry knows.
    std::set<std::string> mRegistryFonts;
    // Sound files that load, and the sound ids in use.
    std::set<std::string> mSounds;
    // LoadSound adds to this set and ReleaseSound removes from it; a test can also fill it
    // beforehand to make ids look taken.
    std::set<std::int32_t> mUsedIds;
    // Ids run from 0 to one below this limit; setting it to 0 makes GetFreeSoundId fail at once.
    std::int32_t mSoundIdLimit = 512;

    std::vector<std::string> mImageRequests;
    std::vector<std::string> mFontsMade;
    std::map<std::int32_t, double> mVolumes;
    std::map<std::int32_t, std::int32_t> mPans;
    std::map<std::int32_t, std::string> mLoadedSounds;
    std::vector<std::int32_t> mReleasedSounds;

    std::shared_ptr<Kiln::Image> FindSharedImage(const std::string& path) override
    {
        // Noted before the lookup, so paths that are not found appear in the list too.
        mImageRequests.push_back(path);
        const auto it = mImages.find(path);
        if (it == mImages.end())
            return nullptr;
        if (it->second == "memory")
            return std::make_shared<Kiln::MemoryImage>(path);
        // A new object is made on each call, even for a path asked for before; tests must not
        // expect equal pointers from this double.
        return std::make_shared<Kiln::Image>(path);
    }
    Kiln::MemoryImage* AsMemoryImage(Kiln::Image& image) override { return dynamic_cast<Kiln::MemoryImage*>(&image); }
    void ApplyImageSettings(Kiln::MemoryImage& image, bool purgeBits, const Kiln::AnimInfo* anim, std::int32_t rows,
                            std::int32_t cols) override
    {
        image.mPurgeBits = purgeBits;
        // The image gets its own copy, so the caller's AnimInfo may go away afterwards. A null
        // anim leaves an earlier copy in place.
        if (anim)
            image.mAnimInfo = std::make_unique<Kiln::AnimInfo>(*anim);
        image.mNumRows = rows;
        image.mNumCols = cols;
        if (purgeBits)
            ++image.mPurged;
    }
    std::shared_ptr<Kiln::Font> CreateSysFont(const std::string& face, std::int32_t size, bool bold, bool italic,
                                              bool underline) override
    {
        // The style marks appear only when set: face "Arial", size 12, bold and underlined gives
        // "sys:Arial:12:b:u".
        const std::string what =
            "sys:" + face + ":" + std::to_string(size) + (bold ? ":b" : "") + (italic ? ":i" : "") + (underline ? ":u" : "");
        mFontsMade.push_back(what);
        return std::make_shared<Kiln::Font>(what);
    }
    std::shared_ptr<Kiln::Font> CreateImageFont(const std::shared_ptr<Kiln::Image>& image,
                                                const std::string& descriptor) override
    {
        // The image must not be null, since its path becomes part of the text.
        const std::string what = "image:" + image->mPath + ":" + descriptor;
        mFontsMade.push_back(what);
        auto font = std::make_shared<Kiln::ImageFont>(what);
        // A bad descriptor still yields a font, only marked as not initialised; the failure shows
        // through IsFontDataInitialised and not as a null result.
        font->mInitialised = mBadDescriptors.count(descriptor) == 0;
        return font;
    }
    std::shared_ptr<Kiln::Font> FindResourceFont(const std::string& path) override
    {
        if (!mRegistryFonts.count(path))
            return nullptr;
        mFontsMade.push_back("registry:" + path);
        return std::make_shared<Kiln::ImageFont>("registry:" + path);
    }
    Kiln::ImageFont* AsImageFont(Kiln::Font& font) override { return dynamic_cast<Kiln::ImageFont*>(&font); }
    bool IsFontDataInitialised(Kiln::ImageFont& font) override { return font.mInitialised; }
    void AddFontTag(Kiln::ImageFont& font, const std::string& tag) override { font.mTags.push_back(tag); }
    void PrepareFont(Kiln::ImageFont& font) override { ++font.mPrepared; }

    std::int32_t GetFreeSoundId() override
    {
        // Finds the lowest unused id without reserving it: with 0 and 1 in use it returns 2, and
        // returns 2 again until LoadSound takes that id.
        for (std::int32_t id = 0; id < mSoundIdLimit; ++id)
            if (!mUsedIds.count(id))
                return id;
        return -1;
    }
    bool LoadSound(std::int32_t id, const std::string& path) override
    {
        // An unknown path fails before anything is recorded, so the id stays free.
        if (!mSounds.count(path))
            return false;
        mUsedIds.insert(id);
        mLoadedSounds[id] = path;
        return true;
    }
    bool SetBaseVolume(std::int32_t id, double volume) override
    {
        mVolumes[id] = volume;
        return true;
    }
    bool SetBasePan(std::int32_t id, std::int32_t pan) override
    {
        mPans[id] = pan;
        return true;
    }
    void ReleaseSound(std::int32_t id) override
    {
        // The release is noted even for an id that was not in use. Volume and pan entries are
        // kept, so a test can still read them after the release.
        mUsedIds.erase(id);
        mLoadedSounds.erase(id);
        mReleasedSounds.push_back(id);
    }
};

// Installs the faces for the lifetime of the object; a null face leaves
// its kind without one.
class PartsScope {
public:
    // One double serves as all three faces; a null pointer here installs none of them.
    explicit PartsScope(const std::shared_ptr<FakeParts>& parts) : PartsScope(parts, parts, parts) {}
    // What each setter returns is kept as the face to put back. The setters run in the order the
    // members are declared: images, fonts, sounds.
    PartsScope(std::shared_ptr<Kiln::ImageResourceParts> images, std::shared_ptr<Kiln::FontResourceParts> fonts,
               std::shared_ptr<Kiln::SoundResourceParts> sounds)
        : mImages(Kiln::SetImageResourceParts(std::move(images))), mFonts(Kiln::SetFontResourceParts(std::move(fonts))),
          mSounds(Kiln::SetSoundResourceParts(std::move(sounds)))
    {
    }
    ~PartsScope()
    {
        // Scopes may nest, but must end in reverse order of creation, or an outer scope's faces
        // would be put back too late.
        Kiln::SetImageResourceParts(mImages);
        Kiln::SetFontResourceParts(mFonts);
        Kiln::SetSoundResourceParts(mSounds);
    }
    PartsScope(const PartsScope&) = delete;
    PartsScope& operator=(const PartsScope&) = delete;

private:
    std::shared_ptr<Kiln::ImageResourceParts> mImages;
    std::shared_ptr<Kiln::FontResourceParts> mFonts;
    std::shared_ptr<Kiln::SoundResourceParts> mSounds;
};

// A manager whose tables the tests may read.
class TestManager : public Kiln::ResourceManager {
public:
    explicit TestManager(Kiln::KilnAppBase* app = nullptr) : ResourceManager(app) {}
    using ResourceManager::mFontMap;
    using ResourceManager::mImageMap;
    using ResourceManager::mResGroupMap;
    using ResourceManager::mSoundMap;

    ImageRes* Image(const std::string& id) { return Get<ImageRes>(mImageMap, id); }
    SoundRes* Sound(const std::string& id) { return Get<SoundRes>(mSoundMap, id); }
    FontRes* FontEntry(const std::string& id) { return Get<FontRes>(mFontMap, id); }
    // Lists the ids in the group's own order. An unknown group and an empty one both give an empty
    // list.
    std::vector<std::string> GroupIds(const std::string& group)
    {
        std::vector<std::string> ids;
        const auto it = mResGroupMap.find(group);
        if (it != mResGroupMap.end())
            for (const BaseRes* res : it->second)
                ids.push_back(res->mId);
        return ids;
    }

private:
    // The cast is unchecked, so T must match what the table holds; the accessors above fix the
    // pairs. Using find rather than operator[] keeps a lookup of a missing id from adding an
    // entry.
    template <class T>
    static T* Get(ResMap& table, const std::string& id)
    {
        const auto it = table.find(id);
        return it == table.end() ? nullptr : static_cast<T*>(it->second.get());
    }
};

} // namespace rmtest
