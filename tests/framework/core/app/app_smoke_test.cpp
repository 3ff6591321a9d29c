// The application in a real window: opens the main window on an X display,
// runs the loop for a few frames and closes the window. Runs only where a
// display was provided for it (ORVELLE_REAL_DISPLAY, set by the test that
// starts it under xvfb-run); skipped in the headless run.

#include <cstdlib>

#include "support/AppTestDoubles.h"

namespace app_smoke_test {

using namespace apptest;

namespace {

class AppSmoke : public AppFixture {
protected:
    void SetUp() override
    {
        if (!std::getenv("ORVELLE_REAL_DISPLAY"))
            GTEST_SKIP() << "needs a real display (run under xvfb-run with ORVELLE_REAL_DISPLAY=1)";
        AppFixture::SetUp();
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        platform::set_display_override(0, 0, {});
    }
};

} // namespace

TEST_F(AppSmoke, OpensTheRealWindowAndClosesIt)
{
    auto app = std::make_unique<TestApp>();
    app->Init();
    ASSERT_TRUE(app->mInitialized);
    ASSERT_FALSE(platform::video_is_headless()) << "no X display";
    const platform::hwnd main = app->mMainWindow.load();
    ASSERT_NE(platform::sdl_window_of(main), nullptr);

    bool visibleWhileRunning = false;
    parts.widgets->onUpdate = [&] {
        if (parts.widgets->updates == 5) {
            visibleWhileRunning = platform::is_window_visible(main);
            platform::post_message(main, platform::WM_CLOSE, 0, 0);
        }
        if (parts.widgets->updates > 1000)
            app->Shutdown(); // never hang the test
    };
    app->Start();

    EXPECT_TRUE(visibleWhileRunning);
    EXPECT_TRUE(app->mCloseRequested);
    EXPECT_EQ(parts.widgets->updates, 5);
    EXPECT_GE(parts.d3d3->presents, 5);
    EXPECT_FALSE(platform::is_window_visible(main));
    app.reset();
    EXPECT_FALSE(platform::is_window(main));
}

} // namespace app_smoke_test
