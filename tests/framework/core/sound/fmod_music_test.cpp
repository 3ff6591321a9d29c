// FMOD music over the sample library table, started by a sound manager with
// the FMOD flag: modules and sample songs, the sample cache keyed by the
// song's path and checked against its source, the joined intro-and-loop
// sample, free channels, volumes and fades, taken ids, the silent music
// when the library or a procedure is missing, and the MP3 sounds the
// manager decodes through the same library.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/sound/DSoundManager.h"
#include "framework/core/sound/FModInstance.h"
#include "framework/core/sound/FModMusicInterface.h"
#include "platform/audio/fmod.h"
#include "platform/audio/library.h"
#include "support/ErrorLogCapture.h"
#include "support/framework/core/sound_fixture.h"

namespace fmod_music_test {

using namespace soundtest;
using Kiln::FModMusicInterface;
using Kiln::MusicInterface;
namespace fm = platform::audio::fmod;
namespace names = fm::names;

namespace {

// Calls of some procedures, recorded on their way to the real ones.
std::vector<std::string>& Calls()
{
    // One list for the whole process, because the recorders are plain functions without an object
    // to write to. SetUp clears it for each test, and tests clear it again just before the calls
    // they want to compare.
    static std::vector<std::string> calls;
    return calls;
}

void Record(const std::string& call) { Calls().push_back(call); }

// The library's own procedures, to which the recorders pass their calls on. RecordingTable fills
// all of them before a recorder can be reached; until then they are null.
struct Real {
    fm::set_buffer_size_fn setBufferSize = nullptr;
    fm::init_fn init = nullptr;
    fm::sample_load_fn sampleLoad = nullptr;
    fm::sample_free_fn sampleFree = nullptr;
    fm::play_sound_fn playSound = nullptr;
    fm::channel_value_fn setVolume = nullptr;
    fm::set_loop_mode_fn setLoopMode = nullptr;
    fm::song_value_fn songVolume = nullptr;
    fm::song_value_fn songLooping = nullptr;
    fm::song_fn songFree = nullptr;
};

Real& RealProcs()
{
    static Real real;
    return real;
}

template <class F>
F Proc(const platform::audio::library& table, const char* name)
{
    // The cast checks nothing. The type asked for has to be the exact signature of the procedure
    // behind the name, so each name constant must stay paired with its type.
    return reinterpret_cast<F>(table.find(name));
}

// The recorders follow one pattern: write the name and the arguments that matter, then call the
// real procedure and return its result unchanged, so the sound behaves as it would without them.
fm::BOOL RecordSetBufferSize(std::int32_t ms)
{
    Record("SetBufferSize(" + std::to_string(ms) + ")");
    return RealProcs().setBufferSize(ms);
}

fm::BOOL RecordInit(std::int32_t rate, std::int32_t channels, std::uint32_t flags)
{
    Record("Init(" + std::to_string(rate) + "," + std::to_string(channels) + "," + std::to_string(flags) + ")");
    return RealProcs().init(rate, channels, flags);
}

fm::sample RecordSampleLoad(std::int32_t index, const char* name, std::uint32_t mode, std::int32_t length)
{
    // Written before the real call, so loads that fail are in the list too. The intro and loop
    // test relies on this when it balances loads against frees.
    Record(std::string("Load(") + name + ")");
    return RealProcs().sampleLoad(index, name, mode, length);
}

void RecordSampleFree(fm::sample s)
{
    Record("SampleFree");
    RealProcs().sampleFree(s);
}

std::int32_t RecordPlaySound(std::int32_t channel, fm::sample s)
{
    // The real call comes first here because its result is part of the text. The handle's low 12
    // bits are the channel number, the bits above change from one play to the next, so only the
    // masked part can be compared. "PlaySound(-1)=0" reads: any free channel was asked for and
    // channel 0 was given.
    const std::int32_t handle = RealProcs().playSound(channel, s);
    Record("PlaySound(" + std::to_string(channel) + ")=" + std::to_string(handle & 0xFFF));
    return handle;
}

fm::BOOL RecordSetVolume(std::int32_t channel, std::int32_t volume)
{
    // The music passes the handle it got from playing, not a bare channel number. The mask brings
    // it back to the channel, so the text matches the one written by RecordPlaySound.
    Record("SetVolume(" + std::to_string(channel & 0xFFF) + "," + std::to_string(volume) + ")");
    return RealProcs().setVolume(channel, volume);
}

fm::BOOL RecordSetLoopMode(std::int32_t channel, std::uint32_t mode)
{
    Record("SetLoopMode(" + std::to_string(channel & 0xFFF) + "," + std::to_string(mode) + ")");
    return RealProcs().setLoopMode(channel, mode);
}

fm::BOOL RecordSongVolume(fm::song m, std::int32_t volume)
{
    // The song itself is not part of the text. Tests tell modules apart by the order and the
    // values of the calls.
    Record("SongVolume(" + std::to_string(volume) + ")");
    return RealProcs().songVolume(m, volume);
}

fm::BOOL RecordSongLooping(fm::song m, std::int32_t looping)
{
    Record("SongLooping(" + std::to_string(looping) + ")");
    return RealProcs().songLooping(m, looping);
}

fm::BOOL RecordSongFree(fm::song m)
{
    Record("SongFree");
    return RealProcs().songFree(m);
}

int& LibraryLoads()
{
    // Counts how often the loader built a table, which shows whether the manager and the music
    // share one library.
    static int loads = 0;
    return loads;
}

// The real table with the recorders in place and some names taken out.
std::unique_ptr<platform::audio::proc_table> RecordingTable(const std::vector<std::string>& without = {})
{
    auto table = platform::audio::make_fmod_library();
    Real& real = RealProcs();
    // The real procedures have to be read before the recorders are added. Afterwards the same
    // names lead to the recorders, and each would call itself without end.
    real.setBufferSize = Proc<fm::set_buffer_size_fn>(*table, names::set_buffer_size);
    real.init = Proc<fm::init_fn>(*table, names::init);
    real.sampleLoad = Proc<fm::sample_load_fn>(*table, names::sample_load);
    real.sampleFree = Proc<fm::sample_free_fn>(*table, names::sample_free);
    real.playSound = Proc<fm::play_sound_fn>(*table, names::play_sound);
    real.setVolume = Proc<fm::channel_value_fn>(*table, names::set_volume);
    real.setLoopMode = Proc<fm::set_loop_mode_fn>(*table, names::set_loop_mode);
    real.songVolume = Proc<fm::song_value_fn>(*table, names::song_set_master_volume);
    real.songLooping = Proc<fm::song_value_fn>(*table, names::song_set_looping);
    real.songFree = Proc<fm::song_fn>(*table, names::song_free);
    // Names that are not replaced here keep their real procedures, so their calls work but are not
    // recorded.
    table->add(names::set_buffer_size, &RecordSetBufferSize);
    table->add(names::init, &RecordInit);
    table->add(names::sample_load, &RecordSampleLoad);
    table->add(names::sample_free, &RecordSampleFree);
    table->add(names::play_sound, &RecordPlaySound);
    table->add(names::set_volume, &RecordSetVolume);
    table->add(names::set_loop_mode, &RecordSetLoopMode);
    table->add(names::song_set_master_volume, &RecordSongVolume);
    table->add(names::song_set_looping, &RecordSongLooping);
    table->add(names::song_free, &RecordSongFree);
    // Taken out last, so that a name listed here is gone even when a recorder was just added for
    // it.
    for (const std::string& name : without)
        table->remove(name);
    return table;
}

void UseRecordingTable(std::vector<std::string> without = {})
{
    // The names are copied into the loader, which runs only later, when a manager or a music first
    // needs the library. Each run builds a new table and counts as one load.
    platform::audio::set_library_loader([without](const std::string& file) -> std::unique_ptr<platform::audio::library> {
        EXPECT_EQ(file, "fmod.dll");
        ++LibraryLoads();
        return RecordingTable(without);
    });
}

std::string Mono16(const std::vector<std::int16_t>& samples) { return Wav(1, 44100, 16, Samples16(samples)); }

// The fixture for music over the recording table. SetUp provides a sample song and a module, Make
// starts the manager and then the music, and a test compares the recorded calls or pulls frames
// out of the mix and looks at their values.
class FModMusic : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The record and the counter outlive a test, so both start afresh here. The loader must be
        // set before Make, since creating the manager already loads the library.
        Calls().clear();
        LibraryLoads() = 0;
        folder.Write("music/theme.ogg", OggTone(2, 22050, 22050));
        folder.Write("song.mod", ModuleSong());
        UseRecordingTable();
    }
    void TearDown() override
    {
        // The music and the manager go while the recording table and the folder are still there.
        // Only then is the loader taken out, so that it does not reach the tests that follow.
        music.reset();
        manager.reset();
        platform::audio::set_library_loader(nullptr);
        SoundTest::TearDown();
    }

