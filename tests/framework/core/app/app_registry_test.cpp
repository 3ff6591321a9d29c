// The application's registry settings: where values go, what is read back
// and what is ignored, the in-progress marker, recording of registry
// commands, the 3-D interface's error value and playing samples.

#include <gtest/gtest.h>

#include "framework/core/app/AppParts.h"
#include "framework/core/sound/DSoundManager.h"
#include "platform/audio/output.h"
#include "platform/win/win_registry.h"
#include "support/AppTestDoubles.h"
#include "support/framework/core/sound_fixture.h"

namespace app_registry_test {

using namespace apptest;

namespace {

// Checks the application's registry code from both sides: values are written through the
// application and read back with the platform calls, or planted with the platform calls and read
// through the application. The fixture installs the registry functions before it builds the
// application, then gives it a two-level key that the helpers repeat below SOFTWARE in
// HKEY_CURRENT_USER. Settings methods are called as KilnAppBase's own, by qualified name, which
// bypasses an override in TestApp. Tests of recording start it on the application's Demo object
// and afterwards inspect the commands it holds.
class AppRegistry : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Kiln::InstallRegistryParts();
        app = std::make_unique<TestApp>();
        app->mRegKey = "Studio\\Product";
    }
    void TearDown() override
    {
        // The application is destroyed while the registry functions are still installed. They are
        // then set to null because GetAppParts returns shared state, which would otherwise carry
        // them into later tests.
        app.reset();
        Kiln::GetAppParts().readRegistryValue = nullptr;
        Kiln::GetAppParts().writeRegistryValue = nullptr;
        AppFixture::TearDown();
    }

    // Plants four bytes straight into the store, past the application, so nothing is recorded. The
    // key is appended without a separator: an empty one means the application's own key, and a
    // sub-key must bring its own leading backslash. A type other than REG_DWORD still stores the
    // same four bytes.
    static void PutDword(const std::string& key, const std::string& name, std::uint32_t v,
                         std::uint32_t type = platform::REG_DWORD)
    {
        ASSERT_TRUE(
            platform::registry_set_value(platform::HKEY_CURRENT_USER, "SOFTWARE\\Studio\\Product" + key, name, type, &v, 4));
    }
    static std::uint32_t GetDword(const std::string& name)
    {
        // The odd starting value keeps a failed query from passing for a stored 0 or 1; length
        // goes in as the room available.
        std::uint32_t v = 0xDEAD, type = 0, length = 4;
        EXPECT_TRUE(
            platform::registry_query_value(platform::HKEY_CURRENT_USER, "SOFTWARE\\Studio\\Product", name, type, &v, length))
            << name;
        EXPECT_EQ(type, platform::REG_DWORD) << name;
        return v;
    }

    std::unique_ptr<TestApp> app;
};

TEST_F(AppRegistry, TheRegistryFileIsInTheUserDataFolder)
{
    EXPECT_EQ(platform::registry_file(), Folder() + "/data/kiln/registry.txt");
}

TEST_F(AppRegistry, DefaultSettingsAreStoredInTheirOrderAndUnits)
{
    app->mPreferredX = 12;
    app->mPreferredY = -3;
    app->mWaitForVSync = true;
    // Volumes are stored as whole percentages, so 0.85 becomes 85. The negative position keeps its
    // bit pattern: -3 is stored as 4294967293.
    app->KilnAppBase::WriteSettingsToRegistry();
    EXPECT_EQ(GetDword("MusicVolume"), 85u);
    EXPECT_EQ(GetDword("SfxVolume"), 85u);
    EXPECT_EQ(GetDword("Muted"), 0u);
    EXPECT_EQ(GetDword("PreferredX"), 12u);
    EXPECT_EQ(GetDword("PreferredY"), static_cast<std::uint32_t>(-3));
    EXPECT_EQ(GetDword("CustomCursors"), 0u);
    EXPECT_EQ(GetDword("InProgress"), 0u);
    EXPECT_EQ(GetDword("WaitForVSync"), 1u);
}

TEST_F(AppRegistry, StoredSettingsAreReadBackAndTheRunMarkedInProgress)
{
    PutDword("", "MusicVolume", 50);
    PutDword("", "SfxVolume", 20);
    PutDword("", "Muted", 1);
    PutDword("", "PreferredX", 100);
    PutDword("", "WaitForVSync", 1);
    // A normal settings write puts 0 here, so a 1 found at the next start means the previous run
    // never got that far.
    PutDword("", "InProgress", 1);
    app->KilnAppBase::ReadSettingsFromRegistry();
    EXPECT_TRUE(app->mSettingsRead);
    // The comparison is exact, so turning 50 into 0.5 and 20 into 0.2 must give the same doubles
    // as these literals.
    EXPECT_EQ(app->mMusicVolume, 0.5);
    EXPECT_EQ(app->mSfxVolume, 0.2);
    EXPECT_EQ(app->mMuteCount, 1);
    EXPECT_EQ(app->mPreferredX, 100);
    EXPECT_EQ(app->mPreferredY, -1) << "missing: unchanged";
    EXPECT_TRUE(app->mWaitForVSync);
    EXPECT_FALSE(app->mLastRunEndedCleanly) << "the last run did not end normally";
    EXPECT_EQ(GetDword("InProgress"), 1u);
}

