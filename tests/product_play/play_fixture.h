// The fixture of the sample's plays: the whole program on a headless display
// with a virtual clock. Each sleep of the main loop moves the clock on and
// runs the play's script; a script step keeps the frame presented at its
// checkpoint, then posts its input. A replay keeps its frames at the update
// counts at which the recording kept them.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "compose/Compose.h"
#include "d3d/interface/D3DImage.h"
#include "d3d/interface/D3DInterfaceImpl.h"
#include "framework/core/app/App.h"
#include "game/gui/menus/App.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/product/ProcessSteps.h"
#include "game/product/ProgramEntry.h"
#include "platform/posix/clock.h"
#include "platform/posix/process.h"
#include "platform/win/win_backend.h"
#include "platform/win/win_backend_headless.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_instance.h"
#include "platform/win/win_time.h"
#include "platform/win/win_window.h"
#include "talvo/kiln/WebStatistics.h"

namespace product_play {

namespace ov = talvo::kiln_game::orvelle;
using platform::display_event;

// Virtual milliseconds each sleep of the main loop lasts: a few updates per
// drawn frame keep the run short.
constexpr std::uint64_t step_ms = 40;

// One scripted moment: at `at_ms` of virtual time the presented frame is
// kept under `name` (when it has one), then the input is posted.
struct ScriptStep {
    std::uint64_t at_ms;
    const char* name;
    std::function<void(platform::headless_window_backend&, platform::hwnd)> input;
};
using Script = std::vector<ScriptStep>;

inline void click(platform::headless_window_backend& display, platform::hwnd w, int x, int y)
{
    display.post(display_event::mouse_move(w, x, y));
    display.post(display_event::mouse_button(w, 1, true, x, y));
    display.post(display_event::mouse_button(w, 1, false, x, y));
}

inline void key(platform::headless_window_backend& display, platform::hwnd w, int vk)
{
    display.post(display_event::key(w, vk, true));
    display.post(display_event::key(w, vk, false));
}

using Frame = std::vector<std::uint32_t>;

// The state the hooks share with the running program (one run at a time).
struct PlayRun {
    // The recording follows this script; past give_up_ms it closes the window.
    const Script* script = nullptr;
    std::uint64_t give_up_ms = 0;
    bool replay = false;
    std::thread::id main_thread;
    std::atomic<std::uint64_t> now_ms{1000};
    std::uint64_t start_ms = 1000;
    std::size_t next_step = 0;
    bool gave_up = false;
    platform::headless_window_backend* display = nullptr;
    // Replay: the update counts at which run 1 kept its frames.
    std::map<int, std::string> capture_at;
    std::map<std::string, int> captured_update;
    std::map<std::string, int> replay_updates;
    std::map<std::string, Frame> frames;
    std::map<std::string, std::string> top_screens;
    std::uint32_t width = 0;
    int icon_width = 0;
    // A frame drawn since the last sleep shows the state after the current
    // update; checkpoints keep only such frames.
    int presents_seen = 0;
    std::vector<std::string> waiting;
};
inline PlayRun* g_run = nullptr;

inline std::uint64_t run_ticks() { return g_run->now_ms.load() * (platform::ticks_per_second / 1000); }

inline Frame presented_frame(Kiln::KilnAppBase& app, std::uint32_t& width)
{
    Kiln::D3DInterfaceImpl* d3d = Kiln::InterfaceOf(&app);
    if (!d3d || !d3d->HasDevice())
        return {};
    platform::d3d9::frame f = d3d->GetDevice().d3d_device()->last_presented();
    width = f.width;
    return std::move(f.pixels);
}

inline std::string top_screen(Kiln::KilnAppBase& app)
{
    auto* game_app = dynamic_cast<talvo::kiln_game::gui::App*>(&app);
    if (!game_app || !game_app->screen_system())
        return "none";
    const auto top = game_app->screen_system()->top();
    return top ? typeid(*top).name() : "none";
}

// With ORVELLE_PLAY_FRAMES naming a folder, each frame kept is written
// there as a PPM picture, to see what the play saw.
inline void dump_frame(const PlayRun& run, const std::string& name)
{
    const char* folder = std::getenv("ORVELLE_PLAY_FRAMES");
    const auto found = run.frames.find(name);
    if (!folder || run.width == 0 || found == run.frames.end() || found->second.empty())
        return;
    std::ofstream out(std::string(folder) + "/" + (run.replay ? "replay_" : "") + name + ".ppm", std::ios::binary);
    out << "P6\n" << run.width << " " << found->second.size() / run.width << "\n255\n";
    for (std::uint32_t c : found->second)
        out.put(static_cast<char>((c >> 16) & 255u)).put(static_cast<char>((c >> 8) & 255u)).put(static_cast<char>(c & 255u));
}

inline void keep_frame(PlayRun& run, Kiln::KilnAppBase& app, const std::string& name)
{
    run.frames[name] = presented_frame(app, run.width);
    run.top_screens[name] = top_screen(app);
    run.captured_update[name] = app.mUpdateCount;
    run.icon_width = run.display->icon_width();
    dump_frame(run, name);
}

// The main loop's sleep: virtual time moves on and the script runs. Other
// threads sleep for real, so they cannot disturb the main thread's time.
inline void run_sleep(std::uint32_t ms)
{
    PlayRun& run = *g_run;
    if (std::this_thread::get_id() != run.main_thread) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    if (!app || app->mShutdown || !app->mRunning) {
        // Start-up and shut-down wait for helper threads in real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    run.now_ms += step_ms;
    const platform::hwnd main = app->mMainWindow.load();
    const bool fresh_frame = app->mPresentCount.load() != run.presents_seen;
    run.presents_seen = app->mPresentCount.load();
    if (run.replay) {
        // The demo drives the replay; its frames are kept at run 1's
        // updates (the first frame drawn from then on).
        const auto it = run.capture_at.begin();
        // Updates run while the demo is suspended (a loading screen) do not
        // count: the count goes back when the demo resumes.
        if (fresh_frame && !app->mDemoSuspended && it != run.capture_at.end() && app->mUpdateCount >= it->first) {
            keep_frame(run, *app, it->second);
            run.replay_updates[it->second] = app->mUpdateCount;
            run.capture_at.erase(it);
        }
        return;
    }
    if (fresh_frame && !app->mDemoSuspended) {
        for (const std::string& name : run.waiting)
            keep_frame(run, *app, name);
        run.waiting.clear();
    }
    const Script& script = *run.script;
    const std::uint64_t elapsed = run.now_ms - run.start_ms;
    while (run.waiting.empty() && run.next_step < script.size() && elapsed >= script[run.next_step].at_ms) {
        // The input goes once the checkpoint's frame is kept.
        const ScriptStep& step = script[run.next_step];
        if (step.name && !run.frames.count(step.name)) {
            run.waiting.push_back(step.name);
            break;
        }
        ++run.next_step;
        step.input(*run.display, main);
    }
    if (elapsed >= run.give_up_ms && !run.gave_up) {
        run.gave_up = true;
        run.display->post(display_event::of_window(main, display_event::kind::close));
    }
}

class SamplePlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvelle_play_XXXXXX";
        home_ = ::mkdtemp(pattern);
        Save("HOME", home_);
        Save("XDG_DATA_HOME", home_ + "/data");
        Save("XDG_RUNTIME_DIR", home_ + "/run");
        Save("SDL_AUDIODRIVER", "dummy");
        std::filesystem::create_directories(home_ + "/run");
        previous_folder_ = std::filesystem::current_path();
        std::filesystem::current_path(ORVELLE_SAMPLE_DIR);
        platform::set_executable_path_override(std::string(ORVELLE_SAMPLE_DIR) + "/orvelle");
    }
    void TearDown() override
    {
        platform::set_executable_path_override("");
        platform::set_command_line_override("");
        std::filesystem::current_path(previous_folder_);
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                ::setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                ::unsetenv(it->name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    // The whole program, as its main runs it, on a headless display.
    int Play(PlayRun& run, const std::string& command_line)
    {
        auto display = std::make_unique<platform::headless_window_backend>();
        run.display = display.get();
        run.main_thread = std::this_thread::get_id();
        run.start_ms = run.now_ms.load();
        g_run = &run;
        platform::reset_window_system();
        EXPECT_TRUE(platform::select_window_backend(std::move(display)));
        platform::set_command_line_override(command_line);
        const platform::clock_hook old_clock = platform::set_clock_hook(&run_ticks);
        const platform::sleep_hook old_sleep = platform::set_sleep_hook(&run_sleep);
        ov::start_process();
        compose::InstallParts();
        const int code = ov::main(nullptr);
        ov::end_process();
        // The statistics save their state at exit at the latest: here, while
        // the temporary home folder exists.
        talvo::kiln::WebStatistics::instance().finish();
        compose::ResetParts();
        platform::set_sleep_hook(old_sleep);
        platform::set_clock_hook(old_clock);
        platform::reset_window_system();
        g_run = nullptr;
        return code;
    }

    // Replays the demo of a recorded run and expects the same frames at the
    // same updates.
    void ExpectReplaySame(const PlayRun& recorded)
    {
        PlayRun replayed;
        replayed.replay = true;
        replayed.now_ms = 50000; // another clock altogether
        for (const auto& [name, update] : recorded.captured_update)
            replayed.capture_at[update] = name;
        ASSERT_EQ(Play(replayed, "orvelle -play -demofile=" + DemoPath()), ov::exit_normal);
        EXPECT_TRUE(replayed.capture_at.empty()) << "the replay ended before every checkpoint";
        for (const auto& [name, frame] : recorded.frames) {
            ASSERT_TRUE(replayed.frames.count(name)) << name;
            EXPECT_EQ(replayed.top_screens[name], recorded.top_screens.at(name)) << name;
            EXPECT_TRUE(replayed.frames[name] == frame)
                << "the replay's frame differs at " << name << " (update " << recorded.captured_update.at(name)
                << ", replayed at " << replayed.replay_updates[name] << ")";
        }
    }

    std::string DemoPath() const { return home_ + "/play.dmo"; }

private:
    struct SavedVariable {
        std::string name, value;
        bool had;
    };
    void Save(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? old : "", old != nullptr});
        ::setenv(name, value.c_str(), 1);
    }

