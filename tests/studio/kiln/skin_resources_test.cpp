// The skin's resources: lookups by resource name and group loading through
// the framework resource manager, the cached lookups by file (misses
// remembered, no-cache reads, localised names first), fonts by normalised
// name, frame data and 3-D animation players through their faces, and the
// loud failure while those faces are missing.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/ResourceImage.h"
#include "studio/kiln/AnimationData.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "support/AppTestDoubles.h"
#include "support/studio/kiln/image_app.h"
#include "support/studio/kiln/skin_fixture.h"

// The player's library is not linked here: what the double hands out
// stands behind its pointers.
namespace talvo::kiln::a3d {
// It has to be complete for make_shared and for reading the animation back. As the name lies in
// the library's own namespace, linking the real class into this program as well would break the
// one-definition rule.
class AnimationRender {
 public:
  std::shared_ptr<Animation> animation;
};
}  // namespace talvo::kiln::a3d

namespace skin_resources_test {

namespace {

using talvo::kiln::AnimationData;
using talvo::kiln::Skin;

// Frame data that tells how the double made it.
class MadeData : public AnimationData {
 public:
  explicit MadeData(std::string made) : how(std::move(made)) {}
  // The frame methods return empty values, since the tests tell data objects apart by their text
  // or their address.
  std::uint32_t frame_count() const override { return 0; }
  talvo::kiln::FrameSize frame_size() const override { return {}; }
  talvo::kiln::AnimationFrame frame(unsigned) const override { return {}; }
  std::string how;
};

// Null and data of another class both give the fallback text, so a failed look-up appears as a
// readable mismatch and not as a crash.
std::string How(const std::shared_ptr<AnimationData>& data) {
  const auto* made = dynamic_cast<const MadeData*>(data.get());
  return made ? made->how : "(not the double's)";
}
using talvo::kiln::SkinPartUnavailable;

using kilntest::ImageApp;

std::shared_ptr<Kiln::Image> MakeImage(const std::string& path) {
  auto image = std::make_shared<Kiln::MemoryImage>();
  // The path matters beyond the look-up: frame data made from an image is cached under it, and an
  // image without one is not cached at all.
  image->SetFilePath(path);
  return image;
}

// Frame data made by name; "_anim.dat" files exist when listed.
class FakeFrameData : public talvo::kiln::FrameDataParts {
 public:
  std::shared_ptr<AnimationData> load_optimized(const std::string& path) override {
    // Noted before the look-up, so attempts that find nothing are listed too. An empty list
    // therefore means that the skin answered from its cache.
    calls.push_back("load " + path);
    return optimized.count(path) ? std::make_shared<MadeData>("optimized " + path) : nullptr;
  }
  std::shared_ptr<AnimationData> regular_of_image(const Kiln::Image& image) override {
    calls.push_back("image " + image.GetFilePath());
    return std::make_shared<MadeData>("regular of " + image.GetFilePath());
  }
  // Both sizes go into the text: {100, 50} and {4, 2} give "regular 100x50 in 4x2".
  std::shared_ptr<AnimationData> regular(const talvo::math::Dimensions2<int>& size,
                                         const talvo::math::Dimensions2<int>& grid) override {
    calls.push_back("grid");
    return std::make_shared<MadeData>(
        "regular " + std::to_string(size.width) + "x" + std::to_string(size.height) + " in " +
        std::to_string(grid.width) + "x" + std::to_string(grid.height));
  }
  std::set<std::string> optimized;
  std::vector<std::string> calls;
};

class FakePlayer : public talvo::kiln::SkinAnimationParts {
 public:
  std::shared_ptr<talvo::kiln::a3d::AnimationRender> create_render(
      const std::shared_ptr<talvo::kiln::a3d::Animation>& animation) override {
    auto render = std::make_shared<talvo::kiln::a3d::AnimationRender>();
    // A null animation is kept as it is, which lets a test see that a player was made without one.
    render->animation = animation;
    return render;
  }
};

class SkinResourcesTest : public kilntest::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    RegisterManagers();
    talvo::kiln::set_language("en");
    // Both layers are shared outside the fixture. They are saved before the image layer is
    // replaced below, and TearDown() restores them.
    previousImages_ = Kiln::GetImageResourceParts();
    previousFonts_ = Kiln::GetFontResourceParts();
    Kiln::InstallImageResourceParts();  // image entries of the lists load as memory images
    app = std::make_unique<ImageApp>();
    // The manager gets a plain pointer to the application, so the application is created first and
    // has to be destroyed last.
    manager = std::make_unique<talvo::kiln::ResourceManager>(app.get());
  }
  void TearDown() override {
    // Settings that single tests change are put back here and not in the tests, so a test that
    // ends early through a failed ASSERT leaves nothing behind.
    talvo::kiln::set_on_demand_resources(false);
    talvo::kiln::set_frame_data_parts(nullptr);
    talvo::kiln::set_skin_animation_parts(nullptr);
    // Users go before what they use: the skin was given the manager's plain pointer, and the
    // manager the application's.
    skin.reset();
    manager.reset();
    app.reset();
    Kiln::SetImageResourceParts(previousImages_);
    Kiln::SetFontResourceParts(previousFonts_);
    SkinFixture::TearDown();
  }

