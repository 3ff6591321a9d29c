#pragma once
// The framework resource manager: the images, sounds and fonts that
// resource manifests name by id, loaded and released group by group.
//
// Manifest vocabulary:
//   <ResourceManifest>
//     <Resources id="group">
//       <SetDefaults path="folder" idprefix="PREFIX_"/>
//       <Image path="a.png" id="..." rows=".." cols=".." anim="loop" .../>
//       <Sound path="s" volume="0.5" pan="100"/>
//       <Font path="font.txt" image="font.png" tags="..."/>
//       <Font path="!sys:Arial" size="12" bold="1"/>
//     </Resources>
//   </ResourceManifest>
// Group names compare without regard to case everywhere; ids compare
// exactly.

#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "framework/core/resources/AnimInfo.h"

namespace Kiln {

class Font;
class Image;
class KilnAppBase;
class XMLElement;
class XMLParser;

// Orders group names without regard to ASCII case.
struct GroupNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(const std::string& text) : mText(text) {}
    const char* what() const noexcept override { return mText.c_str(); }

    std::string mText;
};

class ResourceManager {
public:
    enum ResType : std::int32_t { ResType_Image = 0, ResType_Sound = 1, ResType_Font = 2 };
    using AttributeMap = std::map<std::wstring, std::wstring>;

    class BaseRes {
    public:
        explicit BaseRes(ResType type) : mType(type) {}
        virtual ~BaseRes() = default;
        // Drops what loading made; the entry can be loaded again.
        virtual void ReleaseResource() {}

        ResType mType;
        std::string mId;
        std::string mResGroup;
        std::string mPath;
        AttributeMap mXMLAttributes; // every attribute of the element
        bool mFromProgram = false;   // path "!program": the program supplies it
    };

    class ImageRes : public BaseRes {
    public:
        ImageRes() : BaseRes(ResType_Image) {}
        void ReleaseResource() override { mImage.reset(); }

        std::shared_ptr<Image> mImage;
        std::string mAlphaImage;
        std::string mAlphaGridImage;
        std::string mVariant;
        bool mAutoFindAlpha = true;
        bool mPalletize = false;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mDDSurface = false;
        bool mPurgeBits = false;
        bool mMinimizeSubdivisions = false;
        std::int32_t mRows = 1;
        std::int32_t mCols = 1;
        std::uint32_t mAlphaColor = 0xFFFFFF;
        AnimInfo mAnimInfo;
    };

    class SoundRes : public BaseRes {
    public:
        SoundRes() : BaseRes(ResType_Sound) {}
        // Frees the id in the sound manager.
        void ReleaseResource() override;

        std::int32_t mSoundId = -1;
        double mVolume = -1.0; // below 0: keep the base volume
        std::int32_t mPanning = 0;
    };

    class FontRes : public BaseRes {
    public:
        FontRes() : BaseRes(ResType_Font) {}
        void ReleaseResource() override
        {
            mFont.reset();
            mImage.reset();
        }

        std::shared_ptr<Font> mFont;
        std::shared_ptr<Image> mImage; // the image an image font is built over
        std::string mImagePath;
        std::string mTags;
        bool mSysFont = false; // path "!sys:" + face name
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        bool mShadow = false;
        std::int32_t mSize = 0;
    };

    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;
    using ResList = std::list<BaseRes*>;
    using ResGroupMap = std::map<std::string, ResList, GroupNameLess>;

    explicit ResourceManager(KilnAppBase* app);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Reads one manifest into the tables; false, with the first error in
    // GetErrorText, when it could not be read completely.
    bool ReadManifest(const std::string& fileName);

    bool IsGroupLoaded(const std::string& group) const;
    // Images and fonts by id: Load* loads an entry that is not loaded yet,
    // Find* never loads. Empty for unknown ids and program entries.
    std::shared_ptr<Image> LoadImageById(const std::string& id);
    std::shared_ptr<Image> FindImage(const std::string& id) const;
    std::shared_ptr<Font> LoadFontById(const std::string& id);
    std::shared_ptr<Font> FindFont(const std::string& id) const;
    // Entries of the group that the program does not supply; all entries
    // when the group is empty.
    std::int32_t GetGroupResourceCount(const std::string& group) const;
    std::string GetErrorText() const { return mError; }
    bool HadError() const { return mHasFailed; }
    // Records the first error of a run; always false.
    bool RecordError(const std::string& text);

    // Require* on a known program entry gives an empty result instead of
    // throwing.
    void SetAllowMissingProgramImages(bool allow) { mAllowMissingProgramResources = allow; }
    // A repeated id in a manifest updates the existing entry.
    void SetAllowAlreadyDefinedResources(bool allow) { mAllowAlreadyDefinedResources = allow; }
    bool HadAlreadyDefinedError() const { return mHadAlreadyDefinedError; }

    // Manifest reading.
    virtual bool ReadCommonEntry(XMLElement& element, std::unique_ptr<BaseRes> res, ResMap& table, BaseRes*& entry);
    virtual bool ReadSoundEntry(XMLElement& element);
    virtual bool ReadImageEntry(XMLElement& element);
    virtual bool ReadFontEntry(XMLElement& element);
    virtual bool ReadDefaults(XMLElement& element);
    virtual bool ReadGroupBody();
    // Releasing: drops a use of the group; its entries are released when no
    // use is left.
    virtual void ReleaseGroup(const std::string& group);
    virtual void ReleaseGroupEntries(ResMap& table, const std::string& group);
    // Loading one entry.
    virtual bool LoadImageEntry(ImageRes* res);
    virtual bool LoadFontEntry(FontRes* res);
    virtual bool LoadSoundEntry(SoundRes* res);
    virtual ~ResourceManager();
    // Loads the next entry of the group begun with BeginGroupLoad; false at
    // its end or after a failure.
    virtual bool LoadNextEntry();
    virtual void OnEntryLoaded(BaseRes*) {}
    virtual void BeginGroupLoad(const std::string& group);
    virtual void MarkGroupLoaded(const std::string& group);
    virtual bool LoadGroup(const std::string& group);
    // The loaded resource of an id; throws ResourceManagerException (with
    // this lookup's error) when there is none.
    virtual std::shared_ptr<Image> RequireImage(const std::string& id);
    virtual std::int32_t RequireSound(const std::string& id);
    virtual std::shared_ptr<Font> RequireFont(const std::string& id);

protected:
    bool ReadResources();
    // The application's shared image of a path (empty when it cannot be
    // loaded); without an application, the image face's.
    std::shared_ptr<Image> FindSharedImage(const std::string& path);
    bool Fail(const std::string& text) { return RecordError(text); }
    [[noreturn]] void ThrowLookupError(const std::string& text);

    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    XMLParser* mXMLParser = nullptr;
    std::string mError;
    bool mHasFailed = false;
    KilnAppBase* mApp;
    std::string mCurResGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    bool mAllowMissingProgramResources = false;
    bool mAllowAlreadyDefinedResources = false;
    bool mHadAlreadyDefinedError = false;
    ResGroupMap mResGroupMap;
    // The group being loaded and the loading cursor in its list.
    ResList* mCurResGroupList = nullptr;
    ResList::iterator mCurResGroupListItr;
    // The group a manifest is reading, apart from the one being loaded.
    std::string mManifestGroup;
    ResList* mManifestGroupList = nullptr;
    std::set<std::string, GroupNameLess> mLoadedGroups;
    std::map<std::string, std::int32_t, GroupNameLess> mGroupUseCounts;
};

} // namespace Kiln