    std::string home_;
    std::filesystem::path previous_folder_;
    std::vector<SavedVariable> saved_;
};

// Whether the frame's pixel is the colour the sample painted, within the
// rounding of the drawing's colour conversions.
inline ::testing::AssertionResult Shows(const PlayRun& run, const std::string& name, int x, int y, std::uint32_t rgb)
{
    const Frame& f = run.frames.at(name);
    const std::uint32_t got = f.at(static_cast<std::size_t>(y) * run.width + static_cast<std::size_t>(x));
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((got >> shift) & 255u);
        const int b = static_cast<int>((rgb >> shift) & 255u);
        if (a < b - 8 || a > b + 8)
            return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got;
    }
    return ::testing::AssertionSuccess();
}

// Whether the frame's pixel lies between two colours, channel by channel,
// and is neither: a picture faded part way over another.
inline ::testing::AssertionResult Fades(const PlayRun& run, const std::string& name, int x, int y, std::uint32_t from,
                                        std::uint32_t to)
{
    const Frame& f = run.frames.at(name);
    const std::uint32_t got = f.at(static_cast<std::size_t>(y) * run.width + static_cast<std::size_t>(x));
    bool moved = false;
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((got >> shift) & 255u);
        const int lo = static_cast<int>(std::min((from >> shift) & 255u, (to >> shift) & 255u));
        const int hi = static_cast<int>(std::max((from >> shift) & 255u, (to >> shift) & 255u));
        if (a < lo - 2 || a > hi + 2)
            return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got;
        moved = moved || (a > lo + 4 && a < hi - 4);
    }
    if (!moved)
        return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got
                                             << ", not a blend";
    return ::testing::AssertionSuccess();
}

// Whether the frame's pixel has more red than blue.
inline ::testing::AssertionResult Redder(const PlayRun& run, const std::string& name, int x, int y)
{
    const std::uint32_t got =
        run.frames.at(name).at(static_cast<std::size_t>(y) * run.width + static_cast<std::size_t>(x));
    if (((got >> 16) & 255u) > (got & 255u))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got;
}

} // namespace product_play
