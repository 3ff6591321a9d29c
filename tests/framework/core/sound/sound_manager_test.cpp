// The sound manager: ids by path, the load order and the cache, channels
// and their lazy sweeps, base volumes and pans, the silent manager, and the
// face the resource manager loads sounds through.

#include <algorithm>
#include <filesystem>
#include <thread>

#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/core/sound/SoundFiles.h"
#include "framework/core/sound/SoundParts.h"
#include "support/AppTestDoubles.h"
#include "support/framework/core/sound_fixture.h"
#include "support/framework/pak/pak_fixture.h"

namespace sound_manager_test {

using namespace soundtest;
using Kiln::DSoundInstance;
using Kiln::DSoundManager;
using Kiln::SoundInstance;

namespace {

// Starts each test with an empty manager whose FMOD flag is off; tests that need the flag or a
// silent manager make their own.
class SoundManagers : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        manager = std::make_unique<DSoundManager>(AnyWindow(), false);
    }
    void TearDown() override
    {
        manager.reset();
        SoundTest::TearDown();
    }

    // Writes 16-bit mono at 44100 Hz, so one pulled output frame uses up one source frame and the
    // loaded length is twice the frame count. The constant sample 2000 makes the volume visible in
    // the output.
    void WriteTone(const std::string& path, std::size_t frames = 50)
    {
        folder.Write(path, Wav(1, 44100, 16, Samples16(std::vector<std::int16_t>(frames, 2000))));
    }

    std::unique_ptr<DSoundManager> manager;
};

// Ids run from 0 to 511. Loading by path hands them out downwards from 511 while GetFreeSoundId
// answers from the bottom, which keeps the two ways of choosing an id apart.
TEST_F(SoundManagers, PathsTakeIdsFromTheTopAndKeepThem)
{
    WriteTone("a.wav");
    WriteTone("b.wav");
    EXPECT_EQ(manager->GetFreeSoundId(), 0);
    EXPECT_EQ(manager->LoadSoundByPath("a"), 511);
    EXPECT_EQ(manager->LoadSoundByPath("b"), 510);
    // With the file gone, a second load would fail, so the answer 511 can only come from the
    // remembered path.
    std::filesystem::remove("a.wav");
    EXPECT_EQ(manager->LoadSoundByPath("a"), 511) << "no second load";
    EXPECT_EQ(manager->LoadSoundByPath("A"), -1) << "paths compare case-sensitively";
    EXPECT_EQ(manager->GetLoadedSoundCount(), 2);
    EXPECT_EQ(manager->GetSoundPath(511), "a");
    EXPECT_EQ(manager->GetSoundPath(512), "");
    EXPECT_EQ(manager->GetFreeSoundId(), 0);
}

// A failed load leaves its path on id 511, so a retry reuses that id instead of taking another
// one. The path alone is not enough to answer with the id: until a buffer is there, the file is
// tried again and the result is -1.
TEST_F(SoundManagers, AFailedPathIsTriedAgainUnderItsIdAndNeverAnsweredEmpty)
{
    EXPECT_EQ(manager->LoadSoundByPath("missing"), -1);
    EXPECT_EQ(manager->GetSoundPath(511), "missing");
    EXPECT_EQ(manager->LoadSoundByPath("missing"), -1) << "the id holds no sound";
    WriteTone("missing.wav");
    EXPECT_EQ(manager->LoadSoundByPath("missing"), 511);
    EXPECT_NE(manager->GetSoundBuffer(511), nullptr);
    // Ids without a sound also report an empty path, so an empty request must be turned away and
    // not matched to one of them.
    EXPECT_EQ(manager->LoadSoundByPath(""), -1);
}

// ReleaseSound clears both the sound and its path. ReleaseAllSounds drops the sounds only: length
// and count read as zero, but the path stays on its id.
TEST_F(SoundManagers, ReleasingForgetsThePathButReleasingAllKeepsIt)
{
    WriteTone("a.wav");
    manager->LoadSound(7, "a");
    manager->ReleaseSound(7);
    EXPECT_EQ(manager->GetSoundPath(7), "");
    EXPECT_EQ(manager->GetSoundByteLength(7), 0u);
    manager->LoadSound(7, "a");
    manager->ReleaseAllSounds();
    EXPECT_EQ(manager->GetSoundPath(7), "a");
    EXPECT_EQ(manager->GetLoadedSoundCount(), 0);
    EXPECT_EQ(manager->GetSoundSeconds(7), 0.0f);
    // Ids just outside the range are ignored by a release and refused by a load.
    manager->ReleaseSound(-1);
    manager->ReleaseSound(512);
    EXPECT_FALSE(manager->LoadSound(512, "a"));
    EXPECT_FALSE(manager->LoadSound(-1, "a"));
}

