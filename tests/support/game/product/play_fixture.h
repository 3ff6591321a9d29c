// The fixture of the sample's plays: the whole program on a headless display
// with a virtual clock. Each sleep of the main loop moves the clock on and
// runs the play's script. A script is either timed (each step comes at a
// virtual time since the start) or waits for states (each step comes once
// its condition has held for a while since the step before). A step keeps
// the frame presented at its checkpoint, then posts its input. A replay
// keeps its frames at the update counts at which the recording kept them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "compose/Compose.h"
#include "framework/core/app/App.h"
#include "framework/d3d_interface/D3DImage.h"
#include "framework/d3d_interface/D3DInterfaceImpl.h"
#include "framework/pak/PakArchive.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/gui/menus/App.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/logic/ConfigOptions.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/FileLayoutTesting.h"
#include "game/product/ProcessSteps.h"
#include "game/product/ProgramEntry.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/services/NecessaryObjectsByNameSceneObject.h"
#include "platform/posix/clock.h"
#include "platform/posix/process.h"
#include "platform/win/win_backend.h"
#include "platform/win/win_backend_headless.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "platform/win/win_instance.h"
#include "platform/win/win_time.h"
#include "platform/win/win_window.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/Sounds.h"
#include "studio/kiln/WebStatistics.h"
#include "studio/kiln_gui/screens/BasicScreen.h"
#include "talvo/LeftOutFiles.h"

