// Sounds and music by name: counted sound ids, remembered failures, silent
// placeholders for required sounds (and where they may be written), play
// handles, numbered variants picked with the 15-bit generator, and music ids
// from a counter.

#include "studio/kiln/Sounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/crand.h"
#include "support/AppTestDoubles.h"
#include "support/SoundDoubles.h"
#include "support/studio/kiln/kiln_fixture.h"

namespace sounds_test {

namespace {

namespace kiln = talvo::kiln;

// Fixture for the sound and music tests. The test application owns both doubles, and the tests
// drive the kiln functions, then read from the doubles what reached the sound manager or the music
// interface.
class SoundsTest : public kilntest::KilnFixture {
 protected:
  void SetUp() override {
    KilnFixture::SetUp();
    // Counts, remembered failures, handles and music ids live outside the fixture, so they are
    // cleared before and after each test. Tests rely on this when they expect the first play
    // handle to be 1 and the first music id to be 0.
    kiln::sound_testing::reset();
    app = std::make_unique<apptest::TestApp>();
    auto manager = std::make_unique<sounddouble::SoundManager>();
    // The raw pointer has to be taken before the move, which leaves the local owner null.
    sound = manager.get();
    app->mSoundManager = std::move(manager);
    auto songs = std::make_unique<sounddouble::Music>();
    music = songs.get();
    app->mMusicInterface = std::move(songs);
  }
  void TearDown() override {
    // The application goes first, taking the doubles with it, so sound and music dangle from here
    // on and must not be used in the rest of the teardown.
    app.reset();
    kiln::sound_testing::reset();
    KilnFixture::TearDown();
  }

  bool Exists(const std::string& path) const { return std::filesystem::exists(folder / path); }

  // Declared before app, so that it is destroyed after it.
  apptest::FakeParts parts;
  std::unique_ptr<apptest::TestApp> app;
  // Borrowed from app, like music below: valid only while the application still holds the double,
  // or a test has taken over its ownership.
  sounddouble::SoundManager* sound = nullptr;
  sounddouble::Music* music = nullptr;
};

// Only a dot after the last separator starts an extension, which is why v1.2 keeps its dot. Only
// that last separator becomes a backslash; earlier ones stay as they were given.
TEST(SoundPaths, BackslashesAndPathsWithoutExtension) {
  EXPECT_EQ(kiln::to_backslashes("data/sounds/a.wav"), "data\\sounds\\a.wav");
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"data\\sounds\\click.wav", "data\\sounds\\click"},
      {"data/sounds/click.ogg", "data/sounds\\click"},  // the folder is kept as given
      {"click.wav", "click"},
      {"click", "click"},
      {"data\\v1.2\\click", "data\\v1.2\\click"},
      {"data\\sounds\\a.b.wav", "data\\sounds\\a.b"},
  };
  for (const Case& c : cases) EXPECT_EQ(kiln::path_without_extension(c.path), c.expected) << c.path;
}

TEST(SoundPaths, ThePlaceholderIsA50ByteSilentWave) {
  const unsigned char expected[50] = {'R', 'I', 'F',  'F',  50, 0, 0, 0, 'W', 'A', 'V', 'E',  'f',
                                      'm', 't', ' ',  18,   0,  0, 0, 1, 0,   1,   0,   0x22, 0x56,
                                      0,   0,   0x44, 0xAC, 0,  0, 2, 0, 16,  0,   18,  0,    'd',
                                      'a', 't', 'a',  4,    0,  0, 0, 0, 0,   0,   0};
  // The length is passed because the bytes contain zeros; without it the string would end at the
  // first one, after five bytes.
  EXPECT_EQ(kiln::placeholder_wav_bytes(),
            std::string(reinterpret_cast<const char*>(expected), 50));
}