// An instance takes its base volume and pan from the manager when it is created. Changing them
// later leaves existing instances alone: the first keeps level 0 and pan 0, while the second
// starts at -605 and 100. Id 511 is the last valid one, so 512 is refused.
TEST_F(SoundManagers, BaseVolumeAndPanReachOnlyLaterInstances)
{
    WriteTone("a.wav");
    manager->LoadSound(511, "a");
    EXPECT_FALSE(manager->SetBaseVolume(512, 1.0));
    EXPECT_FALSE(manager->SetBasePan(512, 1));
    SoundInstance* before = manager->CreateInstance(511);
    EXPECT_TRUE(manager->SetBaseVolume(511, 0.5));
    EXPECT_TRUE(manager->SetBasePan(511, 100));
    SoundInstance* after = manager->CreateInstance(511);
    EXPECT_EQ(Level(before), 0);
    EXPECT_EQ(Level(after), -605);
    EXPECT_EQ(static_cast<DSoundInstance*>(before)->mBasePan, 0);
    EXPECT_EQ(static_cast<DSoundInstance*>(after)->mBasePan, 100);
}

TEST_F(SoundManagers, ThirtyTwoChannelsAndAFinishedOneIsReused)
{
    WriteTone("a.wav", 10);
    manager->LoadSound(1, "a");
    std::vector<SoundInstance*> instances;
    for (int i = 0; i < 32; ++i) {
        SoundInstance* instance = manager->CreateInstance(1);
        ASSERT_NE(instance, nullptr) << i;
        // The first argument loops the sound. Index 5 plays its ten frames once with auto release,
        // so exactly one channel can come free.
        instance->Play(i != 5, true); // only the sixth ends
        instances.push_back(instance);
    }
    // With every channel in use the result is null, which callers have to expect even for a loaded
    // sound.
    EXPECT_EQ(manager->CreateInstance(1), nullptr);
    std::int32_t total = 0, free = 0, playing = 0;
    manager->GetChannelStats(total, free, playing);
    EXPECT_EQ(total, 32);
    EXPECT_EQ(free, 0);
    EXPECT_EQ(playing, 32);

    // Ten output frames finish the ten-frame sound. Its instance then counts as released, and the
    // search gives channel 5 to the new one.
    Pull(10);
    SoundInstance* reused = manager->CreateInstance(1);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(manager->GetChannel(5), reused);
}

TEST_F(SoundManagers, ReleasedInstancesAreSweptAtMostOncePerSecond)
{
    WriteTone("a.wav");
    manager->LoadSound(1, "a");
    // Channel 1 empty and channel 2 released: a search takes channel 1 and
    // deletes channel 2's instance only when it sweeps.
    auto emptyThenReleased = [this] {
        // Emptying all channels first makes the three new instances land in channels 0, 1 and 2,
        // in that order.
        manager->ReleaseAllInstances();
        manager->CreateInstance(1);
        SoundInstance* b = manager->CreateInstance(1);
        SoundInstance* c = manager->CreateInstance(1);
        b->Release();
        std::int32_t total, free, playing;
        // Called for its sweep, not for the numbers: it deletes b and empties channel 1. Releasing
        // c must wait until after this call, or channel 2 would be swept too.
        manager->GetChannelStats(total, free, playing);
        c->Release();
        return c;
    };
    clock.advance_ms(5000);
    manager->CreateInstance(1); // sweeps and notes the time
    SoundInstance* released = emptyThenReleased();
    // Exactly 1000 ms after the sweep is still too early, as the limit must be exceeded. The new
    // instance goes into channel 1 and the released one stays in channel 2.
    clock.advance_ms(1000);
    manager->CreateInstance(1);
    EXPECT_EQ(manager->GetChannel(2), released) << "not more than a second since the sweep";

    emptyThenReleased();
    // Now 1001 ms have passed since the last sweep by CreateInstance. The helper's stats call
    // swept only 1 ms ago, so this also shows that such a sweep doesn't restart the interval.
    clock.advance_ms(1);
    SoundInstance* made = manager->CreateInstance(1);
    EXPECT_EQ(manager->GetChannel(1), made);
    EXPECT_EQ(manager->GetChannel(2), nullptr) << "swept";
}

