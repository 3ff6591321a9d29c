// Resources loaders and the game resources: records shared by the names of
// one file, lookups in lower case, objects fetched when asked for, music
// counted across loaders, and the folders walked once.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/graphics/Image.h"
#include "framework/graphics/ResourceImage.h"
#include "game/logic/GameResources.h"
#include "game/logic/ResourcesLoader.h"
#include "game/logic/ResourcesWalker.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/ResourceSound.h"
#include "studio/kiln/Sounds.h"
#include "support/AppTestDoubles.h"
#include "support/SoundDoubles.h"
#include "support/game/logic/resources_fixture.h"

namespace game_resources_test {

namespace {

using talvo::kiln_game::GameResources;
using talvo::kiln_game::ResourceDescription;
using talvo::kiln_game::ResourcesLoader;
using talvo::kiln_game::ResourcesWalker;

// A walker that hands over a given list.
class ListWalker : public ResourcesWalker {
public:
    // Puts the list straight into descriptions_, so a test picks names, types, paths and their
    // order without files on disk. A base class's member cannot stand in the initialiser list,
    // hence the assignment in the body.
    explicit ListWalker(std::vector<ResourceDescription> list) : ResourcesWalker("") { descriptions_ = std::move(list); }
};

// Images and fonts come from the test (a new image per fetch), as the scene
// layer's loader replaces the image fetch; sounds and music go the usual way.
class TestLoader : public ResourcesLoader {
public:
    void load_image(ResourceData& record) override
    {
        fetched.push_back("image " + record.path);
        record.image = std::make_shared<Kiln::Image>();
    }
    // Fonts and animations are only noted and the record gets no object, so tests can check which
    // fetch was chosen but not what it returned.
    void load_font(ResourceData& record) override { fetched.push_back("font " + record.path); }
    void load_animation(ResourceData& record) override { fetched.push_back("animation " + record.path); }
    // One entry per fetch, in call order: the kind, a space and the record's path. An empty list
    // shows that a lookup stopped before fetching.
    std::vector<std::string> fetched;
};

// Gives the loaders an application whose sound manager and music are test doubles, and a real
// resource manager with the sound loader registered.
class ResourcesLoaderTest : public resourcestest::ResourcesFixture {
protected:
    void SetUp() override
    {
        ResourcesFixture::SetUp();
        // The sound state outlives a single test, so it is reset here and again at the end of
        // TearDown.
        talvo::kiln::sound_testing::reset();
        app = std::make_unique<apptest::TestApp>();
        auto manager = std::make_unique<sounddouble::SoundManager>();
        // Taken before the move, after which the local pointer is empty and the application is the
        // owner.
        sound = manager.get();
        app->mSoundManager = std::move(manager);
        auto songs = std::make_unique<sounddouble::Music>();
        music = songs.get();
        app->mMusicInterface = std::move(songs);
        grm = std::make_shared<talvo::resources::GroupResourceManager>();
        grm->set_loader_count(0);
        talvo::kiln::register_sound_loader(*grm);
        grm->start("", "", 1);
        // The manager is shared: a test can drop the application's pointer to see a fetch without
        // a manager, while grm keeps the object alive for TearDown.
        app->mResourceRegistry = grm;
    }
    void TearDown() override
    {
        // Stopped while the application and its doubles still exist.
        grm->stop();
        // Destroys the doubles with the application, so sound and music point to nothing valid
        // from here on.
        app.reset();
        grm.reset();
        talvo::kiln::sound_testing::reset();
        ResourcesFixture::TearDown();
    }

