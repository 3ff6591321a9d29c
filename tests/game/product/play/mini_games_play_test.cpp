// The sample's room of mini games played by the program itself on a display
// without a screen: each game is started from its starter in the room,
// solved by input alone, and its solving shows in the room (its starter
// gone, its lamp lit). The item lock takes its key from the inventory. The
// recorded demo replays with the same frames. The room keeps what was done
// in it when the player leaves and comes back, and in a continued game. On
// a wide desktop each game leaves by the way out it shows: its red square,
// a click beside the shyup's field, SKIP in the scenes of their own.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "framework/pak/PakArchive.h"
#include "game/world/scene/KelvaneScene.h"
#include "support/game/product/play_fixture.h"

namespace mini_games_play_test {

namespace {

using namespace product_play;

void press(platform::headless_window_backend& d, platform::hwnd w, int x, int y)
{
    d.post(display_event::mouse_move(w, x, y));
    d.post(display_event::mouse_button(w, 1, true, x, y));
}

void release(platform::headless_window_backend& d, platform::hwnd w, int x, int y)
{
    d.post(display_event::mouse_move(w, x, y));
    d.post(display_event::mouse_button(w, 1, false, x, y));
}

// Window coordinates of the room (the window shows the screen-wide
// pictures 128 pixels further left): the starters along the top, under the
// interface's strip, their lamps beneath, the door at the bottom right.
constexpr int starter_y = 110;
constexpr int lamp_y = 158;
constexpr int sequel_lamp_y = 190;
int starter_x(int index) { return 60 + index * 92; }
enum Starter { riddle, swap, move, monolith, pipes, shyup, diffs, sky, bees, hunt };
// The bat the hunt shoots.
constexpr int bat_x = 730, bat_y = 220;
// The bee rondo's ring, its eight buttons around it, each beyond its
// place (the first to the right, the others clockwise), and the slots
// between, where the rolls go when pushed out.
constexpr int ring_x = 512, ring_y = 340;
const double place_turn = std::atan(1.0);
int bee_x(int index, int radius = 190)
{
    return ring_x + static_cast<int>(std::lround(radius * std::cos(index * place_turn)));
}
int bee_y(int index, int radius = 190)
{
    return ring_y + static_cast<int>(std::lround(radius * std::sin(index * place_turn)));
}
// The slots' frame nearest the ring.
constexpr int slot_edge = 107;
constexpr int door_x = 932, door_y = 468;
// Every framework game's exit rectangle; the edge between the two blocks
// of a swap, which swaps them.
constexpr int exit_x = 972, exit_y = 110;
constexpr int swap_edge_x = 502, swap_edge_y = 384;
// The riddle's and the follow-up's blocks (each a swap of two), as they
// start, at the left and the right cell.
constexpr std::uint32_t riddle_left = 0xE060E0u, riddle_right = 0x60E0E0u, sequel_left = 0xC0C060u, sequel_right = 0xA0A0DFu;
// The interface's skip button, over the hint button.
constexpr int skip_x = 72, skip_y = 32;
// The item lock's starter below the row and its lamp, the key lying in the
// room, its place in the inventory, and the lock's place for it.
constexpr int lock_starter_x = 60, lock_starter_y = 490, lock_lamp_y = 538;
constexpr int key_x = 170, key_y = 490;
constexpr int key_slot_x = 152, key_slot_y = 716;
constexpr int lock_x = 512, lock_y = 384;

// The play: the menu's play button opens the garden, its door the room.
// The bee rondo's starter does nothing yet. The riddle, a swap of two
// blocks, is left by its exit rectangle and started again, then solved,
// which sets the bee rondo's mark. The swap blocks are solved by one swap;
// their follow-up, another swap, comes up beneath; the interface's skip button does nothing
// at once and skips it once its two seconds have run. The move block is
// dragged one cell, the game left by its exit rectangle and started again
// with the block where it was left, then dragged onto its target. The
// monolith shows its plates one after the other over some seconds, then
// they are pressed in the order shown; the pipes' starter leads to their
// own scene, where the middle piece is turned and the board submitted,
// which leads back to the room; the shyup gem is carried onto its
// place. The difference is found on the second board and the two stars
// are joined, each in its own scene too; the bee rondo, open now, shows its exit and its rule; a click
// on a blank place leaves nothing, its exit leaves it, and started again
// it is solved by twelve presses of its bees; the hunt's one bat is shot, which completes the room. The room's
// door leads back to the garden, whose three finds end the scenario; the
// credits' back button and the menu's exit button end the run. Before the
// door, the key lying in the room is taken into the inventory and the item
// lock started: the key, taken into the hand, is refused away from the
// lock's place and given back, then put in its place, which opens the lock.
// Each step waits for its scene where a change of scene comes before it,
// and otherwise keeps its time after the step before.
Input PressAt(int x, int y)
{
    return [x, y](Display& d, platform::hwnd w) { press(d, w, x, y); };
}
Input ReleaseAt(int x, int y)
{
    return [x, y](Display& d, platform::hwnd w) { release(d, w, x, y); };
}
Input MoveTo(int x, int y)
{
    return [x, y](Display& d, platform::hwnd w) { product_play::move(d, w, x, y); };
}

const WaitScript& steps()
{
    static const WaitScript all = [] {
        WaitScript steps = {
            {"new_player", clickable_screen("NewPlayerScreen"), 600, ClickNewPlayerOk()},
            {"menu", clickable_screen("MainMenu"), 600, Click(512, 330)},
            {"garden", in_scene("garden"), 800, nothing},
            {nullptr, nullptr, 400, Click(door_x, door_y)},
            {"room", in_scene("room"), 800, Click(starter_x(bees), starter_y)},
            {"bees_locked", nullptr, 800, Click(starter_x(riddle), starter_y)},
            {"riddle", nullptr, 700, Click(exit_x, exit_y)},
            {"riddle_left", nullptr, 1500, Click(starter_x(riddle), starter_y)},
            {"riddle_again", nullptr, 1500, Click(swap_edge_x, swap_edge_y)},
            {"riddle_solved", nullptr, 1500, Click(starter_x(swap), starter_y)},
            {"swap", nullptr, 1500, Click(swap_edge_x, swap_edge_y)},
            {"sequel", nullptr, 1300, Click(skip_x, skip_y)},
            {"sequel_unskipped", nullptr, 500, nothing},
            {"sequel_skippable", nullptr, 2200, Click(skip_x, skip_y)},
            {"sequel_solved", nullptr, 1500, Click(starter_x(move), starter_y)},
            {"move", nullptr, 1500, PressAt(412, 384)},
            {nullptr, nullptr, 200, MoveTo(462, 384)},
            {nullptr, nullptr, 200, MoveTo(512, 384)},
            {nullptr, nullptr, 200, ReleaseAt(512, 384)},
            {"move_half", nullptr, 400, Click(exit_x, exit_y)},
            {"move_left", nullptr, 1500, Click(starter_x(move), starter_y)},
            {"move_again", nullptr, 1500, PressAt(512, 384)},
            {nullptr, nullptr, 200, MoveTo(562, 384)},
            {nullptr, nullptr, 200, MoveTo(612, 384)},
            {nullptr, nullptr, 200, ReleaseAt(612, 384)},
            {"move_solved", nullptr, 1900, Click(starter_x(monolith), starter_y)},
            {"monolith", nullptr, 3200, nothing},
            {"monolith_shown", nullptr, 800, Click(774, 350)},
            {nullptr, nullptr, 300, Click(250, 350)},
            {"monolith_solved", nullptr, 2200, Click(starter_x(pipes), starter_y)},
            // The pipes' own scene: the board fades in, a turn and the
            // submit solve it, it fades out and the room comes back.
            {"pipes", in_scene("game_pipes"), 2500, Click(512, 384)},
            {"pipes_turned", nullptr, 500, Click(512, 500)},
            {"pipes_solved", in_scene("room"), 800, Click(starter_x(shyup), starter_y)},
            {"shyup", nullptr, 2000, PressAt(362, 284)},
            {nullptr, nullptr, 200, MoveTo(502, 374)},
            {nullptr, nullptr, 200, MoveTo(642, 464)},
            {nullptr, nullptr, 200, ReleaseAt(642, 464)},
            {"shyup_solved", nullptr, 3400, Click(starter_x(diffs), starter_y)},
            {"diffs", in_scene("game_diffs"), 2500, Click(870, 480)},
            {"diffs_found", nullptr, 500, nothing},
            {"diffs_solved", in_scene("room"), 800, Click(starter_x(sky), starter_y)},
            {"sky", in_scene("game_sky"), 2500, Click(420, 320)},
            {nullptr, nullptr, 300, Click(620, 320)},
            {"sky_joined", nullptr, 500, nothing},
            // A click on a blank place of the bee rondo (over the room's door)
            // leaves neither the game nor the room; its exit leaves the game.
            {"sky_solved", in_scene("room"), 800, Click(starter_x(bees), starter_y)},
            {"bees", nullptr, 1000, Click(door_x, door_y)},
            {"bees_blank", nullptr, 1000, Click(exit_x, exit_y)},
            {"bees_left", nullptr, 1000, Click(starter_x(bees), starter_y)},
            {"bees_again", nullptr, 1000, nothing},
        };
        // The presses that push every roll of the ring out, each once the
        // ring has come to rest.
        for (int bee : {0, 2, 1, 2, 2, 4, 4, 3, 5, 7, 4, 6})
            steps.push_back({nullptr, nullptr, 300, Click(bee_x(bee), bee_y(bee))});
        const WaitScript rest = {
            {"bees_solved", nullptr, 1600, Click(starter_x(hunt), starter_y)},
            {"hunt", nullptr, 1000, Click(bat_x, bat_y)},
            {"hunt_solved", nullptr, 2000, nothing},
            // The key goes into the inventory; the lock starts; the key taken
            // into the hand is refused away from the place and given back,
            // then put in its place, which opens the lock.
            {"lock_room", nullptr, 500, Click(key_x, key_y)},
            // The inventory shows the key landing in its slot and closes
            // a second later.
            {"key_taken", nullptr, 600, nothing},
            {nullptr, nullptr, 1400, Click(lock_starter_x, lock_starter_y)},
            {"lock", nullptr, 1500, MoveTo(512, 758)},
            {"lock_inventory", nullptr, 1000, Click(key_slot_x, key_slot_y)},
            {"key_in_hand", nullptr, 800, Click(300, 300)},
            {"key_refused", nullptr, 800, MoveTo(512, 758)},
            {"key_given_back", nullptr, 800, Click(key_slot_x, key_slot_y)},
            {nullptr, nullptr, 800, Click(lock_x, lock_y)},
            {"key_placed", nullptr, 200, nothing},
            {"lock_solved", nullptr, 1600, MoveTo(512, 758)},
            {"key_spent", nullptr, 1000, nothing},
            {nullptr, nullptr, 400, Click(door_x, door_y)},
            {"garden_again", in_scene("garden"), 800, Click(232, 592)},
            {nullptr, nullptr, 1000, Click(652, 652)},
            {nullptr, nullptr, 1000, Click(892, 332)},
            {"credits_end", clickable_screen("CreditsScreen"), 1000, Click(902, 698)},
            {"menu_end", clickable_screen("MainMenu"), 1000, Click(512, 570)},
        };
        steps.insert(steps.end(), rest.begin(), rest.end());
        return steps;
    }();
    return all;
}

constexpr std::uint32_t room_colour = 0x283848u;
constexpr std::uint32_t lamp_colour = 0xF0E040u;
constexpr std::uint32_t game_background = 0x181828u, exit_colour = 0xA02020u;
constexpr std::uint32_t shine_colour = 0xD0D080u, plate_colour = 0x707070u;
constexpr std::uint32_t bee_slot_colour = 0x505070u, bee_colour = 0xE0A000u;
constexpr std::uint32_t key_colour = 0xE0E0F0u, lock_colour = 0x707888u, hole_colour = 0x202020u, slot_colour = 0x302010u;

// The starter of the index is up and its lamp off, or the other way round.
::testing::AssertionResult Solved(const PlayRun& run, const std::string& name, int index)
{
    if (auto lamp = Shows(run, name, starter_x(index), lamp_y, lamp_colour); !lamp)
        return lamp << " (the lamp is not lit)";
    if (auto starter = Shows(run, name, starter_x(index), starter_y, room_colour); !starter)
        return starter << " (the starter is still there)";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Unsolved(const PlayRun& run, const std::string& name, int index)
{
    if (auto lamp = Shows(run, name, starter_x(index), lamp_y, room_colour); !lamp)
        return lamp << " (a lamp is lit)";
    if (Shows(run, name, starter_x(index), starter_y, room_colour))
        return ::testing::AssertionFailure() << name << ": the starter " << index << " has gone";
    return ::testing::AssertionSuccess();
}

TEST_F(SamplePlay, EveryMiniGameOfTheRoomSolvedByInputAndReplayedExactly)
{
    PlayRun recorded;
    recorded.steps = &steps();
    recorded.give_up_ms = 150000;
    ASSERT_EQ(Play(recorded, "orvelle -record -demofile=" + DemoPath()), ov::exit_normal);
    EXPECT_FALSE(recorded.gave_up) << "the exit button did not end the run";
    ASSERT_EQ(recorded.seen.size(), 53u);

    // The garden's door, then the room with its starters up and no lamp.
    EXPECT_TRUE(Shows(recorded, "garden", door_x, door_y, 0xA06000u)) << "the door";
    EXPECT_NE(recorded.seen["room"].top_screen.find("GameScreen"), std::string::npos);
    EXPECT_TRUE(Shows(recorded, "room", 300, 250, room_colour));
    for (int index : {riddle, swap, move, monolith, pipes, shyup, diffs, sky, bees, hunt})
        EXPECT_TRUE(Unsolved(recorded, "room", index)) << index;

    // The bee rondo opens only once the riddle's completion has set its
    // mark: before, its starter does nothing.
    EXPECT_TRUE(Shows(recorded, "bees_locked", 100, 450, room_colour)) << "the bee rondo started without the mark";

    // The riddle: its own swap of two blocks, a game like the others (the
    // engine's placeholder panel would be 0x6464FF); left, it leaves the
    // room as it was; started again and solved, its starter goes.
    EXPECT_TRUE(Shows(recorded, "riddle", 100, 400, game_background));
    EXPECT_TRUE(Shows(recorded, "riddle", 450, 384, riddle_left)) << "the riddle's blocks";
    EXPECT_TRUE(Shows(recorded, "riddle", 560, 384, riddle_right));
    EXPECT_FALSE(Shows(recorded, "riddle", 512, 250, 0x6464FFu)) << "the placeholder's panel";
    EXPECT_TRUE(Unsolved(recorded, "riddle_left", riddle));
    EXPECT_TRUE(Shows(recorded, "riddle_left", 100, 450, room_colour)) << "the riddle is still up";
    EXPECT_TRUE(Shows(recorded, "riddle_again", 450, 384, riddle_left)) << "the riddle did not start again";
    EXPECT_TRUE(Solved(recorded, "riddle_solved", riddle));

    // The swap blocks start swapped; one swap solves them, and their
    // follow-up shows at once; completing it lights its own lamp.
    EXPECT_TRUE(Shows(recorded, "swap", 100, 400, game_background));
    EXPECT_TRUE(Shows(recorded, "swap", 450, 384, 0x0080E0u));
    EXPECT_TRUE(Shows(recorded, "swap", 560, 384, 0xC0A000u));
    EXPECT_TRUE(Shows(recorded, "sequel", 450, 384, sequel_left)) << "the follow-up is not up";
    EXPECT_TRUE(Shows(recorded, "sequel", 560, 384, sequel_right));
    // The skip button skips it only after its time to skip.
    EXPECT_TRUE(Shows(recorded, "sequel_unskipped", 450, 384, sequel_left)) << "skipped before its time";
    EXPECT_TRUE(Shows(recorded, "sequel_skippable", 450, 384, sequel_left));
    EXPECT_TRUE(Shows(recorded, "sequel_solved", starter_x(swap), sequel_lamp_y, lamp_colour));
    EXPECT_TRUE(Shows(recorded, "sequel_solved", 100, 450, room_colour));
    EXPECT_TRUE(Solved(recorded, "sequel_solved", swap)) << "the swap blocks' completion";

    // The move block: one cell on, left; started again it stands there.
    EXPECT_TRUE(Shows(recorded, "move", 412, 384, 0x60E060u)) << "the block on its first cell";
    EXPECT_TRUE(Shows(recorded, "move_half", 512, 384, 0x60E060u)) << "the block on the second cell";
    EXPECT_TRUE(Shows(recorded, "move_half", 412, 384, 0x000000u)) << "the first cell emptied";
    EXPECT_TRUE(Unsolved(recorded, "move_left", move));
    EXPECT_TRUE(Shows(recorded, "move_left", 100, 450, room_colour)) << "the game is still up";
    EXPECT_TRUE(Shows(recorded, "move_again", 512, 384, 0x60E060u)) << "the block did not keep its cell";
    EXPECT_TRUE(Shows(recorded, "move_again", 412, 384, 0x000000u));
    EXPECT_TRUE(Solved(recorded, "move_solved", move));

    // The monolith plays on the room's own plates; its showing lasts long
    // enough to follow: three seconds on, the second plate shines.
    EXPECT_TRUE(Unsolved(recorded, "monolith", monolith));
    EXPECT_TRUE(Shows(recorded, "monolith", 250, 350, shine_colour)) << "the second plate does not shine";
    EXPECT_TRUE(Shows(recorded, "monolith", 774, 350, plate_colour)) << "the first plate still shines";
    EXPECT_TRUE(Solved(recorded, "monolith_solved", monolith));

    // The pipes, in their own scene: the middle piece upright, then
    // across; the submit solves them and leads back to the room, which
    // shows the solved game's lamp.
    EXPECT_EQ(recorded.seen["pipes"].scene, "game_pipes");
    EXPECT_EQ(recorded.seen["pipes_solved"].scene, "room");
    EXPECT_TRUE(Shows(recorded, "pipes", 512, 350, 0x40A0E0u)) << "the upright piece";
    EXPECT_TRUE(Shows(recorded, "pipes", 470, 384, 0x101010u));
    EXPECT_TRUE(Solved(recorded, "pipes_solved", pipes));

    // The shyup gem on its field, then carried onto its place.
    EXPECT_TRUE(Shows(recorded, "shyup", 362, 284, 0xC060C0u)) << "the gem";
    EXPECT_TRUE(Solved(recorded, "shyup_solved", shyup));

    // The difference, in its own scene, drawn on the first board, found on
    // the second; the game fades out before its actions lead back.
    EXPECT_TRUE(Shows(recorded, "diffs", 230, 480, 0x00C0C0u)) << "the difference";
    EXPECT_EQ(recorded.seen["diffs_found"].scene, "game_diffs") << "the game left its scene at once";
    EXPECT_TRUE(Solved(recorded, "diffs_solved", diffs));

    // The star sky, in its own scene: two stars joined by one line.
    EXPECT_EQ(recorded.seen["sky"].scene, "game_sky");
    EXPECT_TRUE(Shows(recorded, "sky", 100, 450, 0x000030u)) << "the sky";
    EXPECT_TRUE(Shows(recorded, "sky", 420, 320, 0xD0D0D0u)) << "the first star";
    EXPECT_TRUE(Shows(recorded, "sky_joined", 520, 320, 0xFFFFFFu)) << "no line between the stars";
    EXPECT_TRUE(Solved(recorded, "sky_solved", sky));

    // The bee rondo: the exit where every game has it; its rule, a slot
    // beyond each place of the ring joined to the place's bee; a click on
    // a blank place changes nothing, the exit leaves; started again, it is
    // solved by pushing every roll out.
    EXPECT_TRUE(Shows(recorded, "bees", exit_x, exit_y, exit_colour)) << "the exit";
    for (int place = 0; place < 8; ++place) {
        EXPECT_TRUE(Shows(recorded, "bees", bee_x(place), bee_y(place), 0xC08020u)) << "the bee of place " << place;
        EXPECT_TRUE(Shows(recorded, "bees", bee_x(place, slot_edge), bee_y(place, slot_edge), bee_slot_colour))
            << "the slot of place " << place;
        EXPECT_TRUE(Shows(recorded, "bees", bee_x(place, 150), bee_y(place, 150), bee_colour))
            << "the slot of place " << place << " is not joined to its bee";
    }
    EXPECT_TRUE(Shows(recorded, "bees_blank", 100, 450, game_background)) << "a blank place left the game";
    EXPECT_EQ(recorded.seen["bees_blank"].scene, "room");
    EXPECT_TRUE(Unsolved(recorded, "bees_left", bees));
    EXPECT_TRUE(Shows(recorded, "bees_left", 100, 450, room_colour)) << "the exit did not leave the game";
    EXPECT_TRUE(Shows(recorded, "bees_again", exit_x, exit_y, exit_colour)) << "the game did not start again";
    EXPECT_TRUE(Solved(recorded, "bees_solved", bees));

    // The hunt: the room's bat, an animation hidden until its hunt starts,
    // shows; it is shot and flies off; it was the room's last find, and the
    // room's completion lights the lamp. The room's clicks reach its objects
    // again (the key and the lock's starter below).
    EXPECT_TRUE(Shows(recorded, "room", bat_x, bat_y, room_colour)) << "the bat shows before its hunt";
    // The bat is the room's one name: it sits in the middle of the word list
    // (272 to 752 along the top), its left and right thirds bare.
    EXPECT_GT(white_pixels(recorded, "room", 432, 24, 160, 16), 20) << "the bat's name is not in the middle";
    for (const int third : {272, 592})
        EXPECT_EQ(coloured_pixels(recorded, "room", third, 8, 160, 48, 0x201008u), 160 * 48)
            << "a name in the list's third from " << third;
    EXPECT_TRUE(Shows(recorded, "bees_solved", bat_x, bat_y, room_colour)) << "the bat shows before its hunt";
    EXPECT_TRUE(Shows(recorded, "hunt", bat_x, bat_y, 0x600060u)) << "the hunt shows no bat";
    EXPECT_TRUE(Solved(recorded, "hunt_solved", hunt));
    EXPECT_TRUE(Shows(recorded, "hunt_solved", bat_x, bat_y, room_colour)) << "the bat is still there";

    // The item lock: its starter below the row and the key lying in the
    // room; the key, taken, goes into the inventory.
    EXPECT_TRUE(Shows(recorded, "lock_room", lock_starter_x, lock_starter_y, 0x906030u)) << "the lock's starter";
    EXPECT_TRUE(Shows(recorded, "lock_room", lock_starter_x, lock_lamp_y, room_colour)) << "the lock's lamp is lit";
    EXPECT_TRUE(Shows(recorded, "lock_room", 150, 480, key_colour)) << "the key";
    EXPECT_TRUE(Shows(recorded, "key_taken", 150, 480, room_colour)) << "the key is still in the room";
    EXPECT_TRUE(Shows(recorded, "key_taken", 125, 700, key_colour)) << "the key is not in the inventory";
    // The lock over the room, its place empty; the inventory opens over
    // the game with the key in it.
    EXPECT_TRUE(Shows(recorded, "lock", 420, 300, lock_colour)) << "the lock";
    EXPECT_TRUE(Shows(recorded, "lock", 420, 268, lock_colour));
    EXPECT_TRUE(Shows(recorded, "lock", lock_x, lock_y, hole_colour)) << "the lock's place";
    EXPECT_TRUE(Shows(recorded, "lock_inventory", 125, 700, key_colour)) << "the key is not in the inventory";
    EXPECT_TRUE(Shows(recorded, "lock_inventory", lock_x, lock_y, hole_colour));
    // Pressed away from its place the key is refused and given back.
    EXPECT_TRUE(Shows(recorded, "key_refused", lock_x, lock_y, hole_colour)) << "the key was put in off its place";
    EXPECT_TRUE(Shows(recorded, "key_refused", 420, 300, lock_colour)) << "the lock opened";
    EXPECT_TRUE(Shows(recorded, "key_given_back", 125, 700, key_colour)) << "the refused key was not given back";
    // On its place the key goes in and the lock swings open; the game's
    // completion hides the starter and lights the lamp, and the key has
    // left the inventory.
    EXPECT_TRUE(Shows(recorded, "key_placed", 490, 400, key_colour)) << "the key is not on its place";
    EXPECT_TRUE(Shows(recorded, "key_placed", 420, 268, room_colour)) << "the lock does not open";
    EXPECT_TRUE(Shows(recorded, "lock_solved", lock_starter_x, lock_lamp_y, lamp_colour)) << "the lock's lamp";
    EXPECT_TRUE(Shows(recorded, "lock_solved", lock_starter_x, lock_starter_y, room_colour)) << "the starter stays";
    EXPECT_TRUE(Shows(recorded, "lock_solved", 420, 300, room_colour)) << "the lock stays";
    EXPECT_TRUE(Shows(recorded, "key_spent", 125, 700, slot_colour)) << "the key is still in the inventory";

    // Back in the garden; the scenario ends as ever.
    EXPECT_TRUE(Shows(recorded, "garden_again", 100, 100, 0x306030u));
    EXPECT_NE(recorded.seen["credits_end"].top_screen.find("CreditsScreen"), std::string::npos);
    EXPECT_NE(recorded.seen["menu_end"].top_screen.find("MainMenu"), std::string::npos);

    ExpectReplaySame(recorded);
}

// The room keeps what was done in it. Run 1: the riddle is solved, the
// bat shot and the key taken; the door leads to the garden and back, and
// the same room comes back with its lamps lit, its starters gone, no bat and
// no key lying there, the key still in the inventory. The key then opens the
// lock, and the game is left by the in-game menu. Run 2: "continue" gives
// the room back as it was left: every solved game's lamp lit, the lock's
// too, and the key neither in the room nor in the inventory.
TEST_F(SamplePlay, TheRoomKeepsWhatWasDoneInItWhenLeftAndContinued)
{
    const Input point_at_the_inventory = [](Display& d, platform::hwnd w) { product_play::move(d, w, 512, 758); };
    // The in-game menu's save and exit, the main menu's exit, and the
    // choice's continue, each in the middle of its popup.
    const WaitScript leave_by_the_menu = {
        {nullptr, top_screen_is("OVGameScreen"), 500, Key(platform::VK_ESCAPE)},
        {"game_menu", top_screen_is("GameMenuScreen"), 600, Click(512, 484)},
        {"menu_after", top_screen_is("MainMenu"), 1000, Click(512, 570)},
    };
    const auto with_leaving = [&](WaitScript steps) {
        steps.insert(steps.end(), leave_by_the_menu.begin(), leave_by_the_menu.end());
        return steps;
    };
    const auto play = [&](PlayRun& run, const WaitScript& steps) {
        run.steps = &steps;
        run.give_up_ms = 60000;
        return Play(run, "orvelle");
    };

    const WaitScript first = with_leaving({
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 330)},
        {"garden", in_scene("garden"), 800, Click(door_x, door_y)},
        {"room", in_scene("room"), 800, Click(starter_x(riddle), starter_y)},
        {"riddle", nullptr, 1500, Click(swap_edge_x, swap_edge_y)},
        {"riddle_solved", nullptr, 1500, Click(starter_x(hunt), starter_y)},
        {"hunt", nullptr, 1000, Click(bat_x, bat_y)},
        {"hunt_solved", nullptr, 2000, Click(key_x, key_y)},
        {"key_taken", nullptr, 1500, Click(door_x, door_y)},
        {"garden_again", in_scene("garden"), 800, Click(door_x, door_y)},
        {"room_again", in_scene("room"), 800, Click(lock_starter_x, lock_starter_y)},
        {"lock", nullptr, 1500, point_at_the_inventory},
        {"lock_inventory", nullptr, 1000, Click(key_slot_x, key_slot_y)},
        {nullptr, nullptr, 800, Click(lock_x, lock_y)},
        {"lock_solved", nullptr, 2500, nothing},
    });
    PlayRun run1;
    ASSERT_EQ(play(run1, first), ov::exit_normal);
    EXPECT_FALSE(run1.gave_up) << "stopped before step " << run1.next_step;
    ASSERT_EQ(run1.seen.count("lock_solved"), 1u);
    for (int index : {riddle, swap, hunt})
        EXPECT_TRUE(Unsolved(run1, "room", index)) << index;
    EXPECT_TRUE(Shows(run1, "room", 150, 480, key_colour)) << "the key";
    EXPECT_TRUE(Solved(run1, "riddle_solved", riddle));
    EXPECT_TRUE(Solved(run1, "hunt_solved", hunt));
    EXPECT_TRUE(Shows(run1, "key_taken", 150, 480, room_colour)) << "the key is still in the room";
    EXPECT_EQ(run1.seen["key_taken"].carried, 1u);

