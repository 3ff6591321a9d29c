// The studio of the sample game played by the program on a display without
// a screen: from the first screen through the garden and the hall into the
// studio, where a scene script answers the bell, a global script counts its
// rings, the room's sounds and music are asked for, sparks rise, a dialog
// shows a flip-book reel and a video plays; then back to the hall and out
// through the main menu. Run 1 records a demo file, run 2 replays it, and
// the frames kept at the checkpoints match bit for bit. Each step waits for
// the state it needs, read through the engine's public faces.
//
// What of the game the play reaches, by checkpoint:
//
// | capability                                          | checkpoints                 |
// |-----------------------------------------------------|-----------------------------|
// | 1. a scene reached by an exit, and left by another  | hall, studio, hall_again    |
// | 9. a scene script answers a click with an action    | studio, rung (lamp, sparks) |
// | 9. a controller of the scene script moves an object | studio, rung (the block)    |
// | 9. a global script hears the game's actions         | studio, rung, hall_again    |
// | 10. a sound group switched on by an action          | studio, rung                |
// | 10. a sound group's volume changed by an action     | studio, rung                |
// | 10. ambient sounds of the scene                     | studio, rung, hall_again    |
// | 10. the music playlist takes the scene's mode       | hall, studio                |
// | 11. particles following a scene object              | studio, rung, film_later    |
// | 11. a flip-book animation on a dialog's page        | ringing, rung, reel_gone    |
// | 12. a VP8 video on a scene object's 3-D quad        | studio, film_later          |
//
// Audio stays silent headless: the checks read what the scene's ambient
// player and the playlist were asked, not what was heard.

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
#include "game/engine/GameLua.h"
#include "game/engine/KelvaneGameSession.h"
#include "game/engine/MusicPlaylist.h"
#include "game/engine/services/AmbientSoundsManager.h"
#include "game/engine/services/SoundsSceneObject.h"
#include "scripting/wrappers/LuaGameScripts.h"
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
// sample/media_room.py.
const std::vector<ScriptStep>& script()
{
    static const std::vector<ScriptStep> steps = {
        {"new_player", top_screen_is("NewPlayerScreen"), 500, [](auto& d, auto w) { key(d, w, platform::VK_RETURN); }},
        {"menu", top_screen_is("MainMenu"), 500, [](auto& d, auto w) { click(d, w, 512, 330); }},
        // The garden's gate leads to the hall, whose small door high on the
        // wall leads to the studio.
        {"garden", in_scene("garden"), 800, [](auto& d, auto w) { click(d, w, 60, 300); }},
        {"hall", in_scene("hall"), 800, [](auto& d, auto w) { click(d, w, 700, 150); }},
        // The studio: the bell button rings.
        {"studio", in_scene("studio"), 400, [](auto& d, auto w) { click(d, w, 300, 340); }},
        {"ringing", nullptr, 200, nothing},
        {"rung", nullptr, 1300, nothing},
        // The video goes on to its green frames; a press ends the reel's
        // dialog, and the studio's door leads back to the hall.
        {"film_later", nullptr, 3000, [](auto& d, auto w) { click(d, w, 500, 650); }},
        {"reel_gone", nullptr, 800, [](auto& d, auto w) { click(d, w, 70, 320); }},
        {"hall_again", in_scene("hall"), 800, [](auto& d, auto w) { key(d, w, platform::VK_ESCAPE); }},
        // Out through the in-game menu's main menu button, then the menu's
        // exit.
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
    int update = 0;
    // The game's counter of the bell's rings, kept by the global script.
    std::int32_t bell_rings = 0;
    // Whether the global script and the scene's script run.
    bool counter_script = false;
    bool scene_script = false;
    // The scene's sound groups: per group "name:enabled", and per sound
    // whether the scene's ambient player was asked to play it and plays it.
    std::map<std::string, bool> groups;
    std::map<std::string, float> volumes;
    std::map<std::string, bool> sounds_playing;
    // The music playlist's mode and whether it holds a song.
    std::string music_mode;
    bool song_playing = false;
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
    c.scene = current_scene_name();
    c.update = app.mUpdateCount;
    kv::KelvaneGame* game = running_game();
    if (!game)
        return;
    c.bell_rings = game->counter_value("bell_rings");
    const auto& scripts = game->lua().scripts().scripts();
    const auto counter = scripts.find("bell_counter");
    c.counter_script = counter != scripts.end() && counter->second.attached;
    if (const auto* session = dynamic_cast<const kv::KelvaneGameSession*>(game->session()))
        if (const auto* playlist = dynamic_cast<const kv::MusicPlaylist*>(session->music().get())) {
            c.music_mode = playlist->mode();
            c.song_playing = playlist->song() != -1;
        }
    const auto& scene = game->current_base_scene();
    if (!scene)
        return;
    c.scene_script = kv::find_lua_script_object(*scene, "studio") != nullptr;
    if (const auto sounds = kv::find_scene_object_of<kv::SoundsSceneObject>(*scene))
        for (const auto& [group_name, group] : sounds->groups()) {
            c.groups[group_name] = group->enabled;
            c.volumes[group_name] = group->volume;
            for (const auto& [sound_name, element] : group->elements)
                c.sounds_playing[sound_name] = element->sound_id != -1 && sounds->ambients() &&
                                               sounds->ambients()->is_playing(element->sound_id);
        }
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

class MediaPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvelle_media_XXXXXX";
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
        // earlier run (of this play or another).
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

TEST_F(MediaPlay, StudioScriptsSoundsParticlesAndVideoPlayedAndReplayedExactly)
{
    PlayRun recorded;
    ASSERT_EQ(Play(recorded, "orvelle -record -demofile=" + DemoPath()), ov::exit_normal);
    EXPECT_FALSE(recorded.gave_up) << "the run stopped at step " << recorded.next_step;
    EXPECT_EQ(recorded.next_step, script().size());
    const auto at = [&](const char* name) -> const Checkpoint& { return recorded.seen[name]; };

    // The hall's small door to the studio, on the dark wall.
    EXPECT_EQ(at("hall").scene, "hall");
    EXPECT_TRUE(Shows(recorded, "hall", 700, 150, 0x2090A0u)) << "the studio's door";
    EXPECT_TRUE(Shows(recorded, "hall", 664, 94, 0x104850u)) << "its arch";
    EXPECT_EQ(at("hall").music_mode, "game");

    // The studio as the player comes in: its wall, the bell, the block up
    // high, no lamp, no sparks, the video's first (orange) frames.
    EXPECT_EQ(at("studio").scene, "studio");
    EXPECT_TRUE(Shows(recorded, "studio", 300, 100, 0x1C3A3Au));
    EXPECT_TRUE(Shows(recorded, "studio", 300, 340, 0xC03070u)) << "the bell";
    EXPECT_TRUE(Shows(recorded, "studio", 264, 304, 0x801848u)) << "the bell's rim";
    EXPECT_TRUE(Shows(recorded, "studio", 450, 230, 0x40C0E0u)) << "the block";
    EXPECT_TRUE(Shows(recorded, "studio", 450, 450, 0x1C3A3Au)) << "the block, already down";
    EXPECT_TRUE(Shows(recorded, "studio", 620, 200, 0x1C3A3Au)) << "the signal lamp, before the bell";
    EXPECT_TRUE(Shows(recorded, "studio", 620, 260, 0x1C3A3Au)) << "sparks, before the bell";
    EXPECT_TRUE(Shows(recorded, "studio", 800, 360, 0xE08020u)) << "the video's first frames";
    EXPECT_TRUE(Shows(recorded, "studio", 716, 296, 0x101010u)) << "the screen's frame";
    // Its scripts run; the bell has not rung yet.
    EXPECT_TRUE(at("studio").scene_script);
    EXPECT_TRUE(at("studio").counter_script);
    EXPECT_EQ(at("studio").bell_rings, 0);
    // The room hums at once; the chimes wait for the bell; the playlist is
    // in the studio's mode and holds its song.
    EXPECT_EQ(at("studio").groups, (std::map<std::string, bool>{{"chimes", false}, {"room", true}}));
    EXPECT_EQ(at("studio").sounds_playing, (std::map<std::string, bool>{{"chime", false}, {"hum", true}}));
    EXPECT_EQ(at("studio").volumes, (std::map<std::string, float>{{"chimes", 1.0f}, {"room", 1.0f}}));
    EXPECT_EQ(at("studio").music_mode, "studio");
    EXPECT_TRUE(at("studio").song_playing);

    // The bell: the scene script ran "ring" (the lamp shows with its sparks
    // under it, the chimes sound, the hum turns down) and its controller
    // slid the block down; the global script counted the ring.
    EXPECT_TRUE(Shows(recorded, "rung", 620, 200, 0xF0F040u)) << "the signal lamp";
    EXPECT_TRUE(Shows(recorded, "rung", 620, 260, 0xFF3A3Au)) << "the sparks";
    EXPECT_TRUE(Shows(recorded, "rung", 450, 450, 0x40C0E0u)) << "the block, moved down";
    EXPECT_TRUE(Shows(recorded, "rung", 450, 230, 0x1C3A3Au)) << "the block, still up";
    EXPECT_EQ(at("rung").bell_rings, 1);
    EXPECT_EQ(at("rung").groups, (std::map<std::string, bool>{{"chimes", true}, {"room", true}}));
    EXPECT_EQ(at("rung").volumes, (std::map<std::string, float>{{"chimes", 1.0f}, {"room", 0.4f}}))
        << "the room's hum turned down";
    EXPECT_EQ(at("rung").sounds_playing, (std::map<std::string, bool>{{"chime", true}, {"hum", true}}));

    // The bell's dialog shows the reel, a flip-book of three frames of a
    // second each cut from one picture: its first frame, then its second;
    // a press ends the dialog and takes the reel away.
    EXPECT_TRUE(Shows(recorded, "studio", 804, 164, 0x1C3A3Au)) << "the reel, before the bell";
    EXPECT_TRUE(Shows(recorded, "ringing", 804, 164, 0xE04040u)) << "the reel's first frame";
    EXPECT_TRUE(Shows(recorded, "ringing", 781, 141, 0x000000u)) << "the reel's frame edge";
    EXPECT_TRUE(Shows(recorded, "rung", 804, 164, 0x4060E0u)) << "the reel's second frame";
    EXPECT_TRUE(Shows(recorded, "reel_gone", 804, 164, 0x1C3A3Au)) << "the reel after its dialog";

    // The video's later (green) frames.
    EXPECT_TRUE(Shows(recorded, "film_later", 800, 360, 0x20C060u)) << "the video's later frames";
    EXPECT_TRUE(Shows(recorded, "film_later", 620, 260, 0xFF3A3Au)) << "the sparks go on";

    // Back in the hall: the count stays with the game, the studio's sounds
    // have gone with it.
    EXPECT_EQ(at("hall_again").scene, "hall");
    EXPECT_EQ(at("hall_again").bell_rings, 1);
    EXPECT_TRUE(at("hall_again").counter_script);
    EXPECT_FALSE(at("hall_again").scene_script);
    EXPECT_TRUE(at("hall_again").sounds_playing.empty());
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
        EXPECT_EQ(checkpoint.bell_rings, original.bell_rings) << name;
        EXPECT_EQ(checkpoint.groups, original.groups) << name;
        EXPECT_EQ(checkpoint.music_mode, original.music_mode) << name;
        EXPECT_TRUE(checkpoint.frame == original.frame)
            << "the replay's frame differs at " << name << " (update " << original.update << ", replayed at "
            << checkpoint.update << ")";
    }
}

} // namespace
