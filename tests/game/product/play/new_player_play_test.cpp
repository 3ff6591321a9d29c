// The new-player panel's OK taken by the mouse, through the window layer,
// on desktops of three sizes, in full screen and in a window. Where the
// button lies on the window follows from the window's client area and the
// way the picture fills it, worked out apart from the program (the
// fixture's on_window): the play area (1024 x 768) is the middle of a 1280
// wide picture on a wide desktop; a window shows the picture scaled to its
// client area; full screen shows it stretched over the desktop when the
// shapes differ by less than 0.2, else kept in shape with bars. A click just beside the
// button's face leaves the panel; a click near a corner of the face, with
// or without a motion before it, makes the player. CANCEL goes back to the
// player list when the panel was opened over it, and is greyed out at the
// first start, when there is nothing to go back to.

#include <cmath>
#include <fstream>
#include <iterator>

#include "support/game/product/play_fixture.h"

namespace new_player_play_test {

namespace {

using namespace product_play;
namespace fs = std::filesystem;

constexpr int area_w = 1024, area_h = 768;
// The OK's face in the play area: the 480 x 240 panel in the middle, its
// button at (64, 171); the label " OK " is four 24 x 48 cells of the button
// font (sample/make_sample.py). CANCEL's " CANCEL " stands at (224, 171).
constexpr int panel_x = (area_w - 480) / 2, panel_y = (area_h - 240) / 2;
constexpr int face_x = panel_x + 64;
constexpr int face_y = panel_y + 171;
constexpr int face_w = 96, face_h = 48;
constexpr int cancel_x = panel_x + 224, cancel_w = 192;
// The button font's faces: enabled, greyed out; the panel's colour.
constexpr std::uint32_t button_face = 0x405080u, button_face_disabled = 0x404858u, panel_colour = 0x304060u;
// The menu's exit and log-off buttons.
constexpr int exit_x = 512, exit_y = 570, logoff_x = 512, logoff_y = 640;
// The player list (600 x 300, centred): its ok and new buttons' middles.
constexpr int list_x = (area_w - 600) / 2, list_y = (area_h - 300) / 2;
constexpr int list_ok_x = list_x + 96, list_new_x = list_x + 252, list_buttons_y = list_y + 260;

struct Desktop {
    int width, height;
    bool full_screen;
    // The point of the face clicked: a corner (0 left/top, 1 right/bottom)
    // or its middle (-1), and whether the pointer moves there first.
    int corner_x, corner_y;
    bool move_first;
};

std::string Describe(const Desktop& d)
{
    return std::to_string(d.width) + "x" + std::to_string(d.height) + (d.full_screen ? " full screen" : " window") +
           (d.move_first ? "" : ", no motion");
}

Input ClickAt(bool full_screen, int x, int y, bool move_first)
{
    return [=](Display& d, platform::hwnd w) {
        const platform::point p = on_window(w, full_screen, x, y);
        if (move_first)
            d.post(display_event::mouse_move(w, p.x, p.y));
        d.post(display_event::mouse_button(w, 1, true, p.x, p.y));
        d.post(display_event::mouse_button(w, 1, false, p.x, p.y));
    };
}

class NewPlayerPlay : public SamplePlay {
protected:
    void TearDown() override
    {
        platform::set_display_override(0, 0, {});
        SamplePlay::TearDown();
    }
    // The user settings the program would have stored: full screen or not.
    void Settle(bool full_screen)
    {
        const fs::path folder = fs::path(home_) / "data/Talvorin/Orvelle/talvorin/config";
        fs::create_directories(folder);
        std::ofstream(folder / "config_user.cfg.xml")
            << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root><options full_screen=\""
            << (full_screen ? "true" : "false") << "\"/></root>\n";
    }
    bool PlayerMade() const
    {
        std::error_code error;
        for (fs::recursive_directory_iterator it(home_, error), end; it != end; it.increment(error))
            if (it->path().filename() == "user.dat")
                return true;
        return false;
    }
};

TEST_F(NewPlayerPlay, OkTakesAClickOnItsFaceOnEveryDesktop)
{
    const Desktop desktops[] = {
        {1366, 768, true, 0, 0, false},   {1366, 768, false, 1, 1, true},   {1920, 1080, true, 1, 0, true},
        {1920, 1080, false, 0, 1, false}, {2560, 1440, true, -1, -1, true}, {2560, 1440, false, 1, 1, false},
    };
    for (const Desktop& desktop : desktops) {
        SCOPED_TRACE(Describe(desktop));
        fs::remove_all(home_);
        fs::create_directories(home_ + "/run");
        Settle(desktop.full_screen);
        // The desktop and its work area, less a panel along the bottom.
        platform::set_display_override(desktop.width, desktop.height, {0, 0, desktop.width, desktop.height - 40});
        // Two game pixels inside the face's corner, or its middle.
        const auto at = [](int corner, int start, int size) {
            return corner < 0 ? start + size / 2 : corner == 0 ? start + 2 : start + size - 3;
        };
        const int x = at(desktop.corner_x, face_x, face_w), y = at(desktop.corner_y, face_y, face_h);
        const WaitScript steps = {
            {"new_player", clickable_screen("NewPlayerScreen"), 600,
             ClickAt(desktop.full_screen, face_x - 3, face_y + face_h / 2, desktop.move_first)},
            {"beside", nullptr, 400, ClickAt(desktop.full_screen, x, y, desktop.move_first)},
            {"menu", top_screen_is("MainMenu"), 400, ClickAt(desktop.full_screen, exit_x, exit_y, true)},
        };
        PlayRun run;
        run.steps = &steps;
        run.give_up_ms = 30000;
        run.read_state = [](std::map<std::string, std::string>& state) {
            platform::rect client{};
            if (const App* app = Kiln::GetKilnApp())
                platform::get_client_rect(app->mMainWindow.load(), client);
            state["client"] = std::to_string(client.right - client.left) + "x" + std::to_string(client.bottom - client.top);
        };
        ASSERT_EQ(Play(run, "orvelle"), ov::exit_normal);
        EXPECT_FALSE(run.gave_up) << "the OK or the exit button took no click";
        EXPECT_TRUE(On(run, "beside", "NewPlayerScreen")) << "a click beside the face is not the OK's";
        EXPECT_TRUE(On(run, "menu", "MainMenu"));
        EXPECT_TRUE(PlayerMade());
        // Full screen covers the desktop; a window fits its work area.
        const std::string& client = run.seen["new_player"].state["client"];
        if (desktop.full_screen) {
            EXPECT_EQ(client, std::to_string(desktop.width) + "x" + std::to_string(desktop.height));
        } else {
            const int w = std::stoi(client), h = std::stoi(client.substr(client.find('x') + 1));
            EXPECT_TRUE(w < desktop.width && h < desktop.height - 40) << client;
        }
    }
}

// The faces of the panel's buttons, each where its layout puts it: the
// colours of its corners inside, and the panel's just outside.
::testing::AssertionResult Face(const PlayRun& run, const std::string& name, int x, int width, std::uint32_t face)
{
    for (const int at : {x + 1, x + width - 2})
        for (const int y : {face_y + 1, face_y + face_h - 2})
            if (!Shows(run, name, at, y, face))
                return Shows(run, name, at, y, face);
    for (const int at : {x - 1, x + width})
        if (!Shows(run, name, at, face_y + face_h / 2, panel_colour))
            return Shows(run, name, at, face_y + face_h / 2, panel_colour);
    return ::testing::AssertionSuccess();
}

// At the first start CANCEL shows greyed out and takes no click; OK makes
// the player. Opened by NEW over the player list, the panel proposes that
// player's name again, so OK is greyed out and a click on it does nothing;
// CANCEL is not, and its click leads back to the list as it was, with no
// player made.
TEST_F(NewPlayerPlay, CancelLeadsBackToThePlayerListAndIsGreyedOutAtTheFirstStart)
{
    const platform::user_name_hook previous = platform::set_user_name_hook([] { return std::string("ANNA"); });
    const WaitScript steps = {
        {"first", clickable_screen("NewPlayerScreen"), 600, ClickNewPlayerCancel()},
        {"first_cancelled", nullptr, 600, ClickNewPlayerOk()},
        {"menu", clickable_screen("MainMenu"), 600, Click(logoff_x, logoff_y)},
        {"list", clickable_screen("SelectPlayerScreen"), 600, Click(list_new_x, list_buttons_y)},
        {"over_list", clickable_screen("NewPlayerScreen"), 600, ClickNewPlayerOk()},
        {"taken", nullptr, 600, ClickNewPlayerCancel()},
        {"back", clickable_screen("SelectPlayerScreen"), 600, Click(list_ok_x, list_buttons_y)},
        {"menu_after", clickable_screen("MainMenu"), 600, Click(exit_x, exit_y)},
    };
    PlayRun run;
    run.steps = &steps;
    run.give_up_ms = 40000;
    std::string list_file;
    run.read_state = [&](std::map<std::string, std::string>& state) {
        std::error_code error;
        int profiles = 0;
        for (fs::recursive_directory_iterator it(home_, error), end; it != end; it.increment(error)) {
            if (it->path().filename() == "user.dat")
                ++profiles;
            if (it->path().filename() == "user_names.dat") {
                std::ifstream in(it->path(), std::ios::binary);
                state["list"] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        state["profiles"] = std::to_string(profiles);
    };
    const int code = Play(run, "orvelle");
    platform::set_user_name_hook(previous);
    ASSERT_EQ(code, ov::exit_normal);
    ASSERT_FALSE(run.gave_up) << "stopped before step " << run.next_step;
    EXPECT_TRUE(Face(run, "first", face_x, face_w, button_face)) << "OK at the first start";
    EXPECT_TRUE(Face(run, "first", cancel_x, cancel_w, button_face_disabled)) << "CANCEL at the first start";
    EXPECT_TRUE(On(run, "first_cancelled", "NewPlayerScreen")) << "CANCEL left the first start's panel";
    EXPECT_EQ(run.seen["first_cancelled"].state["profiles"], "0");
    EXPECT_EQ(run.seen["menu"].state["profiles"], "1");
    EXPECT_TRUE(Face(run, "over_list", face_x, face_w, button_face_disabled)) << "OK over a taken name";
    EXPECT_TRUE(Face(run, "over_list", cancel_x, cancel_w, button_face)) << "CANCEL over the list";
    EXPECT_TRUE(On(run, "taken", "NewPlayerScreen")) << "the grey OK closed the panel";
    EXPECT_TRUE(On(run, "back", "SelectPlayerScreen")) << "CANCEL did not lead back to the list";
    EXPECT_TRUE(On(run, "menu_after", "MainMenu"));
    for (const char* name : {"taken", "back", "menu_after"}) {
        EXPECT_EQ(run.seen[name].state["profiles"], "1") << name;
        EXPECT_EQ(run.seen[name].state["list"], run.seen["list"].state["list"]) << name;
    }
    // The list shows as it did before NEW: its names, its selection and its
    // buttons.
    const Checkpoint& before = run.seen["list"];
    const Checkpoint& after = run.seen["back"];
    ASSERT_EQ(before.width, after.width);
    int differing = 0;
    for (int y = list_y; y < list_y + 300; ++y)
        for (int x = list_x; x < list_x + 600; ++x)
            differing += pixel(run, "list", x, y) != pixel(run, "back", x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "pixels of the list changed";
}

} // namespace

} // namespace new_player_play_test