namespace product_play {

namespace ov = talvo::kiln_game::orvelle;
namespace kv = talvo::kiln_game::kv_engine;
using platform::display_event;
using Display = platform::headless_window_backend;
using App = Kiln::KilnAppBase;
using Input = std::function<void(Display&, platform::hwnd)>;

// Virtual milliseconds each sleep of the main loop lasts, unless the run
// sets its own: a few updates per drawn frame keep the run short.
constexpr std::uint64_t step_ms = 40;

inline void click(Display& display, platform::hwnd w, int x, int y)
{
    display.post(display_event::mouse_move(w, x, y));
    display.post(display_event::mouse_button(w, 1, true, x, y));
    display.post(display_event::mouse_button(w, 1, false, x, y));
}

inline void move(Display& display, platform::hwnd w, int x, int y) { display.post(display_event::mouse_move(w, x, y)); }

inline void key(Display& display, platform::hwnd w, int vk)
{
    display.post(display_event::key(w, vk, true));
    display.post(display_event::key(w, vk, false));
}

inline Input Click(int x, int y)
{
    return [x, y](Display& d, platform::hwnd w) { click(d, w, x, y); };
}

// A point of the sample's play area (1024 x 768) on the main window's
// client area, worked out apart from the program: the play area is the
// middle of a 1280 wide picture on the wide layout (a desktop of another
// shape than 4:3); a window shows the picture scaled to its client area;
// full screen shows it stretched over the desktop when the shapes differ by
// less than 0.2, else kept in shape with bars.
inline platform::point on_window(platform::hwnd window, bool full_screen, int x, int y)
{
    constexpr int area_w = 1024, area_h = 768, wide_w = 1280;
    platform::rect client{};
    platform::get_client_rect(window, client);
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    const App* app = Kiln::GetKilnApp();
    const bool wide = app && app->IsWideScreen();
    const int picture_w = wide ? wide_w : area_w;
    const int px = x + (picture_w - area_w) / 2;
    double left = 0, top = 0, w = cw, h = ch;
    if (full_screen && std::abs(double(cw) / ch - double(picture_w) / area_h) >= 0.2) {
        const double scale = std::min(double(ch) / area_h, double(cw) / picture_w);
        w = std::floor(picture_w * scale + 0.5);
        h = std::floor(area_h * scale + 0.5);
        left = std::floor((cw - w) / 2);
        top = std::floor((ch - h) / 2);
    }
    // The middle of the picture's pixel on the window.
    return {static_cast<int>(left + (2 * px + 1) * w / (2 * picture_w)),
            static_cast<int>(top + (2 * y + 1) * h / (2 * area_h))};
}
inline Input Key(int vk)
{
    return [vk](Display& d, platform::hwnd w) { key(d, w, vk); };
}
inline void nothing(Display&, platform::hwnd) {}

// The new-player panel's OK and CANCEL, as a player clicks them: the
// middles of their faces on the 4:3 play area that fills the display's
// 1024 x 768 full screen. The panel takes clicks once it has faded in, so a
// timed step waits for it to settle on top.
inline Input ClickNewPlayerOk() { return Click(384, 459); }
inline Input ClickNewPlayerCancel() { return Click(592, 459); }

inline std::string top_screen(App& app)
{
    auto* game_app = dynamic_cast<talvo::kiln_game::gui::App*>(&app);
    if (!game_app || !game_app->screen_system())
        return "none";
    const auto top = game_app->screen_system()->top();
    return top ? typeid(*top).name() : "none";
}

inline kv::KelvaneGame* running_game() { return dynamic_cast<kv::KelvaneGame*>(kv::app_game()); }

inline std::string current_scene_name()
{
    const kv::KelvaneGame* game = running_game();
    const auto& scene = game ? game->current_base_scene() : nullptr;
    return scene ? scene->name() : std::string();
}

inline std::string current_sub_scene()
{
    const kv::KelvaneGame* game = running_game();
    const auto* scene = game ? dynamic_cast<const kv::KelvaneScene*>(game->current_base_scene().get()) : nullptr;
    return scene ? scene->current_sub_scene() : std::string("-");
}

// Conditions a waiting step comes on.
using Condition = std::function<bool(App&)>;

inline Condition top_screen_is(std::string part)
{
    return [part](App& app) { return top_screen(app).find(part) != std::string::npos; };
}

// Whether the top screen takes the mouse: its controls are active (a
// screen's resources load on threads in real time) and it has faded in.
inline bool top_takes_clicks(App& app)
{
    auto* game_app = dynamic_cast<talvo::kiln_game::gui::App*>(&app);
    if (!game_app || !game_app->screen_system())
        return false;
    auto* top = dynamic_cast<talvo::kiln::BasicScreen*>(game_app->screen_system()->top().get());
    return top && top->control().visible() && top->control().activated() && !top->push_effect();
}

// A screen of that name is on top and takes the mouse.
inline Condition clickable_screen(std::string part)
{
    return [part](App& app) { return top_screen(app).find(part) != std::string::npos && top_takes_clicks(app); };
}

// The scene is in place, no change of scene is under way and the demo runs
// again: a hold (a loading) lasts as long as the machine takes, so a wait
// counted from inside it could post its input while the demo is held, in
// one run and not in another.
inline Condition in_scene(std::string name)
{
    return [name](App& app) {
        const kv::KelvaneGame* game = running_game();
        return game && current_scene_name() == name && !game->next_scene() && !game->is_changing_scene() &&
               !game->is_scene_change_thread_running() && !app.Demo().IsSuspended();
    };
}

// One step of a timed script: at `at_ms` of virtual time the presented
// frame is kept under `name` (when it has one), then the input is posted.
// With a `screen`, the step also waits until a screen of that name has been
// on top for `settle_ms` and takes the mouse (screens load on threads in
// real time, so one run may take more virtual time than another). A step
// that comes late moves the rest of the script as late, so every step keeps
// its gap to the step before.
struct ScriptStep {
    std::uint64_t at_ms;
    const char* name;
    Input input;
    const char* screen = nullptr;
};
constexpr std::uint64_t settle_ms = 600;
using Script = std::vector<ScriptStep>;

// One step of a script that waits for states. The step comes once `ready`
// (none: always) has held for `wait_ms` of virtual time since the previous
// step's input: its frame is kept under `name` (when it has one), then its
// input is posted, on an update after the frame's. A frame of a change of
// scene (`during_change`) is kept while the demo is suspended, so the
// replay does not compare it.
struct WaitStep {
    const char* name;
    Condition ready;
    std::uint64_t wait_ms;
    Input input;
    bool during_change = false;
    // A step with no name and no wait posts its input in the very sleep
    // its condition is first seen to hold (the frame just shown), not at
    // the next one.
    bool at_once = false;
};
using WaitScript = std::vector<WaitStep>;

using Frame = std::vector<std::uint32_t>;

// What the play saw at a checkpoint.
struct Checkpoint {
    Frame frame;
    std::uint32_t width = 0;
    std::string top_screen;
    std::string scene;
    std::string sub_scene;
    bool paused = false;
    int update = 0;
    // The names on the scene's find-by-name list, in its order.
    std::string listed;
    // The number of slots the inventory holds.
    std::size_t carried = 0;
    // The game's counters the run asked for (`PlayRun::counters`).
    std::map<std::string, std::int32_t> counters;
    // The scene object in play, to tell a kept scene from one made anew.
    const void* scene_object = nullptr;
    // The volumes and cursors the application applies.
    double sfx = -1, music = -1;
    bool custom_cursors = false;
    // What the run's own reader took of the game (`PlayRun::read_state`).
    std::map<std::string, std::string> state;
};

// Where the current waiting step is: waiting for its condition, for a
// fresh frame to keep, or for its input to be posted.
enum class Phase { ready, frame, input };

// The state the hooks share with the running program (one run at a time).
struct PlayRun {
    // The recording follows one of these; past give_up_ms of virtual time,
    // and at least give_up_real of real time, it closes the window. Each
    // sleep of the main loop moves virtual time on, so while the program
    // waits for its threads (a loading on a busy machine) virtual time runs
    // ahead of what the play did: the real bound keeps a slow run from
    // being taken for a stuck one.
    const Script* script = nullptr;
    const WaitScript* steps = nullptr;
    std::uint64_t give_up_ms = 0;
    std::chrono::steady_clock::duration give_up_real = std::chrono::seconds(60);
    std::chrono::steady_clock::time_point real_start;
    bool replay = false;
    std::thread::id main_thread;
    std::atomic<std::uint64_t> now_ms{1000};
    std::uint64_t start_ms = 1000;
    // What each sleep of the main loop moves the clock on by.
    std::uint64_t sleep_ms = step_ms;
    // Off: the device draws every frame, still ones too (the device it was
    // switched off on).
    bool frame_repeat = true;
    const void* repeat_off_on = nullptr;
    std::size_t next_step = 0;
    bool gave_up = false;
    Display* display = nullptr;
    std::map<std::string, Checkpoint> seen;
    // The game counters each checkpoint reads.
    std::vector<std::string> counters;
    // More of the game's state each checkpoint reads, by name.
    std::function<void(std::map<std::string, std::string>&)> read_state;
    // The keys of that state which follow real time (what the sound device
    // still plays): the replay does not compare them.
    std::vector<std::string> real_time_state;
    // Replay: the update counts at which run 1 kept its frames, and the
    // updates at which the replay kept them.
    std::map<int, std::string> capture_at;
    std::map<std::string, int> replay_updates;
    int icon_width = 0;
    // A frame drawn since the last sleep shows the state after the current
    // update; checkpoints keep only such frames.
    int presents_seen = 0;
    // Timed script: the checkpoint waiting for a fresh frame, how late the
    // script runs, and since when the top screen is on top.
    std::vector<std::string> waiting;
    std::uint64_t late_ms = 0;
    std::string top;
    std::uint64_t top_since_ms = 0;
    // Waiting script: where the current step is, and since when its
    // condition holds (0: it does not).
    Phase phase = Phase::ready;
    std::uint64_t ready_since_ms = 0;
    // The texts of the message boxes the program showed.
    std::vector<std::string> boxes;
    // The player's answer to a box; without one, the default button's.
    std::function<int(const platform::message_box_request&)> answer;
    // Called at each sleep that follows a frame presented since the last.
    std::function<void(App&)> on_frame;
};
inline PlayRun* g_run = nullptr;

inline std::uint64_t run_ticks() { return g_run->now_ms.load() * (platform::ticks_per_second / 1000); }

// With ORVELLE_PLAY_FRAMES naming a folder, each frame kept is written
// there as a PPM picture, to see what the play saw.
inline void dump_frame(const PlayRun& run, const std::string& name)
{
    const char* folder = std::getenv("ORVELLE_PLAY_FRAMES");
    const auto found = run.seen.find(name);
    if (!folder || found == run.seen.end() || found->second.frame.empty() || found->second.width == 0)
        return;
    const Frame& frame = found->second.frame;
    const std::uint32_t width = found->second.width;
    std::ofstream out(std::string(folder) + "/" + (run.replay ? "replay_" : "") + name + ".ppm", std::ios::binary);
    out << "P6\n" << width << " " << frame.size() / width << "\n255\n";
    for (std::uint32_t c : frame)
        out.put(static_cast<char>((c >> 16) & 255u))
            .put(static_cast<char>((c >> 8) & 255u))
            .put(static_cast<char>(c & 255u));
}

inline void keep_frame(PlayRun& run, App& app, const std::string& name)
{
    Checkpoint& c = run.seen[name];
    if (Kiln::D3DInterfaceImpl* d3d = Kiln::InterfaceOf(&app); d3d && d3d->HasDevice()) {
        platform::d3d9::frame f = d3d->GetDevice().d3d_device()->last_presented();
        c.width = f.width;
        c.frame = std::move(f.pixels);
    }
    c.top_screen = top_screen(app);
    auto* game_app = dynamic_cast<talvo::kiln_game::gui::App*>(&app);
    c.paused = game_app && game_app->screen_system() && game_app->screen_system()->is_paused();
    c.scene = current_scene_name();
    c.sub_scene = current_sub_scene();
    if (const kv::KelvaneGame* game = running_game()) {
        c.scene_object = game->current_base_scene().get();
        for (const std::string& counter : run.counters)
            c.counters[counter] = game->counter_value(counter);
        if (auto inventory = std::dynamic_pointer_cast<kv::InventoryGameObject>(kv::find_inventory_game_object(*game)))
            c.carried = inventory->slots_count();
        if (game->current_base_scene())
            if (auto list = kv::find_scene_object_of<kv::NecessaryObjectsByNameSceneObject>(*game->current_base_scene()))
                for (const auto& item : list->shown_items())
                    if (const auto* named = dynamic_cast<const kv::RenderableSceneObjectFace*>(item.get()))
                        c.listed += (c.listed.empty() ? "" : " ") + named->name();
    }
    c.sfx = app.GetSfxVolume();
    c.music = app.GetMusicVolume();
    c.custom_cursors = app.mCustomCursorsEnabled;
    if (run.read_state)
        run.read_state(c.state);
    c.update = app.mUpdateCount;
    run.icon_width = run.display->icon_width();
    dump_frame(run, name);
}

inline void timed_step(PlayRun& run, App& app, platform::hwnd main, bool fresh_frame)
{
    if (fresh_frame && !app.Demo().IsSuspended()) {
        for (const std::string& name : run.waiting)
            keep_frame(run, app, name);
        run.waiting.clear();
    }
    const Script& script = *run.script;
    const std::uint64_t elapsed = run.now_ms - run.start_ms;
    const std::string top = top_screen(app);
    if (top != run.top) {
        run.top = top;
        run.top_since_ms = elapsed;
    }
    const auto ready = [&](const ScriptStep& step) {
        if (elapsed < step.at_ms + run.late_ms)
            return false;
        if (!step.screen)
            return true;
        return top.find(step.screen) != std::string::npos && elapsed >= run.top_since_ms + settle_ms &&
               top_takes_clicks(app);
    };
    while (run.waiting.empty() && run.next_step < script.size() && ready(script[run.next_step])) {
        // The input goes once the checkpoint's frame is kept.
        const ScriptStep& step = script[run.next_step];
        if (step.name && !run.seen.count(step.name)) {
            run.waiting.push_back(step.name);
            break;
        }
        ++run.next_step;
        run.late_ms = elapsed - step.at_ms;
        step.input(*run.display, main);
    }
}

inline void waiting_step(PlayRun& run, App& app, platform::hwnd main, bool fresh_frame)
{
    const WaitScript& steps = *run.steps;
    if (run.next_step >= steps.size())
        return;
    const std::uint64_t now = run.now_ms;
    const WaitStep& step = steps[run.next_step];
    switch (run.phase) {
    case Phase::ready:
        if (step.ready && !step.ready(app)) {
            run.ready_since_ms = 0;
            return;
        }
        if (run.ready_since_ms == 0)
            run.ready_since_ms = now;
        if (now - run.ready_since_ms < step.wait_ms)
            return;
        run.phase = step.name ? Phase::frame : Phase::input;
        if (step.at_once && !step.name && step.wait_ms == 0) {
            step.input(*run.display, main);
            ++run.next_step;
            run.phase = Phase::ready;
            run.ready_since_ms = 0;
        }
        return;
    case Phase::frame:
        // The frame kept is one drawn after the step came.
        if (!fresh_frame || (app.Demo().IsSuspended() && !step.during_change))
            return;
        keep_frame(run, app, step.name);
        run.phase = Phase::input;
        return;
    case Phase::input:
        // The input waits for an update after the frame's: the replay, which
        // feeds input as the update count reaches it, keeps its frame at the
        // same count before the input.
        if (step.name && app.mUpdateCount <= run.seen[step.name].update)
            return;
        step.input(*run.display, main);
        ++run.next_step;
        run.phase = Phase::ready;
        run.ready_since_ms = 0;
        return;
    }
}

// The main loop's sleep: virtual time moves on and the script runs. Other
// threads sleep for real, so they cannot disturb the main thread's time.
inline void run_sleep(std::uint32_t ms)
{
    PlayRun& run = *g_run;
    App* app = Kiln::GetKilnApp();
    if (std::this_thread::get_id() != run.main_thread || !app || app->mShutdown || !app->mRunning) {
        // Start-up and shut-down wait for helper threads in real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    run.now_ms += run.sleep_ms;
    if (Kiln::D3DInterfaceImpl* d3d = Kiln::InterfaceOf(app); !run.frame_repeat && d3d && d3d->HasDevice()) {
        platform::d3d9::device* device = d3d->GetDevice().d3d_device();
        if (std::exchange(run.repeat_off_on, device) != device)
            device->set_frame_repeat(false);
    }
    const platform::hwnd main = app->mMainWindow.load();
    const bool fresh_frame = app->Clock().Presents() != run.presents_seen;
    run.presents_seen = app->Clock().Presents();
    if (fresh_frame && run.on_frame)
        run.on_frame(*app);
    if (run.replay) {
        // The demo drives the replay; its frames are kept at run 1's
        // updates. Updates run while the demo is suspended (a loading
        // screen) do not count: the count goes back when the demo resumes.
        // A timed play keeps the first frame drawn from then on; a waiting
        // play the frame at the first sleep that reaches the count, before
        // the input of that count is replayed (a frame not drawn anew since
        // shows the same state).
        const auto it = run.capture_at.begin();
        if ((fresh_frame || run.steps) && !app->Demo().IsSuspended() && it != run.capture_at.end() &&
            app->mUpdateCount >= it->first) {
            keep_frame(run, *app, it->second);
            run.replay_updates[it->second] = app->mUpdateCount;
            run.capture_at.erase(it);
        }
    } else if (run.steps) {
        waiting_step(run, *app, main, fresh_frame);
    } else if (run.script) {
        timed_step(run, *app, main, fresh_frame);
    }
    if (run.give_up_ms && run.now_ms - run.start_ms >= run.give_up_ms && !run.gave_up &&
        std::chrono::steady_clock::now() - run.real_start >= run.give_up_real) {
        run.gave_up = true;
        run.display->post(display_event::of_window(main, display_event::kind::close));
    }
}

// Whether a checkpoint's frame is one the replay compares: a frame kept
// during a change of scene is not.
inline bool compared(const PlayRun& run, const std::string& name)
{
    if (!run.steps)
        return true;
    return std::none_of(run.steps->begin(), run.steps->end(),
                        [&](const WaitStep& s) { return s.during_change && s.name && name == s.name; });
}

class SamplePlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = MakeHome();
        Save("HOME", home_);
        Save("XDG_DATA_HOME", home_ + "/data");
        Save("XDG_RUNTIME_DIR", home_ + "/run");
        Save("SDL_AUDIODRIVER", "dummy");
        std::filesystem::create_directories(home_ + "/run");
        previous_folder_ = std::filesystem::current_path();
        std::filesystem::current_path(ORVELLE_SAMPLE_DIR);
        platform::set_executable_path_override(std::string(ORVELLE_SAMPLE_DIR) + "/orvelle");
        // Each play starts as a process of its own would: the options' defaults
        // (the wide screen's, from the desktop) are those of its own desktop,
        // not of the first play's.
        talvo::kiln_game::kv_engine::config_options_testing::reset();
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
        // With ORVELLE_PLAY_FRAMES set, the home folder stays to be looked at.
        std::error_code ignored;
        if (!std::getenv("ORVELLE_PLAY_FRAMES"))
            std::filesystem::remove_all(home_, ignored);
    }

