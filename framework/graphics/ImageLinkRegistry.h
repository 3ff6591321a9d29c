#pragma once
// Image links: a picture whose pixels are a rectangle of a larger atlas
// texture. A small ".ilnk" text file beside the picture names the texture
// ("texture=...") and the rectangle ("rect=x,y,width,height"). The registry
// reads each link file once, loads every atlas texture once, shares it
// among the links into it and hands out a new sub-image for each request.
// It may be used from any thread.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/core/types/IntRect.h"

namespace Kiln {

class Image;
class MemoryImage;

// Only the first bytes of a link file are read.
inline constexpr std::size_t kImageLinkFileLimit = 1024;

struct ImageLinkInfo {
    IntRect mRect;            // all 0 until a valid "rect=" line
    std::string mTextureName; // empty until a "texture=" line
};

// The definition a link file's bytes give (only the first
// kImageLinkFileLimit are looked at).
ImageLinkInfo ParseImageLink(const char* data, std::size_t size);
// The texture's path from the picture's folder ("/"-separated, may be
// empty) and the texture name: leading "..\" steps go up the folder; a
// "..\" further in removes the component before it.
std::string ResolveLinkTexturePath(const std::string& folder, const std::string& textureName);

class ImageLinkRegistry {
public:
    ImageLinkRegistry() = default;
    ImageLinkRegistry(const ImageLinkRegistry&) = delete;
    ImageLinkRegistry& operator=(const ImageLinkRegistry&) = delete;

    // A new link image for the picture, or empty when no link applies (no
    // link file, or a texture that cannot be loaded). analyzeAlpha goes to
    // the texture's SetBits.
    std::shared_ptr<Image> LoadLink(const std::string& imagePath, bool analyzeAlpha);
    // One link image on the texture is gone; the last one drops the
    // registry's reference.
    void ReleaseTexture(Image* texture);
    // Forgets every link file and texture.
    void Clear();

    // The number of live links on the texture of that path; 0 when it is
    // not registered.
    int GetLinkCount(const std::string& texturePath) const;
    // Whether the link file of that path has been read.
    bool HasLinkInfo(const std::string& linkPath) const;

private:
    std::shared_ptr<Image> MakeLink(const std::string& imagePath, bool analyzeAlpha);

    struct TextureUse {
        std::string mPath;
        int mCount = 0;
    };

    mutable std::mutex mLock;
    std::map<std::string, ImageLinkInfo> mLinks;
    std::map<std::string, std::shared_ptr<MemoryImage>> mTextures;
    std::map<const Image*, TextureUse> mUseCounts;
};

// The process-wide registry; it lives until the process ends.
ImageLinkRegistry& GetImageLinkRegistry();

// Installs the registry's release of link images (Image destructors call
// it); the program's composition calls it.
void InstallImageLinkRegistry();

} // namespace Kiln
