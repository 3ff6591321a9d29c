// The resource manager: loading and releasing groups, lookups and the
// throwing getters.

#include <gtest/gtest.h>

#include "support/AppTestDoubles.h"
#include "support/framework/core/TempFolder.h"
#include "support/framework/core/resource_manager_fixture.h"

namespace resource_manager_test {

using rmtest::FakeParts;
using rmtest::TestManager;

namespace {

// Every test gets its own temp folder, fake parts and manager. A test first fills mParts with what
// the fakes are able to deliver, then hands the manager a manifest, and afterwards checks both the
// manager's answers and the requests that mParts recorded.
class ResourceManagerTest : public ::testing::Test {
protected:
    // Adds the root element, so a test writes just its Resources elements. The ASSERT leaves only
    // this helper: after a manifest that cannot be read the test is marked as failed but its body
    // goes on.
    void Manifest(const std::string& groups)
    {
        mTemp.Write("res.xml", "<ResourceManifest>" + groups + "</ResourceManifest>");
        ASSERT_TRUE(mManager.ReadManifest(mTemp.Path("res.xml"))) << mManager.GetErrorText();
    }
    // Null has two meanings here: the entry holds no image yet, because FindImage does not load,
    // or it holds an image of another type.
    std::shared_ptr<Kiln::MemoryImage> Memory(const std::string& id)
    {
        return std::dynamic_pointer_cast<Kiln::MemoryImage>(mManager.FindImage(id));
    }

    fwtest::TempFolder mTemp;
    // The members depend on their order. mScope is built from mParts, and mManager comes last so
    // that it is destroyed first, while the parts that take back its sounds are still in place.
    std::shared_ptr<FakeParts> mParts = std::make_shared<FakeParts>();
    rmtest::PartsScope mScope{mParts};
    TestManager mManager;
};

} // namespace

TEST_F(ResourceManagerTest, LoadsEveryKindOfEntry)
{
    // The key is the path the fake answers for, the value the kind of image it hands out. Paths
    // that are not listed cannot be loaded.
    mParts->mImages = {{"img/a.png", "memory"}, {"fonts/f.png", "memory"}};
    mParts->mSounds = {"snd/click"};
    mParts->mRegistryFonts = {"fonts/reg.txt"};
    // Entries without an id are found by their file name without folder and extension: "img/a.png"
    // becomes "a" and "snd/click" becomes "click". The tags are split at the comma, the blank and
    // the tab, with no empty tag between the comma and the blank after it.
    Manifest("<Resources id=\"Init\">"
             "<Image path=\"img/a.png\" rows=\"2\" cols=\"3\" anim=\"loop\"/>"
             "<Sound path=\"snd/click\" volume=\"0.5\" pan=\"-20\"/>"
             "<Font path=\"!sys:Arial\" id=\"SYS\" size=\"9\" bold=\"\" italic=\"\"/>"
             "<Font path=\"fonts/f.txt\" image=\"fonts/f.png\" tags=\"one, two\tthree\"/>"
             "<Font path=\"fonts/reg.txt\"/>"
             "</Resources>");
    ASSERT_TRUE(mManager.LoadGroup("Init")) << mManager.GetErrorText();
    EXPECT_TRUE(mManager.IsGroupLoaded("init"));

    const auto image = Memory("a");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mNumRows, 2);
    EXPECT_EQ(image->mNumCols, 3);
    ASSERT_NE(image->mAnimInfo, nullptr);
    // The animation runs over the three columns, not over all 2 * 3 = 6 cells of the image.
    EXPECT_EQ(image->mAnimInfo->mNumCels, 3);
    EXPECT_FALSE(image->mPurgeBits);

    // The sound id is the key into the fake's records. Volume and pan arrive there unscaled, and
    // at() throws when the manager never passed a value on.
    const std::int32_t sound = mManager.RequireSound("click");
    EXPECT_EQ(mParts->mLoadedSounds.at(sound), "snd/click");
    EXPECT_EQ(mParts->mVolumes.at(sound), 0.5);
    EXPECT_EQ(mParts->mPans.at(sound), -20);