    // Declared before app, so it is built before the application and destroyed after it.
    apptest::FakeParts parts;
    std::unique_ptr<apptest::TestApp> app;
    sounddouble::SoundManager* sound = nullptr;
    // Not owned. Tests set existing to say which files can be loaded and read unloads to see which
    // ids were given back.
    sounddouble::Music* music = nullptr;
    std::shared_ptr<talvo::resources::GroupResourceManager> grm;
};

TEST_F(ResourcesLoaderTest, NamesOfOneFileShareOneRecord)
{
    TestLoader loader;
    EXPECT_FALSE(loader.filled());
    // Four descriptions make three records, because records go by path and "door" and "menu/alias"
    // share "data/gui/door". When "door" then moves to "data/gui/other", the first record lives on
    // through its alias.
    loader.fill(ListWalker({{1, "door", "data/gui/door", false},
                            {1, "menu/alias", "data/gui/door", true},
                            {4, "click", "data/sounds/click", false},
                            {1, "door", "data/gui/other", false}}));
    EXPECT_TRUE(loader.filled());
    ASSERT_EQ(loader.record_count(), 3);
    // The later "door" replaced the earlier one; the alias kept the record of
    // the path's first description (not delayed).
    ResourceDescription d;
    // The name is looked up in lower case and also reported that way.
    ASSERT_TRUE(loader.find_description("MENU/Alias", d));
    EXPECT_EQ(d, (ResourceDescription{1, "menu/alias", "data/gui/door", false}));
    ASSERT_TRUE(loader.find_description("door", d));
    EXPECT_EQ(d.path, "data/gui/other");
    EXPECT_FALSE(loader.find_description("none", d));

    // Unloading marks the record as delayed, which is why the alias is listed with true below
    // although it was filled as false.
    loader.unload("menu/alias");
    // Starts with one default entry: the list must be replaced, not added to, or four entries
    // would come back.
    std::vector<ResourceDescription> listed = {{}};
    loader.list_resources(listed);
    // The order is that of the names, not of the fill.
    const std::vector<ResourceDescription> expected = {{4, "click", "data/sounds/click", false},
                                                       {1, "door", "data/gui/other", false},
                                                       {1, "menu/alias", "data/gui/door", true}};
    EXPECT_EQ(listed, expected);
}

TEST_F(ResourcesLoaderTest, AFileOfNoKindNeverHidesAResourceOfItsName)
{
    // A star's description and its picture, in either order.
    TestLoader loader;
    // Type 0 gives way to the image whichever comes first: for "stars/a" the later description
    // does not replace the picture, and for "stars/b" the later picture replaces the description.
    loader.fill(ListWalker({{1, "stars/a", "data/stars/a", false},
                            {0, "stars/a", "data/stars/a.xml", false},
                            {0, "stars/b", "data/stars/b.xml", false},
                            {1, "stars/b", "data/stars/b", false},
                            {0, "stars/c", "data/stars/c.xml", false}}));
    ResourceDescription d;
    ASSERT_TRUE(loader.find_description("stars/a", d));
    EXPECT_EQ(d.type, ResourceDescription::image);
    ASSERT_TRUE(loader.find_description("stars/b", d));
    EXPECT_EQ(d.type, ResourceDescription::image);
    // Goes one step further than the description: the name also still fetches a picture.
    EXPECT_NE(loader.image("stars/a"), nullptr);
    ASSERT_TRUE(loader.find_description("stars/c", d)) << "alone, it is listed";
    EXPECT_EQ(d.path, "data/stars/c.xml");
}

TEST_F(ResourcesLoaderTest, UnloadingOneNameUnloadsEveryNameOfTheFile)
{
    // Without the file the sound would have the id -1 and the check before the unload would fail.
    Write("data/sounds/click.wav");
    TestLoader loader;
    loader.fill(ListWalker({{4, "click", "data/sounds/click", false}, {4, "tap", "data/sounds/click", false}}));
    // Loaded through "click" and read through "tap" on the next line, which works because both
    // names point to one record.
    loader.load_by_type(*loader.records().at("click"));
    // This second owner keeps the sound alive past the unload, so the null found afterwards means
    // that the record let go of it.
    const std::shared_ptr<talvo::kiln::Sound> held = loader.records().at("tap")->sound;
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held->id(), -1);
    loader.unload("tap");
    EXPECT_EQ(loader.records().at("click")->sound, nullptr);
    ResourceDescription d;
    loader.find_description("click", d);
    EXPECT_TRUE(d.delayed);
}

TEST_F(ResourcesLoaderTest, MissingNamesGiveNothing)
{
    TestLoader loader;
    loader.fill(ListWalker({}));
    EXPECT_EQ(loader.image("none"), nullptr);
    EXPECT_EQ(loader.animation("none"), nullptr);
    EXPECT_EQ(loader.font("none"), nullptr);
    // Unlike the other objects, a sound is never null here: an unknown name gives a silent one
    // with id -1, so a caller can use the result without a null check.
    const std::shared_ptr<talvo::kiln::Sound> silent = loader.sound("none");
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->id(), -1);
    EXPECT_EQ(loader.music_id("none"), -1);
    loader.unload("none");
    // No lookup above got as far as a fetch.
    EXPECT_TRUE(loader.fetched.empty());
}