    // The archives a test mounts stay with it: a process mounts its
    // archives once, and the runs of a later test in the same process must
    // not see this test's main.pak.
    struct OwnArchives {
        PakInterface archives;
        PakInterface* before = Kiln::SetSharedPakInterface(&archives);
        ~OwnArchives() { Kiln::SetSharedPakInterface(before); }
    };

    // Runs the program from a folder of the sample's files with the
    // difficulty variant's main.pak over them; false when the sample has no
    // variant.
    bool UseDifficultyVariant()
    {
        namespace fs = std::filesystem;
        const fs::path variant = fs::path(ORVELLE_SAMPLE_DIR) / "variants" / "difficulty" / "main.pak";
        if (!fs::exists(variant))
            return false;
        const fs::path program = fs::path(home_) / "program";
        fs::create_directories(program);
        for (const fs::directory_entry& entry : fs::directory_iterator(ORVELLE_SAMPLE_DIR))
            if (entry.path().filename() != "variants")
                fs::create_directory_symlink(entry.path(), program / entry.path().filename());
        fs::remove(program / "main.pak");
        fs::create_symlink(variant, program / "main.pak");
        fs::current_path(program);
        platform::set_executable_path_override((program / "orvelle").string());
        return true;
    }

    // An empty home folder for the test's runs.
    virtual std::string MakeHome()
    {
        char pattern[] = "/tmp/orvelle_play_XXXXXX";
        return ::mkdtemp(pattern);
    }