    // The fake writes the values it was given into mWhat: name, size, then the styles. An
    // attribute that is present but empty, such as bold="", still switches its style on.
    EXPECT_EQ(mManager.RequireFont("SYS")->mWhat, "sys:Arial:9:b:i");
    const auto imageFont = std::dynamic_pointer_cast<Kiln::ImageFont>(mManager.RequireFont("f"));
    ASSERT_NE(imageFont, nullptr);
    EXPECT_EQ(imageFont->mWhat, "image:fonts/f.png:fonts/f.txt");
    EXPECT_EQ(imageFont->mTags, (std::vector<std::string>{"one", "two", "three"}));
    // A loaded image font has been prepared exactly once. Its entry also keeps hold of the image
    // the font was made from.
    EXPECT_EQ(imageFont->mPrepared, 1);
    EXPECT_NE(mManager.FontEntry("f")->mImage, nullptr);
    EXPECT_EQ(mManager.RequireFont("reg")->mWhat, "registry:fonts/reg.txt");
}

TEST_F(ResourceManagerTest, GroupLoadedTwiceNeedsTwoReleases)
{
    mParts->mImages = {{"a.png", "memory"}};
    mParts->mSounds = {"s"};
    Manifest("<Resources id=\"g\"><Image path=\"a.png\"/><Sound path=\"s\"/></Resources>");
    ASSERT_TRUE(mManager.LoadGroup("g"));
    ASSERT_TRUE(mManager.LoadGroup("g"));
    // The second load only adds a use. The entries are already loaded, so the image is not
    // requested again.
    EXPECT_EQ(mParts->mImageRequests.size(), 1u);
    // Taken before the releases, because a released entry no longer knows its id and holds -1
    // instead.
    const std::int32_t id = mManager.RequireSound("s");

    // Uses go from 2 to 1 here, so everything stays. The next release brings them to 0 and frees
    // the image and the sound.
    mManager.ReleaseGroup("g");
    EXPECT_NE(mManager.FindImage("a"), nullptr);
    EXPECT_TRUE(mManager.IsGroupLoaded("g"));
    mManager.ReleaseGroup("g");
    EXPECT_EQ(mManager.FindImage("a"), nullptr);
    EXPECT_FALSE(mManager.IsGroupLoaded("g"));
    EXPECT_EQ(mParts->mReleasedSounds, (std::vector<std::int32_t>{id}));
    EXPECT_EQ(mManager.Sound("s")->mSoundId, -1);

    // The entries stay and load again.
    ASSERT_TRUE(mManager.LoadGroup("g"));
    EXPECT_NE(Memory("a"), nullptr);
    // The count grows from 1 to 2, which shows that the image was requested anew and not kept
    // somewhere after the release.
    EXPECT_EQ(mParts->mImageRequests.size(), 2u);
}

TEST_F(ResourceManagerTest, ReleasingAGroupWithoutUsesNeverGoesBelowZero)
{
    mParts->mImages = {{"a.png", "memory"}};
    Manifest("<Resources id=\"g\"><Image path=\"a.png\"/></Resources>");
    // Loading a single entry by its id does not count as a use of its group, so the group still
    // has none when it is released.
    ASSERT_NE(mManager.LoadImageById("a"), nullptr);
    mManager.ReleaseGroup("g"); // never loaded: released at once
    EXPECT_EQ(mManager.FindImage("a"), nullptr);
    // These releases must leave the uses at 0. The load then makes them 1 and one release makes
    // them 0 again. Were the three releases counted as -3, the load would only reach -2 and the
    // following release would not find its match.
    mManager.ReleaseGroup("g");
    mManager.ReleaseGroup("g");
    // One load is matched by one release, however often it was released
    // before.
    ASSERT_TRUE(mManager.LoadGroup("g"));
    mManager.ReleaseGroup("g");
    EXPECT_EQ(mManager.FindImage("a"), nullptr);
    EXPECT_FALSE(mManager.IsGroupLoaded("g"));
}

