// Value objects: defaults written when keys are missing, cached values,
// user values, bad texts at load, and the replay sync with input recordings.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "studio/kiln/ConfigValues.h"
#include "support/AppTestDoubles.h"
#include "support/studio/kiln/kiln_fixture.h"

namespace config_values_test {

namespace {

using talvo::kiln::app_config;
using talvo::kiln::ConfigValueReadOnly;
using talvo::kiln::DemoConfigValueReadOnly;
using talvo::kiln::user_config;
using talvo::kiln::UserConfigValue;

// Exercises value objects against the two shared stores, app_config() and user_config(). Once a
// value is registered, sync_values() takes over the stored text, or writes the default where the
// key is missing or its text does not convert, and get() then gives the result. A true return from
// sync_values() tells the caller that the store should be saved. The Demo values also consult the
// application's recording at their first get(): they add their text while recording and take the
// recorded text on playback.
class ConfigValuesTest : public kilntest::KilnFixture {};

TEST_F(ConfigValuesTest, MissingKeysReceiveTheirDefaultsAndAPresentKeyKeepsItsValue) {
  ConfigValueReadOnly<bool> sleep("app/@allow_sleep", true);
  DemoConfigValueReadOnly<float> dt("app/@dt", 0.032f);
  DemoConfigValueReadOnly<int> hover("app/@mouse_hover_time", -1);
  app_config().register_value(&sleep);
  app_config().register_value(&dt);
  app_config().register_value(&hover);
  dt.set_default(0.01f);
  // Only this key is present before the sync, so the sync returns true on account of the other
  // two, whose defaults it has to write.
  app_config().set("app/@mouse_hover_time", "400");

  EXPECT_TRUE(app_config().sync_values());
  EXPECT_TRUE(sleep.get());
  EXPECT_FLOAT_EQ(dt.get(), 0.01f);
  EXPECT_EQ(hover.get(), 400);
  bool found;
  EXPECT_EQ(app_config().find("app/@dt", found).text(), "0.00999999978");
  EXPECT_EQ(app_config().find("app/@allow_sleep", found).text(), "true");

  // Everything present now: nothing is written, so the file need not be saved.
  EXPECT_FALSE(app_config().sync_values());
}

TEST_F(ConfigValuesTest, TheTextValueRegistersItselfAndOthersWaitToBeRegistered) {
  // The constructor of the std::string form registers the object by itself. The bool form below is
  // never registered, so the sync passes it over and its key stays missing.
  DemoConfigValueReadOnly<std::string> level("debug/@start_level", "");
  DemoConfigValueReadOnly<bool> design("debug/@design_mode", false);
  EXPECT_TRUE(app_config().sync_values());
  EXPECT_TRUE(app_config().has("debug/@start_level"));
  EXPECT_FALSE(app_config().has("debug/@design_mode"));
}

TEST_F(ConfigValuesTest, ADestroyedValueLeavesItsStore) {
  {
    ConfigValueReadOnly<bool> gone("app/@gone", false);
    app_config().register_value(&gone);
  }
  // The store held a pointer to the destroyed object, so the destructor has to take it out before
  // this sync walks the registered values. With none left nothing is written, hence false.
  EXPECT_FALSE(app_config().sync_values());
  EXPECT_FALSE(app_config().has("app/@gone"));
}

TEST_F(ConfigValuesTest, AUserValueSyncsTrueEvenWhenItsKeyExistsAndReadsTheStore) {
  UserConfigValue<unsigned> volume("options/@sfx_volume", 75u);
  UserConfigValue<bool> full("options/@full_screen", true);
  user_config().register_value(&volume);
  user_config().register_value(&full);
  user_config().set("options/@sfx_volume", "100");

  EXPECT_TRUE(user_config().sync_values());
  EXPECT_EQ(volume.get(), 100u);
  EXPECT_TRUE(full.get());
  // Both keys exist by now and the result is still true, unlike the application store, which
  // returns false once nothing is missing. Code that saves on a true result therefore saves the
  // user's store after every such sync.
  EXPECT_TRUE(user_config().sync_values());
  // set() writes through to the store and get() reads from it, so the new value shows in both
  // without another sync.
  full.set(false);
  EXPECT_FALSE(full.get());
  bool found;
  EXPECT_EQ(user_config().find("options/@full_screen", found).text(), "false");

  // The default reaches the store only through a sync. Before that the key is missing and get()
  // gives 0, not 50, so user values must be registered and synced before they are read.
  UserConfigValue<unsigned> unsynced("options/@music_volume", 50u);
  EXPECT_EQ(unsynced.get(), 0u);
}

TEST_F(ConfigValuesTest, ATextThatDoesNotConvertIsLoggedWithItsKeyAndTakesTheDefault) {
  DemoConfigValueReadOnly<float> dt("app/@dt", 0.032f);
  DemoConfigValueReadOnly<int> hover("app/@mouse_hover_time", -1);
  ConfigValueReadOnly<bool> flag("app/@flag", true);
  UserConfigValue<unsigned> volume("options/@sfx_volume", 75u);
  app_config().register_value(&dt);
  app_config().register_value(&hover);
  app_config().register_value(&flag);
  user_config().register_value(&volume);
  app_config().set("app/@dt", "fast");
  app_config().set("app/@mouse_hover_time", "400");
  app_config().set("app/@flag", "yes");
  // The leading space alone makes this unreadable as an unsigned number; the value becomes the
  // default 75 and not 80.
  user_config().set("options/@sfx_volume", " 80");

  // True because the unreadable app/@dt was replaced by its default, which changes the store just
  // as a missing key does.
  EXPECT_TRUE(app_config().sync_values());
  EXPECT_TRUE(user_config().sync_values());
  EXPECT_FLOAT_EQ(dt.get(), 0.032f);
  EXPECT_EQ(hover.get(), 400);
  EXPECT_FALSE(flag.get());  // any text but "true" and "1" is false, and no error
  EXPECT_EQ(volume.get(), 75u);
  bool found;
  // The default also overwrites the bad text in the store, so after a save the next load no longer
  // meets "fast".
  EXPECT_EQ(app_config().find("app/@dt", found).text(), "0.0320000015");
  EXPECT_EQ(user_config().find("options/@sfx_volume", found).text(), "75");

  const std::string log = log_text();
  EXPECT_NE(log.find("Configuration value app/@dt = \"fast\": Cannot convert value to float"),
            std::string::npos)
      << log;
  EXPECT_NE(
      log.find("Configuration value options/@sfx_volume = \" 80\": Cannot convert value to UInt"),
      std::string::npos)
      << log;
  EXPECT_EQ(log.find("app/@flag"), std::string::npos);
}

TEST_F(ConfigValuesTest, AFirstRunWritesEveryDefaultIntoTheFilesAndAFullFileIsNotRewritten) {
  ConfigValueReadOnly<bool> sleep("app/@allow_sleep", true);
  DemoConfigValueReadOnly<float> dt("app/@dt", 0.032f);
  app_config().register_value(&sleep);
  app_config().register_value(&dt);
  dt.set_default(0.01f);
  const std::string path = folder / "config.cfg.xml";
  // There is no file yet, so the load fails and leaves the store empty. The registered values
  // survive it, which lets the next sync write both defaults.
  EXPECT_FALSE(app_config().load(path));
  ASSERT_TRUE(app_config().sync_values());
  ASSERT_TRUE(app_config().save(path));
  EXPECT_EQ(Read("config.cfg.xml"),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
            "<root>\n"
            "  <app\n"
            "    allow_sleep=\"true\"\n"
            "    dt=\"0.00999999978\"/>\n"
            "</root>\n");
  // Loading the saved file first makes the sync judge the file's contents and not what memory
  // still held.
  ASSERT_TRUE(app_config().load(path));
  EXPECT_FALSE(app_config().sync_values());
}

// The replay sync reads the application's recording state.
class ReplaySyncTest : public apptest::AppFixture {
 protected:
  // The store is shared between tests, so keys set here would otherwise be found by the next one.
  void TearDown() override {
    app_config().clear();
    AppFixture::TearDown();
  }
};

TEST_F(ReplaySyncTest, RecordingStoresTheValueTextsOnceAtTheFirstRead) {
  apptest::TestApp app;
  app.Demo().StartRecording();
  DemoConfigValueReadOnly<bool> design("debug/@design_mode", false);
  DemoConfigValueReadOnly<float> dt("app/@dt", 0.032f);
  DemoConfigValueReadOnly<int> hover("app/@mouse_hover_time", -1);
  DemoConfigValueReadOnly<std::string> level("debug/@start_level", "scene_2");
  // The text value level is not in this list because it has registered itself on construction.
  app_config().register_value(&design);
  app_config().register_value(&dt);
  app_config().register_value(&hover);
  // Stored as "1" but recorded as "true": the recording gets the text written from the converted
  // value, not the text in the store.
  app_config().set("debug/@design_mode", "1");
  app_config().sync_values();

  // Put there before the first get(), which must overwrite it with the real value.
  app.Demo().RecordValue("debug/@design_mode", "stale");
  EXPECT_TRUE(design.get());
  EXPECT_FLOAT_EQ(dt.get(), 0.032f);
  EXPECT_EQ(hover.get(), -1);
  EXPECT_EQ(level.get(), "scene_2");
  EXPECT_EQ(app.Demo().RecordedValues().at("debug/@design_mode"), "true");
  // Nine significant digits: a replay runs with exactly this step.
  EXPECT_EQ(app.Demo().RecordedValues().at("app/@dt"), "0.0320000015");
  EXPECT_EQ(app.Demo().RecordedValues().at("app/@mouse_hover_time"), "-1");
  EXPECT_EQ(app.Demo().RecordedValues().at("debug/@start_level"), "scene_2");

  // Read again, it is not stored again.
  app.Demo().RecordValue("debug/@design_mode", "stale");
  // Each object syncs with the recording once. This second get() returns the kept value and leaves
  // "stale" in the recording.
  EXPECT_TRUE(design.get());
  EXPECT_EQ(app.Demo().RecordedValues().at("debug/@design_mode"), "stale");
  app.Demo().StopRecording();
}

TEST_F(ReplaySyncTest, PlaybackTakesTheRecordedTexts) {
  apptest::TestApp app;
  app.Demo().StartPlaying({}, apptest::RecordingOfValues({{"debug/@design_mode", "true"},
                                                          {"app/@dt", "0.03"},
                                                          {"app/@mouse_hover_time", "250"},
                                                          {"debug/@start_level", "cellar"},
                                                          {"debug/@unlimit_hint", "maybe"}}));
  // None of these objects is registered with a sync of the store, so a value that differs from the
  // constructor's default can only come from the recording.
  DemoConfigValueReadOnly<bool> design("debug/@design_mode", false);
  DemoConfigValueReadOnly<float> dt("app/@dt", 0.032f);
  DemoConfigValueReadOnly<int> hover("app/@mouse_hover_time", -1);
  DemoConfigValueReadOnly<std::string> level("debug/@start_level", "");
  // Recorded texts are read more strictly than stored ones: ConfigAttribute would turn "maybe"
  // into false, while here the text is refused and the value stays true.
  DemoConfigValueReadOnly<bool> hint("debug/@unlimit_hint", true);
  DemoConfigValueReadOnly<bool> blink("debug/@fast_start", true);
  EXPECT_TRUE(design.get());
  EXPECT_FLOAT_EQ(dt.get(), 0.03f);
  EXPECT_EQ(hover.get(), 250);
  EXPECT_EQ(level.get(), "cellar");
  EXPECT_TRUE(hint.get());   // an unreadable recorded text keeps the configured value
  EXPECT_TRUE(blink.get());  // not in the recording
  app.Demo().EndPlayback();
}

TEST_F(ReplaySyncTest, AReplayRunsWithExactlyTheRecordedValueOfEachClass) {
  // Recorded by one run, replayed by another whose file says otherwise.
  std::map<std::string, std::string> recorded;
  {
    // The recording application lives in its own block so that it is gone before the replaying one
    // is made. The recorded values are copied out to survive it.
    apptest::TestApp app;
    app.Demo().StartRecording();
    DemoConfigValueReadOnly<float> dt("app/@dt", 0.0123456789f);
    DemoConfigValueReadOnly<int> hover("app/@mouse_hover_time", 1234);
    DemoConfigValueReadOnly<bool> design("debug/@design_mode", true);
    DemoConfigValueReadOnly<std::string> level("debug/@start_level", "level_01");
    // Called for the effect only: a value enters the recording at its first get(), so one that is
    // never read would be missing from the replay.
    dt.get();
    hover.get();
    design.get();
    level.get();
    recorded = app.Demo().RecordedValues();
    app.Demo().StopRecording();
  }
  apptest::TestApp app;
  app.Demo().StartPlaying({}, apptest::RecordingOfValues(recorded));
  // Every default differs from the recorded value, so a value that ignored the recording could not
  // pass.
  DemoConfigValueReadOnly<float> dt("app/@dt", 0.5f);
  DemoConfigValueReadOnly<int> hover("app/@mouse_hover_time", -1);
  DemoConfigValueReadOnly<bool> design("debug/@design_mode", false);
  DemoConfigValueReadOnly<std::string> level("debug/@start_level", "other");
  EXPECT_EQ(dt.get(), 0.0123456789f);  // bit for bit
  EXPECT_EQ(hover.get(), 1234);
  EXPECT_TRUE(design.get());
  EXPECT_EQ(level.get(), "level_01");
  app.Demo().EndPlayback();
}

// Leading whitespace is skipped and reading stops at the next whitespace, so "  cellar\tattic"
// gives "cellar". An empty recorded text counts as a value and gives "", not the configured text.
TEST_F(ReplaySyncTest, ARecordedTextReplaysAsItsFirstWord) {
  apptest::TestApp app;
  const struct {
    std::string recorded;
    std::string replayed;
  } cases[] = {
      {"level_01", "level_01"},
      {"level_01 level_02", "level_01"},
      {"  cellar\tattic", "cellar"},
      {"", ""},
  };
  for (const auto& c : cases) {
    app.Demo().StartPlaying({}, apptest::RecordingOfValues({{"debug/@start_level", c.recorded}}));
    // A fresh object for each case, because one that has already synced would keep the text of the
    // case before.
    DemoConfigValueReadOnly<std::string> level("debug/@start_level", "configured");
    EXPECT_EQ(level.get(), c.replayed) << c.recorded;
  }
  app.Demo().EndPlayback();
}

TEST_F(ReplaySyncTest, WithoutRecordingOrPlaybackTheConfiguredValueStays) {
  apptest::TestApp app;
  DemoConfigValueReadOnly<int> hover("app/@mouse_hover_time", 7);
  // A text is present under the key, but with neither recording nor playback running it must not
  // be used.
  app.Demo().RecordValue("app/@mouse_hover_time", "1");
  EXPECT_EQ(hover.get(), 7);
  // The first get() marks the object as synced even when there was nothing to sync with.
  EXPECT_TRUE(hover.replay_synced());
}

}  // namespace

}  // namespace config_values_test
