// The tutorial's container step in the first scene: a "container_hint" on
// a container asks for the container dialog, and once the engine's dialog
// control shows it, every page's "image" spot gets the darkened screen with
// a hole around the container and its "baloon" spot points just above it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/ResourceImage.h"
#include "game/engine/screen/KVDialogManager.h"
#include "game/engine/screen/KVDialogs.h"
#include "game/engine/session/TutorialProfileObject.h"
#include "game/gui/dialogs/DialogPage.h"
#include "game/gui/dialogs/DialogPageBaloonSpot.h"
#include "game/gui/dialogs/DialogPageImageSpot.h"
#include "game/logic/GameResources.h"
#include "game/logic/ResourcesWalker.h"
#include "game/logic/User.h"
#include "resources/ResourceManager.h"
#include "studio/a3d/ImagePixels.h"
#include "support/AppTestDoubles.h"
#include "support/game/engine/engine_objects_fixture.h"

namespace tutorial_container_test {

namespace {

using namespace objectstest;
namespace gui = talvo::kiln_game::gui;

// An image resource whose picture is given, not read.
class GivenImage : public Kiln::ResourceImage {
public:
    // The picture goes straight into mImage, so nothing is decoded. It may be null, which leaves a
    // resource without a picture.
    GivenImage(const std::string& path, std::shared_ptr<Kiln::Image> image) : ResourceImage(path, "")
    {
        mImage = std::move(image);
    }
};

// Looks in its map at the time of the call, so pictures can be added after the loader is
// registered, as SetUp does. An unknown path still yields a resource, but one whose picture is
// null.
class GivenImages : public talvo::resources::ResourceLoader {
public:
    std::shared_ptr<talvo::resources::Resource> load(const std::string& path, const std::string&) override
    {
        const auto found = images.find(path);
        return std::make_shared<GivenImage>(path, found == images.end() ? nullptr : found->second);
    }
    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
};

class Listed : public talvo::kiln_game::ResourcesWalker {
public:
    explicit Listed(std::vector<talvo::kiln_game::ResourceDescription> list) : ResourcesWalker("")
    {
        descriptions_ = std::move(list);
    }
};

std::shared_ptr<Kiln::MemoryImage> filled(int width, int height, std::uint32_t pixel)
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    image->Create(width, height);
    for (int i = 0; i < width * height; ++i)
        image->GetBits()[i] = pixel;
    // The pixels were written through the raw pointer, so the image has to be told that they
    // changed.
    image->MarkBitsChanged();
    return image;
}

// The fixture's services with the scene's own dialog manager.
class DialogServices : public LockingServices {
public:
    // Takes the fixture's set whole and replaces one member: the scene gets a real KVDialogManager
    // bound to it, and the other services stay as LockingServices made them.
    kv::SceneServices make_services(kv::KelvaneScene& scene) override
    {
        kv::SceneServices made = LockingServices::make_services(scene);
        made.dialog_manager = std::make_unique<kv::KVDialogManager>(scene);
        return made;
    }
};

class TutorialContainer : public EngineObjectsFixture {
protected:
    void SetUp() override
    {
        EngineObjectsFixture::SetUp();
        gui::register_dialog_page_menu_spot_kinds();
        // The scene "hall" again, with the engine's dialogs.
        kv::SceneServicesFactory* before = kv::set_scene_services_factory(&dialog_services);
        // The old "hall" leaves the game before a new one of the same name is added, so the two
        // are never in it together.
        game->remove_game_object(hall.get());
        hall = std::make_shared<kv::KelvaneScene>("hall");
        game->add_game_object(hall);
        // The earlier factory returns as soon as the new scene is built and added, so
        // dialog_services serves no scene made later.
        kv::set_scene_services_factory(before);
        parts = std::make_unique<apptest::FakeParts>();
        app = std::make_unique<apptest::TestApp>();
        auto manager = std::make_shared<talvo::resources::ResourceManager>();
        images = std::make_shared<GivenImages>();
        manager->register_loader(Kiln::ResourceImage::TypeName(), images);
        app->mResourceRegistry = manager;
        // The 40 by 60 size is what the finished picture must have, and the 4 by 4 size of the
        // second picture is the size of its hole.
        images->images["gui/tutorial/black"] = filled(40, 60, 0xC8000000u);
        images->images["gui/tutorial/container_hint_dodger"] = filled(4, 4, 0xFF000000u);
        resources = std::make_shared<talvo::kiln_game::GameResources>("data", "data_en", "fonts", "gui", "sounds");
        std::vector<talvo::kiln_game::ResourceDescription> list;
        // The path is the name with "gui/" in front. It must equal a key of images->images, or the
        // loader gives a null picture.
        for (const char* name : {"tutorial/black", "tutorial/container_hint_dodger"})
            list.push_back({talvo::kiln_game::ResourceDescription::image, name, std::string("gui/") + name, false});
        resources->gui_loader().fill(Listed(list));
        session.set_game_resources(resources);

        ASSERT_TRUE(game->init("root/kv_engine/scenario"));
        game->current_scene_ = hall;
        tutorial->item_hints_left = 0;
        // Being in the player's profile is what lets update_profile_objects() in the test reach
        // the tutorial.
        player->add_profile_object(tutorial);
        session.set_user(player);
    }
    void TearDown() override
    {
        session.set_user(nullptr);
        session.set_game_resources(nullptr);
        resources.reset();
        // Pictures go before the application that made them.
        EngineObjectsFixture::TearDown();
        pictures->images.clear();
        added.clear();
        images->images.clear();
        images.reset();
        // The manager holds the loader too, so it is dropped by hand while the application still
        // exists.
        app->mResourceRegistry.reset();
        app.reset();
        parts.reset();
    }
    // The cast is to a reference, so a hall with another kind of dialog manager throws
    // std::bad_cast here.
    kv::KVDialogManager& Dialogs() { return dynamic_cast<kv::KVDialogManager&>(hall->dialog_manager()); }
    // A dialog of two pages, each with an "image" and a "baloon" spot.
    std::string Content(const std::string& name)
    {
        const std::string base = "root/scenes/hall/dialogs/" + name;
        set_value(base, "pages_count", "2");
        for (const char* page : {"/page_1", "/page_2"}) {
            set_value(base + page, "spots", "image; baloon");
            set_value(base + page + "/baloon", "dimensions", "2; 2");
        }
        // The shown control reports this same path, which is how the test tells which dialog is
        // up.
        return base;
    }
    // Throws when nothing is shown or the control is of another type. The test calls it afresh
    // after the dialog changes and does not keep the reference.
    const kv::KVDialogControl& Shown()
    {
        auto* control = dynamic_cast<kv::KVDialogControl*>(Dialogs().current_control().get());
        if (!control)
            throw std::runtime_error("no dialog shown");
        return *control;
    }
    template <class Spot>
    static Spot* spot(const gui::DialogPage& page, const std::string& name)
    {
        // An absent name and a spot of another type both give null.
        const auto found = page.spots().find(name);
        return found == page.spots().end() ? nullptr : dynamic_cast<Spot*>(found->second.get());
    }