    // The sound manager that starts the library, then the music.
    FModMusicInterface& Make()
    {
        manager = std::make_unique<Kiln::DSoundManager>(AnyWindow(), true);
        music = FModMusicInterface::Create(AnyWindow());
        // Create returns a silent music of another type when the library cannot be used. The cast
        // therefore also checks that the real one was started.
        auto* made = dynamic_cast<FModMusicInterface*>(music.get());
        EXPECT_NE(made, nullptr);
        // Drops the calls made while starting up, so the tests see only what they cause
        // themselves.
        Calls().clear();
        return *made;
    }

    static int Loudest(std::size_t frames)
    {
        int loudest = 0;
        // Pulling frames moves playback on, so each call looks at the next stretch. The values are
        // widened to int because the size of the lowest sample, 32768, does not fit into 16 bits.
        for (std::int16_t v : Pull(frames))
            loudest = std::max(loudest, std::abs(static_cast<int>(v)));
        return loudest;
    }
    // The left side of frames of the mix.
    static std::vector<std::int16_t> Left(std::size_t frames)
    {
        // The mix is stereo with the sides alternating. For three frames the left values are at 0,
        // 2 and 4 of six.
        const std::vector<std::int16_t> both = Pull(frames);
        std::vector<std::int16_t> left;
        for (std::size_t i = 0; i < frames; ++i)
            left.push_back(both[2 * i]);
        return left;
    }
    // The place of a song's cache file as the test sees it. The folder part of the song's path is
    // kept, so "music/theme" ends up in a subfolder.
    std::string CacheOf(const std::string& relative) const { return folder.Path("user/cached_music/" + relative + ".wav"); }

