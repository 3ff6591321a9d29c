/*
 * Connects the sound code to the application and to the resource manager by registering two maker
 * functions and one adapter object. The makers only run when the application calls them, so
 * installing opens no device. The adapter owns no sounds and keeps no state; each call is
 * forwarded to the sound manager the application holds at that moment.
 */
#include "framework/core/sound/SoundParts.h"

#include <memory>

#include "framework/core/app/App.h"
#include "framework/core/app/AppParts.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/core/sound/BassMusicInterface.h"
#include "framework/core/sound/DSoundManager.h"
#include "framework/core/sound/FModMusicInterface.h"
#include "framework/core/sound/MusicInterface.h"

namespace Kiln {

namespace {

// Sounds of the resource manager go to the application's sound manager;
// without one nothing loads.
class AppSoundResourceParts : public SoundResourceParts {
public:
    std::int32_t GetFreeSoundId() override
    {
        SoundManager* manager = Manager();
        // -1 is also the manager's own answer when all 512 ids are used, so callers cannot tell
        // the two cases apart.
        return manager ? manager->GetFreeSoundId() : -1;
    }
    bool LoadSound(std::int32_t id, const std::string& path) override
    {
        SoundManager* manager = Manager();
        return manager && manager->LoadSound(id, path);
    }
    bool SetBaseVolume(std::int32_t id, double volume) override
    {
        SoundManager* manager = Manager();
        return manager && manager->SetBaseVolume(id, volume);
    }
    bool SetBasePan(std::int32_t id, std::int32_t pan) override
    {
        SoundManager* manager = Manager();
        return manager && manager->SetBasePan(id, pan);
    }
    void ReleaseSound(std::int32_t id) override
    {
        if (SoundManager* manager = Manager())
            manager->ReleaseSound(id);
    }

private:
    // Looked up afresh on every call, never cached, so a manager that is created late, replaced or
    // destroyed leaves no stale pointer here. The application keeps ownership.
    static SoundManager* Manager()
    {
        KilnAppBase* app = GetKilnApp();
        return app ? app->mSoundManager.get() : nullptr;
    }
};

} // namespace

void InstallSoundParts()
{
    GetAppParts().makeSoundManager = [](KilnAppBase&, platform::hwnd window, bool useFmod) {
        return std::make_unique<DSoundManager>(window, useFmod);
    };
    GetAppParts().makeMusicInterface = [](KilnAppBase&, MusicKind kind,
                                          platform::hwnd window) -> std::unique_ptr<MusicInterface> {
        switch (kind) {
        case MusicKind::Bass:
            // The result is passed on as it is; there is no fallback to the silent interface
            // below.
            return BassMusicInterface::Create(window);
        case MusicKind::Fmod:
            return FModMusicInterface::Create(window);
        // Leaves the switch for the plain base object, as would a value matching no case.
        case MusicKind::Silent:
            break;
        }
        return std::make_unique<MusicInterface>();
    };
    SetSoundResourceParts(std::make_shared<AppSoundResourceParts>());
}

} // namespace Kiln
