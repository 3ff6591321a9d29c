// Loading and releasing the resource manager's groups and entries.

#include "framework/core/resources/ResourceManager.h"

#include <algorithm>
#include <mutex>

#include "framework/core/app/App.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/core/util/Format.h"
#include "framework/core/util/Paths.h"
#include "framework/core/util/System.h"
#include "framework/core/xml/XmlParser.h"
#include "talvo/Log.h"

namespace Kiln {

namespace {

// One installed face of a kind, swapped under a lock; users hold their own
// reference while they work with it.
template <class Face>
class InstalledFace {
public:
    std::shared_ptr<Face> Get()
    {
        std::lock_guard<std::mutex> hold(mLock);
        return mFace;
    }
    // Hands back the previous face. The caller drops that reference after the lock is released, so
    // a face's destructor doesn't run while mLock is held.
    std::shared_ptr<Face> Set(std::shared_ptr<Face> face)
    {
        std::lock_guard<std::mutex> hold(mLock);
        mFace.swap(face);
        return face;
    }

private:
    std::mutex mLock;
    std::shared_ptr<Face> mFace;
};

// Each Face type gets its own static holder, built on first use, so the image, font and sound
// faces are independent of each other.
template <class Face>
InstalledFace<Face>& Installed()
{
    static InstalledFace<Face> face;
    return face;
}

// Changes only A to Z and leaves other bytes as they are, whatever the locale.
unsigned char LowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Equality is derived from the ordering, so it agrees with the maps and sets keyed by
// GroupNameLess: "Fonts" and "FONTS" are one group.
bool SameGroup(const std::string& a, const std::string& b) { return !GroupNameLess()(a, b) && !GroupNameLess()(b, a); }

// The face that loading of a kind needs; logs once per call when it is not
// installed.
template <class Face>
std::shared_ptr<Face> PartsFor(const char* what)
{
    std::shared_ptr<Face> parts = Installed<Face>().Get();
    if (!parts)
        talvo::log_error.write("Resource manager: no ") << what << " loader is registered\n";
    return parts;
}

// False also when no image face is installed. It asks for the face without PartsFor, so a mere
// check logs nothing.
bool IsMemoryImage(const std::shared_ptr<Image>& image)
{
    if (!image)
        return false;
    const std::shared_ptr<ImageResourceParts> parts = GetImageResourceParts();
    return parts && parts->AsMemoryImage(*image);
}

} // namespace

std::shared_ptr<ImageResourceParts> GetImageResourceParts() { return Installed<ImageResourceParts>().Get(); }

// Returns the face that was installed before, which lets a caller put it back later.
std::shared_ptr<ImageResourceParts> SetImageResourceParts(std::shared_ptr<ImageResourceParts> parts)
{
    return Installed<ImageResourceParts>().Set(std::move(parts));
}

std::shared_ptr<FontResourceParts> GetFontResourceParts() { return Installed<FontResourceParts>().Get(); }

std::shared_ptr<FontResourceParts> SetFontResourceParts(std::shared_ptr<FontResourceParts> parts)
{
    return Installed<FontResourceParts>().Set(std::move(parts));
}

std::shared_ptr<SoundResourceParts> GetSoundResourceParts() { return Installed<SoundResourceParts>().Get(); }

std::shared_ptr<SoundResourceParts> SetSoundResourceParts(std::shared_ptr<SoundResourceParts> parts)
{
    return Installed<SoundResourceParts>().Set(std::move(parts));
}

// The casts to unsigned char keep bytes above 127 in a fixed order after ASCII, whether or not
// plain char is signed. A name that is a prefix of another sorts first.
bool GroupNameLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return LowerAscii(static_cast<unsigned char>(x)) < LowerAscii(static_cast<unsigned char>(y));
    });
}

void ResourceManager::SoundRes::ReleaseResource()
{
    if (mSoundId >= 0) {
        if (const auto parts = PartsFor<SoundResourceParts>("sound"))
            parts->ReleaseSound(mSoundId);
    }
    // Reset even when no sound face was there to free the id, so the entry counts as not loaded
    // and a second release does nothing.
    mSoundId = -1;
}

ResourceManager::ResourceManager(KilnAppBase* app) : mApp(app) {}

ResourceManager::~ResourceManager()
{
    // Entries are released explicitly because destroying a SoundRes doesn't give its sound id
    // back. The group lists hold bare pointers and own nothing, so they are just cleared.
    for (ResMap* table : {&mImageMap, &mSoundMap, &mFontMap}) {
        for (auto& [id, res] : *table)
            res->ReleaseResource();
        table->clear();
    }
    mGroupUseCounts.clear();
    mLoadedGroups.clear();
    mResGroupMap.clear();
}

