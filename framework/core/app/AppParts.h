#pragma once
// The parts the application object makes but whose classes live in other
// layers or are not part of this build (the 3-D back end, the widget
// toolkit, sound, the studio's resource registry, images). The program's
// composition installs each layer's makers here before the application is
// constructed; a part that is needed but not installed is a fatal error
// (talvo::Exception naming the part).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/win_types.h"

namespace talvo::resources {
class ResourceManager;
}

namespace Kiln {

class KilnAppBase;
class D3DInterface;
class WidgetManager;
class SoundManager;
class MusicInterface;
class MemoryImage;
class Image;

// What the developer tools read of a memory image.
struct MemoryImageFacts {
    Image* image = nullptr; // the same image, as an Image
    int width = 0;
    int height = 0;
    bool hasBits = false;       // 32-bit pixels
    bool hasPackedBits = false; // compressed (purged) pixels
    std::int64_t packedSize = 0;
    bool hasColorTable = false; // 8-bit pixels with a colour table
    bool hasTextureData = false;
    std::int64_t textureMemory = 0;
    int textureFormat = 0; // 1 A8R8G8B8, 2 A4R4G4B4, 4 R5G6B5, 8 Palette8
    bool hasNativeAlpha = false;
    bool hasAlphaRuns = false;
    bool hasAdditiveRuns = false;
    bool isVolatile = false;
    bool forced = false;   // alpha flags fixed
    bool hasAlpha = false; // translucent pixels
    bool hasTrans = false; // transparent pixels
    std::string path;
};

enum class MusicKind { Silent, Fmod, Bass };

// The registry roots the application reads from, and the value types it
// stores (the numbers the system uses).
enum class RegistryRoot { CurrentUser, LocalMachine };
enum RegistryType : std::uint32_t { REGISTRY_SZ = 1, REGISTRY_DWORD = 4 };

struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

struct AppParts {
    std::function<std::unique_ptr<D3DInterface>(KilnAppBase&)> makeD3DInterface;
    std::function<std::unique_ptr<WidgetManager>(KilnAppBase&)> makeWidgetManager;
    // The studio's registry of resource loaders, and the registration of the
    // image and font loaders in it.
    std::function<std::shared_ptr<talvo::resources::ResourceManager>()> makeResourceRegistry;
    std::function<void(KilnAppBase&)> registerResourceLoaders;
    // window is null when the program runs without sound.
    std::function<std::unique_ptr<SoundManager>(KilnAppBase&, platform::hwnd window, bool useFmod)> makeSoundManager;
    std::function<std::unique_ptr<MusicInterface>(KilnAppBase&, MusicKind kind, platform::hwnd window)> makeMusicInterface;
    // Operations on the registered memory images.
    std::function<void(MemoryImage*)> reinitialiseImage;
    std::function<void(MemoryImage*)> dropDerivedBuffers;
    std::function<void(MemoryImage*)> dropBuffersAndTextures;
    // Shows the application's current cursor (system or drawn).
    std::function<void(KilnAppBase&)> applyCursor;
    // The picture codecs loaded while the application is constructed and
    // freed by its shutdown; the image link registry, emptied by its
    // destructor. Nothing happens when they are not installed.
    std::function<void()> loadImageCodecs;
    std::function<void()> freeImageCodecs;
    std::function<void()> clearImageLinks;
    // The registry store: a value of a key path ("SOFTWARE\\" + ...) under a
    // root (false when the key or the value is missing), and writing one
    // under the current user, creating the key (false when the key can be
    // neither opened nor created).
    std::function<bool(RegistryRoot root, const std::string& keyPath, const std::string& valueName, RegistryValue& value)>
        readRegistryValue;
    std::function<bool(const std::string& keyPath, const std::string& valueName, std::uint32_t type,
                       const std::uint8_t* data, std::size_t length)>
        writeRegistryValue;

    // The developer tools' image operations.
    std::function<MemoryImageFacts(MemoryImage*)> describeMemoryImage;
    // A memory image of the size with all pixels 0.
    std::function<std::shared_ptr<Image>(int width, int height)> makeMemoryImage;
    // The 32-bit pixels of a memory image, read from a copy of it (so
    // packed pixels stay packed); false when the image is not a memory image.
    std::function<bool(Image*, std::vector<std::uint32_t>& argb, int& width, int& height)> copyImagePixels;
    // 0xAARRGGBB pixels, rows of width, as a PNG file (with alpha) or a JPEG
    // file of a quality 0..100; false when the file cannot be written.
    std::function<bool(const std::string& path, const std::uint32_t* argb, int width, int height)> writePng;
    std::function<bool(const std::string& path, const std::uint32_t* argb, int width, int height, int quality)> writeJpeg;
};

// The process-wide makers.
AppParts& GetAppParts();

// Installs the registry store (the registry file of the user-data folder)
// behind readRegistryValue and writeRegistryValue.
void InstallRegistryParts();

} // namespace Kiln
