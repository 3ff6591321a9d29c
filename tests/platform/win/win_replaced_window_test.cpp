// A window replaced by another, as a full-screen switch does: its handle
// and its counterpart on the display are never used again. Over a display
// that records what it is asked, and in a real X server, where SDL's own
// wait named the newest window in a request of its own and the server
// refused that request once the window was replaced.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/win_backend.h"
#include "platform/win/win_window.h"
#include "platform/win/win_x11.h"
#include "support/platform/win/win_test_support.h"

// Last: the X headers define short macro names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace win_replaced_window_test {

using namespace platform;
using wintest::recording_proc;

// A display that gives each window a counterpart of its own number and
// records every request that names one.
class RecordingDisplay final : public window_backend {
public:
    struct request {
        std::string what;
        std::uintptr_t native;
    };

    bool start() override { return true; }
    bool headless() const override { return true; }
    void* create_window(hwnd, const native_window_params&) override { return reinterpret_cast<void*>(++last_); }
    void destroy_window(void* native) override
    {
        note("destroy", native);
        destroyed_.insert(number(native));
    }
    void command(void* native, native_command) override { note("command", native); }
    void set_client_area(void* native, int, int, int, int) override { note("set_client_area", native); }
    void set_title(void* native, std::u16string_view) override { note("set_title", native); }
    void set_icon(void* native, int, int, const std::uint32_t*) override { note("set_icon", native); }
    void* sdl_window(void*) const override { return nullptr; }
    bool next_event(display_event& out) override
    {
        if (events_.empty())
            return false;
        out = events_.front();
        events_.erase(events_.begin());
        return true;
    }
    void discard_events() override { events_.clear(); }
    bool desktop_size(int&, int&) override { return false; }
    bool work_area(rect&) override { return false; }
    void warp_mouse(point) override {}
    void capture_mouse(bool) override {}
    void* create_system_cursor(int) override { return nullptr; }
    void* create_cursor(int, int, int, int, const std::uint8_t*, const std::uint8_t*) override { return nullptr; }
    void destroy_cursor(void*) override {}
    void show_cursor(void*, bool) override {}
    bool set_clipboard_text(const std::string&) override { return false; }
    bool get_clipboard_text(std::string&) override { return false; }

    void post(const display_event& e) { events_.push_back(e); }
    // Requests that named a counterpart after it was destroyed.
    const std::vector<request>& stale() const { return stale_; }

private:
    static std::uintptr_t number(void* native) { return reinterpret_cast<std::uintptr_t>(native); }
    void note(const char* what, void* native)
    {
        if (destroyed_.count(number(native)) != 0)
            stale_.push_back({what, number(native)});
    }

    std::uintptr_t last_ = 0;
    std::set<std::uintptr_t> destroyed_;
    std::vector<request> stale_;
    std::vector<display_event> events_;
};

class ReplacedWindow : public wintest::WindowLayer {
protected:
    void SetUp() override
    {
        WindowLayer::SetUp();
        auto display = std::make_unique<RecordingDisplay>();
        display_ = display.get();
        ASSERT_TRUE(select_window_backend(std::move(display)));
        ASSERT_TRUE(register_class("MainWindow", 0, &recording_proc));
    }
    void TearDown() override
    {
        WindowLayer::TearDown();
        EXPECT_TRUE(select_window_backend(nullptr));
    }

    RecordingDisplay* display_ = nullptr;
};

// The main window remade full screen and framed in turn; after each switch
// the old handle is used as code that kept it would use it, and the
// display still has events of the old window waiting.
TEST_F(ReplacedWindow, ItsHandleAndCounterpartAreNeverUsedAgain)
{
    std::vector<hwnd> made;
    hwnd main = create_window(WS_EX_TOPMOST, "MainWindow", u"main", WS_POPUP | WS_VISIBLE, 0, 0, 1600, 900);
    ASSERT_NE(main, nullptr);
    made.push_back(main);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE("switch " + std::to_string(i));
        const hwnd old = main;
        display_->post(display_event::mouse_move(old, 10, 10));
        ASSERT_TRUE(post_message(old, WM_USER, 1, 0));
        ASSERT_TRUE(destroy_window(old));
        main = i % 2 == 0 ? create_window(0, "MainWindow", u"main", WS_POPUPWINDOW | WS_DLGFRAME, 64, 64, 800, 600)
                          : create_window(WS_EX_TOPMOST, "MainWindow", u"main", WS_POPUP | WS_VISIBLE, 0, 0, 1600, 900);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(std::count(made.begin(), made.end(), main), 0) << "a new window got a replaced one's handle";
        made.push_back(main);
        show_window(main, SW_SHOWNORMAL);
        set_foreground_window(main);

        // What code holding the old handle may still do.
        EXPECT_FALSE(is_window(old));
        EXPECT_FALSE(post_message(old, WM_USER, 2, 0));
        EXPECT_FALSE(show_window(old, SW_HIDE));
        EXPECT_FALSE(set_window_text(old, u"old"));
        set_window_pos(old, 1, 2, 3, 4);
        point p{5, 5};
        EXPECT_FALSE(screen_to_client(old, p));
        EXPECT_EQ(set_timer(old, 100, 10), 0u);
        EXPECT_FALSE(destroy_window(old));

        // Neither the old window's queued message nor its display event
        // reaches the new window.
        wintest::log().clear();
        drain();
        for (const wintest::received& r : wintest::log()) {
            EXPECT_FALSE(r.message == WM_USER && r.wparam == 1) << "a message of the old window reached the new one";
            EXPECT_NE(r.message, WM_MOUSEMOVE) << "an event of the old window reached the new one";
        }
    }
    for (const RecordingDisplay::request& r : display_->stale())
        ADD_FAILURE() << r.what << " named the destroyed counterpart " << r.native;
}