    // The whole program, as its main runs it, on a headless display.
    int Play(PlayRun& run, const std::string& command_line)
    {
        auto display = std::make_unique<Display>();
        run.display = display.get();
        run.main_thread = std::this_thread::get_id();
        run.start_ms = run.now_ms.load();
        run.real_start = std::chrono::steady_clock::now();
        g_run = &run;
        // Each run starts as a fresh process would: no folder kept from an
        // earlier run.
        talvo::kiln::paths_testing::reset_paths();
        kv::file_layout_testing::reset();
        // The sounds that failed and the files named in the log.
        talvo::kiln::sound_testing::reset();
        talvo::left_out_testing::reset();
        platform::reset_window_system();
        EXPECT_TRUE(platform::select_window_backend(std::move(display)));
        platform::set_command_line_override(command_line);
        const platform::clock_hook old_clock = platform::set_clock_hook(&run_ticks);
        const platform::sleep_hook old_sleep = platform::set_sleep_hook(&run_sleep);
        const auto old_box = platform::set_message_box_hook([](const platform::message_box_request& r) {
            g_run->boxes.push_back(std::string(r.text.begin(), r.text.end()));
            return g_run->answer ? g_run->answer(r) : platform::message_box_default_answer(r.flags);
        });
        ov::start_process();
        compose::InstallParts();
        const int code = ov::main(nullptr);
        ov::end_process();
        // The statistics save their state at exit at the latest: here, while
        // the temporary home folder exists.
        talvo::kiln::WebStatistics::instance().finish();
        compose::ResetParts();
        platform::set_message_box_hook(old_box);
        platform::set_sleep_hook(old_sleep);
        platform::set_clock_hook(old_clock);
        platform::reset_window_system();
        g_run = nullptr;
        return code;
    }

