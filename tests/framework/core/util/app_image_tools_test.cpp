// The developer tools over images: numbered screenshots, the video
// statistics box and the image dump, with the image operations played by
// doubles.

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

#include "framework/core/util/Paths.h"
#include "platform/posix/utf.h"
#include "support/AppTestDoubles.h"
#include "support/framework/core/TempFolder.h"
#include "support/framework/core/widget_test_support.h"

namespace app_image_tools_test {

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// A picture the doubles hand out as an image.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// One call of writePng or writeJpeg. The pixels are copied, so a test can look at them after the
// tool has let go of its own buffer.
struct Written {
    std::string file; // name within its folder
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    int quality = -1; // JPEG only
};

// Replaces the image operations of the application parts with lambdas over Picture, then builds
// the application. A Picture pointer travels through the tools as a Kiln::Image* and is cast back
// before use, so the tools may hand it on but must never look inside it.
class ImageTools : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The slash at the end is part of the value: the tests append names directly, so "_dump"
        // becomes ".../user/_dump".
        userData = Folder() + "/user/";
        Kiln::SetAppDataFolder(userData);
        Kiln::AppParts& p = Kiln::GetAppParts();
        p.makeMemoryImage = [this](int width, int height) {
            // The picture begins without pixels; the next line gives it width * height zeros. The
            // width is widened to size_t before the multiplication, so the product is not computed
            // in int.
            made.push_back(std::make_shared<Picture>(Picture{width, height, {}}));
            made.back()->pixels.assign(std::size_t(width) * height, 0);
            // Shares ownership with the Picture while exposing a pointer of another type, so the
            // last owner destroys a Picture and not a Kiln::Image. The entry in `made` is a second
            // owner and keeps the picture alive after the tool drops it.
            return std::shared_ptr<Kiln::Image>(made.back(), reinterpret_cast<Kiln::Image*>(made.back().get()));
        };
        // Works only on pointers that came from makeMemoryImage or AddImage, since it casts back
        // to Picture without a check. The assignment replaces whatever the caller's vector held
        // before.
        p.copyImagePixels = [](Kiln::Image* image, std::vector<std::uint32_t>& argb, int& width, int& height) {
            const auto* picture = reinterpret_cast<const Picture*>(image);
            argb = picture->pixels;
            width = picture->width;
            height = picture->height;
            return true;
        };
        // PNG has no quality setting, so -1 is recorded; a test can tell the two writers apart by
        // it as well as by the file name.
        p.writePng = [this](const std::string& path, const std::uint32_t* argb, int width, int height) {
            return Write(path, argb, width, height, -1);
        };
        p.writeJpeg = [this](const std::string& path, const std::uint32_t* argb, int width, int height, int quality) {
            return Write(path, argb, width, height, quality);
        };
        // map::at throws for an image that AddImage did not register, so a stray pointer ends the
        // test instead of yielding empty facts.
        p.describeMemoryImage = [this](Kiln::MemoryImage* image) { return facts.at(image); };
        // Built after the doubles are in place, so a part looked up during construction is already
        // the test's own.
        app = std::make_unique<TestApp>();
    }
    void TearDown() override
    {
        // The application goes before the base class is torn down and while the pictures, facts
        // and clock it may refer to still exist.
        app.reset();
        AppFixture::TearDown();
    }

    // Common end of both writers. `argb` must hold width * height pixels, row after row without
    // padding, because exactly that many are copied.
    bool Write(const std::string& path, const std::uint32_t* argb, int width, int height, int quality)
    {
        // A file is left where the tool put it, so later scans see it.
        std::ofstream(path) << "picture";
        // Only the file name is stored here; the folder goes into `folders` by a push of its own.
        // Both lists grow once in each call, so folders[i] belongs to written[i].
        written.push_back({fs::path(path).filename().string(), width, height,
                           std::vector<std::uint32_t>(argb, argb + std::size_t(width) * height), quality});
        folders.push_back(fs::path(path).parent_path().string());
        return true;
    }

    // Registers a memory image with the application; images are kept in the
    // order they are added.
    Kiln::MemoryImage* AddImage(const Kiln::MemoryImageFacts& f, std::shared_ptr<Picture> picture = nullptr)
    {
        // Without a picture from the caller the image gets one plain opaque colour in the size its
        // facts state. A size of 0 x 0 gives an empty pixel vector.
        if (!picture)
            picture = std::make_shared<Picture>(
                Picture{f.width, f.height, std::vector<std::uint32_t>(std::size_t(f.width) * f.height, 0xFF102030)});
        // The facts hold a raw pointer to the picture, so this list has to own it for the length
        // of the test.
        pictures.push_back(picture);
        // The address of a slot serves as the image's identity, and nothing reads a MemoryImage
        // through it. The index is the number of images registered so far, which limits a test to
        // the 16 slots. Addresses rise with each image, so a container ordered by pointer walks
        // them in the order they were added.
        auto* image = reinterpret_cast<Kiln::MemoryImage*>(&slots[facts.size()]);
        facts[image] = f;
        // Overrides any image pointer in the caller's facts, so that copyImagePixels reaches the
        // picture chosen above.
        facts[image].image = reinterpret_cast<Kiln::Image*>(picture.get());
        app->mMemoryImageSet.insert(image);
        return image;
    }

    // An image with a size and nothing else. A test switches on the buffers it wants counted, so
    // its byte totals can be worked out from the test alone.
    static Kiln::MemoryImageFacts Facts(int width, int height)
    {
        Kiln::MemoryImageFacts f;
        f.width = width;
        f.height = height;
        return f;
    }

    // Declared before the application, so it is destroyed after it and covers its whole life.
    platform::manual_clock clock{5000};
    widgettest::RecordingParts graphics;
    std::string userData;
    std::vector<std::shared_ptr<Picture>> made;
    std::vector<std::shared_ptr<Picture>> pictures;
    std::array<long, 16> slots{};
    std::map<Kiln::MemoryImage*, Kiln::MemoryImageFacts> facts;
    std::vector<Written> written;
    std::vector<std::string> folders;
    std::unique_ptr<TestApp> app;
};