// Loads are matched by the path with backslashes and no extension, so both spellings reach one id.
// Two loads make a count of 2, and only the release that brings it to 0 is passed on to the sound
// manager.
TEST_F(SoundsTest, TheSamePathSharesOneCountedId) {
  Write("data/sounds/click.wav", "x");
  const std::int32_t id = kiln::load_sound("data/sounds/click.wav", false);
  ASSERT_NE(id, -1);
  EXPECT_EQ(kiln::load_sound("data\\sounds\\click", false), id);
  EXPECT_EQ(kiln::sound_testing::reference_count(id), 2);
  // The manager is handed the path without its extension and finds the file itself.
  EXPECT_EQ(sound->loads.back(), "data\\sounds\\click");

  kiln::release_sound(id);
  EXPECT_TRUE(sound->releases.empty());
  kiln::release_sound(id);
  EXPECT_EQ(sound->releases, std::vector<std::int32_t>{id});
  kiln::release_sound(id);  // a third release is harmless
  kiln::release_sound(-1);
  EXPECT_EQ(sound->releases, std::vector<std::int32_t>{id});
}

TEST_F(SoundsTest, AnIdLoadedElsewhereIsNotReleasedByTheSoundFunctions) {
  // The framework's resource list loads its sounds into ids of its own.
  Write("data/menu.wav", "x");
  // Loading straight through the manager bypasses load_sound, so no count exists for this id and
  // release_sound has to leave it alone.
  const std::int32_t manifest = sound->LoadSoundByPath("data\\menu");
  ASSERT_NE(manifest, -1);
  kiln::release_sound(manifest);
  EXPECT_TRUE(sound->releases.empty());
  EXPECT_EQ(sound->PathOf(manifest), "data\\menu");
}

TEST_F(SoundsTest, AMissingOptionalSoundIsTriedOnceUntilARequiredLoadMakesItsPlaceholder) {
  EXPECT_EQ(kiln::load_sound("data/sounds/door.ogg", false), -1);
  EXPECT_EQ(kiln::load_sound("data/sounds/door.ogg", false), -1);
  // The second call is answered from the remembered failure; the manager was asked just once.
  EXPECT_EQ(sound->loads.size(), 1u);
  EXPECT_FALSE(Exists("data/sounds/door.wav"));

  // A required load does not settle for the remembered failure. It asks again, writes the
  // placeholder and asks once more, which brings the total from 1 to 3. The placeholder is a .wav
  // even though an .ogg was asked for.
  const std::int32_t id = kiln::load_sound("data/sounds/door.ogg", true);
  EXPECT_NE(id, -1);
  EXPECT_EQ(sound->loads.size(), 3u);  // tried, then tried again with the placeholder
  EXPECT_EQ(Read("data/sounds/door.wav"), kiln::placeholder_wav_bytes());
  EXPECT_EQ(kiln::load_sound("data/sounds/door.ogg", false), id);  // found again once loaded
}

TEST_F(SoundsTest, ARequiredSoundThatStillFailsIsLogged) {
  // A folder where the placeholder should go cannot be a file.
  Write("data/blocked", "a file, not a folder");
  // With data/blocked being a file, no placeholder can be created below it, so the retry has
  // nothing to find and the load ends in -1.
  EXPECT_EQ(kiln::load_sound("data/blocked/x", true), -1);
  EXPECT_NE(log_text().find("can't load sound: data\\blocked\\x num loaded sources: 0"),
            std::string::npos)
      << log_text();
  // The failed required load is remembered too: the optional load that follows must not add a call
  // to the manager.
  const std::size_t tried = sound->loads.size();
  EXPECT_EQ(kiln::load_sound("data/blocked/x", false), -1);
  EXPECT_EQ(sound->loads.size(), tried);
}

