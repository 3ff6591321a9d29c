// 3-D animations as resources: loading through the installed animation
// layer (a double here), reloading in place when the file changes, and the
// failure without an animation layer or a group resource manager.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "resources/GroupResourceManager.h"
#include "studio/kiln/PakFiles.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/ResourceManager.h"
#include "support/AppTestDoubles.h"
#include "support/studio/kiln/kiln_fixture.h"

namespace resource_a3d_test {

namespace {

using talvo::kiln::A3dResourceParts;
using talvo::kiln::A3dUnavailable;
using talvo::kiln::ResourceA3d;
using talvo::kiln::ResourceA3dLoader;
using talvo::resources::GroupResourceManager;

namespace a3d = talvo::kiln::a3d;

// What the double keeps of an animation. The library only passes
// animations back to the layer, so the double's record stands behind the
// animation pointer.
struct FakeAnimation {
  std::string content;
  // Goes up once per successful load, so a test can tell a real reload from a check that changed
  // nothing.
  int reads = 0;
};

// Undoes the cast made in create_animation(), so it may be used only on animations that
// FakeA3dLayer created.
FakeAnimation& record_of(a3d::Animation& animation) {
  return *reinterpret_cast<FakeAnimation*>(&animation);
}

// Reads the file's text into the animation; the size is 272 + its length.
class FakeA3dLayer : public A3dResourceParts {
 public:
  std::shared_ptr<a3d::Animation> create_animation() override {
    auto record = std::make_shared<FakeAnimation>();
    // The aliasing constructor shares ownership of the record while pointing at it under the
    // library's type. When the last holder lets go, the record is destroyed as a FakeAnimation,
    // and nothing here reads it as an a3d::Animation.
    return std::shared_ptr<a3d::Animation>(record, reinterpret_cast<a3d::Animation*>(record.get()));
  }
  bool load_animation(a3d::Animation& animation, const std::string& path, int mode) override {
    // Noted before the read, so the mode of a failed load is kept too.
    modes.push_back(mode);
    std::string bytes;
    // Leaving here keeps the content and the read count of an earlier load untouched.
    if (!talvo::kiln::read_pak_or_disk_file(path, bytes)) return false;
    record_of(animation).content = bytes;
    ++record_of(animation).reads;
    return true;
  }
  std::uint32_t memory_size(const a3d::Animation& animation) override {
    return 272 + static_cast<std::uint32_t>(
                     reinterpret_cast<const FakeAnimation*>(&animation)->content.size());
  }

  std::vector<int> modes;
};

class ResourceA3dTest : public kilntest::KilnFixture {
 protected:
  void SetUp() override {
    KilnFixture::SetUp();
    // The installed layer is shared state outside the fixture, so the one displaced here is kept
    // and TearDown() puts it back.
    previous_ = talvo::kiln::set_a3d_resource_parts(layer);
    grm.set_loader_count(0);
    grm.register_loader(ResourceA3d::type_name(), std::make_shared<ResourceA3dLoader>());
    grm.start("", "", 1);
  }
  void TearDown() override {
    // The manager stops while the double is still installed; only then does the earlier layer
    // return.
    grm.stop();
    talvo::kiln::set_a3d_resource_parts(previous_);
    KilnFixture::TearDown();
  }

  std::shared_ptr<ResourceA3d> Load(const std::string& name) {
    // The cast gives null when the manager returns null or a resource of another class, so a test
    // should check the result before using it.
    return std::dynamic_pointer_cast<ResourceA3d>(grm.load(ResourceA3d::type_name(), name, ""));
  }

  std::shared_ptr<FakeA3dLayer> layer = std::make_shared<FakeA3dLayer>();
  GroupResourceManager grm;

