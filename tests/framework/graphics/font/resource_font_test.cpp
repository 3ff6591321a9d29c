// Font resources: an image font from a descriptor, the empty resource of a
// missing one, reloading in place when the descriptor changes, the lookup
// through the application's resource manager and the resource manager's font
// face.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/core/app/Graphics.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/font/FontData.h"
#include "framework/graphics/font/FontParts.h"
#include "framework/graphics/font/ImageFont.h"
#include "framework/graphics/font/ResourceFont.h"
#include "resources/ResourceManager.h"
#include "support/AppTestDoubles.h"
#include "support/core_fixture.h"
#include "talvo/Exception.h"

namespace resource_font_test {

namespace {

namespace fs = std::filesystem;

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before the function returns and a test can load it at once. Opening it again truncates it, so a
// second call replaces the descriptor.
void WriteDescriptor(const std::string& path, int widthOfA)
{
    std::ofstream(path, std::ios::binary) << "CreateLayer Main;\nLayerSetCharWidths Main ('A') (" << widthOfA << ");\n";
}

// Moves the stamp relative to its present value, so a test gets a visible change of time without
// sleeping.
void ShiftTime(const std::string& path, int seconds)
{
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

// Throws instead of using an ASSERT macro, because those need a function that returns void. A null
// font ends here too, since dynamic_cast of null gives null. The reference owns nothing: it is
// valid while some shared pointer keeps the font alive.
Kiln::ImageFont& AsImageFont(const std::shared_ptr<Kiln::Font>& font)
{
    auto* image = dynamic_cast<Kiln::ImageFont*>(font.get());
    if (!image)
        throw std::runtime_error("not an image font");
    return *image;
}

// Builds resources directly, with no application, registry or loader. Each test gets its own
// fixture object and so its own folder member.
class ResourceFonts : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return mFolder / name; }
    core_test::TempFolder mFolder;
};

} // namespace

TEST_F(ResourceFonts, ADescriptorBecomesAWatchedImageFont)
{
    WriteDescriptor(Path("font.txt"), 7);
    Kiln::ResourceFont resource(Path("font.txt"), "data");
    ASSERT_FALSE(resource.is_empty());
    Kiln::ImageFont& font = AsImageFont(resource.GetFont());
    EXPECT_TRUE(font.GetFontData()->mInitialized);
    EXPECT_EQ(font.CharWidth(L'A'), 7);
    EXPECT_EQ(resource.size(), static_cast<std::uint32_t>(font.GetMemorySize()));
    EXPECT_EQ(resource.GetDescriptorWatch().GetPath(), Path("font.txt"));
    EXPECT_NE(resource.GetDescriptorWatch().GetLastWriteTime(), 0u);
    EXPECT_EQ(resource.options(), "data");

    // The resource is the sole owner here: the pointer passed to AsImageFont was a temporary, and
    // the plain reference does not count as use. Holding a shared pointer is what turns is_used()
    // true.
    EXPECT_FALSE(resource.is_used());
    std::shared_ptr<Kiln::Font> holder = resource.GetFont();
    EXPECT_TRUE(resource.is_used());
}

TEST_F(ResourceFonts, AMissingDescriptorLeavesAnEmptyResourceNotInUse)
{
    Kiln::ResourceFont resource(Path("none.txt"), "");
    EXPECT_TRUE(resource.is_empty());
    EXPECT_FALSE(resource.is_used());
    EXPECT_EQ(resource.GetFont(), nullptr);
    EXPECT_EQ(resource.size(), 0u);
    EXPECT_TRUE(resource.GetDescriptorWatch().GetPath().empty());
    // Without a font or a watched path both calls must return quietly and must not bring a font
    // into being.
    resource.check_reload();
    resource.reload();
    EXPECT_TRUE(resource.is_empty());
}

TEST_F(ResourceFonts, ADescriptorThatFailsStillGivesAFont)
{
    // The first command is valid and the second unknown, so loading fails part way. The resource
    // still holds a font; mInitialized, not is_empty(), tells the failure.
    std::ofstream(Path("bad.txt"), std::ios::binary) << "CreateLayer Main;\nNoSuchCommand;\n";
    Kiln::ResourceFont resource(Path("bad.txt"), "");
    ASSERT_FALSE(resource.is_empty());
    EXPECT_FALSE(AsImageFont(resource.GetFont()).GetFontData()->mInitialized);
}

