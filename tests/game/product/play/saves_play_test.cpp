// The sample game run several times in a row over one home folder, each
// run driven by its own input script on a display without a screen: the
// options changed in one run hold and apply in the next, a game left by the
// in-game menu continues where it was left, the saved games rotate and fall
// back over a damaged file (and say so), a damaged player list gives its
// players back, and unreadable profiles, saves and high scores
// are set aside or replaced without a crash; two players keep their own
// progress; with the difficulty choice's content, a new game asks casual or
// expert, and the continued game keeps the mode, its inventory and the
// hint's charge. A home folder that takes no files and a full disk are told
// (the folder and the reason) before anything is lost, and the player
// chooses to go on, to leave or to quit.
//
// With ORVELLE_PLAY_FRAMES set to a folder, every kept frame is written
// there as a PPM picture and the home folder is left in /tmp for a look.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "framework/pak/PakArchive.h"
#include "game/engine/interface/HintGameObject.h"
#include "game/world/common/GameDifficultRules.h"
#include "platform/posix/file.h"
#include "support/game/product/play_fixture.h"
#include "talvo/Log.h"

namespace saves_play_test {

namespace {

using namespace product_play;
namespace fs = std::filesystem;

// How the picture lies in the window, on the 1024 x 768 display the
// program sees without a screen: the 4:3 play area fills it; the wide
// picture (1280 x 768) is shown at 0.8 of its size, at the top of a window
// or in the middle of the full screen. Points are given in the picture.
struct View {
    int width;     // of the picture
    int scale_x10; // window pixels per 10 picture pixels
    int top;       // where the picture starts in the window
    int x(int in_picture) const { return in_picture * scale_x10 / 10; }
    int y(int in_picture) const { return top + in_picture * scale_x10 / 10; }
    // The menu's buttons lie in the middle of the picture.
    int menu_x() const { return width / 2; }
    // A point of a popup of that size, centred in the picture.
    int popup_x(int popup_width, int x_in) const { return (width - popup_width) / 2 + x_in; }
};
constexpr View narrow{1024, 10, 0};
constexpr View wide_window{1280, 8, 0};
int popup_y(int popup_height, int y_in) { return (768 - popup_height) / 2 + y_in; }

auto ClickIn(const View& view, int x, int y) { return Click(view.x(x), view.y(y)); }

// The menu's buttons (middles of their rows).
constexpr int play_y = 330, options_y = 410, exit_y = 570;
// The options popup (400 x 300): check boxes of 32 at x 40, y 44 (full
// screen), 80 (wide screen), 116 (custom cursor); volume sliders 260 wide
// (thumb 16, 24 high) at y 156 and 188; ok and cancel window buttons
// (140 x 50) at x 40 and 220, y 220.
constexpr int options_w = 400, options_h = 300;
constexpr int box_x = 56, full_screen_y = 60, wide_screen_y = 96, custom_cursor_y = 132;
constexpr int slider_x = 40, slider_track = 260 - 16, sfx_y = 168, music_y = 200, options_ok_x = 110,
              options_buttons_y = 245;
constexpr std::uint32_t unchecked = 0x808080u, checked = 0x30C030u, thumb = 0xE0E0E0u, groove = 0x1C2414u;
// Each box's label beside it (from x 90, 200 wide), each slider's at its
// right end (from x 316, 72 wide); their colour.
constexpr int box_label_x = 90, box_label_w = 200, slider_label_x = 316, slider_label_w = 72;
constexpr std::uint32_t label_colour = 0xF0E0B0u;
// The in-game menu (400 x 360): save and exit (200 x 60) at (100, 250).
constexpr int game_menu_w = 400, game_menu_h = 360;
// New or continue (480 x 200): new at (10, 120), continue at (170, 120),
// cancel at (330, 120), each 140 x 50; the title's line at y 30, 40 high.
constexpr int choice_w = 480, choice_h = 200;
constexpr int choice_button_x[] = {10, 170, 330}, choice_button_y = 120, choice_button_w = 140, choice_button_h = 50;
// The captions' and titles' colours of the sample's popups.
constexpr std::uint32_t title_gold = 0xF0D060u;
// The player list (600 x 300): its title across the top (y 6, 30 high),
// name lines of 36 every 44 from y 40 (x 140, 320 wide), then the faces of
// ok, new and delete (96, 120 and 192 wide, 48 between them and the
// edges), their middles at y 260; the text buttons' faces (enabled and
// not).
constexpr int list_w = 600, list_h = 300;
constexpr int list_ok_x = 96, list_new_x = 252, list_delete_x = 456, list_buttons_y = 260;
constexpr std::uint32_t button_face = 0x405080u, button_face_disabled = 0x404858u, list_colour = 0x283850u;
Input ListButton(int x) { return Click(narrow.popup_x(list_w, x), popup_y(list_h, list_buttons_y)); }
Input ListSlot(int n) { return Click(narrow.popup_x(list_w, 300), popup_y(list_h, 40 + 44 * n + 18)); }

// Whether the frame shows a caption's white text in the rectangle.
::testing::AssertionResult Captioned(const PlayRun& run, const std::string& name, int x, int y, int width, int height)
{
    const int count = white_pixels(run, name, x, y, width, height);
    if (count >= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << count << " caption pixels in " << width << " x " << height
                                         << " at " << x << "," << y;
}

// The proposed name of a new player: longer than the 12 characters the
// name field takes, and not ASCII.
const char* const system_user = "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m-\xC5\x81ukasz";
const std::u16string proposed_player = u"Zo\u00EB \u00C5ngstr\u00F6m";

class SavesPlay : public SamplePlay {
protected:
    void SetUp() override
    {
        SamplePlay::SetUp();
        previous_user_ = platform::set_user_name_hook([] { return std::string(system_user); });
    }
    void TearDown() override
    {
        platform::set_user_name_hook(previous_user_);
        // The process log stays open across the runs of one process: a run
        // whose home took no log file left it open in another folder, where
        // the next test's runs would go on writing.
        talvo::log_file_stream()->buffer().close();
        SamplePlay::TearDown();
    }
    // One home folder for the whole process, emptied between tests.
    std::string MakeHome() override
    {
        const std::string home = "/tmp/orvelle_saves_" + std::to_string(::getpid());
        fs::remove_all(home);
        fs::create_directories(home);
        return home;
    }

    int Play(PlayRun& run, const Script& script, std::uint64_t give_up_ms)
    {
        run.script = &script;
        run.give_up_ms = give_up_ms;
        return SamplePlay::Play(run, "orvelle");
    }
    int Play(PlayRun& run, const WaitScript& steps, std::uint64_t give_up_ms)
    {
        run.steps = &steps;
        run.give_up_ms = give_up_ms;
        return SamplePlay::Play(run, "orvelle");
    }

    // The first file or folder of that name below the home folder.
    fs::path Find(const std::string& name) const
    {
        std::error_code error;
        for (fs::recursive_directory_iterator it(home_, error), end; it != end; it.increment(error)) {
            if (error)
                break;
            if (it->path().filename() == name)
                return it->path();
        }
        return {};
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // A new player finds the garden's apple and leaves by the in-game menu's
    // save and exit: the folder of the saves, empty when none was written.
    fs::path PlayAGameLeftWithTheAppleFound()
    {
        const int menu_x = narrow.menu_x();
        const WaitScript steps = {
            {"new_player", clickable_screen("NewPlayerScreen"), 600, ClickNewPlayerOk()},
            {"menu", top_screen_is("MainMenu"), 600, Click(menu_x, play_y)},
            {"garden", in_scene("garden"), 800, Click(232, 592)},
            {nullptr, nullptr, 500, Key(platform::VK_ESCAPE)},
            {"game_menu", top_screen_is("GameMenuScreen"), 600,
             Click(narrow.popup_x(game_menu_w, 200), popup_y(game_menu_h, 280))},
            {"menu_after", top_screen_is("MainMenu"), 1000, Click(menu_x, exit_y)},
        };
        PlayRun run;
        EXPECT_EQ(Play(run, steps, 60000), ov::exit_normal);
        EXPECT_FALSE(run.gave_up) << "stopped before step " << run.next_step;
        const fs::path game = Find("game.sav");
        return game.empty() ? fs::path() : game.parent_path();
    }
    // The files of a folder by name, with their bytes.
    static std::map<std::string, std::string> Saves(const fs::path& folder)
    {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] = Read(entry.path());
        return files;
    }
    static void Write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Listing() const
    {
        std::string text;
        std::error_code error;
        for (fs::recursive_directory_iterator it(home_, error), end; it != end; it.increment(error))
            text += it->path().string().substr(home_.size()) + "\n";
        return text;
    }

private:
    platform::user_name_hook previous_user_;
};

// The value of a key of the user configuration ("" when missing).
std::string ConfigValue(const std::string& config, const std::string& key)
{
    const std::string start = key + "=\"";
    const std::size_t at = config.find(start);
    if (at == std::string::npos)
        return "";
    const std::size_t end = config.find('"', at + start.size());
    return config.substr(at + start.size(), end - at - start.size());
}

// The options changed in one run are stored, apply at once, and hold in the
// next run: full screen off and on, the wide screen on and off (the picture
// changes its width at once), image cursors off, both volumes.
TEST_F(SavesPlay, OptionsHoldAcrossRunsAndApplyAtOnce)
{
    // Run 1, on the defaults: full screen, the 4:3 play area (the display
    // is 4:3), image cursors, effects at 100 and music at 50.
    const int x0 = narrow.popup_x(options_w, 0), y0 = popup_y(options_h, 0);
    const Script first = {
        {1500, "new_player", ClickNewPlayerOk(), "NewPlayerScreen"},
        {3000, "menu", ClickIn(narrow, narrow.menu_x(), options_y), "MainMenu"},
        {4500, "options", ClickIn(narrow, x0 + box_x, y0 + full_screen_y), "OptionsScreen"},
        {4700, nullptr, ClickIn(narrow, x0 + box_x, y0 + wide_screen_y), "OptionsScreen"},
        {4900, nullptr, ClickIn(narrow, x0 + box_x, y0 + custom_cursor_y), "OptionsScreen"},
        {5100, nullptr, ClickIn(narrow, x0 + slider_x + 8 + slider_track / 4, y0 + sfx_y), "OptionsScreen"},
        {5300, nullptr, ClickIn(narrow, x0 + slider_x + 8 + slider_track / 10, y0 + music_y), "OptionsScreen"},
        {6000, "options_changed", ClickIn(narrow, x0 + options_ok_x, y0 + options_buttons_y), "OptionsScreen"},
        {7000, "wide_menu", ClickIn(wide_window, wide_window.menu_x(), exit_y), "MainMenu"},
    };
    PlayRun run1;
    ASSERT_EQ(Play(run1, first, 15000), ov::exit_normal);
    EXPECT_FALSE(run1.gave_up) << "the exit button of the wide menu did not end the run";
    ASSERT_TRUE(On(run1, "options", "OptionsScreen"));
    EXPECT_EQ(run1.seen["options"].width, 1024u);
    EXPECT_TRUE(Shows(run1, "options", x0 + box_x, y0 + full_screen_y, checked)) << "the mode in use";
    EXPECT_TRUE(Shows(run1, "options", x0 + box_x, y0 + wide_screen_y, unchecked));
    EXPECT_TRUE(Shows(run1, "options", x0 + box_x, y0 + custom_cursor_y, checked));
    EXPECT_TRUE(Shows(run1, "options", x0 + slider_x + slider_track + 8, y0 + sfx_y, thumb)) << "effects at 100";
    EXPECT_TRUE(Shows(run1, "options", x0 + slider_x + slider_track / 2 + 8, y0 + music_y, thumb)) << "music at 50";
    // Each box and each slider has its label; the sliders run on a groove.
    for (int y : {full_screen_y, wide_screen_y, custom_cursor_y})
        EXPECT_GT(coloured_pixels(run1, "options", x0 + box_label_x, y0 + y - 16, box_label_w, 32, label_colour), 50)
            << "the label of the box at " << y;
    for (int y : {sfx_y, music_y})
        EXPECT_GT(coloured_pixels(run1, "options", x0 + slider_label_x, y0 + y - 12, slider_label_w, 24, label_colour), 50)
            << "the label of the slider at " << y;
    EXPECT_TRUE(Shows(run1, "options", x0 + slider_x + 20, y0 + music_y, groove)) << "the music slider's groove";
    EXPECT_TRUE(Shows(run1, "options", x0 + slider_x + slider_track - 20, y0 + music_y, groove)) << "its far end";
    EXPECT_TRUE(Shows(run1, "options_changed", x0 + box_x, y0 + full_screen_y, unchecked));
    EXPECT_TRUE(Shows(run1, "options_changed", x0 + box_x, y0 + wide_screen_y, checked));
    EXPECT_TRUE(Shows(run1, "options_changed", x0 + box_x, y0 + custom_cursor_y, unchecked));
    // Ok: the wide picture at once, in a window.
    EXPECT_TRUE(On(run1, "wide_menu", "MainMenu"));
    EXPECT_EQ(run1.seen["wide_menu"].width, 1280u) << "the wide screen did not apply at once";
    EXPECT_TRUE(run1.seen["options"].custom_cursors);
    EXPECT_FALSE(run1.seen["wide_menu"].custom_cursors) << "the image cursors are still on";
    const std::string config1 = Read(Find("config_user.cfg.xml"));
    EXPECT_EQ(ConfigValue(config1, "full_screen"), "false") << config1;
    EXPECT_EQ(ConfigValue(config1, "wide_screen"), "true");
    EXPECT_EQ(ConfigValue(config1, "custom_cursor"), "false");
    const int sfx = std::atoi(ConfigValue(config1, "sfx_volume").c_str());
    const int music = std::atoi(ConfigValue(config1, "music_volume").c_str());
    EXPECT_NEAR(sfx, 25, 3);
    EXPECT_NEAR(music, 10, 3);
    EXPECT_DOUBLE_EQ(run1.seen["wide_menu"].sfx, sfx / 100.0) << "the effects volume is not applied";
    EXPECT_DOUBLE_EQ(run1.seen["wide_menu"].music, music / 100.0) << "the music volume is not applied";

    // Run 2 starts as run 1 left it: wide, in a window. The popup shows the
    // stored options; wide screen off and full screen on apply at once.
    const int wx0 = wide_window.popup_x(options_w, 0);
    const Script second = {
        {1500, "menu", ClickIn(wide_window, wide_window.menu_x(), options_y), "MainMenu"},
        {3000, "options", ClickIn(wide_window, wx0 + box_x, y0 + wide_screen_y), "OptionsScreen"},
        {3200, nullptr, ClickIn(wide_window, wx0 + box_x, y0 + full_screen_y), "OptionsScreen"},
        {4000, nullptr, ClickIn(wide_window, wx0 + options_ok_x, y0 + options_buttons_y), "OptionsScreen"},
        {5000, "narrow_menu", ClickIn(narrow, narrow.menu_x(), exit_y), "MainMenu"},
    };
    PlayRun run2;
    ASSERT_EQ(Play(run2, second, 15000), ov::exit_normal);
    EXPECT_FALSE(run2.gave_up);
    EXPECT_EQ(run2.seen["menu"].width, 1280u) << "the wide screen did not hold";
    EXPECT_FALSE(run2.seen["menu"].custom_cursors) << "the image cursors came back";
    EXPECT_DOUBLE_EQ(run2.seen["menu"].sfx, sfx / 100.0) << "the effects volume did not hold";
    EXPECT_DOUBLE_EQ(run2.seen["menu"].music, music / 100.0) << "the music volume did not hold";
    ASSERT_TRUE(On(run2, "options", "OptionsScreen"));
    EXPECT_TRUE(Shows(run2, "options", wx0 + box_x, y0 + full_screen_y, unchecked));
    EXPECT_TRUE(Shows(run2, "options", wx0 + box_x, y0 + wide_screen_y, checked));
    EXPECT_TRUE(Shows(run2, "options", wx0 + box_x, y0 + custom_cursor_y, unchecked));
    const int sfx_thumb = wx0 + slider_x + slider_track * sfx / 100 + 8;
    const int music_thumb = wx0 + slider_x + slider_track * music / 100 + 8;
    EXPECT_TRUE(Shows(run2, "options", sfx_thumb, y0 + sfx_y, thumb)) << sfx;
    EXPECT_TRUE(Shows(run2, "options", music_thumb, y0 + music_y, thumb)) << music;
    EXPECT_TRUE(On(run2, "narrow_menu", "MainMenu"));
    EXPECT_EQ(run2.seen["narrow_menu"].width, 1024u) << "the 4:3 play area did not apply at once";
    const std::string config2 = Read(Find("config_user.cfg.xml"));
    EXPECT_EQ(ConfigValue(config2, "full_screen"), "true") << config2;
    EXPECT_EQ(ConfigValue(config2, "wide_screen"), "false");
    EXPECT_EQ(ConfigValue(config2, "custom_cursor"), "false");
    EXPECT_EQ(std::atoi(ConfigValue(config2, "sfx_volume").c_str()), sfx);
    EXPECT_EQ(std::atoi(ConfigValue(config2, "music_volume").c_str()), music);

    // Run 3: full screen, 4:3; Escape leaves the options as they are. In a
    // game the in-game menu's options show the same, and closing them
    // returns to the game.
    const Script third = {
        {1500, "menu", ClickIn(narrow, narrow.menu_x(), options_y), "MainMenu"},
        {3000, "options", Key(platform::VK_ESCAPE), "OptionsScreen"},
        {4000, "menu_again", ClickIn(narrow, narrow.menu_x(), play_y), "MainMenu"},
        {6000, "game", Key(platform::VK_ESCAPE), "OVGameScreen"},
        {7000, "game_menu", Click(narrow.popup_x(game_menu_w, 200), popup_y(game_menu_h, 200)), "GameMenuScreen"},
        {8000, "game_options", Key(platform::VK_ESCAPE), "OptionsScreen"},
        {9000, "game_again", Key(platform::VK_ESCAPE), "OVGameScreen"},
        {10000, nullptr, Click(narrow.popup_x(game_menu_w, 200), popup_y(game_menu_h, 280)), "GameMenuScreen"},
        {11500, "menu_last", ClickIn(narrow, narrow.menu_x(), exit_y), "MainMenu"},
    };
    PlayRun run3;
    ASSERT_EQ(Play(run3, third, 25000), ov::exit_normal);
    EXPECT_FALSE(run3.gave_up);
    EXPECT_EQ(run3.seen["menu"].width, 1024u);
    EXPECT_TRUE(Shows(run3, "options", x0 + box_x, y0 + full_screen_y, checked));
    EXPECT_TRUE(Shows(run3, "options", x0 + box_x, y0 + wide_screen_y, unchecked));
    EXPECT_TRUE(Shows(run3, "options", x0 + box_x, y0 + custom_cursor_y, unchecked));
    EXPECT_TRUE(On(run3, "menu_again", "MainMenu"));
    EXPECT_TRUE(Shows(run3, "game_options", x0 + box_x, y0 + full_screen_y, checked));
    EXPECT_TRUE(Shows(run3, "game_options", x0 + box_x, y0 + wide_screen_y, unchecked));
    EXPECT_TRUE(Shows(run3, "game_options", x0 + box_x, y0 + custom_cursor_y, unchecked));
    EXPECT_TRUE(On(run3, "game_again", "OVGameScreen")) << "closing the options did not return to the game";
    EXPECT_TRUE(On(run3, "menu_last", "MainMenu"));
    EXPECT_EQ(Read(Find("config_user.cfg.xml")), config2);
}

// The colours the sample paints.
constexpr std::uint32_t soil = 0x604020u, grass = 0x306030u, apple = 0xD03030u, box_face = 0x603080u,
                        blocks_background = 0x281838u;

// A game left by the in-game menu continues where it was left, run after
// run: the scene, its found items, the mini game half-way; the saves rotate
// into backups; a damaged newest save falls back to the one before it, and
// saves that none can read are reported, set aside, and a new game starts.
// Whether every file of the first set is still on disk in the second
// (under any name), as long as the rotation has room for them.
::testing::AssertionResult Kept(const std::map<int, std::string>& before, const std::map<int, std::string>& after)
{
    if (after.size() >= 11)
        return ::testing::AssertionSuccess();
    for (const auto& [n, bytes] : before) {
        bool found = false;
        for (const auto& [m, now] : after)
            found = found || now == bytes;
        if (!found)
            return ::testing::AssertionFailure() << "save " << n << " (" << bytes.size() << " bytes) is lost; "
                                                 << before.size() << " files before, " << after.size() << " after";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(SavesPlay, AGameLeftByTheMenuContinuesAsItWasLeft)
{
    const int menu_x = narrow.menu_x();
    const auto save_and_exit = Click(narrow.popup_x(game_menu_w, 200), popup_y(game_menu_h, 280));
    const auto choose_new = Click(narrow.popup_x(choice_w, 80), popup_y(choice_h, 144));
    const auto choose_continue = Click(narrow.popup_x(choice_w, 240), popup_y(choice_h, 144));
    const auto leave_by_the_menu = [&](std::uint64_t at) {
        return Script{{at, "before_leaving", Key(platform::VK_ESCAPE), "OVGameScreen"},
                      {at + 1000, "game_menu", save_and_exit, "GameMenuScreen"},
                      {at + 2500, "menu_after", Click(menu_x, exit_y), "MainMenu"}};
    };
    const auto with = [](Script script, const Script& more) {
        script.insert(script.end(), more.begin(), more.end());
        return script;
    };
    const auto saves = [&] {
        std::map<int, std::string> files;
        const fs::path folder = Find("game.sav").parent_path();
        for (int n = 0; n <= 10; ++n) {
            const fs::path file = folder / (n == 0 ? std::string("game.sav") : "game" + std::to_string(n) + ".sav");
            if (!folder.empty() && fs::exists(file))
                files[n] = Read(file);
        }
        return files;
    };

    // Run 1: a new game; the apple is found; the game is left by the menu.
    PlayRun run1;
    ASSERT_EQ(Play(run1,
                   with({{1500, "new_player", ClickNewPlayerOk(), "NewPlayerScreen"},
                         {3000, "menu", Click(menu_x, play_y), "MainMenu"},
                         {5000, "scene", Click(232, 592), "OVGameScreen"}},
                        leave_by_the_menu(6000)),
                   20000),
              ov::exit_normal);
    EXPECT_FALSE(run1.gave_up);
    EXPECT_TRUE(Shows(run1, "scene", 232, 592, apple));
    EXPECT_TRUE(Shows(run1, "before_leaving", 232, 592, soil)) << "the apple was not found";
    EXPECT_TRUE(On(run1, "game_menu", "GameMenuScreen"));
    EXPECT_TRUE(On(run1, "menu_after", "MainMenu"));
    const std::map<int, std::string> after1 = saves();
    ASSERT_EQ(after1.count(0), 1u) << Listing();

    // Run 2: the menu offers to continue; the scene comes back without the
    // apple; the box's mini game is started and left half-way.
    PlayRun run2;
    ASSERT_EQ(Play(run2,
                   with({{1500, "menu", Click(menu_x, play_y), "MainMenu"},
                         {3000, "choice", choose_continue, "NewOrContinueGameScreen"},
                         {5000, "continued", Click(502, 384), "OVGameScreen"},
                         {6500, "mini_game", nothing, "OVGameScreen"}},
                        leave_by_the_menu(7000)),
                   20000),
              ov::exit_normal);
    EXPECT_FALSE(run2.gave_up);
    EXPECT_TRUE(On(run2, "choice", "NewOrContinueGameScreen"));
    // The choice's title and its three buttons' captions.
    for (int x : choice_button_x)
        EXPECT_TRUE(Captioned(run2, "choice", narrow.popup_x(choice_w, x), popup_y(choice_h, choice_button_y),
                              choice_button_w, choice_button_h));
    EXPECT_GT(coloured_pixels(run2, "choice", narrow.popup_x(choice_w, 0), popup_y(choice_h, 30), choice_w, 40, title_gold),
              100)
        << "the choice's title";
    EXPECT_TRUE(On(run2, "continued", "OVGameScreen"));
    EXPECT_TRUE(Shows(run2, "continued", 100, 100, grass));
    EXPECT_TRUE(Shows(run2, "continued", 232, 592, soil)) << "the found apple came back";
    EXPECT_TRUE(Shows(run2, "continued", 512, 392, box_face));
    EXPECT_TRUE(Shows(run2, "continued", 652, 652, 0xE0C040u)) << "the key";
    EXPECT_TRUE(Shows(run2, "mini_game", 100, 100, blocks_background));
    EXPECT_TRUE(Shows(run2, "mini_game", 450, 384, 0x0080E0u));
    const std::map<int, std::string> after2 = saves();
    ASSERT_EQ(after2.count(0), 1u);
    EXPECT_TRUE(Kept(after1, after2));

    // Run 3: the mini game comes back as it was left; one swap solves it
    // and removes the box.
    PlayRun run3;
    ASSERT_EQ(Play(run3,
                   with({{1500, "menu", Click(menu_x, play_y), "MainMenu"},
                         {3000, "choice", choose_continue, "NewOrContinueGameScreen"},
                         {5000, "continued", Click(502, 384), "OVGameScreen"},
                         {7500, "solved", nothing, "OVGameScreen"}},
                        leave_by_the_menu(8000)),
                   20000),
              ov::exit_normal);
    EXPECT_FALSE(run3.gave_up);
    EXPECT_TRUE(Shows(run3, "continued", 100, 100, blocks_background)) << "the mini game did not come back";
    EXPECT_TRUE(Shows(run3, "continued", 450, 384, 0x0080E0u)) << "the blocks moved";
    EXPECT_TRUE(Shows(run3, "continued", 560, 384, 0xC0A000u));
    EXPECT_TRUE(Shows(run3, "solved", 512, 392, grass)) << "the box is still there";
    EXPECT_TRUE(Shows(run3, "solved", 232, 592, soil));
    const std::map<int, std::string> after3 = saves();
    EXPECT_TRUE(Kept(after2, after3));

    const auto all_boxes = [](const PlayRun& run) {
        std::string text;
        for (const std::string& box : run.boxes)
            text += "[" + box + "] ";
        return text;
    };

    // Run 4: the newest save is cut short: the one before it, the mini game
    // half-way, is continued, and the player is told; the damaged file is
    // kept as a backup.
    const fs::path newest = Find("game.sav");
    const std::string damaged = after3.at(0).substr(0, after3.at(0).size() / 2);
    Write(newest, damaged);
    PlayRun run4;
    ASSERT_EQ(Play(run4,
                   with({{1500, "menu", Click(menu_x, play_y), "MainMenu"},
                         {3000, "choice", choose_continue, "NewOrContinueGameScreen"},
                         {5000, "continued", nothing, "OVGameScreen"}},
                        leave_by_the_menu(5500)),
                   20000),
              ov::exit_normal);
    EXPECT_FALSE(run4.gave_up);
    EXPECT_TRUE(Shows(run4, "continued", 100, 100, blocks_background)) << "the backup was not continued";
    EXPECT_TRUE(Shows(run4, "continued", 450, 384, 0x0080E0u));
    ASSERT_EQ(run4.boxes.size(), 1u) << all_boxes(run4);
    EXPECT_NE(run4.boxes[0].find("The newest saved game could not be read, so an older one was loaded."), std::string::npos)
        << run4.boxes[0];
    std::map<int, std::string> damaged_set = after3;
    damaged_set[0] = damaged;
    const std::map<int, std::string> after4 = saves();
    EXPECT_TRUE(Kept(damaged_set, after4)) << "the damaged save is kept too";

    // Run 5: no save can be read: the player is told, the newest is set
    // aside, and a new game starts; its apple is found before leaving.
    for (const auto& [n, bytes] : after4)
        Write(newest.parent_path() / (n == 0 ? std::string("game.sav") : "game" + std::to_string(n) + ".sav"),
              "not a saved game " + std::to_string(n));
    PlayRun run5;
    ASSERT_EQ(Play(run5,
                   with({{1500, "menu", Click(menu_x, play_y), "MainMenu"},
                         {3000, "choice", choose_continue, "NewOrContinueGameScreen"},
                         {6000, "new_game", Click(232, 592), "OVGameScreen"}},
                        leave_by_the_menu(7000)),
                   20000),
              ov::exit_normal);
    EXPECT_FALSE(run5.gave_up);
    ASSERT_EQ(run5.boxes.size(), 1u) << all_boxes(run5);
    EXPECT_NE(run5.boxes[0].find("The saved game cannot be read, so a new game starts."), std::string::npos)
        << run5.boxes[0];
    EXPECT_EQ(Read(newest.parent_path() / "game.sav.bad"), "not a saved game 0");
    EXPECT_TRUE(On(run5, "new_game", "OVGameScreen"));
    EXPECT_TRUE(Shows(run5, "new_game", 232, 592, apple)) << "not a new game";
    EXPECT_TRUE(Shows(run5, "new_game", 512, 392, box_face));
    EXPECT_TRUE(Shows(run5, "before_leaving", 232, 592, soil));

    // Run 6: "new game" on the choice starts afresh although a save holds
    // the found apple.
    PlayRun run6;
    ASSERT_EQ(Play(run6,
                   with({{1500, "menu", Click(menu_x, play_y), "MainMenu"},
                         {3000, "choice", choose_new, "NewOrContinueGameScreen"},
                         {6000, "new_game", nothing, "OVGameScreen"}},
                        leave_by_the_menu(6500)),
                   20000),
              ov::exit_normal);
    EXPECT_FALSE(run6.gave_up);
    EXPECT_TRUE(run6.boxes.empty()) << all_boxes(run6);
    EXPECT_TRUE(Shows(run6, "new_game", 232, 592, apple)) << "the saved game was continued";
}

// A logout or a shutdown (SIGTERM) in the middle of play closes the program
// as its window's close does: the game is saved as it is and the program
// ends normally; the next run continues it with the apple found.
TEST_F(SavesPlay, ASignalInPlayClosesTheProgramWithTheGameSaved)
{
    const int menu_x = narrow.menu_x();
    const Input terminate = [](Display&, platform::hwnd) { ::raise(SIGTERM); };
    PlayRun run1;
    ASSERT_EQ(Play(run1,
                   {{1500, "new_player", ClickNewPlayerOk(), "NewPlayerScreen"},
                    {3000, "menu", Click(menu_x, play_y), "MainMenu"},
                    {5000, "scene", Click(232, 592), "OVGameScreen"},
                    {6000, "signalled", terminate, "OVGameScreen"}},
                   20000),
              ov::exit_normal);
    EXPECT_FALSE(run1.gave_up) << "the signal did not close the program";
    EXPECT_TRUE(Shows(run1, "signalled", 232, 592, soil)) << "the apple was not found";
    ASSERT_FALSE(Find("game.sav").empty()) << Listing();
    EXPECT_TRUE(Find("game.sav.tmp").empty()) << Listing();

    const auto choose_continue = Click(narrow.popup_x(choice_w, 240), popup_y(choice_h, 144));
    PlayRun run2;
    ASSERT_EQ(
        Play(run2,
             {{1500, "menu", Click(menu_x, play_y), "MainMenu"},
              {3000, "choice", choose_continue, "NewOrContinueGameScreen"},
              {5000, "continued", Key(platform::VK_ESCAPE), "OVGameScreen"},
              {6000, "game_menu", Click(narrow.popup_x(game_menu_w, 200), popup_y(game_menu_h, 280)), "GameMenuScreen"},
              {7500, "menu_after", Click(menu_x, exit_y), "MainMenu"}},
             20000),
        ov::exit_normal);
    EXPECT_FALSE(run2.gave_up);
    EXPECT_TRUE(Shows(run2, "continued", 100, 100, grass));
    EXPECT_TRUE(Shows(run2, "continued", 232, 592, soil)) << "the apple found before the signal came back";
}

// The game in play and what of it a checkpoint reads beyond the fixture's.
struct GameState {
    std::string scene;
    std::string mode = "none";
    float hint_charge = -1, hint_time = -1;
    std::size_t carried = 0;
};

GameState ReadGame()
{
    GameState state;
    kv::KelvaneGame* game = running_game();
    if (!game)
        return state;
    state.scene = current_scene_name();
    if (game->difficulty_rules())
        state.mode = game->difficulty_rules()->mode_name();
    if (const kv::HintGameObject* hint = kv::find_hint_object(game)) {
        state.hint_charge = hint->charge();
        state.hint_time = hint->effective_charge_time();
    }
    if (auto inventory = std::dynamic_pointer_cast<kv::InventoryGameObject>(kv::find_inventory_game_object(*game)))
        state.carried = inventory->slots_count();
    return state;
}

// The step's input, after the game's state is read into `state`.
Input Reading(GameState& state, Input input)
{
    return [&state, input](Display& d, platform::hwnd w) {
        state = ReadGame();
        input(d, w);
    };
}

// The difficulty choice's popup (480 x 300, centred): casual and expert
// buttons (180 x 60) at (40, 200) and (260, 200), each mode's words above
// its button from y 110, the title in the stripe across the top (40 high).
constexpr int difficulty_w = 480, difficulty_h = 300;
constexpr int difficulty_button_x[] = {40, 260}, difficulty_button_y = 200, difficulty_button_w = 180,
              difficulty_button_h = 60, difficulty_info_y = 110;
constexpr std::uint32_t difficulty_words = 0xF0E0B0u;
constexpr std::uint32_t difficulty_panel = 0x30283Cu, casual_face = 0x40A060u, expert_face = 0xC04040u;
// The hint button's faces, the library's wall, the torch.
constexpr std::uint32_t hint_charged = 0x3070C0u, hint_charging = 0x606060u, library_wall = 0x304060u, torch = 0xFF4010u;

// With content that has the difficulty choice's picture, "new game" goes
// through the choice; the mode chosen is the game's and is saved with it:
// the next run's "continue" plays in that mode, in the scene left, with the
// torch taken in the inventory and the hint's charge as it was left. A new
// game over the saved one asks again and starts afresh in the new mode.
TEST_F(SavesPlay, ANewGameAsksTheDifficultyAndAContinuedGameKeepsItsPlay)
{
    const OwnArchives own_archives;
    ASSERT_TRUE(UseDifficultyVariant()) << "the sample has no difficulty variant";

    const int menu_x = narrow.menu_x();
    const Input save_and_exit = Click(narrow.popup_x(game_menu_w, 200), popup_y(game_menu_h, 280));
    const Input choose_new = Click(narrow.popup_x(choice_w, 80), popup_y(choice_h, 144));
    const Input choose_continue = Click(narrow.popup_x(choice_w, 240), popup_y(choice_h, 144));
    const Input casual = Click(narrow.popup_x(difficulty_w, 130), popup_y(difficulty_h, 230));
    const Input expert = Click(narrow.popup_x(difficulty_w, 350), popup_y(difficulty_h, 230));
    const Input point_at_the_inventory = [](Display& d, platform::hwnd w) { move(d, w, 512, 758); };
    const WaitScript leave_by_the_menu = {
        {nullptr, top_screen_is("OVGameScreen"), 500, Key(platform::VK_ESCAPE)},
        {"game_menu", top_screen_is("GameMenuScreen"), 600, save_and_exit},
        {"menu_after", top_screen_is("MainMenu"), 1000, Click(menu_x, exit_y)},
    };
    const auto with = [&](WaitScript steps) {
        steps.insert(steps.end(), leave_by_the_menu.begin(), leave_by_the_menu.end());
        return steps;
    };
    const auto play = [&](PlayRun& run, const WaitScript& steps) {
        run.steps = &steps;
        run.give_up_ms = 60000;
        return SamplePlay::Play(run, "orvelle");
    };

    // Run 1: a new player's PLAY asks the difficulty; expert starts the
    // garden. The hint is spent; the gate, the lever and the right door
    // lead to the library, whose torch goes into the inventory.
    GameState garden1, hint_spent1, library1, leaving1;
    const WaitScript first = with({
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(menu_x, play_y)},
        {"difficulty", top_screen_is("KVSelectDifficultScreen"), 600, expert},
        {"garden", in_scene("garden"), 800, Reading(garden1, Click(72, 32))},
        {"hint_used", nullptr, 1000, Reading(hint_spent1, Click(60, 300))},
        {"hall", in_scene("hall"), 800, Click(512, 630)},
        {nullptr, nullptr, 1000, Click(954, 320)},
        {"library", in_scene("library"), 800, Reading(library1, Click(720, 500))},
        {"torch_taken", nullptr, 1500, Reading(leaving1, nothing)},
    });
    PlayRun run1;
    ASSERT_EQ(play(run1, first), ov::exit_normal);
    EXPECT_FALSE(run1.gave_up) << "stopped before step " << run1.next_step;
    ASSERT_TRUE(On(run1, "difficulty", "KVSelectDifficultScreen")) << run1.seen["difficulty"].top_screen;
    EXPECT_TRUE(Shows(run1, "difficulty", narrow.popup_x(difficulty_w, 10), popup_y(difficulty_h, 100), difficulty_panel));
    EXPECT_TRUE(Shows(run1, "difficulty", narrow.popup_x(difficulty_w, 60), popup_y(difficulty_h, 210), casual_face));
    EXPECT_TRUE(Shows(run1, "difficulty", narrow.popup_x(difficulty_w, 280), popup_y(difficulty_h, 210), expert_face));
    // Its title, each button's caption and the words above each button.
    EXPECT_GT(coloured_pixels(run1, "difficulty", narrow.popup_x(difficulty_w, 0), popup_y(difficulty_h, 0), difficulty_w,
                              40, title_gold),
              100)
        << "the choice's title";
    for (int x : difficulty_button_x) {
        EXPECT_TRUE(Captioned(run1, "difficulty", narrow.popup_x(difficulty_w, x),
                              popup_y(difficulty_h, difficulty_button_y), difficulty_button_w, difficulty_button_h));
        EXPECT_GT(coloured_pixels(run1, "difficulty", narrow.popup_x(difficulty_w, x),
                                  popup_y(difficulty_h, difficulty_info_y), difficulty_button_w, 40, difficulty_words),
                  100)
            << "the words of the mode at " << x;
    }
    EXPECT_EQ(garden1.scene, "garden");
    EXPECT_EQ(garden1.mode, "expert");
    EXPECT_FLOAT_EQ(garden1.hint_time, 60.0f) << "expert recharges the hint at half the speed";
    EXPECT_FLOAT_EQ(garden1.hint_charge, 1.0f);
    EXPECT_TRUE(Shows(run1, "garden", 20, 12, hint_charged));
    EXPECT_TRUE(Shows(run1, "hint_used", 20, 12, hint_charging));
    EXPECT_LT(hint_spent1.hint_charge, 0.1f);
    EXPECT_EQ(library1.scene, "library");
    EXPECT_EQ(library1.carried, 0u);
    EXPECT_TRUE(Shows(run1, "library", 720, 500, 0x805020u)) << "the torch";
    EXPECT_EQ(leaving1.carried, 1u) << "the torch was not taken";
    EXPECT_TRUE(Shows(run1, "torch_taken", 720, 500, library_wall)) << "the torch is still on its shelf";
    EXPECT_GT(leaving1.hint_charge, 0.05f) << "the hint does not recharge";
    EXPECT_LT(leaving1.hint_charge, 0.5f);
    ASSERT_FALSE(Find("game.sav").empty()) << Listing();

    // Run 2: "continue" gives back the library in expert mode, the torch in
    // the inventory and not on its shelf, and the hint charging from where
    // it was.
    GameState continued2;
    const WaitScript second = with({
        {"menu", top_screen_is("MainMenu"), 500, Click(menu_x, play_y)},
        {"choice", top_screen_is("NewOrContinueGameScreen"), 600, choose_continue},
        {"continued", in_scene("library"), 800, Reading(continued2, point_at_the_inventory)},
        {"inventory_open", nullptr, 1000, nothing},
    });
    PlayRun run2;
    ASSERT_EQ(play(run2, second), ov::exit_normal);
    EXPECT_FALSE(run2.gave_up) << "stopped before step " << run2.next_step;
    EXPECT_TRUE(run2.boxes.empty());
    EXPECT_EQ(continued2.scene, "library");
    EXPECT_EQ(continued2.mode, "expert") << "the difficulty was not saved with the game";
    EXPECT_FLOAT_EQ(continued2.hint_time, 60.0f);
    EXPECT_EQ(continued2.carried, 1u) << "the inventory was not restored";
    EXPECT_TRUE(Shows(run2, "continued", 300, 100, library_wall));
    EXPECT_TRUE(Shows(run2, "continued", 720, 500, library_wall)) << "the torch is back on its shelf";
    EXPECT_TRUE(Shows(run2, "inventory_open", 152, 692, torch)) << "the torch is not in the inventory";
    EXPECT_TRUE(Shows(run2, "continued", 20, 12, hint_charging)) << "the hint came back charged";
    // Between the checkpoint before leaving and the one after continuing,
    // the game runs about two seconds: 1/30 of the charge in expert mode.
    EXPECT_GE(continued2.hint_charge, leaving1.hint_charge - 0.001f) << "the hint lost its charge";
    EXPECT_NEAR(continued2.hint_charge, leaving1.hint_charge, 0.05f) << "the hint's charge was not kept";

    // Run 3: "new game" over the save asks the difficulty again; Escape
    // and Enter leave the choice open; casual starts the garden afresh, the
    // hint charged and the inventory empty.
    GameState garden3;
    const WaitScript third = with({
        {"menu", top_screen_is("MainMenu"), 500, Click(menu_x, play_y)},
        {"choice", top_screen_is("NewOrContinueGameScreen"), 600, choose_new},
        {"difficulty", top_screen_is("KVSelectDifficultScreen"), 600, Key(platform::VK_ESCAPE)},
        {nullptr, nullptr, 200, Key(platform::VK_RETURN)},
        {"still_asking", nullptr, 800, casual},
        {"garden", in_scene("garden"), 800, Reading(garden3, nothing)},
    });
    PlayRun run3;
    ASSERT_EQ(play(run3, third), ov::exit_normal);
    EXPECT_FALSE(run3.gave_up) << "stopped before step " << run3.next_step;
    EXPECT_TRUE(On(run3, "difficulty", "KVSelectDifficultScreen")) << "a new game over a save did not ask";
    EXPECT_TRUE(On(run3, "still_asking", "KVSelectDifficultScreen")) << "Escape or Enter closed the choice";
    EXPECT_TRUE(Shows(run3, "still_asking", narrow.popup_x(difficulty_w, 60), popup_y(difficulty_h, 210), casual_face));
    EXPECT_EQ(garden3.scene, "garden");
    EXPECT_EQ(garden3.mode, "casual");
    EXPECT_FLOAT_EQ(garden3.hint_time, 30.0f);
    EXPECT_FLOAT_EQ(garden3.hint_charge, 1.0f);
    EXPECT_EQ(garden3.carried, 0u);
    EXPECT_TRUE(Shows(run3, "garden", 20, 12, hint_charged));
    EXPECT_TRUE(Shows(run3, "garden", 232, 592, apple));

    // Run 4: the game continued is the casual one.
    GameState continued4;
    const WaitScript fourth = with({
        {"menu", top_screen_is("MainMenu"), 500, Click(menu_x, play_y)},
        {"choice", top_screen_is("NewOrContinueGameScreen"), 600, choose_continue},
        {"continued", in_scene("garden"), 800, Reading(continued4, nothing)},
    });
    PlayRun run4;
    ASSERT_EQ(play(run4, fourth), ov::exit_normal);
    EXPECT_FALSE(run4.gave_up) << "stopped before step " << run4.next_step;
    EXPECT_EQ(continued4.scene, "garden");
    EXPECT_EQ(continued4.mode, "casual");
    EXPECT_EQ(continued4.carried, 0u);
}

// The UTF-16LE bytes of a text.
std::string Utf16Bytes(const std::u16string& text)
{
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// The high-score table's file: names and times, in order; empty with
// `valid` false when it is not such a file.
struct ScoreTable {
    bool valid = false;
    std::vector<std::pair<std::u16string, float>> entries;
};
ScoreTable ReadScores(const std::string& bytes)
{
    ScoreTable table;
    std::size_t at = 0;
    const auto u32 = [&](std::uint32_t& v) {
        if (at + 4 > bytes.size())
            return false;
        std::memcpy(&v, bytes.data() + at, 4);
        at += 4;
        return true;
    };
    std::uint32_t flags = 0, count = 0;
    if (bytes.compare(0, 17, "talvo::io::Stream") != 0)
        return table;
    at = 17;
    if (!u32(flags) || !u32(count))
        return table;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t word = 0, length = 0;
        if (!u32(word) || !u32(length) || at + 2 * length + 4 > bytes.size())
            return table;
        std::u16string name;
        for (std::uint32_t k = 0; k < length; ++k)
            name += static_cast<char16_t>(static_cast<unsigned char>(bytes[at + 2 * k]) |
                                          static_cast<unsigned char>(bytes[at + 2 * k + 1]) << 8);
        at += 2 * length;
        float time = 0;
        std::memcpy(&time, bytes.data() + at, 4);
        at += 4;
        table.entries.emplace_back(name, time);
    }
    table.valid = at == bytes.size();
    return table;
}

// The player's name as the Parts take it (cut to the field's 12
// characters, not ASCII), a profile that cannot be read set aside while
// the player's saved game stays, and a high-score table that cannot be
// read replaced by the default scores, which then hold from run to run.
TEST_F(SavesPlay, ProfilesAndHighScoresSurviveDamage)
{
    const int menu_x = narrow.menu_x();
    const auto save_and_exit = Click(narrow.popup_x(game_menu_w, 200), popup_y(game_menu_h, 280));
    // Run 1: the proposed name is taken; a game is saved by the menu.
    const Script first = {
        {1500, "new_player", ClickNewPlayerOk(), "NewPlayerScreen"},
        {3000, "menu", Click(menu_x, play_y), "MainMenu"},
        // The game is left by the in-game menu.
        {5000, "scene", Key(platform::VK_ESCAPE), "OVGameScreen"},
        {6000, "game_menu", save_and_exit, "GameMenuScreen"},
        {7500, "menu_after", Click(menu_x, exit_y), "MainMenu"},
    };
    PlayRun run1;
    ASSERT_EQ(Play(run1, first, 20000), ov::exit_normal);
    EXPECT_FALSE(run1.gave_up);
    const fs::path profiles = Find("profiles");
    ASSERT_FALSE(profiles.empty()) << Listing();
    const std::string names = Read(profiles / "user_names.dat");
    EXPECT_NE(names.find(Utf16Bytes(proposed_player)), std::string::npos) << "the name is not the first 12 characters";
    EXPECT_EQ(names.find(Utf16Bytes(u"\u0141ukasz")), std::string::npos) << "the name was not cut";
    EXPECT_NE(Read(profiles / "last_logged_user.dat").find(Utf16Bytes(proposed_player)), std::string::npos);
    const fs::path folder = profiles / "0";
    ASSERT_TRUE(fs::exists(folder / "user.dat"));
    ASSERT_TRUE(fs::exists(folder / "game.sav"));
    const ScoreTable empty = ReadScores(Read(profiles / "kv_engine.hs"));
    EXPECT_TRUE(empty.valid);
    EXPECT_TRUE(empty.entries.empty()) << "no file gives an empty table";

    // Run 2, over a damaged profile and a damaged high-score table.
    Write(folder / "user.dat", "not a profile");
    Write(profiles / "kv_engine.hs", "not a table");
    const auto cancel_choice = Click(narrow.popup_x(choice_w, 400), popup_y(choice_h, 144));
    const Script second = {
        {1500, "menu", Click(menu_x, play_y), "MainMenu"},
        {3000, "choice", cancel_choice, "NewOrContinueGameScreen"},
        {4500, "menu_again", Click(menu_x, exit_y), "MainMenu"},
    };
    PlayRun run2;
    ASSERT_EQ(Play(run2, second, 20000), ov::exit_normal);
    EXPECT_FALSE(run2.gave_up);
    EXPECT_TRUE(On(run2, "menu", "MainMenu")) << "the player was not taken again";
    EXPECT_TRUE(On(run2, "choice", "NewOrContinueGameScreen")) << "the player's saved game went";
    EXPECT_EQ(Read(folder / "user.dat.bad"), "not a profile");
    const std::string fresh = Read(folder / "user.dat");
    EXPECT_FALSE(fresh.empty());
    EXPECT_NE(fresh, "not a profile");
    EXPECT_TRUE(fs::exists(folder / "game.sav"));
    const ScoreTable defaults = ReadScores(Read(profiles / "kv_engine.hs"));
    EXPECT_TRUE(defaults.valid);
    ASSERT_EQ(defaults.entries.size(), 2u);
    EXPECT_EQ(defaults.entries[0].first, u"ANNA");
    EXPECT_FLOAT_EQ(defaults.entries[0].second, 125.5f);
    EXPECT_EQ(defaults.entries[1].first, u"BORIS");

    // Run 3: the table and the profile read back as they were left.
    const std::string table = Read(profiles / "kv_engine.hs");
    const Script third = {
        {1500, "menu", Click(menu_x, exit_y), "MainMenu"},
    };
    PlayRun run3;
    ASSERT_EQ(Play(run3, third, 20000), ov::exit_normal);
    EXPECT_FALSE(run3.gave_up);
    EXPECT_TRUE(Read(profiles / "kv_engine.hs") == table) << "the table changed";
    EXPECT_FALSE(fs::exists(folder / "user.dat.bad2"));
    EXPECT_EQ(Read(folder / "user.dat.bad"), "not a profile");
}

// A player list that cannot be read loses no player: the damaged list is
// kept beside the new one, the player comes back from their folder (under
// a name of the list's making, as the name lived only in the list) and
// continues the saved game.
TEST_F(SavesPlay, PlayersComeBackAfterTheListIsDamaged)
{
    const int menu_x = narrow.menu_x();
    const auto save_and_exit = Click(narrow.popup_x(game_menu_w, 200), popup_y(game_menu_h, 280));
    const auto choose_continue = Click(narrow.popup_x(choice_w, 240), popup_y(choice_h, 144));
    // Run 1: a player finds the apple and leaves by the menu.
    const Script first = {
        {1500, "new_player", ClickNewPlayerOk(), "NewPlayerScreen"},
        {3000, "menu", Click(menu_x, play_y), "MainMenu"},
        {5000, "scene", Click(232, 592), "OVGameScreen"},
        {6000, nullptr, Key(platform::VK_ESCAPE), "OVGameScreen"},
        {7000, nullptr, save_and_exit, "GameMenuScreen"},
        {8500, "menu_after", Click(menu_x, exit_y), "MainMenu"},
    };
    PlayRun run1;
    ASSERT_EQ(Play(run1, first, 20000), ov::exit_normal);
    EXPECT_FALSE(run1.gave_up);
    const fs::path profiles = Find("profiles");
    ASSERT_FALSE(profiles.empty()) << Listing();
    ASSERT_TRUE(fs::exists(profiles / "0" / "game.sav"));

    // Cut inside the only entry, as a write cut short would leave it.
    const std::string list = Read(profiles / "user_names.dat");
    const std::string damaged = list.substr(0, list.size() - 4);
    Write(profiles / "user_names.dat", damaged);

    // Run 2: the list offers the player, whose game continues without the
    // apple.
    const Script second = {
        {1500, "list", ListSlot(0), "SelectPlayerScreen"},
        {2000, "selected", ListButton(list_ok_x), "SelectPlayerScreen"},
        {3500, "menu", Click(menu_x, play_y), "MainMenu"},
        {5000, "choice", choose_continue, "NewOrContinueGameScreen"},
        {7000, "continued", Key(platform::VK_ESCAPE), "OVGameScreen"},
        {8000, nullptr, save_and_exit, "GameMenuScreen"},
        {9500, "menu_after", Click(menu_x, exit_y), "MainMenu"},
    };
    PlayRun run2;
    ASSERT_EQ(Play(run2, second, 25000), ov::exit_normal);
    EXPECT_FALSE(run2.gave_up) << "stopped before step " << run2.next_step;
    EXPECT_TRUE(On(run2, "list", "SelectPlayerScreen")) << "the player did not come back";
    EXPECT_TRUE(On(run2, "choice", "NewOrContinueGameScreen")) << "the player's saved game was not found";
    EXPECT_TRUE(Shows(run2, "continued", 232, 592, soil)) << "the saved progress did not come back";
    EXPECT_TRUE(run2.boxes.empty());
    EXPECT_EQ(Read(profiles / "user_names.dat.bad"), damaged) << "the damaged list was not kept";
    EXPECT_NE(Read(profiles / "user_names.dat").find(Utf16Bytes(u"Player 1")), std::string::npos);
    EXPECT_FALSE(fs::exists(profiles / "1")) << "the player came back as a new one";
    EXPECT_TRUE(fs::exists(profiles / "0" / "game.sav"));
}

void Type(platform::headless_window_backend& display, platform::hwnd w, const std::u16string& text)
{
    for (int i = 0; i < 16; ++i)
        key(display, w, platform::VK_BACK);
    display.post(display_event::typed(w, text));
}

// Two players, each with their own progress: a second player is made from
// the player list, the list switches between them, and deleting one takes
// only its folder.
TEST_F(SavesPlay, EachPlayerKeepsTheirOwnProgress)
{
    const int menu_x = narrow.menu_x();
    const auto save_and_exit = Click(narrow.popup_x(game_menu_w, 200), popup_y(game_menu_h, 280));
    const auto choose_continue = Click(narrow.popup_x(choice_w, 240), popup_y(choice_h, 144));
    const auto logoff = Click(menu_x, 640);
    const Script script = {
        // The first player finds the apple and leaves by the menu.
        {1500, "new_player", ClickNewPlayerOk(), "NewPlayerScreen"},
        {3000, "menu", Click(menu_x, play_y), "MainMenu"},
        {5000, "first_scene", Click(232, 592), "OVGameScreen"},
        {6000, nullptr, Key(platform::VK_ESCAPE), "OVGameScreen"},
        {7000, nullptr, save_and_exit, "GameMenuScreen"},
        // Logged off, the list makes a second player.
        {8500, "first_menu", logoff, "MainMenu"},
        {10000, "list", ListButton(list_new_x), "SelectPlayerScreen"},
        {11500, "new_player_2", [](auto& d, auto w) { Type(d, w, u"BORIS"); }, "NewPlayerScreen"},
        {12000, nullptr, ClickNewPlayerOk(), "NewPlayerScreen"},
        // The second player's game starts afresh.
        {13500, "second_menu", Click(menu_x, play_y), "MainMenu"},
        {15500, "second_scene", Key(platform::VK_ESCAPE), "OVGameScreen"},
        {16500, nullptr, save_and_exit, "GameMenuScreen"},
        // Back to the first player (the second line: names in code-unit
        // order), who continues without the apple.
        {18000, nullptr, logoff, "MainMenu"},
        {19500, "list_2", ListSlot(1), "SelectPlayerScreen"},
        {20000, "first_selected", ListButton(list_ok_x), "SelectPlayerScreen"},
        {21500, nullptr, Click(menu_x, play_y), "MainMenu"},
        {23000, nullptr, choose_continue, "NewOrContinueGameScreen"},
        {25000, "first_continued", Key(platform::VK_ESCAPE), "OVGameScreen"},
        {26000, nullptr, save_and_exit, "GameMenuScreen"},
        // The second player is deleted from the list.
        {27500, nullptr, logoff, "MainMenu"},
        {29000, nullptr, ListSlot(0), "SelectPlayerScreen"},
        {29500, "second_selected", ListButton(list_delete_x), "SelectPlayerScreen"},
        {30000, "deleted", ListButton(list_ok_x), "SelectPlayerScreen"},
        {31500, "last_menu", Click(menu_x, exit_y), "MainMenu"},
    };
    PlayRun run;
    ASSERT_EQ(Play(run, script, 45000), ov::exit_normal);
    EXPECT_FALSE(run.gave_up) << "stopped before step " << run.next_step;
    EXPECT_TRUE(Shows(run, "first_scene", 232, 592, apple));
    EXPECT_TRUE(On(run, "list", "SelectPlayerScreen"));
    EXPECT_TRUE(On(run, "new_player_2", "NewPlayerScreen"));
    EXPECT_TRUE(On(run, "second_menu", "MainMenu")) << "the second player was not made";
    EXPECT_TRUE(Shows(run, "second_scene", 232, 592, apple)) << "the second player has the first one's progress";
    EXPECT_TRUE(Shows(run, "first_continued", 232, 592, soil)) << "the first player's progress is lost";
    EXPECT_TRUE(On(run, "last_menu", "MainMenu"));
    const fs::path profiles = Find("profiles");
    ASSERT_FALSE(profiles.empty());
    EXPECT_TRUE(fs::exists(profiles / "0" / "user.dat"));
    EXPECT_TRUE(fs::exists(profiles / "0" / "game.sav"));
    EXPECT_FALSE(fs::exists(profiles / "1")) << "the deleted player's folder stays";
    const std::string names = Read(profiles / "user_names.dat");
    EXPECT_NE(names.find(Utf16Bytes(proposed_player)), std::string::npos);
    EXPECT_EQ(names.find(Utf16Bytes(u"BORIS")), std::string::npos);
}

// A damaged profile, then a damaged list: the profile put in the damaged
// one's place is written at once, so when the list goes too the player
// comes back from their folder (under a name of the list's making) with
// their saved game, although another player was playing when the program
// ended. The list shows its title and its
// buttons' faces.
TEST_F(SavesPlay, APlayerWhoseProfileWasReplacedComesBackAfterTheListIsDamaged)
{
    const int menu_x = narrow.menu_x();
    const Input save_and_exit = Click(narrow.popup_x(game_menu_w, 200), popup_y(game_menu_h, 280));
    const Input choose_continue = Click(narrow.popup_x(choice_w, 240), popup_y(choice_h, 144));
    const Input logoff = Click(menu_x, 640);
    // Run 1: the first player finds the apple and leaves by the menu.
    const WaitScript first = {
        {"new_player", clickable_screen("NewPlayerScreen"), 600, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 600, Click(menu_x, play_y)},
        {"garden", in_scene("garden"), 800, Click(232, 592)},
        {nullptr, nullptr, 500, Key(platform::VK_ESCAPE)},
        {"game_menu", top_screen_is("GameMenuScreen"), 600, save_and_exit},
        {"menu_after", top_screen_is("MainMenu"), 1000, Click(menu_x, exit_y)},
    };
    PlayRun run1;
    ASSERT_EQ(Play(run1, first, 60000), ov::exit_normal);
    EXPECT_FALSE(run1.gave_up) << "stopped before step " << run1.next_step;
    const fs::path profiles = Find("profiles");
    ASSERT_FALSE(profiles.empty()) << Listing();
    ASSERT_TRUE(fs::exists(profiles / "0" / "game.sav"));

    // Run 2: the first player's profile is damaged and replaced at the
    // start; a second player is made and is the one playing at the end.
    Write(profiles / "0" / "user.dat", "not a profile");
    const WaitScript second = {
        {"menu", clickable_screen("MainMenu"), 600, logoff},
        {"list", clickable_screen("SelectPlayerScreen"), 600, ListButton(list_new_x)},
        {"new_player", clickable_screen("NewPlayerScreen"), 600, [](auto& d, auto w) { Type(d, w, u"BORIS"); }},
        {nullptr, nullptr, 300, ClickNewPlayerOk()},
        {"second_menu", top_screen_is("MainMenu"), 1000, Click(menu_x, exit_y)},
    };
    PlayRun run2;
    ASSERT_EQ(Play(run2, second, 60000), ov::exit_normal);
    EXPECT_FALSE(run2.gave_up) << "stopped before step " << run2.next_step;
    EXPECT_EQ(Read(profiles / "0" / "user.dat.bad"), "not a profile");
    EXPECT_TRUE(fs::exists(profiles / "0" / "user.dat")) << "the fresh profile waited for an exit as the player";
    EXPECT_TRUE(fs::exists(profiles / "1" / "user.dat"));
    // The list's title, gold across its top, and its three buttons' faces.
    const int list_x = narrow.popup_x(list_w, 0), list_y = popup_y(list_h, 0);
    EXPECT_GE(coloured_pixels(run2, "list", list_x, list_y + 6, list_w, 30, title_gold), 100) << "no title";
    for (const int x : {list_ok_x, list_new_x, list_delete_x})
        EXPECT_GE(coloured_pixels(run2, "list", list_x + x - 40, list_y + list_buttons_y - 20, 80, 40, button_face), 1200)
            << "no button face at " << x;
    // Each face stands where its layout puts it, clear of the popup's edge,
    // and its caption keeps a space's cell of face at each end (the
    // letters are lighter than every face).
    const auto ink = [](std::uint32_t c) { return channel(c, 16) + channel(c, 8) + channel(c, 0) > 420; };
    for (const auto& [x, width] : {std::pair{list_ok_x, 96}, {list_new_x, 120}, {list_delete_x, 192}}) {
        const int left = list_x + x - width / 2, top = list_y + list_buttons_y - 24;
        EXPECT_TRUE(Shows(run2, "list", left - 1, top + 2, list_colour)) << "the face before " << x;
        EXPECT_TRUE(Shows(run2, "list", left + width, top + 2, list_colour)) << "the face past " << x;
        EXPECT_FALSE(Shows(run2, "list", left, top + 2, list_colour)) << "no face at the left of " << x;
        EXPECT_FALSE(Shows(run2, "list", left + width - 1, top + 2, list_colour)) << "no face at the right of " << x;
        int first = width, last = -1;
        for (int dx = 0; dx < width; ++dx)
            for (int dy = 0; dy < 48; ++dy)
                if (ink(pixel(run2, "list", left + dx, top + dy))) {
                    first = std::min(first, dx);
                    last = dx;
                }
        EXPECT_GE(first, 24) << "the caption's left margin at " << x;
        EXPECT_GE(width - 1 - last, 24) << "the caption's right margin at " << x;
    }

    // Run 3, over a damaged list: both players come back; the first one
    // continues without the apple.
    Write(profiles / "user_names.dat", "damaged");
    const WaitScript third = {
        {"list", clickable_screen("SelectPlayerScreen"), 600, ListSlot(0)},
        {nullptr, nullptr, 300, ListButton(list_ok_x)},
        {"menu", top_screen_is("MainMenu"), 600, Click(menu_x, play_y)},
        {"choice", top_screen_is("NewOrContinueGameScreen"), 600, choose_continue},
        {"continued", in_scene("garden"), 800, Key(platform::VK_ESCAPE)},
        {"game_menu", top_screen_is("GameMenuScreen"), 600, save_and_exit},
        {"menu_after", top_screen_is("MainMenu"), 1000, Click(menu_x, exit_y)},
    };
    PlayRun run3;
    ASSERT_EQ(Play(run3, third, 60000), ov::exit_normal);
    EXPECT_FALSE(run3.gave_up) << "stopped before step " << run3.next_step;
    EXPECT_TRUE(On(run3, "choice", "NewOrContinueGameScreen")) << "the first player's saved game was not found";
    EXPECT_TRUE(Shows(run3, "continued", 232, 592, soil)) << "the saved progress did not come back";
    const std::string names = Read(profiles / "user_names.dat");
    EXPECT_NE(names.find(Utf16Bytes(u"Player 1")), std::string::npos);
    EXPECT_NE(names.find(Utf16Bytes(u"Player 2")), std::string::npos);
}

// A home folder that takes no files (here a file stands where the
// user-data folder should be, which stops even a user whom permissions do
// not): the new player cannot be saved, and the box says in which folder
// and why. Retry tries again; Cancel ends the program cleanly.
TEST_F(SavesPlay, AnUnwritableHomeIsToldAndThePlayerMayQuit)
{
    Write(fs::path(home_) / "data", "not a folder");
    const Script script = {
        {1500, "new_player", ClickNewPlayerOk(), "NewPlayerScreen"},
    };
    PlayRun run;
    int asked = 0;
    run.answer = [&](const platform::message_box_request& r) {
        if (r.text.find(u"The new player could not be saved") == std::u16string::npos)
            return platform::message_box_default_answer(r.flags);
        return ++asked == 1 ? platform::IDRETRY : platform::IDCANCEL;
    };
    ASSERT_EQ(Play(run, script, 20000), ov::exit_normal);
    EXPECT_FALSE(run.gave_up) << "the program did not end";
    EXPECT_TRUE(On(run, "new_player", "NewPlayerScreen"));
    EXPECT_EQ(asked, 2) << "Retry asks again";
    std::vector<std::string> told;
    for (const std::string& box : run.boxes)
        if (box.find("The new player could not be saved") != std::string::npos)
            told.push_back(box);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find(" in the folder\n" + home_ + "/data/"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("/profiles/0\nNot a directory."), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("Cancel to quit the game."), std::string::npos) << told[0];
    EXPECT_EQ(Read(fs::path(home_) / "data"), "not a folder");
}

// A home whose data folder cannot be made: the box gives the reason of the
// call that failed, not that of a later look at the folders that are not
// there ("No such file or directory"); one Enter in the name field asks
// once, and its Cancel ends the program. The data folder is a link to a
// drive that is not there, and, for a user whom permissions stop, the home
// takes no files.
TEST_F(SavesPlay, AHomeThatTakesNoFilesGivesTheRealReasonOnceForOneEnter)
{
    const struct {
        const char* what;
        bool needs_permissions;
        const char* reason;
    } cases[] = {
        {"a link to nowhere", false, "File exists"},
        {"a read-only home", true, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_permissions && ::geteuid() == 0)
            continue; // permissions do not stop this user
        fs::remove_all(fs::path(home_) / "data");
        if (c.needs_permissions)
            fs::permissions(home_, fs::perms::owner_read | fs::perms::owner_exec);
        else
            fs::create_symlink(fs::path(home_) / "not_mounted", fs::path(home_) / "data");
        const WaitScript steps = {
            {"new_player", clickable_screen("NewPlayerScreen"), 600, Key(platform::VK_RETURN)},
        };
        PlayRun run;
        run.answer = [](const platform::message_box_request& r) {
            if (r.text.find(u"The new player could not be saved") == std::u16string::npos)
                return platform::message_box_default_answer(r.flags);
            return platform::IDCANCEL;
        };
        const int status = Play(run, steps, 20000);
        fs::permissions(home_, fs::perms::owner_all);
        fs::remove(fs::path(home_) / "data");
        EXPECT_EQ(status, ov::exit_normal);
        EXPECT_FALSE(run.gave_up) << "the program did not end";
        std::vector<std::string> told;
        for (const std::string& box : run.boxes)
            if (box.find("The new player could not be saved") != std::string::npos)
                told.push_back(box);
        ASSERT_EQ(told.size(), 1u) << "one Enter, one box";
        EXPECT_NE(told[0].find(" in the folder\n" + home_ + "/data/"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(std::string("/profiles/0\n") + c.reason + "."), std::string::npos) << told[0];
    }
}

// A game whose save cannot be written (the disk is full) tells the player
// before leaving the scene, at save and exit and at a change of scene; the
// player goes on playing or returns to the menu; the saves on disk stay as
// they were.
TEST_F(SavesPlay, ASaveThatCannotBeWrittenIsToldBeforeTheGameGoes)
{
    const int menu_x = narrow.menu_x();
    const Input save_and_exit = Click(narrow.popup_x(game_menu_w, 200), popup_y(game_menu_h, 280));
    const Input choose_continue = Click(narrow.popup_x(choice_w, 240), popup_y(choice_h, 144));
    const auto play = [&](PlayRun& run, const WaitScript& steps) {
        run.steps = &steps;
        run.give_up_ms = 60000;
        return SamplePlay::Play(run, "orvelle");
    };
    struct DiskFull {
        ~DiskFull() { platform::set_write_failure_for_tests(0); }
    } disk_full_ends;

    // Run 1: a game with the apple found, left by the menu.
    const fs::path folder = PlayAGameLeftWithTheAppleFound();
    ASSERT_FALSE(folder.empty()) << Listing();
    const auto saves = [&] { return Saves(folder); };

    // Run 2: the game is continued and the disk fills. Save and exit tells
    // and the player goes on; the gate to the hall tells and the player goes
    // on; save and exit tells again and the player returns to the menu.
    std::map<std::string, std::string> before;
    const Input fill_the_disk = [&](Display& d, platform::hwnd w) {
        before = saves();
        platform::set_write_failure_for_tests(ENOSPC);
        key(d, w, platform::VK_ESCAPE);
    };
    const WaitScript second = {
        {"menu", top_screen_is("MainMenu"), 600, Click(menu_x, play_y)},
        {"choice", top_screen_is("NewOrContinueGameScreen"), 600, choose_continue},
        {"continued", in_scene("garden"), 800, fill_the_disk},
        {"game_menu", top_screen_is("GameMenuScreen"), 600, save_and_exit},
        {"still_playing", top_screen_is("OVGameScreen"), 800, Click(60, 300)},
        {"hall", in_scene("hall"), 1500, Key(platform::VK_ESCAPE)},
        {"game_menu_again", top_screen_is("GameMenuScreen"), 600, save_and_exit},
        {"menu_after", top_screen_is("MainMenu"), 1000, Click(menu_x, exit_y)},
    };
    PlayRun run2;
    std::vector<int> answers = {platform::IDYES, platform::IDYES, platform::IDNO};
    std::size_t asked = 0;
    run2.answer = [&](const platform::message_box_request& r) {
        return asked < answers.size() ? answers[asked++] : platform::message_box_default_answer(r.flags);
    };
    ASSERT_EQ(play(run2, second), ov::exit_normal);
    platform::set_write_failure_for_tests(0);
    EXPECT_FALSE(run2.gave_up) << "stopped before step " << run2.next_step;
    EXPECT_TRUE(Shows(run2, "continued", 232, 592, soil)) << "the continued game";
    EXPECT_TRUE(On(run2, "still_playing", "OVGameScreen")) << "the game left although the player went on";
    EXPECT_TRUE(Shows(run2, "still_playing", 232, 592, soil)) << "still the garden";
    EXPECT_TRUE(On(run2, "hall", "OVGameScreen"));
    EXPECT_TRUE(On(run2, "menu_after", "MainMenu"));
    ASSERT_EQ(run2.boxes.size(), 3u);
    for (const std::string& box : run2.boxes) {
        EXPECT_NE(box.find("The game could not be saved in the folder\n" + folder.string() + "\nNo space left on device."),
                  std::string::npos)
            << box;
        EXPECT_NE(box.find("With No the game returns to the menu"), std::string::npos) << box;
    }
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(saves(), before) << "a save on disk changed";
}

// A logout (SIGTERM) while "Game not saved" is up does not wait for the
// player: the box closes with its default answer (go on, which keeps the
// game), the program closes as on its window's close, and the box of that
// close's failed save is not shown but answered at once: the program ends
// normally, with the saves on disk as they were.
TEST_F(SavesPlay, ASignalWhileGameNotSavedIsUpEndsTheProgramAsAClose)
{
    const int menu_x = narrow.menu_x();
    const Input save_and_exit = Click(narrow.popup_x(game_menu_w, 200), popup_y(game_menu_h, 280));
    const Input choose_continue = Click(narrow.popup_x(choice_w, 240), popup_y(choice_h, 144));
    const fs::path folder = PlayAGameLeftWithTheAppleFound();
    ASSERT_FALSE(folder.empty()) << Listing();
    const auto saves = [&] { return Saves(folder); };

    // A folder where the save is written aside: saves fail, the log does not.
    std::map<std::string, std::string> before;
    const Input block_the_save = [&](Display& d, platform::hwnd w) {
        before = saves();
        fs::create_directory(folder / "game.sav.tmp");
        key(d, w, platform::VK_ESCAPE);
    };
    const WaitScript second = {
        {"menu", top_screen_is("MainMenu"), 600, Click(menu_x, play_y)},
        {"choice", top_screen_is("NewOrContinueGameScreen"), 600, choose_continue},
        {"continued", in_scene("garden"), 800, block_the_save},
        {"game_menu", top_screen_is("GameMenuScreen"), 600, save_and_exit},
    };
    PlayRun run2;
    int asked = 0;
    run2.answer = [&](const platform::message_box_request&) {
        ++asked;
        // The logout comes while the box is up; the player would leave
        // without the game.
        ::raise(SIGTERM);
        return platform::IDNO;
    };
    EXPECT_EQ(Play(run2, second, 60000), ov::exit_normal);
    fs::remove(folder / "game.sav.tmp");
    EXPECT_FALSE(run2.gave_up) << "the program did not end";
    EXPECT_EQ(asked, 1) << "the close's own box is answered without the player";
    ASSERT_EQ(run2.boxes.size(), 1u);
    EXPECT_NE(run2.boxes[0].find("With No the game returns to the menu"), std::string::npos) << run2.boxes[0];
    // The signal is told as it closes the box, the box kept the game, and
    // the close tried the save once more before the game went.
    const std::string log = Read(Find("orvelle.log"));
    const std::size_t went_on = log.find("The player goes on playing without a save");
    const std::size_t signalled = log.find("SIGTERM received: the program closes");
    const std::size_t left = log.find("The player leaves the game without a save");
    ASSERT_NE(went_on, std::string::npos) << log;
    ASSERT_NE(signalled, std::string::npos) << log;
    ASSERT_NE(left, std::string::npos) << log;
    EXPECT_LT(signalled, went_on) << log;
    EXPECT_LT(went_on, left) << log;
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(saves(), before) << "a save on disk changed";
}

} // namespace

} // namespace saves_play_test
