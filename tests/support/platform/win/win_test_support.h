/*
 * Runs window tests without a real display and keeps a record of what their windows receive. SetUp
 * starts the video layer, resets the window system and fixes the display size; tests use
 * recording_proc as window procedure, pump the queue with drain() and read the numbers per window.
 * The log is one static list shared by all tests, hence the clearing before and after each.
 */
#pragma once
// Shared set-up of the window-layer tests: headless video, a clean window
// system, and a window procedure that records what it receives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/win/win_window.h"

namespace wintest {

struct received {
    platform::hwnd window;
    std::uint32_t message;
    platform::wparam_t wparam;
    platform::lparam_t lparam;
};

inline std::vector<received>& log()
{
    static std::vector<received> entries;
    return entries;
}

inline platform::lresult_t recording_proc(platform::hwnd w, std::uint32_t m, platform::wparam_t wp, platform::lparam_t lp)
{
    // The entry is added before default handling, so messages sent from within that handling
    // appear after the one that caused them.
    log().push_back({w, m, wp, lp});
    return platform::def_window_proc(w, m, wp, lp);
}

class WindowLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(platform::ensure_video());
        platform::reset_window_system();
        platform::set_display_override(1600, 900, {0, 0, 1600, 860});
        log().clear();
    }
    void TearDown() override
    {
        platform::reset_window_system();
        platform::set_display_override(0, 0, {});
        log().clear();
    }

    // Takes every waiting message, dispatching each, and returns them.
    std::vector<platform::msg> drain()
    {
        std::vector<platform::msg> out;
        platform::msg m;
        // Messages posted while dispatching are picked up too, as the loop ends only when the
        // queue is empty.
        while (platform::peek_message(m)) {
            out.push_back(m);
            platform::translate_message(m);
            platform::dispatch_message(m);
        }
        return out;
    }

    std::vector<std::uint32_t> received_numbers(platform::hwnd w) const
    {
        std::vector<std::uint32_t> out;
        for (const auto& r : log())
            if (r.window == w)
                out.push_back(r.message);
        return out;
    }
};

} // namespace wintest