TEST_F(ResourceFonts, AnEditedDescriptorReloadsIntoTheSameFont)
{
    const std::string path = Path("font.txt");
    WriteDescriptor(path, 7);
    Kiln::ResourceFont resource(path, "");
    // Keeps the font alive across the reloads, so that the pointer comparison and the reference
    // below stay valid.
    const std::shared_ptr<Kiln::Font> holder = resource.GetFont();
    Kiln::ImageFont& font = AsImageFont(holder);
    // The tag comes from code and not from the descriptor, so finding it later shows that a reload
    // leaves the font's own state alone.
    font.AddTag("kept");
    std::string order;
    // Each callback appends its letter, so one string records both how many reloads ran and in
    // which order: "ab" is one reload, "abab" two.
    resource.add_reload_callback([&] { order += "a"; });
    resource.add_reload_callback([&] { order += "b"; });

    resource.check_reload();
    EXPECT_EQ(order, "") << "nothing changed";

    WriteDescriptor(path, 11);
    // Two quick writes can end up with the same stamp, and the new width would then go unnoticed.
    // Ten seconds ahead makes the change certain.
    ShiftTime(path, 10);
    resource.check_reload();
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(resource.GetFont(), holder);
    EXPECT_EQ(font.CharWidth(L'A'), 11);
    EXPECT_TRUE(font.HasTag("kept"));

    // An older time is a change too; a deleted descriptor reloads into a font
    // that draws nothing.
    ShiftTime(path, -100);
    resource.check_reload();
    EXPECT_EQ(order, "abab");
    fs::remove(path);
    // With the file gone the callbacks still run and the font object stays, which is why 'A'
    // measures 0 while the resource is not empty.
    resource.check_reload();
    EXPECT_EQ(order, "ababab");
    EXPECT_EQ(font.CharWidth(L'A'), 0);
    EXPECT_FALSE(resource.is_empty());
}

// ---- through the application ----

class FontLookup : public apptest::AppFixture {
protected:
    // The application must exist before it can be given a registry, and the registry before the
    // font loader can be registered in it. Find reaches the loader by that path.
    void SetUp() override
    {
        AppFixture::SetUp();
        Kiln::InstallFontParts();
        app = std::make_unique<apptest::TestApp>();
        app->mResourceRegistry = std::make_shared<talvo::resources::ResourceManager>();
        Kiln::RegisterFontResourceLoader(*app->mResourceRegistry);
    }
    // The application goes first, together with its hold on the registry. The hooks set by
    // InstallFontParts are global, so they are cleared to keep them from reaching the next test.
    void TearDown() override
    {
        app.reset();
        Kiln::SetFontResourceParts(nullptr);
        Kiln::GetGraphicsParts().makeSysFont = nullptr;
        AppFixture::TearDown();
    }
    std::string Path(const std::string& name) const { return mFolder / name; }

    std::unique_ptr<apptest::TestApp> app;
    core_test::TempFolder mFolder;
};

