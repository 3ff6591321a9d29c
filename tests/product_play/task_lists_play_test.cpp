// The sample's rooms of task lists and the hint, played by the program on a
// display without a screen from the first screen, by scripted input alone.
// Run 1 follows the script and records a demo file; run 2 replays it, and
// the frames kept at the checkpoints match bit for bit. Each step waits for
// the state it needs, read through the engine's public faces, and each
// checkpoint probes the frame's pixels and the game's state.
//
// What of the game the play reaches, by checkpoint:
//
// | capability                                  | checkpoints                                       |
// |---------------------------------------------|---------------------------------------------------|
// | 1. scenes joined by exit rectangles         | library, study, workshop, study_again             |
// | 3. find by type (the inventory's type slot) | study, gem_taken, gems_collected                  |
// | 3. find by silhouette (the board)           | study, fish_found, contours_found                 |
// | 3. the text task list                       | workshop, clock_wound, drawer_opened              |
// | 3. the collect-items panel                  | workshop, hammer_taken, saw_taken                 |
// | 6. the hint: a press marks a findable item  | study, hint_shown                                 |
// | 6. the hint: charging (its time left shown) | hint_shown, charge_tip, hint_charging, penalty_over |
// | 6. the click penalty                        | four_misses, penalty, penalty_over                |
// | 6. the skip button on a skippable block     | workshop, saw_taken, skipped                      |
// | 1. a sub-scene (shown by the skip)          | skipped                                           |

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
#include "game/engine/KelvaneGame.h"
#include "game/engine/KelvaneScene.h"
#include "game/engine/interface/HintCharge.h"
#include "game/engine/interface/TasksGameObject.h"
#include "game/engine/objects/TakeableSceneObjects.h"
#include "game/engine/inventory/InventoryGameObject.h"
#include "game/engine/services/NecessaryObjectsByContourSceneObject.h"
#include "game/engine/services/NecessaryObjectsByNameSceneObject.h"
#include "game/engine/services/NecessaryObjectsByTypeSceneObject.h"
#include "game/gui/menus/App.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/FileLayoutTesting.h"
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
#include "talvo/kiln/Paths.h"
#include "talvo/kiln/WebStatistics.h"