TEST_F(ResourceManagerTest, GroupNamesFollowOneCaseRule)
{
    mParts->mImages = {{"a.png", "memory"}};
    Manifest("<Resources id=\"Level\"><Image path=\"a.png\"/></Resources>");
    // Both spellings must reach the same counter. Kept apart, they would give two groups with one
    // use each, and the first release in a third spelling would not leave the image loaded as it
    // does below.
    ASSERT_TRUE(mManager.LoadGroup("Level"));
    ASSERT_TRUE(mManager.LoadGroup("LEVEL"));
    EXPECT_EQ(mParts->mImageRequests.size(), 1u);
    mManager.ReleaseGroup("level");
    EXPECT_NE(mManager.FindImage("a"), nullptr);
    mManager.ReleaseGroup("LeVeL");
    EXPECT_EQ(mManager.FindImage("a"), nullptr);
    EXPECT_FALSE(mManager.IsGroupLoaded("Level"));
}

TEST_F(ResourceManagerTest, ProgramEntriesAreNeverLoaded)
{
    mParts->mImages = {{"b.png", "memory"}};
    Manifest("<Resources id=\"g\"><Image path=\"!program\" id=\"LOGO\"/><Image path=\"b.png\"/>"
             "<Sound path=\"!program\" id=\"BEEP\"/></Resources>");
    ASSERT_TRUE(mManager.LoadGroup("g"));
    // The two program entries cause no request at all. Asking for one by id gives null without
    // trying to load it.
    EXPECT_EQ(mParts->mImageRequests, (std::vector<std::string>{"b.png"}));
    EXPECT_EQ(mManager.LoadImageById("LOGO"), nullptr);
    // Of the three entries in the group only b.png counts, since the count covers what a load of
    // the group has to do.
    EXPECT_EQ(mManager.GetGroupResourceCount("g"), 1);
    EXPECT_EQ(mManager.GetGroupResourceCount(""), 3);
    EXPECT_THROW(mManager.RequireImage("LOGO"), Kiln::ResourceManagerException);
    EXPECT_THROW(mManager.RequireSound("BEEP"), Kiln::ResourceManagerException);
    // From here on a known program entry without a resource gives null or -1 instead of an
    // exception. The switch does not cover ids the manifest lacks, so "unknown" still throws.
    mManager.SetAllowMissingProgramImages(true);
    EXPECT_EQ(mManager.RequireImage("LOGO"), nullptr);
    EXPECT_EQ(mManager.RequireSound("BEEP"), -1);
    EXPECT_THROW(mManager.RequireImage("unknown"), Kiln::ResourceManagerException);
}

TEST_F(ResourceManagerTest, RequireThrowsTheErrorOfThisLookup)
{
    mParts->mImages = {{"a.png", "memory"}};
    Manifest("<Resources id=\"g\"><Image path=\"a.png\"/><Image path=\"missing.png\"/></Resources>");
    // The entries load in manifest order, so "a" is already loaded when missing.png stops the run.
    // That is why RequireImage can return it at the end of this test.
    EXPECT_FALSE(mManager.LoadGroup("g"));
    EXPECT_EQ(mManager.GetErrorText(), "Failed to load image: missing.png");
    try {
        mManager.RequireFont("nothing");
        FAIL() << "no exception";
    } catch (const Kiln::ResourceManagerException& e) {
        // The exception carries the text of its own lookup. If it were built from the manager's
        // recorded error, it would name missing.png here, which has nothing to do with the font.
        EXPECT_EQ(e.mText, "Font resource not found: nothing");
        EXPECT_STREQ(e.what(), "Font resource not found: nothing");
    }
    // The run's first error stays recorded.
    EXPECT_EQ(mManager.GetErrorText(), "Failed to load image: missing.png");
    EXPECT_EQ(mManager.RequireImage("a"), mManager.FindImage("a"));
}

