// Render-target images: drawing passes into the texture, reading the pixels
// back, device loss, and use as a source.

#include "support/framework/d3d_interface/d3ddraw_fixture.h"

namespace d3ddraw_rtimage_test {

using namespace d3ddraw_test;

namespace {

// The tests draw into render-target images and compare what comes back through ReadPixel, GetBits
// and locks with the state of the device and with presented frames. An ImageGraphics on an image
// is one pass: its constructor switches the device to the image's texture and its destructor gives
// the previous target back. Fill wraps a whole pass, so reads after it see finished pixels. The
// screen is started in SetUp because the images bind to the running application's interface and
// need its device for their textures.
class D3dRTImage : public D3dDrawTest {
protected:
    void SetUp() override
    {
        D3dDrawTest::SetUp();
        StartScreen();
    }

    // A pass that fills a rectangle of the image.
    static void Fill(Kiln::RTImage& image, const Kiln::IntRect& r, const Kiln::Color& color)
    {
        // The pass ends when this object goes out of scope, on return from Fill.
        Kiln::ImageGraphics g(&image);
        g.SetColor(color);
        g.FillRect(r.x, r.y, r.width, r.height);
    }
};

TEST_F(D3dRTImage, APassDrawsIntoTheTextureAndStartsFromTransparentBlack)
{
    Kiln::RTImage image;
    image.Create(32, 16);
    ASSERT_TRUE(image.IsUsable());
    ASSERT_NE(image.GetRenderTexture(), nullptr);
    EXPECT_TRUE(image.IsPremultipliedAlpha());
    // The interface keeps a set of the images that hold a texture, which it uses to reach them
    // when the device's resources are released.
    EXPECT_EQ(d3d->GetRTImageSet().count(&image), 1u);

    Fill(image, Kiln::IntRect(0, 0, 8, 8), Kiln::Color(255, 0, 0));
    EXPECT_TRUE(image.WasDrawnInto());
    EXPECT_EQ(image.ReadPixel(2, 2), Kiln::Color(255, 0, 0, 255));
    EXPECT_EQ(image.ReadPixel(20, 2), Kiln::Color(0, 0, 0, 0));

    // The second pass does not see the first one's pixels.
    Fill(image, Kiln::IntRect(16, 8, 8, 8), Kiln::Color(0, 0, 255));
    // Each pass starts from transparent black, so the red of the first fill is gone although the
    // second one did not touch this pixel.
    EXPECT_EQ(image.ReadPixel(2, 2), Kiln::Color(0, 0, 0, 0));
    EXPECT_EQ(image.ReadPixel(20, 10), Kiln::Color(0, 0, 255, 255));

    const std::uint32_t* bits = image.GetBits();
    // Pixels are stored row by row as alpha, red, green, blue from the high byte down: (20, 10) is
    // at 10 * 32 + 20 = 340 and opaque blue reads 0xFF0000FF.
    EXPECT_EQ(bits[10 * 32 + 20], 0xFF0000FFu);
    EXPECT_EQ(bits[2 * 32 + 2], 0u);
    // Both ways of reading must agree over a grid of samples, drawn and undrawn pixels alike.
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 32; x += 3)
            EXPECT_EQ(image.ReadPixel(x, y).ToInt(), bits[y * 32 + x]) << x << "," << y;
}

TEST_F(D3dRTImage, TranslucentDrawingKeepsTheLargerAlpha)
{
    Kiln::RTImage image;
    image.Create(16, 16);
    {
        Kiln::ImageGraphics g(&image);
        g.SetColor(Kiln::Color(255, 0, 0));
        g.FillRect(0, 0, 16, 16);
        g.SetColor(Kiln::Color(0, 0, 255, 128));
        // Only the left half is covered, so the right half shows the red unchanged.
        g.FillRect(0, 0, 8, 16);
    }
    const Kiln::Color mixed = image.ReadPixel(2, 2);
    // The larger of 255 and 128 is kept. Blending alpha like the colours would give about 128 *
    // 128 / 255 + 127 = 191 and make the opaque image translucent.
    EXPECT_EQ(mixed.mAlpha, 255);
    // Blue at 128 / 255 leaves red at 255 - 128 = 127 and adds 128 of blue; the tolerance covers
    // rounding.
    EXPECT_NEAR(mixed.mRed, 127, 2);
    EXPECT_NEAR(mixed.mBlue, 128, 2);
    EXPECT_EQ(image.ReadPixel(12, 2), Kiln::Color(255, 0, 0, 255));
}

TEST_F(D3dRTImage, APassInsideTheScreensFrameGivesTheScreenItsTargetAndStatesBack)
{
    const d3d9::surface* backBuffer = Direct3DDevice().state().render_target;
    // This pass on the screen stays open while the image is drawn, so the image's pass is nested
    // in it.
    Kiln::ImageGraphics screen(d3d->GetScreenImage());
    screen.SetColor(Kiln::Color(0, 0, 0));
    screen.FillRect(0, 0, 160, 120);
    const d3d9::viewport before = Direct3DDevice().state().view;
    const int depth = d3d->GetSceneDepth();

    Kiln::RTImage image;
    image.Create(16, 16);
    {
        Kiln::ImageGraphics g(&image);
        EXPECT_NE(Direct3DDevice().state().render_target, backBuffer);
        EXPECT_EQ(Direct3DDevice().state().view.width, 16u);
        // This state is what keeps the larger alpha. It needs separate alpha blending switched on,
        // or the colour operation would apply to alpha as well.
        EXPECT_EQ(Device().render_state(d3d9::rs_blend_op_alpha), static_cast<std::uint32_t>(d3d9::blend_op_max));
        EXPECT_EQ(Device().render_state(d3d9::rs_separate_alpha_blend_enable), 1u);
        g.SetColor(Kiln::Color(0, 255, 0));
        g.FillRect(0, 0, 16, 16);
    }
    // If the target were not restored, the rest of the screen's drawing would land in the image.
    EXPECT_EQ(Direct3DDevice().state().render_target, backBuffer);
    EXPECT_EQ(Direct3DDevice().state().view.width, before.width);
    EXPECT_EQ(Direct3DDevice().state().view.height, before.height);
    EXPECT_EQ(Device().render_state(d3d9::rs_separate_alpha_blend_enable), 0u);
    EXPECT_EQ(Device().render_state(d3d9::rs_blend_op), static_cast<std::uint32_t>(d3d9::blend_op_add));
    // An equal depth shows that the nested pass closed as many scenes as it opened.
    EXPECT_EQ(d3d->GetSceneDepth(), depth);

    // Drawn onto the screen it is a texture.
    screen.DrawImage(&image, 40, 40);
    // The screen's own pass is still open here and has to end before the frame is presented.
    const d3d9::frame f = [&] {
        screen.EndImageDraw();
        return Present();
    }();
    // A 16 x 16 image at (40, 40) covers columns 40 to 55, so column 56 still shows the black
    // background.
    EXPECT_EQ(Rgb(f, 40, 40), 0x00FF00u);
    EXPECT_EQ(Rgb(f, 55, 55), 0x00FF00u);
    EXPECT_EQ(Rgb(f, 56, 40), 0u);
}

TEST_F(D3dRTImage, PixelsAreReadBackOncePerChange)
{
    Kiln::RTImage image;
    image.Create(16, 16);
    Fill(image, Kiln::IntRect(0, 0, 4, 4), Kiln::Color(255, 0, 0));
    // Recording starts after the fill, so the journal holds just the reads.
    Record();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.ReadPixel(x, y);
    image.GetBits();
    image.GetBits();
    // All 256 pixel reads and both GetBits calls share one copy from the device.
    EXPECT_EQ(Journal().count("get_render_target_data"), 1u);
    EXPECT_EQ(image.GetReadbackCount(), 1);

    Fill(image, Kiln::IntRect(0, 0, 4, 4), Kiln::Color(0, 255, 0));
    // The new pass made the copy in memory stale, so this read fetches it again; the GetBits call
    // after it reuses that copy, which gives two in all.
    EXPECT_EQ(image.ReadPixel(1, 1), Kiln::Color(0, 255, 0, 255));
    EXPECT_EQ(image.GetBits()[1 * 16 + 1], 0xFF00FF00u);
    EXPECT_EQ(Journal().count("get_render_target_data"), 2u);
}

TEST_F(D3dRTImage, LocksAreReadOnlyViewsOfTheTexture)
{
    Kiln::RTImage image;
    image.Create(8, 8);
    Fill(image, Kiln::IntRect(0, 0, 8, 8), Kiln::Color(255, 0, 0));
    {
        // A lock asked for writing still only shows the texture's pixels.
        Kiln::Image::Lock lock(&image, Kiln::IntRect(0, 0, 8, 8), 0);
        ASSERT_NE(lock.mBits, nullptr);
        // The pitch is in bytes and a pixel takes four, so the division gives pixels per row.
        lock.mBits[1 * (lock.mPitch / 4) + 1] = 0xFF0000FFu;
    }
    // The blue written through the lock reached neither the texture nor the copy in memory.
    EXPECT_EQ(image.ReadPixel(1, 1), Kiln::Color(255, 0, 0, 255));
    EXPECT_EQ(image.GetBits()[1 * 8 + 1], 0xFFFF0000u);
}

TEST_F(D3dRTImage, AfterDeviceLossTheImageIsUnusableUntilItsNextPass)
{
    Kiln::RTImage image;
    image.Create(16, 16);
    Fill(image, Kiln::IntRect(0, 0, 16, 16), Kiln::Color(255, 0, 0));
    {
        // A texture record of it exists once it was drawn as a source.
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.DrawImage(&image, 0, 0);
    }
    ASSERT_NE(image.GetTextureData(), nullptr);

    // Releasing the resources drops the texture, the texture record and the image's place in the
    // interface's set.
    d3d->ReleaseDeviceResources();
    EXPECT_FALSE(image.IsUsable());
    EXPECT_EQ(image.GetTextureData(), nullptr);
    EXPECT_EQ(d3d->GetRTImageSet().count(&image), 0u);

    // The next pass makes the texture again and registers the image, with no call to Create.
    Fill(image, Kiln::IntRect(0, 0, 8, 8), Kiln::Color(0, 0, 255));
    EXPECT_TRUE(image.IsUsable());
    EXPECT_EQ(d3d->GetRTImageSet().count(&image), 1u);
    EXPECT_EQ(image.ReadPixel(2, 2), Kiln::Color(0, 0, 255, 255));
    // The red from before the loss does not return outside the new fill.
    EXPECT_EQ(image.ReadPixel(12, 12), Kiln::Color(0, 0, 0, 0));
}

TEST_F(D3dRTImage, ANewSizeMakesANewTextureThatDrawsAsTheSource)
{
    Kiln::RTImage image;
    image.Create(8, 8);
    Fill(image, Kiln::IntRect(0, 0, 8, 8), Kiln::Color(255, 0, 0));
    ClearScreen(Kiln::Color(0, 0, 0));
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.DrawImage(&image, 0, 0);
    }
    // Presenting completes a frame that used the small texture, so a record of it exists when the
    // size changes.
    Present();