  void MakeSkin(const std::string& properties = "<root/>") {
    // No test offers an image for missing.png, so loading the Broken group fails on purpose, while
    // Common loads once a.png is offered.
    Write("xml/resources.xml",
          "<ResourceManifest><Resources id=\"Common\">"
          "<Image id=\"IMAGE_A\" path=\"a.png\"/></Resources>"
          "<Resources id=\"Broken\"><Image id=\"IMAGE_B\" path=\"missing.png\"/></Resources>"
          "</ResourceManifest>");
    Write("xml/resources_en.xml",
          "<ResourceManifest><Resources id=\"Lang\">"
          "<Image id=\"IMAGE_EN\" path=\"en.png\"/></Resources></ResourceManifest>");
    Write("xml_en/properties_en.xml", properties);
    // Only the plain list is named. The language's list, resources_en.xml, is found from this name
    // and the language, as the Lang group shows. The path is set before the skin is built.
    talvo::kiln::set_resources_list_path("xml/resources.xml");
    skin = std::make_unique<Skin>(manager.get(), "xml_en/properties_en.xml", "en", "");
  }

  apptest::FakeParts parts;
  std::unique_ptr<ImageApp> app;
  std::unique_ptr<talvo::kiln::ResourceManager> manager;
  std::unique_ptr<Skin> skin;

 private:
  std::shared_ptr<Kiln::ImageResourceParts> previousImages_;
  std::shared_ptr<Kiln::FontResourceParts> previousFonts_;
};

TEST_F(SkinResourcesTest, ResourcesByNameComeFromTheListsOnceTheirGroupIsLoaded) {
  MakeSkin();
  const auto a = MakeImage("a.png");
  app->images["a.png"] = a;
  app->images["en.png"] = MakeImage("en.png");
  // The entry is in the list, but its group is not loaded yet. That gives null and no error, and
  // the look-up does not load the group by itself.
  EXPECT_EQ(skin->find_image("IMAGE_A"), nullptr);
  skin->load_resources("Common");
  EXPECT_EQ(skin->find_image("IMAGE_A"), a);
  // Both look-ups agree on a hit. They differ on a miss, where find_image() returns null and
  // image() throws an error with the name.
  EXPECT_EQ(skin->image("IMAGE_A"), a);
  skin->load_resources("Lang");  // from the language's list
  EXPECT_NE(skin->find_image("IMAGE_EN"), nullptr);
  skin->unload_resources("Common");
  EXPECT_EQ(skin->find_image("IMAGE_A"), nullptr);
  try {
    skin->image("NOTHING");
    // FAIL() returns from the test instead of throwing, so the handler below does not swallow it.
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Image resource not found: NOTHING");
  }
  try {
    skin->font("NO_FONT");
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Font resource not found: NO_FONT");
  }
  EXPECT_EQ(skin->find_font("NO_FONT"), nullptr);
}

TEST_F(SkinResourcesTest, OnDemandResourcesLoadOneByOneAndNeverAsAGroup) {
  MakeSkin();
  app->images["a.png"] = MakeImage("a.png");
  talvo::kiln::set_on_demand_resources(true);
  skin->load_resources("Broken");  // does nothing, so cannot fail
  // The group was never loaded; in this mode the look-up itself fetches the one image it needs.
  EXPECT_NE(skin->find_image("IMAGE_A"), nullptr);
}