// In a real X server (under xvfb-run, ORVELLE_REAL_DISPLAY set): the wait is
// woken by an event of the display, and the window is replaced at once, as
// Alt+Enter does. Nothing the program sent may name the replaced window:
// the server reports no error.
class RealDisplayReplacedWindow : public wintest::WindowLayer {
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
        wintest::log().clear();
        ASSERT_TRUE(register_class("MainWindow", 0, &recording_proc));
    }
};

// Exposes a window from a connection of its own, as the server does when
// the window is uncovered.
class Exposer {
public:
    Exposer() : display_(XOpenDisplay(nullptr)) {}
    ~Exposer()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    Exposer(const Exposer&) = delete;
    Exposer& operator=(const Exposer&) = delete;

    bool ready() const { return display_ != nullptr; }
    void expose(unsigned long window)
    {
        XEvent e{};
        e.xexpose.type = Expose;
        e.xexpose.window = window;
        e.xexpose.width = 10;
        e.xexpose.height = 10;
        XSendEvent(display_, window, False, ExposureMask, &e);
        XSync(display_, False);
    }

private:
    Display* display_;
};

TEST_F(RealDisplayReplacedWindow, AWaitWokenByTheDisplayLeavesNothingForTheReplacedWindow)
{
    Exposer exposer;
    ASSERT_TRUE(exposer.ready());
    const std::uint64_t errors_before = x_errors_taken();

    // The exposer sends each round's event once the main thread is about to
    // wait.
    std::mutex lock;
    std::condition_variable changed;
    unsigned long target = 0;
    int sent = 0;
    bool quit = false;
    std::thread sender([&] {
        std::unique_lock l(lock);
        for (;;) {
            changed.wait(l, [&] { return quit || target != 0; });
            if (quit)
                return;
            const unsigned long window = target;
            target = 0;
            l.unlock();
            // Most often inside the wait by then, which is where SDL's own
            // wait sent its request; the result does not depend on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            exposer.expose(window);
            l.lock();
            ++sent;
            changed.notify_all();
        }
    });

    hwnd main = create_window(0, "MainWindow", u"main", WS_POPUPWINDOW | WS_DLGFRAME | WS_VISIBLE, 64, 64, 320, 240);
    ASSERT_NE(main, nullptr);
    for (int i = 0; i < 100 && !HasFailure(); ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        auto* sdl = static_cast<SDL_Window*>(sdl_window_of(main));
        ASSERT_NE(sdl, nullptr);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(sdl, &info));
        drain();
        {
            std::lock_guard l(lock);
            target = info.info.x11.window;
        }
        changed.notify_all();
        // Until the exposure has come: the wait returns for it.
        bool exposed = false;
        while (!exposed) {
            wait_message(1000);
            wintest::log().clear();
            drain();
            for (const wintest::received& r : wintest::log())
                exposed = exposed || (r.window == main && r.message == WM_PAINT);
        }
        {
            // The exposer's request has reached the server before the
            // window goes.
            std::unique_lock l(lock);
            changed.wait(l, [&] { return sent == i + 1; });
        }
        ASSERT_TRUE(destroy_window(main));
        main = create_window(0, "MainWindow", u"main", WS_POPUPWINDOW | WS_DLGFRAME | WS_VISIBLE, 64, 64, 320, 240);
        ASSERT_NE(main, nullptr);
    }
    {
        std::lock_guard l(lock);
        quit = true;
    }
    changed.notify_all();
    sender.join();
    destroy_window(main);
    // Errors come back from the server at the next exchange with it.
    drain();
    EXPECT_EQ(x_errors_taken(), errors_before) << "the X server refused a request";
}

} // namespace win_replaced_window_test
