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

// A still picture drawn off screen is drawn no more once the device repeats
// its frames; a frame that differs, in its calls or in an image's pixels,
// shows at once, in both places a picture can be drawn.
TEST_F(D3dScreen, AStillPictureRepeatsWithoutDrawingAndEveryChangeShows)
{
    struct Case {
        int clientWidth, clientHeight;
        int x, y; // a point of the red rectangle's first place in the back buffer
    };
    for (const Case c : {Case{160, 90, 25, 5}, Case{80, 60, 5, 5}}) {
        SCOPED_TRACE(c.clientWidth);
        Kiln::D3dScreenImage& screen = StartScreen(c.clientWidth, c.clientHeight, 80, 60);
        Direct3DDevice().set_rasterizer(Direct3DDevice().default_rasterizer());
        auto image = MakeSplitImage(8, 8, 4, 0xFF00FF00, 0xFF0000FF);
        int left = 0;
        const auto frame = [&] {
            {
                Kiln::ImageGraphics g(&screen);
                g.SetColor(Kiln::Color(255, 255, 255));
                g.FillRect(0, 0, 80, 60);
                g.SetColor(Kiln::Color(255, 0, 0));
                g.FillRect(left, 0, 20, 20);
                g.DrawImage(image.get(), 40, 40);
            }
            return Present();
        };
        // (The image's first upload keeps the first recorded frame from
        // repeating.)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Rgb(frame(), c.x, c.y), 0xFF0000u) << i;
        const std::uint32_t repeated = Direct3DDevice().repeated_presents();
        EXPECT_GE(repeated, 3u);
        EXPECT_FALSE(d3d->LastFrameChanged());

        left = 40; // the rectangle moves off the point
        EXPECT_EQ(Rgb(frame(), c.x, c.y), 0xFFFFFFu);
        EXPECT_TRUE(d3d->LastFrameChanged());
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(Rgb(frame(), c.x, c.y), 0xFFFFFFu) << i;
        EXPECT_GT(Direct3DDevice().repeated_presents(), repeated);

        // The image's pixels change, its calls stay the same.
        for (int i : {0, 1, 8, 9})
            image->GetBits()[i] = 0xFFFF00FF;
        image->MarkBitsChanged();
        const d3d9::frame changed = frame();
        EXPECT_TRUE(d3d->LastFrameChanged());
        // The middle of those four pixels.
        const int ix = c.clientWidth == 80 ? 41 : 20 + 41 * 3 / 2;
        const int iy = c.clientWidth == 80 ? 41 : 41 * 3 / 2;
        EXPECT_EQ(Rgb(changed, ix, iy), 0xFF00FFu);
        image.reset();
        app.reset();
        platform::destroy_window(window);
        window = nullptr;
    }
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
