// Image links: the link file's lines, the texture path, and the registry's
// sharing of atlas textures among link images, also across threads.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/ImageLinkRegistry.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageWriter.h"
#include "support/ErrorLogCapture.h"
#include "support/core_fixture.h"
#include "support/framework/graphics/picture_files.h"
#include "talvo/LeftOutFiles.h"

namespace image_link_test {

namespace {

using Kiln::ImageLinkInfo;
using Kiln::IntRect;

// The size goes along with the pointer, so a case can hold a NUL or end without a line break and
// still be parsed to its full length.
ImageLinkInfo Parse(const std::string& text) { return Kiln::ParseImageLink(text.data(), text.size()); }

TEST(ImageLinkFile, LinesSetTheRectangleAndTheTexture)
{
    // The cases without a usable rect line expect a default IntRect. "rect=1,2,3,4,5" is one: a
    // fifth number voids the whole line instead of being cut off, while other text after the
    // fourth separator is ignored.
    struct Case {
        const char* name;
        // A std::string rather than a char pointer, because the NUL case needs an explicit length;
        // built from the bare literal it would stop at "ab" and prove nothing about the bytes
        // after it.
        std::string text;
        IntRect rect;
        std::string texture;
    } cases[] = {
        {"CR LF lines", "texture=atlas.png\r\nrect=64,0,32,48\r\n", {64, 0, 32, 48}, "atlas.png"},
        {"LF lines lose no character", "texture=atlas.png\nrect=0,0,8,8", {0, 0, 8, 8}, "atlas.png"},
        {"the last line is taken whole", "rect=1,2,3,4\r\ntexture=a.png\r", {1, 2, 3, 4}, "a.png\r"},
        {"blanks around numbers and separators", "rect= 1 ; 2 ;\t3 ;4\r\n", {1, 2, 3, 4}, ""},
        {"negative numbers", "rect=-1,+2,3,4", {-1, 2, 3, 4}, ""},
        {"blank-separated numbers", "rect=0 0 256 128", {}, ""},
        {"five numbers", "rect=1,2,3,4,5", {}, ""},
        {"three numbers", "rect=1,2,3", {}, ""},
        {"a trailing separator", "rect=0,0,256,128,", {0, 0, 256, 128}, ""},
        {"something after the fourth", "rect=1,2,3,4;x", {1, 2, 3, 4}, ""},
        {"a number over 32 bits", "rect=1,2,3,4294967296", {}, ""},
        {"the largest numbers", "rect=2147483647,-2147483648,0,0", {2147483647, -2147483647 - 1, 0, 0}, ""},
        {"a blank after the equals sign stays", "texture= atlas.png", {}, " atlas.png"},
        {"keywords are lower case and start the line", "Texture=a.png\n rect=1,2,3,4\nTEXTURE=b", {}, ""},
        {"a later line wins", "texture=a\r\nrect=1,1,1,1\r\ntexture=b\r\nrect=2,2,2,2", {2, 2, 2, 2}, "b"},
        {"a NUL ends the name", std::string("texture=ab\0cd\r\n", 14), {}, "ab"},
        {"comments and empty lines", "\n\r\n# atlas\r\ntexture=t.png\n\n", {}, "t.png"},
        {"nothing", "", {}, ""},
    };
    for (const Case& c : cases) {
        const ImageLinkInfo info = Parse(c.text);
        EXPECT_EQ(info.mRect, c.rect) << c.name;
        EXPECT_EQ(info.mTextureName, c.texture) << c.name;
    }
}

TEST(ImageLinkFile, OnlyTheFirst1024BytesAreRead)
{
    // With the line break that follows, the filler takes bytes 0 to 1000, so the texture line
    // starts at byte 1001 and straddles the limit.
    std::string text(1000, '#');
    text += "\ntexture=abcdefghijklmnopqrstuvwxyz\nrect=1,2,3,4";
    const ImageLinkInfo info = Parse(text);
    // The 8 characters of "texture=" end at byte 1009, which leaves 1024 - 1009 = 15 bytes of the
    // name: "abcdefghijklmno". A cut line still counts as a line.
    EXPECT_EQ(info.mTextureName, std::string("abcdefghijklmnopqrstuvwxyz").substr(0, 1024 - 1001 - 8));
    // The rect line lies wholly past the limit, so the rectangle keeps its default.
    EXPECT_EQ(info.mRect, IntRect());
}

TEST(ImageLinkFile, TheTexturePathStartsInThePicturesFolder)
{
    // Only backslash steps are resolved, from left to right. For "gfx/items" and
    // "sub\..\..\atlas.png" the first step back cancels "sub" and the second removes "items",
    // which gives "gfx/atlas.png". An empty name still yields the folder with its slash.
    struct Case {
        std::string folder;
        std::string name;
        std::string path;
    } cases[] = {
        {"gfx/items", "atlas.png", "gfx/items/atlas.png"},
        {"gfx/items", "..\\atlas.png", "gfx/atlas.png"},
        {"gfx/items", "..\\..\\atlas.png", "atlas.png"},
        // Once the folder has no "/" left the steps end; the rest stays.
        {"gfx/items", "..\\..\\..\\atlas.png", "..\\atlas.png"},
        {"", "..\\atlas.png", "atlas.png"},
        {"", "atlas.png", "atlas.png"},
        {"gfx", "", "gfx/"},
        // A step further in removes the component before it.
        {"gfx/items", "sub\\..\\atlas.png", "gfx/items/atlas.png"},
        {"gfx/items", "a\\b\\..\\..\\atlas.png", "gfx/items/atlas.png"},
        {"gfx/items", "sub\\..\\..\\atlas.png", "gfx/atlas.png"},
        {"gfx/items", "..\\sub\\..\\atlas.png", "gfx/atlas.png"},
        {"", "sub\\..\\..\\atlas.png", "..\\atlas.png"},
        // Forward slashes are left to the file layer.
        {"gfx/items", "sub/../atlas.png", "gfx/items/sub/../atlas.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kiln::ResolveLinkTexturePath(c.folder, c.name), c.path) << c.folder << " + " << c.name;
}

// The registry is one object for the whole process, so the fixture empties it on both sides of
// each test. Otherwise link infos and textures of one test would be seen by the next.
class ImageLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown takes the releaser away, so the registry has to be installed anew for each
        // test.
        Kiln::InstallImageLinkRegistry();
        Registry().Clear();
    }
    void TearDown() override
    {
        // Links held in local variables of a test are destroyed when its body ends, before this
        // runs, so their release still finds the releaser in place.
        Registry().Clear();
        Kiln::SetImageLinkReleaser(nullptr);
    }

    static Kiln::ImageLinkRegistry& Registry() { return Kiln::GetImageLinkRegistry(); }

    std::string Path(const std::string& name) const { return mFolder / name; }
    void WriteText(const std::string& name, const std::string& text) const
    {
        pictures::WriteBytes(Path(name), pictures::Bytes(text.begin(), text.end()));
    }
    // A 4x4 atlas whose pixel (x, y) is 0xFF0000yx plus base.
    void WriteAtlas(const std::string& name, std::uint32_t base = 0) const
    {
        ImageLib::Image atlas;
        // A failing ASSERT returns from this helper only; the calling test goes on and then fails
        // at its first load.
        ASSERT_TRUE(atlas.Allocate(4, 4));
        // Each pixel tells its own position through the blue channel: x = 1, y = 2 gives
        // 0xFF000021. A wrong offset therefore shows up as a wrong colour.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                atlas.Bits()[y * 4 + x] = 0xFF000000u + base + static_cast<std::uint32_t>(y << 4 | x);
        // Atlases may lie in nested folders that do not exist yet. Link files written into such a
        // folder rely on the atlas being written first.
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        ASSERT_TRUE(ImageLib::WritePngFile(Path(name), atlas));
    }

    core_test::TempFolder mFolder;
};

TEST_F(ImageLinks, APictureWithALinkFileIsARectangleOfTheAtlas)
{
    WriteAtlas("gfx/items/atlas.png");
    WriteText("gfx/items/key.ilnk", "texture=atlas.png\r\nrect=1,2,2,1\r\n");
    // The request names the picture, key.png, which is never written; the link file beside it is
    // found by exchanging the extension for ".ilnk".
    const std::shared_ptr<Kiln::Image> link = Registry().LoadLink(Path("gfx/items/key.png"), true);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->IsLinked());
    EXPECT_EQ(link->GetWidth(), 2);
    EXPECT_EQ(link->GetHeight(), 1);
    EXPECT_EQ(link->GetAtlasX(), 1);
    EXPECT_EQ(link->GetAtlasY(), 2);
    ASSERT_NE(link->GetParent(), nullptr);
    EXPECT_EQ(link->GetParent()->GetFilePath(), Path("gfx/items/atlas.png"));
    // The file path belongs to the shared texture, not to the link that shows a part of it.
    EXPECT_TRUE(link->GetFilePath().empty());
    // The link's pixel (0, 0) is the atlas pixel (1, 2), hence blue 0x21; one step right is (2,
    // 2), hence 0x22.
    EXPECT_EQ(link->ReadPixel(0, 0), Kiln::Color(0, 0, 0x21, 255));
    EXPECT_EQ(link->ReadPixel(1, 0), Kiln::Color(0, 0, 0x22, 255));
    EXPECT_EQ(Registry().GetLinkCount(Path("gfx/items/atlas.png")), 1);

