// BASS music over the library table: streams and modules by extension,
// playing, looping, fading, volumes, pausing, the older library path, and
// the silent music when the library or a procedure is missing.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/app/AppParts.h"
#include "framework/core/sound/BassMusicInterface.h"
#include "framework/core/sound/FModMusicInterface.h"
#include "framework/core/sound/SoundParts.h"
#include "platform/audio/bass.h"
#include "platform/audio/library.h"
#include "support/AppTestDoubles.h"
#include "support/ErrorLogCapture.h"
#include "support/framework/core/sound_fixture.h"

namespace music_test {

using namespace soundtest;
using Kiln::BassMusicInterface;
using Kiln::MusicInterface;
namespace bass = platform::audio::bass;

namespace {

// Calls of a few procedures, recorded on their way to the real ones.
std::vector<std::string>& Calls()
{
    // A function-local static, because the recorders are plain functions in a procedure table and
    // have no object to write to. The list outlives a test, so SetUp and Make clear it.
    static std::vector<std::string> calls;
    return calls;
}

// The procedures the recorders forward to. RecordingTable fills them; setConfig is set just for
// the newer kind and setGlobalVolumes just for the older one.
struct Real {
    bass::set_config_fn setConfig = nullptr;
    bass::set_global_volumes_fn setGlobalVolumes = nullptr;
    bass::channel_set_flags_fn setFlags = nullptr;
    bass::channel_set_position_fn setPosition = nullptr;
    bass::handle_fn streamFree = nullptr;
};

Real& RealProcs()
{
    static Real real;
    return real;
}

// The cast is unchecked: F must be the true signature of the named procedure, or the call through
// it is undefined.
template <class F>
F Proc(const platform::audio::library& table, const char* name)
{
    return reinterpret_cast<F>(table.find(name));
}

// Notes the call first, then returns the real result, so the music code runs as it would without
// the recorder. SetConfig(6, 85) is noted as "SetConfig(6,85)".
bass::DWORD RecordSetConfig(bass::DWORD option, bass::DWORD value)
{
    Calls().push_back("SetConfig(" + std::to_string(option) + "," + std::to_string(value) + ")");
    return RealProcs().setConfig(option, value);
}

bass::BOOL RecordSetGlobalVolumes(std::int32_t a, std::int32_t b, std::int32_t c)
{
    Calls().push_back("SetGlobalVolumes(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ")");
    return RealProcs().setGlobalVolumes(a, b, c);
}

// Flags are noted in upper-case hex without leading zeros, so 0x8200 reads "SetFlags(8200)". The
// handle is left out, as its value depends on the library.
bass::BOOL RecordSetFlags(bass::DWORD handle, bass::DWORD flags)
{
    char text[32];
    std::snprintf(text, sizeof text, "SetFlags(%X)", flags);
    Calls().push_back(text);
    return RealProcs().setFlags(handle, flags);
}

// The position is 64 bits wide and may take 16 hex digits; with the name and brackets that is 29
// characters, which fits the 48. The cast makes the argument match %llX.
bass::BOOL RecordSetPosition(bass::DWORD handle, bass::QWORD position)
{
    char text[48];
    std::snprintf(text, sizeof text, "SetPosition(%llX)", static_cast<unsigned long long>(position));
    Calls().push_back(text);
    return RealProcs().setPosition(handle, position);
}

// Here the handle is kept, since the taken-id test has to tell which of two streams was freed.
bass::BOOL RecordStreamFree(bass::DWORD handle)
{
    Calls().push_back("StreamFree(" + std::to_string(handle) + ")");
    return RealProcs().streamFree(handle);
}

// The real table of the kind with the recorders in place and some names
// taken out.
std::unique_ptr<platform::audio::proc_table> RecordingTable(bass::library_kind kind,
                                                            const std::vector<std::string>& without = {})
{
    auto table = platform::audio::make_bass_library(kind);
    Real& real = RealProcs();
    // The real pointers must be read before the recorders are added under the same names. Read
    // afterwards, they would be the recorders themselves, and a call would recurse without end.
    real.setFlags = Proc<bass::channel_set_flags_fn>(*table, "BASS_ChannelSetFlags");
    real.setPosition = Proc<bass::channel_set_position_fn>(*table, "BASS_ChannelSetPosition");
    real.streamFree = Proc<bass::handle_fn>(*table, "BASS_StreamFree");
    table->add("BASS_ChannelSetFlags", &RecordSetFlags);
    table->add("BASS_ChannelSetPosition", &RecordSetPosition);
    table->add("BASS_StreamFree", &RecordStreamFree);
    // The two kinds set the master volume through different procedures, so each gets a recorder
    // for its own.
    if (kind == bass::library_kind::newer) {
        real.setConfig = Proc<bass::set_config_fn>(*table, "BASS_SetConfig");
        table->add("BASS_SetConfig", &RecordSetConfig);
    } else {
        real.setGlobalVolumes = Proc<bass::set_global_volumes_fn>(*table, "BASS_SetGlobalVolumes");
        table->add("BASS_SetGlobalVolumes", &RecordSetGlobalVolumes);
    }
    // Names are removed last, so a test can also take out a name that has just been given a
    // recorder.
    for (const std::string& name : without)
        table->remove(name);
    return table;
}

class BassMusic : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        Calls().clear();
        // One second of stereo tone: 22050 frames at 22050 Hz. The upper-case extension also shows
        // that the choice of stream or module ignores case.
        folder.Write("Theme.OGG", OggTone(2, 22050, 22050));
        folder.Write("short.wav", Wav(1, 44100, 16, Samples16(std::vector<std::int16_t>(100, 8000))));
        folder.Write("song.mod", ModuleSong());
        UseTable(bass::library_kind::newer);
    }
    void TearDown() override
    {
        // The music goes first, while the library table it calls is still in place. Then the
        // loader is taken off, so no later test gets the recording table, and the base fixture
        // closes last.
        music.reset();
        platform::audio::set_library_loader(nullptr);
        SoundTest::TearDown();
    }

