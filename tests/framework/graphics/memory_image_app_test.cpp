// Memory images and the application object: registration, texture release
// through the 3-D interface, the additive table, and the operations the
// application runs over its images.

#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "support/AppTestDoubles.h"
#include "support/GraphicsTestUtil.h"

namespace memory_image_app_test {

using Kiln::Color;
using Kiln::IntRect;
using Kiln::MemoryImage;

namespace {

class MemoryImageApp : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Kiln::InstallGraphicsParts();
    }
};

} // namespace

TEST_F(MemoryImageApp, ImagesRegisterAndReleaseTheirTexturesThroughTheApplication)
{
    apptest::TestApp app;
    apptest::FakeD3DInterface* d3d = parts.d3d3;
    ASSERT_NE(d3d, nullptr);
    {
        MemoryImage image;
        EXPECT_EQ(image.GetApp(), &app);
        EXPECT_EQ(app.mMemoryImageSet.count(&image), 1u);
        MemoryImage copy(image);
        EXPECT_EQ(copy.GetApp(), &app);
        EXPECT_EQ(app.mMemoryImageSet.size(), 2u);

        image.DropTextures();
        EXPECT_EQ(d3d->removedTextures, 1);
        image.DropAllBuffers();
        EXPECT_EQ(d3d->removedTextures, 2);
        EXPECT_TRUE(image.HasBits());
    }
    EXPECT_TRUE(app.mMemoryImageSet.empty());
    EXPECT_EQ(d3d->removedTextures, 4);

    // An image made for no application stays out of the set.
    MemoryImage loose(nullptr);
    EXPECT_TRUE(app.mMemoryImageSet.empty());
}

TEST_F(MemoryImageApp, AdditiveDrawingUsesTheApplicationsTable)
{
    apptest::TestApp app;
    auto dest = std::make_unique<MemoryImage>();
    auto src = std::make_unique<MemoryImage>();
    const std::vector<std::uint32_t> d(5, 0xFFC8C8C8u), s(5, 0xFF646464u);
    dest->SetBits(d.data(), 5, 1);
    src->SetBits(s.data(), 5, 1);
    dest->BltImage(src.get(), 0, 0, IntRect(0, 0, 5, 1), Color::White, 1);
    EXPECT_EQ(graphics_test::Pixels(*dest), std::vector<std::uint32_t>(5, 0xFFFFFFFFu));

    // 200 + 100 is looked up in the application's table, for every pixel.
    app.mAdd8BitMaxTable[300] = 7;
    dest->SetBits(d.data(), 5, 1);
    dest->BltImage(src.get(), 0, 0, IntRect(0, 0, 5, 1), Color::White, 1);
    EXPECT_EQ(graphics_test::Pixels(*dest), std::vector<std::uint32_t>(5, 0xFF070707u));
}

TEST_F(MemoryImageApp, TheApplicationRunsImageOperationsOverItsImages)
{
    apptest::TestApp app;
    apptest::FakeD3DInterface* d3d = parts.d3d3;
    MemoryImage image;
    const std::uint32_t pixels[] = {0xFF000001u, 0xFF000002u};
    image.SetBits(pixels, 2, 1);
    ASSERT_TRUE(image.BuildPalette());
    image.GetBits();
    image.FillRectangle(IntRect(0, 0, 1, 1), Color(0, 0, 3), 0);
    ASSERT_EQ(image.GetColorTable(), nullptr);

    // After a display reset the palettised image palettises again.
    app.RebindImagesToDevice();
    EXPECT_NE(image.GetColorTable(), nullptr);

    image.GetAdditiveRuns(Kiln::PixelFormatDesc());
    app.DropImageBuffers();
    EXPECT_FALSE(image.HasAdditiveRuns());

    const int before = d3d->removedTextures;
    image.GetAlphaRuns();
    app.ReleaseImageMemory();
    EXPECT_FALSE(image.HasAlphaRuns());
    EXPECT_EQ(d3d->removedTextures, before + 1);
}

} // namespace memory_image_app_test
