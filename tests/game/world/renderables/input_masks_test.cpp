// Input masks: bits from the alpha of tiny pictures (written as PNG files by
// the project's own writer), reads outside the picture, the picture form,
// the resource's reload after the file changes or goes, and the lookup
// through the application's resource manager.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "game/world/renderables/InputMasks.h"
#include "resources/ResourceManager.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "support/AppTestDoubles.h"
#include "support/game/world/renderables_fixture.h"
#include "talvo/Exception.h"

namespace input_masks_test {

namespace {

using namespace renderables_test;
namespace kv = talvo::kiln_game::kv_engine;

// 3 x 2, solid only at (2, 1), with alpha 1 and a colour that must not
// matter.
std::shared_ptr<Kiln::MemoryImage> corner_picture()
{
    // The alpha is the top byte. The one solid pixel has the lowest alpha that is not zero, and
    // the clear ones still carry a colour, so neither a higher threshold nor a test of the colour
    // would give this shape.
    return picture(3, 2, [](int x, int y) { return (x == 2 && y == 1) ? 0x01FFFFFFu : 0x00FF00FFu; });
}

TEST(InputMaskImage, ABitPerPixelSetWhereTheAlphaIsNotZero)
{
    auto source = corner_picture();
    kv::InputMaskImage mask;
    mask.init(*source);
    EXPECT_EQ(mask.GetWidth(), 3);
    EXPECT_EQ(mask.GetHeight(), 2);
    ASSERT_EQ(mask.bits().size(), 1u);
    // Bits are numbered row by row, so (2, 1) is bit 1 * 3 + 2 = 5. All six pixels fit into one
    // word.
    EXPECT_EQ(mask.bits()[0], 1u << 5);

    const struct {
        // The reads beyond each edge must give 0 and not wrap into a neighbouring row. The last x
        // is the smallest int, written as a difference because 2147483648 itself does not fit an
        // int.
        int x, y, alpha;
    } reads[] = {{2, 1, 255}, {0, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {3, 0, 0}, {0, 2, 0}, {2, -1, 0}, {-2147483647 - 1, 1, 0}};
    for (const auto& r : reads) {
        const Kiln::Color c = mask.ReadPixel(r.x, r.y);
        // A set bit reads as fully opaque, so the source alpha of 1 comes back as 255.
        EXPECT_EQ(c.mAlpha, r.alpha) << r.x << "," << r.y;
        EXPECT_EQ(c.mRed + c.mGreen + c.mBlue, 0);
    }
    EXPECT_EQ(mask.GetMemorySize(), int(sizeof(kv::InputMaskImage)));

    // A lock gives no pixels.
    Kiln::Image::Lock lock(&mask, Kiln::IntRect(0, 0, 3, 2), 1);
    EXPECT_EQ(lock.mBits, nullptr);
    EXPECT_EQ(lock.mPitch, 0);

    // Rebuilding replaces the old shape.
    auto full = solid(40, 3, white);
    mask.init(*full);
    // 40 * 3 = 120 bits need four words of 32. The rows follow each other without padding; rows
    // starting on a new word would take six.
    EXPECT_EQ(mask.bits().size(), 4u);
    EXPECT_EQ(mask.ReadPixel(39, 2).mAlpha, 255);
    // With the new width this pixel is bit 42 and no longer bit 5, so the read depends on the
    // width being replaced along with the bits.
    EXPECT_EQ(mask.ReadPixel(2, 1).mAlpha, 255);
}

TEST(InputMaskImage, ThePictureFormIsOpaqueBlackAtTheSolidPixels)
{
    auto source = corner_picture();
    kv::InputMaskImage mask;
    mask.init(*source);
    const auto image = mask.to_memory_image();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), 3);
    ASSERT_EQ(image->GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image->GetBits()[y * 3 + x], (x == 2 && y == 1) ? 0xFF000000u : 0u) << x << "," << y;

    kv::InputMaskImage empty;
    EXPECT_EQ(empty.to_memory_image(), nullptr);
    EXPECT_EQ(empty.ReadPixel(0, 0).mAlpha, 0);
    Kiln::MemoryImage nothing;
    // A picture without pixels leaves the mask as empty as one that was never built, and its
    // picture form is null again.
    empty.init(nothing);
    EXPECT_TRUE(empty.bits().empty());
    EXPECT_EQ(empty.to_memory_image(), nullptr);
}

// Gives each test a folder of its own, removed afterwards. The name has no extension: write adds
// ".png", and the resource finds that file from the bare name.
class MaskFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the pattern must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/input_masks_XXXXXX";
        folder = ::mkdtemp(pattern);
        name = folder + "/inputs/box_input";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Writes the picture and moves the file's time on, so that a change is
    // seen even within one clock tick.
    void write(Kiln::Image& image, int seconds_later = 0)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function that returns void.
        ASSERT_TRUE(talvo::kiln_game::save_image_as_png(name + ".png", &image));
        const auto file = std::filesystem::path(name + ".png");
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(seconds_later));
    }

    std::string folder;
    std::string name;
};

