// The application's framework resource-list manager: step-wise group
// loading with counters, the on-demand switch, localised sound entries,
// existence tests and localised images.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/resources/ResourceManagerParts.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/ResourceManager.h"
#include "support/AppTestDoubles.h"
#include "support/studio/kiln/image_app.h"
#include "support/studio/kiln/kiln_fixture.h"

namespace kiln_resource_manager_test {

namespace {

using talvo::kiln::ResourceManager;

// Sounds load when their path is in the set; records the paths asked for.
class FakeSounds : public Kiln::SoundResourceParts {
 public:
  // The id moves on only after a successful load, so after a failed one the same id is handed out
  // again.
  std::int32_t GetFreeSoundId() override { return next; }
  bool LoadSound(std::int32_t, const std::string& path) override {
    // The path is noted before the existence check, so failed attempts appear in the record too.
    loaded.push_back(path);
    if (existing.count(path) == 0) return false;
    ++next;
    return true;
  }
  bool SetBaseVolume(std::int32_t, double) override { return true; }
  bool SetBasePan(std::int32_t, std::int32_t) override { return true; }
  void ReleaseSound(std::int32_t) override {}

  // Empty by default: a test that names no paths here makes every load fail.
  std::set<std::string> existing;
  std::vector<std::string> loaded;
  std::int32_t next = 0;
};

using kilntest::ImageApp;

// A distinct image pointer for identity checks; never dereferenced.
std::shared_ptr<Kiln::Image> token(int n) {
  // Eight distinct addresses, so n must lie in 0 to 7.
  static int places[8];
  // The aliasing constructor with an empty owner gives a non-null pointer that owns nothing, so no
  // deleter ever runs on the static int. Two calls with the same n compare equal, because shared
  // pointers compare by address.
  return std::shared_ptr<Kiln::Image>(std::shared_ptr<void>(),
                                      reinterpret_cast<Kiln::Image*>(&places[n]));
}

class KilnResourceManagerTest : public kilntest::KilnFixture {
 protected:
  void SetUp() override {
    KilnFixture::SetUp();
    // The fake goes in before the manager exists, and the parts it displaces are kept so that
    // TearDown can put them back.
    previous_ = Kiln::SetSoundResourceParts(sounds);
    app = std::make_unique<ImageApp>();
    manager = std::make_unique<ResourceManager>(app.get());
    talvo::kiln::set_language("en");
  }
  void TearDown() override {
    // The manager was built on a raw pointer to the app, so it has to go first.
    manager.reset();
    app.reset();
    Kiln::SetSoundResourceParts(previous_);
    // The switch and the language are global to the process; left set, they would leak into
    // whichever test runs next.
    talvo::kiln::set_on_demand_resources(false);
    talvo::kiln::set_language("");
    KilnFixture::TearDown();
  }

  // ASSERT_TRUE returns from this helper only. The calling test still runs on after a bad
  // manifest, with the failure already recorded.
  void Manifest(const std::string& body) {
    Write("resources.xml", "<ResourceManifest>" + body + "</ResourceManifest>");
    ASSERT_TRUE(manager->ReadManifest("resources.xml")) << manager->GetErrorText();
  }

  std::shared_ptr<FakeSounds> sounds = std::make_shared<FakeSounds>();
  apptest::FakeParts parts;
  std::unique_ptr<ImageApp> app;
  std::unique_ptr<ResourceManager> manager;

