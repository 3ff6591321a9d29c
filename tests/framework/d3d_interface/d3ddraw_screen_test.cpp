// The screen image: its place in the back buffer, the off-screen texture of
// a logical size that differs from the window, and the slots it renders in
// software.

#include "support/framework/d3d_interface/d3ddraw_fixture.h"

namespace d3ddraw_screen_test {

using namespace d3ddraw_test;

namespace {

class D3dScreen : public D3dDrawTest {};

TEST_F(D3dScreen, ThePresentationRectangleStretchesCloseAspectsAndLetterboxesOthers)
{
    struct Case {
        int clientWidth, clientHeight;
        d3d9::rect expected;
        bool offscreen;
    };
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}, false},    {1280, 1024, {0, 0, 1280, 1024}, true},
        {1280, 720, {160, 0, 1120, 720}, true}, {1920, 1080, {240, 0, 1680, 1080}, true},
        {800, 1000, {0, 200, 800, 800}, true},
    };
    for (const Case& c : cases) {
        Kiln::D3dScreenImage& screen = StartScreen(c.clientWidth, c.clientHeight, 800, 600);
        const d3d9::rect r = screen.GetPresentationRect();
        EXPECT_EQ(r.left, c.expected.left) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(r.top, c.expected.top) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(r.right, c.expected.right) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_EQ(d3d->GetPresentationRect(),
                  Kiln::IntRect(c.expected.left, c.expected.top, c.expected.right - c.expected.left,
                                c.expected.bottom - c.expected.top));
        EXPECT_EQ(screen.GetWidth(), 800);
        EXPECT_EQ(screen.GetHeight(), 600);
        {
            Kiln::ImageGraphics g(&screen);
            EXPECT_TRUE(g.IsDrawingToScreen());
        }
        EXPECT_EQ(screen.GetOffscreenTexture() != nullptr, c.offscreen) << c.clientWidth << "x" << c.clientHeight;
        Direct3DDevice().set_rasterizer(Direct3DDevice().default_rasterizer());
        app.reset();
        platform::destroy_window(window);
        window = nullptr;
    }
}

TEST_F(D3dScreen, ALogicalScreenOfAnotherAspectIsScaledIntoTheMiddleWithBlackBars)
{
    // 80 x 60 in 160 x 90: scale 1.5, 120 x 90 from x 20.
    Kiln::D3dScreenImage& screen = StartScreen(160, 90, 80, 60);
    ASSERT_EQ(screen.GetPresentationRect().left, 20);
    for (int frame = 0; frame < 2; ++frame) {
        {
            Kiln::ImageGraphics g(&screen);
            g.SetColor(Kiln::Color(255, 255, 255));
            g.FillRect(0, 0, 80, 60);
            g.SetColor(Kiln::Color(255, 0, 0));
            g.FillRect(0, 0, 40, 30);
        }
        // Drawing went to the off-screen texture, not the back buffer.
        EXPECT_NE(Calls().back().target, nullptr);
        EXPECT_EQ(Calls().back().target->container(), screen.GetOffscreenTexture());
        const d3d9::frame f = Present();
        ASSERT_EQ(f.width, 160u);
        EXPECT_EQ(Rgb(f, 5, 45), 0u) << frame;
        EXPECT_EQ(Rgb(f, 19, 45), 0u) << frame;
        EXPECT_EQ(Rgb(f, 22, 2), 0xFF0000u) << frame;
        EXPECT_EQ(Rgb(f, 78, 43), 0xFF0000u) << frame;
        EXPECT_EQ(Rgb(f, 90, 50), 0xFFFFFFu) << frame;
        EXPECT_EQ(Rgb(f, 138, 88), 0xFFFFFFu) << frame;
        EXPECT_EQ(Rgb(f, 141, 45), 0u) << frame;
        EXPECT_EQ(Rgb(f, 159, 45), 0u) << frame;
    }
    // The back buffer is the render target again between frames.
    EXPECT_EQ(d3d->GetSceneDepth(), 0);
    EXPECT_EQ(Direct3DDevice().state().render_target->surface_kind(), d3d9::surface::kind::back_buffer);
}