    // Where two frames differ: the box around the differing pixels and the
    // first one's colours.
    static std::string frame_difference(const Checkpoint& a, const Checkpoint& b)
    {
        if (a.frame.size() != b.frame.size() || a.width == 0)
            return "in size";
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        std::size_t first = a.frame.size();
        for (std::size_t i = 0; i < a.frame.size(); ++i)
            if (a.frame[i] != b.frame[i]) {
                const int x = int(i % a.width), y = int(i / a.width);
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                first = std::min(first, i);
            }
        if (right < 0)
            return "nowhere";
        std::ostringstream out;
        out << "in (" << left << ", " << top << ")-(" << right << ", " << bottom << "), first " << std::hex << a.frame[first]
            << " recorded, " << b.frame[first] << " replayed";
        return out.str();
    }

    // Replays the demo of a recorded run and expects the same frames (and
    // the same screens, scenes and lists) at the same updates.
    void ExpectReplaySame(const PlayRun& recorded)
    {
        PlayRun replayed;
        replayed.replay = true;
        replayed.steps = recorded.steps;
        replayed.read_state = recorded.read_state;
        replayed.give_up_ms = recorded.give_up_ms * 4;
        replayed.now_ms = 500000; // another clock altogether
        std::size_t expected = 0;
        for (const auto& [name, checkpoint] : recorded.seen)
            if (compared(recorded, name)) {
                replayed.capture_at[checkpoint.update] = name;
                ++expected;
            }
        ASSERT_EQ(Play(replayed, "orvelle -play -demofile=" + DemoPath()), ov::exit_normal);
        EXPECT_FALSE(replayed.gave_up) << "the replay did not end as its recording did";
        EXPECT_TRUE(replayed.capture_at.empty()) << "the replay ended before every checkpoint";
        EXPECT_EQ(replayed.seen.size(), expected);
        for (const auto& [name, checkpoint] : replayed.seen) {
            const Checkpoint& original = recorded.seen.at(name);
            EXPECT_EQ(checkpoint.top_screen, original.top_screen) << name;
            EXPECT_EQ(checkpoint.scene, original.scene) << name;
            EXPECT_EQ(checkpoint.sub_scene, original.sub_scene) << name;
            EXPECT_EQ(checkpoint.listed, original.listed) << name;
            std::map<std::string, std::string> state = checkpoint.state, expected_state = original.state;
            for (const std::string& key : recorded.real_time_state) {
                state.erase(key);
                expected_state.erase(key);
            }
            EXPECT_EQ(state, expected_state) << name;
            EXPECT_TRUE(checkpoint.frame == original.frame)
                << "the replay's frame differs at " << name << " (update " << original.update << ", replayed at "
                << replayed.replay_updates.at(name) << ") " << frame_difference(original, checkpoint);
        }
    }

