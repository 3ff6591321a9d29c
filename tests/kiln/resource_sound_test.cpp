// Sounds as resources: what a sound resource reports to the group resource
// manager, the counted sound it shares, and the look-up by name with its
// placeholder for missing sounds.

#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "kiln_fixture.h"
#include "resources/GroupResourceManager.h"
#include "support/AppTestDoubles.h"
#include "support/SoundDoubles.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/ResourceSound.h"
#include "studio/kiln/Sounds.h"

namespace {

namespace kiln = talvo::kiln;
using kiln::ResourceSound;
using talvo::resources::GroupResourceManager;

// Checks sound resources on their own and through ResourceSound::find, which asks the group
// resource manager registered with the app. A sound manager double stands behind them and records
// loads and releases, so the tests can tell a cached answer from a new attempt. The fixture
// registers the sound loader and starts the group manager before handing it to the app, because
// find needs both. Sounds are held by shared pointers, and the id goes back to the sound manager
// when the last holder lets go.
class ResourceSoundTest : public kilntest::KilnFixture {
protected:
    void SetUp() override
    {
        KilnFixture::SetUp();
        kiln::sound_testing::reset();
        app = std::make_unique<apptest::TestApp>();
        auto manager = std::make_unique<sounddouble::SoundManager>();
        // Taken before the move, as the unique pointer is empty afterwards. The app owns the
        // double, so this pointer is good only until app is reset.
        sound = manager.get();
        app->mSoundManager = std::move(manager);
        grm = std::make_shared<GroupResourceManager>();
        grm->set_loader_count(0);
        kiln::register_sound_loader(*grm);
        grm->start("", "", 1);
        app->mResourceRegistry = grm;
    }
    void TearDown() override
    {
        // Stopped while both the app and the fixture still hold it; the manager itself goes with
        // the last of the two references.
        grm->stop();
        app.reset();
        grm.reset();
        kiln::sound_testing::reset();
        KilnFixture::TearDown();
    }

    apptest::FakeParts parts;
    std::unique_ptr<apptest::TestApp> app;
    sounddouble::SoundManager* sound = nullptr;
    std::shared_ptr<GroupResourceManager> grm;
};

TEST_F(ResourceSoundTest, AFailedSoundIsAnEmptyResourceOfNoSize)
{
    ResourceSound resource("data/none", "");
    EXPECT_EQ(ResourceSound::type_name(), "talvo::kiln::sound");
    // A failed sound is still an object, with the id -1, so the id has to be tested and not the
    // pointer.
    ASSERT_NE(resource.sound(), nullptr);
    EXPECT_EQ(resource.sound()->id(), -1);
    EXPECT_TRUE(resource.is_empty());
    EXPECT_EQ(resource.size(), 0u);
    // Counted after the constructor has already tried and failed; an unchanged count shows that
    // load_sound answers without asking the sound manager again.
    const std::size_t tried = sound->loads.size();
    EXPECT_EQ(kiln::load_sound("data/none", false), -1); // remembered as failed
    EXPECT_EQ(sound->loads.size(), tried);
}

TEST_F(ResourceSoundTest, ALoadedSoundReportsItsBytesAndWhetherItIsShared)
{
    // One byte is enough here: the 88200 bytes expected below (2 × 22050 × 2) do not come from
    // this file's content.
    Write("data/bell.wav", "x");
    auto resource = std::make_unique<ResourceSound>("data/bell", "");
    const std::int32_t id = resource->sound()->id();
    ASSERT_NE(id, -1);
    EXPECT_FALSE(resource->is_empty());
    EXPECT_EQ(resource->size(), 88200u); // 2 s of 16-bit mono at 22050 Hz
    EXPECT_FALSE(resource->is_used());

    // The resource counts as used once someone besides itself holds the sound; the temporary
    // pointer used to read the id is already gone.
    std::shared_ptr<kiln::Sound> held = resource->sound();
    EXPECT_TRUE(resource->is_used());
    resource.reset();
    EXPECT_TRUE(sound->releases.empty()); // the holder keeps the id
    held.reset();
    EXPECT_EQ(sound->releases, std::vector<std::int32_t>{id});
}

TEST_F(ResourceSoundTest, FindGoesThroughTheGroupManagerAndShares)
{
    Write("data/bell.wav", "x");
    const std::shared_ptr<kiln::Sound> first = ResourceSound::find("data/bell", false);
    EXPECT_NE(first->id(), -1);
    EXPECT_EQ(ResourceSound::find("data/bell", false), first); // cached
    // The cached resource and the caller share one Sound object, so the id is counted once however
    // many pointers exist.
    EXPECT_EQ(kiln::sound_testing::reference_count(first->id()), 1);
}

TEST_F(ResourceSoundTest, AMissingSoundGetsItsPlaceholderForTheNextLoad)
{
    // The placeholder is written during this call, but the call itself still returns the failed
    // sound.
    const std::shared_ptr<kiln::Sound> missing = ResourceSound::find("data/sounds/gone", true);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->id(), -1);
    EXPECT_EQ(Read("data/sounds/gone.wav"), kiln::placeholder_wav_bytes());

    EXPECT_EQ(ResourceSound::find("data/sounds/gone", false)->id(), -1); // still the cached empty one
    grm->check_and_reload();                                             // drops empty resources
    // With the empty resource dropped, the name is loaded afresh and the placeholder on disk is
    // found.
    EXPECT_NE(ResourceSound::find("data/sounds/gone", false)->id(), -1);
}

TEST_F(ResourceSoundTest, WithoutAPlaceholderRequestNoFileIsWritten)
{
    EXPECT_EQ(ResourceSound::find("data/sounds/gone", false)->id(), -1);
    EXPECT_EQ(Read("data/sounds/gone.wav"), "");
}

TEST_F(ResourceSoundTest, FindFailsLoudlyWithoutAManagerOrLoader)
{
    app->mResourceRegistry.reset();
    EXPECT_THROW(ResourceSound::find("data/bell", false), std::runtime_error);

    // Started like the fixture's manager but without the sound loader, which gives a LoadError
    // instead of the plain runtime_error for no manager at all.
    auto bare = std::make_shared<GroupResourceManager>();
    bare->set_loader_count(0);
    bare->start("", "", 1);
    app->mResourceRegistry = bare;
    EXPECT_THROW(ResourceSound::find("data/bell", false), talvo::resources::LoadError);
    // TearDown stops only grm, so this manager has to be stopped here.
    bare->stop();
}

} // namespace