    // Has to run before Make, because the loader is asked for the table when the music is created.
    // The lambda copies kind and without, as it is called after this function has returned.
    void UseTable(bass::library_kind kind, std::vector<std::string> without = {})
    {
        platform::audio::set_library_loader([kind, without](const std::string& file) {
            EXPECT_EQ(file, ".\\bass.dll");
            return std::unique_ptr<platform::audio::library>(RecordingTable(kind, without));
        });
    }

    BassMusicInterface& Make()
    {
        music = BassMusicInterface::Create(AnyWindow());
        // Create hands out the base type and falls back to a silent object when the library cannot
        // be used. The cast tells the two apart.
        auto* made = dynamic_cast<BassMusicInterface*>(music.get());
        EXPECT_NE(made, nullptr);
        Calls().clear(); // what starting the library called
        return *made;
    }

    // The loudest sample of frames of the mix.
    static int Loudest(std::size_t frames)
    {
        // Samples are widened to int before abs, so -32768 counts as 32768 instead of overflowing
        // 16 bits.
        int loudest = 0;
        for (std::int16_t v : Pull(frames))
            loudest = std::max(loudest, std::abs(static_cast<int>(v)));
        return loudest;
    }

    // Owns what Make returns by reference; the reference holds until the next Make or TearDown.
    std::unique_ptr<MusicInterface> music;
};