    image.Create(16, 16);
    Fill(image, Kiln::IntRect(0, 0, 16, 16), Kiln::Color(0, 255, 0));
    ClearScreen(Kiln::Color(0, 0, 0));
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.DrawImage(&image, 0, 0);
    }
    const d3d9::frame f = Present();
    // (2, 2) would be red if the old texture were still used; (12, 12) lies beyond the old 8 x 8
    // size.
    EXPECT_EQ(Rgb(f, 2, 2), 0x00FF00u);
    EXPECT_EQ(Rgb(f, 12, 12), 0x00FF00u);
}

TEST_F(D3dRTImage, ViewportChangesOutsideAPassLeaveTheDevicesViewportAlone)
{
    Kiln::RTImage image;
    image.Create(16, 16);
    const d3d9::viewport before = Direct3DDevice().state().view;
    // Outside a pass the viewport is just remembered by the image. The next pass applies it, and a
    // change during the pass goes to the device at once.
    image.SetViewport(0, 0, 8, 8, 0.0f, 1.0f);
    EXPECT_EQ(Direct3DDevice().state().view.width, before.width);
    EXPECT_EQ(image.GetViewport().width, 8u);
    {
        Kiln::ImageGraphics g(&image);
        EXPECT_EQ(Direct3DDevice().state().view.width, 8u);
        image.SetViewport(0, 0, 4, 4, 0.0f, 1.0f);
        EXPECT_EQ(Direct3DDevice().state().view.width, 4u);
    }
    EXPECT_EQ(Direct3DDevice().state().view.width, before.width);
}

