// The sample game played by the program itself on a display without a
// screen: run 1 follows an input script posted through the window layer's
// headless display and records a demo file; run 2 replays that file. Both
// end with the normal exit code, and the frames presented at the script's
// checkpoints match bit for bit and show what the sample drew there.

#include "support/game/product/play_fixture.h"

namespace sample_play_test {

namespace {

using namespace product_play;

// The sample's play: the new player is made with the name proposed (a
// click on OK), the
// credits are opened from the menu and closed by their back button, the
// menu's play button opens the garden scene. A click on its box starts the
// blocks mini game, solved by one swap at the edge between its two blocks,
// which removes the box. The three items are found by clicking them, which
// completes the scene and so the scenario: the credits open under the fading
// picture of the scene's last frame. Their back button leads to the menu,
// whose exit button ends the program.
const Script& script()
{
    static const Script steps = {
        {1500, "new_player", ClickNewPlayerOk(), "NewPlayerScreen"},
        {3000, "menu", [](auto& d, auto w) { click(d, w, 512, 490); }, "MainMenu"},
        {4500, "credits", [](auto& d, auto w) { click(d, w, 902, 698); }},
        {5200, nullptr, [](auto& d, auto w) { move(d, w, 512, 410); }},
        {6000, "menu_again", [](auto& d, auto w) { click(d, w, 512, 330); }},
        {8000, "scene", [](auto& d, auto w) { click(d, w, 512, 392); }},
        {9500, "mini_game", [](auto& d, auto w) { click(d, w, 502, 384); }},
        {9900, "mini_game_swapped", [](auto&, auto) {}},
        {11500, "mini_game_solved", [](auto& d, auto w) { click(d, w, 232, 592); }},
        {13000, "apple_found", [](auto& d, auto w) { click(d, w, 652, 652); }},
        {14000, nullptr, [](auto& d, auto w) { click(d, w, 892, 332); }},
        {15500, "fader", [](auto&, auto) {}},
        {18500, "credits_end", [](auto& d, auto w) { click(d, w, 902, 698); }},
        {20000, "menu_end", [](auto& d, auto w) { click(d, w, 512, 570); }},
    };
    return steps;
}
// Past this the run has not ended by the menu's exit button.
constexpr std::uint64_t give_up_ms = 26000;

TEST_F(SamplePlay, RecordedFromTheStartToTheExitAndReplayedExactly)
{
    PlayRun recorded;
    recorded.script = &script();
    recorded.give_up_ms = give_up_ms;
    ASSERT_EQ(Play(recorded, "orvelle -record -demofile=" + DemoPath()), ov::exit_normal);
    EXPECT_FALSE(recorded.gave_up) << "the exit button did not end the run";
    ASSERT_EQ(recorded.seen.size(), 12u);
    ASSERT_TRUE(std::filesystem::exists(DemoPath()));

    EXPECT_EQ(recorded.icon_width, 64) << "the sample's icon is on the window";
    // What the script saw: the new-player panel over the menu, then the menu.
    EXPECT_NE(recorded.seen["new_player"].top_screen.find("NewPlayerScreen"), std::string::npos);
    EXPECT_NE(recorded.seen["menu"].top_screen.find("MainMenu"), std::string::npos);
    EXPECT_NE(recorded.seen["credits"].top_screen.find("CreditsScreen"), std::string::npos);
    EXPECT_NE(recorded.seen["menu_again"].top_screen.find("MainMenu"), std::string::npos);
    // Pixel probes: the panel's name field and OK button; the menu's
    // background beside the buttons and the first and last buttons' faces,
    // one to one: the window shows the middle of the wider screen.
    EXPECT_TRUE(Shows(recorded, "new_player", 500, 385, 0xE0E0E0u));
    EXPECT_TRUE(Shows(recorded, "new_player", 342, 440, 0x405080u));
    EXPECT_TRUE(Shows(recorded, "new_player", 330, 440, 0x304060u)) << "the OK's face is as large as its label";
    EXPECT_GT(white_pixels(recorded, "new_player", 336, 435, 96, 48), 40) << "the OK shows no caption";
    EXPECT_TRUE(Shows(recorded, "menu", 100, 600, 0x203050u));
    EXPECT_TRUE(Shows(recorded, "menu", 420, 305, 0x405080u));
    EXPECT_TRUE(Shows(recorded, "menu", 605, 595, 0x405080u));
    EXPECT_TRUE(Shows(recorded, "menu", 620, 595, 0x203050u));
    // The credits' picture and their back button's own picture, then the
    // menu again.
    EXPECT_TRUE(Shows(recorded, "credits", 100, 100, 0x101010u));
    EXPECT_TRUE(Shows(recorded, "credits", 820, 672, 0x405080u));
    EXPECT_TRUE(Shows(recorded, "menu_again", 420, 545, 0x405080u));
    // The button under the cursor (options) shows its lighter face; the
    // log-off line names the player, so it is wider than "LOG OFF" alone
    // (84 pixels about the middle).
    EXPECT_TRUE(Shows(recorded, "menu_again", 420, 385, 0x5068A0u)) << "the pointed button";
    EXPECT_TRUE(Shows(recorded, "menu_again", 420, 305, 0x405080u)) << "a button not pointed at";
    EXPECT_TRUE(Shows(recorded, "menu", 420, 385, 0x405080u));
    EXPECT_GT(white_pixels(recorded, "menu", 412, 620, 50, 40), 10) << "the log-off line names no player";
    // The garden scene: its background's grass and soil, and two of its
    // items drawn over them.
    EXPECT_NE(recorded.seen["scene"].top_screen.find("GameScreen"), std::string::npos);
    EXPECT_TRUE(Shows(recorded, "scene", 100, 100, 0x306030u));
    EXPECT_TRUE(Shows(recorded, "scene", 1000, 740, 0x604020u));
    EXPECT_TRUE(Shows(recorded, "scene", 232, 592, 0xD03030u));
    EXPECT_TRUE(Shows(recorded, "scene", 892, 332, 0xF0F0F0u));
    EXPECT_TRUE(Shows(recorded, "scene", 203, 563, 0x604020u)) << "the apple's transparent corner";
    EXPECT_TRUE(Shows(recorded, "scene", 512, 392, 0x603080u)) << "the box";
    // The box's mini game: its background and its two blocks, which start
    // swapped; one swap solves it, and solving it removes the box.
    EXPECT_NE(recorded.seen["mini_game"].top_screen.find("GameScreen"), std::string::npos);
    EXPECT_TRUE(Shows(recorded, "mini_game", 100, 100, 0x281838u));
    EXPECT_TRUE(Shows(recorded, "mini_game", 450, 384, 0x0080E0u));
    EXPECT_TRUE(Shows(recorded, "mini_game", 560, 384, 0xC0A000u));
    // Just after the swap, as the solved game fades out: the orange block on
    // the left, the blue one on the right.
    EXPECT_TRUE(Redder(recorded, "mini_game_swapped", 450, 384));
    EXPECT_FALSE(Redder(recorded, "mini_game_swapped", 560, 384));
    EXPECT_TRUE(Shows(recorded, "mini_game_solved", 512, 392, 0x306030u)) << "the box is still there";
    EXPECT_TRUE(Shows(recorded, "mini_game_solved", 232, 592, 0xD03030u));
    // A click finds the apple: it leaves the scene; the key is still there.
    EXPECT_NE(recorded.seen["apple_found"].top_screen.find("GameScreen"), std::string::npos);
    EXPECT_TRUE(Shows(recorded, "apple_found", 232, 592, 0x604020u)) << "the apple is still there";
    EXPECT_TRUE(Shows(recorded, "apple_found", 652, 652, 0xE0C040u));
    EXPECT_TRUE(Shows(recorded, "apple_found", 892, 332, 0xF0F0F0u));
    // The last find ends the scenario: the scene's last frame fades out over
    // the credits, and the credits stay once it has gone.
    EXPECT_NE(recorded.seen["fader"].top_screen.find("ImageFaderScreen"), std::string::npos);
    EXPECT_FALSE(Shows(recorded, "fader", 100, 100, 0x306030u)) << "the scene's picture is not fading";
    EXPECT_FALSE(Shows(recorded, "fader", 100, 100, 0x101010u)) << "the scene's picture has gone already";
    EXPECT_TRUE(Fades(recorded, "fader", 100, 100, 0x306030u, 0x101010u));
    EXPECT_TRUE(Fades(recorded, "fader", 892, 332, 0x306030u, 0x101010u)) << "the shell is not found in the picture";
    EXPECT_NE(recorded.seen["credits_end"].top_screen.find("CreditsScreen"), std::string::npos);
    EXPECT_TRUE(Shows(recorded, "credits_end", 100, 100, 0x101010u));
    EXPECT_TRUE(Shows(recorded, "credits_end", 820, 672, 0x405080u));
    EXPECT_NE(recorded.seen["menu_end"].top_screen.find("MainMenu"), std::string::npos);
    EXPECT_TRUE(Shows(recorded, "menu_end", 605, 595, 0x405080u));

    ExpectReplaySame(recorded);
}

} // namespace

} // namespace sample_play_test