TEST_F(D3dScreen, TheOffscreenTextureComesBackAfterDeviceLoss)
{
    Kiln::D3dScreenImage& screen = StartScreen(160, 90, 80, 60);
    ClearScreen(Kiln::Color(0, 0, 255));
    ASSERT_NE(screen.GetOffscreenTexture(), nullptr);
    Present();

    Direct3DDevice().simulate_loss(0);
    Present(); // finds the loss and restores the device
    EXPECT_EQ(screen.GetOffscreenTexture(), nullptr);

    ClearScreen(Kiln::Color(0, 255, 0));
    EXPECT_NE(screen.GetOffscreenTexture(), nullptr);
    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 80, 45), 0x00FF00u);
    EXPECT_EQ(Rgb(f, 5, 45), 0u);
}

TEST_F(D3dScreen, WhenNoOffscreenTextureCanBeMadeTheScreenDrawsIntoTheBackBuffer)
{
    Kiln::D3dScreenImage& screen = StartScreen(160, 90, 80, 60);
    d3d9::fail_next("create_texture", d3d9::err_out_of_video_memory);
    {
        Kiln::ImageGraphics g(&screen);
        g.SetColor(Kiln::Color(255, 0, 0));
        g.FillRect(0, 0, 10, 10);
    }
    EXPECT_EQ(screen.GetOffscreenTexture(), nullptr);
    EXPECT_EQ(Calls().back().target->surface_kind(), d3d9::surface::kind::back_buffer);
    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 5, 5), 0xFF0000u);
}

TEST_F(D3dScreen, CoverageSpansAreRenderedInSoftwareAndDrawnAsAnImage)
{
    Kiln::D3dScreenImage& screen = StartScreen();
    ClearScreen(Kiln::Color(0, 0, 0));
    // Two spans; the coverage map is fully on for the first and off for the
    // second's last pixel.
    const Kiln::Span spans[2] = {{30, 10, 4}, {31, 12, 3}};
    const std::uint8_t coverage[2 * 4] = {255, 255, 255, 255, 0, 0, 255, 0};
    Calls().clear();
    {
        Kiln::ImageGraphics g(&screen);
        screen.FillSpansCoverage(spans, 2, Kiln::Color(0, 255, 0), 0, coverage, 10, 30, 4, 2);
        screen.FillSpansCoverage(nullptr, 0, Kiln::Color(0, 255, 0), 0, coverage, 10, 30, 4, 2);
    }
    std::size_t textured = 0;
    for (const DrawnCall& c : Calls())
        textured += c.texture0 ? 1 : 0;
    EXPECT_EQ(textured, 1u);
    const d3d9::frame f = Present();
    auto green = [&](int x, int y) { return (Rgb(f, x, y) >> 8) & 0xFF; };
    EXPECT_GE(green(10, 30), 250u);
    EXPECT_GE(green(13, 30), 250u);
    EXPECT_EQ(Rgb(f, 14, 30), 0u);
    EXPECT_GE(green(12, 31), 250u);
    EXPECT_EQ(Rgb(f, 13, 31), 0u);
    EXPECT_EQ(Rgb(f, 11, 31), 0u);
}

TEST_F(D3dScreen, TheScreenCannotBeLockedAndOutlinesGoThroughFills)
{
    Kiln::D3dScreenImage& screen = StartScreen();
    ClearScreen(Kiln::Color(0, 0, 0));
    {
        Kiln::Image::Lock lock(&screen, Kiln::IntRect(0, 0, 4, 4), 1);
        EXPECT_EQ(lock.mBits, nullptr);
    }
    Calls().clear();
    {
        Kiln::ImageGraphics g(&screen);
        g.SetColor(Kiln::Color(255, 255, 0));
        g.DrawRect(10, 10, 20, 10);
    }
    EXPECT_EQ(Calls().size(), 4u);
    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 10, 10), 0xFFFF00u);
    EXPECT_EQ(Rgb(f, 30, 20), 0xFFFF00u);
    EXPECT_EQ(Rgb(f, 20, 15), 0u);
}

} // namespace

} // namespace d3ddraw_screen_test