TEST_F(D3dRTImage, WithoutATextureDrawingDoesNothingAndReadsComeFromMemory)
{
    d3d9::fail_next("create_texture", d3d9::err_out_of_video_memory);
    Kiln::RTImage image;
    image.Create(8, 8);
    EXPECT_FALSE(image.IsUsable());
    EXPECT_EQ(d3d->GetRTImageSet().count(&image), 0u);
    // The pass in Fill tries again to create the missing texture, so a second failure is prepared
    // for it.
    d3d9::fail_next("create_texture", d3d9::err_out_of_video_memory);
    Calls().clear();
    Fill(image, Kiln::IntRect(0, 0, 8, 8), Kiln::Color(255, 0, 0));
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(image.WasDrawnInto());
    EXPECT_EQ(image.ReadPixel(1, 1), Kiln::Color(0, 0, 0, 0));
    // Callers still get a readable buffer without a texture, and its pixels are transparent black.
    EXPECT_NE(image.GetBits(), nullptr);
}

TEST_F(D3dRTImage, ImagesBindToTheApplicationsInterfaceAndDoNothingWithoutOne)
{
    Kiln::RTImage image;
    EXPECT_EQ(image.GetInterface(), d3d);
    image.Reinitialise();
    EXPECT_EQ(image.GetInterface(), d3d);

    // Passing a null interface explicitly keeps the image from binding to the application's one.
    Kiln::RTImage orphan(nullptr);
    EXPECT_EQ(orphan.GetInterface(), nullptr);
    orphan.Create(8, 8);
    EXPECT_FALSE(orphan.IsUsable());
    const Kiln::IntPoint triangle[3] = {{0, 0}, {4, 0}, {0, 4}};
    Calls().clear();
    // Without an interface the polygon reports that it was not drawn, and no call reaches the
    // device.
    EXPECT_FALSE(orphan.FillPolygon(triangle, 3, Kiln::IntRect(0, 0, 8, 8), Kiln::Color(255, 0, 0), 0, 0, 0, true));
    orphan.FillRectangle(Kiln::IntRect(0, 0, 8, 8), Kiln::Color(255, 0, 0), 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(D3dRTImage, TheFrameworkMakesRenderTargetsOfThisKind)
{
    std::shared_ptr<Kiln::Image> target = Kiln::MakeRenderTarget(24, 12);
    // The cast borrows the pointer from target, which keeps the image alive to the end of the
    // test.
    auto* image = dynamic_cast<Kiln::RTImage*>(target.get());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsUsable());
    EXPECT_EQ(image->GetWidth(), 24);
    EXPECT_EQ(image->GetHeight(), 12);
}

} // namespace

} // namespace d3ddraw_rtimage_test