TEST_F(BassMusic, TheExtensionChoosesStreamOrModule)
{
    // The same module bytes under two more names, so the name alone decides the outcome. A name
    // without an extension counts as a module.
    std::filesystem::copy_file("song.mod", "songmod");
    std::filesystem::copy_file("song.mod", "song.xm");
    BassMusicInterface& m = Make();
    EXPECT_TRUE(m.Library().mBass2) << "our library has the configuration procedures";
    const std::pair<const char*, bool> cases[] = {
        {"Theme.OGG", true}, {"short.wav", true}, {"song.mod", false}, {"songmod", false}, {"song.xm", false}};
    int id = 0;
    for (const auto& [path, stream] : cases) {
        ASSERT_TRUE(m.LoadMusic(++id, path)) << path;
        const Kiln::BassMusicInfo* song = m.FindSong(id);
        EXPECT_EQ(song->mStreamHandle != 0, stream) << path;
        EXPECT_EQ(song->mMusicHandle != 0, !stream) << path;
        // A stream keeps the file's bytes in mStreamData, while a module leaves it empty.
        EXPECT_EQ(song->mStreamData.empty(), !stream) << path;
        EXPECT_EQ(song->mVolume, 0.0);
    }
    // Neither a missing file nor unreadable content under a stream extension may leave an entry
    // behind for the id.
    EXPECT_FALSE(m.LoadMusic(10, "missing.ogg"));
    folder.Write("bad.ogg", "not music at all");
    EXPECT_FALSE(m.LoadMusic(10, "bad.ogg"));
    EXPECT_EQ(m.FindSong(10), nullptr);
}

TEST_F(BassMusic, AModuleStartsAtItsOrderWithTheNewerFlags)
{
    BassMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadMusic(1, "song.mod"));
    m.PlayMusic(1, 3, true);
    // The low digits of the position hold the order, here 3, and the upper bits are set. The
    // position has to come before the flags, as the lists are compared in order.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetPosition(FFFFFFFF80000003)", "SetFlags(8200)"}));
    EXPECT_TRUE(m.IsPlaying(1));
    EXPECT_EQ(m.FindSong(1)->mVolume, 1.0);
    Calls().clear();
    m.FadeIn(1, 0, 0.1, false);
    // The last argument is true for playing once and false for looping. Between the two flag
    // values 200 stays, while 8000 gives way to 4 when looping.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetPosition(FFFFFFFF80000000)", "SetFlags(204)"}));
    // No Update has run since FadeIn, so the sound depends on the volume 1.0 that PlayMusic left;
    // the fade does not restart from silence.
    EXPECT_GT(Loudest(4410), 0) << "the module is heard";
}

TEST_F(BassMusic, AModuleSetToAnOrderPlaysFromThere)
{
    folder.Write("quiet.mod", ModuleSong(2, 1));
    BassMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadMusic(1, "quiet.mod"));
    // The silent order is played first: if the offset were ignored, order 0 would sound here and
    // the check would fail.
    m.PlayMusic(1, 1, false);
    EXPECT_EQ(Loudest(4410), 0) << "order 1 is silent";
    m.PlayMusic(1, 0, false);
    EXPECT_GT(Loudest(4410), 1000) << "order 0 sounds";
}

TEST_F(BassMusic, AFadeInFromLoadedRisesInAHundredUpdates)
{
    BassMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadMusic(1, "Theme.OGG"));
    m.FadeIn(1, -1, 0.01, false);
    EXPECT_TRUE(m.IsPlaying(1));
    EXPECT_EQ(m.FindSong(1)->mVolume, 0.0);
    // Steps of 0.01 need 100 updates from 0 to 1. Rounding keeps the sum from being exactly 1.0,
    // so the equality below relies on the volume being capped at its limit. A step of 0 then marks
    // the fade as over.
    for (int i = 0; i < 99; ++i)
        m.Update();
    EXPECT_LT(m.FindSong(1)->mVolume, 1.0);
    m.Update();
    EXPECT_EQ(m.FindSong(1)->mVolume, 1.0);
    EXPECT_EQ(m.FindSong(1)->mVolumeStep, 0.0);
}

TEST_F(BassMusic, AFadeOutStopsOnlyBelowZero)
{
    BassMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadMusic(1, "Theme.OGG"));
    m.PlayMusic(1, -1, false);
    // 0.25 is exact in binary, so the volume goes 0.75, 0.5, 0.25, 0 and lands on 0 precisely. The
    // song still plays there; the fifth update would go below 0, and that is what stops it.
    m.FadeOut(1, true, 0.25);
    for (int i = 0; i < 4; ++i)
        m.Update();
    EXPECT_EQ(m.FindSong(1)->mVolume, 0.0);
    EXPECT_TRUE(m.IsPlaying(1));
    m.Update();
    EXPECT_FALSE(m.IsPlaying(1));
}

