// Sounds as resources: what a sound resource reports to the group resource
// manager, the counted sound it shares, and the look-up by name with its
// placeholder for missing sounds.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "resources/GroupResourceManager.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/ResourceSound.h"
#include "studio/kiln/Sounds.h"
#include "support/AppTestDoubles.h"
#include "support/SoundDoubles.h"
#include "support/studio/kiln/kiln_fixture.h"

namespace resource_sound_test {

namespace {

namespace kiln = talvo::kiln;
using kiln::ResourceSound;
using talvo::resources::GroupResourceManager;

class ResourceSoundTest : public kilntest::KilnFixture {
 protected:
  void SetUp() override {
    KilnFixture::SetUp();
    // Reference counts and remembered failures live outside the fixture, so they are reset at both
    // ends of a test.
    kiln::sound_testing::reset();
    app = std::make_unique<apptest::TestApp>();
    auto manager = std::make_unique<sounddouble::SoundManager>();
    // Taken before the move, because the application owns the double afterwards. The pointer
    // dangles once TearDown() resets app.
    sound = manager.get();
    app->mSoundManager = std::move(manager);
    grm = std::make_shared<GroupResourceManager>();
    grm->set_loader_count(0);
    kiln::register_sound_loader(*grm);
    grm->start("", "", 1);
    // ResourceSound::find() reaches the manager through this member, so it is set once the loader
    // is registered and the manager runs.
    app->mResourceRegistry = grm;
  }
  void TearDown() override {
    // The manager is stopped while the application still exists. The application holds a second
    // reference to it, so the fixture's own goes last.
    grm->stop();
    app.reset();
    grm.reset();
    kiln::sound_testing::reset();
    KilnFixture::TearDown();
  }

  // Declared before app, so it is built first and outlives the application.
  apptest::FakeParts parts;
  std::unique_ptr<apptest::TestApp> app;
  sounddouble::SoundManager* sound = nullptr;
  std::shared_ptr<GroupResourceManager> grm;
};

TEST_F(ResourceSoundTest, AFailedSoundIsAnEmptyResourceOfNoSize) {
  ResourceSound resource("data/none", "");
  EXPECT_EQ(ResourceSound::type_name(), "talvo::kiln::sound");
  ASSERT_NE(resource.sound(), nullptr);
  EXPECT_EQ(resource.sound()->id(), -1);
  EXPECT_TRUE(resource.is_empty());
  EXPECT_EQ(resource.size(), 0u);
  // Counted after the constructor's own attempts, so the comparison below catches just those that
  // load_sound() would add.
  const std::size_t tried = sound->loads.size();
  EXPECT_EQ(kiln::load_sound("data/none", false), -1);  // remembered as failed
  EXPECT_EQ(sound->loads.size(), tried);
}

TEST_F(ResourceSoundTest, ALoadedSoundReportsItsBytesAndWhetherItIsShared) {
  Write("data/bell.wav", "x");
  auto resource = std::make_unique<ResourceSound>("data/bell", "");
  const std::int32_t id = resource->sound()->id();
  ASSERT_NE(id, -1);
  EXPECT_FALSE(resource->is_empty());
  // The file holds a single character, so this is not its length: 22050 samples of 2 bytes for 2
  // seconds make 88200.
  EXPECT_EQ(resource->size(), 88200u);  // 2 s of 16-bit mono at 22050 Hz
  EXPECT_FALSE(resource->is_used());

  // The second owner makes the resource count as used. From now on the id lives as long as the
  // last owner, not as long as the resource.
  std::shared_ptr<kiln::Sound> held = resource->sound();
  EXPECT_TRUE(resource->is_used());
  resource.reset();
  EXPECT_TRUE(sound->releases.empty());  // the holder keeps the id
  held.reset();
  // The whole list is compared, so releasing the same id twice would fail as well.
  EXPECT_EQ(sound->releases, std::vector<std::int32_t>{id});
}

TEST_F(ResourceSoundTest, FindGoesThroughTheGroupManagerAndShares) {
  Write("data/bell.wav", "x");
  const std::shared_ptr<kiln::Sound> first = ResourceSound::find("data/bell", false);
  EXPECT_NE(first->id(), -1);
  EXPECT_EQ(ResourceSound::find("data/bell", false), first);  // cached
  // Both calls hand out one Sound object, and a further shared_ptr to it does not count the id
  // again.
  EXPECT_EQ(kiln::sound_testing::reference_count(first->id()), 1);
}

TEST_F(ResourceSoundTest, AMissingSoundGetsItsPlaceholderForTheNextLoad) {
  // The second argument asks for a placeholder. The file is written during this call, but the call
  // itself still returns the failed sound.
  const std::shared_ptr<kiln::Sound> missing = ResourceSound::find("data/sounds/gone", true);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->id(), -1);
  EXPECT_EQ(Read("data/sounds/gone.wav"), kiln::placeholder_wav_bytes());