bool ResourceManager::RecordError(const std::string& text)
{
    if (mHasFailed)
        return false;
    mHasFailed = true;
    mError = text;
    if (mXMLParser) {
        if (mXMLParser->GetCurrentLineNum() > 0)
            mError += " on Line " + std::to_string(mXMLParser->GetCurrentLineNum());
        if (!mXMLParser->GetFileName().empty())
            mError += " in File '" + mXMLParser->GetFileName() + "'";
    }
    return false;
}

void ResourceManager::ThrowLookupError(const std::string& text)
{
    RecordError(text);
    // Throws this lookup's own text, since mError may still hold an earlier error that RecordError
    // kept.
    throw ResourceManagerException(text);
}

// --- groups -----------------------------------------------------------------------

bool ResourceManager::IsGroupLoaded(const std::string& group) const { return mLoadedGroups.count(group) != 0; }

// Sets the cursor that LoadNextEntry advances and counts one use of the group. The use is counted
// before anything loads, so a group that is already loaded, or whose loading then fails, is
// counted too.
void ResourceManager::BeginGroupLoad(const std::string& group)
{
    mError.clear();
    mHasFailed = false;
    mCurResGroup = group;
    // Indexing creates an empty list for an unknown group, which then loads as a group with no
    // entries. Map nodes don't move, so the pointer survives the adding of other groups.
    mCurResGroupList = &mResGroupMap[group];
    mCurResGroupListItr = mCurResGroupList->begin();
    ++mGroupUseCounts.try_emplace(group, 0).first->second;
}

// Loads at most one entry per call, so a caller can spread a group over many steps. False means
// either the end or a failure; mHasFailed tells which.
bool ResourceManager::LoadNextEntry()
{
    if (mHasFailed || !mCurResGroupList)
        return false;
    while (mCurResGroupListItr != mCurResGroupList->end()) {
        // The cursor moves on before the entry is loaded, so it already points to the next one
        // when a load returns.
        BaseRes* res = *mCurResGroupListItr++;
        if (res->mFromProgram)
            continue;
        switch (res->mType) {
        case ResType_Image:
            // Entries that already hold their resource are passed over, which lets a group be
            // walked again after a partial load without loading them twice.
            if (!IsMemoryImage(static_cast<ImageRes*>(res)->mImage))
                return LoadImageEntry(static_cast<ImageRes*>(res));
            break;
        case ResType_Sound:
            if (static_cast<SoundRes*>(res)->mSoundId == -1)
                return LoadSoundEntry(static_cast<SoundRes*>(res));
            break;
        case ResType_Font:
            if (!static_cast<FontRes*>(res)->mFont)
                return LoadFontEntry(static_cast<FontRes*>(res));
            break;
        }
    }
    return false;
}

void ResourceManager::MarkGroupLoaded(const std::string& group) { mLoadedGroups.insert(group); }

bool ResourceManager::LoadGroup(const std::string& group)
{
    mError.clear();
    mHasFailed = false;
    // Comes before the loaded check so that every call counts a use. Two calls need two
    // ReleaseGroup calls before the entries go.
    BeginGroupLoad(group);
    if (IsGroupLoaded(group))
        return true;
    while (LoadNextEntry()) {
    }
    // A failed group is not marked as loaded, so the next LoadGroup walks its list again.
    if (mHasFailed)
        return false;
    MarkGroupLoaded(group);
    return true;
}

void ResourceManager::ReleaseGroup(const std::string& group)
{
    // A group without uses stays at 0 and is released at once.
    std::int32_t& uses = mGroupUseCounts.try_emplace(group, 0).first->second;
    if (uses > 0)
        --uses;
    // With a count of 2, the first call leaves 1 and returns here; the second reaches 0 and
    // releases the entries.
    if (uses != 0)
        return;
    ReleaseGroupEntries(mImageMap, group);
    ReleaseGroupEntries(mSoundMap, group);
    ReleaseGroupEntries(mFontMap, group);
    // Without this, the next LoadGroup would return early and leave the released entries empty.
    mLoadedGroups.erase(group);
}

void ResourceManager::ReleaseGroupEntries(ResMap& table, const std::string& group)
{
    for (auto& [id, res] : table) {
        // An empty group name matches every entry of the table.
        if (group.empty() || SameGroup(res->mResGroup, group))
            res->ReleaseResource();
    }
}

// Walks the tables instead of mResGroupMap, so asking for an unknown group gives 0 and doesn't
// create it.
std::int32_t ResourceManager::GetGroupResourceCount(const std::string& group) const
{
    std::int32_t count = 0;
    for (const ResMap* table : {&mImageMap, &mSoundMap, &mFontMap}) {
        if (group.empty()) {
            count += static_cast<std::int32_t>(table->size());
            continue;
        }
        for (const auto& [id, res] : *table) {
            if (SameGroup(res->mResGroup, group) && !res->mFromProgram)
                ++count;
        }
    }
    return count;
}