// Binary mode keeps line ends as they were written. A missing file reads as an empty string, which
// then fails the comparison in the test.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Screenshots.

TEST_F(ImageTools, AScreenshotTakesTheNextNumberInItsFolder)
{
    const std::string folder = userData + "_screenshots";
    fs::create_directories(folder);
    // Only image1.png and image7.png have the form "image", digits, ".png". The others miss it by
    // prefix, by a letter or sign next to the digits, or by extension. The highest number is
    // therefore 7 and the next is 8; counting image20.jpg would have given 21.
    for (const char* name : {"image1.png", "image7.png", "shot3.png", "image12x.png", "image-5.png", "image20.jpg"})
        std::ofstream(folder + "/" + name) << "x";

    // Gives the clock 500 ms of pending time and lets 70 ms pass, so the two clock checks at the
    // end have something to detect: a screenshot must drop pending time and move the last tick to
    // the present, or the game would afterwards catch up on it.
    app->Clock().SetPendingTime(500.0);
    clock.advance_ms(70);
    app->TakeScreenshot();
    app->TakeScreenshot();

    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].file, "image8.png");
    EXPECT_EQ(written[1].file, "image9.png");
    EXPECT_EQ(folders[0], folder);
    EXPECT_EQ(written[0].width, 640);
    EXPECT_EQ(written[0].height, 480);
    EXPECT_EQ(made.size(), 2u) << "each screenshot draws into a fresh image";
    EXPECT_EQ(parts.widgets->draws, 0) << "the screen itself is not redrawn";
    EXPECT_EQ(app->Clock().PendingTime(), 0.0);
    EXPECT_EQ(app->Clock().LastTickTime(), platform::time_get_time());
}

// Nothing creates the folder beforehand, and the writer double opens its file without making
// folders. The directory found at the end therefore comes from the screenshot code.
TEST_F(ImageTools, TheFirstScreenshotInAnEmptyFolderIsNumberOne)
{
    app->TakeScreenshot();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].file, "image1.png");
    EXPECT_TRUE(fs::is_directory(userData + "_screenshots"));
}

