// The whole sample game played by the program on a display without a
// screen, from the first screen to the credits, by scripted input alone.
// Run 1 follows the script and records a demo file; run 2 replays it, and
// the frames kept at the checkpoints match bit for bit. Each step waits for
// the state it needs (a scene in place, no change of scene under way), read
// through the engine's public faces, and each checkpoint probes the frame's
// pixels and the game's state.
//
// What of the game the play reaches, by checkpoint:
//
// | capability                                      | checkpoints                                         |
// |-------------------------------------------------|-----------------------------------------------------|
// | 1. scenes joined by exit rectangles             | garden, hall, library, hall_again, garden_again     |
// | 1. "change_scene" run by an object's click      | library -> cellar (the book)                        |
// | 1. change-scene effects "fade", "zoom", "default" | leaving_garden, leaving_hall, leaving_cellar      |
// | 1. a revisited scene keeps its state            | hall_again (still lit), garden_again (apple found)  |
// | 1. a sub-scene                                  | hall_lit                                            |
// | 2. the interface panel and its slide            | garden (strip), cellar (slid away), hall_again      |
// | 2. the task panel (find by name)                | garden, apple_found (the found name marked)         |
// | 2. the hint button and its charge               | garden (charged), hint_used (charging)              |
// | 2. the inventory panel (and its lock, from 4.)  | hall, inventory_open, inventory_locked, inventory_closed |
// | 2. the menu button; Escape's in-game menu       | game_menu, resumed, options, options_closed         |
// | 3. find by name: a group, a multi-part item, dependencies | hall_lit, vase_half_found, vase_found, candle_found, coin_found |
// | 4. item in hand used on its target (by overlap)  | torch_in_hand, cellar_lit                           |
// | 4. a wrong use and its response                 | wrong_use                                           |
// | 4. a global item taken and carried to another scene | options_closed, torch_taken, cellar                 |
// | 11. 3-D animations on buttons                   | garden (the hint and menu buttons)                  |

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
#include "game/engine/inventory/InventoryGameObject.h"
#include "game/engine/services/NecessaryObjectsByNameSceneObject.h"
#include "game/gui/menus/App.h"
#include "game/gui/menus/GameScreenSystem.h"
#include "game/logic/EngineAccess.h"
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
// x - 128. Door and exit rectangles are those of sample/sample_world.py.
const std::vector<ScriptStep>& script()
{
    static const std::vector<ScriptStep> steps = {
        {"new_player", top_screen_is("NewPlayerScreen"), 500, [](auto& d, auto w) { key(d, w, platform::VK_RETURN); }},
        {"menu", top_screen_is("MainMenu"), 500, [](auto& d, auto w) { click(d, w, 512, 330); }},
        // The garden: the apple is found before the player leaves.
        // The hint button, charged at the start, spends its charge.
        {"garden", in_scene("garden"), 800, [](auto& d, auto w) { click(d, w, 72, 32); }},
        {"hint_used", nullptr, 1000, [](auto& d, auto w) { click(d, w, 232, 592); }},
        {"apple_found", nullptr, 1500, [](auto& d, auto w) { click(d, w, 60, 300); }},
        {"leaving_garden", nullptr, 120, nothing, true},
        // The hall, dark. Pointing at the inventory's edge opens it; its lock
        // keeps it open when the cursor leaves, and unlocked it closes.
        {"hall", in_scene("hall"), 800, [](auto& d, auto w) { move(d, w, 512, 758); }},
        {"inventory_open", nullptr, 1000, [](auto& d, auto w) { click(d, w, 48, 708); }},
        {nullptr, nullptr, 300, [](auto& d, auto w) { move(d, w, 512, 300); }},
        {"inventory_locked", nullptr, 1000, [](auto& d, auto w) { click(d, w, 48, 708); }},
        {nullptr, nullptr, 300, [](auto& d, auto w) { move(d, w, 512, 300); }},
        // The lever shows the lit room.
        {"inventory_closed", nullptr, 1000, [](auto& d, auto w) { click(d, w, 512, 630); }},
        // The lit hall lists its vase of two halves; the candle comes on the
        // list once the vase is found, the coin once the candle is.
        {"hall_lit", nullptr, 800, [](auto& d, auto w) { click(d, w, 610, 452); }},
        {"vase_half_found", nullptr, 1500, [](auto& d, auto w) { click(d, w, 826, 332); }},
        {"vase_found", nullptr, 1500, [](auto& d, auto w) { click(d, w, 316, 450); }},
        {"candle_found", nullptr, 1500, [](auto& d, auto w) { click(d, w, 200, 612); }},
        {"coin_found", nullptr, 1500, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {"leaving_hall", nullptr, 200, nothing, true},
        // The library's book takes the player down to the cellar.
        // Escape opens the in-game menu over the library: resume goes back
        // to the game. The interface's menu button opens it again, and
        // options opens the options, whose cancel closes them.
        {"library", in_scene("library"), 800, [](auto& d, auto w) { key(d, w, platform::VK_ESCAPE); }},
        {"game_menu", top_screen_is("GameMenuScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 324); }},
        {"resumed", top_screen_is("GameScreen"), 400, [](auto& d, auto w) { click(d, w, 960, 32); }},
        {nullptr, top_screen_is("GameMenuScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 404); }},
        {"options", top_screen_is("OptionsScreen"), 600, [](auto& d, auto w) { click(d, w, 602, 479); }},
        // The torch goes into the inventory and along to the cellar.
        {"options_closed", top_screen_is("GameScreen"), 400, [](auto& d, auto w) { click(d, w, 720, 500); }},
        {"torch_taken", nullptr, 1500, [](auto& d, auto w) { click(d, w, 500, 440); }},
        // In the cellar the interface slides away, and back three seconds
        // later; the torch from the inventory lights the brazier.
        {"cellar", in_scene("cellar"), 800, nothing},
        {"cellar_interface_back", nullptr, 3000, [](auto& d, auto w) { move(d, w, 512, 758); }},
        {nullptr, nullptr, 800, [](auto& d, auto w) { click(d, w, 152, 716); }},
        {"torch_in_hand", nullptr, 600, [](auto& d, auto w) { click(d, w, 300, 300); }},
        {"wrong_use", nullptr, 1500, [](auto& d, auto w) { move(d, w, 512, 758); }},
        {nullptr, nullptr, 800, [](auto& d, auto w) { click(d, w, 152, 716); }},
        {nullptr, nullptr, 600, [](auto& d, auto w) { click(d, w, 512, 528); }},
        {"cellar_lit", nullptr, 1500, [](auto& d, auto w) { click(d, w, 70, 320); }},
        {"leaving_cellar", nullptr, 120, nothing, true},
        // Back in the hall, still lit; its left door leads to the garden.
        {"hall_again", in_scene("hall"), 800, [](auto& d, auto w) { click(d, w, 70, 320); }},
        // The garden as it was left: the box's mini game, then the key and
        // the shell end the scenario.
        {"garden_again", in_scene("garden"), 800, [](auto& d, auto w) { click(d, w, 512, 392); }},
        {"mini_game", nullptr, 1500, [](auto& d, auto w) { click(d, w, 502, 384); }},
        {"mini_game_solved", nullptr, 2000, [](auto& d, auto w) { click(d, w, 652, 652); }},
        {nullptr, nullptr, 1000, [](auto& d, auto w) { click(d, w, 892, 332); }},
        {"credits_end", top_screen_is("CreditsScreen"), 3000, [](auto& d, auto w) { click(d, w, 902, 698); }},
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
        if (auto inventory = std::dynamic_pointer_cast<kv::InventoryGameObject>(kv::find_inventory_game_object(*game)))
            c.carried = inventory->slots_count();
        if (game->current_base_scene())
            if (auto list = kv::find_scene_object_of<kv::NecessaryObjectsByNameSceneObject>(*game->current_base_scene()))
                for (const auto& item : list->shown_items())
                    if (const auto* named = dynamic_cast<const kv::RenderableSceneObjectFace*>(item.get()))
                        c.listed += (c.listed.empty() ? "" : " ") + named->name();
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

class WholeGamePlay : public ::testing::Test {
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

// Whether the frame's pixel is neither of two colours and no brighter than
// either in any channel: one scene fading into black and the other.
::testing::AssertionResult Changing(const PlayRun& run, const std::string& name, int x, int y, std::uint32_t from,
                                    std::uint32_t to)
{
    const std::uint32_t got = pixel(run, name, x, y);
    if (Shows(run, name, x, y, from) || Shows(run, name, x, y, to))
        return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got
                                             << ", one of the scenes";
    for (int shift : {0, 8, 16})
        if (channel(got, shift) > std::max(channel(from, shift), channel(to, shift)) + 2)
            return ::testing::AssertionFailure() << name << " at " << x << "," << y << " shows " << std::hex << got;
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

TEST_F(WholeGamePlay, PlayedFromTheStartToTheCreditsAndReplayedExactly)
{
    PlayRun recorded;
    ASSERT_EQ(Play(recorded, "orvelle -record -demofile=" + DemoPath()), ov::exit_normal);
    EXPECT_FALSE(recorded.gave_up) << "the run stopped at step " << recorded.next_step;
    EXPECT_EQ(recorded.next_step, script().size());
    const auto at = [&](const char* name) -> const Checkpoint& { return recorded.seen[name]; };

    // The interface along the top: its strip, and the word list of the
    // garden's three items, where a found item's name turns white.
    EXPECT_TRUE(Shows(recorded, "garden", 10, 10, 0x402818u)) << "the interface's strip";
    EXPECT_TRUE(Shows(recorded, "garden", 280, 12, 0x201008u)) << "the word list";
    EXPECT_EQ(white_pixels(recorded, "garden", 272, 8, 480, 48), 0);
    EXPECT_GT(white_pixels(recorded, "apple_found", 272, 8, 480, 48), 20) << "the apple's name is not marked found";
    // The buttons of 3-D animations on the strip: the hint, charged, and
    // the menu. A press spends the hint's charge: the charging face.
    EXPECT_TRUE(Shows(recorded, "garden", 20, 12, 0x3070C0u)) << "the charged hint button";
    EXPECT_TRUE(Shows(recorded, "garden", 910, 12, 0x405080u)) << "the menu button";
    EXPECT_TRUE(Shows(recorded, "hint_used", 20, 12, 0x606060u)) << "the hint button is not charging";
    // The garden, and the apple found in it.
    EXPECT_EQ(at("garden").scene, "garden");
    EXPECT_TRUE(Shows(recorded, "garden", 232, 592, 0xD03030u));
    EXPECT_TRUE(Shows(recorded, "garden", 25, 300, 0x806040u)) << "the gate";
    EXPECT_TRUE(Shows(recorded, "apple_found", 232, 592, 0x604020u)) << "the apple is still there";
    // The gate's exit leads to the hall under the "fade" effect: the
    // garden's picture fades over a black veil that gives way to the hall.
    EXPECT_TRUE(Changing(recorded, "leaving_garden", 300, 100, 0x306030u, 0x504070u));

    // The hall: dark walls, its lever, no lamp. The lever shows the lit
    // sub-scene in place of the main set: light walls, the lamp, the doors
    // painted again, the lever gone.
    EXPECT_EQ(at("hall").scene, "hall");
    EXPECT_EQ(at("hall").sub_scene, "");
    EXPECT_TRUE(Shows(recorded, "hall", 300, 100, 0x504070u));
    EXPECT_TRUE(Shows(recorded, "hall", 512, 608, 0xD02020u)) << "the lever's knob";
    EXPECT_TRUE(Shows(recorded, "hall", 512, 140, 0x504070u)) << "a lamp in the dark hall";
    // The inventory at the bottom: its edge in view, open when pointed at,
    // kept open by its lock, closed again once unlocked.
    EXPECT_TRUE(Shows(recorded, "hall", 900, 760, 0x503020u)) << "the inventory's edge";
    EXPECT_TRUE(Shows(recorded, "hall", 900, 700, 0x302818u)) << "the inventory is open";
    EXPECT_TRUE(Shows(recorded, "inventory_open", 900, 700, 0x503020u)) << "the inventory is closed";
    EXPECT_TRUE(Shows(recorded, "inventory_open", 150, 700, 0x302010u)) << "its first place";
    EXPECT_TRUE(Shows(recorded, "inventory_open", 48, 720, 0x808080u)) << "its lock, open";
    EXPECT_TRUE(Shows(recorded, "inventory_locked", 900, 700, 0x503020u)) << "the locked inventory has closed";
    EXPECT_TRUE(Shows(recorded, "inventory_locked", 48, 720, 0xE0B030u)) << "its lock, shut";
    EXPECT_TRUE(Shows(recorded, "inventory_closed", 900, 700, 0x302818u)) << "the unlocked inventory stays open";
    EXPECT_EQ(at("hall_lit").sub_scene, "lit");
    EXPECT_TRUE(Shows(recorded, "hall_lit", 300, 100, 0xB0A0D0u));
    EXPECT_TRUE(Shows(recorded, "hall_lit", 512, 140, 0xF0E040u)) << "the lamp";
    EXPECT_TRUE(Shows(recorded, "hall_lit", 512, 608, 0x302818u)) << "the lever of the main set";
    EXPECT_TRUE(Shows(recorded, "hall_lit", 960, 210, 0x705030u)) << "the right door";
    // The lit hall's group: the vase, one entry for its two halves, gone
    // once both are found; then the candle, which waits for them, and the
    // coin, which waits for the candle.
    EXPECT_EQ(at("hall").listed, "");
    EXPECT_EQ(at("hall_lit").listed, "vase");
    EXPECT_TRUE(Shows(recorded, "hall_lit", 316, 450, 0xF0E8D0u)) << "the candle";
    EXPECT_EQ(at("vase_half_found").listed, "vase");
    EXPECT_TRUE(Shows(recorded, "vase_half_found", 610, 452, 0xB0A0D0u)) << "the first half is still there";
    EXPECT_TRUE(Shows(recorded, "vase_half_found", 826, 332, 0x3050C0u)) << "the second half";
    EXPECT_EQ(at("vase_found").listed, "candle");
    EXPECT_EQ(at("candle_found").listed, "coin");
    EXPECT_TRUE(Shows(recorded, "candle_found", 316, 450, 0xB0A0D0u)) << "the candle is still there";
    EXPECT_EQ(at("coin_found").listed, "");
    EXPECT_TRUE(Shows(recorded, "coin_found", 200, 612, 0x302818u)) << "the coin is still there";
    // The right door zooms into the library: the hall's picture moves and
    // grows, the library is not on the screen yet.
    EXPECT_TRUE(at("leaving_hall").frame != at("hall_lit").frame) << "the zoom does not move the picture";
    EXPECT_FALSE(Shows(recorded, "leaving_hall", 300, 100, 0x304060u));

    // Escape's menu over the library pauses the game: its picture and its
    // three buttons; resume goes back to the library, options opens the
    // options popup, whose cancel button closes it.
    EXPECT_NE(at("game_menu").top_screen.find("GameMenuScreen"), std::string::npos);
    EXPECT_TRUE(at("game_menu").paused);
    EXPECT_TRUE(Shows(recorded, "game_menu", 320, 250, 0x283848u)) << "the menu's picture";
    EXPECT_TRUE(Shows(recorded, "game_menu", 414, 296, 0x405080u)) << "the resume button";
    EXPECT_TRUE(Shows(recorded, "game_menu", 414, 376, 0x405080u)) << "the options button";
    EXPECT_TRUE(Shows(recorded, "game_menu", 414, 456, 0x405080u)) << "the main menu button";
    EXPECT_TRUE(Veiled(recorded, "game_menu", 300, 100, 0x304060u)) << "the library is not dimmed under the menu";
    EXPECT_FALSE(at("resumed").paused);
    EXPECT_TRUE(Shows(recorded, "resumed", 320, 250, 0x304060u)) << "the menu is still there";
    EXPECT_TRUE(Shows(recorded, "resumed", 300, 100, 0x304060u)) << "the library is still dimmed";
    EXPECT_NE(at("options").top_screen.find("OptionsScreen"), std::string::npos);
    EXPECT_TRUE(Shows(recorded, "options", 320, 280, 0x384828u)) << "the options' picture";
    EXPECT_TRUE(Shows(recorded, "options", 534, 457, 0x405080u)) << "the cancel button";
    EXPECT_TRUE(Shows(recorded, "options_closed", 320, 280, 0x304060u)) << "the options are still there";
    // The torch leaves the library for the inventory and goes along.
    EXPECT_TRUE(Shows(recorded, "options_closed", 720, 500, 0x805020u)) << "the torch";
    EXPECT_EQ(at("options_closed").carried, 0u);
    EXPECT_TRUE(Shows(recorded, "torch_taken", 720, 500, 0x304060u)) << "the torch is still there";
    EXPECT_EQ(at("torch_taken").carried, 1u);
    EXPECT_TRUE(Shows(recorded, "torch_taken", 152, 760, 0xFF4010u)) << "the torch in the inventory's first place";
    EXPECT_EQ(at("cellar").carried, 1u);
    // The library with its shelves and book; the book's click changes the
    // scene to the cellar.
    EXPECT_TRUE(Shows(recorded, "library", 300, 100, 0x304060u));
    EXPECT_TRUE(Shows(recorded, "library", 300, 160, 0x604830u)) << "a shelf";
    EXPECT_TRUE(Shows(recorded, "library", 500, 440, 0x20A040u)) << "the book";
    EXPECT_TRUE(Shows(recorded, "library", 542, 440, 0xF0F0E0u)) << "the book's pages";
    EXPECT_EQ(at("cellar").scene, "cellar");
    EXPECT_TRUE(Shows(recorded, "cellar", 100, 100, 0x383838u)) << "a stone";
    EXPECT_TRUE(Shows(recorded, "cellar", 100, 66, 0x282828u));
    // The interface slid away in the cellar, and came back.
    EXPECT_TRUE(Shows(recorded, "cellar", 10, 10, 0x383838u)) << "the interface in the cellar";
    EXPECT_TRUE(Shows(recorded, "cellar_interface_back", 10, 10, 0x402818u)) << "the interface is not back";
    EXPECT_TRUE(Shows(recorded, "hall_again", 10, 10, 0x402818u)) << "the interface is not back";
    // The torch, taken from the inventory into the hand and used on the
    // brazier, lights the cellar and leaves the inventory.
    EXPECT_TRUE(Shows(recorded, "cellar", 512, 528, 0x505860u)) << "the cold brazier";
    EXPECT_EQ(at("torch_in_hand").carried, 1u);
    EXPECT_EQ(at("torch_in_hand").wrong_uses, 0);
    // Used on the wall, it answers with its default actions and stays.
    EXPECT_EQ(at("wrong_use").wrong_uses, 1);
    EXPECT_EQ(at("wrong_use").carried, 1u);
    EXPECT_EQ(at("wrong_use").sub_scene, "");
    EXPECT_EQ(at("cellar_lit").sub_scene, "lit");
    EXPECT_TRUE(Shows(recorded, "cellar_lit", 100, 66, 0x686050u)) << "the lit cellar's wall";
    EXPECT_TRUE(Shows(recorded, "cellar_lit", 512, 480, 0xFF4010u)) << "the fire";
    EXPECT_EQ(at("cellar_lit").carried, 0u);
    // The cellar's door: the "default" effect fades the cellar to black.
    EXPECT_TRUE(Veiled(recorded, "leaving_cellar", 100, 100, 0x807868u));

    // The hall again is the hall as it was left: the same scene, lit.
    EXPECT_EQ(at("hall_again").scene_object, at("hall").scene_object);
    EXPECT_EQ(at("hall_again").sub_scene, "lit");
    EXPECT_TRUE(Shows(recorded, "hall_again", 300, 100, 0xB0A0D0u));
    EXPECT_TRUE(Shows(recorded, "hall_again", 512, 140, 0xF0E040u));
    // And the garden again: the apple found before stays found.
    EXPECT_EQ(at("garden_again").scene_object, at("garden").scene_object);
    EXPECT_EQ(at("garden_again").scene, "garden");
    EXPECT_TRUE(Shows(recorded, "garden_again", 232, 592, 0x604020u)) << "the found apple is back";
    EXPECT_TRUE(Shows(recorded, "garden_again", 652, 652, 0xE0C040u));
    EXPECT_TRUE(Shows(recorded, "garden_again", 512, 392, 0x603080u)) << "the box";
    EXPECT_TRUE(Shows(recorded, "mini_game", 100, 100, 0x281838u));
    EXPECT_TRUE(Shows(recorded, "mini_game_solved", 512, 392, 0x306030u)) << "the box is still there";
    EXPECT_TRUE(Shows(recorded, "credits_end", 100, 100, 0x101010u));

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
        EXPECT_EQ(checkpoint.sub_scene, original.sub_scene) << name;
        EXPECT_EQ(checkpoint.listed, original.listed) << name;
        EXPECT_TRUE(checkpoint.frame == original.frame)
            << "the replay's frame differs at " << name << " (update " << original.update << ", replayed at "
            << checkpoint.update << ")";
    }
}

} // namespace