TEST_F(ResourceManagerTest, FirstFailureStopsTheGroup)
{
    // The parts do deliver other.png, but as an image of a kind the manager does not accept, so it
    // fails just like a file that is absent.
    mParts->mImages = {{"a.png", "memory"}, {"c.png", "memory"}, {"other.png", "other"}};
    Manifest("<Resources id=\"g\"><Image path=\"a.png\"/><Image path=\"other.png\"/><Image path=\"c.png\"/>"
             "<Image path=\"gone.png\"/></Resources>");
    EXPECT_FALSE(mManager.LoadGroup("g"));
    EXPECT_EQ(mManager.GetErrorText(), "Failed to load image: other.png");
    // The failing path is requested and recorded too, while c.png after it is not asked for.
    EXPECT_EQ(mParts->mImageRequests, (std::vector<std::string>{"a.png", "other.png"}));
    EXPECT_FALSE(mManager.IsGroupLoaded("g"));
    EXPECT_FALSE(mManager.LoadNextEntry()); // the run stays stopped
    // A later run starts clean and goes on where the failure was.
    mParts->mImages["other.png"] = "memory";
    // With other.png repaired the run gets past it and past c.png, then stops at gone.png. The new
    // error text can only appear because the start of a run clears the old one; within a run the
    // first error is kept.
    EXPECT_FALSE(mManager.LoadGroup("g"));
    EXPECT_EQ(mManager.GetErrorText(), "Failed to load image: gone.png");
}

TEST_F(ResourceManagerTest, LoadingOneEntryPerCall)
{
    mParts->mImages = {{"a.png", "memory"}, {"b.png", "memory"}};
    Manifest("<Resources id=\"g\"><Image path=\"a.png\"/><Image path=\"b.png\"/></Resources>");
    // The stepwise way to load a group: begin, then one entry per call until false. Two entries
    // give true, true, false. A run stopped by a failure answers false as well, so false alone
    // does not mean that the group is complete.
    mManager.BeginGroupLoad("g");
    EXPECT_TRUE(mManager.LoadNextEntry());
    EXPECT_EQ(mParts->mImageRequests.size(), 1u);
    EXPECT_TRUE(mManager.LoadNextEntry());
    EXPECT_FALSE(mManager.LoadNextEntry());
    EXPECT_FALSE(mManager.IsGroupLoaded("g"));
    // Stepping does not count as a use of the group by itself. The caller has to mark the group
    // once the last entry is done, which LoadGroup does on its own.
    mManager.MarkGroupLoaded("g");
    EXPECT_TRUE(mManager.IsGroupLoaded("G"));
}

TEST_F(ResourceManagerTest, FontsOfTheSameFileShareOneObject)
{
    mParts->mRegistryFonts = {"Fonts\\Main.txt"};
    // The two paths differ in letter case and in the kind of slash. Both are treated as one file,
    // so B takes over the font object made for A and only one font is made.
    Manifest("<Resources id=\"g\"><Font path=\"Fonts\\Main.txt\" id=\"A\"/><Font path=\"fonts/main.TXT\" id=\"B\"/>"
             "</Resources>");
    ASSERT_TRUE(mManager.LoadGroup("g")) << mManager.GetErrorText();
    EXPECT_EQ(mManager.FindFont("A"), mManager.FindFont("B"));
    EXPECT_EQ(mParts->mFontsMade.size(), 1u);
}