TEST_F(SoundsTest, WithoutPlaceholdersNothingIsWrittenAndAMissingSoundIsLoggedOnce) {
  kiln::set_sound_placeholders(false);
  EXPECT_EQ(kiln::load_sound("data/sounds/door.ogg", false), -1);
  EXPECT_EQ(kiln::load_sound("data/sounds/door.ogg", true), -1);
  EXPECT_EQ(kiln::load_sound("data/sounds/door.ogg", true), -1);
  // With placeholders off, a required load has nothing new to offer after a failure, so all three
  // calls together reach the manager once.
  EXPECT_EQ(sound->loads.size(), 1u);
  EXPECT_FALSE(kiln::make_placeholder_wav("data/sounds/door.wav"));
  EXPECT_FALSE(kiln::make_sound_placeholder("data/sounds/door"));
  EXPECT_FALSE(Exists("data/sounds/door.wav"));
  // Not even the folder for the placeholder may be created.
  EXPECT_FALSE(Exists("data/sounds"));
  // One line for the file, the optional look's, with why.
  const std::string text = log_text();
  const std::string line = "The sound \"data\\sounds\\door.ogg\" is left out: it is missing";
  const std::size_t first = text.find(line);
  ASSERT_NE(first, std::string::npos) << text;
  // Searching on from the end of the first match shows that the two required loads added no second
  // line about the file.
  EXPECT_EQ(text.find("door.ogg", first + line.size()), std::string::npos) << text;

  // A file that is there still loads, and an existing file still counts.
  Write("data/sounds/bell.wav", "x");
  EXPECT_NE(kiln::load_sound("data/sounds/bell", true), -1);
  // True here means that a file is present, not that one was written, so it holds even with
  // placeholders off.
  EXPECT_TRUE(kiln::make_placeholder_wav("data/sounds/bell.wav"));
}

// The engine's own sounds are required: a file that is missing or cannot be
// read is named once, in the engine's line, with why; one that is there is
// not named.
TEST_F(SoundsTest, ARequiredSoundThatCannotBeHadIsNamedOnceWithWhy) {
  kiln::set_sound_placeholders(false);
  Write("data/sounds/cut.wav", "x");
  // The double looks paths up in the form the manager receives: backslashes and no extension.
  sound->unreadable.insert("data\\sounds\\cut");
  Write("data/sounds/whole.wav", "x");
  // One path with the exact log text that all its attempts together may produce; the level prefix
  // is added in the comparison.
  struct Case {
    const char* path;
    bool loads;
    const char* line;  // empty: none
  };
  const Case cases[] = {
      {"data/sounds/gone", false,
       "can't load sound: data\\sounds\\gone num loaded sources: 1; it is missing\n"},
      {"data/sounds/cut", false,
       "can't load sound: data\\sounds\\cut num loaded sources: 1; it cannot be read as a sound "
       "(it is damaged)\n"},
      {"data/sounds/whole", true, ""},
      {"data/sounds/wh\x01ole", false,
       "The sound \"data\\sounds\\wh\\x01ole\" is left out: it holds a control character\n"},
      {"../../outside/evil", false,
       "The sound \"..\\..\\outside\\evil\" is left out: it leads outside the game's folders\n"},
  };
  // Loaded ahead of the loop so that one source is already held when the failing cases run; this
  // is the 1 in their "num loaded sources: 1".
  EXPECT_NE(kiln::load_sound("data/sounds/whole", true), -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The log keeps growing across cases, so each case compares only the text added after this
    // point.
    const std::size_t before = log_text().size();
    // Repeated on purpose: a line logged on every attempt would show up three times.
    for (int attempt = 0; attempt < 3; ++attempt)
      EXPECT_EQ(kiln::load_sound(c.path, true) != -1, c.loads);
    // No numbered variants exist for these paths, so this falls back to the sound itself as a
    // required load. The added .wav is stripped again, which leads to the same remembered result
    // and no further log line.
    EXPECT_EQ(kiln::play_random_sound_variant(std::string(c.path) + ".wav", false) != 0, c.loads);
    const std::string text = log_text().substr(before);
    if (*c.line)
      EXPECT_EQ(text, std::string("[] error: ") + c.line);
    else
      EXPECT_EQ(text, "");
  }
}

