// The story rooms of the sample game played by the program on a display
// without a screen, from the first screen by scripted input alone: through
// the garden, the hall, the library and the cellar to the workshop and the
// parlour beyond the cellar's right door. Run 1 follows the script and
// records a demo file; run 2 replays it, and the frames kept at the
// checkpoints match bit for bit. Each step waits for the state it needs,
// read through the engine's public faces, and each checkpoint probes the
// frame's pixels and the game's state.
//
// What of the game the play reaches, by checkpoint:
//
// | capability                                       | checkpoints                                        |
// |--------------------------------------------------|----------------------------------------------------|
// | 1. the rooms joined by exits, a revisited one kept | cellar, workshop, parlour, workshop_again, cellar_again |
// | 5. a container with its zoomed close-up          | workshop, chest_opening, chest_open, chest_closed  |
// | 5. an object carried in hand to its target       | crank_in_hand, bucket_down                         |
// | 5. the ultra-violet lamp and its beam            | writing_hidden, writing_lit                        |
// | 5. the circles                                   | writing_lit, circles_open, star_in, circles_complete |
// | 7. the journal gets a record                     | gear_taken, answered_help                          |
// | 7. the journal read, opened by its button        | journal, journal_closed                            |
// | 7. the guide book opens                          | guide, guide_book, guide_closed                    |
// | 8. a balloon with marked-up text                 | parlour, balloon                                   |
// | 8. a question with two answers, different actions | question, answered_help, question_again, answer_pointed, answered_leave |
// | 8. an item dialog                                | item_dialog, item_dialog_closed                    |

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
#include "game/engine/SceneServices.h"
#include "game/engine/interface/DiaryGameObject.h"
#include "game/engine/objects/ContainerSceneObjects.h"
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

constexpr int HELP_X = 690, HELP_Y = 181, LEAVE_X = 690, LEAVE_Y = 197;