// The sweep inside GetChannelStats doesn't wait for the one-second interval. Of three instances,
// the released one is deleted, leaving 32 - 2 = 30 free. The third was never played but still
// holds its channel, so only one counts as playing.
TEST_F(SoundManagers, ChannelStatsSweepFirst)
{
    WriteTone("a.wav");
    manager->LoadSound(1, "a");
    SoundInstance* a = manager->CreateInstance(1);
    SoundInstance* b = manager->CreateInstance(1);
    manager->CreateInstance(1);
    a->Play(true, false);
    b->Release();
    std::int32_t total = 0, free = 0, playing = 0;
    manager->GetChannelStats(total, free, playing);
    EXPECT_EQ(free, 30);
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(manager->GetChannel(1), nullptr);
    manager->ReleaseAllInstances();
    manager->GetChannelStats(total, free, playing);
    EXPECT_EQ(free, 32);
}

TEST_F(SoundManagers, CreateInstanceNeedsALoadedId)
{
    EXPECT_EQ(manager->CreateInstance(4), nullptr);
    EXPECT_EQ(manager->CreateInstance(512), nullptr);
    EXPECT_EQ(manager->CreateInstance(-1), nullptr);
    EXPECT_EQ(manager->GetChannel(0), nullptr) << "the channel stays empty";
}

// A silent manager reports every load as done while storing neither sound nor path, so a game
// without audio doesn't see load errors. Instances are handed out too, but Play returns false.
TEST_F(SoundManagers, WithoutAWindowTheManagerIsSilent)
{
    DSoundManager silent(nullptr, false);
    EXPECT_FALSE(silent.IsInitialized());
    EXPECT_TRUE(silent.LoadSound(3, "anything"));
    EXPECT_EQ(silent.GetLoadedSoundCount(), 0);
    EXPECT_EQ(silent.GetSoundPath(3), "");
    SoundInstance* instance = silent.CreateInstance(3);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->Play(false, false));
}

// Differs from the case before in that a window is given and opening the output is what fails.
// Both end in the same silent state.
TEST_F(SoundManagers, NoOutputMakesASilentManager)
{
    manager.reset(); // the output closes with its last user
    platform::audio::set_output_kind(platform::audio::output_kind::none);
    DSoundManager silent(AnyWindow(), false);
    EXPECT_FALSE(silent.IsInitialized());
}

TEST_F(SoundManagers, TheSystemVolumeIsTheWaveOutVolume)
{
    // 0.5 * 65535 = 32767.5 is cut to 32767, so reading the volume back gives slightly less than
    // 0.5. Values outside 0 to 1 are clamped to the ends of the 16-bit range.
    manager->SetSystemVolume(0.5);
    EXPECT_EQ(platform::audio::get_wave_out_volume(), 32767u);
    EXPECT_DOUBLE_EQ(manager->GetSystemVolume(), 32767 / 65535.0);
    manager->SetSystemVolume(3.0);
    EXPECT_EQ(platform::audio::get_wave_out_volume(), 65535u);
    manager->SetSystemVolume(-1.0);
    EXPECT_EQ(platform::audio::get_wave_out_volume(), 0u);
}

TEST_F(SoundManagers, TheMasterVolumeReachesPlayingSoundsAtOnce)
{
    WriteTone("a.wav");
    manager->LoadSound(1, "a");
    SoundInstance* instance = manager->CreateInstance(1);
    instance->Play(true, false);
    EXPECT_EQ(Pull(1)[0], 2000);
    // No new Play and no Update follows: the very next output frame has to be silent already.
    manager->SetVolume(0.0);
    EXPECT_EQ(Pull(1)[0], 0);
}