    std::string DemoPath() const { return home_ + "/play.dmo"; }

    std::string home_;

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

    std::filesystem::path previous_folder_;
    std::vector<SavedVariable> saved_;
};

// Whether the screen on top at the checkpoint has that name.
inline bool On(const PlayRun& run, const std::string& name, const char* screen)
{
    const auto it = run.seen.find(name);
    return it != run.seen.end() && it->second.top_screen.find(screen) != std::string::npos;
}

inline std::uint32_t pixel(const PlayRun& run, const std::string& name, int x, int y)
{
    const auto found = run.seen.find(name);
    if (found == run.seen.end())
        return 0xDEADBEEFu;
    const Frame& f = found->second.frame;
    const std::size_t at = static_cast<std::size_t>(y) * found->second.width + static_cast<std::size_t>(x);
    return at < f.size() ? f[at] : 0xDEADBEEFu;
}

inline int channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 255u); }

// Whether the frame's pixel is the colour the sample painted, within the
// rounding of the drawing's colour conversions.
inline ::testing::AssertionResult Shows(const PlayRun& run, const std::string& name, int x, int y, std::uint32_t rgb)
{
    const std::uint32_t got = pixel(run, name, x, y);
    for (int shift : {0, 8, 16})
        if (std::abs(channel(got, shift) - channel(rgb, shift)) > 8)
            return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got;
    return ::testing::AssertionSuccess();
}