TEST_F(ResourceManagerTest, RefFontsNeedTheirTargetLoadedFirst)
{
    mParts->mRegistryFonts = {"main.txt"};
    Manifest("<Resources id=\"early\"><Font path=\"!ref:MAIN\" id=\"ALIAS\"/></Resources>"
             "<Resources id=\"fonts\"><Font path=\"main.txt\" id=\"MAIN\"/></Resources>");
    // Reading the manifest accepts a reference to a group further down, but loading does not pull
    // the target in. The entry fails until the group with MAIN has been loaded, and can then be
    // loaded again.
    EXPECT_FALSE(mManager.LoadGroup("early"));
    EXPECT_EQ(mManager.GetErrorText(), "Ref font not found: MAIN");
    ASSERT_TRUE(mManager.LoadGroup("fonts"));
    ASSERT_TRUE(mManager.LoadGroup("early")) << mManager.GetErrorText();
    // The alias holds the very object of its target, not a second font with the same content.
    EXPECT_EQ(mManager.FindFont("ALIAS"), mManager.FindFont("MAIN"));
}

TEST_F(ResourceManagerTest, FontFailures)
{
    mParts->mImages = {{"f.png", "memory"}};
    // The image of this font is there, so the failure comes from the descriptor alone, and the
    // error names the font.
    mParts->mBadDescriptors = {"bad.txt"};
    Manifest("<Resources id=\"desc\"><Font path=\"bad.txt\" image=\"f.png\"/></Resources>"
             "<Resources id=\"image\"><Font path=\"x.txt\" image=\"nothing.png\"/></Resources>"
             "<Resources id=\"empty\"><Font path=\"unknown.txt\"/></Resources>");
    EXPECT_FALSE(mManager.LoadGroup("desc"));
    EXPECT_EQ(mManager.GetErrorText(), "Failed to load font: bad.txt");
    // A font whose descriptor fails is not left half made in its entry.
    EXPECT_EQ(mManager.FindFont("bad"), nullptr);
    EXPECT_FALSE(mManager.LoadGroup("image"));
    // When the image is what fails, the error names the image path and not the descriptor.
    EXPECT_EQ(mManager.GetErrorText(), "Failed to load image: nothing.png");
    // A font that nothing can supply is a failure, not an empty success.
    EXPECT_FALSE(mManager.LoadGroup("empty"));
    EXPECT_EQ(mManager.GetErrorText(), "Failed to load font: unknown.txt");
    // Loading by id reports a failure with null; throwing is left to the Require getters.
    EXPECT_EQ(mManager.LoadFontById("unknown"), nullptr);
}

TEST_F(ResourceManagerTest, SoundFailures)
{
    mParts->mSounds = {"a", "b"};
    // With a limit of 1 the fake cannot serve both sounds of the group, so the run ends with its
    // own error text although both sound files exist.
    mParts->mSoundIdLimit = 1;
    Manifest("<Resources id=\"g\"><Sound path=\"a\"/><Sound path=\"b\"/></Resources>"
             "<Resources id=\"h\"><Sound path=\"missing\"/></Resources>");
    EXPECT_FALSE(mManager.LoadGroup("g"));
    EXPECT_EQ(mManager.GetErrorText(), "Out of free sound ids");
    // Raised again so that the next failure comes from the absent file and not from the ids.
    mParts->mSoundIdLimit = 512;
    EXPECT_FALSE(mManager.LoadGroup("h"));
    EXPECT_EQ(mManager.GetErrorText(), "Failed to load sound: missing");
    // None of these entries states a volume, and the manager then sets none rather than sending a
    // default.
    EXPECT_TRUE(mParts->mVolumes.empty());
}