// One Update moves each instance by one step, whatever its direction: 0.0 + 0.5 and 1.0 - 0.25.
// The steps are exact in binary, so plain equality works.
TEST_F(SoundManagers, UpdateStepsEveryFade)
{
    WriteTone("a.wav");
    manager->LoadSound(1, "a");
    SoundInstance* a = manager->CreateInstance(1);
    SoundInstance* b = manager->CreateInstance(1);
    a->FadeIn(0.5);
    b->FadeOut(false, 0.25, false);
    manager->Update();
    EXPECT_EQ(a->GetVolume(), 0.5);
    EXPECT_EQ(b->GetVolume(), 0.75);
}

// An empty result means that the sound gets no cache file. Paths under three characters, with a
// drive, with a leading slash of either kind, with a control character or with ".." as a whole
// component are refused. Dots inside a name, as in "a..b", and a single "." component are kept.
TEST_F(SoundManagers, CacheFilesStayInsideTheCacheFolder)
{
    manager->SetCacheFolder("/c/cached");
    // Accepted paths are joined to the folder with a backslash and keep their own slashes. The
    // escape in "cl\x01ick" ends after 01 because "i" is not a hexadecimal digit.
    const std::pair<const char*, const char*> cases[] = {
        {"sounds/click", "/c/cached\\sounds/click.wav"},
        {"abc", "/c/cached\\abc.wav"},
        {"a..b/c", "/c/cached\\a..b/c.wav"},
        {"ab", ""},
        {"c:/x/y", ""},
        {"/x/y", ""},
        {"\\x\\y", ""},
        {"../y", ""},
        {"a/../../y", ""},
        {"a\\..\\y", ""},
        {"sounds/..", ""},
        {"sounds/cl\x01ick", ""},
        {"sounds/./click", "/c/cached\\sounds/./click.wav"},
    };
    for (const auto& [path, file] : cases)
        EXPECT_EQ(manager->CacheFileFor(path), file) << path;
}

TEST_F(SoundManagers, TheCacheFolderDefaultsUnderTheApplicationDataFolder)
{
    EXPECT_EQ(manager->GetCacheFolder(), folder.Path("user") + "/cached");
}

// Without a user-data folder a decoded sound is not cached: the working
// folder is the program's own and is only read.
TEST_F(SoundManagers, WithoutAUserDataFolderNothingIsCached)
{
    // Changed before the manager is made anew, so that the new manager's default cache folder
    // comes from the empty setting.
    Kiln::SetAppDataFolder("");
    manager = std::make_unique<DSoundManager>(AnyWindow(), false);
    EXPECT_EQ(manager->GetCacheFolder(), "");
    EXPECT_EQ(manager->CacheFileFor("sounds/tone"), "");
    folder.Write("sounds/tone.ogg", OggTone(1, 22050, 3000));
    ASSERT_TRUE(manager->LoadSound(2, "sounds/tone"));
    // The sound itself loads normally: 3000 mono frames of two bytes each.
    EXPECT_EQ(manager->GetSoundByteLength(2), 6000u);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        files.push_back(std::filesystem::relative(entry.path(), folder.Path()).string());
    // Directory iteration has no fixed order, so the list is sorted before it is compared. It
    // holds the source and its folder only; not even an empty cache folder may appear.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"sounds", "sounds/tone.ogg"}));
}

// The cache file repeats the source's relative path below the cache folder, with the extension
// changed to .wav.
TEST_F(SoundManagers, DecodedSoundsAreCachedAndReadBackFromTheCache)
{
    folder.Write("sounds/tone.ogg", OggTone(1, 22050, 3000));
    ASSERT_TRUE(manager->LoadSound(2, "sounds/tone"));
    const std::string cache = folder.Path("user/cached/sounds/tone.wav");
    ASSERT_TRUE(std::filesystem::exists(cache));
    EXPECT_EQ(manager->GetSoundByteLength(2), 6000u);

    // Spoil the source but keep its time: the cache serves the load.
    const auto time = std::filesystem::last_write_time("sounds/tone.ogg");
    // These bytes can't be decoded, so the second load can succeed only from the cache. The write
    // time has to be put back afterwards, since a changed time makes the cache stale.
    folder.Write("sounds/tone.ogg", "not a sound");
    std::filesystem::last_write_time("sounds/tone.ogg", time);
    ASSERT_TRUE(manager->LoadSound(2, "sounds/tone"));
    EXPECT_EQ(manager->GetSoundByteLength(2), 6000u);
}

