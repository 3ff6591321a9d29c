// Framed windows on a display whose window manager tells its frame, at
// once or only after the window is made, and whose work area leaves room
// for a panel; and a window started framed in a real X server, drawn into
// by SDL's renderer.

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/win/win_backend_headless.h"
#include "platform/win/win_window.h"
#include "platform/win/win_x11.h"
#include "support/platform/win/win_test_support.h"

namespace win_frame_test {

using namespace platform;
using wintest::log;
using wintest::recording_proc;

namespace {

constexpr std::uint32_t framed = WS_POPUPWINDOW | WS_CLIPCHILDREN | WS_DLGFRAME | WS_MINIMIZEBOX;

class FramedDisplay : public wintest::WindowLayer {
protected:
    void SetUp() override
    {
        WindowLayer::SetUp();
        // The display's own screen and work area, not the tests' stand-in.
        set_display_override(0, 0, {});
        auto backend = std::make_unique<headless_window_backend>();
        display_ = backend.get();
        ASSERT_TRUE(select_window_backend(std::move(backend)));
        ASSERT_TRUE(register_class("MainWindow", 0, &recording_proc));
    }

    void TearDown() override
    {
        WindowLayer::TearDown();
        EXPECT_TRUE(select_window_backend(nullptr));
    }

    static rect outer_of(hwnd w)
    {
        rect r;
        EXPECT_TRUE(get_window_rect(w, r));
        return r;
    }

    static rect client_on_screen(hwnd w)
    {
        rect r;
        EXPECT_TRUE(get_client_rect(w, r));
        point p{0, 0};
        EXPECT_TRUE(client_to_screen(w, p));
        return {p.x, p.y, p.x + r.width(), p.y + r.height()};
    }

