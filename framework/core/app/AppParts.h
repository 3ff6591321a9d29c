#pragma once
// The parts the application object makes but whose classes live in other
// layers or are not part of this build (the 3-D back end, the widget
// toolkit, sound, the studio's resource registry, images). The program's
// composition installs each layer's makers here before the application is
// constructed; a part that is needed but not installed is a fatal error
// (talvo::Exception naming the part).

#include <functional>
#include <memory>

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

enum class MusicKind { Silent, Fmod, Bass };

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
};

// The process-wide makers.
AppParts& GetAppParts();

} // namespace Kiln
