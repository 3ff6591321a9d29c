// The whole road of one click: SDL mouse events reach the window layer, the
// application's queued input and the widget manager, the button's listener
// hears the press, and the next frame that the software device presents
// shows the pressed button.

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/ButtonWidget.h"
#include "support/framework/core/widget_test_support.h"
#include "support/framework/d3d_interface/d3ddraw_fixture.h"

namespace d3ddraw_widgets_test {

using namespace d3ddraw_test;

namespace {

class WidgetsOnTheDevice : public D3dDrawTest {
protected:
    void SetUp() override
    {
        D3dDrawTest::SetUp();
        Kiln::InstallWidgetManagerMaker();
        auto owned = std::make_unique<apptest::TestApp>();
        owned->mCompanyName = "Studio";
        owned->mProductName = "Widgets";
        owned->mWidth = 160;
        owned->mHeight = 120;
        owned->Init();
        app = std::move(owned);
        d3d = Kiln::InterfaceOf(app.get());
        ASSERT_NE(d3d, nullptr);
        ASSERT_TRUE(d3d->HasDevice());
        windowId = SDL_GetWindowID(static_cast<SDL_Window*>(platform::sdl_window_of(app->mMainWindow.load())));
        ASSERT_NE(windowId, 0u);
        button.Resize(40, 40, 40, 20);
        app->mWidgetManager->AddChild(&button);
    }
    void TearDown() override
    {
        if (app && app->mWidgetManager)
            app->mWidgetManager->RemoveChild(&button);
        D3dDrawTest::TearDown();
    }

    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    void Motion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
    void Button(bool down, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // Draws a frame as the main loop does and returns what was presented.
    d3d9::frame DrawFrame()
    {
        EXPECT_TRUE(app->DrawDirtyStuff());
        return Direct3DDevice().last_presented();
    }

    widgettest::ButtonLog listener;
    Kiln::ButtonWidget button{5, &listener};
    Uint32 windowId = 0;
};

} // namespace

TEST_F(WidgetsOnTheDevice, AnSdlClickPressesTheButtonInThePresentedFrame)
{
    d3d9::frame idle = DrawFrame();
    ASSERT_EQ(idle.width, 160u);
    ASSERT_EQ(idle.height, 120u);
    // The raised bevel: light top and left edges, dark bottom and right.
    EXPECT_EQ(Rgb(idle, 50, 40), 0xFFFFFFu);
    EXPECT_EQ(Rgb(idle, 40, 50), 0xFFFFFFu);
    EXPECT_EQ(Rgb(idle, 50, 59), 0x000000u);
    EXPECT_EQ(Rgb(idle, 79, 50), 0x000000u);
    EXPECT_EQ(Rgb(idle, 60, 50), 0xD4D4D4u);

    Motion(50, 45);
    Button(true, 50, 45);
    Pump(*app);
    EXPECT_EQ(listener.log, std::vector<std::string>{"press 5 n1"});
    ASSERT_TRUE(button.IsButtonDown());

    // Pressed: dark top and left edges with the inner grey line below them,
    // light bottom and right.
    d3d9::frame pressed = DrawFrame();
    EXPECT_EQ(Rgb(pressed, 50, 40), 0x000000u);
    EXPECT_EQ(Rgb(pressed, 40, 50), 0x000000u);
    EXPECT_EQ(Rgb(pressed, 50, 41), 0x848484u);
    EXPECT_EQ(Rgb(pressed, 50, 59), 0xFFFFFFu);
    EXPECT_EQ(Rgb(pressed, 79, 50), 0xFFFFFFu);
    EXPECT_EQ(Rgb(pressed, 60, 50), 0xD4D4D4u);

    Button(false, 50, 45);
    Pump(*app);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"press 5 n1", "click 5"}));
    d3d9::frame released = DrawFrame();
    EXPECT_EQ(Rgb(released, 50, 40), 0xFFFFFFu);
    EXPECT_EQ(Rgb(released, 50, 59), 0x000000u);
}

} // namespace d3ddraw_widgets_test