    std::unique_ptr<Kiln::DSoundManager> manager;
    std::unique_ptr<MusicInterface> music;
};

TEST_F(FModMusic, TheSoundManagerStartsTheLibraryTheMusicShares)
{
    FModMusicInterface& m = Make();
    EXPECT_EQ(LibraryLoads(), 1) << "one table for the manager and the music";
    // Both point to the same library object, not to two that were loaded from one table.
    EXPECT_EQ(manager->GetFMod(), &m.Library());
    manager.reset();
    Calls().clear();
    manager = std::make_unique<Kiln::DSoundManager>(AnyWindow(), true);
    // The new manager takes the library the music still holds, so the count stays at 1. It does
    // set the library up again: the buffer size first, since FMOD takes it only before Init.
    EXPECT_EQ(LibraryLoads(), 1) << "the music kept the library";
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetBufferSize(200)", "Init(44100,64,2)"}));
}

TEST_F(FModMusic, ASampleSongIsDecodedOnceAndCachedUnderItsPath)
{
    FModMusicInterface& m = Make();
    // The song is named without an extension and the loader finds the .ogg file. The third
    // argument asks for looping and is stored with the song.
    ASSERT_TRUE(m.LoadSample(7, "music/theme", true));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Load(music/theme.ogg)"})) << "no cache file yet";
    const std::string cache = CacheOf("music/theme");
    ASSERT_TRUE(std::filesystem::exists(cache));
    EXPECT_EQ(FModMusicInterface::CachedSampleFile("music/theme"),
              Kiln::GetAppDataFolder() + "cached_music\\music/theme.wav");

    Calls().clear();
    m.PlayMusic(7, -1, false);
    // The order of starting a sample song: get a channel, then set loop mode and volume on the
    // handle that came back. A volume of 1.0 is sent as 100.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PlaySound(-1)=0", "SetLoopMode(0,2)", "SetVolume(0,100)"}))
        << "a free channel, not channel 7";
    EXPECT_TRUE(m.IsPlaying(7));
    EXPECT_GT(Loudest(2000), 1000);

    Calls().clear();
    ASSERT_TRUE(m.LoadSample(8, "music/theme", false));
    // Only the cached file is opened now. Had the source been decoded again, its .ogg name would
    // stand in this list.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Load(" + Kiln::GetAppDataFolder() + "cached_music\\music/theme.wav)"}))
        << "the cache serves while its source is unchanged";
    m.PlayMusic(8, -1, true);
    // Song 7 still occupies channel 0, so the next free one is 1. The two ids share one file but
    // each has its own sample and channel.
    EXPECT_EQ(m.FindSong(8)->mChannel & 0xFFF, 1) << "both songs play at once";
    EXPECT_TRUE(m.IsPlaying(7));
    EXPECT_TRUE(m.IsPlaying(8));
}

