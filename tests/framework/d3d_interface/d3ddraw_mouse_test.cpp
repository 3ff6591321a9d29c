// The mouse maps through the place where the logical screen is shown: a
// full-screen application on desktops of several shapes (stretched where the
// shapes are close, bars where they differ) takes a click on the first and
// last pixel of a button and refuses the pixels just outside it, also after
// a late size message of the window.

#include "platform/d3d9/machine.h"
#include "support/framework/d3d_interface/d3ddraw_fixture.h"

namespace d3ddraw_mouse_test {

using namespace d3ddraw_test;

namespace {

// A button that counts the presses it receives.
class PressCounter : public Kiln::Widget {
public:
    void OnMouseDown(int, int, int, int) override { ++presses; }
    int presses = 0;
};

class D3dMouse : public D3dDrawTest {
protected:
    void TearDown() override
    {
        platform::set_display_override(0, 0, {});
        D3dDrawTest::TearDown();
    }

    // A full-screen application of the logical size on a desktop of the
    // given size.
    Kiln::KilnAppBase& StartFullScreen(int desktopWidth, int desktopHeight, int logicalWidth, int logicalHeight)
    {
        platform::set_display_override(desktopWidth, desktopHeight, {0, 0, desktopWidth, desktopHeight});
        d3d9::configure(d3d9::display_machine());
        // The real widget manager, with its mouse mapping.
        Kiln::GetAppParts().makeWidgetManager = [](Kiln::KilnAppBase& owner) {
            return std::make_unique<Kiln::WidgetManager>(&owner);
        };
        app = std::make_unique<apptest::TestApp>();
        app->mWidth = logicalWidth;
        app->mHeight = logicalHeight;
        app->mWindowed = false;
        app->Init();
        d3d = static_cast<Kiln::D3DInterfaceImpl*>(app->mD3DInterface.get());
        return *app;
    }

    // Presses the left button at a client point of the main window and lets
    // the application handle the queued input.
    void Press(Kiln::KilnAppBase& a, int x, int y)
    {
        const platform::hwnd main = a.mMainWindow.load();
        const auto lparam = platform::make_lparam(x, y);
        platform::send_message(main, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, lparam);
        platform::send_message(main, platform::WM_LBUTTONUP, 0, lparam);
        a.HandleQueuedMessages(false);
    }
};

TEST_F(D3dMouse, AClickOnAButtonsCornerLandsOnItOnDesktopsOfEveryShape)
{
    struct Shape {
        int width, height;
        Kiln::IntRect shown; // where the 1280 x 768 screen lands
    };
    const Shape shapes[] = {
        {2560, 1440, {0, 0, 2560, 1440}},  // 16:9, close to 5:3: stretched
        {1366, 768, {0, 0, 1366, 768}},    // likewise, by a fraction
        {1280, 1024, {0, 128, 1280, 768}}, // 5:4: bars above and below
        {1080, 1920, {0, 636, 1080, 648}}, // upright: wide bars above and below
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        Kiln::KilnAppBase& a = StartFullScreen(shape.width, shape.height, 1280, 768);
        ASSERT_TRUE(a.mInitialized);
        ASSERT_TRUE(d3d->HasDevice());
        EXPECT_EQ(d3d->GetPresentationRect(), shape.shown);

        PressCounter button;
        button.Resize(1000, 600, 200, 100);
        a.mWidgetManager->AddChild(&button);
        // The first pixel of the window that maps into the button, per axis,
        // and the last.
        const Kiln::IntRect& s = shape.shown;
        const auto first = [](int game, int offset, int shown, int logical) {
            return offset + (game * shown + logical - 1) / logical;
        };
        const int left = first(1000, s.x, s.width, 1280);
        const int top = first(600, s.y, s.height, 768);
        const int right = first(1200, s.x, s.width, 1280) - 1;
        const int bottom = first(700, s.y, s.height, 768) - 1;

        for (bool lateSize : {false, true}) {
            SCOPED_TRACE(lateSize ? "after a size message" : "as started");
            if (lateSize) // what a display sends once the full-screen window has its size
                platform::send_message(a.mMainWindow.load(), platform::WM_SIZE, 0,
                                       platform::make_lparam(shape.width, shape.height));
            button.presses = 0;
            Press(a, left, top);
            Press(a, right, bottom);
            EXPECT_EQ(button.presses, 2);
            Press(a, left - 1, top);
            Press(a, left, top - 1);
            Press(a, right + 1, bottom);
            Press(a, right, bottom + 1);
            EXPECT_EQ(button.presses, 2);
        }
        a.mWidgetManager->RemoveChild(&button);
        app.reset();
    }
}

} // namespace

} // namespace d3ddraw_mouse_test
