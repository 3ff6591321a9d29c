// The new-player panel's OK taken by the mouse, through the window layer,
// on desktops of three sizes, in full screen and in a window. Where the
// button lies on the window follows from the window's client area and the
// way the picture fills it, worked out apart from the program (the
// fixture's on_window): the play area (1024 x 768) is the middle of a 1280
// wide picture on a wide desktop; a window shows the picture scaled to its
// client area; full screen shows it stretched over the desktop when the
// shapes differ by less than 0.2, else kept in shape with bars. A click just beside the
// button's face leaves the panel; a click near a corner of the face, with
// or without a motion before it, makes the player.

#include <cmath>

#include "support/game/product/play_fixture.h"

namespace new_player_play_test {

namespace {

using namespace product_play;
namespace fs = std::filesystem;

constexpr int area_w = 1024, area_h = 768;
// The OK's face in the play area: the 480 x 240 panel in the middle, its
// button centred in (160, 170, 160, 50); the label " OK " is four 24 x 48
// cells of the button font (sample/make_sample.py).
constexpr int face_x = (area_w - 480) / 2 + 160 + (160 - 96) / 2;
constexpr int face_y = (area_h - 240) / 2 + 170 + (50 - 48) / 2;
constexpr int face_w = 96, face_h = 48;
// The menu's exit button.
constexpr int exit_x = 512, exit_y = 570;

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

} // namespace

} // namespace new_player_play_test