TEST_F(ResourcesLoaderTest, AnImageIsHandedOutAndNotKept)
{
    TestLoader loader;
    loader.fill(ListWalker({{1, "door", "data/gui/door", false}}));
    const std::shared_ptr<Kiln::Image> image = loader.image("DOOR");
    EXPECT_NE(image, nullptr);
    // The record's pointer is empty again after the call, so the caller alone decides how long the
    // image lives.
    EXPECT_EQ(loader.records().at("door")->image, nullptr);
    EXPECT_EQ(loader.fetched, std::vector<std::string>{"image data/gui/door"});
}

TEST_F(ResourcesLoaderTest, LoadingByTypeFetchesTheRightObject)
{
    TestLoader loader;
    // Type 0 fetches nothing, 1 an image, 2 an animation and 3 a font; a type with no case of its
    // own, here 7, is fetched as an image.
    loader.fill(ListWalker(
        {{0, "a", "p0", true}, {1, "b", "p1", true}, {2, "c", "p2", true}, {3, "d", "p3", true}, {7, "e", "p7", true}}));
    for (const char* name : {"a", "b", "c", "d", "e"})
        loader.load_by_type(*loader.records().at(name));
    EXPECT_EQ(loader.fetched, (std::vector<std::string>{"image p1", "animation p2", "font p3", "image p7"}));
    // The record of type 0 counts as loaded although there was nothing to fetch.
    EXPECT_FALSE(loader.records().at("a")->unloaded);
}

TEST_F(ResourcesLoaderTest, SoundsAreFoundThroughTheSoundResources)
{
    Write("data/sounds/click.wav");
    TestLoader loader;
    // The paths carry no extension, yet the file written above is click.wav: the sound resources
    // find it from the bare path.
    loader.fill(ListWalker({{4, "click", "data/sounds/click", false}, {4, "gone", "data/sounds/gone", false}}));
    const auto click = loader.sound("Click");
    EXPECT_NE(click->id(), -1);
    // The same object, not an equal one: the sound stays with the loader between calls, unlike an
    // image.
    EXPECT_EQ(loader.sound("click"), click);
    EXPECT_EQ(loader.sound("gone")->id(), -1);
    // The test never wrote this file. Asking for the missing sound put a placeholder in its place,
    // while the sound handed out still has the id -1.
    EXPECT_EQ(Read("data/sounds/gone.wav"), talvo::kiln::placeholder_wav_bytes());
}

TEST_F(ResourcesLoaderTest, DelayedMusicLoadsOnDemandAndUnloadsWithItsLastReference)
{
    // The double loads only the files listed here and numbers them from 0 upwards, which gives the
    // ids 0, 1 and 2 below.
    music->existing = {"data/sounds/music_a.ogg"};
    TestLoader first;
    TestLoader second;
    first.fill(ListWalker({{5, "music_a", "data/sounds/music_a.ogg", true}}));
    second.fill(ListWalker({{5, "theme", "data/sounds/music_a.ogg", false}}));

    // The record is delayed, so nothing is loaded until this request.
    const std::int32_t id = first.music_id("music_a");
    EXPECT_EQ(id, 0);
    EXPECT_EQ(first.music_id("music_a"), id); // loaded once
    EXPECT_EQ(second.music_id("theme"), 1);   // another loader loads its own
    // Two requests through the first loader still count as one reference, and the second loader's
    // load counts under its own id, 1.
    EXPECT_EQ(ResourcesLoader::music_reference_count(0), 1);

    // A second load of a loaded record keeps its one reference.
    first.load_by_type(*first.records().at("music_a"));
    EXPECT_EQ(first.records().at("music_a")->music_id, 0);
    EXPECT_EQ(ResourcesLoader::music_reference_count(0), 1);

    // Takes the count for id 0 from 1 to 0, and only then is the music itself unloaded. The second
    // loader's id 1 is not touched.
    first.unload("music_a");
    EXPECT_EQ(music->unloads, std::vector<int>{0});
    EXPECT_EQ(ResourcesLoader::music_reference_count(0), 0);
    ResourceDescription d;
    first.find_description("music_a", d);
    EXPECT_TRUE(d.delayed);
    first.unload("music_a"); // already unloaded: nothing
    // Still one entry: a second unload must not give back id 0 again.
    EXPECT_EQ(music->unloads.size(), 1u);

    // Ids are not reused: 0 and 1 have been given out, so the next is 2.
    EXPECT_EQ(first.music_id("music_a"), 2); // loaded again under a new id
}