// --- loading entries ------------------------------------------------------------------

std::shared_ptr<Image> ResourceManager::FindSharedImage(const std::string& path)
{
    // Stays empty when there is neither an application nor an image face; both callers treat that
    // as a failed load.
    std::shared_ptr<Image> image;
    if (mApp)
        mApp->FindSharedImage(image, path, true);
    else if (const auto parts = PartsFor<ImageResourceParts>("image"))
        image = parts->FindSharedImage(path);
    return image;
}

bool ResourceManager::LoadImageEntry(ImageRes* res)
{
    std::shared_ptr<Image> image = FindSharedImage(res->mPath);
    const auto parts = image ? PartsFor<ImageResourceParts>("image") : nullptr;
    MemoryImage* memory = parts ? parts->AsMemoryImage(*image) : nullptr;
    if (!memory)
        return Fail(FormatString("Failed to load image: %s", res->mPath.c_str()));
    // The entry takes over the reference, which keeps the image behind memory alive through the
    // call below.
    res->mImage = std::move(image);
    const bool animated = res->mAnimInfo.mAnimType != AnimInfo::AnimType_None;
    // A null animation pointer stands for an image without animation; rows and columns are passed
    // either way.
    parts->ApplyImageSettings(*memory, res->mPurgeBits, animated ? &res->mAnimInfo : nullptr, res->mRows, res->mCols);
    OnEntryLoaded(res);
    return true;
}

bool ResourceManager::LoadSoundEntry(SoundRes* res)
{
    const auto parts = PartsFor<SoundResourceParts>("sound");
    if (!parts)
        return Fail(FormatString("Failed to load sound: %s", res->mPath.c_str()));
    const std::int32_t id = parts->GetFreeSoundId();
    if (id < 0)
        return Fail("Out of free sound ids");
    // The id is stored in the entry only after this succeeds, so a failed entry stays at -1 and
    // can be tried again.
    if (!parts->LoadSound(id, res->mPath))
        return Fail(FormatString("Failed to load sound: %s", res->mPath.c_str()));
    // A volume of 0.0 is a real setting and is applied; the default of -1.0 is skipped.
    if (res->mVolume >= 0.0)
        parts->SetBaseVolume(id, res->mVolume);
    if (res->mPanning != 0)
        parts->SetBasePan(id, res->mPanning);
    res->mSoundId = id;
    OnEntryLoaded(res);
    return true;
}

// Gets the font from one of three sources: a system face, an image with a font description, or a
// file path that may be shared or refer to another id. The result is checked and tagged in a local
// and stored last, so a failure leaves mFont empty.
bool ResourceManager::LoadFontEntry(FontRes* res)
{
    const auto parts = PartsFor<FontResourceParts>("font");
    if (!parts)
        return Fail(FormatString("Failed to load font: %s", res->mPath.c_str()));

    std::shared_ptr<Font> font;
    if (res->mSysFont) {
        // Bold is dropped on Windows 9x; the other styles are passed on unchanged.
        const bool bold = res->mBold && !IsWindows9x();
        font = parts->CreateSysFont(res->mPath, res->mSize, bold, res->mItalic, res->mUnderline);
    } else if (!res->mImagePath.empty()) {
        std::shared_ptr<Image> image = FindSharedImage(res->mImagePath);
        if (!image)
            return Fail(FormatString("Failed to load image: %s", res->mImagePath.c_str()));
        res->mImage = image;
        font = parts->CreateImageFont(image, res->mPath);
    } else {
        // Another entry of the same file lends its font.
        std::string path = res->mPath;
        NormalizeResourcePath(path);
        // Both paths are normalized as copies, so different spellings of one file match while the
        // entries keep their own text. Only entries whose font is loaded can lend it.
        for (const auto& [id, other] : mFontMap) {
            const auto* otherFont = static_cast<const FontRes*>(other.get());
            if (otherFont == res || !otherFont->mFont)
                continue;
            std::string otherPath = otherFont->mPath;
            NormalizeResourcePath(otherPath);
            if (otherPath == path) {
                font = otherFont->mFont;
                break;
            }
        }
        if (!font && res->mPath.starts_with("!ref:")) {
            // Skips the five characters of "!ref:", so "!ref:FONT_A" looks up the id FONT_A.
            // FindFont doesn't load, so the target has to be loaded before this entry.
            const std::string target = res->mPath.substr(5);
            font = FindFont(target);
            if (!font)
                return Fail("Ref font not found: " + target);
        } else if (!font) {
            font = parts->FindResourceFont(res->mPath);
        }
    }
    // An empty font is a failure, not a loaded entry.
    if (!font)
        return Fail(FormatString("Failed to load font: %s", res->mPath.c_str()));

    // Fonts that are not image fonts give null here and skip both the data check and the tags.
    if (ImageFont* imageFont = parts->AsImageFont(*font)) {
        if (!parts->IsFontDataInitialised(*imageFont))
            return Fail(FormatString("Failed to load font: %s", res->mPath.c_str()));
        if (!res->mTags.empty()) {
            const std::string& tags = res->mTags;
            std::size_t start = tags.find_first_not_of(", \r\n\t");
            while (start != std::string::npos) {
                // For "bold, large" the first round takes 0 to 4, "bold", and the next starts at
                // 6. There end is npos, substr stops at the end of the text, and the search from
                // npos ends the loop.
                const std::size_t end = tags.find_first_of(", \r\n\t", start);
                parts->AddFontTag(*imageFont, tags.substr(start, end - start));
                start = tags.find_first_not_of(", \r\n\t", end);
            }
            // Runs once, after all the tags have been added.
            parts->PrepareFont(*imageFont);
        }
    }
    res->mFont = std::move(font);
    OnEntryLoaded(res);
    return true;
}

