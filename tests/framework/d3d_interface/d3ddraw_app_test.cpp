// The application object run headless for a few frames with the real 3-D
// interface and screen: a widget-free scene of images and rectangles, and a
// drawn cursor that the cursor thread moves to the mouse. The presented back
// buffer is compared with the expected pixels.

#include <chrono>

#include "framework/d3d_interface/CursorImageDrawer.h"
#include "platform/d3d9/present.h"
#include "support/framework/d3d_interface/d3ddraw_fixture.h"

namespace d3ddraw_app_test {

using namespace d3ddraw_test;

namespace {

// Keeps the last presented back buffer.
class FrameCapture : public d3d9::present_target {
public:
    void present(const d3d9::surface& backBuffer, d3d9::window_handle) override
    {
        pixels = d3d9::to_argb(backBuffer.pixels());
        width = backBuffer.width();
        height = backBuffer.height();
        ++frames;
    }
    std::uint32_t At(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] & 0x00FFFFFF;
    }

    std::vector<std::uint32_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int frames = 0;
};

class D3dApp : public D3dDrawTest {};

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

TEST_F(D3dApp, TheApplicationPresentsItsSceneAndTheDrawnCursorFrameByFrame)
{
    SceneWidgetManager* widgets = nullptr;
    CursorApp& a = InitSceneApp(widgets);
    ASSERT_TRUE(a.mInitialized);
    ASSERT_NE(widgets, nullptr);
    d3d = Kiln::InterfaceOf(&a);
    ASSERT_NE(d3d, nullptr);
    ASSERT_TRUE(d3d->HasDevice());
    FrameCapture capture;
    Direct3DDevice().set_present_target(&capture);

    std::shared_ptr<Kiln::MemoryImage> red = MakeImage(20, 20, kRed);
    std::shared_ptr<Kiln::MemoryImage> blue = MakeImage(2, 2, kBlue);
    widgets->scene = [&](Kiln::ImageGraphics& g) {
        g.SetColor(Kiln::Color(0, 0, 64));
        g.FillRect(0, 0, 160, 120);
        g.DrawImage(red.get(), 10, 10);
        g.SetColor(Kiln::Color(0, 255, 0));
        g.FillRect(60, 10, 30, 20);
        g.SetColor(Kiln::Color(255, 255, 255, 128));
        g.FillRect(20, 20, 20, 20);
        g.SetFastStretch(true);
        g.DrawImageStretched(blue.get(), 120, 10, 20, 20);
    };

    // The game's own cursor, drawn at the mouse.
    Kiln::SetAppCursorDrawer(a, 12, std::make_shared<Kiln::CursorImageDrawer>(MakeImage(6, 6, 0xFFFFFF00)));
    Kiln::SetAppCursor(a, 12);
    platform::point mouse{100, 80};
    platform::client_to_screen(a.mMainWindow.load(), mouse);
    platform::set_cursor_pos(mouse);

    // The cursor thread brings the mouse position in its own time; the
    // limit only keeps a cursor that never arrives from holding the run.
    bool closing = false;
    bool gaveUp = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    widgets->onUpdate = [&] {
        int x = 0;
        int y = 0;
        d3d->GetCursorPos(x, y);
        const bool cursorThere = a.mMouseIn && x == 100 && y == 80;
        gaveUp = gaveUp || (!closing && std::chrono::steady_clock::now() > deadline);
        if (!closing && ((widgets->updates >= 5 && cursorThere) || gaveUp)) {
            closing = true;
            platform::post_message(a.mMainWindow.load(), platform::WM_CLOSE, 0, 0);
        }
    };
    a.Start();
    EXPECT_FALSE(gaveUp) << "the cursor thread did not bring the mouse position";

    EXPECT_GE(widgets->draws, 5);
    EXPECT_GE(capture.frames, 5);
    ASSERT_EQ(capture.width, 160u);
    ASSERT_EQ(capture.height, 120u);
    EXPECT_EQ(capture.At(150, 110), 0x000040u);
    EXPECT_EQ(capture.At(12, 12), 0xFF0000u);
    EXPECT_EQ(capture.At(70, 15), 0x00FF00u);
    EXPECT_EQ(capture.At(130, 20), 0x0000FFu);
    EXPECT_EQ(capture.At(141, 20), 0x000040u);
    // Half-transparent white over the red image and over the background.
    const std::uint32_t overRed = capture.At(25, 25);
    EXPECT_NEAR(Channel(overRed, 16), 255, 2);
    EXPECT_NEAR(Channel(overRed, 8), 128, 2);
    const std::uint32_t overBackground = capture.At(35, 35);
    EXPECT_NEAR(Channel(overBackground, 16), 128, 2);
    EXPECT_NEAR(Channel(overBackground, 0), 160, 2);
    // The drawn cursor, 6 x 6 around the mouse.
    EXPECT_EQ(capture.At(97, 77), 0xFFFF00u);
    EXPECT_EQ(capture.At(102, 82), 0xFFFF00u);
    EXPECT_EQ(capture.At(96, 80), 0x000040u);
    EXPECT_EQ(capture.At(103, 80), 0x000040u);

    // The interface holds the last reference to the cursor image: let it go
    // while the application is complete.
    for (auto& drawer : a.mCursorDrawers)
        drawer.reset();
    d3d->SetCursorDrawer(nullptr);
    if (d3d->HasDevice())
        Direct3DDevice().set_present_target(nullptr);
}

} // namespace

} // namespace d3ddraw_app_test