TEST_F(SoundsTest, PlaceholdersAreWrittenOnlyBelowTheContentFolder) {
  // This name lies in the test folder itself but is spelled with the folder's own path in front,
  // and it is refused all the same.
  const std::string outside = folder / "outside.wav";
  // Both kinds of separator have to be understood: "data/../../escape.wav" goes down one folder
  // and up two, ending one level above the start, and the backslash spelling does the same.
  const char* const refused[] = {
      "../escape.wav",     "data/../../escape.wav", "data\\..\\..\\escape.wav", "..", "",
      "c:\\sounds\\x.wav",
  };
  for (const char* path : refused) EXPECT_FALSE(kiln::make_placeholder_wav(path)) << path;
  // Names no file can have.
  for (const std::string& path :
       {std::string("data/sounds/do\x01or.wav"), std::string("data/do\0or.wav", 15)}) {
    EXPECT_FALSE(kiln::make_placeholder_wav(path)) << path;
    EXPECT_FALSE(Exists("data/sounds/do\x01or.wav"));
    // A name cut off at its zero byte would have created this file.
    EXPECT_FALSE(Exists("data/do"));
  }
  EXPECT_NE(log_text().find("placeholder sound not written outside the content folder: "
                            "data/sounds/do\\x01or.wav; it holds a control character\n"),
            std::string::npos)
      << log_text();
  EXPECT_FALSE(kiln::make_placeholder_wav(outside));
  EXPECT_FALSE(Exists("outside.wav"));
  // The parent of the test folder is where "../escape.wav" would have landed.
  EXPECT_FALSE(
      std::filesystem::exists(std::filesystem::path(folder.path()).parent_path() / "escape.wav"));
  // This message quotes the path as it was given, with forward slashes, unlike the lines
  // load_sound writes.
  EXPECT_NE(
      log_text().find("placeholder sound not written outside the content folder: ../escape.wav"),
      std::string::npos);

  // A required load of such a path makes no file either.
  EXPECT_EQ(kiln::load_sound("../escape", true), -1);
  EXPECT_FALSE(
      std::filesystem::exists(std::filesystem::path(folder.path()).parent_path() / "escape.wav"));

  // Folders missing on the way, here new and deep, are created along with the file.
  EXPECT_TRUE(kiln::make_placeholder_wav("data/new/deep/x.wav"));
  EXPECT_EQ(Read("data/new/deep/x.wav"), kiln::placeholder_wav_bytes());
}

TEST_F(SoundsTest, AnExistingFileIsNeverOverwrittenByAPlaceholder) {
  Write("data/x.wav", "real sound");
  EXPECT_TRUE(kiln::make_placeholder_wav("data/x.wav"));
  EXPECT_EQ(Read("data/x.wav"), "real sound");
}

// Handles count up from 1, leaving 0 to mean that nothing plays. Each later call looks its
// instance up by handle.
TEST_F(SoundsTest, PlayHandlesStartAtOneAndCarryTheInstance) {
  Write("data/click.wav", "x");
  const std::int32_t id = kiln::load_sound("data/click", false);
  // A refused play uses up no number: the next one still gets handle 1.
  EXPECT_EQ(kiln::play_sound(-1, false), 0);
  const std::int32_t first = kiln::play_sound(id, true);
  EXPECT_EQ(first, 1);
  // Taken before the second play, after which Last() would give that newer instance.
  sounddouble::Instance& instance = sound->Last();
  EXPECT_EQ(instance.id, id);
  EXPECT_TRUE(instance.looping);
  // The instance must not release itself when it ends, because the handle still refers to it until
  // stop_sound or a later play releases it.
  EXPECT_FALSE(instance.playAutoRelease);
  EXPECT_EQ(kiln::play_sound_by_name("data/click.wav", false, false), 2);

  kiln::fade_in_sound(first, 0.25);
  kiln::fade_out_sound(first, true, 0.5);
  kiln::set_sound_position(first, 0.25f);
  kiln::set_sound_volume_percent(first, 40);
  EXPECT_EQ(instance.fadeIns, std::vector<double>{0.25});
  ASSERT_EQ(instance.fadeOuts.size(), 1u);
  EXPECT_EQ(instance.fadeOuts[0], std::make_pair(true, 0.5));
  EXPECT_FALSE(instance.fadeOutAutoRelease);
  EXPECT_EQ(instance.positions, std::vector<float>{0.5f});  // a quarter of 2 seconds
  // Percentages become fractions: 40 turns into 0.4.
  EXPECT_DOUBLE_EQ(kiln::sound_volume(first), 0.4);
  EXPECT_TRUE(kiln::is_sound_playing(first));

  kiln::stop_sound(first);
  EXPECT_TRUE(instance.released);
  EXPECT_FALSE(kiln::is_sound_playing(first));
  // After the stop the handle is unknown, and an unknown handle reports a volume of 0.
  EXPECT_EQ(kiln::sound_volume(first), 0.0);
  kiln::stop_sound(first);  // unknown handles are ignored
  kiln::set_sound_volume(77, 0.5);
}