TEST_F(SoundManagers, ATouchedSourceIsDecodedAgainAndTheCacheRewritten)
{
    folder.Write("tone.ogg", OggTone(1, 22050, 3000));
    ASSERT_TRUE(manager->LoadSound(2, "tone"));
    folder.Write("tone.ogg", OggTone(2, 22050, 1000));
    // Both writes may fall within the file system's time resolution, so the time is moved five
    // seconds on to make sure it differs. The new source then gives 1000 frames * 2 channels * 2
    // bytes = 4000.
    std::filesystem::last_write_time("tone.ogg", std::filesystem::last_write_time("tone.ogg") + std::chrono::seconds(5));
    ASSERT_TRUE(manager->LoadSound(2, "tone"));
    EXPECT_EQ(manager->GetSoundByteLength(2), 4000u);
    // And the rewritten cache is valid for the new source.
    std::filesystem::remove("tone.ogg");
    // The cache file is still there, but without a source there is no write time to match it with.
    EXPECT_FALSE(manager->LoadSound(2, "tone")) << "a cache whose source is gone is rejected";
}

TEST_F(SoundManagers, WavSourcesAreNotCached)
{
    WriteTone("plain.wav");
    ASSERT_TRUE(manager->LoadSound(1, "plain"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("user/cached/plain.wav")));
}

// Each step adds a format that should win over those already there and tells the winner by its
// length. The cache has to be dropped before each load, or it would answer in place of the new
// source.
TEST_F(SoundManagers, TheLoadOrderIsCacheWavMp3OggAu)
{
    // Each source is added in front of the ones before it.
    auto dropCache = [this] { std::filesystem::remove_all(folder.Path("user/cached")); };
    // Lives beside the fixture's manager and uses the same default cache folder, so a sound
    // decoded by one can be served from the cache to the other.
    DSoundManager fmod(AnyWindow(), true);
    folder.Write("snd.au", Au(24, 20, 2, 8000, 1, std::string(20, '\0')));
    ASSERT_TRUE(fmod.LoadSound(1, "snd"));
    EXPECT_EQ(fmod.GetSoundByteLength(1), 20u) << "AU";
    folder.Write("snd.ogg", OggTone(1, 22050, 500));
    dropCache();
    ASSERT_TRUE(fmod.LoadSound(1, "snd"));
    // 500 mono frames of two bytes, which sets the Ogg apart from the 20 bytes of the AU.
    EXPECT_EQ(fmod.GetSoundByteLength(1), 1000u) << "Ogg";
    folder.Write("snd.mp3", SilentMpeg(8));
    dropCache();
    ASSERT_TRUE(fmod.LoadSound(1, "snd"));
    EXPECT_GT(fmod.GetSoundByteLength(1), 1000u) << "MPEG audio with the FMOD flag";
    dropCache();
    // The manager without the flag skips the MP3, falls through to the Ogg and leaves that result
    // in the cache.
    ASSERT_TRUE(manager->LoadSound(1, "snd"));
    EXPECT_EQ(manager->GetSoundByteLength(1), 1000u) << "without the flag MPEG audio is not tried";
    folder.Write("snd.wav", Wav(1, 44100, 16, Samples16(std::vector<std::int16_t>(10, 1))));
    // The WAV is present now, but the 1000 bytes cached by the load before are still the answer.
    // Only after the cache is dropped do the WAV's ten frames, 20 bytes, come through.
    ASSERT_TRUE(fmod.LoadSound(1, "snd"));
    EXPECT_EQ(fmod.GetSoundByteLength(1), 1000u) << "the cache comes first";
    dropCache();
    ASSERT_TRUE(fmod.LoadSound(1, "snd"));
    EXPECT_EQ(fmod.GetSoundByteLength(1), 20u) << "WAV";
}