 private:
  std::shared_ptr<A3dResourceParts> previous_;
};

TEST_F(ResourceA3dTest, LoadsTheAnimationAndMeasuresIt) {
  // Five characters, so the size expected below is 272 + 5 = 277.
  Write("anim/door.a3d", "12345");
  const auto resource = Load("anim/door.a3d");
  ASSERT_NE(resource, nullptr);
  EXPECT_FALSE(resource->is_empty());
  EXPECT_EQ(resource->size(), 277u);
  EXPECT_EQ(layer->modes, std::vector<int>{2});
  EXPECT_EQ(resource->watcher().path(), "anim/door.a3d");
  EXPECT_FALSE(resource->is_used());
  // A resource counts as used while someone besides itself holds the animation: the answer turns
  // from false to true with this one extra reference.
  const auto held = resource->animation();
  EXPECT_TRUE(resource->is_used());
}

TEST_F(ResourceA3dTest, TouchingTheFileReloadsTheSameAnimationInPlace) {
  Write("anim/door.a3d", "first");
  const auto resource = Load("anim/door.a3d");
  // Kept from before the reload on purpose: a holder has to see the new content through the
  // pointer it already has, so the reload must refill this animation and not make another.
  const std::shared_ptr<a3d::Animation> animation = resource->animation();

  Write("anim/door.a3d", "second version");
  const auto path = std::filesystem::path(folder.path()) / "anim/door.a3d";
  // Both writes can fall within one tick of the file system's clock, so the time is pushed five
  // seconds on to make the change visible to the check.
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  grm.check_and_reload();

  EXPECT_EQ(resource->animation(), animation);
  EXPECT_EQ(record_of(*animation).content, "second version");
  // One read comes from Load() and one from the reload.
  EXPECT_EQ(record_of(*animation).reads, 2);
  EXPECT_EQ(resource->size(), 272u + 14u);

  grm.check_and_reload();  // unchanged: no further read
  EXPECT_EQ(record_of(*animation).reads, 2);
}

TEST_F(ResourceA3dTest, AMissingFileGivesAnEmptyUnwatchedResourceThatIsDroppedLater) {
  const auto resource = Load("anim/none.a3d");
  ASSERT_NE(resource, nullptr);
  EXPECT_TRUE(resource->is_empty());
  EXPECT_EQ(resource->size(), 0u);
  EXPECT_TRUE(resource->watcher().path().empty());

  // Even with the file in place the old resource has no path to watch. The check removes it from
  // the manager, while the test's own pointer keeps the empty object alive.
  Write("anim/none.a3d", "now here");
  grm.check_and_reload();  // dropped, not reloaded
  EXPECT_TRUE(resource->is_empty());
  EXPECT_FALSE(grm.is_loaded(
      talvo::resources::ResourceDesc::make_key("a3d::animation", "anim/none.a3d", "")));
  EXPECT_FALSE(Load("anim/none.a3d")->is_empty());  // loaded anew on the next request
}

TEST_F(ResourceA3dTest, WithoutTheAnimationLayerLoadingFailsLoudly) {
  // TearDown() installs the earlier layer again, so the removal does not reach later tests.
  talvo::kiln::set_a3d_resource_parts(nullptr);
  Write("anim/door.a3d", "x");
  EXPECT_THROW(Load("anim/door.a3d"), A3dUnavailable);
  EXPECT_THROW(ResourceA3dLoader().load("anim/door.a3d", ""), std::runtime_error);
}

TEST_F(ResourceA3dTest, LoadA3dAnimationGoesThroughTheApplicationsGroupManager) {
  // The fixture's own grm is no help here: the look-up asks the application for its manager.
  EXPECT_THROW(talvo::kiln::load_a3d_animation("anim/door.a3d"),
               std::runtime_error);  // no application

  Write("anim/door.a3d", "abc");
  apptest::FakeParts parts;
  apptest::TestApp app;
  // This manager is never started, yet the loads below complete within the call.
  auto manager = std::make_shared<GroupResourceManager>();
  manager->set_loader_count(0);
  manager->register_loader(ResourceA3d::type_name(), std::make_shared<ResourceA3dLoader>());
  app.mResourceRegistry = manager;
  EXPECT_EQ(talvo::kiln::group_resource_manager(), manager.get());

  const auto animation = talvo::kiln::load_a3d_animation("anim/door.a3d");
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(record_of(*animation).content, "abc");
  EXPECT_EQ(talvo::kiln::load_a3d_animation("anim/door.a3d"), animation);  // cached
  // A missing file gives null here, whereas the manager's load gives an empty resource, so callers
  // of this function have to check for null.
  EXPECT_EQ(talvo::kiln::load_a3d_animation("anim/none.a3d"), nullptr);
}

}  // namespace

}  // namespace resource_a3d_test