    // Up the folder tree, and from a picture without extension.
    WriteAtlas("gfx/atlas.png");
    WriteText("gfx/items/up.ilnk", "texture=..\\atlas.png\r\nrect=0,0,1,1");
    // This texture path is resolved from the folder of the requested picture, data.old, and not
    // from that of the link file: the step back removes "data.old" and leads to gfx/atlas.png.
    WriteText("data.ilnk", "texture=..\\gfx\\atlas.png\r\nrect=0,0,1,1");
    // The returned pointer is a temporary that dies at the end of this statement, which releases
    // the link and its texture before the count is taken.
    EXPECT_NE(Registry().LoadLink(Path("gfx/items/up.png"), true), nullptr);
    EXPECT_EQ(Registry().GetLinkCount(Path("gfx/atlas.png")), 0) << "the link made above is gone already";
    // The extension is cut at the last dot of the path even when that dot is in a folder name, so
    // "data.old/pic" turns into "data.ilnk".
    EXPECT_NE(Registry().LoadLink(Path("data.old/pic"), true), nullptr) << "the link file is data.ilnk";
}

TEST_F(ImageLinks, LinksShareOneTextureUntilTheLastGoes)
{
    WriteAtlas("atlas.png");
    WriteText("a.ilnk", "texture=atlas.png\r\nrect=0,0,1,1");
    WriteText("b.ilnk", "texture=atlas.png\r\nrect=1,1,1,1");
    std::shared_ptr<Kiln::Image> a = Registry().LoadLink(Path("a.png"), true);
    std::shared_ptr<Kiln::Image> b = Registry().LoadLink(Path("b.png"), true);
    std::shared_ptr<Kiln::Image> a2 = Registry().LoadLink(Path("a.png"), true);
    ASSERT_TRUE(a && b && a2);
    EXPECT_NE(a, a2) << "every request makes a new link";
    EXPECT_EQ(a->GetParent(), b->GetParent());
    // The count is of living links, not of link files: a and a2 come from the same file and count
    // twice.
    EXPECT_EQ(Registry().GetLinkCount(Path("atlas.png")), 3);

    a.reset();
    a2.reset();
    EXPECT_EQ(Registry().GetLinkCount(Path("atlas.png")), 1);
    // A weak pointer, since a shared one would keep the texture alive and hide whether the last
    // link lets it go. It has to be taken while b still exists.
    const std::weak_ptr<Kiln::Image> texture = b->GetParent();
    b.reset();
    EXPECT_EQ(Registry().GetLinkCount(Path("atlas.png")), 0);
    EXPECT_TRUE(texture.expired()) << "the texture goes with its last link";

    // The next request decodes the file again.
    WriteAtlas("atlas.png", 0x80);
    std::shared_ptr<Kiln::Image> again = Registry().LoadLink(Path("a.png"), true);
    ASSERT_NE(again, nullptr);
    // The rewritten atlas has 0x80 added to each pixel. Blue 0 here would mean that the old
    // texture was still in use.
    EXPECT_EQ(again->ReadPixel(0, 0), Kiln::Color(0, 0, 0x80, 255));
}

TEST_F(ImageLinks, MissingFilesAreAskedForAgainAndUnusableOnesAreRemembered)
{
    EXPECT_EQ(Registry().LoadLink(Path("late.png"), true), nullptr);
    // LoadLink takes the picture's path, HasLinkInfo that of the link file. A missing link file
    // leaves no entry, which is what lets the later request find it.
    EXPECT_FALSE(Registry().HasLinkInfo(Path("late.ilnk")));
    WriteAtlas("atlas.png");
    WriteText("late.ilnk", "texture=atlas.png\r\nrect=0,0,2,2");
    EXPECT_NE(Registry().LoadLink(Path("late.png"), true), nullptr) << "found once it exists";

    // Read once per run: later edits are not seen.
    WriteText("late.ilnk", "texture=other.png\r\nrect=0,0,2,2");
    // other.png does not exist, so a successful load shows that the first contents of the link
    // file were used.
    EXPECT_NE(Registry().LoadLink(Path("late.png"), true), nullptr);

    WriteText("junk.ilnk", "nothing useful");
    EXPECT_EQ(Registry().LoadLink(Path("junk.png"), true), nullptr);
    EXPECT_TRUE(Registry().HasLinkInfo(Path("junk.ilnk")));
    // This text would now name a usable atlas; the request still fails because the entry made from
    // the junk text is not read again.
    WriteText("junk.ilnk", "texture=atlas.png");
    EXPECT_EQ(Registry().LoadLink(Path("junk.png"), true), nullptr) << "the empty entry stays";

    // A texture that does not decode, and a link without a rectangle.
    WriteText("broken.ilnk", "texture=none.png\r\nrect=0,0,1,1");
    EXPECT_EQ(Registry().LoadLink(Path("broken.png"), true), nullptr);
    WriteText("norect.ilnk", "texture=atlas.png");
    // Unlike a missing texture, a missing rectangle does not fail the request: it gives a link of
    // size zero.
    const std::shared_ptr<Kiln::Image> empty = Registry().LoadLink(Path("norect.png"), true);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetWidth(), 0);
    EXPECT_EQ(empty->GetHeight(), 0);
}

