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
// | 3. find by name: a group, a multi-part item, dependencies | hall_lit, vase_half_found, vase_found, candle_found,
// coin_found | | 4. item in hand used on its target (by overlap)  | torch_in_hand, cellar_lit                           |
// | 4. a wrong use and its response                 | wrong_use                                           |
// | 4. a global item taken and carried to another scene | options_closed, torch_taken, cellar                 |
// | 11. 3-D animations on buttons                   | garden (the hint and menu buttons)                  |

#include "support/game/product/play_fixture.h"

namespace whole_game_test {

namespace {

using namespace product_play;

// Past this much virtual time the run is closed.
constexpr std::uint64_t give_up_ms = 120000;

// No preparation of the scene runs on a worker any more: a change to it
// finds its resources loaded and shows its effect. A change that comes
// before takes the half-prepared scene, which loads under a loading screen
// with no effect, so what the frames of the change show would depend on
// the machine's load.
Condition prepared(std::string name)
{
    return [name](App&) {
        const kv::KelvaneGame* game = running_game();
        return game && game->preparers().count(name) == 0;
    };
}

// The window shows the middle of the screen-wide scenes: window x = scene
// x - 128. Door and exit rectangles are those of sample/sample_world.py.
const WaitScript& script()
{
    static const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, [](auto& d, auto w) { click(d, w, 512, 330); }},
        // The garden: the apple is found before the player leaves.
        // The hint button, charged at the start, spends its charge.
        {"garden", in_scene("garden"), 800, [](auto& d, auto w) { click(d, w, 72, 32); }},
        {"hint_used", nullptr, 1000, [](auto& d, auto w) { click(d, w, 232, 592); }},
        {"apple_found", prepared("hall"), 1500, [](auto& d, auto w) { click(d, w, 60, 300); }},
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
        {"coin_found", prepared("library"), 1500, [](auto& d, auto w) { click(d, w, 954, 320); }},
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

class WholeGamePlay : public SamplePlay {
protected:
    void PlayHurried(std::uint64_t sleep_ms, bool frame_repeat);
};

// The colour as a 16-bit picture (5, 6 and 5 bits) shows it.
std::uint32_t as_16_bit(std::uint32_t rgb)
{
    const auto channel = [rgb](int shift, int bits) {
        const std::uint32_t kept = ((rgb >> shift) & 255u) >> (8 - bits);
        return ((kept << (8 - bits)) | (kept >> (2 * bits - 8))) << shift;
    };
    return channel(16, 5) | channel(8, 6) | channel(0, 5);
}

// Whether each channel of the two colours is within a level.
bool within_a_level(std::uint32_t a, std::uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(channel(a, shift) - channel(b, shift)) > 1)
            return false;
    return true;
}

// The room is the current scene and the last frame shown has its wall's
// own colour at the point (or that colour in 16 bits), within a level in
// every channel: the change's picture has gone from it as far as an eye
// can tell.
Condition room_shows(std::string name, int x, int y, std::uint32_t rgb)
{
    return [name, x, y, rgb](App& app) {
        Kiln::D3DInterfaceImpl* d3d = Kiln::InterfaceOf(&app);
        if (current_scene_name() != name || !d3d || !d3d->HasDevice())
            return false;
        const platform::d3d9::frame shown = d3d->GetDevice().d3d_device()->last_presented();
        if (shown.width != 1024 || shown.pixels.size() != 1024u * 768u)
            return false;
        const std::uint32_t got = shown.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) & 0xFFFFFFu;
        return within_a_level(got, rgb) || within_a_level(got, as_16_bit(rgb));
    };
}