    // Back from the garden: the same room, as it was left.
    EXPECT_EQ(run1.seen["garden_again"].scene, "garden");
    EXPECT_EQ(run1.seen["room_again"].scene_object, run1.seen["room"].scene_object) << "the room was made anew";
    EXPECT_TRUE(Solved(run1, "room_again", riddle)) << "the riddle's lamp";
    EXPECT_TRUE(Solved(run1, "room_again", hunt)) << "the hunt's lamp";
    EXPECT_TRUE(Unsolved(run1, "room_again", swap));
    EXPECT_TRUE(Shows(run1, "room_again", bat_x, bat_y, room_colour)) << "the shot bat is back";
    EXPECT_TRUE(Shows(run1, "room_again", 150, 480, room_colour)) << "the key lies in the room again";
    EXPECT_EQ(run1.seen["room_again"].carried, 1u) << "the key left the inventory";
    EXPECT_TRUE(Shows(run1, "room_again", lock_starter_x, lock_starter_y, 0x906030u)) << "the lock's starter";
    // The key opens the lock.
    EXPECT_TRUE(Shows(run1, "lock_inventory", 125, 700, key_colour)) << "the key is not in the inventory";
    EXPECT_TRUE(Shows(run1, "lock_solved", lock_starter_x, lock_lamp_y, lamp_colour)) << "the lock's lamp";
    EXPECT_TRUE(Shows(run1, "lock_solved", lock_starter_x, lock_starter_y, room_colour)) << "the lock's starter";
    EXPECT_EQ(run1.seen["lock_solved"].carried, 0u) << "the key was not spent";
    EXPECT_TRUE(On(run1, "menu_after", "MainMenu"));