TEST_F(ResourceManagerTest, LookupsByIdLoadOnlyWhenAsked)
{
    mParts->mImages = {{"a.png", "memory"}};
    mParts->mRegistryFonts = {"f.txt"};
    Manifest("<Resources id=\"g\"><Image path=\"a.png\"/><Font path=\"f.txt\"/></Resources>");
    // The Find getters only look. Null here means known but not loaded, and the lookup leaves it
    // that way.
    EXPECT_EQ(mManager.FindImage("a"), nullptr);
    EXPECT_EQ(mManager.FindFont("f"), nullptr);
    // Require does not load either: an entry that exists but is not loaded throws just like an
    // unknown id.
    EXPECT_THROW(mManager.RequireImage("a"), Kiln::ResourceManagerException);
    const auto image = mManager.LoadImageById("a");
    ASSERT_NE(image, nullptr);
    // The second call returns the object already held, so the number of requests stays at 1.
    EXPECT_EQ(mManager.LoadImageById("a"), image);
    EXPECT_EQ(mParts->mImageRequests.size(), 1u);
    EXPECT_NE(mManager.LoadFontById("f"), nullptr);
    EXPECT_EQ(mManager.LoadImageById("nope"), nullptr);
    EXPECT_EQ(mManager.LoadFontById("nope"), nullptr);
}

TEST_F(ResourceManagerTest, DestructionReleasesLoadedSounds)
{
    mParts->mSounds = {"s"};
    {
        // A manager of its own in an inner block, so that it is destroyed while the test can still
        // look at the fakes. The group is not released before, which leaves the sound to the
        // destructor.
        TestManager manager;
        mTemp.Write("s.xml", "<ResourceManifest><Resources id=\"g\"><Sound path=\"s\"/></Resources></ResourceManifest>");
        ASSERT_TRUE(manager.ReadManifest(mTemp.Path("s.xml")));
        ASSERT_TRUE(manager.LoadGroup("g"));
    }
    EXPECT_EQ(mParts->mReleasedSounds.size(), 1u);
    EXPECT_TRUE(mParts->mUsedIds.empty());
}

TEST(ResourceManagerWithoutParts, LoadingFailsLoudly)
{
    // Null parts for the whole test. Loading must then end with the usual error text, as it would
    // for a file that is absent.
    rmtest::PartsScope none(nullptr);
    fwtest::TempFolder temp;
    temp.Write("r.xml", "<ResourceManifest><Resources id=\"g\"><Image path=\"a.png\"/></Resources></ResourceManifest>");
    TestManager manager;
    ASSERT_TRUE(manager.ReadManifest(temp.Path("r.xml")));
    EXPECT_FALSE(manager.LoadGroup("g"));
    EXPECT_EQ(manager.GetErrorText(), "Failed to load image: a.png");
}