// --- lookups ---------------------------------------------------------------------------

std::shared_ptr<Image> ResourceManager::LoadImageById(const std::string& id)
{
    const auto it = mImageMap.find(id);
    if (it == mImageMap.end())
        return nullptr;
    // The cast is unchecked: mImageMap must hold nothing but ImageRes entries. The sound and font
    // tables follow the same rule.
    auto* res = static_cast<ImageRes*>(it->second.get());
    if (IsMemoryImage(res->mImage))
        return res->mImage;
    if (res->mFromProgram)
        return nullptr;
    // A failure is recorded through Fail and sets mHasFailed, which also stops a group load in
    // progress.
    return LoadImageEntry(res) ? res->mImage : nullptr;
}

// Returns whatever the entry holds, without the memory image check that LoadImageById and
// RequireImage make.
std::shared_ptr<Image> ResourceManager::FindImage(const std::string& id) const
{
    const auto it = mImageMap.find(id);
    return it == mImageMap.end() ? nullptr : static_cast<const ImageRes*>(it->second.get())->mImage;
}

std::shared_ptr<Font> ResourceManager::LoadFontById(const std::string& id)
{
    const auto it = mFontMap.find(id);
    if (it == mFontMap.end())
        return nullptr;
    auto* res = static_cast<FontRes*>(it->second.get());
    if (res->mFont)
        return res->mFont;
    if (res->mFromProgram)
        return nullptr;
    // Loading by id counts no group use and doesn't mark the group as loaded; the font goes when
    // its group's entries are released.
    return LoadFontEntry(res) ? res->mFont : nullptr;
}

std::shared_ptr<Font> ResourceManager::FindFont(const std::string& id) const
{
    const auto it = mFontMap.find(id);
    return it == mFontMap.end() ? nullptr : static_cast<const FontRes*>(it->second.get())->mFont;
}

// Doesn't load: a known entry that is not loaded yet throws just like an unknown id, so its group
// or id must be loaded first.
std::shared_ptr<Image> ResourceManager::RequireImage(const std::string& id)
{
    const auto it = mImageMap.find(id);
    if (it != mImageMap.end()) {
        auto* res = static_cast<ImageRes*>(it->second.get());
        if (IsMemoryImage(res->mImage))
            return res->mImage;
        if (res->mFromProgram && mAllowMissingProgramResources)
            return nullptr;
    }
    ThrowLookupError(FormatString("Image resource not found: %s", id.c_str()));
}

std::int32_t ResourceManager::RequireSound(const std::string& id)
{
    const auto it = mSoundMap.find(id);
    if (it != mSoundMap.end()) {
        auto* res = static_cast<SoundRes*>(it->second.get());
        if (res->mSoundId != -1)
            return res->mSoundId;
        // Here -1 is the empty result, the same value that marks a sound as not loaded, so callers
        // that allow missing program entries must check for it.
        if (res->mFromProgram && mAllowMissingProgramResources)
            return -1;
    }
    ThrowLookupError(FormatString("Sound resource not found: %s", id.c_str()));
}

std::shared_ptr<Font> ResourceManager::RequireFont(const std::string& id)
{
    const auto it = mFontMap.find(id);
    if (it != mFontMap.end()) {
        auto* res = static_cast<FontRes*>(it->second.get());
        if (res->mFont)
            return res->mFont;
        if (res->mFromProgram && mAllowMissingProgramResources)
            return nullptr;
    }
    // Reached for an unknown id, for an entry without a font, and for a program entry when missing
    // ones are not allowed. The call doesn't return, so no value follows it.
    ThrowLookupError(FormatString("Font resource not found: %s", id.c_str()));
}

} // namespace Kiln