TEST_F(FModMusic, TheCacheServesOnlyItsOwnCurrentSource)
{
    folder.Write("music/a/theme.ogg", Mono16({100, 100}));
    folder.Write("music/b/theme.ogg", Mono16({200, 200, 200}));
    FModMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadSample(1, "music/a/theme", false));
    ASSERT_TRUE(m.LoadSample(2, "music/b/theme", false));
    EXPECT_NE(CacheOf("music/a/theme"), CacheOf("music/b/theme"));
    Calls().clear();
    ASSERT_TRUE(m.LoadSample(3, "music/b/theme", false));
    m.PlayMusic(3, -1, true);
    // The value tells whose samples are heard: folder a would give 100, folder b gives 200.
    EXPECT_EQ(Left(1)[0], 200) << "the same file name in another folder has its own cache";

    // A changed source is decoded again.
    const auto source = std::filesystem::path(folder.Path("music/b/theme.ogg"));
    folder.Write("music/b/theme.ogg", Mono16({300, 300, 300}));
    // The time is moved on by five seconds because a file rewritten right after its first version
    // could otherwise carry the same time and pass as unchanged.
    std::filesystem::last_write_time(source, std::filesystem::last_write_time(source) + std::chrono::seconds(5));
    Calls().clear();
    ASSERT_TRUE(m.LoadSample(4, "music/b/theme", false));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Load(music/b/theme.ogg)"}));
    // Songs that play are added together in the mix. What is left of song 3 would otherwise change
    // the value checked next.
    m.StopAllMusic();
    m.PlayMusic(4, -1, true);
    EXPECT_EQ(Left(1)[0], 300);

    // Scrambled or foreign files in the cache's place are not taken.
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string scrambled = folder.Read("user/cached_music/music/a/theme.wav");
    // Takes the genuine cache file and puts one more chunk in front of the samples, which marks
    // them as scrambled. All else in it still fits the source, so only this chunk can be the
    // reason to refuse it.
    scrambled.insert(scrambled.find("data"), Chunk("xor ", "\x5A"));
    const Case cases[] = {
        {"a plain WAV file", Mono16({1, 2})},
        {"scrambled samples", scrambled},
        {"not a WAV file", "nothing"},
    };
    for (const Case& c : cases) {
        folder.Write("user/cached_music/music/a/theme.wav", c.bytes);
        Calls().clear();
        // A refused cache file is no failure: the song is decoded from its source again and the
        // load succeeds.
        ASSERT_TRUE(m.LoadSample(10, "music/a/theme", false)) << c.name;
        EXPECT_EQ(Calls(), (std::vector<std::string>{"Load(music/a/theme.ogg)"})) << c.name;
        // Frees the id for the next case. Loading under a taken id would keep the earlier song.
        m.UnloadMusic(10);
    }
}