TEST_F(MaskFiles, TheResourceKeepsOnlyTheMaskOfItsPicture)
{
    auto source = corner_picture();
    write(*source);
    kv::ResourceInputMask resource(name, "");
    ASSERT_NE(resource.mask(), nullptr);
    EXPECT_EQ(resource.GetImage(), nullptr) << "the picture is released";
    EXPECT_EQ(resource.mask()->bits()[0], 1u << 5);
    EXPECT_FALSE(resource.is_empty());
    // The resource's own hold on the mask does not count as use. It takes a second holder, such as
    // the local one in the block below.
    EXPECT_FALSE(resource.is_used());
    EXPECT_EQ(resource.size(), sizeof(kv::InputMaskImage));
    {
        const std::shared_ptr<kv::InputMaskImage> held = resource.mask();
        EXPECT_TRUE(resource.is_used());
    }

    kv::ResourceInputMask missing(folder + "/inputs/none_input", "");
    EXPECT_EQ(missing.mask(), nullptr);
    EXPECT_TRUE(missing.is_empty());
    // A resource without a mask reports itself as used, although nobody can hold anything of it.
    EXPECT_TRUE(missing.is_used());
    EXPECT_EQ(missing.size(), 0u);
}

TEST_F(MaskFiles, AChangedFileGivesANewMaskAndAGoneFileNone)
{
    auto source = corner_picture();
    write(*source);
    kv::ResourceInputMask resource(name, "");
    int reloads = 0;
    resource.add_reload_callback([&] { ++reloads; });
    // Holding the old mask keeps its memory taken, so the new one cannot land at the same address
    // and the comparison of the pointers below means something.
    const std::shared_ptr<kv::InputMaskImage> old = resource.mask();

    resource.check_reload();
    EXPECT_EQ(reloads, 0) << "unchanged";

    auto top_row = picture(3, 2, [](int, int y) { return y == 0 ? white : 0u; });
    write(*top_row, 10);
    resource.check_reload();
    EXPECT_EQ(reloads, 1);
    ASSERT_NE(resource.mask(), nullptr);
    EXPECT_NE(resource.mask(), old);
    // The solid pixels are now (0, 0) to (2, 0), which are bits 0 to 2.
    EXPECT_EQ(resource.mask()->bits()[0], 0b111u);
    EXPECT_EQ(old->bits()[0], 1u << 5) << "a holder keeps the old shape";

    std::filesystem::remove(name + ".png");
    resource.check_reload();
    EXPECT_EQ(reloads, 2) << "the callbacks run without a picture too";
    EXPECT_EQ(resource.mask(), nullptr);
    EXPECT_TRUE(resource.is_empty());
}

using MaskLookup = apptest::AppFixture;

TEST_F(MaskLookup, MasksComeFromTheApplicationsResourceManager)
{
    // This has to run before the application object below exists.
    EXPECT_THROW(kv::get_input_mask("inputs/x_input"), talvo::Exception) << "no application";

    const std::string name = Folder() + "/inputs/x_input";
    auto source = corner_picture();
    ASSERT_TRUE(talvo::kiln_game::save_image_as_png(name + ".png", source.get()));

    apptest::TestApp app;
    app.mResourceRegistry = std::make_shared<talvo::resources::ResourceManager>();
    EXPECT_THROW(kv::get_input_mask(name), talvo::resources::LoadError) << "no loader";
    // The loader belongs to one manager and must be registered there before the first lookup.
    // Without it the same call throws, as the line above shows.
    kv::register_input_mask_loader(*app.mResourceRegistry);
    const std::shared_ptr<kv::InputMaskImage> mask = kv::get_input_mask(name);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask.use_count(), 1) << "the resource went when the call returned";
    EXPECT_EQ(mask->ReadPixel(2, 1).mAlpha, 255);
    // A missing file gives null, whereas a missing loader throws.
    EXPECT_EQ(kv::get_input_mask(Folder() + "/inputs/none_input"), nullptr);

    // The scenes' resource sets read them the same way.
    kv::ApplicationInputMasks masks;
    EXPECT_EQ(masks.load_input_mask(name)->ReadPixel(2, 1).mAlpha, 255);
    EXPECT_EQ(masks.load_input_mask(Folder() + "/inputs/none_input"), nullptr);
}

} // namespace

} // namespace input_masks_test