// Each kind loads through its own face: without one face, the entries that
// need it fail and the other kinds still load.
TEST(ResourceManagerWithoutParts, EachKindNeedsOnlyItsOwnFace)
{
    // One row per way to need a face: the face left out, an entry that needs it, the error
    // expected, and entries that must load without it.
    struct Case {
        std::string missing;
        std::string entry;
        std::string error;
        std::string others; // entries of the kinds whose faces are there
    };
    // The image face has two rows because an image font needs it as well. That font fails with the
    // error of its image, although the font face is there.
    const Case cases[] = {
        {"image", "<Image path=\"a.png\"/>", "Failed to load image: a.png",
         "<Font path=\"!sys:Sans\" size=\"9\"/><Sound path=\"t\"/>"},
        {"image", "<Font path=\"f.txt\" image=\"f.png\"/>", "Failed to load image: f.png",
         "<Font path=\"!sys:Sans\" size=\"9\"/><Sound path=\"t\"/>"},
        {"font", "<Font path=\"!sys:Arial\" size=\"9\"/>", "Failed to load font: Arial",
         "<Image path=\"b.png\"/><Sound path=\"t\"/>"},
        {"sound", "<Sound path=\"s\"/>", "Failed to load sound: s",
         "<Image path=\"b.png\"/><Font path=\"!sys:Sans\" size=\"9\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        auto parts = std::make_shared<FakeParts>();
        // Every path used in the rows is known to the fakes, so a failure can only come from the
        // face that is left out.
        parts->mImages = {{"a.png", "memory"}, {"b.png", "memory"}, {"f.png", "memory"}};
        parts->mSounds = {"s", "t"};
        // The faces are passed in the order image, font, sound, and exactly one of them is null in
        // each pass.
        rmtest::PartsScope scope(c.missing == "image" ? nullptr : parts, c.missing == "font" ? nullptr : parts,
                                 c.missing == "sound" ? nullptr : parts);
        fwtest::TempFolder temp;
        temp.Write("r.xml", "<ResourceManifest><Resources id=\"others\">" + c.others + "</Resources><Resources id=\"g\">" +
                                c.entry + "</Resources></ResourceManifest>");
        TestManager manager;
        ASSERT_TRUE(manager.ReadManifest(temp.Path("r.xml"))) << manager.GetErrorText();
        // The other kinds are loaded first as a group of their own, since the failing entry would
        // stop the run before reaching them.
        EXPECT_TRUE(manager.LoadGroup("others")) << manager.GetErrorText();
        EXPECT_FALSE(manager.LoadGroup("g"));
        EXPECT_EQ(manager.GetErrorText(), c.error);
    }
}

namespace {

// An application with images of its own, noting what it was asked for.
class ImageApp : public apptest::TestApp {
public:
    using TestApp::FindSharedImage;
    // Makes an image for every path, so a load through the application cannot fail here. The
    // "app:" prefix tells these images from those of the fake parts. The using declaration above
    // keeps the other overloads visible, which this override would otherwise hide.
    void FindSharedImage(std::shared_ptr<Kiln::Image>& result, const std::string& path, bool flag) override
    {
        asked.push_back(path + (flag ? " true" : " false"));
        result = std::make_shared<Kiln::MemoryImage>("app:" + path);
    }
    std::vector<std::string> asked;
};

class ResourceManagerWithApp : public apptest::AppFixture {
protected:
    fwtest::TempFolder mTemp;
    std::shared_ptr<FakeParts> mParts = std::make_shared<FakeParts>();
    rmtest::PartsScope mScope{mParts};
};

TEST_F(ResourceManagerWithApp, ImagesOfEntriesAndImageFontsComeFromTheApplication)
{
    ImageApp app;
    TestManager manager(&app);
    mTemp.Write("res.xml", "<ResourceManifest><Resources id=\"g\"><Image path=\"img/a.png\"/>"
                           "<Font path=\"fonts/f.txt\" image=\"fonts/f.png\"/></Resources></ResourceManifest>");
    ASSERT_TRUE(manager.ReadManifest(mTemp.Path("res.xml"))) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadGroup("g")) << manager.GetErrorText();
    // Both the image entry and the image of the image font go through the application, in manifest
    // order and with the flag set.
    EXPECT_EQ(app.asked, (std::vector<std::string>{"img/a.png true", "fonts/f.png true"}));
    EXPECT_TRUE(mParts->mImageRequests.empty()) << "the face is not asked directly";
    const auto image = std::dynamic_pointer_cast<Kiln::MemoryImage>(manager.FindImage("a"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPath, "app:img/a.png");
}

TEST_F(ResourceManagerWithApp, TheApplicationsSharedImagesAreEmptyWhenTheyCannotBeLoaded)
{
    apptest::TestApp app;
    mParts->mImages = {{"a.png", "memory"}};
    std::shared_ptr<Kiln::Image> image;
    app.FindSharedImage(image, "a.png", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPath, "a.png");
    // Starts as true, so the false below proves that the call wrote to it.
    bool isNew = true;
    app.FindSharedImage(image, "missing.png", "variant", &isNew);
    // The variable still held the image of a.png, so a failed lookup clears the result and does
    // not leave the old image in it.
    EXPECT_EQ(image, nullptr);
    EXPECT_FALSE(isNew);

    // Without an image face nothing is found (and nothing is thrown).
    Kiln::SetImageResourceParts(nullptr);
    EXPECT_NO_THROW(app.FindSharedImage(image, "a.png", true));
    EXPECT_EQ(image, nullptr);
}

} // namespace

} // namespace resource_manager_test