// A player in a hurry clicks a door as soon as the room shows whole, by
// each kind of change (the gates' and the small doors' "fade", the zooms,
// the other doors' "default", the book's "change_scene" with a fade), in
// every room of the sample that a door leads to: every click is taken, and
// recorded, so the replay goes the same way.
const WaitScript& hurried_script()
{
    const auto click_at = [](int x, int y) { return [x, y](auto& d, auto w) { click(d, w, x, y); }; };
    // No frame is kept: the click goes in the sleep right after the frame
    // that shows the room, before any update.
    const auto hurry = [](Condition room, Input door) { return WaitStep{nullptr, room, 0, door, false, true}; };
    const Condition hall = room_shows("hall", 300, 100, 0x504070u);
    const Condition garden = room_shows("garden", 100, 100, 0x306030u);
    const Condition library = room_shows("library", 300, 100, 0x304060u);
    const Condition cellar = room_shows("cellar", 100, 66, 0x282828u);
    const auto left_door = click_at(70, 320);
    const auto right_door = click_at(954, 320);
    static const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, click_at(512, 330)},
        {"garden", in_scene("garden"), 800, click_at(60, 300)},
        hurry(hall, left_door),
        hurry(garden, click_at(932, 468)),
        hurry(room_shows("room", 300, 250, 0x283848u), click_at(932, 468)),
        hurry(garden, click_at(60, 300)),
        hurry(hall, click_at(700, 150)),
        hurry(room_shows("studio", 300, 100, 0x1C3A3Au), left_door),
        hurry(hall, right_door),
        hurry(library, click_at(500, 440)),
        hurry(cellar, right_door),
        hurry(room_shows("workshop", 300, 100, 0x4A3A2Au), right_door),
        hurry(room_shows("parlour", 300, 100, 0x2A4A5Au), left_door),
        hurry(room_shows("workshop", 300, 100, 0x4A3A2Au), left_door),
        hurry(cellar, left_door),
        hurry(hall, right_door),
        hurry(library, right_door),
        hurry(room_shows("study", 300, 100, 0x305048u), right_door),
        hurry(room_shows("storeroom", 300, 100, 0x584030u), left_door),
        hurry(room_shows("study", 300, 100, 0x305048u), left_door),
        hurry(library, left_door),
        {"hall_last", hall, 0, Key(platform::VK_ESCAPE)},
        {"game_menu", clickable_screen("GameMenuScreen"), 600, click_at(512, 484)},
        {"menu_end", clickable_screen("MainMenu"), 1000, click_at(512, 570)},
    };
    return steps;
}

// Every frame drawn while a change of scene is under way is read against
// the room the hurried player waits for, as the player reads it: one that
// shows the room within a level would take a click that the change drops.
void watch_changes(PlayRun& run, std::vector<std::string>& finished_looking)
{
    run.on_frame = [&run, &finished_looking](App& app) {
        const kv::KelvaneGame* game = running_game();
        if (!game || !game->is_changing_scene() || run.next_step >= run.steps->size())
            return;
        const WaitStep& step = (*run.steps)[run.next_step];
        if (step.at_once && step.ready && step.ready(app))
            finished_looking.push_back(current_scene_name() + " at update " + std::to_string(app.mUpdateCount));
    };
}

// The number of pixels of a rectangle of the frame that pass a test of
// their red, green and blue.
template <class Test>
int pixels_where(const PlayRun& run, const std::string& name, int x, int y, int width, int height, Test test)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col) {
            const std::uint32_t c = pixel(run, name, col, row);
            count += test(channel(c, 16), channel(c, 8), channel(c, 0)) ? 1 : 0;
        }
    return count;
}

// The word list's names (240, 224, 176) and the strike line (pure red).
bool name_colour(int r, int g, int b) { return r > 200 && g > 200 && b > 140 && b < 200; }
bool strike_red(int r, int g, int b) { return r > 200 && g < 80 && b < 80; }

TEST_F(WholeGamePlay, PlayedFromTheStartToTheCreditsAndReplayedExactly)
{
    PlayRun recorded;
    recorded.steps = &script();
    recorded.give_up_ms = give_up_ms;
    recorded.counters = {"wrong_uses"};
    ASSERT_EQ(Play(recorded, "orvelle -record -demofile=" + DemoPath()), ov::exit_normal);
    EXPECT_FALSE(recorded.gave_up) << "the run stopped at step " << recorded.next_step;
    EXPECT_EQ(recorded.next_step, script().size());
    const auto at = [&](const char* name) -> const Checkpoint& { return recorded.seen[name]; };

    // The interface along the top: its strip, and the word list of the
    // garden's three items, centred in the list's 48 rows (the names' 16
    // rows from 24); a found item's name is struck out through its middle
    // and stays so.
    EXPECT_TRUE(Shows(recorded, "garden", 10, 10, 0x402818u)) << "the interface's strip";
    EXPECT_TRUE(Shows(recorded, "garden", 280, 12, 0x201008u)) << "the word list";
    EXPECT_GT(pixels_where(recorded, "garden", 272, 24, 480, 16, name_colour), 100) << "the names";
    EXPECT_EQ(pixels_where(recorded, "garden", 272, 8, 480, 16, name_colour), 0) << "names above the middle";
    EXPECT_EQ(pixels_where(recorded, "garden", 272, 40, 480, 16, name_colour), 0) << "names on the bottom edge";
    EXPECT_EQ(pixels_where(recorded, "garden", 272, 8, 480, 48, strike_red), 0);
    EXPECT_GT(pixels_where(recorded, "apple_found", 272, 31, 480, 2, strike_red), 30) << "the apple's name is not struck";
    EXPECT_EQ(pixels_where(recorded, "apple_found", 272, 8, 480, 23, strike_red), 0) << "a line above the name";
    EXPECT_EQ(pixels_where(recorded, "apple_found", 272, 33, 480, 23, strike_red), 0) << "a line below the name's middle";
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
    EXPECT_TRUE(Changing(recorded, "leaving_garden", 300, 100, 0x306030u, 0x504070u))
        << "kept at update " << at("leaving_garden").update << " in scene " << at("leaving_garden").scene
        << ", the click at update " << at("apple_found").update;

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
    // The vase's name, with the number of its halves while two are left.
    const int vase_name = pixels_where(recorded, "hall_lit", 272, 24, 480, 16, name_colour);
    EXPECT_GT(vase_name, 40) << "no name on the list";
    EXPECT_GT(pixels_where(recorded, "vase_half_found", 272, 24, 480, 16, name_colour), 40) << "no name on the list";
    EXPECT_GT(vase_name, pixels_where(recorded, "vase_half_found", 272, 24, 480, 16, name_colour))
        << "the number of halves left";
    // The hall lists one name at a time: its word list has one column as
    // wide as the list, so each name sits in the list's middle third, where
    // the garden's three columns put their middle name.
    EXPECT_GT(pixels_where(recorded, "garden", 272, 24, 160, 16, name_colour), 40) << "the garden's left name";
    EXPECT_GT(pixels_where(recorded, "garden", 592, 24, 160, 16, name_colour), 40) << "the garden's right name";
    for (const char* name : {"hall_lit", "vase_half_found", "vase_found", "candle_found"}) {
        EXPECT_GT(pixels_where(recorded, name, 432, 24, 160, 16, name_colour), 40) << name << ": no name in the middle";
        EXPECT_EQ(pixels_where(recorded, name, 272, 8, 160, 48, name_colour), 0) << name << ": a name on the left";
        EXPECT_EQ(pixels_where(recorded, name, 592, 8, 160, 48, name_colour), 0) << name << ": a name on the right";
    }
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
    EXPECT_EQ(at("torch_in_hand").counters.at("wrong_uses"), 0);
    // Used on the wall, it answers with its default actions and stays.
    EXPECT_EQ(at("wrong_use").counters.at("wrong_uses"), 1);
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
    ExpectReplaySame(recorded);
}