TEST_F(ImageTools, ScreenshotsGoToTheUserDataFolderWhenTheWorkingFolderTakesNone)
{
    // Takes away the folder given in SetUp, so the destination has to be worked out from the
    // company and product names set next.
    Kiln::SetAppDataFolder("");
    app->mCompanyName = "Studio";
    app->mProductName = "Game";
    fwtest::WorkingFolder here(Folder() + "/work");
    // A plain file of that name prevents a folder from being created there. The relative path
    // resolves inside the folder `here` stands for.
    std::ofstream("_screenshots") << "a file where the folder would go";

    app->TakeScreenshot();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(folders[0], Folder() + "/data/Studio/Game/_screenshots");
}

// A home that takes no files (a file stands where the user-data folder
// should be): no screenshot and no dump, and nothing is written into or
// removed from the working folder, which is the program's own.
TEST_F(ImageTools, WithoutAUserDataFolderTheWorkingFolderIsLeftAlone)
{
    Kiln::SetAppDataFolder("");
    // No directory can be created below a plain file, so every path under "data" fails.
    std::ofstream(Folder() + "/data") << "not a folder";
    fwtest::WorkingFolder here(Folder() + "/program");
    fs::create_directories("_dump");
    // Placed where a dump into the working folder would clear and write. The tool empties its dump
    // folder first, so this file would vanish if the working folder were taken as a fallback.
    std::ofstream("_dump/img0001.png") << "the program's own";

    app->TakeScreenshot();
    app->DumpImageList();
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(folders.empty());
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Folder() + "/program"))
        files.push_back(fs::relative(entry.path(), Folder() + "/program").string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"_dump", "_dump/img0001.png"}));
}

// The video statistics.