TEST_F(FModMusic, ASoundAndASongOfOnePathKeepTheirOwnCacheFiles)
{
    FModMusicInterface& m = Make();
    ASSERT_TRUE(manager->LoadSound(1, "music/theme"));
    // The length of the sound as decoded from the real source, to compare with what its cache
    // delivers later.
    const std::uint32_t length = manager->GetSoundByteLength(1);
    ASSERT_TRUE(m.LoadSample(7, "music/theme", false));
    // Sounds are cached under cached and songs under cached_music, so the same path gives two
    // files that do not overwrite each other.
    ASSERT_TRUE(std::filesystem::exists(folder.Path("user/cached/music/theme.wav")));
    ASSERT_TRUE(std::filesystem::exists(CacheOf("music/theme")));

    // Spoil the source but keep its time: each is served by its own cache.
    const auto time = std::filesystem::last_write_time("music/theme.ogg");
    folder.Write("music/theme.ogg", "not a sound");
    // The cache is checked against the time of its source. With the old time back it still counts
    // as current, although the content and size have changed, and a load can succeed only through
    // the cache.
    std::filesystem::last_write_time("music/theme.ogg", time);
    // Runs twice with new ids each time, 8 and 9 for the songs, 2 and 3 for the sounds. The second
    // round shows that being read by one side does not spoil the cache of either.
    for (int round = 0; round < 2; ++round) {
        Calls().clear();
        ASSERT_TRUE(m.LoadSample(8 + round, "music/theme", false)) << round;
        EXPECT_EQ(Calls(), (std::vector<std::string>{"Load(" + Kiln::GetAppDataFolder() + "cached_music\\music/theme.wav)"}))
            << round;
        ASSERT_TRUE(manager->LoadSound(2 + round, "music/theme")) << round;
        EXPECT_EQ(manager->GetSoundByteLength(2 + round), length) << round;
    }
}

TEST_F(FModMusic, PathsThatLeaveTheCacheFolderAreNotCached)
{
    std::filesystem::create_directories(folder.Path("game"));
    folder.Write("up.ogg", Mono16({5, 5}));
    // The working folder is one level below the source. The cache name for "../up" would climb the
    // same way, from cached_music to user/up.wav.
    std::filesystem::current_path(folder.Path("game"));
    FModMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadSample(1, "../up", false));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("user/up.wav")));
    // The song loads straight from its source, and not even the cache folder is created.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("user/cached_music")));
    EXPECT_FALSE(m.LoadSample(2, "missing", false));
    // A load that fails leaves no entry behind under its id.
    EXPECT_EQ(m.FindSong(2), nullptr);
}

TEST_F(FModMusic, VolumesAreScaledByTheMasterVolume)
{
    FModMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadSample(1, "music/theme", true));
    ASSERT_TRUE(m.LoadMusic(2, "song.mod"));
    m.PlayMusic(1, -1, false);
    m.PlayMusic(2, 0, false);
    // Song 1 keeps its volume of 1.0 while song 2 is set to 0.8, so the master volume has two
    // different values to scale.
    m.SetSongVolume(2, 0.8);
    Calls().clear();
    m.SetVolume(0.5);
    // Song 1 gets 1.0 * 0.5 * 100 = 50 through its channel, song 2 gets 0.8 * 0.5 * 100 = 40 as a
    // module volume. Setting the master volume updates both at once.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetVolume(0,50)", "SongVolume(40)"}));
}

TEST_F(FModMusic, AModulePlaysWithItsLoopingAndFromItsOrder)
{
    folder.Write("quiet.mod", ModuleSong(2, 1));
    FModMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadMusic(1, "song.mod"));
    ASSERT_TRUE(m.LoadMusic(2, "quiet.mod"));
    EXPECT_FALSE(m.LoadMusic(3, "missing.mod"));
    // The file exists but holds no module, and that fails like an absent one.
    EXPECT_FALSE(m.LoadMusic(3, "music/theme.ogg")) << "no module";
    m.PlayMusic(1, 0, true);
    // The last argument of PlayMusic switches looping off, which reaches the module as
    // SongLooping(0).
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SongVolume(100)", "SongLooping(0)"}));
    EXPECT_TRUE(m.IsPlaying(1));
    EXPECT_GT(Loudest(4410), 1000);
    m.StopMusic(1);
    EXPECT_FALSE(m.IsPlaying(1));
    // Stopping also puts the song's own volume at 0; PlayMusic sets it anew.
    EXPECT_EQ(m.FindSong(1)->mVolume, 0.0);

    // For a module the second argument is the order to start from. This song has sound in order 0
    // only, so starting at 1 is heard as silence.
    m.PlayMusic(2, 1, false);
    EXPECT_EQ(Loudest(4410), 0) << "order 1 is silent";
    m.PlayMusic(2, 0, false);
    EXPECT_GT(Loudest(4410), 1000) << "order 0 sounds";
}

