// The application drawing its scene into a real X window: a screenshot of
// the window, taken from the X server, shows the scene as the device
// presented it. Runs only where a display was provided for it
// (ORVELLE_REAL_DISPLAY, set by the test that starts it under xvfb-run);
// skipped in the headless run.

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/framework/d3d_interface/d3ddraw_fixture.h"

namespace d3ddraw_xvfb_test {

using namespace d3ddraw_test;

// Pixels of a rectangle of the X screen, read through libX11 loaded at run
// time (the test program does not link it). Its display and image stay
// opaque: the library's own functions read the pixels, so no X header (and
// none of its macros) is needed.
class XScreenshot {
    struct Display;
    struct XImage;
    using Window = unsigned long;
    static constexpr int z_pixmap = 2;

public:
    XScreenshot()
    {
        mLibrary = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!mLibrary)
            return;
        mOpen = reinterpret_cast<Display* (*)(const char*)>(::dlsym(mLibrary, "XOpenDisplay"));
        mClose = reinterpret_cast<int (*)(Display*)>(::dlsym(mLibrary, "XCloseDisplay"));
        mRoot = reinterpret_cast<Window (*)(Display*)>(::dlsym(mLibrary, "XDefaultRootWindow"));
        mSync = reinterpret_cast<int (*)(Display*, int)>(::dlsym(mLibrary, "XSync"));
        mGetImage = reinterpret_cast<XImage* (*)(Display*, Window, int, int, unsigned, unsigned, unsigned long, int)>(
            ::dlsym(mLibrary, "XGetImage"));
        mGetPixel = reinterpret_cast<unsigned long (*)(XImage*, int, int)>(::dlsym(mLibrary, "XGetPixel"));
        mDestroyImage = reinterpret_cast<int (*)(XImage*)>(::dlsym(mLibrary, "XDestroyImage"));
        if (mOpen && mClose && mRoot && mSync && mGetImage && mGetPixel && mDestroyImage)
            mDisplay = mOpen(nullptr);
    }
    ~XScreenshot()
    {
        if (mDisplay)
            mClose(mDisplay);
        if (mLibrary)
            ::dlclose(mLibrary);
    }
    XScreenshot(const XScreenshot&) = delete;
    XScreenshot& operator=(const XScreenshot&) = delete;

    bool Ready() const { return mDisplay != nullptr; }

    // 0xRRGGBB pixels of the rectangle, row by row; empty on failure.
    std::vector<std::uint32_t> Take(int x, int y, int width, int height)
    {
        std::vector<std::uint32_t> out;
        if (!mDisplay)
            return out;
        mSync(mDisplay, 0);
        XImage* image = mGetImage(mDisplay, mRoot(mDisplay), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), ~0UL, z_pixmap);
        if (!image)
            return out;
        out.reserve(static_cast<std::size_t>(width) * height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                out.push_back(static_cast<std::uint32_t>(mGetPixel(image, column, row)) & 0x00FFFFFF);
        mDestroyImage(image);
        return out;
    }

private:
    void* mLibrary = nullptr;
    Display* (*mOpen)(const char*) = nullptr;
    int (*mClose)(Display*) = nullptr;
    Window (*mRoot)(Display*) = nullptr;
    int (*mSync)(Display*, int) = nullptr;
    XImage* (*mGetImage)(Display*, Window, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    unsigned long (*mGetPixel)(XImage*, int, int) = nullptr;
    int (*mDestroyImage)(XImage*) = nullptr;
    Display* mDisplay = nullptr;
};

class D3dRealWindow : public D3dDrawTest {
protected:
    void SetUp() override
    {
        if (!std::getenv("ORVELLE_REAL_DISPLAY"))
            GTEST_SKIP() << "needs a real display (run under xvfb-run with ORVELLE_REAL_DISPLAY=1)";
        D3dDrawTest::SetUp();
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        platform::set_display_override(0, 0, {});
    }
};

TEST_F(D3dRealWindow, AScreenshotOfTheWindowShowsThePresentedScene)
{
    XScreenshot screenshot;
    ASSERT_TRUE(screenshot.Ready()) << "no X display";

    SceneWidgetManager* widgets = nullptr;
    CursorApp& a = InitSceneApp(widgets);
    ASSERT_TRUE(a.mInitialized);
    ASSERT_FALSE(platform::video_is_headless()) << "no X display";
    d3d = Kiln::InterfaceOf(&a);
    ASSERT_NE(d3d, nullptr);

    std::shared_ptr<Kiln::MemoryImage> red = MakeImage(20, 20, kRed);
    widgets->scene = [&](Kiln::ImageGraphics& g) {
        g.SetColor(Kiln::Color(0, 0, 64));
        g.FillRect(0, 0, 160, 120);
        g.DrawImage(red.get(), 10, 10);
        g.SetColor(Kiln::Color(0, 255, 0));
        g.FillRect(60, 10, 30, 20);
        g.SetColor(Kiln::Color(255, 255, 255));
        g.FillRect(100, 70, 40, 30);
    };

    std::vector<std::uint32_t> shot;
    std::vector<std::uint32_t> presented;
    widgets->onUpdate = [&] {
        if (widgets->updates == 10) {
            // Read the window's client area from the X server until it
            // shows the last presented frame: a busy server may take a
            // while; the limit only keeps a window that never shows it from
            // holding the run.
            const d3d9::frame f = Direct3DDevice().last_presented();
            for (std::uint32_t p : f.pixels)
                presented.push_back(p & 0x00FFFFFF);
            platform::point origin{0, 0};
            platform::client_to_screen(a.mMainWindow.load(), origin);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            shot = screenshot.Take(origin.x, origin.y, 160, 120);
            while (shot != presented && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                shot = screenshot.Take(origin.x, origin.y, 160, 120);
            }
            if (shot != presented)
                ADD_FAILURE() << "the X server did not show the presented frame within a minute";
            platform::post_message(a.mMainWindow.load(), platform::WM_CLOSE, 0, 0);
        }
        if (widgets->updates > 1000)
            a.Shutdown(); // never hang the test
    };
    a.Start();

    ASSERT_EQ(shot.size(), 160u * 120u);
    auto at = [&](int x, int y) { return shot[static_cast<std::size_t>(y) * 160 + x]; };
    EXPECT_EQ(at(150, 110), 0x000040u);
    EXPECT_EQ(at(12, 12), 0xFF0000u);
    EXPECT_EQ(at(29, 29), 0xFF0000u);
    EXPECT_EQ(at(30, 30), 0x000040u);
    EXPECT_EQ(at(70, 15), 0x00FF00u);
    EXPECT_EQ(at(120, 85), 0xFFFFFFu);
    // The whole window matches the presented back buffer.
    ASSERT_EQ(presented.size(), shot.size());
    std::size_t different = 0;
    for (std::size_t i = 0; i < shot.size(); ++i)
        different += shot[i] != presented[i] ? 1 : 0;
    EXPECT_EQ(different, 0u);
}

} // namespace d3ddraw_xvfb_test