    const WaitScript second = with_leaving({
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 330)},
        {"choice", top_screen_is("NewOrContinueGameScreen"), 600, Click(512, 428)},
        {"continued", in_scene("room"), 800, nothing},
    });
    PlayRun run2;
    ASSERT_EQ(play(run2, second), ov::exit_normal);
    EXPECT_FALSE(run2.gave_up) << "stopped before step " << run2.next_step;
    ASSERT_EQ(run2.seen["continued"].scene, "room");
    EXPECT_TRUE(Solved(run2, "continued", riddle)) << "the riddle's lamp";
    EXPECT_TRUE(Solved(run2, "continued", hunt)) << "the hunt's lamp";
    EXPECT_TRUE(Unsolved(run2, "continued", swap));
    EXPECT_TRUE(Shows(run2, "continued", lock_starter_x, lock_lamp_y, lamp_colour)) << "the lock's lamp";
    EXPECT_TRUE(Shows(run2, "continued", lock_starter_x, lock_starter_y, room_colour)) << "the lock's starter";
    EXPECT_TRUE(Shows(run2, "continued", bat_x, bat_y, room_colour)) << "the shot bat is back";
    EXPECT_TRUE(Shows(run2, "continued", 150, 480, room_colour)) << "the key lies in the room again";
    EXPECT_EQ(run2.seen["continued"].carried, 0u) << "the spent key came back";
}