    DialogServices dialog_services;
    std::unique_ptr<apptest::FakeParts> parts;
    std::unique_ptr<apptest::TestApp> app;
    std::shared_ptr<GivenImages> images;
    std::shared_ptr<talvo::kiln_game::GameResources> resources;
    std::shared_ptr<logic::User> player = std::make_shared<logic::User>(L"Ann", "ann");
    std::shared_ptr<kv::TutorialProfileObject> tutorial = std::make_shared<kv::TutorialProfileObject>();
};

TEST_F(TutorialContainer, TheContainerDialogsPagesGetTheDarkenedScreenAndTheBalloonsPoint)
{
    Content("welcome");
    const std::string base = Content("tutorial_container_hint");
    pictures->images["box"] = solid(10, 10);
    auto box = add(std::make_shared<kv::RenderableSceneObject>("box", 1));
    // Position (10, 40) and size 10 by 10 put the centre at (15, 45). The hint offset (2, -3)
    // moves that to (17, 42), the pair expected below.
    box->set_position({10.0f, 40.0f});
    box->set_dimensions({10, 10});
    box->set_hint_offset({2, -3});

    // Another dialog comes first: it is left alone and the point waits.
    sent.clear();
    kv::show_scene_dialog(*hall, "welcome", 0.0f);
    session.dispatcher().dispatch(logic::ObjectPointerAction(actions::container_hint, box.get()));
    EXPECT_EQ(sent, (std::vector<std::string>{"show_dialog:welcome", "show_dialog:tutorial_container_hint"}));
    ASSERT_EQ(tutorial->container_point(), std::make_optional(std::make_pair(17, 42)))
        << "the centre of the box moved by its hint offset";
    // The manager's update brings up the first dialog, and then the tutorial's update looks at
    // what is shown. "welcome" is not the container hint, so the images must stay empty and the
    // point must not be used up.
    Dialogs().update(0.1f);
    player->update_profile_objects(0.1f);
    ASSERT_EQ(Shown().path(), "root/scenes/hall/dialogs/welcome");
    for (const auto& page : Shown().pages())
        EXPECT_EQ(spot<gui::DialogPageImageSpot>(*page, "image")->image(), nullptr);
    EXPECT_TRUE(tutorial->container_point());

    // "welcome" has two pages: the first call goes to page 2 and the second ends the dialog. The
    // update that follows brings up the waiting one.
    Dialogs().current_dialog_next_page();
    Dialogs().current_dialog_next_page();
    Dialogs().update(0.1f);
    ASSERT_EQ(Shown().path(), base);
    // This single update must fill the spots of both pages, not just those of the page on view,
    // and clear the point.
    player->update_profile_objects(0.1f);
    EXPECT_FALSE(tutorial->container_point()) << "the point is used once";
    ASSERT_EQ(Shown().pages().size(), 2u);
    std::shared_ptr<Kiln::Image> first;
    for (const auto& page : Shown().pages()) {
        SCOPED_TRACE(page->path());
        const std::shared_ptr<Kiln::Image> image = spot<gui::DialogPageImageSpot>(*page, "image")->image();
        ASSERT_NE(image, nullptr);
        if (!first)
            first = image;
        EXPECT_EQ(image, first) << "one picture for every page";
        const talvo::kiln::SpotRect& anchor = spot<gui::DialogPageBaloonSpot>(*page, "baloon")->anchor().rect();
        // The balloon is judged by the centre of its rectangle: x is the point's own 17 and y is
        // 42 - 30 = 12.
        EXPECT_EQ((anchor.left + anchor.right) / 2, 17);
        EXPECT_EQ((anchor.top + anchor.bottom) / 2, 42 - 30) << "just above the container";
    }
    // The black picture with a 4 x 4 hole centred on the point.
    ASSERT_EQ(first->GetWidth(), 40);
    ASSERT_EQ(first->GetHeight(), 60);
    const talvo::kiln::PixelReader pixels(first.get());
    int holes = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 40; ++x) {
            // Half of the 4 by 4 hint picture is 2, so the hole runs from 17 - 2 = 15 up to but
            // not including 19, and from 42 - 2 = 40 up to but not including 44.
            const bool in_hole = x >= 15 && x < 19 && y >= 40 && y < 44;
            EXPECT_EQ(pixels.at(x, y), in_hole ? 0x00000000u : 0xC8000000u) << x << "," << y;
            holes += in_hole;
        }
    // in_hole is the test's own condition, so the total of 4 * 4 shows that the whole hole lies
    // inside the 40 by 60 picture and was compared.
    EXPECT_EQ(holes, 16);
}

} // namespace

} // namespace tutorial_container_test