TEST_F(SoundsTest, FinishedPlaysAreReleasedBeforeTheNextPlay) {
  Write("data/click.wav", "x");
  const std::int32_t id = kiln::load_sound("data/click", false);
  const std::int32_t handle = kiln::play_sound(id, false);
  sounddouble::Instance& instance = sound->Last();
  instance.playing = false;  // reached its end
  // The new play first releases the finished instance, then takes the next number; the freed
  // handle is not reused.
  EXPECT_EQ(kiln::play_sound(id, false), handle + 1);
  EXPECT_TRUE(instance.released);
  EXPECT_EQ(kiln::sound_volume(handle), 0.0);

  // Without a free channel the manager has no instance to give, and the play reports 0.
  sound->freeChannels = 0;
  EXPECT_EQ(kiln::play_sound(id, false), 0);
}

TEST_F(SoundsTest, PlaysOfAnEarlierApplicationAreForgottenUntouched) {
  Write("data/click.wav", "x");
  const std::int32_t handle = kiln::play_sound(kiln::load_sound("data/click", false), false);
  auto replaced = std::make_unique<sounddouble::SoundManager>();
  // Kept alive in a local so that its instance can still be inspected after the application has
  // moved on to the new manager.
  std::unique_ptr<Kiln::SoundManager> earlier = std::move(app->mSoundManager);
  app->mSoundManager = std::move(replaced);
  EXPECT_FALSE(kiln::is_sound_playing(handle));
  kiln::stop_sound(handle);
  // Stopping the old handle must not reach into the earlier manager, so its instance stays
  // unreleased.
  EXPECT_FALSE(static_cast<sounddouble::SoundManager&>(*earlier).Last().released);
}

TEST_F(SoundsTest, PlaysOfAnEarlierManagerAtTheSameAddressAreForgottenUntouched) {
  // The application made anew in one process: its sound manager may lie
  // where the earlier one lay, and the earlier one's instances are gone.
  Write("data/click.wav", "x");
  const std::int32_t id = kiln::load_sound("data/click", false);
  const std::int32_t handle = kiln::play_sound(id, false);
  // Destroying and rebuilding in place gives a new manager at the old address, still owned by app.
  // Comparing manager pointers alone could not tell the two apart, and following an old instance
  // would touch freed memory.
  sound->~SoundManager();
  new (sound) sounddouble::SoundManager();
  EXPECT_FALSE(kiln::is_sound_playing(handle));
  EXPECT_EQ(kiln::play_sound(id, false), handle + 1)
      << "the next play purges the earlier plays untouched";
  // The new manager holds the new play and nothing else.
  EXPECT_EQ(sound->instances.size(), 1u);
}

TEST_F(SoundsTest, RandomVariantsArePickedWithTheFifteenBitGenerator) {
  Write("data/click_0.wav", "x");
  Write("data/click_1.wav", "x");
  Write("data/click_3.wav", "x");  // after the gap: never a variant
  // The 15-bit sequence from seed 1 starts 41, 18467: variant 0, then 1.
  platform::csrand(1);
  // Variants 0 and 1 count, as 2 is missing. Both drawn numbers are odd, so a remainder by 2 would
  // give 1 twice; the expected picks fit scaling over the 15-bit range: 41 * 2 / 32768 is 0 and
  // 18467 * 2 / 32768 is 1.
  ASSERT_NE(kiln::play_random_sound_variant("data/click.wav", false), 0);
  EXPECT_EQ(sound->loads.back(), "data\\click_0");
  ASSERT_NE(kiln::play_random_sound_variant("data/click.wav", false), 0);
  EXPECT_EQ(sound->loads.back(), "data\\click_1");

  // Without an extension any known sound extension counts.
  Write("data/step_0.ogg", "x");
  Write("data/step_1.au", "x");
  // Seeding again repeats the same two draws, so the picks are once more 0 and then 1.
  platform::csrand(1);
  kiln::play_random_sound_variant("data/step", false);
  kiln::play_random_sound_variant("data/step", false);
  EXPECT_EQ(sound->loads[sound->loads.size() - 2], "data\\step_0");
  EXPECT_EQ(sound->loads.back(), "data\\step_1");
}