TEST_F(FModMusic, FadesRiseToTheCapAndStopOnlyBelowZero)
{
    FModMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadSample(1, "music/theme", true));
    // Starts the song silent and adds 0.01 with each Update. After 99 updates it stands near 0.99,
    // and the hundredth reaches the cap.
    m.FadeIn(1, -1, 0.01, false);
    EXPECT_TRUE(m.IsPlaying(1));
    for (int i = 0; i < 99; ++i)
        m.Update();
    EXPECT_LT(m.FindSong(1)->mVolume, 1.0);
    m.Update();
    // The cap gives exactly 1.0, whatever rounding the hundred additions left, and the step goes
    // to 0 so that later updates change nothing.
    EXPECT_EQ(m.FindSong(1)->mVolume, 1.0);
    EXPECT_EQ(m.FindSong(1)->mVolumeStep, 0.0);

    Calls().clear();
    m.FadeIn(1, -1, 0.1, false);
    // The volume is not taken back to 0 either: the song stays at 100 and no second channel is
    // used.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetVolume(0,100)"})) << "a playing song is not started again";

    // Steps of 0.25 are exact in binary, so four of them lead from 1.0 to exactly 0.0. The song
    // still plays at that point, and only the fifth update, which would go below 0, stops it.
    m.FadeOut(1, true, 0.25);
    for (int i = 0; i < 4; ++i)
        m.Update();
    EXPECT_EQ(m.FindSong(1)->mVolume, 0.0);
    EXPECT_TRUE(m.IsPlaying(1));
    m.Update();
    EXPECT_FALSE(m.IsPlaying(1));

    // The limit becomes the cap of the fade: 0.2, 0.4, then 0.5 instead of 0.6. The last two
    // updates change nothing.
    m.SetSongVolumeLimit(1, 0.5);
    m.FadeIn(1, -1, 0.2, false);
    for (int i = 0; i < 5; ++i)
        m.Update();
    EXPECT_EQ(m.FindSong(1)->mVolume, 0.5);
}

TEST_F(FModMusic, LoadingUnderATakenIdFreesTheNewSong)
{
    FModMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadSample(1, "music/theme", false));
    ASSERT_TRUE(m.LoadMusic(2, "song.mod"));
    // Copies of the entries, so that the loads below cannot change the values they are compared
    // with.
    const Kiln::FModMusicInfo first = *m.FindSong(1);
    const Kiln::FModMusicInfo second = *m.FindSong(2);
    Calls().clear();
    // Loading under a taken id reports success but keeps the earlier song with all its settings,
    // so song 1 still does not loop. The freshly loaded sample or module is freed at once.
    ASSERT_TRUE(m.LoadSample(1, "music/theme", true));
    ASSERT_TRUE(m.LoadMusic(2, "song.mod"));
    ASSERT_TRUE(m.LoadMusic(1, "song.mod"));
    EXPECT_EQ(m.FindSong(1)->mSample, first.mSample);
    EXPECT_FALSE(m.FindSong(1)->mLoop);
    EXPECT_EQ(m.FindSong(2)->mModule, second.mModule);
    // The first call is the sample's Load and is skipped. Loading a module is not recorded, so
    // only the three frees remain, one for each surplus song.
    const std::vector<std::string> frees(Calls().begin() + 1, Calls().end());
    EXPECT_EQ(frees, (std::vector<std::string>{"SampleFree", "SongFree", "SongFree"}));

    Calls().clear();
    m.UnloadMusic(1);
    m.UnloadAllMusic();
    // Each kept song is freed once. Song 1 is already gone when UnloadAllMusic runs, which leaves
    // it only the module.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SampleFree", "SongFree"}));
    EXPECT_EQ(m.FindSong(2), nullptr);
}