TEST_F(SoundManagers, ACacheOfAnArchiveEntryFollowsTheEntry)
{
    auto pak = std::make_unique<PakInterface>();
    // Makes this archive set the shared one for the test. Declared after pak, it is destroyed
    // first and so never refers to a deleted object.
    paktest::SharedPakScope scope(pak.get());
    Kiln::PakWriter writer;
    writer.AddFile("music/a.ogg", OggTone(1, 22050, 2000));
    ASSERT_TRUE(writer.Write(folder.Path("one.pak")));
    ASSERT_TRUE(pak->MountArchive(folder.Path("one.pak")));
    ASSERT_TRUE(manager->LoadSound(1, "music/a"));
    EXPECT_EQ(manager->GetSoundByteLength(1), 4000u);

    PakFileTime key;
    // The write time of an archive entry is the key its cache is checked against, so an entry has
    // to supply one just as a loose file does.
    ASSERT_TRUE(Kiln::GetFileWriteTime("music/a.ogg", key));
    EXPECT_NE(key.dwHighDateTime, 0u);

    // A later archive replaces the entry: the cache no longer matches.
    Kiln::PakWriter newer;
    newer.AddFile("music/a.ogg", OggTone(1, 22050, 1000));
    ASSERT_TRUE(newer.Write(folder.Path("two.pak")));
    // The archive mounted last wins for a name that both hold. The length falls from 4000 to 2000
    // bytes, which shows that the entry was decoded again and not read from the old cache.
    ASSERT_TRUE(pak->MountArchive(folder.Path("two.pak")));
    ASSERT_TRUE(manager->LoadSound(1, "music/a"));
    EXPECT_EQ(manager->GetSoundByteLength(1), 2000u);
}

// Two threads ask for each of eight paths at the same time. Both must get the same id, and the
// eight ids must be the top ones, 511 down to 504, with none wasted on a duplicate.
TEST_F(SoundManagers, LoadingFromManyThreadsGivesEachPathOneId)
{
    for (int i = 0; i < 8; ++i)
        WriteTone("t" + std::to_string(i) + ".wav");
    // Sized in advance so that each thread writes its own element and the vector never reallocates
    // meanwhile. The start value -2 differs from the -1 of a failed load.
    std::vector<std::int32_t> ids(16, -2);
    std::vector<std::thread> threads;
    // The index is captured by value, because the loop changes its variable while earlier threads
    // may still be running.
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] { ids[t] = manager->LoadSoundByPath("t" + std::to_string(t % 8)); });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t) {
        EXPECT_GE(ids[t], 504);
        EXPECT_EQ(ids[t], ids[t + 8]);
    }
    EXPECT_EQ(manager->GetLoadedSoundCount(), 8);
}

// The resource manager's face reaches the application's sound manager.
class SoundParts : public apptest::AppFixture {};

TEST_F(SoundParts, TheResourceFaceLoadsIntoTheApplicationsManager)
{
    platform::audio::set_output_kind(platform::audio::output_kind::pulled);
    // The installed face is global state, so the one found here is put back at the end for later
    // tests.
    const auto savedFace = Kiln::GetSoundResourceParts();
    Kiln::InstallSoundParts();
    const auto face = Kiln::GetSoundResourceParts();
    ASSERT_NE(face, nullptr);
    // The face is fetched before an application exists and answers with failures until there is
    // one. The same object then reaches the manager below, so it must look up the application at
    // the time of each call.
    EXPECT_EQ(face->GetFreeSoundId(), -1) << "no application";
    EXPECT_FALSE(face->LoadSound(0, "x"));
    {
        // The inner scope destroys the application and its sound manager before the face and the
        // output kind are restored.
        auto app = std::make_unique<apptest::TestApp>();
        app->mSoundManager = Kiln::GetAppParts().makeSoundManager(*app, AnyWindow(), false);
        ASSERT_NE(dynamic_cast<DSoundManager*>(app->mSoundManager.get()), nullptr);
        fwtest::TempFolder content;
        content.Write("beep.wav", Wav(1, 44100, 16, Samples16({1, 2, 3, 4})));
        const std::string path = content.Path("beep");
        EXPECT_EQ(face->GetFreeSoundId(), 0);
        EXPECT_TRUE(face->LoadSound(0, path));
        // Id 0 is occupied after the load, so the lowest free id moves to 1; releasing the sound
        // brings it back to 0. Id 600 lies beyond the last slot and is refused.
        EXPECT_EQ(face->GetFreeSoundId(), 1);
        EXPECT_TRUE(face->SetBaseVolume(0, 0.5));
        EXPECT_TRUE(face->SetBasePan(0, 10));
        EXPECT_FALSE(face->SetBaseVolume(600, 0.5));
        face->ReleaseSound(0);
        EXPECT_EQ(face->GetFreeSoundId(), 0);
    }
    Kiln::SetSoundResourceParts(savedFace);
    platform::audio::set_output_kind(platform::audio::output_kind::device);
}

} // namespace

} // namespace sound_manager_test