    headless_window_backend* display_ = nullptr;
};

struct desktop_case {
    const char* name;
    int width, height;
    rect work;
    window_frame frame;
};

// Openbox's title and borders, a 30-row frame and a thick one, with and
// without a 40-row panel below or above.
const desktop_case desktops[] = {
    {"1024x600, frame 21 rows", 1024, 600, {0, 0, 1024, 600}, {1, 20, 1, 1}},
    {"1024x600, panel below", 1024, 600, {0, 0, 1024, 560}, {1, 20, 1, 1}},
    {"1024x600, frame 30 rows, panel above", 1024, 600, {0, 40, 1024, 600}, {4, 26, 4, 4}},
    {"1366x768, frame 21 rows", 1366, 768, {0, 0, 1366, 768}, {1, 20, 1, 1}},
    {"1366x768, frame 34 rows, panel below", 1366, 768, {0, 0, 1366, 728}, {5, 29, 5, 5}},
    {"1366x768, no window manager", 1366, 768, {0, 0, 1366, 768}, {}},
};

bool inside(const rect& r, const rect& area)
{
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

} // namespace

// The program sizes its window from adjust_window_rect and places the outer
// rectangle: the display then holds exactly that outer rectangle, with the
// client area asked inside the frame the window manager gives.
TEST_F(FramedDisplay, TheOuterRectangleIsTheClientWithTheWindowManagersFrame)
{
    for (const desktop_case& c : desktops) {
        SCOPED_TRACE(c.name);
        reset_window_system();
        ASSERT_TRUE(register_class("MainWindow", 0, &recording_proc));
        display_->set_screen(c.width, c.height, c.work);
        display_->set_frame(c.frame);
        EXPECT_EQ(get_work_area(), c.work);

        const rect outer = adjust_window_rect({0, 0, 640, 400}, framed, 0);
        EXPECT_EQ(outer, (rect{-c.frame.left, -c.frame.top, 640 + c.frame.right, 400 + c.frame.bottom}));
        const int x = c.work.left + 4;
        const int y = c.work.bottom - 4 - outer.height();
        hwnd w = create_window(0, "MainWindow", u"Main", framed, x, y, outer.width(), outer.height());
        ASSERT_NE(w, nullptr);
        const rect placed{x, y, x + outer.width(), y + outer.height()};
        EXPECT_EQ(outer_of(w), placed);
        EXPECT_EQ(display_->outer_area(w), placed);
        EXPECT_EQ(display_->client_area(w), client_on_screen(w));
        EXPECT_EQ(client_on_screen(w).width(), 640);
        EXPECT_EQ(client_on_screen(w).height(), 400);
        EXPECT_TRUE(inside(*display_->outer_area(w), c.work));

        // Moved later, the frame still counts.
        ASSERT_TRUE(set_window_pos(w, c.work.left, c.work.top, outer.width(), outer.height()));
        EXPECT_EQ(display_->outer_area(w),
                  (rect{c.work.left, c.work.top, c.work.left + outer.width(), c.work.top + outer.height()}));
        EXPECT_EQ(display_->client_area(w), client_on_screen(w));
    }
}

// A window manager that tells the frame only after the window is made (or
// changes it): the window keeps the outer rectangle the program gave it, and
// the client area takes what the real frame leaves, with WM_MOVE and WM_SIZE.
TEST_F(FramedDisplay, AFrameToldLateKeepsTheOuterRectangle)
{
    display_->set_screen(1024, 600, {0, 0, 1024, 560});
    const rect guessed = adjust_window_rect({0, 0, 800, 480}, framed, 0);
    const int x = 100;
    const int y = 560 - 4 - guessed.height();
    hwnd w = create_window(0, "MainWindow", u"Main", framed | WS_VISIBLE, x, y, guessed.width(), guessed.height());
    ASSERT_NE(w, nullptr);
    drain();
    log().clear();
    const rect placed = outer_of(w);
    EXPECT_EQ(display_->outer_area(w), placed);

    const window_frame told{5, 29, 5, 5};
    display_->tell_frame(w, told);
    drain();
    EXPECT_EQ(outer_of(w), placed);
    EXPECT_EQ(display_->outer_area(w), placed);
    const rect client = client_on_screen(w);
    EXPECT_EQ(client, (rect{placed.left + 5, placed.top + 29, placed.right - 5, placed.bottom - 5}));
    EXPECT_EQ(display_->client_area(w), client);
    std::vector<std::pair<std::uint32_t, lparam_t>> got;
    for (const auto& r : log())
        if (r.window == w && (r.message == WM_MOVE || r.message == WM_SIZE))
            got.emplace_back(r.message, r.lparam);
    EXPECT_EQ(got,
              (std::vector<std::pair<std::uint32_t, lparam_t>>{{WM_MOVE, make_lparam(client.left, client.top)},
                                                               {WM_SIZE, make_lparam(client.width(), client.height())}}));

    // The same frame told again changes nothing; later windows get it at once.
    log().clear();
    display_->tell_frame(w, told);
    drain();
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(adjust_window_rect({0, 0, 800, 480}, framed, 0), (rect{-5, -29, 805, 485}));
}

// Without a window manager's word the layer guesses a frame; a popup has
// none, whatever the window manager gives framed windows.
TEST_F(FramedDisplay, APopupTakesNoFrame)
{
    display_->set_screen(1366, 768, {0, 0, 1366, 728});
    EXPECT_EQ(adjust_window_rect({0, 0, 640, 400}, framed, 0), (rect{-3, -22, 643, 403}));
    reset_window_system();
    ASSERT_TRUE(register_class("MainWindow", 0, &recording_proc));
    display_->set_frame({1, 20, 1, 1});
    EXPECT_EQ(adjust_window_rect({0, 0, 640, 400}, WS_POPUP, 0), (rect{0, 0, 640, 400}));
    hwnd w = create_window(0, "MainWindow", u"Main", WS_POPUP | WS_VISIBLE, 0, 0, 1366, 768);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(display_->outer_area(w), (rect{0, 0, 1366, 768}));
    EXPECT_EQ(display_->client_area(w), (rect{0, 0, 1366, 768}));
}

// In a real X server (under xvfb-run, ORVELLE_REAL_DISPLAY set), over SDL's
// display.
class RealDisplayFramedWindow : public wintest::WindowLayer {
protected:
    void SetUp() override
    {
        if (!std::getenv("ORVELLE_REAL_DISPLAY"))
            GTEST_SKIP() << "needs a real display (run under xvfb-run with ORVELLE_REAL_DISPLAY=1)";
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_TRUE(select_window_backend(nullptr));
        ASSERT_TRUE(ensure_video()) << video_failure();
        // SDL keeps the driver it started first in the process.
        if (video_is_headless())
            GTEST_SKIP() << "SDL's video runs on another driver in this process; run this test alone";
        reset_window_system();
        set_display_override(0, 0, {});
        log().clear();
        ASSERT_TRUE(register_class("MainWindow", 0, &recording_proc));
    }
};

// A start in a window: the window is made hidden, placed, shown, and its
// move is read before the first picture, for which SDL's renderer takes the
// window. The X window stays the one shown, where the window manager placed
// it: a window remade then would be put where the client stood, with the
// frame's corner there.
TEST_F(RealDisplayFramedWindow, TheFirstPictureKeepsTheShownWindow)
{
    const rect work = get_work_area();
    const rect outer = adjust_window_rect({0, 0, 320, 240}, framed, 0);
    const int x = work.left + (work.width() - outer.width()) / 2;
    const int y = work.top + (work.height() - outer.height()) / 2;
    hwnd w = create_window(0, "MainWindow", u"Main", framed, 64, 64, outer.width(), outer.height());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(set_window_pos(w, x, y, outer.width(), outer.height()));
    show_window(w, SW_SHOW);
    auto* sdl = static_cast<SDL_Window*>(sdl_window_of(w));
    ASSERT_NE(sdl, nullptr);
    // The window shows when SDL has heard the server map it.
    SDL_PumpEvents();
    drain();
    const unsigned long shown = x_window_of(sdl);
    ASSERT_NE(shown, 0u);

    SDL_Renderer* renderer = SDL_CreateRenderer(sdl, -1, 0);
    if (!renderer)
        renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    EXPECT_EQ(x_window_of(sdl), shown) << "the renderer remade the shown window";
    SDL_PumpEvents();
    drain();
    rect r;
    ASSERT_TRUE(get_window_rect(w, r));
    EXPECT_EQ(r, (rect{x, y, x + outer.width(), y + outer.height()}));
    SDL_DestroyRenderer(renderer);
    EXPECT_TRUE(destroy_window(w));
}

} // namespace win_frame_test