TEST_F(ResourcesLoaderTest, MusicThatDoesNotLoadStaysMinusOne)
{
    TestLoader loader;
    // The double's list of existing files is left empty, so this load fails.
    loader.fill(ListWalker({{5, "music_x", "data/sounds/music_x.ogg", false}}));
    EXPECT_EQ(loader.music_id("music_x"), -1);
    loader.unload("music_x");
    // The -1 of a failed load is not passed on to the music interface as an id to unload.
    EXPECT_TRUE(music->unloads.empty());
}

TEST_F(ResourcesLoaderTest, SteppingWalksTheNamesInOrder)
{
    TestLoader loader;
    EXPECT_FALSE(loader.step()); // nothing filled yet
    EXPECT_EQ(loader.current_name(), "");
    // Filled as b, a but stepped through as a, b.
    loader.fill(ListWalker({{1, "b", "pb", false}, {1, "a", "pa", false}}));
    EXPECT_EQ(loader.current_name(), "a");
    EXPECT_TRUE(loader.step());
    EXPECT_EQ(loader.current_name(), "b");
    // Moves past the last name: the result tells whether a current name is left after the step,
    // not whether a step was made.
    EXPECT_FALSE(loader.step());
    EXPECT_EQ(loader.current_name(), "");
    EXPECT_FALSE(loader.step());
    // Of the four calls only the two that left a name behind are counted; those before the fill
    // and after the end are not.
    EXPECT_EQ(loader.step_count(), 2);
}

TEST_F(ResourcesLoaderTest, TheDefaultFetchesFailLoudlyWithoutTheirManagers)
{
    // The real loader and not TestLoader, since its own fetches are under test.
    ResourcesLoader loader;
    loader.fill(ListWalker({{1, "door", "data/gui/door", false}, {2, "anim", "data/gui/a.a3d", false}}));
    app->mResourceRegistry.reset();
    EXPECT_ANY_THROW(loader.image("door"));
    EXPECT_THROW(loader.animation("anim"), std::runtime_error);
}

