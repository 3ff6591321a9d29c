// Image resources: loading a picture or its atlas link, the watched files
// and reloading in place, the lookup through the application's resource
// manager and the resource manager's image face.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/core/resources/AnimInfo.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/graphics/ImageLinkRegistry.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/ResourceImage.h"
#include "framework/graphics/image/ImageWriter.h"
#include "support/AppTestDoubles.h"
#include "support/ErrorLogCapture.h"
#include "support/core_fixture.h"
#include "support/framework/graphics/picture_files.h"
#include "talvo/Exception.h"
#include "talvo/LeftOutFiles.h"

namespace resource_image_test {

namespace {

namespace fs = std::filesystem;

// Writes a w x h picture of one colour.
void WritePicture(const std::string& path, int width, int height, std::uint32_t colour)
{
    // ASSERT_TRUE returns only from this helper, so a failed write is recorded as a failure while
    // the calling test runs on. The folder is created before the write, so callers may name a path
    // in a folder that does not exist yet.
    ImageLib::Image picture;
    ASSERT_TRUE(picture.Allocate(width, height));
    std::fill(picture.Bits(), picture.Bits() + width * height, colour);
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(ImageLib::WritePngFile(path, picture));
}

// Moves the file's last-write time by the seconds (forwards or back).
void ShiftTime(const std::string& path, int seconds)
{
    // The shift is relative to the time the file already has. Rewriting a file twice in quick
    // succession could leave equal time stamps; a shift of whole seconds makes the change visible
    // without waiting.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

// Gives 0 for an image that is not a MemoryImage. The colours the tests expect are all non-zero,
// so a wrong image type shows up as a mismatch rather than a crash.
std::uint32_t FirstPixel(Kiln::Image& image)
{
    auto* memory = dynamic_cast<Kiln::MemoryImage*>(&image);
    return memory ? memory->GetBits()[0] : 0;
}

// GoogleTest builds a new fixture for each test, so each has its own folder. The link registry is
// reached through a global accessor instead, hence it is cleared both before and after a test.
class ResourceImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        Kiln::InstallImageLinkRegistry();
        Kiln::GetImageLinkRegistry().Clear();
    }
    void TearDown() override
    {
        Kiln::GetImageLinkRegistry().Clear();
        Kiln::SetImageLinkReleaser(nullptr);
    }
    std::string Path(const std::string& name) const { return mFolder / name; }