TEST_F(SkinResourcesTest, AGroupThatFailsThrowsTheManagersErrorAndLeavesTheLockFree) {
  MakeSkin();
  // The second round is the check on the lock: one left held by the first failure would keep this
  // attempt from reaching the same error.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      skin->load_resources("Broken");
      FAIL() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_FALSE(std::string(error.what()).empty());
      EXPECT_EQ(error.what(), manager->GetErrorText());
    }
  }
  // The manager's text has to reach the log as well as the caller.
  EXPECT_NE(log_text().find(manager->GetErrorText()), std::string::npos);
  // A skin can be built without a resource manager; it is loading a group that fails then.
  Skin without(nullptr, "", "en", "", true);
  EXPECT_THROW(without.load_resources("Common"), std::runtime_error);
}

TEST_F(SkinResourcesTest, CachedImagesTryTheLocalisedNameFirstAndRememberMisses) {
  MakeSkin("<root><pic path=\"gui/%n%.png\"/></root>");
  const auto local = MakeImage("data/en/gui/b.png");
  app->images["data/en/gui/b.png"] = local;
  const auto plain = MakeImage("data/gui/c.png");
  app->images["data/gui/c.png"] = plain;

  // The localised b.png is a hit, so its plain name is not asked for. For c.png the localised name
  // misses and the plain one follows, which makes three questions in all.
  EXPECT_EQ(skin->get_image("data/gui/b.png"), local);
  EXPECT_EQ(skin->get_image("data/gui/c.png"), plain);
  EXPECT_EQ(app->asked,
            (std::vector<std::string>{"data/en/gui/b.png", "data/en/gui/c.png", "data/gui/c.png"}));

  app->asked.clear();
  EXPECT_EQ(skin->get_image("data/gui/none.png"), nullptr);
  EXPECT_EQ(skin->get_image("data/gui/none.png"), nullptr);
  // One miss costs two questions, the localised name and the plain one. The second call adds none.
  EXPECT_EQ(app->asked.size(), 2u);  // asked once, the miss remembered

  app->asked.clear();
  // The flag goes past the cache, so each of the two calls asks for both names: 2 x 2 = 4.
  EXPECT_EQ(skin->get_image("data/gui/other.png", true), nullptr);
  EXPECT_EQ(skin->get_image("data/gui/other.png", true), nullptr);
  EXPECT_EQ(app->asked.size(), 4u);  // nothing stored

  talvo::TextMap map;
  map.set("%n%", "c");
  // With "%n%" replaced, root/pic stands for data/gui/c.png, the same image as above.
  EXPECT_EQ(skin->image_by_path("root/pic", map), plain);
  app->asked.clear();
  // Before this the image came from the cache without a question. Afterwards it costs the
  // localised and the plain name again.
  skin->clear_image_cache();
  skin->get_image("data/gui/c.png");
  EXPECT_EQ(app->asked.size(), 2u);
}

TEST_F(SkinResourcesTest, FontsAreCachedByTheirNormalisedName) {
  MakeSkin();
  Write("data/fonts/main.txt", "Define Size 12;");
  // Capitals and backslashes are evened out before the look-up, so this spelling and the plain one
  // share a cache entry.
  const auto font = skin->get_font("Data\\Fonts\\Main.txt");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(skin->get_font("data/fonts/main.txt"), font);
  EXPECT_EQ(skin->get_font("data/fonts/missing.txt"), nullptr);
  EXPECT_EQ(skin->get_font(""), nullptr);
  EXPECT_NE(skin->get_font("data/fonts/main.txt", true), nullptr);
  skin->clear_font_cache();
  // The test still holds the old font, so its address cannot be reused, and a different pointer
  // does mean a newly loaded font.
  EXPECT_NE(skin->get_font("data/fonts/main.txt"), font);
}

