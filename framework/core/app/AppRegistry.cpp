// Registry settings: the store behind the application's registry
// operations (the registry file), the eight settings of the application,
// and playing a sample once.

#include <algorithm>
#include <cstring>

#include "framework/core/app/App.h"
#include "framework/core/demo/DemoCommand.h"
#include "framework/core/sound/SoundManager.h"
#include "platform/win/win_registry.h"

namespace Kiln {

// Connects the application's registry hooks to the platform store and moves eight named settings
// between that store and the application's fields. Both settings methods leave the store alone
// while mRegKey is empty. The InProgress value ties them together: reading looks at what the last
// run left and then sets it to 1, and writing puts it back to 0, so a 1 found at start means that
// run did not reach its write. The two sample calls at the end do not touch the settings.
void InstallRegistryParts()
{
    AppParts& parts = GetAppParts();
    parts.readRegistryValue = [](RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                                 RegistryValue& value) {
        // Any root other than LocalMachine is looked up under the current user, which is also
        // where the write hook below stores its values.
        const std::uint32_t hive =
            root == RegistryRoot::LocalMachine ? platform::HKEY_LOCAL_MACHINE : platform::HKEY_CURRENT_USER;
        platform::registry_value stored;
        // The caller's value is filled only after a successful lookup; on false it is as it was
        // passed in.
        if (!platform::registry_get_value(hive, keyPath, valueName, stored))
            return false;
        value.type = stored.type;
        value.data = std::move(stored.data);
        return true;
    };
    parts.writeRegistryValue = [](const std::string& keyPath, const std::string& valueName, std::uint32_t type,
                                  const std::uint8_t* data, std::size_t length) {
        // The bound is tested on the full size_t, before the cast below narrows the length to 32
        // bits.
        if (length > platform::registry_value_max)
            return false;
        return platform::registry_set_value(platform::HKEY_CURRENT_USER, keyPath, valueName, type, data,
                                            static_cast<std::uint32_t>(length));
    };
}

void KilnAppBase::WriteSettingsToRegistry()
{
    if (mRegKey.empty())
        return;
    // Each setting is stored as a 4-byte number, the form the reader insists on. A negative
    // coordinate travels as its unsigned bit pattern: -5 is stored as 4294967291 and comes back as
    // -5.
    const auto writeDword = [this](const char* name, std::int32_t v) {
        const auto value = static_cast<std::uint32_t>(v);
        RegistryWrite(name, REGISTRY_DWORD, &value, sizeof value);
    };
    // Volumes are stored as whole percents and the cast drops the rest: 0.559 is stored as 55 and
    // read back as 0.55.
    writeDword("MusicVolume", static_cast<std::int32_t>(mMusicVolume * 100));
    writeDword("SfxVolume", static_cast<std::int32_t>(mSfxVolume * 100));
    // Mutes counted in mAutoMuteCount are left out: counts of 2 and 2 store 0, counts of 3 and 2
    // store 1.
    writeDword("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    writeDword("PreferredX", mPreferredX);
    writeDword("PreferredY", mPreferredY);
    writeDword("CustomCursors", mCustomCursorsEnabled ? 1 : 0);
    writeDword("InProgress", 0);
    writeDword("WaitForVSync", mWaitForVSync ? 1 : 0);
}

void KilnAppBase::ReadSettingsFromRegistry()
{
    // Set even when the key is empty. Shutdown tests this flag, so a run that ends before this
    // point does not write its defaults over the stored settings.
    mSettingsRead = true;
    // An empty registry key switches registry access off.
    if (mRegKey.empty())
        return;
    // A value counts only when it is a 4-byte number.
    const auto readDword = [this](const char* name, std::int32_t& out) {
        std::uint32_t type = 0;
        std::uint32_t value = 0;
        std::uint32_t length = sizeof value;
        // On any mismatch out keeps what it held, which lets PreferredX and PreferredY be read
        // straight into their fields.
        if (!RegistryRead(name, type, &value, length) || type != REGISTRY_DWORD || length != sizeof value)
            return false;
        out = static_cast<std::int32_t>(value);
        return true;
    };
    std::int32_t v = 0;
    if (readDword("MusicVolume", v))
        mMusicVolume = v / 100.0;
    if (readDword("SfxVolume", v))
        mSfxVolume = v / 100.0;
    // A negative stored number becomes 0, so the mute count cannot start below zero.
    if (readDword("Muted", v))
        mMuteCount = v > 0 ? v : 0;
    readDword("PreferredX", mPreferredX);
    readDword("PreferredY", mPreferredY);
    if (readDword("CustomCursors", v)) {
        mCustomCursorsEnabled = v != 0;
        ApplyCursor();
    }
    if (readDword("WaitForVSync", v))
        mWaitForVSync = v != 0;
    // Must come before the write below, which replaces the previous run's mark with this run's.
    if (readDword("InProgress", v))
        mLastRunEndedCleanly = v == 0;
    if (!mScreenSaverMode) {
        const std::uint32_t inProgress = 1;
        RegistryWrite("InProgress", REGISTRY_DWORD, &inProgress, sizeof inProgress);
    }
}

// The pan is set before Play, so the sample does not start at another position. Without a sound
// manager or an instance the call does nothing.
void KilnAppBase::PlaySample(int soundId, int pan)
{
    if (!mSoundManager)
        return;
    if (SoundInstance* instance = mSoundManager->CreateInstance(soundId)) {
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

void KilnAppBase::PlaySample(int soundId)
{
    if (!mSoundManager)
        return;
    if (SoundInstance* instance = mSoundManager->CreateInstance(soundId))
        instance->Play(false, true);
}

} // namespace Kiln