// On a wide desktop (1366 x 768, full screen: the screen-wide picture
// stretched over it), each game leaves by a click on the way out it shows.
// The riddle, the swap and move blocks, the bee rondo and the item lock
// leave by their red square (the lock's drawn by the room while it is up),
// and not by a click 128 pixels to its left, where nothing is drawn; the
// shyup by a click beside its field. The pipes, the differences and the
// star sky, each in its own scene, show SKIP in HINT's place, ready five
// seconds on: it leads back to the room, the game solved. Every click is
// posted where the picture shows the point on the desktop.
class WideMiniGames : public SamplePlay {
protected:
    void TearDown() override
    {
        platform::set_display_override(0, 0, {});
        SamplePlay::TearDown();
    }
};

Input At(int x, int y)
{
    return [x, y](Display& d, platform::hwnd w) {
        const platform::point p = on_window(w, true, x, y);
        d.post(display_event::mouse_move(w, p.x, p.y));
        d.post(display_event::mouse_button(w, 1, true, p.x, p.y));
        d.post(display_event::mouse_button(w, 1, false, p.x, p.y));
    };
}

TEST_F(WideMiniGames, EachGameLeavesByTheWayOutItShowsOnAWideDesktop)
{
    namespace fs = std::filesystem;
    const fs::path config = fs::path(home_) / "data/Talvorin/Orvelle/talvorin/config";
    fs::create_directories(config);
    std::ofstream(config / "config_user.cfg.xml")
        << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root><options full_screen=\"true\"/></root>\n";
    platform::set_display_override(1366, 768, {0, 0, 1366, 728});
    const Input close = [](Display& d, platform::hwnd w) {
        d.post(display_event::of_window(w, display_event::kind::close));
    };
    // A framework game started by its starter, clicked 128 pixels left of
    // its exit and then on it.
    const auto leave_by_exit = [](WaitScript& steps, const char* up, const char* beside, const char* left, int x, int y) {
        steps.push_back({nullptr, nullptr, 800, At(x, y)});
        steps.push_back({up, nullptr, 1500, At(exit_x - 128, exit_y)});
        steps.push_back({beside, nullptr, 1000, At(exit_x, exit_y)});
        steps.push_back({left, nullptr, 1500, nothing});
    };
    // A game of its own scene started, and skipped once SKIP is ready.
    const auto skip = [](WaitScript& steps, const char* scene, const char* up, const char* back, int starter) {
        steps.push_back({nullptr, nullptr, 800, At(starter_x(starter), starter_y)});
        steps.push_back({up, in_scene(scene), 5500, At(skip_x, skip_y)});
        steps.push_back({back, in_scene("room"), 800, nothing});
    };
    WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 600, At(384, 459)},
        {"menu", clickable_screen("MainMenu"), 600, At(512, 330)},
        {"garden", in_scene("garden"), 800, At(door_x, door_y)},
        {"room", in_scene("room"), 800, nothing},
    };
    leave_by_exit(steps, "riddle", "riddle_beside", "riddle_left", starter_x(riddle), starter_y);
    leave_by_exit(steps, "swap", "swap_beside", "swap_left", starter_x(swap), starter_y);
    leave_by_exit(steps, "move", "move_beside", "move_left", starter_x(move), starter_y);
    // The shyup: a click beside its field. Then the key is taken, for the
    // lock.
    steps.push_back({nullptr, nullptr, 800, At(starter_x(shyup), starter_y)});
    steps.push_back({"shyup", nullptr, 2000, At(100, 650)});
    steps.push_back({"shyup_left", nullptr, 1500, At(key_x, key_y)});
    steps.push_back({"key_taken", nullptr, 1500, nothing});
    leave_by_exit(steps, "lock", "lock_beside", "lock_left", lock_starter_x, lock_starter_y);
    // The bee rondo opens once the riddle is solved.
    steps.push_back({nullptr, nullptr, 800, At(starter_x(riddle), starter_y)});
    steps.push_back({nullptr, nullptr, 1500, At(swap_edge_x, swap_edge_y)});
    steps.push_back({"riddle_solved", nullptr, 1500, nothing});
    leave_by_exit(steps, "bees", "bees_beside", "bees_left", starter_x(bees), starter_y);
    skip(steps, "game_pipes", "pipes", "pipes_skipped", pipes);
    skip(steps, "game_diffs", "diffs", "diffs_skipped", diffs);
    skip(steps, "game_sky", "sky", "sky_skipped", sky);
    steps.push_back({nullptr, nullptr, 500, close});

    PlayRun run;
    run.steps = &steps;
    run.give_up_ms = 120000;
    run.read_state = [](std::map<std::string, std::string>& state) {
        const App* app = Kiln::GetKilnApp();
        state["wide"] = app && app->IsWideScreen() ? "yes" : "no";
    };
    ASSERT_EQ(Play(run, "orvelle"), ov::exit_normal);
    EXPECT_FALSE(run.gave_up) << "stopped before step " << run.next_step;
    ASSERT_EQ(run.seen["room"].state["wide"], "yes") << "the desktop did not give the wide layout";
    // The frames are the desktop's: the screen-wide picture stretched over
    // it, the play area 128 of its pixels from its left.
    const auto shows = [&](const std::string& name, int x, int y, std::uint32_t rgb) {
        const int width = static_cast<int>(run.seen[name].width);
        const int height = width ? static_cast<int>(run.seen[name].frame.size()) / width : 0;
        return Shows(run, name, (2 * (x + 128) + 1) * width / (2 * 1280), (2 * y + 1) * height / (2 * 768), rgb);
    };
    for (const auto& [game, starter] : {std::pair{"riddle", int(riddle)}, std::pair{"swap", int(swap)},
                                        std::pair{"move", int(move)}, std::pair{"lock", -1}, std::pair{"bees", int(bees)}}) {
        SCOPED_TRACE(game);
        const std::string name(game);
        EXPECT_NE(run.seen[name].scene_object, nullptr);
        EXPECT_TRUE(shows(name, exit_x, exit_y, exit_colour)) << "the exit is not drawn";
        EXPECT_TRUE(shows(name + "_beside", exit_x, exit_y, exit_colour)) << "a click beside the exit left the game";
        EXPECT_FALSE(shows(name + "_left", exit_x, exit_y, exit_colour)) << "the exit's click did not leave the game";
        EXPECT_TRUE(shows(name + "_left", 300, 250, room_colour)) << "the game is still up";
        EXPECT_EQ(run.seen[name + "_left"].scene, "room");
        if (starter >= 0) {
            EXPECT_TRUE(shows(name + "_left", starter_x(starter), lamp_y, room_colour)) << "the game was solved";
            EXPECT_FALSE(shows(name + "_left", starter_x(starter), starter_y, room_colour)) << "the starter went";
        }
    }
    EXPECT_TRUE(shows("lock", lock_x, lock_y, hole_colour)) << "the lock is not up";
    EXPECT_TRUE(shows("lock_beside", lock_x, lock_y, hole_colour)) << "a click beside the exit left the lock";
    EXPECT_TRUE(shows("lock_left", lock_starter_x, lock_starter_y, 0x906030u)) << "the lock's starter went";
    EXPECT_TRUE(shows("shyup", 362, 284, 0xC060C0u)) << "the shyup's gem";
    EXPECT_TRUE(shows("shyup_left", 300, 250, room_colour)) << "a click beside the field did not leave the shyup";
    EXPECT_TRUE(shows("shyup_left", starter_x(shyup), lamp_y, room_colour)) << "the shyup was solved";
    EXPECT_TRUE(shows("riddle_solved", starter_x(riddle), lamp_y, lamp_colour)) << "the riddle is not solved";
    for (const auto& [scene, up, back, starter] : {std::tuple{"game_pipes", "pipes", "pipes_skipped", int(pipes)},
                                                   std::tuple{"game_diffs", "diffs", "diffs_skipped", int(diffs)},
                                                   std::tuple{"game_sky", "sky", "sky_skipped", int(sky)}}) {
        SCOPED_TRACE(up);
        EXPECT_EQ(run.seen[up].scene, scene);
        EXPECT_EQ(run.seen[back].scene, "room");
        EXPECT_TRUE(shows(back, starter_x(starter), lamp_y, lamp_colour)) << "the skipped game's lamp is not lit";
        EXPECT_TRUE(shows(back, starter_x(starter), starter_y, room_colour)) << "the skipped game's starter stays";
    }
}