TEST_F(WholeGamePlay, ADoorClickedAsSoonAsTheRoomShowsIsTaken)
{
    PlayRun recorded;
    recorded.steps = &hurried_script();
    recorded.give_up_ms = give_up_ms;
    std::vector<std::string> finished_looking;
    watch_changes(recorded, finished_looking);
    ASSERT_EQ(Play(recorded, "orvelle -record -demofile=" + DemoPath()), ov::exit_normal);
    EXPECT_FALSE(recorded.gave_up) << "the run stopped at step " << recorded.next_step;
    EXPECT_TRUE(finished_looking.empty()) << "a frame of a change that looks finished: " << finished_looking.front();
    ASSERT_EQ(recorded.next_step, hurried_script().size());
    EXPECT_EQ(recorded.seen["hall_last"].scene, "hall");
    ExpectReplaySame(recorded);
}

// The hurried player's run at a pace of its own, not recorded.
void WholeGamePlay::PlayHurried(std::uint64_t sleep_ms, bool frame_repeat)
{
    PlayRun run;
    run.steps = &hurried_script();
    run.give_up_ms = give_up_ms;
    run.sleep_ms = sleep_ms;
    run.frame_repeat = frame_repeat;
    std::vector<std::string> finished_looking;
    watch_changes(run, finished_looking);
    ASSERT_EQ(Play(run, "orvelle"), ov::exit_normal);
    EXPECT_FALSE(run.gave_up) << "the run stopped at step " << run.next_step;
    EXPECT_TRUE(finished_looking.empty()) << "a frame of a change that looks finished: " << finished_looking.front();
    ASSERT_EQ(run.next_step, hurried_script().size());
    EXPECT_EQ(run.seen["hall_last"].scene, "hall");
}

// At 83 ms an update a fade comes a few levels short of its end at an
// update (the veils' 250 ms and the picture's 500 ms leave 1 and 2 ms), and
// at 16 ms, a player's 60 frames a second, each frame moves the fades a
// little: the frame before the end must not look like the room, so the
// click right after the first frame that does is taken, whether the device
// repeats still frames or draws each one.
TEST_F(WholeGamePlay, ADoorClickedAsSoonAsTheRoomShowsIsTakenWhenAFadeEndsALevelShort) { PlayHurried(83, true); }

TEST_F(WholeGamePlay, ADoorClickedAsSoonAsTheRoomShowsIsTakenWhenAFadeEndsALevelShortWithEveryFrameDrawn)
{
    PlayHurried(83, false);
}

TEST_F(WholeGamePlay, ADoorClickedAsSoonAsTheRoomShowsIsTakenAtSixtyFramesASecond) { PlayHurried(16, true); }

TEST_F(WholeGamePlay, ADoorClickedAsSoonAsTheRoomShowsIsTakenAtSixtyFramesASecondWithEveryFrameDrawn)
{
    PlayHurried(16, false);
}

} // namespace

} // namespace whole_game_test