 private:
  std::shared_ptr<Kiln::SoundResourceParts> previous_;
};

TEST_F(KilnResourceManagerTest, LoadsAGroupStepByStepWithCounters) {
  sounds->existing = {"s/a", "s/b"};
  Manifest(
      "<Resources id=\"g\"><Sound path=\"s/a\"/><Sound path=\"s/b\"/></Resources>"
      "<Resources id=\"other\"><Sound path=\"s/c\"/></Resources>");
  // The result is the number of entries in the named group: 2 here, although the manifest holds a
  // third sound in "other".
  EXPECT_EQ(manager->start_loading("g"), 2);
  EXPECT_EQ(manager->loaded_count(), 0);
  EXPECT_TRUE(manager->load_next());
  EXPECT_EQ(manager->loaded_count(), 1);
  EXPECT_TRUE(manager->load_next());
  // With both entries done, a further call returns false and leaves the counter at 2.
  EXPECT_FALSE(manager->load_next());
  EXPECT_EQ(manager->loaded_count(), 2);
  EXPECT_EQ(manager->total_count(), 2);
  EXPECT_TRUE(manager->IsGroupLoaded("g"));
}

TEST_F(KilnResourceManagerTest, AFailedEntryEndsLoadingWithTheErrorText) {
  Manifest("<Resources id=\"g\"><Sound path=\"s/missing\"/></Resources>");
  manager->start_loading("g");
  try {
    manager->load_next();
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    // The heading and the manager's error text are joined with nothing between them.
    EXPECT_STREQ(error.what(), "Can't load resourcesFailed to load sound: s/missing");
  }
  EXPECT_FALSE(manager->IsGroupLoaded("g"));
  // Starting again clears the failure.
  sounds->existing = {"s/missing"};
  manager->start_loading("g");
  EXPECT_TRUE(manager->load_next());
}

TEST_F(KilnResourceManagerTest, WithOnDemandResourcesTheFirstStepCompletesTheGroup) {
  Manifest("<Resources id=\"g\"><Sound path=\"s/a\"/><Sound path=\"s/b\"/></Resources>");
  // No path was put in the fake's set, so any real load would fail. The step can succeed only by
  // leaving the sounds alone.
  talvo::kiln::set_on_demand_resources(true);
  manager->start_loading("g");
  EXPECT_TRUE(manager->load_next());
  EXPECT_EQ(manager->loaded_count(), manager->total_count());
  EXPECT_TRUE(sounds->loaded.empty());
}

TEST_F(KilnResourceManagerTest, SoundEntriesTakeTheLanguageFileWhenItExists) {
  struct Case {
    const char* what;
    // The path as the manifest spells it; "data/" is what the language folder is put behind, as in
    // data/snd/hi.wav to data/en/snd/hi.wav.
    std::string entry;
    std::vector<std::string> files;  // on disk
    std::vector<std::pair<std::string, std::string>> packed;
    // The path the sound parts must be asked for, which keeps the entry's own form: without an
    // extension in the manifest, none is added.
    std::string expected;
  };
  const Case cases[] = {
      {"no extension: any file of the name",
       "data/snd/hello",
       {"data/en/snd/hello.ogg"},
       {},
       "data/en/snd/hello"},
      {"with extension: that file",
       "data/snd/hi.wav",
       {"data/en/snd/hi.wav"},
       {},
       "data/en/snd/hi.wav"},
      {"missing language file: unchanged",
       "data/snd/bye",
       {"data/snd/bye.ogg"},
       {},
       "data/snd/bye"},
      {"in an archive",
       "data/snd/arc.ogg",
       {},
       {{"data/en/snd/arc.ogg", "x"}},
       "data/en/snd/arc.ogg"},
      {"outside the data folder: unchanged", "sfx/x", {"sfx/x.ogg"}, {}, "sfx/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files of earlier cases stay in the folder, so each case uses a name of its own.
    for (const std::string& file : c.files) Write(file, "x");
    // Declared outside the if so that the archive lives until the end of the iteration, past the
    // loading below.
    std::unique_ptr<kilntest::MountedPak> pak;
    if (!c.packed.empty())
      pak = std::make_unique<kilntest::MountedPak>(folder / "sounds.pak", c.packed);
    sounds->loaded.clear();
    // Only the expected path can load, so a wrong choice fails load_next as well as the comparison
    // of paths.
    sounds->existing = {c.expected};
    // Each case defines a group "g" again, hence a fresh manager instead of the fixture's.
    ResourceManager local(app.get());
    Write("list.xml", "<ResourceManifest><Resources id=\"g\"><Sound path=\"" + c.entry +
                          "\"/></Resources></ResourceManifest>");
    ASSERT_TRUE(local.ReadManifest("list.xml"));
    local.start_loading("g");
    EXPECT_TRUE(local.load_next());
    // Comparing the whole list also shows that no other path was tried first.
    EXPECT_EQ(sounds->loaded, std::vector<std::string>{c.expected});
  }
}

TEST_F(KilnResourceManagerTest, ExistsLooksInTheArchivesAndOnTheDisk) {
  Write("on_disk.txt", "x");
  EXPECT_TRUE(ResourceManager::exists("on_disk.txt"));
  EXPECT_FALSE(ResourceManager::exists("nowhere.txt"));
  kilntest::MountedPak pak(folder / "a.pak", {{"packed/file.txt", "x"}});
  EXPECT_TRUE(ResourceManager::exists("packed/file.txt"));
  // Asked a second time because an archive is mounted now: it must not hide files on the disk.
  EXPECT_TRUE(ResourceManager::exists("on_disk.txt"));
}

TEST_F(KilnResourceManagerTest, LocalizedImagesFallBackToTheName) {
  // Image a exists only under the language folder and b only under its plain name; c exists
  // nowhere.
  app->images["data/en/gui/a.png"] = token(0);
  app->images["data/gui/b.png"] = token(1);
  EXPECT_EQ(manager->localized_image("data/gui/a.png"), token(0));
  EXPECT_EQ(manager->localized_image("data/gui/b.png"), token(1));
  EXPECT_EQ(manager->localized_image("data/gui/c.png"), nullptr);
  // The order of requests is part of the check: a is found at the first try and costs one, while b
  // and c cost two each, language path first, which makes five.
  EXPECT_EQ(app->asked,
            (std::vector<std::string>{"data/en/gui/a.png", "data/en/gui/b.png", "data/gui/b.png",
                                      "data/en/gui/c.png", "data/gui/c.png"}));
}

}  // namespace

}  // namespace kiln_resource_manager_test