TEST_F(AppRegistry, ValuesOfAnotherTypeOrSizeAreIgnored)
{
    // Two values have the right size but the wrong type, and the third has the right type but only
    // two bytes. The valid PreferredY shows that a rejected value does not stop the remaining ones
    // from being read.
    PutDword("", "Muted", 1, platform::REG_SZ);
    PutDword("", "MusicVolume", 10, platform::REG_BINARY);
    const std::uint16_t shortValue = 7;
    ASSERT_TRUE(platform::registry_set_value(platform::HKEY_CURRENT_USER, "SOFTWARE\\Studio\\Product", "SfxVolume",
                                             platform::REG_DWORD, &shortValue, 2));
    PutDword("", "PreferredY", 9);
    app->KilnAppBase::ReadSettingsFromRegistry();
    EXPECT_EQ(app->mMuteCount, 0);
    EXPECT_EQ(app->mMusicVolume, 0.85);
    EXPECT_EQ(app->mSfxVolume, 0.85);
    EXPECT_EQ(app->mPreferredY, 9);
}

TEST_F(AppRegistry, InScreenSaverModeTheRunIsNotMarked)
{
    app->mScreenSaverMode = true;
    app->KilnAppBase::ReadSettingsFromRegistry();
    std::uint32_t type = 0, v = 0, length = 4;
    EXPECT_FALSE(platform::registry_query_value(platform::HKEY_CURRENT_USER, "SOFTWARE\\Studio\\Product", "InProgress", type,
                                                &v, length));
}

TEST_F(AppRegistry, AnEmptyKeySwitchesTheRegistryOff)
{
    app->mRegKey.clear();
    // Recording is on so that an attempt would leave a trace. A switched-off registry differs from
    // a failed access, which is recorded with a false flag.
    app->Demo().StartRecording();
    const std::uint32_t v = 1;
    EXPECT_FALSE(app->RegistryWrite("A", platform::REG_DWORD, &v, 4));
    std::uint32_t type = 0, length = 4;
    std::uint32_t out = 0;
    EXPECT_FALSE(app->RegistryRead("A", type, &out, length));
    app->KilnAppBase::WriteSettingsToRegistry();
    app->KilnAppBase::ReadSettingsFromRegistry();
    EXPECT_TRUE(app->mSettingsRead);
    EXPECT_FALSE(std::filesystem::exists(platform::registry_file()));
    EXPECT_TRUE(InputCommands(app->Demo().Commands()).empty()) << "nothing recorded";
}

TEST_F(AppRegistry, ABackslashInTheNameNamesASubKey)
{
    // The part before the backslash becomes a key below the application's own, and the part after
    // it the value's name.
    ASSERT_TRUE(app->RegistryWriteString("Test3D\\RuntimeError", "Present: device lost"));
    char text[64];
    std::uint32_t type = 0, length = sizeof text;
    ASSERT_TRUE(platform::registry_query_value(platform::HKEY_CURRENT_USER, "SOFTWARE\\Studio\\Product\\Test3D",
                                               "RuntimeError", type, text, length));
    EXPECT_EQ(type, platform::REG_SZ);
    EXPECT_EQ(std::string(text, length), "Present: device lost") << "no terminator";
    // The query has overwritten length with the size it found, so it must be set to the buffer's
    // size again before the next read.
    length = sizeof text;
    ASSERT_TRUE(app->RegistryRead("Test3D\\RuntimeError", type, text, length));
    EXPECT_EQ(length, 20u);
}

