// The loading animation that the loading-progress renderables share: loaded
// for the first one alive, released with the last, loaded again after.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/logic/LoadingAnimation.h"
#include "resources/GroupResourceManager.h"
#include "studio/a3d/Animation.h"
#include "studio/kiln/ResourceA3d.h"
#include "support/AppTestDoubles.h"

namespace loading_animation_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace a3d = talvo::kiln::a3d;

// Stands for the loading-progress renderable: it uses the shared animation
// from its construction to its destruction.
class LoadingProgressRenderable {
public:
    explicit LoadingProgressRenderable(kv::SharedLoadingAnimation& shared) : use_(shared) {}
    // Asks the shared object on each call instead of keeping a pointer, so a renderable also sees
    // an animation that was loaded after its construction.
    std::shared_ptr<a3d::Animation> animation() const { return use_.animation(); }

private:
    // Its constructor counts a user and loads if needed; its destructor takes the user off again.
    kv::LoadingAnimationUse use_;
};

// Counts its loads; the file is readable while readable is set.
struct CountingLoader {
    // One entry for each attempt, failed ones included, so its size counts the loads.
    std::vector<std::string> paths;
    bool readable = true;
    // Weak, so that the loader doesn't keep the animation alive and a test can see when it is
    // released.
    std::weak_ptr<a3d::Animation> last;

    kv::SharedLoadingAnimation::Loader loader()
    {
        // The function refers to this struct, so the tests declare the loader before the shared
        // animation that calls it.
        return [this](const std::string& path) -> std::shared_ptr<a3d::Animation> {
            paths.push_back(path);
            if (!readable)
                return nullptr;
            auto animation = std::make_shared<a3d::Animation>();
            last = animation;
            return animation;
        };
    }
};

TEST(LoadingAnimation, TheFirstRenderableLoadsItAndTheLastReleasesIt)
{
    CountingLoader files;
    kv::SharedLoadingAnimation shared(files.loader());
    // Making the shared object loads nothing; that waits for the first user.
    EXPECT_EQ(shared.animation(), nullptr);

    // Held in an optional so that the test can end this renderable in the middle with reset().
    std::optional<LoadingProgressRenderable> first(std::in_place, shared);
    EXPECT_EQ(files.paths, std::vector<std::string>{"data/loading/loading.a3d"});
    // A copy, because the next load overwrites files.last.
    const std::weak_ptr<a3d::Animation> loaded = files.last;
    ASSERT_FALSE(loaded.expired());
    {
        // The inner scope ends the second renderable while the first is still alive.
        LoadingProgressRenderable second(shared);
        EXPECT_EQ(shared.users(), 2);
        EXPECT_EQ(second.animation(), first->animation()); // one animation for both
        EXPECT_EQ(files.paths.size(), 1u);
    }
    EXPECT_EQ(shared.users(), 1);
    EXPECT_FALSE(loaded.expired()); // the first one still draws it

    first.reset();
    EXPECT_EQ(shared.users(), 0);
    EXPECT_EQ(shared.animation(), nullptr);
    EXPECT_TRUE(loaded.expired());

    // The count had dropped to zero, so this is a first user again and causes a second load.
    LoadingProgressRenderable again(shared);
    EXPECT_EQ(files.paths.size(), 2u);
    EXPECT_NE(again.animation(), nullptr);
    EXPECT_NE(files.last.lock(), nullptr);
}

TEST(LoadingAnimation, AnUnreadableFileIsTriedAgainByTheNextRenderable)
{
    CountingLoader files;
    files.readable = false;
    kv::SharedLoadingAnimation shared(files.loader());
    LoadingProgressRenderable first(shared);
    EXPECT_EQ(first.animation(), nullptr); // it draws its bar instead
    // A load that gives null still counts its user, unlike one that throws.
    EXPECT_EQ(shared.users(), 1);

    files.readable = true;
    LoadingProgressRenderable second(shared);
    // The second renderable found no animation and tried again, so there are two attempts.
    EXPECT_EQ(files.paths.size(), 2u);
    // The earlier renderable gets the animation as well, since both read the same shared object.
    EXPECT_NE(first.animation(), nullptr);
    LoadingProgressRenderable third(shared);
    // The animation is there now, so a third user adds no attempt.
    EXPECT_EQ(files.paths.size(), 2u);
}

// A renderable whose construction failed is never destroyed, so it must not
// stay counted.
TEST(LoadingAnimation, AFailedLoadCountsNoRenderable)
{
    int calls = 0;
    kv::SharedLoadingAnimation shared([&](const std::string&) -> std::shared_ptr<a3d::Animation> {
        // Only the first call throws, so the same shared object can be used again afterwards.
        if (++calls == 1)
            throw std::runtime_error("no group resource manager");
        return std::make_shared<a3d::Animation>();
    });
    EXPECT_THROW(LoadingProgressRenderable{shared}, std::runtime_error);
    EXPECT_EQ(shared.users(), 0);
    {
        // If the failed attempt had stayed counted, the count would be 2 here and would never
        // return to 0, so the animation would never be released.
        LoadingProgressRenderable renderable(shared);
        EXPECT_EQ(shared.users(), 1);
    }
    EXPECT_EQ(shared.users(), 0);
    EXPECT_EQ(shared.animation(), nullptr);
}

// Animations that the test's layer makes for the paths it knows.
class KnownAnimations : public talvo::kiln::A3dResourceParts {
public:
    std::shared_ptr<a3d::Animation> create_animation() override { return std::make_shared<a3d::Animation>(); }
    bool load_animation(a3d::Animation&, const std::string& path, int) override
    {
        // Noted before the path is compared, so a request for a wrong path shows up too.
        loads.push_back(path);
        return path == "data/loading/loading.a3d";
    }
    std::uint32_t memory_size(const a3d::Animation&) override { return 1; }

    std::vector<std::string> loads;
};

using ProgramLoadingAnimation = apptest::AppFixture;

TEST_F(ProgramLoadingAnimation, ReadsThroughTheGroupResourceManager)
{
    // This object lives as long as the process, so the test checks that no user is left over and
    // must itself leave none behind.
    kv::SharedLoadingAnimation& shared = kv::SharedLoadingAnimation::instance();
    ASSERT_EQ(shared.users(), 0);
    // Without an application there is nothing to read through.
    EXPECT_THROW(kv::LoadingAnimationUse{}, std::runtime_error);
    EXPECT_EQ(shared.users(), 0);

    const auto layer = std::make_shared<KnownAnimations>();
    // The former layer is kept, because this setting is global and goes back at the end.
    const auto previous = talvo::kiln::set_a3d_resource_parts(layer);
    {
        apptest::TestApp app;
        auto manager = std::make_shared<talvo::resources::GroupResourceManager>();
        manager->set_loader_count(0);
        manager->register_loader(talvo::kiln::ResourceA3d::type_name(), std::make_shared<talvo::kiln::ResourceA3dLoader>());
        // A use made without arguments reaches the manager through the application, so the manager
        // has to be in place, with its loader registered, before one is made.
        app.mResourceRegistry = manager;
        {
            // The inner scope ends the use, and with it the animation, before the application and
            // its manager go away.
            kv::LoadingAnimationUse renderable;
            EXPECT_NE(renderable.animation(), nullptr);
            EXPECT_EQ(layer->loads, std::vector<std::string>{"data/loading/loading.a3d"});
        }
        EXPECT_EQ(shared.users(), 0);
        EXPECT_EQ(shared.animation(), nullptr);
    }
    talvo::kiln::set_a3d_resource_parts(previous);
}

} // namespace

} // namespace loading_animation_test