// Whether the frame's pixel lies between two colours, channel by channel,
// and is neither: a picture faded part way over another.
inline ::testing::AssertionResult Fades(const PlayRun& run, const std::string& name, int x, int y, std::uint32_t from,
                                        std::uint32_t to)
{
    const std::uint32_t got = pixel(run, name, x, y);
    bool moved = false;
    for (int shift : {0, 8, 16}) {
        const int a = channel(got, shift);
        const int lo = std::min(channel(from, shift), channel(to, shift));
        const int hi = std::max(channel(from, shift), channel(to, shift));
        if (a < lo - 2 || a > hi + 2)
            return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got;
        moved = moved || (a > lo + 4 && a < hi - 4);
    }
    if (!moved)
        return ::testing::AssertionFailure()
               << name << " at " << x << "," << y << " shows " << std::hex << got << ", not a blend";
    return ::testing::AssertionSuccess();
}

// Whether the frame's pixel is the colour darkened part way to black (or
// all the way): a veil over the scene.
inline ::testing::AssertionResult Veiled(const PlayRun& run, const std::string& name, int x, int y, std::uint32_t rgb)
{
    const std::uint32_t got = pixel(run, name, x, y);
    int darker = 0;
    for (int shift : {0, 8, 16}) {
        if (channel(got, shift) > channel(rgb, shift) + 2)
            return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got;
        darker += channel(rgb, shift) - channel(got, shift);
    }
    if (darker < 12)
        return ::testing::AssertionFailure()
               << name << " at " << x << "," << y << " shows " << std::hex << got << ", not darkened";
    return ::testing::AssertionSuccess();
}