    core_test::TempFolder mFolder;
};

// The alpha picture is found by the underscore before the name, and its blue byte becomes the
// alpha: 0xFF336699 with 0xFF000080 gives 0x80336699.
TEST_F(ResourceImages, APictureLoadsPackedAndWatchesItsFiles)
{
    WritePicture(Path("door.png"), 2, 2, 0xFF336699);
    WritePicture(Path("_door.png"), 2, 2, 0xFF000080);
    Kiln::ResourceImage resource(Path("door.png"), "data");
    ASSERT_FALSE(resource.is_empty());
    auto* image = dynamic_cast<Kiln::MemoryImage*>(resource.GetImage().get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetFilePath(), Path("door.png"));
    // Checked before FirstPixel asks for the bits, so that it sees the state loading left behind.
    EXPECT_TRUE(image->HasPackedBits()) << "purged right after loading";
    EXPECT_EQ(FirstPixel(*image), 0x80336699u);
    EXPECT_EQ(resource.GetImageWatch().GetPath(), Path("door.png"));
    EXPECT_EQ(resource.GetAlphaWatch().GetPath(), Path("_door.png"));
    EXPECT_NE(resource.GetImageWatch().GetLastWriteTime(), 0u);
    EXPECT_GT(resource.size(), 0u);
    EXPECT_EQ(resource.options(), "data");

    // The raw pointer above takes no share in the image, so the resource is still its sole owner
    // here. The shared_ptr that follows is what turns is_used true.
    EXPECT_FALSE(resource.is_used());
    const std::shared_ptr<Kiln::Image> held = resource.GetImage();
    EXPECT_TRUE(resource.is_used()) << "held beyond the resource";
}

// An empty resource answers is_used with true although nobody holds an image. It also watches no
// path, so check_reload has nothing to compare and the resource stays empty.
TEST_F(ResourceImages, AMissingPictureLeavesAnEmptyResourceThatCountsAsInUse)
{
    Kiln::ResourceImage resource(Path("none.png"), "");
    EXPECT_TRUE(resource.is_empty());
    EXPECT_TRUE(resource.is_used());
    EXPECT_EQ(resource.size(), 0u);
    EXPECT_TRUE(resource.GetImageWatch().GetPath().empty());
    resource.check_reload();
    EXPECT_TRUE(resource.is_empty());
}

// A picture the game goes on without is named once, whoever meets it and
// with or without its extension: its file and why.
TEST_F(ResourceImages, APictureThatCannotBeHadIsLoggedOnceWithItsNameAndWhy)
{
    // The record of pictures already named outlives a test, so it is reset here and again at the
    // end; otherwise a name reported elsewhere could suppress a line expected here.
    talvo::left_out_testing::reset();
    testsupport::ErrorLogCapture errors(talvo::log_error);
    fs::create_directories(Path("pictures"));
    core_test::write_file(Path("pictures/broken.png"), "not a picture");
    WritePicture(Path("pictures/whole.png"), 2, 2, 0xFF0000AA);
    struct Case {
        const char* file;
        const char* line; // empty: none
    };
    // Each line holds only the text after the path, starting with the closing quote. The empty
    // string marks the picture that loads and must log nothing.
    const Case cases[] = {
        {"pictures/none.png", "\" is left out: it is missing\n"},
        {"pictures/broken.png", "\" is left out: it cannot be read as a picture (it is damaged, or too large)\n"},
        {"pictures/whole.png", ""},
    };
    Kiln::ResourceImageLoader loader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::size_t before = errors.Text().size();
        const std::string path = Path(c.file);
        // Cuts the four characters of ".png", giving the name as a caller without the extension
        // would pass it.
        const std::string stem = path.substr(0, path.size() - 4);
        if (*c.line) {
            // The first report writes the line. The second comes by another route and without the
            // extension, and returns false; the third repeats the first. The comparison below
            // therefore finds one line for three reports.
            loader.report_empty(path, "");
            EXPECT_FALSE(Kiln::ReportLeftOutPicture(stem, "the test"));
            loader.report_empty(path, "");
        } else {
            Kiln::ResourceImage resource(path, "");
            EXPECT_FALSE(resource.is_empty());
        }
        // Only the text added since this case began is compared, so the earlier cases' lines do
        // not count.
        EXPECT_EQ(errors.Text().substr(before), *c.line ? "[] error: The picture \"" + path + c.line : "");
    }
    talvo::left_out_testing::reset();
}

TEST_F(ResourceImages, ALinkedPictureIsNeverWatchedOrReloaded)
{
    WritePicture(Path("atlas.png"), 4, 4, 0xFF0000AA);
    WritePicture(Path("key.png"), 1, 1, 0xFF0000BB);
    pictures::WriteBytes(Path("key.ilnk"),
                         pictures::Bytes{'t', 'e', 'x',  't', 'u', 'r', 'e', '=', 'a', 't', 'l', 'a', 's', '.', 'p',
                                         'n', 'g', '\n', 'r', 'e', 'c', 't', '=', '1', ',', '1', ',', '2', ',', '2'});
    Kiln::ResourceImage resource(Path("key.png"), "");
    ASSERT_NE(resource.GetImage(), nullptr);
    EXPECT_TRUE(resource.GetImage()->IsLinked());
    // The width of 2 shows that the link was followed: key.png beside it is only 1 x 1.
    EXPECT_EQ(resource.GetImage()->GetWidth(), 2);
    EXPECT_TRUE(resource.GetImageWatch().GetPath().empty());
    EXPECT_TRUE(resource.GetAlphaWatch().GetPath().empty());

    int reloads = 0;
    resource.add_reload_callback([&] { ++reloads; });
    WritePicture(Path("atlas.png"), 4, 4, 0xFF0000CC);
    ShiftTime(Path("atlas.png"), 30);
    ShiftTime(Path("key.ilnk"), 30);
    // Neither the check nor a direct reload has an effect on a linked image: no callback runs, and
    // the pixel keeps the 0xAA of the first atlas although the file now holds 0xCC.
    resource.check_reload();
    resource.reload();
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(resource.GetImage()->ReadPixel(0, 0), Kiln::Color(0, 0, 0xAA, 255));
}

