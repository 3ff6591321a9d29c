#include "framework/graphics/image/ImageLoader.h"

#include "framework/graphics/image/ImageDecoders.h"
#include "framework/pak/PakFileAccess.h"

namespace ImageLib {

bool AlphaImageLookup = true;
std::uint32_t AlphaOnlyColor = 0xFFFFFF;
bool J2kForceOpaque = true;

namespace {

struct NameParts {
    std::string mFolder; // up to and including the last separator
    std::string mBase;   // the name without its extension
    std::string mExtension;
    bool mHasExtension = false;
};

NameParts SplitName(const std::string& name)
{
    NameParts parts;
    const std::size_t separator = name.find_last_of("\\/");
    const std::size_t dot = name.rfind('.');
    parts.mFolder = separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
    parts.mHasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    parts.mBase = parts.mHasExtension ? name.substr(0, dot) : name;
    if (parts.mHasExtension)
        parts.mExtension = name.substr(dot);
    return parts;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Calls tryCandidate(decoder, path) for every decoder the name allows, in
// table order, until one returns true.
template <class F>
void ForEachCandidate(const NameParts& parts, F&& tryCandidate)
{
    for (const ImageDecoder& decoder : ImageDecoders()) {
        if (parts.mHasExtension && !SameIgnoringCase(parts.mExtension, decoder.mExtension))
            continue;
        if (tryCandidate(decoder, parts.mBase + std::string(decoder.mExtension)))
            return;
    }
}

std::string FirstAlphaCandidate(const std::string& name, const NameParts& parts)
{
    return parts.mFolder + "_" + name.substr(parts.mFolder.size());
}

std::unique_ptr<Image> LoadPicture(const NameParts& parts)
{
    std::unique_ptr<Image> image;
    ForEachCandidate(parts, [&](const ImageDecoder& decoder, const std::string& path) {
        image = decoder.mDecodeFile(path);
        return image != nullptr;
    });
    return image;
}

std::unique_ptr<Image> Merge(std::unique_ptr<Image> picture, std::unique_ptr<Image> alpha)
{
    if (!alpha)
        return picture;
    const std::size_t count = static_cast<std::size_t>(alpha->mWidth) * static_cast<std::size_t>(alpha->mHeight);
    if (!picture) {
        std::uint32_t* bits = alpha->Bits();
        for (std::size_t i = 0; i < count; ++i)
            bits[i] = (bits[i] & 0xFF) << 24 | (AlphaOnlyColor & 0xFFFFFF);
        return alpha;
    }
    if (picture->mWidth != alpha->mWidth || picture->mHeight != alpha->mHeight)
        return picture;
    std::uint32_t* bits = picture->Bits();
    const std::uint32_t* alphaBits = alpha->Bits();
    for (std::size_t i = 0; i < count; ++i)
        bits[i] = (bits[i] & 0x00FFFFFF) | (alphaBits[i] & 0xFF) << 24;
    return picture;
}

std::unique_ptr<Image> Load(const std::string& name, bool lookForAlpha)
{
    const NameParts parts = SplitName(name);
    std::unique_ptr<Image> picture = LoadPicture(parts);
    if (!lookForAlpha || !AlphaImageLookup)
        return picture;
    std::unique_ptr<Image> alpha = Load(FirstAlphaCandidate(name, parts), false);
    if (!alpha)
        alpha = Load(parts.mBase + "_", false);
    return Merge(std::move(picture), std::move(alpha));
}

std::string FindPicture(const std::string& name)
{
    std::string found;
    ForEachCandidate(SplitName(name), [&](const ImageDecoder&, const std::string& path) {
        if (!Kiln::ExistsPakOrDisk(path))
            return false;
        found = path;
        return true;
    });
    return found;
}

} // namespace

std::unique_ptr<Image> LoadImageFile(const std::string& name, bool lookForAlpha)
{
    // Loader threads call this: nothing may escape, not even a failed
    // allocation of a working buffer.
    try {
        return Load(name, lookForAlpha);
    } catch (const std::exception&) {
        return nullptr;
    }
}

ImageFileNames FindImageFiles(const std::string& name, bool lookForAlpha)
{
    ImageFileNames names;
    names.mImagePath = FindPicture(name);
    if (lookForAlpha && AlphaImageLookup) {
        const NameParts parts = SplitName(name);
        names.mAlphaPath = FindImageFiles(FirstAlphaCandidate(name, parts), false).mImagePath;
        if (names.mAlphaPath.empty())
            names.mAlphaPath = FindImageFiles(parts.mBase + "_", false).mImagePath;
    }
    return names;
}

} // namespace ImageLib