// Whether the frame's pixel is neither of two colours and no brighter than
// either in any channel: one scene fading into black and the other.
inline ::testing::AssertionResult Changing(const PlayRun& run, const std::string& name, int x, int y, std::uint32_t from,
                                           std::uint32_t to)
{
    const std::uint32_t got = pixel(run, name, x, y);
    if (Shows(run, name, x, y, from) || Shows(run, name, x, y, to))
        return ::testing::AssertionFailure()
               << name << " at " << x << "," << y << " shows " << std::hex << got << ", one of the scenes";
    for (int shift : {0, 8, 16})
        if (channel(got, shift) > std::max(channel(from, shift), channel(to, shift)) + 2)
            return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got;
    return ::testing::AssertionSuccess();
}

// Whether the frame's pixel has more red than blue.
inline ::testing::AssertionResult Redder(const PlayRun& run, const std::string& name, int x, int y)
{
    const std::uint32_t got = pixel(run, name, x, y);
    if (channel(got, 16) > channel(got, 0))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got;
}

// The number of pixels of a rectangle of the frame within the rounding of
// the drawing's colour conversions of a colour.
inline int coloured_pixels(const PlayRun& run, const std::string& name, int x, int y, int width, int height,
                           std::uint32_t rgb)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col) {
            const std::uint32_t c = pixel(run, name, col, row);
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(channel(c, shift) - channel(rgb, shift)) <= 8;
            count += near ? 1 : 0;
        }
    return count;
}

// The number of near-white pixels in a rectangle of the frame.
inline int white_pixels(const PlayRun& run, const std::string& name, int x, int y, int width, int height)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col) {
            const std::uint32_t c = pixel(run, name, col, row);
            count += channel(c, 0) > 200 && channel(c, 8) > 200 && channel(c, 16) > 200 ? 1 : 0;
        }
    return count;
}

} // namespace product_play