// Here the alpha picture has its underscore after the name. The image is held from the start, to
// show that a reload replaces the pixels inside the same object, so holders need not look it up
// again.
TEST_F(ResourceImages, ChangedFilesReloadIntoTheSameImage)
{
    WritePicture(Path("door.png"), 2, 2, 0xFF112233);
    WritePicture(Path("door_.png"), 2, 2, 0xFF0000FF);
    Kiln::ResourceImage resource(Path("door.png"), "");
    const std::shared_ptr<Kiln::Image> image = resource.GetImage();
    ASSERT_NE(image, nullptr);
    int reloads = 0;
    resource.add_reload_callback([&] { ++reloads; });

    resource.check_reload();
    EXPECT_EQ(reloads, 0) << "nothing changed";

    // A new picture, even of another size.
    WritePicture(Path("door.png"), 3, 1, 0xFF445566);
    ShiftTime(Path("door.png"), 10);
    resource.check_reload();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(resource.GetImage(), image);
    EXPECT_EQ(image->GetWidth(), 3);
    // The picture is now 3 x 1 while door_.png is still 2 x 2, so the alpha stays at the picture's
    // own 0xFF.
    EXPECT_EQ(FirstPixel(*image), 0xFF445566u) << "alpha picture of another size is ignored";

    // Touching only the alpha picture reloads the whole picture.
    WritePicture(Path("door_.png"), 3, 1, 0xFF000040);
    ShiftTime(Path("door_.png"), 10);
    resource.check_reload();
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(FirstPixel(*image), 0x40445566u);

    // Both changed: two reloads. An older time counts as a change too.
    ShiftTime(Path("door.png"), -100);
    ShiftTime(Path("door_.png"), 5);
    // Each watch triggers its own reload of the whole picture, so the count goes from 2 to 4.
    resource.check_reload();
    EXPECT_EQ(reloads, 4);

    // A deleted file reads as time 0: the reload fails and the pixels stay.
    fs::remove(Path("door.png"));
    fs::remove(Path("door_.png"));
    resource.check_reload();
    // The callbacks run only after a reload that succeeded, so the count stays at 4 even though
    // both watches saw a change.
    EXPECT_EQ(reloads, 4);
    EXPECT_EQ(resource.GetImageWatch().GetLastWriteTime(), 0u);
    EXPECT_EQ(FirstPixel(*image), 0x40445566u);

    // Restored: the time differs again.
    WritePicture(Path("door.png"), 1, 1, 0xFF778899);
    // No time shift is needed, since any real time differs from the recorded 0. The alpha picture
    // is still gone, so only one reload is added and the alpha is the picture's own 0xFF.
    resource.check_reload();
    EXPECT_EQ(reloads, 5);
    EXPECT_EQ(FirstPixel(*image), 0xFF778899u);
}

TEST_F(ResourceImages, TheWatchesCallASubclassesReload)
{
    // The override only counts and does not call the base, so a count of 1 proves that the watch
    // goes through the virtual reload.
    struct MaskResource : Kiln::ResourceImage {
        using ResourceImage::ResourceImage;
        void reload() override { ++mine; }
        int mine = 0;
    };
    WritePicture(Path("mask.png"), 1, 1, 0xFF000000);
    MaskResource resource(Path("mask.png"), "");
    ShiftTime(Path("mask.png"), 3);
    resource.check_reload();
    EXPECT_EQ(resource.mine, 1);
}

TEST_F(ResourceImages, TheReloadCallbacksRunInTheOrderTheyCame)
{
    WritePicture(Path("a.png"), 1, 1, 0xFF000000);
    Kiln::ResourceImage resource(Path("a.png"), "");
    std::string order;
    resource.add_reload_callback([&] { order += "b"; });
    resource.add_reload_callback([&] { order += "a"; });
    const std::int32_t c = resource.add_reload_callback([&] { order += "c"; });
    // Removal goes by the id that add_reload_callback returned. The other two keep their order,
    // giving "ba" rather than a sorted "ab".
    resource.remove_reload_callback(c);
    resource.reload();
    EXPECT_EQ(order, "ba");
}

// ---- through the application ----

class ImageLookup : public apptest::AppFixture {
protected:
    // The base fixture is set up first, and the registry must exist before the image loader can be
    // registered with it. TearDown goes the other way: the application goes first and the base
    // fixture last.
    void SetUp() override
    {
        AppFixture::SetUp();
        Kiln::InstallImageLinkRegistry();
        Kiln::InstallImageResourceParts();
        app = std::make_unique<apptest::TestApp>();
        app->mResourceRegistry = std::make_shared<talvo::resources::ResourceManager>();
        Kiln::RegisterImageResourceLoader(*app->mResourceRegistry);
    }
    void TearDown() override
    {
        app.reset();
        Kiln::SetImageResourceParts(nullptr);
        Kiln::GetImageLinkRegistry().Clear();
        Kiln::SetImageLinkReleaser(nullptr);
        AppFixture::TearDown();
    }
    std::string Path(const std::string& name) const { return mFolder / name; }