// The skippable block of the room's current mini game: its name, its time
// to skip ("skip_time") and how far it has charged ("progress").
void read_skip_state(std::map<std::string, std::string>& state)
{
    const kv::KelvaneGame* game = running_game();
    const auto* scene = game ? dynamic_cast<const kv::KelvaneScene*>(game->current_base_scene().get()) : nullptr;
    if (!scene)
        return;
    const auto& blocks = scene->skipable_blocks_manager();
    state["block"] = blocks.current_block();
    char text[32] = "0";
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(blocks.skip_time(state["block"])));
    state["skip_time"] = text;
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(blocks.progress(state["block"])));
    state["progress"] = text;
}

// In an expert game (the sample's difficulty variant) the bee rondo's skip
// charges twice as long as in a casual one, from its own short time: it is
// still charging twenty seconds in, ready after half a minute, and skipping
// solves the game.
TEST_F(SamplePlay, TheBeeRondosSkipIsReadyWithinHalfAMinuteInAnExpertGame)
{
    const OwnArchives own_archives;
    ASSERT_TRUE(UseDifficultyVariant()) << "the sample has no difficulty variant";

    // The difficulty choice's expert button, on its panel of 480 x 300 in
    // the middle of the play area.
    const Input expert = Click((1024 - 480) / 2 + 350, (768 - 300) / 2 + 230);
    const Input close = [](Display& d, platform::hwnd w) {
        d.post(display_event::of_window(w, display_event::kind::close));
    };
    const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 330)},
        {"difficulty", top_screen_is("KVSelectDifficultScreen"), 600, expert},
        {"garden", in_scene("garden"), 800, Click(door_x, door_y)},
        {"room", in_scene("room"), 800, Click(starter_x(riddle), starter_y)},
        {"riddle", nullptr, 1000, Click(swap_edge_x, swap_edge_y)},
        {"riddle_solved", nullptr, 1500, Click(starter_x(bees), starter_y)},
        {"bees", nullptr, 1000, nothing},
        {"bees_charging", nullptr, 19000, nothing},
        {"bees_skippable", nullptr, 11000, Click(skip_x, skip_y)},
        {"bees_skipped", nullptr, 1500, close},
    };
    PlayRun run;
    run.steps = &steps;
    run.give_up_ms = 90000;
    run.read_state = &read_skip_state;
    ASSERT_EQ(SamplePlay::Play(run, "orvelle"), ov::exit_normal);
    EXPECT_FALSE(run.gave_up) << "stopped before step " << run.next_step;
    EXPECT_TRUE(Solved(run, "riddle_solved", riddle));
    EXPECT_EQ(run.seen["bees"].state["block"], "mini_game_bees");
    EXPECT_EQ(run.seen["bees"].state["skip_time"], "30.0") << "fifteen seconds, twice in an expert game";
    EXPECT_EQ(run.seen["bees_charging"].state["block"], "mini_game_bees");
    EXPECT_LT(std::stof(run.seen["bees_charging"].state["progress"]), 1.0f) << "ready too soon";
    EXPECT_EQ(run.seen["bees_skippable"].state["progress"], "1.0000") << "not ready after half a minute";
    EXPECT_TRUE(Solved(run, "bees_skipped", bees)) << "the skip did not solve the game";
}

} // namespace

} // namespace mini_games_play_test