// With no numbered file to pick from, the plain name is loaded as a required sound, which is why a
// placeholder appears and the play succeeds.
TEST_F(SoundsTest, ASoundWithoutVariantsPlaysItselfAndIsRequired) {
  EXPECT_NE(kiln::play_random_sound_variant("data/alone.wav", false), 0);
  EXPECT_EQ(Read("data/alone.wav"), kiln::placeholder_wav_bytes());
}

TEST_F(SoundsTest, VolumesAndLengthsGoThroughTheApplication) {
  kiln::set_sfx_volume(40);
  EXPECT_DOUBLE_EQ(sound->volume, 0.4);
  kiln::set_music_volume(25);
  EXPECT_DOUBLE_EQ(music->volume, 0.25);
  Write("data/click.wav", "x");
  const std::int32_t id = kiln::load_sound("data/click", false);
  // The two lengths agree at 44100 bytes a second: 88200 / 44100 = 2.
  EXPECT_EQ(kiln::sound_length_bytes(id), 88200);
  EXPECT_EQ(kiln::sound_length_seconds(id), 2.0f);
  EXPECT_EQ(kiln::sound_length_bytes(-1), 0);
}

// The counter supplies the id passed to the music interface and moves on only after a successful
// load: a.ogg gets 0, the missing file gets -1, and b.ogg gets 1 rather than 2.
TEST_F(SoundsTest, MusicIdsComeFromACounterThatOnlySuccessMoves) {
  music->existing = {"data/music/a.ogg", "data/music/b.ogg"};
  EXPECT_EQ(kiln::load_music("data/music/a.ogg"), 0);
  EXPECT_EQ(kiln::load_music("data/music/none.ogg"), -1);
  EXPECT_EQ(kiln::load_music("data/music/b.ogg"), 1);
  EXPECT_EQ(music->loads.back(), std::make_pair(1, std::string("data/music/b.ogg")));

  kiln::play_music(1, 3, true);
  kiln::fade_in_music(1, 2, 0.5, false);
  kiln::fade_out_music(1, true, 0.25);
  kiln::set_song_volume_percent(1, 30);
  kiln::stop_music(1);
  kiln::unload_music(0);
  using Call = sounddouble::Music::Call;
  // Flags are recorded as 0 or 1 ahead of the fractional value, so the false and 0.5 given to
  // fade_in_music appear here in the opposite order. The 30 percent arrives as 0.3.
  const std::vector<Call> expected = {Call("play", 1, 3, 1), Call("fadeIn", 1, 2, 0, 0.5),
                                      Call("fadeOut", 1, 1, 0, 0.25), Call("volume", 1, 0, 0, 0.3),
                                      Call("stop", 1)};
  EXPECT_EQ(music->calls, expected);
  EXPECT_EQ(music->unloads, std::vector<int>{0});
  music->playing = {1};
  EXPECT_TRUE(kiln::is_music_playing(1));
}

TEST_F(SoundsTest, WithoutAnApplicationNothingLoadsOrPlays) {
  // This also destroys the doubles, so the rest of the test may only use the kiln functions.
  app.reset();
  Write("data/click.wav", "x");
  // The file exists and the sound is required, yet without a sound manager the result is still -1.
  EXPECT_EQ(kiln::load_sound("data/click", true), -1);
  EXPECT_EQ(kiln::load_music("data/music/a.ogg"), -1);
  EXPECT_EQ(kiln::play_sound(0, false), 0);
  EXPECT_FALSE(kiln::is_music_playing(0));
}

}  // namespace

}  // namespace sounds_test