    std::unique_ptr<apptest::TestApp> app;
    core_test::TempFolder mFolder;
};

TEST_F(ImageLookup, TheApplicationFindsSharedImagesAsImageResources)
{
    WritePicture(Path("a.png"), 2, 1, 0xFF010203);
    std::shared_ptr<Kiln::Image> image;
    app->FindSharedImage(image, Path("a.png"), false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_EQ(FirstPixel(*image), 0xFF010203u);

    // Starts as true so that the false below must have been written by the call. Neither the
    // missing extension nor the variant makes this a new image.
    bool isNew = true;
    std::shared_ptr<Kiln::Image> other;
    app->FindSharedImage(other, Path("a"), "variant", &isNew);
    EXPECT_FALSE(isNew);
    ASSERT_NE(other, nullptr);

    // A picture that cannot be loaded gives an empty image, not an error.
    app->FindSharedImage(image, Path("missing.png"), true);
    // The variable still held the first image, so null shows that a failed lookup overwrites the
    // caller's pointer.
    EXPECT_EQ(image, nullptr);
}

TEST_F(ImageLookup, AnImageTypeOfAnotherClassGivesNoImage)
{
    struct OtherLoader : talvo::resources::ResourceLoader {
        std::shared_ptr<talvo::resources::Resource> load(const std::string& path, const std::string& data) override
        {
            return std::make_shared<talvo::resources::Resource>(path, data);
        }
    };
    // Takes the place of the loader registered in SetUp for the same type name. Its resources are
    // plain Resource objects, so Find gets a valid resource of the wrong class and answers null.
    app->mResourceRegistry->register_loader("kiln::image", std::make_shared<OtherLoader>());
    WritePicture(Path("a.png"), 1, 1, 0xFF000000);
    EXPECT_EQ(Kiln::ResourceImage::Find(Path("a.png")), nullptr);
}

// Covers both ways the manager can be absent: an application without a registry, then no
// application at all. The picture is never written, as the lookup throws in either case.
TEST_F(ImageLookup, FindNeedsTheApplicationsResourceManager)
{
    app->mResourceRegistry.reset();
    EXPECT_THROW(Kiln::ResourceImage::Find(Path("a.png")), talvo::Exception);
    app.reset();
    EXPECT_THROW(Kiln::ResourceImage::Find(Path("a.png")), talvo::Exception);
}

TEST_F(ImageLookup, KeptImagesAreNotPurgedWhenTheApplicationSaysSo)
{
    WritePicture(Path("a.png"), 2, 2, 0xFF445566);
    // Must be set before the resource is built, because loading decides whether the image is
    // purged.
    app->mPurgeImages = false;
    Kiln::ResourceImage resource(Path("a.png"), "");
    auto* image = dynamic_cast<Kiln::MemoryImage*>(resource.GetImage().get());
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->HasPackedBits());
    EXPECT_FALSE(image->GetPurgeAfterUpload());
}

TEST_F(ImageLookup, TheImageFaceAppliesManifestSettings)
{
    WritePicture(Path("strip.png"), 4, 2, 0xFF000000);
    const std::shared_ptr<Kiln::ImageResourceParts> face = Kiln::GetImageResourceParts();
    ASSERT_NE(face, nullptr);
    const std::shared_ptr<Kiln::Image> image = face->FindSharedImage(Path("strip.png"));
    ASSERT_NE(image, nullptr);
    Kiln::MemoryImage* memory = face->AsMemoryImage(*image);
    ASSERT_NE(memory, nullptr);
    Kiln::AnimInfo anim;
    anim.mAnimType = Kiln::AnimInfo::AnimType_Once;
    // Rows come before columns; the differing values 2 and 4 would reveal a swap.
    face->ApplyImageSettings(*memory, false, &anim, 2, 4);
    EXPECT_FALSE(memory->GetPurgeAfterUpload());
    ASSERT_NE(memory->GetAnimation(), nullptr);
    EXPECT_EQ(memory->GetAnimation()->mAnimType, Kiln::AnimInfo::AnimType_Once);
    EXPECT_EQ(memory->GetRows(), 2);
    EXPECT_EQ(memory->GetColumns(), 4);

    // A plain Image is not a MemoryImage, and the face answers null for it instead of throwing.
    Kiln::Image plain;
    EXPECT_EQ(face->AsMemoryImage(plain), nullptr);
}

} // namespace

} // namespace resource_image_test