TEST_F(AppRegistry, RegistryAccessIsRecorded)
{
    app->Demo().StartRecording();
    const std::uint32_t v = 42;
    ASSERT_TRUE(app->RegistryWrite("Answer", platform::REG_DWORD, &v, 4));
    std::uint32_t type = 0, out = 0, length = 4;
    ASSERT_TRUE(app->RegistryRead("Answer", type, &out, length));
    EXPECT_FALSE(app->RegistryRead("Missing", type, &out, length));
    // The store's path now runs through a plain file, so it cannot be created and the write fails.
    // The attempt must still be recorded, with a false flag.
    platform::set_registry_file(Folder() + "/not-a-folder/x");
    std::ofstream(Folder() + "/not-a-folder") << "file";
    EXPECT_FALSE(app->RegistryWrite("Answer", platform::REG_DWORD, &v, 4));
    platform::set_registry_file("");

    const auto commands = InputCommands(app->Demo().Commands());
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].code, Kiln::DemoRegistryWrite);
    EXPECT_TRUE(commands[0].flag);
    EXPECT_EQ(commands[1].code, Kiln::DemoRegistryRead);
    EXPECT_TRUE(commands[1].flag);
    EXPECT_EQ(commands[1].value, static_cast<std::int32_t>(platform::REG_DWORD));
    // A successful read is recorded with its type and the bytes it returned, here 42 as four
    // bytes, lowest first.
    EXPECT_EQ(commands[1].data, (std::vector<std::uint8_t>{42, 0, 0, 0}));
    EXPECT_EQ(commands[2].code, Kiln::DemoRegistryRead);
    EXPECT_FALSE(commands[2].flag);
    EXPECT_EQ(commands[3].code, Kiln::DemoRegistryWrite);
    EXPECT_FALSE(commands[3].flag);
}

TEST_F(AppRegistry, TheSettingsAreReadInTheirRecordedOrder)
{
    app->Demo().StartRecording();
    PutDword("", "CustomCursors", 1);
    app->KilnAppBase::ReadSettingsFromRegistry();
    const auto commands = InputCommands(app->Demo().Commands());
    // Eight reads and the one write of the marker make nine; the planted value adds none. A
    // setting inserted into the sequence moves the indices checked below.
    ASSERT_EQ(commands.size(), 9u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(commands[i].code, Kiln::DemoRegistryRead) << i;
    EXPECT_TRUE(commands[5].flag) << "CustomCursors is the sixth";
    EXPECT_EQ(commands[8].code, Kiln::DemoRegistryWrite) << "InProgress = 1";
    EXPECT_TRUE(app->mCustomCursorsEnabled);
}

TEST_F(AppRegistry, MutingNestsAndOnlyTheUsersMutesAreStored)
{
    app->Mute(true);
    app->Unmute(false);
    EXPECT_EQ(app->mMuteCount, 0);
    EXPECT_EQ(app->mAutoMuteCount, 1);
    EXPECT_FALSE(app->IsMuted());
    app->KilnAppBase::WriteSettingsToRegistry();
    EXPECT_EQ(GetDword("Muted"), 0u);

    // With both counts back at 0, the two mutes below give a total of 2, of which 1 is automatic.
    // One user mute remains, so 1 is stored; above, the total was already 0.
    app->mMuteCount = app->mAutoMuteCount = 0;
    app->Mute(false);
    app->Mute(true);
    app->KilnAppBase::WriteSettingsToRegistry();
    EXPECT_EQ(GetDword("Muted"), 1u) << "the user's mute, not the automatic one";
}

TEST_F(AppRegistry, PlaySampleReleasesItselfWhenDone)
{
    // With pulled output the test fetches the samples itself, so the result does not depend on a
    // device or on timing.
    platform::audio::set_output_kind(platform::audio::output_kind::pulled);
    {
        auto manager = std::make_unique<Kiln::DSoundManager>(soundtest::AnyWindow(), false);
        fwtest::TempFolder content;
        content.Write("beep.wav", soundtest::Wav(1, 44100, 16, soundtest::Samples16({9000, 9000, 9000, 9000})));
        ASSERT_TRUE(manager->LoadSound(2, content.Path("beep")));
        // Ownership passes to the application on the next line; this pointer stays valid until
        // mSoundManager is reset.
        Kiln::DSoundManager* sound = manager.get();
        app->mSoundManager = std::move(manager);
        app->PlaySample(2, 10000);
        Kiln::SoundInstance* instance = sound->GetChannel(0);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(static_cast<Kiln::DSoundInstance*>(instance)->mPan, 10000);
        std::int16_t out[2];
        ASSERT_TRUE(platform::audio::pull_output(out, 1));
        EXPECT_EQ(out[0], 0) << "panned right";
        EXPECT_EQ(out[1], 9000);
        // One frame was pulled above and four more are asked for here. That is five against the
        // sample's four, so it runs out and the instance must release itself.
        std::int16_t rest[8];
        platform::audio::pull_output(rest, 4);
        EXPECT_TRUE(instance->IsReleased());
        app->PlaySample(99); // nothing loaded: no sound
        EXPECT_EQ(sound->GetChannel(1), nullptr);
        app->mSoundManager.reset();
    }
    app->PlaySample(2); // no manager: nothing
    platform::audio::set_output_kind(platform::audio::output_kind::device);
}

} // namespace

} // namespace app_registry_test