TEST_F(FontLookup, FindBuildsTheFontOfAPathAndNothingForAMissingOne)
{
    // Asked before the file exists, then again after it is written: the first miss must not be
    // remembered for that path.
    EXPECT_EQ(Kiln::ResourceFont::Find(Path("font.txt")), nullptr);
    WriteDescriptor(Path("font.txt"), 4);
    const std::shared_ptr<Kiln::Font> font = Kiln::ResourceFont::Find(Path("font.txt"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->CharWidth(L'A'), 4);
    EXPECT_EQ(AsImageFont(font).GetFontData()->mApp, app.get());
}

// A font that cannot be read is no font to draw with: no box of its own is
// shown, and the lookup names the file the failure
// lies in (the picture, when only the picture is damaged) for the box that
// ends the program.
TEST_F(FontLookup, AFontThatCannotBeReadIsAContentErrorNamingItsFile)
{
    // The bytes begin with the PNG signature and then break off, so the picture exists but cannot
    // be decoded.
    std::ofstream(Path("broken.png"), std::ios::binary) << "\x89PNG\r\n\x1A\n cut off";
    std::ofstream(Path("picture.txt"), std::ios::binary) << "CreateLayer Main;\nLayerSetImage Main 'broken.png';\n";
    std::ofstream(Path("wrong.txt"), std::ios::binary) << "CreateLayer Main;\nNoSuchCommand;\n";
    // For each descriptor, the file the error must name and the text its reason must start with.
    const struct {
        const char* descriptor;
        std::string file;
        const char* reason;
    } cases[] = {
        {"picture.txt", Path("broken.png"), "the picture of the font "},
        {"wrong.txt", Path("wrong.txt"), "its descriptor is wrong (Unknown Command)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        try {
            Kiln::ResourceFont::Find(Path(c.descriptor));
            ADD_FAILURE() << "no error";
        } catch (const talvo::ContentError& error) {
            EXPECT_EQ(error.file(), c.file);
            // rfind with position 0 can match at the start alone, so a result of 0 means that the
            // reason begins with the expected text.
            EXPECT_EQ(error.reason().rfind(c.reason, 0), 0u) << error.reason();
        }
        // Asked again, the same answer, from the same resource.
        EXPECT_THROW(Kiln::ResourceFont::Find(Path(c.descriptor)), talvo::ContentError);
    }
    EXPECT_TRUE(boxes.empty()) << "a box of the font's own";
}

TEST_F(FontLookup, AFontTypeOfAnotherClassGivesNoFont)
{
    struct OtherLoader : talvo::resources::ResourceLoader {
        std::shared_ptr<talvo::resources::Resource> load(const std::string& path, const std::string& data) override
        {
            return std::make_shared<talvo::resources::Resource>(path, data);
        }
    };
    // Takes the place of the loader registered in SetUp. It returns a resource that is not a
    // ResourceFont, and the descriptor is written so that a missing file cannot be the cause of
    // the null.
    app->mResourceRegistry->register_loader("kiln::font", std::make_shared<OtherLoader>());
    WriteDescriptor(Path("font.txt"), 4);
    EXPECT_EQ(Kiln::ResourceFont::Find(Path("font.txt")), nullptr);
}

TEST_F(FontLookup, FindNeedsTheApplicationsResourceManager)
{
    // First an application without a registry, then no application at all. Both throw, which keeps
    // them apart from the null given for a missing descriptor.
    app->mResourceRegistry.reset();
    EXPECT_THROW(Kiln::ResourceFont::Find(Path("font.txt")), talvo::Exception);
    app.reset();
    EXPECT_THROW(Kiln::ResourceFont::Find(Path("font.txt")), talvo::Exception);
}

TEST_F(FontLookup, TheFontFaceMakesAndTagsImageFonts)
{
    const auto parts = Kiln::GetFontResourceParts();
    ASSERT_NE(parts, nullptr);

    WriteDescriptor(Path("font.txt"), 4);
    std::shared_ptr<Kiln::Font> described = parts->FindResourceFont(Path("font.txt"));
    ASSERT_NE(described, nullptr);
    Kiln::ImageFont* image = parts->AsImageFont(*described);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(parts->IsFontDataInitialised(*image));
    parts->AddFontTag(*image, "Bold");
    // Tags match without regard to case: "Bold" is found as "BOLD". After tagging, the active
    // layers are not valid until PrepareFont has run.
    EXPECT_TRUE(image->HasTag("BOLD"));
    EXPECT_FALSE(image->AreActiveLayersValid());
    parts->PrepareFont(*image);
    EXPECT_TRUE(image->AreActiveLayersValid());

    // A strip image with a width file.
    std::ofstream(Path("widths.txt"), std::ios::binary) << "3 9 A 5 B 6";
    // The strip is 11 by 9 to fit the width file: 3 is the width of a space, 9 the ascent, and A
    // and B take 5 + 6 = 11 columns.
    auto strip = std::make_shared<Kiln::MemoryImage>(nullptr);
    strip->Create(11, 9);
    std::shared_ptr<Kiln::Font> stripFont = parts->CreateImageFont(strip, Path("widths.txt"));
    ASSERT_NE(parts->AsImageFont(*stripFont), nullptr);
    EXPECT_TRUE(parts->IsFontDataInitialised(*parts->AsImageFont(*stripFont)));
    // The file lists no lower-case letter, so 'a' is measured as 'A': 5 + 6 + 3 + 5 = 19.
    EXPECT_EQ(stripFont->StringWidth(L"AB a"), 5 + 6 + 3 + 5);
    EXPECT_EQ(stripFont->GetAscent(), 9);

    // A missing width file still gives a font object; the initialised flag is what reports the
    // failure.
    std::shared_ptr<Kiln::Font> missing = parts->CreateImageFont(strip, Path("none.txt"));
    EXPECT_FALSE(parts->IsFontDataInitialised(*parts->AsImageFont(*missing)));
}

} // namespace resource_font_test