TEST_F(SkinResourcesTest, FrameDataComesFromTheCompanionFileElseFromTheImageGrid) {
  MakeSkin();
  auto frames = std::make_shared<FakeFrameData>();
  talvo::kiln::set_frame_data_parts(frames);
  frames->optimized.insert("data/fire_anim.dat");
  app->images["data/smoke.png"] = MakeImage("data/smoke.png");

  // No image is offered for fire.png: the companion file alone is enough. The smoke picture has no
  // companion, so its image is used, and a name with neither gives null.
  EXPECT_EQ(How(skin->animation_data("data/fire.png")), "optimized data/fire_anim.dat");
  EXPECT_EQ(How(skin->animation_data("data/smoke.png")), "regular of data/smoke.png");
  EXPECT_EQ(skin->animation_data("data/none.png"), nullptr);
  frames->calls.clear();
  // Both cached: under the name, and under the image's path.
  skin->animation_data("data/fire.png");
  // MakeImage() gave this image the very path that the earlier look-up used, which is why the
  // entry is found.
  skin->animation_data_of_image(app->images["data/smoke.png"]);
  EXPECT_TRUE(frames->calls.empty());

  // An image without a file gets new regular data every time.
  const auto loose = std::make_shared<Kiln::MemoryImage>();
  // Both results stay alive until the comparison is done, so two addresses mean two objects.
  EXPECT_NE(skin->animation_data_of_image(loose), skin->animation_data_of_image(loose));

  const auto grid = skin->animation_data_for_frames("data/strip.png", {100, 50}, {4, 2});
  EXPECT_EQ(How(grid), "regular 100x50 in 4x2");
  // The name alone is the key. Other sizes under the same name still return the first data, so one
  // name cannot serve two grids.
  EXPECT_EQ(skin->animation_data_for_frames("data/strip.png", {1, 1}, {1, 1}), grid);
  // An empty name is no key, so nothing is cached and each call makes new data.
  EXPECT_NE(skin->animation_data_for_frames("", {1, 1}, {1, 1}),
            skin->animation_data_for_frames("", {1, 1}, {1, 1}));
  EXPECT_EQ(talvo::kiln::animation_data_path("images/fire.png"), "images/fire_anim.dat");
  // The last dot belongs to the folder a.b and not to an extension, so nothing is cut off and the
  // ending is simply appended.
  EXPECT_EQ(talvo::kiln::animation_data_path("a.b\\fire"), "a.b\\fire_anim.dat");
}

TEST_F(SkinResourcesTest, WithoutTheirLayersFrameDataAndAnimationPlayersFailLoudly) {
  MakeSkin("<root><anim path=\"\"/><named path=\"anim/door.a3d\"/></root>");
  EXPECT_THROW(skin->animation_data("data/fire.png"), SkinPartUnavailable);
  EXPECT_THROW(skin->animation_data_for_frames("x", {1, 1}, {1, 1}), SkinPartUnavailable);
  // The path in the properties is empty, so no animation is asked for; it is the missing player
  // layer that throws.
  EXPECT_THROW(skin->animation_render("root/anim"), SkinPartUnavailable);
  // No group resource manager: an animation cannot be asked for.
  EXPECT_THROW(skin->get_a3d_animation("anim/door.a3d"), std::runtime_error);

  talvo::kiln::set_skin_animation_parts(std::make_shared<FakePlayer>());
  // An empty path gives a player without an animation. With a real name the animation has to come
  // from the group resource manager, so root/named still fails below.
  const auto render = skin->animation_render("root/anim");
  ASSERT_NE(render, nullptr);
  EXPECT_EQ(render->animation, nullptr);
  EXPECT_THROW(skin->animation_render("root/named"), std::runtime_error);
}

TEST(SysFontCache, OneFontPerFaceAndSize) {
  auto& cache = talvo::kiln::SysFontCache::instance();
  const auto first = talvo::kiln::SysFontCache::get("Courier New", 12);
  EXPECT_EQ(talvo::kiln::SysFontCache::get("Courier New", 12), first);
  EXPECT_NE(talvo::kiln::SysFontCache::get("Courier New", 14), first);
  // The outer key is the face, and the entries below it are the sizes, here 12 and 14.
  EXPECT_EQ(cache.fonts().at("Courier New").size(), 2u);
  // The variable first keeps its font alive across this call, so the inequality below cannot be
  // spoilt by a reused address.
  cache.clear();
  EXPECT_TRUE(cache.fonts().empty());
  EXPECT_NE(talvo::kiln::SysFontCache::get("Courier New", 12), first);
  // The cache outlives the test, so it is left empty for the next one.
  cache.clear();
}

}  // namespace

}  // namespace skin_resources_test