// The window shows the middle of the screen-wide scenes: window x = scene
// x - 128. Rectangles are those of sample/sample_world.py and sample/story.py.
const std::vector<ScriptStep>& script()
{
    static const std::vector<ScriptStep> steps = {
        {"new_player", top_screen_is("NewPlayerScreen"), 500, [](auto& d, auto w) { key(d, w, platform::VK_RETURN); }},
        {"menu", top_screen_is("MainMenu"), 500, [](auto& d, auto w) { click(d, w, 512, 330); }},
        // The way down: the garden's gate, the hall's right door, the
        // library's book, the cellar's right door.
        {nullptr, in_scene("garden"), 800, [](auto& d, auto w) { click(d, w, 60, 300); }},
        {nullptr, in_scene("hall"), 800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {nullptr, in_scene("library"), 800, [](auto& d, auto w) { click(d, w, 500, 440); }},
        {"cellar", in_scene("cellar"), 3800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        // The workshop: the chest's close-up zooms open over the darkened
        // room; the gear in it goes into the journal; a click beside the
        // close-up closes it.
        {"workshop", in_scene("workshop"), 800, [](auto& d, auto w) { click(d, w, 260, 470); }},
        {"chest_opening", nullptr, 80, nothing},
        {"chest_open", nullptr, 1500, [](auto& d, auto w) { click(d, w, 532, 384); }},
        {"gear_taken", nullptr, 1000, [](auto& d, auto w) { click(d, w, 100, 650); }},
        // The crank, taken in hand, goes along with the cursor to the winch.
        {"chest_closed", nullptr, 1500, [](auto& d, auto w) { click(d, w, 740, 640); }},
        {nullptr, nullptr, 300, [](auto& d, auto w) { move(d, w, 830, 350); }},
        {"crank_in_hand", nullptr, 300, [](auto& d, auto w) { click(d, w, 830, 350); }},
        // The writing on the wall shows in the violet beam alone.
        {"bucket_down", nullptr, 1500, [](auto& d, auto w) { move(d, w, 440, 130); }},
        {"writing_hidden", nullptr, 500, [](auto& d, auto w) { click(d, w, 590, 470); }},
        {nullptr, nullptr, 500, [](auto& d, auto w) { move(d, w, 440, 130); }},
        // The medallion opens its ring of two circles; the star and the
        // moon fly into them, and the full ring shows the gem.
        {"writing_lit", nullptr, 500, [](auto& d, auto w) { click(d, w, 460, 660); }},
        {"circles_open", nullptr, 800, [](auto& d, auto w) { click(d, w, 174, 664); }},
        {"star_in", nullptr, 1500, [](auto& d, auto w) { click(d, w, 906, 664); }},
        {"circles_complete", nullptr, 1500, [](auto& d, auto w) { click(d, w, 954, 320); }},
        // The parlour: the keeper's balloon, then his question.
        {"parlour", in_scene("parlour"), 800, [](auto& d, auto w) { click(d, w, 510, 450); }},
        {"balloon", nullptr, 800, [](auto& d, auto w) { click(d, w, 300, 300); }},
        {"question", nullptr, 800, [](auto& d, auto w) { click(d, w, HELP_X, HELP_Y); }},
        // Asked again, the keeper takes the other answer.
        {"answered_help", nullptr, 1000, [](auto& d, auto w) { click(d, w, 510, 450); }},
        {nullptr, nullptr, 800, [](auto& d, auto w) { click(d, w, 300, 300); }},
        {"question_again", nullptr, 800, [](auto& d, auto w) { move(d, w, LEAVE_X, LEAVE_Y); }},
        {"answer_pointed", nullptr, 300, [](auto& d, auto w) { click(d, w, LEAVE_X, LEAVE_Y); }},
        // The letter's item dialog, closed by a click.
        {"answered_leave", nullptr, 1000, [](auto& d, auto w) { click(d, w, 800, 508); }},
        {"item_dialog", nullptr, 800, [](auto& d, auto w) { click(d, w, 300, 300); }},
        // The journal's button opens it; its close button closes it.
        {"item_dialog_closed", nullptr, 800, [](auto& d, auto w) { click(d, w, 200, 32); }},
        {"journal", nullptr, 1000, [](auto& d, auto w) { click(d, w, 512, 664); }},
        // The guide's button opens the guide book on the parlour's picture;
        // a click shows the pictures of the scenes, another closes the book.
        {"journal_closed", nullptr, 800, [](auto& d, auto w) { click(d, w, 824, 32); }},
        {"guide", nullptr, 1500, [](auto& d, auto w) { click(d, w, 100, 700); }},
        {"guide_book", nullptr, 1000, [](auto& d, auto w) { click(d, w, 100, 700); }},
        // The way back: the parlour's left door to the workshop as it was
        // left, the workshop's left door to the cellar.
        {"guide_closed", nullptr, 1500, [](auto& d, auto w) { click(d, w, 70, 320); }},
        {"workshop_again", in_scene("workshop"), 800, [](auto& d, auto w) { click(d, w, 70, 320); }},
        {"cellar_again", in_scene("cellar"), 800, [](auto& d, auto w) { key(d, w, platform::VK_ESCAPE); }},
        {"game_menu", top_screen_is("GameMenuScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 484); }},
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
    // The game's counters of the crank's use and of the keeper's answers.
    std::int32_t crank_used = 0;
    std::int32_t answered_help = 0;
    std::int32_t answered_leave = 0;
    // The journal's records, in the order they came; whether it is open.
    std::string records;
    bool journal_open = false;
    // Whether the workshop's chest is open; whether a dialog shows.
    bool chest_open = false;
    bool dialog_shown = false;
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
        c.crank_used = game->counter_value("crank_used");
        c.answered_help = game->counter_value("answered_help");
        c.answered_leave = game->counter_value("answered_leave");
        if (auto journal = talvo::kiln_game::logic::find_game_object_of<kv::DiaryGameObject>(*game)) {
            for (const std::string& record : journal->records())
                c.records += (c.records.empty() ? "" : " ") + record;
            c.journal_open = journal->journal() != nullptr;
        }
        if (const auto& scene = game->current_base_scene()) {
            if (auto chest = kv::find_named_scene_object<kv::ContainerSceneObject>(*scene, "chest"))
                c.chest_open = chest->is_open();
            if (const auto* kelvane = dynamic_cast<const kv::KelvaneScene*>(scene.get()); kelvane && kelvane->has_services())
                c.dialog_shown = kelvane->dialog_manager().current_dialog_control() != nullptr;
        }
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

class StoryPlay : public ::testing::Test {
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
        // Each run starts as a fresh process would: no folder kept from an
        // earlier run (whose players would skip the new-player screen).
        talvo::kiln::paths_testing::reset_paths();
        talvo::kiln_game::kv_engine::file_layout_testing::reset();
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

// The number of pixels of a rectangle of the frame within the rounding of
// the drawing's colour conversions of a colour.
int coloured_pixels(const PlayRun& run, const std::string& name, int x, int y, int width, int height,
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

TEST_F(StoryPlay, WorkshopAndParlourPlayedAndReplayedExactly)
{
    PlayRun recorded;
    ASSERT_EQ(Play(recorded, "orvelle -record -demofile=" + DemoPath()), ov::exit_normal);
    EXPECT_FALSE(recorded.gave_up) << "the run stopped at step " << recorded.next_step;
    EXPECT_EQ(recorded.next_step, script().size());
    const auto at = [&](const char* name) -> const Checkpoint& { return recorded.seen[name]; };

    // The cellar's right door leads to the workshop.
    EXPECT_EQ(at("cellar").scene, "cellar");
    EXPECT_TRUE(Shows(recorded, "cellar", 960, 210, 0x705030u)) << "the cellar's right door";
    EXPECT_EQ(at("workshop").scene, "workshop");
    EXPECT_TRUE(Shows(recorded, "workshop", 300, 100, 0x4A3A2Au));
    EXPECT_TRUE(Shows(recorded, "workshop", 10, 10, 0x402818u)) << "the interface's strip";
    EXPECT_TRUE(Shows(recorded, "workshop", 200, 500, 0x8A5A20u)) << "the chest";

    // The chest's close-up zooms out of the chest, then stands over the
    // darkened room; the gear in it goes into the journal; a click beside
    // it closes it.
    EXPECT_FALSE(at("workshop").chest_open);
    EXPECT_TRUE(at("chest_opening").chest_open);
    EXPECT_FALSE(Shows(recorded, "chest_opening", 330, 200, 0xD8C8A0u)) << "the close-up is there at once";
    EXPECT_TRUE(at("chest_opening").frame != at("workshop").frame) << "nothing moves as the chest opens";
    EXPECT_TRUE(Shows(recorded, "chest_open", 330, 200, 0xD8C8A0u)) << "the close-up";
    EXPECT_TRUE(Shows(recorded, "chest_open", 552, 384, 0x40A0A0u)) << "the gear";
    EXPECT_TRUE(Veiled(recorded, "chest_open", 100, 100, 0x4A3A2Au)) << "the room is not darkened";
    EXPECT_EQ(at("chest_open").records, "");
    EXPECT_EQ(at("gear_taken").records, "gear");
    EXPECT_TRUE(Shows(recorded, "gear_taken", 552, 384, 0xD8C8A0u)) << "the gear is still there";
    EXPECT_TRUE(at("gear_taken").chest_open);
    EXPECT_FALSE(at("chest_closed").chest_open);
    EXPECT_TRUE(Shows(recorded, "chest_closed", 330, 200, 0x4A3A2Au)) << "the close-up is still there";
    EXPECT_TRUE(Shows(recorded, "chest_closed", 100, 100, 0x4A3A2Au)) << "the room is still dark";

    // The crank goes along with the cursor, and used on the winch it
    // brings the bucket down and goes back to its place.
    EXPECT_TRUE(Shows(recorded, "chest_closed", 740, 640, 0xB0B0C0u)) << "the crank";
    EXPECT_TRUE(Shows(recorded, "chest_closed", 830, 460, 0x4A3A2Au)) << "a bucket before the crank";
    EXPECT_TRUE(Shows(recorded, "crank_in_hand", 820, 350, 0xB0B0C0u)) << "the crank is not at the cursor";
    EXPECT_TRUE(Shows(recorded, "crank_in_hand", 740, 640, 0x2A2018u)) << "the crank is still in its place";
    EXPECT_EQ(at("crank_in_hand").crank_used, 0);
    EXPECT_EQ(at("bucket_down").crank_used, 1);
    EXPECT_TRUE(Shows(recorded, "bucket_down", 830, 460, 0x3060E0u)) << "the bucket";
    EXPECT_TRUE(Shows(recorded, "bucket_down", 740, 640, 0xB0B0C0u)) << "the crank is not back";

    // The writing shows in the violet beam around the cursor alone.
    EXPECT_TRUE(Shows(recorded, "writing_hidden", 408, 130, 0x4A3A2Au)) << "the writing without the lamp";
    EXPECT_TRUE(Shows(recorded, "writing_lit", 408, 130, 0x40FF40u)) << "the writing in the beam";
    EXPECT_TRUE(Shows(recorded, "writing_lit", 600, 130, 0x4A3A2Au)) << "the writing out of the beam";

    // The medallion's ring: two grey circles; the star flies into the
    // first, the moon into the second, and the full ring shows the gem.
    EXPECT_EQ(coloured_pixels(recorded, "writing_lit", 380, 420, 200, 130, 0x909090u), 0) << "a ring already";
    EXPECT_TRUE(Shows(recorded, "writing_lit", 174, 664, 0xFFD700u)) << "the star";
    EXPECT_TRUE(Shows(recorded, "writing_lit", 910, 664, 0xC0C0FFu)) << "the moon";
    EXPECT_GT(coloured_pixels(recorded, "circles_open", 380, 420, 200, 130, 0x909090u), 2000) << "the grey circles";
    EXPECT_EQ(coloured_pixels(recorded, "circles_open", 380, 420, 200, 130, 0xFFD700u), 0);
    EXPECT_TRUE(Shows(recorded, "star_in", 174, 664, 0x2A2018u)) << "the star is still on the floor";
    EXPECT_GT(coloured_pixels(recorded, "star_in", 380, 420, 200, 130, 0xFFD700u), 200) << "the star in its circle";
    EXPECT_GT(coloured_pixels(recorded, "star_in", 380, 420, 200, 130, 0x909090u), 500) << "the moon's grey circle";
    EXPECT_TRUE(Shows(recorded, "star_in", 910, 664, 0xC0C0FFu)) << "the moon";
    EXPECT_TRUE(Shows(recorded, "star_in", 460, 660, 0x909060u)) << "the medallion";
    EXPECT_TRUE(Shows(recorded, "circles_complete", 910, 664, 0x2A2018u)) << "the moon is still on the floor";
    EXPECT_TRUE(Shows(recorded, "circles_complete", 460, 660, 0xE01080u)) << "the gem";

    // The medallion's ring: two grey circles; the star flies into the
    // first, the moon into the second, and the full ring shows the gem.
    EXPECT_EQ(coloured_pixels(recorded, "writing_lit", 380, 420, 200, 130, 0x909090u), 0) << "a ring already";
    EXPECT_TRUE(Shows(recorded, "writing_lit", 174, 664, 0xFFD700u)) << "the star";
    EXPECT_TRUE(Shows(recorded, "writing_lit", 910, 664, 0xC0C0FFu)) << "the moon";
    EXPECT_GT(coloured_pixels(recorded, "circles_open", 380, 420, 200, 130, 0x909090u), 2000) << "the grey circles";
    EXPECT_EQ(coloured_pixels(recorded, "circles_open", 380, 420, 200, 130, 0xFFD700u), 0);
    EXPECT_TRUE(Shows(recorded, "star_in", 174, 664, 0x2A2018u)) << "the star is still on the floor";
    EXPECT_GT(coloured_pixels(recorded, "star_in", 380, 420, 200, 130, 0xFFD700u), 200) << "the star in its circle";
    EXPECT_GT(coloured_pixels(recorded, "star_in", 380, 420, 200, 130, 0x909090u), 500) << "the moon's grey circle";
    EXPECT_TRUE(Shows(recorded, "star_in", 910, 664, 0xC0C0FFu)) << "the moon";
    EXPECT_TRUE(Shows(recorded, "star_in", 460, 660, 0x909060u)) << "the medallion";
    EXPECT_TRUE(Shows(recorded, "circles_complete", 910, 664, 0x2A2018u)) << "the moon is still on the floor";
    EXPECT_TRUE(Shows(recorded, "circles_complete", 460, 660, 0xE01080u)) << "the gem";

    // The parlour: the keeper's balloon with its word in red, then the
    // question, whose answers each show their own gift.
    EXPECT_EQ(at("parlour").scene, "parlour");
    EXPECT_TRUE(Shows(recorded, "parlour", 300, 100, 0x2A4A5Au));
    EXPECT_TRUE(Shows(recorded, "parlour", 510, 450, 0xC06040u)) << "the keeper";
    EXPECT_FALSE(at("parlour").dialog_shown);
    EXPECT_EQ(coloured_pixels(recorded, "parlour", 0, 0, 1024, 768, 0xE02020u), 0);
    EXPECT_TRUE(at("balloon").dialog_shown);
    EXPECT_TRUE(Shows(recorded, "balloon", 540, 155, 0xF8F0D8u)) << "the balloon";
    EXPECT_GT(coloured_pixels(recorded, "balloon", 530, 150, 316, 40, 0xE02020u), 40) << "the marked word";
    EXPECT_GT(coloured_pixels(recorded, "balloon", 530, 150, 316, 40, 0x302010u), 40) << "the plain words";
    EXPECT_TRUE(at("question").dialog_shown);
    EXPECT_TRUE(Shows(recorded, "question", 540, 205, 0xF8F0D8u)) << "the balloon of the question and its answers";
    EXPECT_EQ(coloured_pixels(recorded, "question", 530, 150, 316, 60, 0xE02020u), 0);
    EXPECT_GT(coloured_pixels(recorded, "question", 600, 174, 200, 15, 0x302010u), 40) << "the first answer";
    EXPECT_GT(coloured_pixels(recorded, "question", 600, 190, 200, 15, 0x302010u), 40) << "the second answer";
    // "help": the key, the keeper's record in the journal; not the coin.
    EXPECT_FALSE(at("answered_help").dialog_shown);
    EXPECT_EQ(at("answered_help").answered_help, 1);
    EXPECT_EQ(at("answered_help").answered_leave, 0);
    EXPECT_EQ(at("answered_help").records, "gear keeper");
    EXPECT_TRUE(Shows(recorded, "answered_help", 254, 565, 0xE0E020u)) << "the key";
    EXPECT_TRUE(Shows(recorded, "answered_help", 274, 664, 0x403020u)) << "the coin of the other answer";
    // Asked again, "leave": the coin.
    EXPECT_TRUE(at("question_again").dialog_shown);
    // The answer under the cursor takes its active colour, the other not.
    EXPECT_EQ(coloured_pixels(recorded, "question_again", 600, 174, 200, 32, 0xC02020u), 0);
    EXPECT_GT(coloured_pixels(recorded, "answer_pointed", 600, 190, 200, 15, 0xC02020u), 40) << "the pointed answer";
    EXPECT_EQ(coloured_pixels(recorded, "answer_pointed", 600, 174, 200, 15, 0xC02020u), 0) << "the other answer";
    EXPECT_EQ(at("answered_leave").answered_help, 1);
    EXPECT_EQ(at("answered_leave").answered_leave, 1);
    EXPECT_EQ(at("answered_leave").records, "gear keeper");
    EXPECT_TRUE(Shows(recorded, "answered_leave", 274, 664, 0xE08020u)) << "the coin";

    // The letter's item dialog: its big picture and its text.
    EXPECT_TRUE(at("item_dialog").dialog_shown);
    EXPECT_TRUE(Shows(recorded, "item_dialog", 380, 300, 0xF0F0F0u)) << "the letter's picture";
    EXPECT_GT(coloured_pixels(recorded, "item_dialog", 312, 520, 400, 60, 0xFFFFFFu), 40) << "the letter's text";
    EXPECT_FALSE(at("item_dialog_closed").dialog_shown);
    EXPECT_TRUE(Shows(recorded, "item_dialog_closed", 380, 300, 0x2A4A5Au)) << "the item dialog is still there";

    // The journal, opened by its button: the gear's record on the left,
    // the keeper's on the right; its close button.
    EXPECT_TRUE(Shows(recorded, "item_dialog_closed", 160, 20, 0x806020u)) << "the journal's button";
    EXPECT_TRUE(Shows(recorded, "item_dialog_closed", 780, 20, 0x208060u)) << "the guide's button";
    EXPECT_FALSE(at("item_dialog_closed").journal_open);
    EXPECT_TRUE(at("journal").journal_open);
    EXPECT_TRUE(Shows(recorded, "journal", 20, 300, 0x503018u)) << "the journal's picture";
    EXPECT_TRUE(Shows(recorded, "journal", 220, 190, 0x40A0A0u)) << "the gear's record";
    EXPECT_TRUE(Shows(recorded, "journal", 642, 180, 0xF0C8A0u)) << "the keeper's record";
    EXPECT_TRUE(Shows(recorded, "journal", 470, 650, 0x405080u)) << "the close button";
    EXPECT_FALSE(at("journal_closed").journal_open);
    EXPECT_TRUE(Shows(recorded, "journal_closed", 300, 100, 0x2A4A5Au)) << "the journal is still there";

    // The guide book opens on the parlour's picture over the whole screen,
    // then shows the pictures of the scenes, and closes.
    EXPECT_TRUE(Shows(recorded, "guide", 300, 10, 0x2A4A5Au)) << "the parlour's picture over the interface";
    EXPECT_TRUE(Shows(recorded, "guide", 300, 700, 0x202020u)) << "the parlour's picture";
    EXPECT_TRUE(Shows(recorded, "guide_book", 300, 400, 0x203828u)) << "the guide's picture";
    EXPECT_EQ(coloured_pixels(recorded, "guide_book", 0, 0, 1024, 768, 0x2A4A5Au), 133 * 70) << "the parlour's picture";
    EXPECT_EQ(coloured_pixels(recorded, "guide_book", 0, 0, 1024, 768, 0x4A3A2Au), 133 * 70) << "the workshop's picture";
    EXPECT_TRUE(Shows(recorded, "guide_closed", 300, 400, 0x2A4A5Au)) << "the guide is still there";
    EXPECT_TRUE(Shows(recorded, "guide_closed", 10, 10, 0x402818u)) << "the interface's strip";

    // The workshop again is the workshop as it was left.
    EXPECT_EQ(at("workshop_again").scene, "workshop");
    EXPECT_EQ(at("workshop_again").scene_object, at("workshop").scene_object);
    EXPECT_TRUE(Shows(recorded, "workshop_again", 830, 460, 0x3060E0u)) << "the bucket";
    EXPECT_TRUE(Shows(recorded, "workshop_again", 460, 660, 0xE01080u)) << "the gem";
    EXPECT_FALSE(at("workshop_again").chest_open);
    EXPECT_EQ(at("cellar_again").scene, "cellar");
    EXPECT_NE(at("game_menu").top_screen.find("GameMenuScreen"), std::string::npos);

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
        EXPECT_EQ(checkpoint.records, original.records) << name;
        EXPECT_EQ(checkpoint.chest_open, original.chest_open) << name;
        EXPECT_EQ(checkpoint.dialog_shown, original.dialog_shown) << name;
        EXPECT_EQ(checkpoint.crank_used, original.crank_used) << name;
        EXPECT_EQ(checkpoint.answered_help, original.answered_help) << name;
        EXPECT_EQ(checkpoint.answered_leave, original.answered_leave) << name;
        EXPECT_TRUE(checkpoint.frame == original.frame)
            << "the replay's frame differs at " << name << " (update " << original.update << ", replayed at "
            << checkpoint.update << ")";
    }
}

} // namespace