TEST_F(FModMusic, TheIntroPlaysOnceAndTheSecondPartRepeats)
{
    folder.Write("intro.ogg", Mono16({1, 2, 3}));
    folder.Write("loop.ogg", Mono16({7, 8}));
    // Two channels against the one of intro.ogg, which makes the pair impossible to join.
    folder.Write("other.ogg", Wav(2, 44100, 16, Samples16({1, 1})));
    FModMusicInterface& m = Make();
    // The two parts become one sample, and the last argument decides whether its second part
    // repeats. Each id gets a joined sample of its own.
    ASSERT_TRUE(m.LoadSampleIntroLoop(1, "intro", "loop", true));
    ASSERT_TRUE(m.LoadSampleIntroLoop(2, "intro", "loop", false));
    m.PlayMusic(1, -1, false);
    // Nine frames are the 3 of the intro and three rounds of the 2 in the loop. Without repetition
    // the sample ends after 3 + 2 = 5 frames and zeros follow.
    EXPECT_EQ(Left(9), (std::vector<std::int16_t>{1, 2, 3, 7, 8, 7, 8, 7, 8}));
    m.StopMusic(1);
    m.PlayMusic(2, -1, false);
    EXPECT_EQ(Left(7), (std::vector<std::int16_t>{1, 2, 3, 7, 8, 0, 0}));

    struct Case {
        const char* name;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"another format", "intro", "other"},
        {"no second part", "intro", "missing"},
        {"no first part", "missing", "loop"},
    };
    for (const Case& c : cases) {
        Calls().clear();
        EXPECT_FALSE(m.LoadSampleIntroLoop(3, c.first, c.second, true)) << c.name;
        const auto loads = std::count_if(Calls().begin(), Calls().end(),
                                         [](const std::string& call) { return call.rfind("Load(", 0) == 0; });
        const auto frees = std::count(Calls().begin(), Calls().end(), "SampleFree");
        // At most one part fails in each case. Another format means two loads and two frees; an
        // absent second part means two loads, one of them failed, and one free.
        const auto failedLoads = c.first == std::string("missing") ? 1 : c.second == std::string("missing") ? 1 : 0;
        EXPECT_EQ(frees, loads - failedLoads) << c.name << ": every loaded part is freed";
        EXPECT_EQ(m.FindSong(3), nullptr) << c.name;
    }
}

TEST_F(FModMusic, PausingAllPausesOnlyWhatPlays)
{
    // A constant tone, so every frame reads 4000 while it plays and 0 while it is paused, wherever
    // playback stands.
    folder.Write("tone.ogg", Mono16(std::vector<std::int16_t>(50000, 4000)));
    FModMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadSample(1, "tone", true));
    ASSERT_TRUE(m.LoadMusic(2, "song.mod"));
    m.PlayMusic(1, -1, false);
    EXPECT_EQ(Left(1)[0], 4000);
    m.PauseAllMusic();
    EXPECT_TRUE(m.FindSong(1)->mPaused);
    EXPECT_FALSE(m.FindSong(2)->mPaused) << "a song that does not play is left alone";
    EXPECT_EQ(Left(1)[0], 0);
    m.ResumeAllMusic();
    EXPECT_EQ(Left(1)[0], 4000);
    // Resuming everything must not start a song that was not playing when the pause came.
    EXPECT_FALSE(m.IsPlaying(2));
}