namespace {

namespace ov = talvo::kiln_game::orvelle;
namespace kv = talvo::kiln_game::kv_engine;
using platform::display_event;
using Display = platform::headless_window_backend;
using App = Kiln::KilnAppBase;

// Virtual milliseconds each sleep of the main loop lasts.
constexpr std::uint64_t step_ms = 40;
// Past this much virtual time the run is closed.
constexpr std::uint64_t give_up_ms = 120000;

void click(Display& display, platform::hwnd w, int x, int y)
{
    display.post(display_event::mouse_move(w, x, y));
    display.post(display_event::mouse_button(w, 1, true, x, y));
    display.post(display_event::mouse_button(w, 1, false, x, y));
}

void move(Display& display, platform::hwnd w, int x, int y) { display.post(display_event::mouse_move(w, x, y)); }

void key(Display& display, platform::hwnd w, int vk)
{
    display.post(display_event::key(w, vk, true));
    display.post(display_event::key(w, vk, false));
}

kv::KelvaneGame* running_game() { return dynamic_cast<kv::KelvaneGame*>(kv::app_game()); }

std::string current_scene_name()
{
    const kv::KelvaneGame* game = running_game();
    const auto& scene = game ? game->current_base_scene() : nullptr;
    return scene ? scene->name() : std::string();
}

std::string current_sub_scene()
{
    const kv::KelvaneGame* game = running_game();
    const auto* scene = game ? dynamic_cast<const kv::KelvaneScene*>(game->current_base_scene().get()) : nullptr;
    return scene ? scene->current_sub_scene() : std::string("-");
}

// The scene is in place and no change of scene is under way.
std::function<bool(App&)> in_scene(std::string name)
{
    return [name](App&) {
        const kv::KelvaneGame* game = running_game();
        return game && current_scene_name() == name && !game->next_scene() && !game->is_changing_scene() &&
               !game->is_scene_change_thread_running();
    };
}

std::function<bool(App&)> top_screen_is(std::string part);

// One scripted moment. The step comes once `ready` has held for `wait_ms`
// of virtual time since the previous step's input: its frame is kept under
// `name` (when it has one), then its input is posted. A frame of a change
// of scene (`during_change`) is kept while the demo is suspended, so the
// replay does not compare it.
struct ScriptStep {
    const char* name;
    std::function<bool(App&)> ready;
    std::uint64_t wait_ms;
    std::function<void(Display&, platform::hwnd)> input;
    bool during_change = false;
};

void nothing(Display&, platform::hwnd) {}

// The window shows the middle of the screen-wide scenes: window x = scene
// x - 128. Rectangles are those of sample/sample_world.py and
// sample/task_rooms.py.
const std::vector<ScriptStep>& script()
{
    static const std::vector<ScriptStep> steps = {
        {"new_player", top_screen_is("NewPlayerScreen"), 500, [](auto& d, auto w) { key(d, w, platform::VK_RETURN); }},
        {"menu", top_screen_is("MainMenu"), 500, [](auto& d, auto w) { click(d, w, 512, 330); }},
        // Through the garden's gate, the hall's and the library's right
        // doors to the study.
        {nullptr, in_scene("garden"), 800, [](auto& d, auto w) { click(d, w, 60, 300); }},
        {nullptr, in_scene("hall"), 800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {"library", in_scene("library"), 800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        // The study: the hint, charged, marks an object of the board.
        {"study", in_scene("study"), 1500, [](auto& d, auto w) { click(d, w, 72, 32); }},
        // Over the charging button the time left to a full charge shows,
        // counting down. (A move must move: one to where the cursor already
        // is reaches the game but not the demo.)
        {"hint_shown", nullptr, 1000, [](auto& d, auto w) { move(d, w, 76, 34); }},
        {"charge_tip", nullptr, 1000, nothing},
        {"hint_charging", nullptr, 2000, [](auto& d, auto w) { click(d, w, 224, 524); }},
        // The gems fly into the inventory's slot of their type.
        {"gem_taken", nullptr, 1500, [](auto& d, auto w) { click(d, w, 444, 644); }},
        {nullptr, nullptr, 1500, [](auto& d, auto w) { click(d, w, 784, 624); }},
        // The objects of the board, one after the other.
        {"gems_collected", nullptr, 3000, [](auto& d, auto w) { click(d, w, 332, 332); }},
        {"fish_found", nullptr, 1500, [](auto& d, auto w) { click(d, w, 592, 272); }},
        {nullptr, nullptr, 1500, [](auto& d, auto w) { click(d, w, 732, 432); }},
        // Five clicks on the bare wall in quick succession.
        {"contours_found", nullptr, 1500, [](auto& d, auto w) { click(d, w, 400, 150); }},
        {nullptr, nullptr, 200, [](auto& d, auto w) { click(d, w, 420, 160); }},
        {nullptr, nullptr, 200, [](auto& d, auto w) { click(d, w, 440, 150); }},
        {nullptr, nullptr, 200, [](auto& d, auto w) { click(d, w, 460, 160); }},
        {"four_misses", nullptr, 200, [](auto& d, auto w) { click(d, w, 480, 150); }},
        // Under the veil a click does nothing.
        {"penalty", nullptr, 400, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {"penalty_over", nullptr, 2500, [](auto& d, auto w) { click(d, w, 954, 320); }},
        // The workshop lists two text tasks and the two items to collect.
        {"workshop", in_scene("workshop"), 1500, [](auto& d, auto w) { click(d, w, 340, 260); }},
        {"clock_wound", nullptr, 1000, [](auto& d, auto w) { click(d, w, 640, 500); }},
        {"drawer_opened", nullptr, 1000, [](auto& d, auto w) { click(d, w, 288, 584); }},
        {"hammer_taken", nullptr, 2000, [](auto& d, auto w) { click(d, w, 868, 344); }},
        // The tidying block has run its three seconds: the skip button, in
        // the hint button's place, skips it to the tidy workshop.
        {"saw_taken", nullptr, 2000, [](auto& d, auto w) { click(d, w, 72, 32); }},
        {"skipped", nullptr, 1000, [](auto& d, auto w) { click(d, w, 70, 320); }},
        // Back in the study, as it was left; then out by the in-game menu.
        {"study_again", in_scene("study"), 800, [](auto& d, auto w) { key(d, w, platform::VK_ESCAPE); }},
        {nullptr, top_screen_is("GameMenuScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 484); }},
        {"menu_end", top_screen_is("MainMenu"), 1000, [](auto& d, auto w) { click(d, w, 512, 570); }},
    };
    return steps;
}

using Frame = std::vector<std::uint32_t>;

// What the play saw at a checkpoint.
struct Checkpoint {
    Frame frame;
    std::string top_screen;
    std::string scene;
    std::string sub_scene;
    bool paused = false;
    int update = 0;
    // The names on the scene's find-by-name list, in its order.
    std::string listed;
    // The number of slots the inventory holds.
    std::size_t carried = 0;
    // The game's counter of the torch's wrong uses.
    std::int32_t wrong_uses = 0;
    // The scene object in play, to tell a kept scene from one made anew.
    const void* scene_object = nullptr;
    // The scene's current skippable block and how far it has run.
    std::string block;
    float block_progress = 0.0f;
    // How many gems are still to find (-1: no such task).
    int gems_left = -1;
    // The names the silhouettes' board lists, in its order.
    std::string contours;
    // The hint button's charge, from 0 to 1.
    float charge = -1.0f;
    // The text task list's active tasks.
    std::string tasks;
    // The names of the items in the inventory's slots, in order.
    std::string slots;
};

// Where the current step is: waiting for its condition, for a fresh frame
// to keep, or for its input to be posted.
enum class Phase { ready, frame, input };

// The state the hooks share with the running program (one run at a time).
struct PlayRun {
    bool replay = false;
    std::thread::id main_thread;
    std::atomic<std::uint64_t> now_ms{1000};
    std::uint64_t start_ms = 1000;
    std::size_t next_step = 0;
    Phase phase = Phase::ready;
    // When the current step's condition began to hold (0: it does not).
    std::uint64_t ready_since_ms = 0;
    bool gave_up = false;
    Display* display = nullptr;
    std::uint32_t width = 0;
    int presents_seen = 0;
    std::map<std::string, Checkpoint> seen;
    // Replay: the update counts at which run 1 kept its frames.
    std::map<int, std::string> capture_at;
};
PlayRun* g_run = nullptr;

std::uint64_t run_ticks() { return g_run->now_ms.load() * (platform::ticks_per_second / 1000); }

std::string top_screen(App& app)
{
    auto* game_app = dynamic_cast<talvo::kiln_game::gui::App*>(&app);
    if (!game_app || !game_app->screen_system())
        return "none";
    const auto top = game_app->screen_system()->top();
    return top ? typeid(*top).name() : "none";
}

std::function<bool(App&)> top_screen_is(std::string part)
{
    return [part](App& app) { return top_screen(app).find(part) != std::string::npos; };
}

void keep(PlayRun& run, App& app, const std::string& name)
{
    Checkpoint& c = run.seen[name];
    Kiln::D3DInterfaceImpl* d3d = Kiln::InterfaceOf(&app);
    if (d3d && d3d->HasDevice()) {
        platform::d3d9::frame f = d3d->GetDevice().d3d_device()->last_presented();
        run.width = f.width;
        c.frame = std::move(f.pixels);
    }
    c.top_screen = top_screen(app);
    auto* game_app = dynamic_cast<talvo::kiln_game::gui::App*>(&app);
    c.paused = game_app && game_app->screen_system() && game_app->screen_system()->is_paused();
    c.scene = current_scene_name();
    c.sub_scene = current_sub_scene();
    if (const kv::KelvaneGame* game = running_game()) {
        c.scene_object = game->current_base_scene().get();
        c.wrong_uses = game->counter_value("wrong_uses");
        if (auto inventory = std::dynamic_pointer_cast<kv::InventoryGameObject>(kv::find_inventory_game_object(*game))) {
            c.carried = inventory->slots_count();
            for (std::size_t i = 0; i < inventory->slots_count(); ++i)
                if (const auto item = inventory->item_at(i).lock())
                    c.slots += (c.slots.empty() ? "" : " ") + item->item_name();
        }
        if (auto hint = std::dynamic_pointer_cast<kv::HintChargeAccess>(kv::find_hint_game_object(*game)))
            c.charge = hint->charge();
        if (auto tasks = std::dynamic_pointer_cast<kv::TasksGameObject>(kv::find_tasks_game_object(*game)))
            for (std::size_t i = 0; i < tasks->active_tasks_count(); ++i)
                c.tasks += (c.tasks.empty() ? "" : " ") + tasks->active_task(i);
        if (game->current_base_scene())
            if (auto list = kv::find_scene_object_of<kv::NecessaryObjectsByNameSceneObject>(*game->current_base_scene()))
                for (const auto& item : list->shown_items())
                    if (const auto* named = dynamic_cast<const kv::RenderableSceneObjectFace*>(item.get()))
                        c.listed += (c.listed.empty() ? "" : " ") + named->name();
        if (const auto* scene = dynamic_cast<const kv::KelvaneScene*>(game->current_base_scene().get())) {
            c.block = scene->skipable_blocks_manager().current_block();
            c.block_progress = c.block.empty() ? 0.0f : scene->skipable_blocks_manager().progress(c.block);
        }
        if (game->current_base_scene())
            if (auto list = kv::find_scene_object_of<kv::NecessaryObjectsByTypeSceneObject>(*game->current_base_scene()))
                if (auto gems = kv::find_items_by_type_entry(list->entries(), "gem"))
                    c.gems_left = static_cast<int>(gems->remaining());
        if (game->current_base_scene())
            if (auto list = kv::find_scene_object_of<kv::NecessaryObjectsByContourSceneObject>(*game->current_base_scene()))
                for (const auto& item : list->listed())
                    if (const auto* named = dynamic_cast<const kv::RenderableSceneObjectFace*>(item.get()))
                        c.contours += (c.contours.empty() ? "" : " ") + named->name();
    }
    c.update = app.mUpdateCount;
}

// With ORVELLE_PLAY_FRAMES naming a folder, each frame kept is written
// there as a PPM picture, to see what the play saw.
void dump(const PlayRun& run, const std::string& name)
{
    const char* folder = std::getenv("ORVELLE_PLAY_FRAMES");
    const Frame& frame = run.seen.at(name).frame;
    if (!folder || run.width == 0 || frame.empty())
        return;
    std::ofstream out(std::string(folder) + "/" + (run.replay ? "replay_" : "") + name + ".ppm", std::ios::binary);
    out << "P6\n" << run.width << " " << frame.size() / run.width << "\n255\n";
    for (std::uint32_t c : frame)
        out.put(static_cast<char>((c >> 16) & 255u)).put(static_cast<char>((c >> 8) & 255u)).put(static_cast<char>(c & 255u));
}

void record_step(PlayRun& run, App& app, platform::hwnd main, bool fresh_frame)
{
    if (run.next_step >= script().size())
        return;
    const std::uint64_t now = run.now_ms;
    const ScriptStep& step = script()[run.next_step];
    switch (run.phase) {
    case Phase::ready: {
        if (step.ready && !step.ready(app)) {
            run.ready_since_ms = 0;
            return;
        }
        if (run.ready_since_ms == 0)
            run.ready_since_ms = now;
        if (now - run.ready_since_ms < step.wait_ms)
            return;
        run.phase = step.name ? Phase::frame : Phase::input;
        return;
    }
    case Phase::frame:
        // The frame kept is one drawn after the step came.
        if (!fresh_frame || (app.mDemoSuspended && !step.during_change))
            return;
        keep(run, app, step.name);
        dump(run, step.name);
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
        // The next step's wait starts now.
        run.ready_since_ms = 0;
        return;
    }
}

// The main loop's sleep: virtual time moves on and the script runs. Other
// threads sleep for real, so they cannot disturb the main thread's time.
void run_sleep(std::uint32_t ms)
{
    PlayRun& run = *g_run;
    App* app = Kiln::GetKilnApp();
    if (std::this_thread::get_id() != run.main_thread || !app || app->mShutdown || !app->mRunning) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    run.now_ms += step_ms;
    const platform::hwnd main = app->mMainWindow.load();
    const bool fresh_frame = app->mPresentCount.load() != run.presents_seen;
    run.presents_seen = app->mPresentCount.load();
    if (run.replay) {
        const auto it = run.capture_at.begin();
        // The frame is kept at the first sleep that reaches run 1's update
        // count, before the input of that count is replayed: a frame not
        // drawn anew since shows the same state.
        if (!app->mDemoSuspended && it != run.capture_at.end() && app->mUpdateCount >= it->first) {
            keep(run, *app, it->second);
            dump(run, it->second);
            run.capture_at.erase(it);
        }
    } else {
        record_step(run, *app, main, fresh_frame);
    }
    if (run.now_ms - run.start_ms >= give_up_ms && !run.gave_up) {
        run.gave_up = true;
        run.display->post(display_event::of_window(main, display_event::kind::close));
    }
}

class TaskListsPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvelle_game_XXXXXX";
        home_ = ::mkdtemp(pattern);
        Save("HOME", home_);
        Save("XDG_DATA_HOME", home_ + "/data");
        Save("XDG_RUNTIME_DIR", home_ + "/run");
        Save("SDL_AUDIODRIVER", "dummy");
        std::filesystem::create_directories(home_ + "/run");
        previous_folder_ = std::filesystem::current_path();
        std::filesystem::current_path(ORVELLE_SAMPLE_DIR);
        platform::set_executable_path_override(std::string(ORVELLE_SAMPLE_DIR) + "/orvelle");
        // The program keeps its folders (the players' among them) from the
        // first run of the process: this run's come from this home.
        talvo::kiln::paths_testing::reset_paths();
        talvo::kiln_game::kv_engine::file_layout_testing::reset();
    }
    void TearDown() override
    {
        platform::set_executable_path_override("");
        platform::set_command_line_override("");
        // And the next run's from its own.
        talvo::kiln::paths_testing::reset_paths();
        talvo::kiln_game::kv_engine::file_layout_testing::reset();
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
        auto display = std::make_unique<Display>();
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
        talvo::kiln::WebStatistics::instance().finish();
        compose::ResetParts();
        platform::set_sleep_hook(old_sleep);
        platform::set_clock_hook(old_clock);
        platform::reset_window_system();
        g_run = nullptr;
        return code;
    }

    std::string DemoPath() const { return home_ + "/game.dmo"; }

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

std::uint32_t pixel(const PlayRun& run, const std::string& name, int x, int y)
{
    const auto found = run.seen.find(name);
    if (found == run.seen.end())
        return 0xDEADBEEFu;
    const Frame& f = found->second.frame;
    const std::size_t at = static_cast<std::size_t>(y) * run.width + static_cast<std::size_t>(x);
    return at < f.size() ? f[at] : 0xDEADBEEFu;
}

int channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 255u); }

// Whether the frame's pixel is the colour the sample painted, within the
// rounding of the drawing's colour conversions.
::testing::AssertionResult Shows(const PlayRun& run, const std::string& name, int x, int y, std::uint32_t rgb)
{
    const std::uint32_t got = pixel(run, name, x, y);
    for (int shift : {0, 8, 16})
        if (std::abs(channel(got, shift) - channel(rgb, shift)) > 8)
            return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got;
    return ::testing::AssertionSuccess();
}

// Whether the frame's pixel is the colour darkened part way to black (or
// all the way): a veil over the scene.
::testing::AssertionResult Veiled(const PlayRun& run, const std::string& name, int x, int y, std::uint32_t rgb)
{
    const std::uint32_t got = pixel(run, name, x, y);
    int darker = 0;
    for (int shift : {0, 8, 16}) {
        if (channel(got, shift) > channel(rgb, shift) + 2)
            return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got;
        darker += channel(rgb, shift) - channel(got, shift);
    }
    if (darker < 12)
        return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got
                                             << ", not darkened";
    return ::testing::AssertionSuccess();
}

// The number of near-white pixels in a rectangle of the frame.
int white_pixels(const PlayRun& run, const std::string& name, int x, int y, int width, int height)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col) {
            const std::uint32_t c = pixel(run, name, col, row);
            count += channel(c, 0) > 200 && channel(c, 8) > 200 && channel(c, 16) > 200 ? 1 : 0;
        }
    return count;
}

// The number of pixels of a colour (within the drawing's rounding) in a
// rectangle of the frame.
int pixels_of(const PlayRun& run, const std::string& name, int x, int y, int width, int height, std::uint32_t rgb)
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

// Colours of sample/task_rooms.py and sample/sample_world.py.
constexpr std::uint32_t study_wall = 0x305048u, study_floor = 0x203028u, workshop_wall = 0x584030u,
                        workshop_floor = 0x382418u, door_panel = 0x503820u, board = 0x182838u, ring = 0xF040F0u,
                        hint_face = 0x3070C0u, hint_charging = 0x606060u, hammer_handle = 0xB08040u,
                        hammer_head = 0x707880u, saw_blade = 0xD0D8E0u, tip = 0xF0D060u;

// The pixels of the time left's colour above the hint button, as a mask.
std::vector<bool> tip_text(const PlayRun& run, const std::string& name)
{
    std::vector<bool> mask;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 240; ++x)
            mask.push_back(pixels_of(run, name, x, y, 1, 1, tip) == 1);
    return mask;
}
// The board's three cells, the text task list's two lines and the
// collect-items panel, in the window.
constexpr int cell_x[] = {312, 472, 632}, cell_y = 12, cell_side = 40;
constexpr int lines_x = 16, line_y[] = {80, 110}, line_width = 400, line_height = 28;
constexpr int collect_x = 640, collect_y = 80, collect_width = 360, collect_height = 80;

