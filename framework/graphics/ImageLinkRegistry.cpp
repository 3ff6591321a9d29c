/*
 * Turns a small text file beside a picture's path into an image that shows a rectangle of a shared
 * texture. LoadLink runs MakeLink, which takes the parsed link and the texture from maps keyed by
 * path, or loads them on first use, and counts one use of the texture for the link it returns. The
 * link's destructor gives that use back through the installed releaser, and ReleaseTexture drops
 * the texture with its last use. One mutex guards the maps, while file reading and picture
 * decoding run outside it.
 */
#include "framework/graphics/ImageLinkRegistry.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageLoader.h"
#include "framework/pak/PakFileAccess.h"
#include "talvo/LeftOutFiles.h"
#include "talvo/Log.h"

namespace Kiln {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void SkipBlanks(std::string_view& text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
}

// A signed decimal number after optional blanks; false when there is none
// or it does not fit 32 bits.
bool ReadNumber(std::string_view& text, int& value)
{
    SkipBlanks(text);
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    std::int64_t number = 0;
    std::size_t count = 0;
    while (count < digits.size() && digits[count] >= '0' && digits[count] <= '9') {
        number = number * 10 + (digits[count] - '0');
        // Checked after each digit, so a long row of digits cannot overflow the 64-bit sum. One
        // more than INT_MAX passes here because -2147483648 is valid; the range check below
        // refuses the positive 2147483648.
        if (number > std::int64_t{INT_MAX} + 1)
            return false;
        ++count;
    }
    if (count == 0)
        return false;
    if (negative)
        number = -number;
    if (number > INT_MAX || number < INT_MIN)
        return false;
    value = static_cast<int>(number);
    // The caller's text moves past the number only on success; a failed read has removed nothing
    // but leading blanks.
    text = digits.substr(count);
    return true;
}

// One non-blank character after optional blanks.
bool ReadSeparator(std::string_view& text)
{
    SkipBlanks(text);
    if (text.empty())
        return false;
    // The character can be anything, but blanks alone do not separate: in "1 2 3" the 2 is taken
    // as the separator between 1 and 3.
    text.remove_prefix(1);
    return true;
}

// Sets the rectangle only when exactly four numbers were read, otherwise it stays as it was.
// "1,2,3" and "1,2,3,4,5" change nothing, while "1,2,3,4," with a trailing separator is accepted.
void ApplyRect(std::string_view text, ImageLinkInfo& info)
{
    int numbers[4] = {};
    int count = 0;
    for (;;) {
        int value = 0;
        if (!ReadNumber(text, value))
            break;
        if (count < 4)
            numbers[count] = value;
        ++count;
        if (count > 4 || !ReadSeparator(text))
            break;
    }
    if (count == 4)
        info.mRect = IntRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

void ApplyLine(std::string_view line, ImageLinkInfo& info)
{
    // The key must start the line in exactly this spelling. Other lines are ignored, and a later
    // texture line replaces an earlier one.
    if (line.starts_with("rect=")) {
        ApplyRect(line.substr(5), info);
    } else if (line.starts_with("texture=")) {
        const std::string_view name = line.substr(8);
        info.mTextureName = std::string(name.substr(0, name.find('\0')));
    }
}

std::string ReadLinkFile(const std::string& path, bool& opened)
{
    PakFile* file = OpenPakOrDiskFile(path, "rb");
    // Tells a file that could not be opened from an empty one: MakeLink gives up on the first but
    // stores the second as a parsed link.
    opened = file != nullptr;
    if (!file)
        return {};
    std::string bytes(kImageLinkFileLimit, '\0');
    bytes.resize(ReadPakOrDisk(bytes.data(), 1, bytes.size(), file));
    ClosePakOrDiskFile(file);
    return bytes;
}

// The picture path with its extension replaced by ".ilnk" (cut at the last
// '.' anywhere in the path).
std::string LinkFilePath(const std::string& imagePath)
{
    const std::size_t dot = imagePath.rfind('.');
    return (dot == std::string::npos ? imagePath : imagePath.substr(0, dot)) + ".ilnk";
}

std::string FolderOf(const std::string& imagePath)
{
    const std::size_t slash = imagePath.rfind('/');
    return slash == std::string::npos ? std::string() : imagePath.substr(0, slash);
}

// A plain function, because the releaser is stored as a function pointer and cannot carry a
// registry object.
void ReleaseLinkedTexture(Image* texture) { GetImageLinkRegistry().ReleaseTexture(texture); }

} // namespace

ImageLinkInfo ParseImageLink(const char* data, std::size_t size)
{
    ImageLinkInfo info;
    std::string_view text(data, data ? std::min(size, kImageLinkFileLimit) : 0);
    for (;;) {
        const std::size_t feed = text.find('\n');
        if (feed == std::string_view::npos) {
            ApplyLine(text, info);
            break;
        }
        std::string_view line = text.substr(0, feed);
        // Removed so that files with CR LF line ends do not get a carriage return at the end of
        // the texture name.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        ApplyLine(line, info);
        text.remove_prefix(feed + 1);
    }
    return info;
}

// Joins the picture's folder and the name from the link file, resolving "..\" steps and keeping
// the other separators as written. Folder "images/ui" with "..\atlas\main.png" gives
// "images/atlas\main.png".
std::string ResolveLinkTexturePath(const std::string& folder, const std::string& textureName)
{
    std::string base = folder;
    std::string_view name = textureName;
    // Leading steps up the picture's folder; with no folder left they stay
    // in the name.
    while (name.starts_with("..\\")) {
        name.remove_prefix(3);
        const std::size_t slash = base.rfind('/');
        if (slash == std::string::npos) {
            base.clear();
            break;
        }
        base.resize(slash);
    }

    // Further "..\" steps remove the component before them: of the name
    // when it has one, else of the folder.
    struct Component {
        // Points into textureName, so a component is valid only as long as that string.
        std::string_view mText;
        char mSeparator; // '\0' after the last
    };
    std::vector<Component> kept;
    while (!name.empty()) {
        const std::size_t end = name.find_first_of("\\/");
        const Component part{name.substr(0, end), end == std::string_view::npos ? '\0' : name[end]};
        name = end == std::string_view::npos ? std::string_view() : name.substr(end + 1);
        const bool stepUp = part.mText == ".." && part.mSeparator == '\\';
        // For "a\..\b.png" the step removes a and leaves b.png. A kept ".." is not removed by
        // another step, since the two together lead up two folders.
        if (stepUp && !kept.empty() && kept.back().mText != "..") {
            kept.pop_back();
        } else if (stepUp && kept.empty() && !base.empty()) {
            const std::size_t slash = base.rfind('/');
            base.resize(slash == std::string::npos ? 0 : slash);
        } else {
            kept.push_back(part);
        }
    }
    // An empty folder must not add a slash, which would turn a relative name into a path from the
    // root.
    std::string resolved;
    for (const Component& part : kept) {
        resolved.append(part.mText);
        if (part.mSeparator)
            resolved.push_back(part.mSeparator);
    }
    return base.empty() ? resolved : base + "/" + resolved;
}

std::shared_ptr<Image> ImageLinkRegistry::LoadLink(const std::string& imagePath, bool analyzeAlpha)
{
    // Loader threads call this: no memory for a texture means no link.
    try {
        return MakeLink(imagePath, analyzeAlpha);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<Image> ImageLinkRegistry::MakeLink(const std::string& imagePath, bool analyzeAlpha)
{
    const std::string linkPath = LinkFilePath(imagePath);
    ImageLinkInfo info;
    bool known = false;
    {
        std::lock_guard hold(mLock);
        const auto it = mLinks.find(linkPath);
        if (it != mLinks.end()) {
            // Copied, so that info can be used after the lock is released.
            info = it->second;
            known = true;
        }
    }
    if (!known) {
        // A missing link file is asked for again next time.
        if (!ExistsPakOrDisk(linkPath))
            return nullptr;
        bool opened = false;
        const std::string bytes = ReadLinkFile(linkPath, opened);
        if (!opened)
            return nullptr;
        std::lock_guard hold(mLock);
        // If another thread stored the same link meanwhile, emplace keeps that entry and both
        // threads use it.
        info = mLinks.emplace(linkPath, ParseImageLink(bytes.data(), bytes.size())).first->second;
    }

    // The texture's name comes from the link file: one that holds a control
    // character or leads outside the game's folders names nothing.
    if (talvo::refuse_content_name(talvo::log_error, "picture link", linkPath, info.mTextureName, FolderOf(imagePath)))
        return nullptr;
    const std::string texturePath = ResolveLinkTexturePath(FolderOf(imagePath), info.mTextureName);
    // Allocated before any use is counted, so running out of memory here leaves no count without a
    // link to give it back.
    auto link = std::make_shared<MemoryImage>();
    std::shared_ptr<MemoryImage> texture;
    bool found = false;
    {
        std::lock_guard hold(mLock);
        const auto it = mTextures.find(texturePath);
        if (it != mTextures.end()) {
            found = true;
            texture = it->second;
            // Counted under the same lock as the lookup; otherwise another thread could release
            // the last use in between and drop the texture from the maps.
            if (texture)
                ++mUseCounts[texture.get()].mCount;
        }
    }
    if (found && !texture)
        return nullptr;
    if (!texture) {
        // Decoded outside the lock so other threads go on meanwhile; a
        // texture that another thread registered first wins.
        std::unique_ptr<ImageLib::Image> picture = ImageLib::LoadImageFile(texturePath, true);
        if (!picture)
            return nullptr;
        auto fresh = std::make_shared<MemoryImage>();
        fresh->SetFilePath(texturePath);
        // analyzeAlpha matters only when the texture is first loaded; later links share the
        // registered texture whatever they pass.
        fresh->SetBits(picture->Bits(), picture->mWidth, picture->mHeight, analyzeAlpha);
        picture.reset();
        std::lock_guard hold(mLock);
        // Does not replace an existing entry. The thread that comes second drops its own fresh
        // texture and counts a use of the registered one.
        auto [it, inserted] = mTextures.emplace(texturePath, fresh);
        if (!it->second)
            return nullptr;
        texture = it->second;
        TextureUse& use = mUseCounts[texture.get()];
        use.mPath = texturePath;
        ++use.mCount;
    }
    // The use is counted by now, and this flag makes the link's destructor give it back.
    link->SetLinked(true);
    link->SetLink(texture, info.mRect);
    return link;
}

void ImageLinkRegistry::ReleaseTexture(Image* texture)
{
    std::shared_ptr<MemoryImage> dropped;
    std::lock_guard hold(mLock);
    const auto it = mUseCounts.find(texture);
    // Happens for links that outlive Clear: their counts are gone, so there is nothing to give
    // back.
    if (it == mUseCounts.end())
        return;
    if (--it->second.mCount > 0)
        return;
    const auto entry = mTextures.find(it->second.mPath);
    if (entry != mTextures.end()) {
        // Moved out rather than erased in place, so that freeing a large texture does not hold up
        // other threads.
        dropped = std::move(entry->second);
        mTextures.erase(entry);
    }
    mUseCounts.erase(it);
    // dropped goes after the lock (declared first, destroyed last).
}

void ImageLinkRegistry::Clear()
{
    std::map<std::string, std::shared_ptr<MemoryImage>> textures;
    std::lock_guard hold(mLock);
    // Swapped into a local declared before the lock, so the textures are freed after it is
    // released. Links still alive keep their texture through their own reference.
    textures.swap(mTextures);
    mLinks.clear();
    mUseCounts.clear();
}

int ImageLinkRegistry::GetLinkCount(const std::string& texturePath) const
{
    std::lock_guard hold(mLock);
    const auto it = mTextures.find(texturePath);
    if (it == mTextures.end() || !it->second)
        return 0;
    const auto use = mUseCounts.find(it->second.get());
    return use == mUseCounts.end() ? 0 : use->second.mCount;
}

// Looks only at links already parsed and stored; a link file that exists but was not loaded yet
// gives false.
bool ImageLinkRegistry::HasLinkInfo(const std::string& linkPath) const
{
    std::lock_guard hold(mLock);
    return mLinks.count(linkPath) != 0;
}

ImageLinkRegistry& GetImageLinkRegistry()
{
    // Never destroyed: link images may outlive static destruction order.
    static auto* registry = new ImageLinkRegistry;
    return *registry;
}

// Must run before the first linked image is destroyed; without a releaser the use is not given
// back and an error is logged instead.
void InstallImageLinkRegistry() { SetImageLinkReleaser(&ReleaseLinkedTexture); }

} // namespace Kiln