  // The placeholder is on disk by now, yet the cached resource hides it until a check has removed
  // that entry.
  EXPECT_EQ(ResourceSound::find("data/sounds/gone", false)->id(),
            -1);            // still the cached empty one
  grm->check_and_reload();  // drops empty resources
  EXPECT_NE(ResourceSound::find("data/sounds/gone", false)->id(), -1);
}

TEST_F(ResourceSoundTest, WithoutAPlaceholderRequestNoFileIsWritten) {
  EXPECT_EQ(ResourceSound::find("data/sounds/gone", false)->id(), -1);
  EXPECT_EQ(Read("data/sounds/gone.wav"), "");
}

// A sound the content names is looked for in the language's folder first;
// only what no folder gives is left out, and named once with its path and
// why.
TEST_F(ResourceSoundTest, OnlyASoundNoFolderGivesIsLoggedOnceWithItsReason) {
  std::filesystem::create_directories(folder / "data_en");
  grm->set_localizer(new kiln::PathLocalizer("en"));
  Write("data/room/chime.wav", "x");
  Write("data/room/hum.wav", "x");
  // This sound exists in the language's folder alone, so its case plays only if that folder is
  // searched.
  Write("data_en/room/word.wav", "x");
  Write("data/room/cut.wav", "damaged");
  // The file exists, but its name is unreadable in both folders, which sets the damaged case apart
  // from the missing one. The names are entered as the sound manager is asked for them, with
  // backslashes and without the extension.
  sound->unreadable.insert("data_en\\room\\cut");
  sound->unreadable.insert("data\\room\\cut");
  struct Case {
    const char* name;
    bool plays;
    const char* line;  // null: none
  };
  const Case cases[] = {
      {"data/room/chime.wav", true, nullptr},
      {"data/room/hum.wav", true, nullptr},
      {"data/room/word.wav", true, nullptr},
      {"data/room/gone.wav", false,
       "The sound \"data\\room\\gone.wav\" is left out: it is missing\n"},
      {"data/room/cut.wav", false,
       "The sound \"data\\room\\cut.wav\" is left out: it cannot be read as a sound (it is "
       "damaged)\n"},
  };
  // The check after each look-up drops empty resources, so the second round really searches again.
  // Without it the cache alone could keep the log at one line per sound.
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      EXPECT_EQ(ResourceSound::find(c.name, false)->id() != -1, c.plays) << c.name;
      grm->check_and_reload();  // empty resources are asked for anew
    }
  const std::string text = log_text();
  for (const Case& c : cases) {
    if (!c.line) continue;
    // If this search fails, first is npos and first + 1 wraps round to 0, so the second search
    // covers the whole text and finds nothing either; only the first expectation then fails.
    const std::size_t first = text.find(c.line);
    EXPECT_NE(first, std::string::npos) << c.name << "\n" << text;
    EXPECT_EQ(text.find(c.line, first + 1), std::string::npos) << "once: " << text;
  }
  EXPECT_EQ(text.find("data_en"), std::string::npos)
      << "a look in the language's folder is no loss: " << text;
  EXPECT_EQ(text.find("chime"), std::string::npos) << text;
  EXPECT_EQ(text.find("hum"), std::string::npos) << text;
  // Counting the phrase over the whole log also catches lines about names that the table does not
  // expect. The gone and cut cases give one each, hence 2.
  std::size_t left_out = 0;
  for (std::size_t at = text.find("left out"); at != std::string::npos;
       at = text.find("left out", at + 1))
    ++left_out;
  EXPECT_EQ(left_out, 2u) << text;
}

TEST_F(ResourceSoundTest, FindFailsLoudlyWithoutAManagerOrLoader) {
  // The fixture's grm still refers to the first manager, so TearDown() can stop it as usual.
  app->mResourceRegistry.reset();
  EXPECT_THROW(ResourceSound::find("data/bell", false), std::runtime_error);

  // A running manager without a sound loader has to raise an error of its own and not pass for a
  // missing sound.
  auto bare = std::make_shared<GroupResourceManager>();
  bare->set_loader_count(0);
  bare->start("", "", 1);
  app->mResourceRegistry = bare;
  EXPECT_THROW(ResourceSound::find("data/bell", false), talvo::resources::LoadError);
  // TearDown() stops grm only, so this manager is stopped here.
  bare->stop();
}

}  // namespace

}  // namespace resource_sound_test