// A texture name that holds a control character or climbs out of the
// game's folders opens nothing: the link file is named once with why; one
// whose steps stay inside is found.
TEST_F(ImageLinks, ATextureNameThatNamesNothingNamesItsLinkFile)
{
    // The reset comes before the first load because the cases below count how often a link file is
    // named.
    talvo::left_out_testing::reset();
    WriteAtlas("sub/atlas.png");
    std::string far;
    // Forty steps are more than the folders of a usual temporary path, so some remain once the
    // folder is used up.
    for (int i = 0; i < 40; ++i)
        far += "..\\";
    far += "atlas.png";
    struct Case {
        const char* link;
        // In the control case the escape "\x01" ends only because "l" is no hex digit. A letter
        // from a to f after it would become part of the escape.
        std::string texture;
        const char* reason; // null: found
    } cases[] = {
        {"climb", far, "it leads outside the game's folders"},
        {"control", "sub\\at\x01las.png", "it holds a control character"},
        {"inside", "sub\\..\\sub\\atlas.png", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // A fresh capture for each case, opened before the load, keeps the messages of one case
        // out of the next one's text.
        testsupport::ErrorLogCapture log;
        WriteText(std::string(c.link) + ".ilnk", "texture=" + c.texture + "\r\nrect=0,0,2,2");
        // The second request must give the same result as the first without adding another
        // message.
        for (int i = 0; i < 2; ++i) {
            const std::shared_ptr<Kiln::Image> image = Registry().LoadLink(Path(std::string(c.link) + ".png"), true);
            EXPECT_EQ(image == nullptr, c.reason != nullptr);
        }
        const std::string text = log.Text();
        if (!c.reason) {
            EXPECT_EQ(text, "");
            continue;
        }
        // The name passes through shown_content_name on this side too, since the raw texture text
        // may hold a control character.
        const std::string line = "The picture link \"" + Path(std::string(c.link) + ".ilnk") + "\" names \"" +
                                 talvo::shown_content_name(c.texture) + "\", which is left out: " + c.reason;
        const std::size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << text;
        // If the line was not found at all, at + 1 wraps round to 0 and this search finds nothing
        // either, so only the check above fails.
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << "named once: " << text;
    }
}

TEST_F(ImageLinks, ClearDropsTheRegistrysTextures)
{
    WriteAtlas("atlas.png");
    WriteText("a.ilnk", "texture=atlas.png\r\nrect=0,0,1,1");
    std::shared_ptr<Kiln::Image> link = Registry().LoadLink(Path("a.png"), true);
    ASSERT_NE(link, nullptr);
    Registry().Clear();
    EXPECT_EQ(Registry().GetLinkCount(Path("atlas.png")), 0);
    EXPECT_FALSE(Registry().HasLinkInfo(Path("a.ilnk")));
    // The registry gives up its own hold only. The link has shared ownership of its texture, so
    // images already handed out stay usable after Clear.
    EXPECT_NE(link->GetParent(), nullptr) << "the link still holds its texture";
    link.reset(); // releasing an unknown texture does nothing
}

TEST_F(ImageLinks, LoaderThreadsShareTheRegistry)
{
    WriteAtlas("atlas.png");
    for (int i = 0; i < 4; ++i)
        WriteText("p" + std::to_string(i) + ".ilnk", "texture=atlas.png\r\nrect=0,0,2,2");
    std::vector<std::thread> threads;
    // One list per thread, all made before the threads start: each thread appends to its own list,
    // so no lock is needed and the outer vector never changes while they run.
    std::vector<std::vector<std::shared_ptr<Kiln::Image>>> kept(4);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while earlier threads are running.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // The offset by t makes the threads ask for different link files at equal i, while
                // all of them need the same atlas.
                auto link = Registry().LoadLink(Path("p" + std::to_string((t + i) % 4) + ".png"), true);
                // Links of even i are kept, 25 per thread. The others die at the end of their
                // iteration, so releases run alongside the loads of other threads.
                if (i % 2 == 0)
                    kept[static_cast<std::size_t>(t)].push_back(std::move(link));
            }
        });
    }
    // All threads must have ended before the lists are read.
    for (std::thread& thread : threads)
        thread.join();
    const Kiln::Image* texture = nullptr;
    for (const auto& links : kept) {
        ASSERT_EQ(links.size(), 25u);
        for (const auto& link : links) {
            ASSERT_NE(link, nullptr);
            if (!texture)
                texture = link->GetParent().get();
            // Each thread keeps its very first link, so once loaded the texture never loses its
            // last link and is not decoded a second time.
            EXPECT_EQ(link->GetParent().get(), texture) << "one texture for all";
        }
    }
    // 4 threads with 25 kept links each; a lost or doubled count from a race would show here.
    EXPECT_EQ(Registry().GetLinkCount(Path("atlas.png")), 100);
    kept.clear();
    EXPECT_EQ(Registry().GetLinkCount(Path("atlas.png")), 0);
}

} // namespace

} // namespace image_link_test