TEST_F(FModMusic, UnknownIdsDoNothing)
{
    FModMusicInterface& m = Make();
    m.PlayMusic(7, 0, false);
    m.StopMusic(7);
    m.PauseMusic(7);
    m.ResumeMusic(7);
    m.UnloadMusic(7);
    m.FadeIn(7, 0, 0.1, false);
    m.FadeOut(7, true, 0.1);
    m.SetSongVolume(7, 0.5);
    m.SetSongVolumeLimit(7, 0.5);
    m.SetSongAmplification(7, 0.5);
    m.Update();
    EXPECT_FALSE(m.IsPlaying(7));
    // The entry is looked up before anything is sent, so for an id without a song the library is
    // never called. Make has already dropped the calls from starting up.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FModMusic, AMissingLibraryOrProcedureGivesSilentMusic)
{
    struct Case {
        const char* name;
        std::vector<std::string> without;
        const char* logged;
    };
    // The logged names are the exported ones. The number after the @ is the size of the arguments
    // in bytes: Init takes three values of 4 bytes, so 12, and freeing a song takes one, so 4.
    const Case cases[] = {
        {"no procedure", {names::init}, "\"_FSOUND_Init@12\" function not found in fmod.dll; music stays silent"},
        {"no song freeing", {names::song_free}, "\"_FMUSIC_FreeSong@4\" function not found in fmod.dll"},
    };
    for (const Case& c : cases) {
        testsupport::ErrorLogCapture log;
        UseRecordingTable(c.without);
        // No manager is made here, so the music loads the library itself. As nothing else holds
        // it, the loader is asked again in every pass.
        std::unique_ptr<MusicInterface> silent = FModMusicInterface::Create(AnyWindow());
        EXPECT_EQ(dynamic_cast<FModMusicInterface*>(silent.get()), nullptr) << c.name;
        // The silent music is a real object that answers false, so callers can use it like any
        // other and need no check for null.
        EXPECT_FALSE(silent->LoadMusic(1, "song.mod")) << c.name;
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << c.name << ": " << log.Text();
    }
    testsupport::ErrorLogCapture log;
    // A loader that returns null stands for a library file that is absent. The log then names the
    // file and not a procedure.
    platform::audio::set_library_loader([](const std::string&) { return nullptr; });
    std::unique_ptr<MusicInterface> silent = FModMusicInterface::Create(AnyWindow());
    EXPECT_EQ(dynamic_cast<FModMusicInterface*>(silent.get()), nullptr);
    EXPECT_NE(log.Text().find("Can't find fmod.dll.; music stays silent"), std::string::npos) << log.Text();

    // Without the library the manager loads no MP3 sound, but all else.
    folder.Write("snd.mp3", SilentMpeg(8));
    folder.Write("wave.wav", Mono16({1, 2}));
    Kiln::DSoundManager without(AnyWindow(), true);
    EXPECT_EQ(without.GetFMod(), nullptr);
    EXPECT_NE(log.Text().find("Can't find fmod.dll.; MP3 sounds do not load"), std::string::npos) << log.Text();
    // The sound is there only as an MP3 file, which needs the library to be decoded. The WAV file
    // does not, and loads.
    EXPECT_FALSE(without.LoadSound(1, "snd"));
    EXPECT_TRUE(without.LoadSound(1, "wave"));

    // A later try finds the library again.
    UseRecordingTable();
    // A failed try is not remembered: the loader is asked again, and Make checks that the real
    // music comes back.
    Make();
}

TEST_F(FModMusic, MpegSoundsDecodeThroughTheLibrary)
{
    folder.Write("snd.mp3", SilentMpeg(8));
    Make();
    ASSERT_TRUE(manager->LoadSound(1, "snd"));
    // The library serves only as a decoder here. The first call opens the file and the last frees
    // the sample, so the sound then lives in the manager's own buffer.
    EXPECT_EQ(Calls().front(), "Load(snd.mp3)");
    EXPECT_EQ(Calls().back(), "SampleFree") << "the decoded sample is freed";
    platform::audio::wave_format format;
    manager->GetSoundBuffer(1)->get_format(&format, platform::audio::wave_format_size, nullptr);
    EXPECT_EQ(format.bits_per_sample, 16);
    EXPECT_EQ(format.samples_per_sec, 44100u);
    // Only a lower bound, since the exact length depends on how the decoder treats the start and
    // the end of the stream.
    EXPECT_GT(manager->GetSoundByteLength(1), 1000u);
}

} // namespace

} // namespace fmod_music_test