TEST_F(ImageTools, TheVideoStatisticsCountTexturesByFormat)
{
    // Each texture takes 320 * 400 * 4 = 512,000 bytes, which is 500 KB; the three together make
    // the 1,500 KB of the A8R8G8B8 line and of the unpacked total.
    for (int i = 0; i < 3; ++i) {
        Kiln::MemoryImageFacts f = Facts(320, 400);
        f.hasTextureData = true;
        f.textureFormat = 1;
        f.textureMemory = 512000;
        AddImage(f);
    }
    // Has two sizes that the text uses in different places. Its 8,192 bytes of texture memory go
    // into the overall total, 1,500 + 8 = 1,508 KB. Its packed size of 3,072 bytes gives the 3 KB
    // in the R5G6B5 line and in the packed total. It adds nothing to the unpacked total.
    Kiln::MemoryImageFacts packed = Facts(64, 64);
    packed.hasTextureData = true;
    packed.textureFormat = 4;
    packed.textureMemory = 8192;
    packed.hasPackedBits = true;
    packed.packedSize = 3072;
    AddImage(packed);
    AddImage(Facts(10, 10)); // no texture: counted as an image only
    auto sound = std::make_unique<FakeSoundManager>();
    // Set before the move, because `sound` no longer points to the manager afterwards.
    sound->loadedSounds = 6;
    app->mSoundManager = std::move(sound);
    app->mVSyncUpdates = true;

    EXPECT_EQ(app->GetSystemInfoText(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Video Stats");
    EXPECT_EQ(platform::utf8_from_utf16(boxes[0].text), "3D-Mode is On (3D is Recommended on this system)\r\n"
                                                        "VSyncUpdates is On\r\n\r\n"
                                                        "Num Images: 5\r\n"
                                                        "Num Sounds: 6\r\n"
                                                        "Texture Memory: 1,508 KB\r\n"
                                                        "Usage memmory:\n"
                                                        "A8R8G8B8: 3 - 1,500 KB\r\n"
                                                        "A4R4G4B4: 0 - 0 KB\r\n"
                                                        "R5G6B5: 1 - 3 KB\r\n"
                                                        "Palette8: 0 - 0 KB\r\n"
                                                        "Texture Packed Memory: 3 KB\r\n"
                                                        "Texture UnPacked Memory: 1,500 KB\r\n");
}

// The image dump.

TEST_F(ImageTools, ADumpOfNoImagesIsAPageWithTotalsOnly)
{
    app->DumpImageList();
    const std::string page = ReadText(userData + "_dump/imagelist.html");
    const std::string head = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>";
    // A search that may match only at position 0 is a test for a prefix.
    ASSERT_EQ(page.rfind(head, 0), 0u);
    // The time stamp differs from run to run, so the exact comparison starts behind it. `stamp` is
    // the position of the line feed, and stamp + 1 skips it.
    const std::size_t stamp = page.find("\n</B></FONT><BR>");
    ASSERT_NE(stamp, std::string::npos) << "the time stamp ends with its line feed";
    EXPECT_EQ(page.substr(stamp + 1),
              "</B></FONT><BR>Total Image Allocation: 0 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>"
              "<TD>Totals</TD><TD>0</TD><TD>0</TD><TD>0</TD><TD>0</TD><TD>0</TD>"
              "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>0</TD><TD>0</TD><TD>0</TD>"
              "<TD>&nbsp;</TD></TABLE></CENTER></BODY></HTML>");
    EXPECT_TRUE(written.empty());
}

TEST_F(ImageTools, TheDumpListsImagesLargestFirstWithTheirSizes)
{
    // 2 * 2 pixels of 4 bytes make 16. The angle brackets in the path must reach the page escaped,
    // or a browser would take them for a tag.
    Kiln::MemoryImageFacts small = Facts(2, 2);
    small.hasBits = true; // 16
    small.path = "images/a<b>.png";
    // Has nearly every kind of buffer, to fill the columns of one row. Its total is 400 + 1,124 +
    // 1,024 + 2,048 + 100 + 100 + 1,500 = 6,296 bytes.
    Kiln::MemoryImageFacts big = Facts(10, 10);
    big.hasBits = true;        // 400
    big.hasColorTable = true;  // 1124
    big.hasNativeAlpha = true; // 1024 with a colour table
    big.hasTextureData = true;
    big.textureFormat = 2;
    big.textureMemory = 2048;
    big.hasAlphaRuns = true;    // 100
    big.hasAdditiveRuns = true; // 100
    big.hasPackedBits = true;
    big.packedSize = 1500;
    big.isVolatile = true;
    big.hasTrans = true;
    Kiln::MemoryImageFacts twin = small;
    twin.path = "images/twin.png";
    AddImage(small);
    // Added second, so it can only come first in the page by its size. The two small images on
    // either side have equal totals and test that the sort is stable.
    AddImage(big);
    AddImage(twin);

    app->DumpImageList();
    const std::string page = ReadText(userData + "_dump/imagelist.html");
    // 6,296 + 16 + 16. The mBits column of the totals row adds up in the same way: 400 + 16 + 16 =
    // 432.
    EXPECT_NE(page.find("Total Image Allocation: 6,328 bytes<BR>"), std::string::npos);
    // The number in the file names is the position after sorting, so this image is 0000 although
    // it was added second. A column that does not apply is filled with &nbsp;, which keeps the
    // cells of all rows aligned.
    const std::string bigRow =
        "<TR><TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>"
        "<TD ALIGN=RIGHT>10 x 10<BR>6,296 bytes</TD><TD>mBits<BR>400</TD><TD>PackedMemory<BR>1,500</TD>"
        "<TD>Palletized<BR>1,124</TD><TD>Texture<BR>A4R4G4B4<BR>2,048</TD><TD>Volatile</TD><TD>&nbsp;</TD>"
        "<TD>&nbsp;</TD><TD>HasTrans</TD><TD>NativeAlpha<BR>1,024</TD><TD>RLAlpha<BR>100</TD>"
        "<TD>RLAdditive<BR>100</TD><TD>&nbsp;</TD></TR>";
    EXPECT_NE(page.find(bigRow), std::string::npos) << page;
    // Equal totals keep their order; paths are shown as text.
    const std::size_t first = page.find("<TD>images/a&lt;b&gt;.png</TD>");
    const std::size_t second = page.find("<TD>images/twin.png</TD>");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_NE(page.find("<TD ALIGN=RIGHT>2 x 2<BR>16 bytes</TD><TD>mBits<BR>16</TD><TD>&nbsp;</TD>"), std::string::npos);
    EXPECT_NE(page.find("<TD>Totals</TD><TD>6,328</TD><TD>432</TD><TD>1,500</TD><TD>1,124</TD><TD>2,048</TD>"
                        "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>1,024</TD><TD>100</TD>"
                        "<TD>100</TD><TD>&nbsp;</TD></TABLE>"),
              std::string::npos);

    std::vector<std::string> files;
    for (const Written& w : written)
        files.push_back(w.file);
    // For each image the thumbnail is written before the full picture; the later checks rely on
    // this when they pick entries of `written` by index.
    EXPECT_EQ(files, (std::vector<std::string>{"thumb0000.jpg", "img0000.png", "thumb0001.jpg", "img0001.png",
                                               "thumb0002.jpg", "img0002.png"}));
    EXPECT_EQ(written[0].quality, 80);
    // Entry 1 is img0000.png, the full picture: it keeps the image's own width of 10, not the 64
    // of a thumbnail.
    EXPECT_EQ(written[1].width, 10);
}

TEST_F(ImageTools, AThumbnailSamplesTheNearestPixels)
{
    // A single pixel enlarged to 64 x 64 must fill all 4,096 places with its colour.
    auto one = std::make_shared<Picture>(Picture{1, 1, {0xFFABCDEF}});
    AddImage(Facts(1, 1), one);
    auto strip = std::make_shared<Picture>(Picture{128, 2, {}});
    // Each value names its source: row * 1000 + column, so 1011 can only come from row 1, column
    // 11.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 128; ++x)
            strip->pixels.push_back(std::uint32_t(y * 1000 + x));
    Kiln::MemoryImageFacts stripFacts = Facts(128, 2);
    // Counts 128 * 2 * 4 = 1,024 bytes, while the single pixel has no buffer flagged and counts 0.
    // This settles the order of the two images.
    stripFacts.hasBits = true;
    AddImage(stripFacts, strip);

    app->DumpImageList();
    // Two files for each image: entries 0 and 2 are the thumbnails, 1 and 3 the full pictures.
    ASSERT_EQ(written.size(), 4u);
    // The strip is larger: it comes first.
    const std::vector<std::uint32_t>& stripThumb = written[0].pixels;
    ASSERT_EQ(stripThumb.size(), 4096u);
    // Samples are taken at the middle of each thumbnail pixel. Column 5 gives 5.5 * 128 / 64 = 11.
    // Row 31 gives 31.5 * 2 / 64 = 0.98, cut to 0, and row 32 gives 1.02, cut to 1.
    EXPECT_EQ(stripThumb[0], 1u);              // x 0 -> column (0.5 * 128) / 64 = 1
    EXPECT_EQ(stripThumb[63], 127u);           // x 63 -> column 127
    EXPECT_EQ(stripThumb[31 * 64 + 5], 11u);   // row 31 -> row 0
    EXPECT_EQ(stripThumb[32 * 64 + 5], 1011u); // row 32 -> row 1
    const std::vector<std::uint32_t>& oneThumb = written[2].pixels;
    EXPECT_EQ(std::count(oneThumb.begin(), oneThumb.end(), 0xFFABCDEFu), 4096);
}

TEST_F(ImageTools, ADumpStartsFromAnEmptyFolderAndSkipsImagesWithoutPixels)
{
    const std::string dump = userData + "_dump";
    // A subfolder and a file remain from before; clearing has to remove both kinds of entry.
    fs::create_directories(dump + "/old");
    std::ofstream(dump + "/img0042.png") << "from the last dump";
    AddImage(Facts(0, 0));

    // Pending time that the dump must drop, as a screenshot does.
    app->Clock().SetPendingTime(200.0);
    app->DumpImageList();
    EXPECT_FALSE(fs::exists(dump + "/img0042.png"));
    EXPECT_FALSE(fs::exists(dump + "/old"));
    EXPECT_TRUE(fs::exists(dump + "/imagelist.html"));
    EXPECT_TRUE(written.empty()) << "an image of no size gets no pictures";
    EXPECT_EQ(app->Clock().PendingTime(), 0.0);
}

} // namespace app_image_tools_test
