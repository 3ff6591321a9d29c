// Reading resource manifests into the resource manager's tables.

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/resources/ResourceManager.h"
#include "framework/core/util/CritSect.h"
#include "framework/core/util/Paths.h"
#include "framework/core/util/Strings.h"
#include "framework/core/xml/XmlParser.h"

namespace Kiln {

namespace {

// More cels than any picture can hold: the manifest is damaged.
constexpr std::int32_t kMaxAnimCels = 100000;

bool IsBlank(wchar_t c) { return c == L' ' || (c >= 0x09 && c <= 0x0D); }

// Like the C library's wide-to-long conversion: blanks, a sign, the digits
// up to the first other character; 0 without digits. Out-of-range values
// saturate.
std::int64_t WideToInteger(std::wstring_view text, int base, std::int64_t low, std::int64_t high)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    if (base == 16 && i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X'))
        i += 2;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        int digit = -1;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (base == 16 && c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else if (base == 16 && c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        if (digit < 0)
            break;
        value = std::min<std::int64_t>(value * base + digit, std::int64_t{1} << 40);
    }
    return std::clamp(negative ? -value : value, low, high);
}

std::int32_t WideToInt(std::wstring_view text)
{
    return static_cast<std::int32_t>(
        WideToInteger(text, 10, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t WideToHex(std::wstring_view text)
{
    // An unsigned conversion takes a minus sign as negation modulo 2^32.
    const std::int64_t value = WideToInteger(text, 16, -std::int64_t{0xFFFFFFFF}, 0xFFFFFFFF);
    return static_cast<std::uint32_t>(value);
}

// Like the C library's wide-to-double conversion in the "C" locale: the
// longest number at the start (after blanks); 0 without one.
double WideToDouble(std::wstring_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    std::string ascii;
    for (; i < text.size() && text[i] > 0 && text[i] < 0x80; ++i)
        ascii += static_cast<char>(text[i]);
    std::string_view s(ascii);
    if (s.starts_with('+'))
        s.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

// Comma-separated ints; an empty item gives 0, so an empty text gives one 0.
std::vector<std::int32_t> WideToIntList(std::wstring_view text)
{
    std::vector<std::int32_t> list;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(L',', start);
        list.push_back(WideToInt(text.substr(start, comma == std::wstring_view::npos ? comma : comma - start)));
        if (comma == std::wstring_view::npos)
            return list;
        start = comma + 1;
    }
}

bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](wchar_t x, wchar_t y) { return lower(x) == lower(y); });
}

// Narrows an error text; characters without a byte become '?'.
std::string NarrowForMessage(const std::wstring& text)
{
    std::string narrow = WStringToString(text);
    if (!narrow.empty() || text.empty())
        return narrow;
    for (wchar_t c : text) {
        const std::string one = WStringToString(std::wstring(1, c));
        narrow += one.empty() ? std::string("?") : one;
    }
    return narrow;
}

CritSect& ManifestLock()
{
    static CritSect lock;
    return lock;
}

class Attributes {
public:
    explicit Attributes(const XMLElement& element) : mMap(element.mAttributes) {}

    bool Has(const wchar_t* name) const { return mMap.count(name) != 0; }
    const std::wstring* Find(const wchar_t* name) const
    {
        const auto it = mMap.find(name);
        return it == mMap.end() ? nullptr : &it->second;
    }
    std::string Text(const wchar_t* name) const
    {
        const std::wstring* value = Find(name);
        return value ? WStringToString(*value) : std::string();
    }
    std::int32_t Int(const wchar_t* name, std::int32_t absent) const
    {
        const std::wstring* value = Find(name);
        return value ? WideToInt(*value) : absent;
    }

private:
    const std::map<std::wstring, std::wstring>& mMap;
};

} // namespace

bool ResourceManager::ReadManifest(const std::string& fileName)
{
    // Every run starts clean, so an old error never fails a later manifest.
    mError.clear();
    mHasFailed = false;

    XMLParser parser;
    mXMLParser = &parser;
    if (!parser.OpenFile(fileName)) {
        mXMLParser = nullptr;
        RecordError("Resource file not found: " + fileName);
    } else {
        bool found = false;
        XMLElement element;
        while (!parser.HasFailed()) {
            if (!parser.NextElement(&element)) {
                if (parser.HasFailed())
                    RecordError(NarrowForMessage(parser.GetErrorText()));
                break;
            }
            if (element.mType == XMLElement::TYPE_START) {
                found = element.mValue == L"ResourceManifest";
                break;
            }
        }
        if (!found)
            RecordError("Expecting ResourceManifest tag");
        else
            ReadResources();
        if (parser.HasFailed())
            RecordError(NarrowForMessage(parser.GetErrorText()));
    }
    mXMLParser = nullptr;
    mManifestGroupList = nullptr;
    return !mHasFailed;
}

bool ResourceManager::ReadResources()
{
    XMLElement element;
    while (!mHasFailed && mXMLParser->NextElement(&element)) {
        if (element.mType == XMLElement::TYPE_START) {
            if (element.mValue != L"Resources")
                return Fail("Invalid Section '" + NarrowForMessage(element.mValue) + "'");
            mManifestGroup = Attributes(element).Text(L"id");
            mManifestGroupList = &mResGroupMap[mManifestGroup];
            if (mManifestGroup.empty())
                return Fail("No id specified.");
            if (!ReadGroupBody())
                return false;
        } else if (element.mType == XMLElement::TYPE_ELEMENT) {
            return Fail("Element Not Expected '" + NarrowForMessage(element.mValue) + "'");
        }
    }
    return !mHasFailed && !mXMLParser->HasFailed();
}

bool ResourceManager::ReadGroupBody()
{
    const auto endOfFile = [this]() {
        // A parser failure is recorded by ReadManifest.
        return mXMLParser->HasFailed() || Fail("Unexpected End of File in group '" + mManifestGroup + "'");
    };
    XMLElement element;
    for (;;) {
        if (!mXMLParser->NextElement(&element)) {
            endOfFile();
            return false;
        }
        if (element.mType == XMLElement::TYPE_START) {
            bool ok = false;
            if (element.mValue == L"Image")
                ok = ReadImageEntry(element);
            else if (element.mValue == L"Sound")
                ok = ReadSoundEntry(element);
            else if (element.mValue == L"Font")
                ok = ReadFontEntry(element);
            else if (element.mValue == L"SetDefaults")
                ok = ReadDefaults(element);
            else
                return Fail("Invalid Section '" + NarrowForMessage(element.mValue) + "'");
            if (!ok)
                return false;
            // Entries hold no content: their end tag follows at once.
            if (!mXMLParser->NextElement(&element)) {
                endOfFile();
                return false;
            }
            if (element.mType != XMLElement::TYPE_END)
                return Fail("Unexpected element found.");
        } else if (element.mType == XMLElement::TYPE_END) {
            return true;
        } else if (element.mType == XMLElement::TYPE_ELEMENT) {
            return Fail("Element Not Expected '" + NarrowForMessage(element.mValue) + "'");
        }
    }
}

bool ResourceManager::ReadDefaults(XMLElement& element)
{
    const Attributes attributes(element);
    if (attributes.Has(L"path"))
        mDefaultPath = RemoveTrailingSlash(attributes.Text(L"path")) + "/";
    if (attributes.Has(L"idprefix"))
        mDefaultIdPrefix = RemoveTrailingSlash(attributes.Text(L"idprefix"));
    return true;
}

bool ResourceManager::ReadCommonEntry(XMLElement& element, std::unique_ptr<BaseRes> res, ResMap& table, BaseRes*& entry)
{
    AutoCrit hold(ManifestLock());
    entry = nullptr;
    mHadAlreadyDefinedError = false;

    const Attributes attributes(element);
    std::string path = attributes.Text(L"path");
    if (path.empty())
        return Fail("No path specified.");
    bool fromProgram = false;
    if (path[0] == '!')
        fromProgram = path == "!program";
    else
        path = mDefaultPath + path;
    const std::string id = mDefaultIdPrefix + (attributes.Has(L"id") ? attributes.Text(L"id") : GetFileNamePart(path, true));

    res->mXMLAttributes = element.mAttributes;
    res->mFromProgram = fromProgram;
    res->mResGroup = mManifestGroup;
    res->mId = id;
    res->mPath = path;

    auto [it, inserted] = table.try_emplace(id);
    if (inserted) {
        it->second = std::move(res);
        entry = it->second.get();
        if (mManifestGroupList)
            mManifestGroupList->push_back(entry);
        return true;
    }
    if (!mAllowAlreadyDefinedResources) {
        mHadAlreadyDefinedError = true;
        return Fail("Resource already defined.");
    }
    // The existing entry keeps its group and place; it takes the new path
    // and attributes.
    entry = it->second.get();
    entry->mPath = path;
    entry->mXMLAttributes = element.mAttributes;
    entry->mFromProgram = fromProgram;
    return true;
}

bool ResourceManager::ReadImageEntry(XMLElement& element)
{
    BaseRes* entry = nullptr;
    if (!ReadCommonEntry(element, std::make_unique<ImageRes>(), mImageMap, entry))
        return false;
    auto* res = static_cast<ImageRes*>(entry);
    const Attributes attributes(element);

    res->mPalletize = false;
    res->mDDSurface = false;
    res->mPurgeBits = mApp && mApp->mPurgeImages;
    res->mA4R4G4B4 = attributes.Has(L"a4r4g4b4");
    res->mA8R8G8B8 = attributes.Has(L"a8r8g8b8");
    res->mMinimizeSubdivisions = attributes.Has(L"minsubdivide");
    res->mAutoFindAlpha = !attributes.Has(L"noalpha");
    res->mAlphaImage = attributes.Has(L"alphaimage") ? mDefaultPath + attributes.Text(L"alphaimage") : std::string();
    res->mAlphaColor = attributes.Has(L"alphacolor") ? WideToHex(*attributes.Find(L"alphacolor")) : 0xFFFFFF;
    res->mVariant = attributes.Text(L"variant");
    res->mAlphaGridImage = attributes.Has(L"alphagrid") ? mDefaultPath + attributes.Text(L"alphagrid") : std::string();
    res->mRows = attributes.Int(L"rows", 1);
    res->mCols = attributes.Int(L"cols", 1);

    AnimInfo& anim = res->mAnimInfo;
    anim = AnimInfo();
    if (const std::wstring* type = attributes.Find(L"anim")) {
        if (EqualIgnoringCase(*type, L"none"))
            anim.mAnimType = AnimInfo::AnimType_None;
        else if (EqualIgnoringCase(*type, L"once"))
            anim.mAnimType = AnimInfo::AnimType_Once;
        else if (EqualIgnoringCase(*type, L"pingpong"))
            anim.mAnimType = AnimInfo::AnimType_PingPong;
        else if (EqualIgnoringCase(*type, L"loop"))
            anim.mAnimType = AnimInfo::AnimType_Loop;
        else
            return Fail("Invalid animation type.");
    }
    if (anim.mAnimType == AnimInfo::AnimType_None)
        return true;

    anim.mFrameDelay = attributes.Int(L"framedelay", 1);
    const std::int32_t beginDelay = attributes.Int(L"begindelay", 0);
    const std::int32_t endDelay = attributes.Int(L"enddelay", 0);
    if (const std::wstring* list = attributes.Find(L"perframedelay"))
        anim.mPerFrameDelay = WideToIntList(*list);
    if (const std::wstring* list = attributes.Find(L"framemap"))
        anim.mFrameMap = WideToIntList(*list);
    const std::int32_t cels = std::max(res->mRows, res->mCols);
    if (cels > kMaxAnimCels)
        return Fail("Too many animation cels.");
    anim.Compute(cels, beginDelay, endDelay);
    return true;
}

bool ResourceManager::ReadSoundEntry(XMLElement& element)
{
    BaseRes* entry = nullptr;
    if (!ReadCommonEntry(element, std::make_unique<SoundRes>(), mSoundMap, entry))
        return false;
    auto* res = static_cast<SoundRes*>(entry);
    const Attributes attributes(element);
    res->mVolume = attributes.Has(L"volume") ? WideToDouble(*attributes.Find(L"volume")) : -1.0;
    res->mPanning = attributes.Int(L"pan", 0);
    return true;
}

bool ResourceManager::ReadFontEntry(XMLElement& element)
{
    BaseRes* entry = nullptr;
    if (!ReadCommonEntry(element, std::make_unique<FontRes>(), mFontMap, entry))
        return false;
    auto* res = static_cast<FontRes*>(entry);
    const Attributes attributes(element);
    res->mImagePath = attributes.Text(L"image");
    res->mTags = attributes.Text(L"tags");
    res->mSysFont = res->mPath.starts_with("!sys:");
    if (!res->mSysFont)
        return true;
    res->mPath = res->mPath.substr(5);
    res->mBold = attributes.Has(L"bold");
    res->mItalic = attributes.Has(L"italic");
    res->mShadow = attributes.Has(L"shadow");
    res->mUnderline = attributes.Has(L"underline");
    res->mSize = attributes.Int(L"size", 0);
    if (res->mSize <= 0)
        return Fail("SysFont needs point size");
    return true;
}

} // namespace Kiln