TEST_F(TaskListsPlay, TaskListsHintAndPenaltyPlayedAndReplayedExactly)
{
    PlayRun recorded;
    ASSERT_EQ(Play(recorded, "orvelle -record -demofile=" + DemoPath()), ov::exit_normal);
    EXPECT_FALSE(recorded.gave_up) << "the run stopped at step " << recorded.next_step;
    EXPECT_EQ(recorded.next_step, script().size());
    const auto at = [&](const char* name) -> const Checkpoint& { return recorded.seen[name]; };
    const auto cell_whites = [&](const char* name, int cell) {
        return white_pixels(recorded, name, cell_x[cell], cell_y, cell_side, cell_side);
    };

    // The library's new right door leads to the study.
    EXPECT_TRUE(Shows(recorded, "library", 954, 260, door_panel)) << "the library's right door";
    EXPECT_EQ(at("study").scene, "study");
    EXPECT_TRUE(Shows(recorded, "study", 300, 100, study_wall));
    EXPECT_TRUE(Shows(recorded, "study", 954, 260, door_panel)) << "the study's right door";

    // Find by type: the three gems, each of its own shape and colour, wait
    // for the scene's start to activate their type; the first one taken
    // flies into the inventory's slot of the type, the last replaces the
    // slot by the collected item.
    EXPECT_TRUE(Shows(recorded, "study", 224, 524, 0xE02040u)) << "the red gem";
    EXPECT_TRUE(Shows(recorded, "study", 444, 644, 0x20C060u)) << "the green gem";
    EXPECT_TRUE(Shows(recorded, "study", 784, 624, 0x2060E0u)) << "the blue gem";
    EXPECT_EQ(at("study").gems_left, 3);
    EXPECT_EQ(at("study").slots, "gem");
    EXPECT_EQ(at("gem_taken").gems_left, 2);
    EXPECT_TRUE(Shows(recorded, "gem_taken", 224, 524, study_wall)) << "the red gem is still there";
    EXPECT_TRUE(Shows(recorded, "gem_taken", 152, 716, 0xE02040u)) << "the type's slot in the open inventory";
    EXPECT_TRUE(Shows(recorded, "gem_taken", 444, 644, 0x20C060u)) << "the green gem is gone";
    EXPECT_EQ(at("gems_collected").gems_left, -1) << "the type's task is not over";
    EXPECT_EQ(at("gems_collected").slots, "gem_collected");
    EXPECT_TRUE(Shows(recorded, "gems_collected", 444, 644, study_floor));
    EXPECT_TRUE(Shows(recorded, "gems_collected", 784, 624, study_floor));

    // Find by silhouette: the board in the strip lists the three objects,
    // each cell a white silhouette; a found object fades and leaves both
    // the room and the board.
    EXPECT_TRUE(Shows(recorded, "study", 280, 12, board)) << "the board";
    EXPECT_TRUE(Shows(recorded, "study", 332, 332, 0xF08020u)) << "the fish";
    EXPECT_TRUE(Shows(recorded, "study", 592, 272, 0xF0E020u)) << "the star";
    EXPECT_TRUE(Shows(recorded, "study", 732, 432, 0x9040C0u)) << "the bell";
    EXPECT_EQ(at("study").contours, "bell star fish");
    for (int cell : {0, 1, 2})
        EXPECT_GT(cell_whites("study", cell), 40) << "cell " << cell << " shows no silhouette";
    EXPECT_EQ(at("fish_found").contours, "bell star");
    EXPECT_TRUE(Shows(recorded, "fish_found", 332, 332, study_wall)) << "the fish is still there";
    EXPECT_GT(cell_whites("fish_found", 0), 40);
    EXPECT_GT(cell_whites("fish_found", 1), 40);
    EXPECT_EQ(cell_whites("fish_found", 2), 0) << "the fish's silhouette is still on the board";
    EXPECT_EQ(at("contours_found").contours, "");
    for (int cell : {0, 1, 2})
        EXPECT_EQ(cell_whites("contours_found", cell), 0) << "cell " << cell;
    EXPECT_TRUE(Shows(recorded, "contours_found", 592, 272, study_wall));
    EXPECT_TRUE(Shows(recorded, "contours_found", 732, 432, study_wall));

    // The hint, charged, marks a listed object of the board with its ring
    // (the star, chosen by the game's random source) and spends its charge.
    EXPECT_FLOAT_EQ(at("study").charge, 1.0f);
    EXPECT_TRUE(Shows(recorded, "study", 20, 12, hint_face)) << "the charged hint button";
    EXPECT_EQ(pixels_of(recorded, "study", 0, 64, 1024, 640, ring), 0);
    EXPECT_GT(pixels_of(recorded, "hint_shown", 592 - 48, 272 - 48, 96, 96, ring), 1000) << "no ring round the star";
    EXPECT_EQ(pixels_of(recorded, "hint_shown", 332 - 48, 332 - 48, 96, 96, ring), 0) << "a ring round the fish";
    EXPECT_EQ(pixels_of(recorded, "hint_shown", 732 - 48, 432 - 48, 96, 96, ring), 0) << "a ring round the bell";
    // It charges again over its thirty seconds, the button's charging face
    // showing, and is charged when the player comes back to the study.
    EXPECT_LT(at("hint_shown").charge, 0.1f);
    EXPECT_TRUE(Shows(recorded, "hint_shown", 20, 12, hint_charging)) << "the hint button is not charging";
    EXPECT_GT(at("hint_charging").charge, at("hint_shown").charge);
    EXPECT_GT(at("gems_collected").charge, at("hint_charging").charge);
    EXPECT_GT(at("penalty_over").charge, at("gems_collected").charge);
    EXPECT_LT(at("penalty_over").charge, 1.0f);
    EXPECT_TRUE(Shows(recorded, "hint_charging", 20, 12, hint_charging));
    // The time left, under the cursor over the charging button, counts
    // down as the charge grows.
    EXPECT_EQ(pixels_of(recorded, "hint_shown", 0, 0, 240, 64, tip), 0);
    EXPECT_GT(pixels_of(recorded, "charge_tip", 0, 0, 240, 64, tip), 20) << "no time left over the button";
    EXPECT_GT(pixels_of(recorded, "hint_charging", 0, 0, 240, 64, tip), 20) << "no time left over the button";
    EXPECT_NE(tip_text(recorded, "charge_tip"), tip_text(recorded, "hint_charging")) << "the time left stands still";
    EXPECT_TRUE(Shows(recorded, "penalty_over", 20, 12, hint_charging));
    EXPECT_FLOAT_EQ(at("study_again").charge, 1.0f);
    EXPECT_TRUE(Shows(recorded, "study_again", 20, 12, hint_face) || Shows(recorded, "study_again", 20, 12, 0x50A0F0u))
        << "the hint button is not charged again";

    // The click penalty: four misses leave the room as it is; the fifth
    // veils the screen and locks the input (a click on the door does not
    // lead out), until the veil has played through.
    EXPECT_TRUE(Shows(recorded, "four_misses", 300, 100, study_wall));
    EXPECT_TRUE(Veiled(recorded, "penalty", 300, 100, study_wall)) << "no veil";
    EXPECT_TRUE(Veiled(recorded, "penalty", 954, 260, door_panel)) << "no veil";
    EXPECT_EQ(at("penalty_over").scene, "study") << "the door's click went through the penalty";
    EXPECT_TRUE(Shows(recorded, "penalty_over", 300, 100, study_wall)) << "the veil stays";

    // The workshop: the text task list names the two tasks, one line each;
    // a task done leaves the list. The collect-items panel pictures the
    // hammer and the saw until each is taken.
    EXPECT_EQ(at("workshop").scene, "workshop");
    EXPECT_TRUE(Shows(recorded, "workshop", 300, 400, workshop_wall));
    EXPECT_EQ(at("workshop").tasks, "wind_clock open_drawer");
    for (int line : {0, 1})
        EXPECT_GT(white_pixels(recorded, "workshop", lines_x, line_y[line], line_width, line_height), 50) << line;
    EXPECT_EQ(at("clock_wound").tasks, "open_drawer");
    EXPECT_GT(white_pixels(recorded, "clock_wound", lines_x, line_y[0], line_width, line_height), 50);
    EXPECT_EQ(white_pixels(recorded, "clock_wound", lines_x, line_y[1], line_width, line_height), 0);
    EXPECT_EQ(at("drawer_opened").tasks, "");
    EXPECT_EQ(white_pixels(recorded, "drawer_opened", lines_x, line_y[0], line_width, 2 * line_height), 0);

    const auto in_panel = [&](const char* name, std::uint32_t rgb) {
        return pixels_of(recorded, name, collect_x, collect_y, collect_width, collect_height, rgb);
    };
    EXPECT_GT(in_panel("workshop", hammer_head), 100) << "the hammer's picture";
    EXPECT_GT(in_panel("workshop", saw_blade), 100) << "the saw's picture";
    EXPECT_TRUE(Shows(recorded, "drawer_opened", 288, 584, hammer_handle)) << "the hammer";
    EXPECT_TRUE(Shows(recorded, "drawer_opened", 868, 344, saw_blade)) << "the saw";
    EXPECT_EQ(at("hammer_taken").slots, "hammer");
    EXPECT_TRUE(Shows(recorded, "hammer_taken", 288, 584, workshop_floor)) << "the hammer is still there";
    EXPECT_EQ(in_panel("hammer_taken", hammer_head), 0) << "the hammer is still to collect";
    EXPECT_GT(in_panel("hammer_taken", saw_blade), 100);
    EXPECT_EQ(at("saw_taken").slots, "hammer saw");
    EXPECT_TRUE(Shows(recorded, "saw_taken", 868, 344, workshop_wall)) << "the saw is still there";
    EXPECT_EQ(in_panel("saw_taken", saw_blade), 0) << "the saw is still to collect";

    // The workshop's start enters the tidying block, in place of the hint;
    // once it has run its three seconds the skip button skips it, and the
    // skip's actions show the tidy workshop.
    EXPECT_EQ(at("workshop").block, "tidy_up");
    EXPECT_LT(at("workshop").block_progress, 1.0f);
    EXPECT_FALSE(Shows(recorded, "workshop", 20, 12, hint_face)) << "the hint button beside the block";
    EXPECT_FALSE(Shows(recorded, "workshop", 20, 12, hint_charging)) << "the hint button beside the block";
    EXPECT_EQ(at("saw_taken").block, "tidy_up");
    EXPECT_FLOAT_EQ(at("saw_taken").block_progress, 1.0f);
    EXPECT_EQ(at("saw_taken").sub_scene, "");
    EXPECT_EQ(at("skipped").block, "");
    EXPECT_EQ(at("skipped").sub_scene, "tidy");
    EXPECT_TRUE(Shows(recorded, "skipped", 300, 400, 0x607048u)) << "the tidy workshop's wall";
    EXPECT_TRUE(Shows(recorded, "skipped", 500, 308, 0xA07040u)) << "the shelf";
    EXPECT_TRUE(Shows(recorded, "skipped", 20, 12, hint_face) || Shows(recorded, "skipped", 20, 12, 0x50A0F0u) ||
                Shows(recorded, "skipped", 20, 12, hint_charging))
        << "the hint button is not back";

    // The study again, as it was left: the same scene, its finds gone. The
    // study's own collected item stayed behind (a scene's items leave the
    // inventory in other scenes); the workshop's global tools came along.
    EXPECT_EQ(at("study_again").scene_object, at("study").scene_object);
    EXPECT_TRUE(Shows(recorded, "study_again", 224, 524, study_wall));
    EXPECT_TRUE(Shows(recorded, "study_again", 592, 272, study_wall));
    EXPECT_EQ(at("study_again").contours, "");
    EXPECT_EQ(at("study_again").slots, "hammer saw");
    EXPECT_NE(at("menu_end").top_screen.find("MainMenu"), std::string::npos);

    ASSERT_EQ(recorded.next_step, script().size());
    PlayRun replayed;
    replayed.replay = true;
    replayed.now_ms = 500000; // another clock altogether
    for (const auto& [name, checkpoint] : recorded.seen)
        if (std::none_of(script().begin(), script().end(),
                         [&](const ScriptStep& s) { return s.during_change && s.name && name == s.name; }))
            replayed.capture_at[checkpoint.update] = name;
    const std::size_t compared = replayed.capture_at.size();
    ASSERT_EQ(Play(replayed, "orvelle -play -demofile=" + DemoPath()), ov::exit_normal);
    EXPECT_TRUE(replayed.capture_at.empty()) << "the replay ended before every checkpoint";
    EXPECT_EQ(replayed.seen.size(), compared);
    for (const auto& [name, checkpoint] : replayed.seen) {
        const Checkpoint& original = recorded.seen.at(name);
        EXPECT_EQ(checkpoint.top_screen, original.top_screen) << name;
        EXPECT_EQ(checkpoint.scene, original.scene) << name;
        EXPECT_EQ(checkpoint.contours, original.contours) << name;
        EXPECT_EQ(checkpoint.tasks, original.tasks) << name;
        EXPECT_EQ(checkpoint.slots, original.slots) << name;
        EXPECT_EQ(checkpoint.gems_left, original.gems_left) << name;
        EXPECT_TRUE(checkpoint.frame == original.frame)
            << "the replay's frame differs at " << name << " (update " << original.update << ", replayed at "
            << checkpoint.update << ")";
    }
}

} // namespace