TEST_F(BassMusic, TheVolumeLimitCapsTheSongAndItsFades)
{
    BassMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadMusic(1, "Theme.OGG"));
    m.SetSongVolume(1, 0.8);
    m.SetSongVolumeLimit(1, 0.5);
    // Setting the limit lowers a volume already above it at once, from 0.8 to 0.5.
    EXPECT_EQ(m.FindSong(1)->mVolume, 0.5);
    m.StopMusic(1);
    m.FadeIn(1, -1, 0.2, false);
    // Five steps of 0.2 add up to 1.0, so without the limit the fade would pass 0.5.
    for (int i = 0; i < 5; ++i)
        m.Update();
    EXPECT_EQ(m.FindSong(1)->mVolume, 0.5);
}

TEST_F(BassMusic, TheMasterVolumeGoesToTheLibraryConfiguration)
{
    BassMusicInterface& m = Make();
    Calls().clear();
    m.SetVolume(0.85);
    // 0.85 becomes 85 on a scale of 100 and goes to two options, 6 before 5.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetConfig(6,85)", "SetConfig(5,85)"}));
}

TEST_F(BassMusic, TheOlderLibraryTakesTheOlderPath)
{
    UseTable(bass::library_kind::older);
    BassMusicInterface& m = Make();
    EXPECT_FALSE(m.Library().mBass2);
    m.SetVolume(0.85);
    // The older procedure takes three volumes in one call, and each gets 34, which is 0.85 of 40,
    // not of 100.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetGlobalVolumes(34,34,34)"}));
    Calls().clear();
    ASSERT_TRUE(m.LoadMusic(1, "song.mod"));
    m.PlayMusic(1, 0, false);
    // The position is the same as with the newer library, but the looping flags are 4 instead of
    // 204.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetPosition(FFFFFFFF80000000)", "SetFlags(4)"}));
    EXPECT_TRUE(m.IsPlaying(1));
}

TEST_F(BassMusic, UnknownIdsDoNothing)
{
    BassMusicInterface& m = Make();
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
    EXPECT_FALSE(m.IsPlaying(7));
    // Make cleared the list, so an empty one shows that no recorded procedure was reached with an
    // unknown id.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(BassMusic, LoadingUnderATakenIdFreesTheNewSong)
{
    BassMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadMusic(1, "Theme.OGG"));
    const std::uint32_t first = m.FindSong(1)->mStreamHandle;
    // Loading under a taken id still reports success, but the first song stays and the stream just
    // opened is freed. Without that the second handle would leak.
    ASSERT_TRUE(m.LoadMusic(1, "short.wav"));
    EXPECT_EQ(m.FindSong(1)->mStreamHandle, first);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_NE(Calls()[0], "StreamFree(" + std::to_string(first) + ")");
    // rfind with position 0 matches at the start alone, so this is a prefix test.
    EXPECT_EQ(Calls()[0].rfind("StreamFree(", 0), 0u);
    m.UnloadMusic(1);
    EXPECT_EQ(m.FindSong(1), nullptr);
    EXPECT_EQ(Calls().back(), "StreamFree(" + std::to_string(first) + ")");
}