// A picture the game goes on without is left out with one line in the log
// naming its file and why, however often it is asked for.
TEST_F(ResourcesLoaderTest, ALeftOutPictureIsLoggedOnceWithItsFile)
{
    // SetUp registers only the sound loader, and this test fetches pictures through the real
    // loader.
    Kiln::RegisterImageResourceLoader(*grm);
    // Starts with the PNG signature but has no picture after it, so the file exists and still
    // cannot be read. That sets it apart from the missing one and must give a different reason in
    // the log.
    Write("data/objects/cut_once.png", "\x89PNG\r\n\x1A\n cut off");
    ResourcesLoader loader;
    loader.fill(
        ListWalker({{1, "gone", "data/objects/gone_once.png", false}, {1, "cut", "data/objects/cut_once.png", false}}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loader.image("gone"), nullptr);
        EXPECT_EQ(loader.image("cut"), nullptr);
    }
    const std::string text = log_text();
    const auto count = [&](const std::string& line) {
        int n = 0;
        // Searching on from one character past each hit counts every occurrence.
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    // The line break is part of the search, so nothing may follow the reason; the search for the
    // unreadable picture ends earlier and leaves the rest of its line open.
    EXPECT_EQ(count("The picture \"data/objects/gone_once.png\" is left out: it is missing\n"), 1) << text;
    EXPECT_EQ(count("The picture \"data/objects/cut_once.png\" is left out: it cannot be read as a picture"), 1) << text;
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class GameResourcesTest : public ResourcesLoaderTest {};

TEST_F(GameResourcesTest, TheThreeFoldersAreWalkedOnce)
{
    Write("data/fonts/arial.txt");
    Write("data/gui/button.png");
    Write("data/gui/menu/back.png");
    // Lies in the language folder but is listed below as "data/gui/title": both gui folders share
    // one set of paths.
    Write("data_en/gui/title.png");
    Write("data/sounds/click.wav");
    Write("data/sounds/music_theme.ogg");
    GameResources resources("data", "data_en", "fonts", "gui", "sounds");
    // The constructor walks nothing; the names appear with load().
    EXPECT_EQ(resources.resource_count(), 0);
    resources.load();
    EXPECT_EQ(resources.resource_count(), 6);

    std::vector<ResourceDescription> listed;
    // The loaders are listed one after the other, gui, fonts and sounds, each in the order of its
    // names. Pictures lose their extension in the path, while fonts, sounds and music keep theirs.
    resources.list_resources(listed);
    const std::vector<ResourceDescription> expected = {
        {1, "button", "data/gui/button", false},      {1, "menu/back", "data/gui/menu/back", false},
        {1, "title", "data/gui/title", false},        {3, "arial", "data/fonts/arial.txt", false},
        {4, "click", "data/sounds/click.wav", false}, {5, "music_theme", "data/sounds/music_theme.ogg", false},
    };
    EXPECT_EQ(listed, expected);

    Write("data/gui/later.png");
    resources.load(); // walks nothing the second time
    EXPECT_EQ(resources.resource_count(), 6);

    EXPECT_EQ(resources.steps_done(), 0);
    // Steps through all three loaders: three pictures, one font and two sounds make 6.
    resources.step_all();
    EXPECT_EQ(resources.steps_done(), 6);
    EXPECT_EQ(resources.gui_loader().current_name(), "");
}

// A gui picture the content names (the interface's background) that the
// gui folder does not have is named once with the file it would be; one
// whose file cannot be read is named once by the loader.
TEST_F(GameResourcesTest, APictureTheContentNamesButTheGuiFolderLacksIsLoggedOnce)
{
    Kiln::RegisterImageResourceLoader(*grm);
    Write("data/gui/interface/cracked.png", "\x89PNG\r\n\x1A\n cut off");
    GameResources resources("data", "data", "fonts", "gui", "sounds");
    resources.load();
    for (int i = 0; i < 3; ++i) {
        // The second argument says who wants the picture. It appears in the message for a missing
        // file, but not in the one for a file that cannot be read.
        EXPECT_EQ(resources.named_image("interface/gone", "the interface's background"), nullptr);
        EXPECT_EQ(resources.named_image("interface/cracked", "the interface's background"), nullptr);
        // An empty name means that no picture is wanted: it gives null and adds no line, as the
        // total of two at the end confirms.
        EXPECT_EQ(resources.named_image("", "the interface's background"), nullptr);
    }
    const std::string text = log_text();
    const std::string lines[] = {
        "The picture \"data/gui/interface/gone\" of the interface's background is left out: it is missing\n",
        "The picture \"data/gui/interface/cracked\" is left out: it cannot be read as a picture",
    };
    for (const std::string& line : lines) {
        const std::size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << line << "\n" << text;
        // Looks for a second occurrence behind the first; finding none means that three rounds
        // logged the line once.
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
    }
    std::size_t left_out = 0;
    for (std::size_t at = text.find("left out"); at != std::string::npos; at = text.find("left out", at + 1))
        ++left_out;
    // Counts every "left out" in the log, so a message with any other wording or name would fail
    // here too.
    EXPECT_EQ(left_out, 2u) << text;
}

TEST_F(GameResourcesTest, SoundsAndMusicByShortName)
{
    Write("data/sounds/click.wav");
    Write("data/sounds/music_theme.ogg");
    // Needed beside the written file: the walk finds the name on disk, but the double loads only
    // what this list holds.
    music->existing = {"data/sounds/music_theme.ogg"};
    GameResources resources("data", "data", "fonts", "gui", "sounds");
    resources.load();
    EXPECT_NE(resources.sound("CLICK")->id(), -1);
    EXPECT_EQ(resources.music_id("music_theme"), 0);
    EXPECT_EQ(resources.sound("none")->id(), -1);
}

} // namespace

} // namespace game_resources_test
