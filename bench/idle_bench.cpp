// The program at rest: the composed program runs the sample game headless in
// real time; the new player is made, then the main menu and the garden
// scene are each left alone for a while. Reports the processor time the
// whole process used per minute of wall time in each (all threads) and the
// frames it presented per second. Run from the release build:
//   build/release/bench/idle_bench [--benchmark_min_time=...]
// ORVELLE_IDLE_SECONDS sets the length of each idle phase (default 10).

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "compose/Compose.h"
#include "framework/core/app/App.h"
#include "game/product/ProcessSteps.h"
#include "game/product/ProgramEntry.h"
#include "platform/posix/process.h"
#include "platform/win/win_backend_headless.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_time.h"
#include "platform/win/win_window.h"
#include "studio/kiln/WebStatistics.h"

namespace {

namespace ov = talvo::kiln_game::orvelle;
using platform::display_event;
using Clock = std::chrono::steady_clock;

double cpu_seconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One phase of rest: processor time, wall time and presents.
struct Phase {
    double cpu = 0, wall = 0;
    int presents = 0;
    double cpu_start = 0;
    Clock::time_point wall_start;
    int presents_start = 0;

    void begin(Kiln::KilnAppBase& app)
    {
        cpu_start = cpu_seconds();
        wall_start = Clock::now();
        presents_start = app.Clock().Presents();
    }
    void end(Kiln::KilnAppBase& app)
    {
        cpu = cpu_seconds() - cpu_start;
        wall = std::chrono::duration<double>(Clock::now() - wall_start).count();
        presents = app.Clock().Presents() - presents_start;
    }
};

struct IdleRun {
    std::thread::id main;
    Clock::time_point start;
    double idle_seconds = 10;
    int step = 0;
    platform::headless_window_backend* display = nullptr;
    Phase menu, scene;
};
IdleRun* g_run = nullptr;

void real_sleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The main loop's sleep: real time, and the script of input and phases
// by the seconds since the start.
void idle_sleep(std::uint32_t ms)
{
    real_sleep(ms);
    IdleRun& run = *g_run;
    Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    if (std::this_thread::get_id() != run.main || !app || app->mShutdown || !app->mRunning)
        return;
    const double t = std::chrono::duration<double>(Clock::now() - run.start).count();
    const platform::hwnd w = app->mMainWindow.load();
    const double settle = 3.0;
    switch (run.step) {
    case 0: // the new player, with the name proposed
        if (t < settle)
            return;
        run.display->post(display_event::key(w, platform::VK_RETURN, true));
        run.display->post(display_event::key(w, platform::VK_RETURN, false));
        break;
    case 1:
        if (t < 2 * settle)
            return;
        run.menu.begin(*app);
        break;
    case 2: // the menu's Play button
        if (t < 2 * settle + run.idle_seconds)
            return;
        run.menu.end(*app);
        run.display->post(display_event::mouse_move(w, 512, 330));
        run.display->post(display_event::mouse_button(w, 1, true, 512, 330));
        run.display->post(display_event::mouse_button(w, 1, false, 512, 330));
        break;
    case 3: // the cursor out of the way of the garden's items
        if (t < 3 * settle + run.idle_seconds)
            return;
        run.display->post(display_event::mouse_move(w, 4, 4));
        run.scene.begin(*app);
        break;
    case 4:
        if (t < 3 * settle + 2 * run.idle_seconds)
            return;
        run.scene.end(*app);
        run.display->post(display_event::of_window(w, display_event::kind::close));
        break;
    default:
        return;
    }
    ++run.step;
}

void BM_IdleMenuAndScene(benchmark::State& state)
{
    const std::string sample = ORVELLE_SAMPLE_DIR;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("orvelle_idle_" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / "run");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(sample);
    platform::set_executable_path_override(sample + "/orvelle");

    IdleRun run;
    if (const char* seconds = std::getenv("ORVELLE_IDLE_SECONDS"))
        run.idle_seconds = std::max(1.0, std::atof(seconds));
    for (auto _ : state) {
        auto display = std::make_unique<platform::headless_window_backend>();
        run.display = display.get();
        run.main = std::this_thread::get_id();
        run.start = Clock::now();
        run.step = 0;
        g_run = &run;
        platform::reset_window_system();
        platform::select_window_backend(std::move(display));
        platform::set_command_line_override("orvelle");
        const platform::sleep_hook old = platform::set_sleep_hook(&idle_sleep);
        ov::start_process();
        compose::InstallParts();
        const int code = ov::main(nullptr);
        ov::end_process();
        talvo::kiln::WebStatistics::instance().finish();
        compose::ResetParts();
        platform::set_sleep_hook(old);
        platform::reset_window_system();
        g_run = nullptr;
        if (code != 0 || run.step != 5)
            state.SkipWithError(
                ("the run ended with status " + std::to_string(code) + " at step " + std::to_string(run.step)).c_str());
    }
    const auto per_minute = [](const Phase& p) { return p.wall > 0 ? p.cpu * 60.0 / p.wall : 0.0; };
    const auto per_second = [](const Phase& p) { return p.wall > 0 ? p.presents / p.wall : 0.0; };
    state.counters["menu_cpu_s_per_min"] = per_minute(run.menu);
    state.counters["menu_presents_per_s"] = per_second(run.menu);
    state.counters["scene_cpu_s_per_min"] = per_minute(run.scene);
    state.counters["scene_presents_per_s"] = per_second(run.scene);

    platform::set_executable_path_override("");
    platform::set_command_line_override("");
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}
BENCHMARK(BM_IdleMenuAndScene)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