TEST_F(BassMusic, StreamsAreHeardPausedAndEnded)
{
    BassMusicInterface& m = Make();
    ASSERT_TRUE(m.LoadMusic(1, "short.wav"));
    ASSERT_TRUE(m.LoadMusic(2, "Theme.OGG"));
    m.PlayMusic(1, -1, true);
    EXPECT_EQ(Pull(1)[0], 8000) << "full volume, unscaled";
    m.SetVolume(0.5);
    EXPECT_NEAR(Pull(1)[0], 4000, 1);
    // With the two single frames above, 101 frames have been pulled, one more than the 100 in the
    // file.
    Pull(99);
    EXPECT_FALSE(m.IsPlaying(1)) << "a stream played without loop ends";

    m.PlayMusic(2, -1, false);
    EXPECT_GT(Loudest(2000), 1000);
    m.PauseAllMusic();
    EXPECT_EQ(Loudest(100), 0);
    // A paused song does not count as playing, though it keeps its place for ResumeAllMusic.
    EXPECT_FALSE(m.IsPlaying(2));
    m.ResumeAllMusic();
    EXPECT_TRUE(m.IsPlaying(2));
    Pull(44100 * 2);
    EXPECT_TRUE(m.IsPlaying(2)) << "a looping stream goes on past its end";
    // Stopping silences the songs but keeps them loaded; it takes UnloadAllMusic to remove the
    // entries.
    m.StopAllMusic();
    EXPECT_EQ(Loudest(100), 0);
    m.UnloadAllMusic();
    EXPECT_EQ(m.FindSong(2), nullptr);
}

TEST_F(BassMusic, AMissingLibraryOrProcedureGivesSilentMusic)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<platform::audio::library>(const std::string&)> loader;
        const char* logged;
    };
    // The last case needs just one removal, as the newer table offers no BASS_SetGlobalVolumes to
    // fall back on. Callers always get an object, never null, whatever is missing.
    const Case cases[] = {
        {"no library", [](const std::string&) { return nullptr; }, "Can't find bass.dll"},
        {"no procedure", [](const std::string&) { return RecordingTable(bass::library_kind::newer, {"BASS_ChannelPause"}); },
         "BASS_ChannelPause function not found in bass.dll"},
        {"no volume", [](const std::string&) { return RecordingTable(bass::library_kind::newer, {"BASS_SetVolume"}); },
         "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll"},
    };
    for (const Case& c : cases) {
        // A fresh capture per case, so a message from an earlier case cannot satisfy a later one.
        testsupport::ErrorLogCapture log;
        platform::audio::set_library_loader(c.loader);
        std::unique_ptr<MusicInterface> silent = BassMusicInterface::Create(AnyWindow());
        ASSERT_NE(silent, nullptr) << c.name;
        EXPECT_EQ(dynamic_cast<BassMusicInterface*>(silent.get()), nullptr) << c.name;
        EXPECT_FALSE(silent->LoadMusic(1, "Theme.OGG")) << c.name;
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << c.name << ": " << log.Text();
    }
    // A later try finds the library again.
    UseTable(bass::library_kind::newer);
    Make();
}

class MusicParts : public apptest::AppFixture {};

TEST_F(MusicParts, TheMakerChoosesTheBackEnd)
{
    // This fixture does not derive from SoundTest, so the test chooses pulled output itself and
    // puts the device kind back at the end; the setting is shared by the whole process.
    platform::audio::set_output_kind(platform::audio::output_kind::pulled);
    Kiln::InstallSoundParts();
    auto app = std::make_unique<apptest::TestApp>();
    const auto& make = Kiln::GetAppParts().makeMusicInterface;
    auto bassMusic = make(*app, Kiln::MusicKind::Bass, AnyWindow());
    EXPECT_NE(dynamic_cast<BassMusicInterface*>(bassMusic.get()), nullptr);
    bassMusic.reset();
    auto silent = make(*app, Kiln::MusicKind::Silent, nullptr);
    // typeid asks for exactly the base class. A dynamic_cast to MusicInterface would succeed for
    // the other back ends as well.
    EXPECT_EQ(typeid(*silent), typeid(MusicInterface));
    auto fmod = make(*app, Kiln::MusicKind::Fmod, AnyWindow());
    EXPECT_NE(dynamic_cast<Kiln::FModMusicInterface*>(fmod.get()), nullptr);
    platform::audio::set_output_kind(platform::audio::output_kind::device);
}

} // namespace

} // namespace music_test
