// Registry settings: the two registry operations (recorded, and answered
// from the recording during playback), the eight settings of the
// application and playing a sample once.

#include <algorithm>
#include <cstring>

#include "framework/core/app/App.h"
#include "framework/core/demo/DemoCommand.h"
#include "framework/core/sound/SoundManager.h"

namespace Kiln {

namespace {

// "SOFTWARE\" + registry key, with the part of the name before its last
// backslash appended to the key.
void SplitValueName(const std::string& regKey, const std::string& name, std::string& key, std::string& value)
{
    key = "SOFTWARE\\" + regKey;
    const std::size_t slash = name.rfind('\\');
    if (slash == std::string::npos) {
        value = name;
        return;
    }
    key += "\\" + name.substr(0, slash);
    value = name.substr(slash + 1);
}

} // namespace

bool KilnAppBase::TakeRecordedRegistryCommand(int code, DemoCommand& recorded)
{
    if (!ReadDemoCommandHeader())
        return false;
    mDemoCommandPending = true;
    recorded.isShort = mDemoIsShort;
    recorded.code = mDemoCommand;
    ReadDemoCommandPayload(mDemoBuffer, recorded);
    return !recorded.isShort && recorded.code == code && recorded.flag;
}

bool KilnAppBase::RegistryWrite(const std::string& name, std::uint32_t type, const void* data, std::uint32_t length)
{
    if (mRegKey.empty())
        return false;
    if (IsPlayingDemo()) {
        if (mCloseRequested)
            return true;
        DemoCommand recorded;
        return TakeRecordedRegistryCommand(DemoRegistryWrite, recorded);
    }
    std::string key;
    std::string value;
    SplitValueName(mRegKey, name, key, value);
    const bool written = platform::registry_set_value(platform::HKEY_CURRENT_USER, key, value, type, data, length);
    if (IsRecordingDemo()) {
        DemoCommand command;
        command.code = DemoRegistryWrite;
        command.flag = written;
        RecordDemoCommand(command);
    }
    return written;
}

bool KilnAppBase::RegistryWriteString(const std::string& name, const std::string& text)
{
    return RegistryWrite(name, platform::REG_SZ, text.data(), static_cast<std::uint32_t>(text.size()));
}

bool KilnAppBase::RegistryRead(const std::string& name, std::uint32_t& type, void* data, std::uint32_t& length,
                               std::uint32_t root)
{
    if (mRegKey.empty())
        return false;
    if (IsPlayingDemo()) {
        if (mCloseRequested)
            return false;
        DemoCommand recorded;
        if (!TakeRecordedRegistryCommand(DemoRegistryRead, recorded))
            return false;
        type = static_cast<std::uint32_t>(recorded.value);
        const std::size_t n = std::min<std::size_t>(recorded.data.size(), length);
        if (n > 0)
            std::memcpy(data, recorded.data.data(), n);
        length = static_cast<std::uint32_t>(recorded.data.size());
        return true;
    }
    std::string key;
    std::string value;
    SplitValueName(mRegKey, name, key, value);
    const bool read = platform::registry_query_value(root, key, value, type, data, length);
    if (IsRecordingDemo()) {
        DemoCommand command;
        command.code = DemoRegistryRead;
        command.flag = read;
        if (read) {
            command.value = static_cast<std::int32_t>(type);
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            command.data.assign(bytes, bytes + length);
        }
        RecordDemoCommand(command);
    }
    return read;
}

void KilnAppBase::WriteSettingsToRegistry()
{
    if (mRegKey.empty())
        return;
    const auto writeDword = [this](const char* name, std::int32_t v) {
        const auto value = static_cast<std::uint32_t>(v);
        RegistryWrite(name, platform::REG_DWORD, &value, sizeof value);
    };
    writeDword("MusicVolume", static_cast<std::int32_t>(mMusicVolume * 100));
    writeDword("SfxVolume", static_cast<std::int32_t>(mSfxVolume * 100));
    writeDword("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    writeDword("PreferredX", mPreferredX);
    writeDword("PreferredY", mPreferredY);
    writeDword("CustomCursors", mCustomCursorsEnabled ? 1 : 0);
    writeDword("InProgress", 0);
    writeDword("WaitForVSync", mWaitForVSync ? 1 : 0);
}

void KilnAppBase::ReadSettingsFromRegistry()
{
    mSettingsRead = true;
    // An empty registry key switches registry access off.
    if (mRegKey.empty())
        return;
    // A value counts only when it is a 4-byte number.
    const auto readDword = [this](const char* name, std::int32_t& out) {
        std::uint32_t type = 0;
        std::uint32_t value = 0;
        std::uint32_t length = sizeof value;
        if (!RegistryRead(name, type, &value, length) || type != platform::REG_DWORD || length != sizeof value)
            return false;
        out = static_cast<std::int32_t>(value);
        return true;
    };
    std::int32_t v = 0;
    if (readDword("MusicVolume", v))
        mMusicVolume = v / 100.0;
    if (readDword("SfxVolume", v))
        mSfxVolume = v / 100.0;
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
    if (readDword("InProgress", v))
        mLastRunEndedCleanly = v == 0;
    if (!mScreenSaverMode) {
        const std::uint32_t inProgress = 1;
        RegistryWrite("InProgress", platform::REG_DWORD, &inProgress, sizeof inProgress);
    }
}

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
