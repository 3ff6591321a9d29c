// The sample's rooms of task lists and the hint, played by the program on a
// display without a screen from the first screen, by scripted input alone.
// Run 1 follows the script and records a demo file; run 2 replays it, and
// the frames kept at the checkpoints match bit for bit. Each step waits for
// the state it needs, read through the engine's public faces, and each
// checkpoint probes the frame's pixels and the game's state.
//
// What of the game the play reaches, by checkpoint:
//
// | capability                                  | checkpoints                                         |
// |---------------------------------------------|-----------------------------------------------------|
// | 1. scenes joined by exit rectangles         | library, study, storeroom, study_between, study_again |
// | 3. find by type (the inventory's type slot) | study, gem_taken, gems_collected                    |
// | 3. find by silhouette (the board)           | study, fish_found, contours_found                   |
// | 3. the text task list                       | storeroom, clock_wound, study_between, storeroom_again, skipped |
// | 3. the collect-items panel                  | storeroom, hammer_taken, study_between, skipped     |
// | 6. the hint: a press marks a findable item  | study, hint_shown                                   |
// | 6. the hint: charging (its time left shown) | hint_shown, charge_tip, hint_charging, penalty_over |
// | 6. the click penalty                        | four_misses, penalty, penalty_over                  |
// | 6. the skip button on a skippable block     | storeroom, storeroom_again, skipped                 |
// | 1. a sub-scene (shown by the skip)          | skipped                                             |

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/engine/interface/HintCharge.h"
#include "game/engine/interface/HintGameObject.h"
#include "game/engine/interface/TasksGameObject.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/objects/TakeableSceneObjects.h"
#include "game/world/services/NecessaryObjectsByContourSceneObject.h"
#include "game/world/services/NecessaryObjectsByTypeSceneObject.h"
#include "support/game/product/play_fixture.h"

namespace task_lists_play_test {

namespace {

using namespace product_play;

// Past this much virtual time the run is closed.
constexpr std::uint64_t give_up_ms = 120000;

// The window shows the middle of the screen-wide scenes: window x = scene
// x - 128. Rectangles are those of sample/sample_world.py and
// sample/task_rooms.py.
const WaitScript& script()
{
    static const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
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
        // The storeroom lists two text tasks and the two items to collect:
        // the clock is wound and the hammer taken by hand.
        {"storeroom", in_scene("storeroom"), 1500, [](auto& d, auto w) { click(d, w, 340, 260); }},
        {"clock_wound", nullptr, 1000, [](auto& d, auto w) { click(d, w, 288, 584); }},
        // The study, left to in the middle of the tasks, shows none of the
        // storeroom's panels; back in the storeroom they show again.
        {"hammer_taken", nullptr, 2000, [](auto& d, auto w) { click(d, w, 70, 320); }},
        {"study_between", in_scene("study"), 800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        // The tidying block has run its three seconds: the skip button, in
        // the hint button's place, skips it to the tidy storeroom, doing
        // what was left of its tasks: the drawer is opened and the saw taken.
        {"storeroom_again", in_scene("storeroom"), 1000, [](auto& d, auto w) { click(d, w, 72, 32); }},
        {"skipped", nullptr, 2000, [](auto& d, auto w) { click(d, w, 70, 320); }},
        // Back in the study, as it was left; then out by the in-game menu.
        {"study_again", in_scene("study"), 800, [](auto& d, auto w) { key(d, w, platform::VK_ESCAPE); }},
        {nullptr, top_screen_is("GameMenuScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 484); }},
        {"menu_end", top_screen_is("MainMenu"), 1000, [](auto& d, auto w) { click(d, w, 512, 570); }},
    };
    return steps;
}

std::string names_of(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// The state of the task lists, the inventory, the hint and the skippable
// blocks at a checkpoint: the inventory's items ("slots"), the text task
// list's tasks ("tasks"), the silhouettes' board ("contours"), the gems
// still to find ("gems", -1 without the task), the hint's charge
// ("charge") and the current block and its progress ("block", "progress").
void read_state(std::map<std::string, std::string>& state)
{
    const kv::KelvaneGame* game = running_game();
    if (!game)
        return;
    std::vector<std::string> names;
    if (auto inventory = std::dynamic_pointer_cast<kv::InventoryGameObject>(kv::find_inventory_game_object(*game)))
        for (std::size_t i = 0; i < inventory->slots_count(); ++i)
            if (const auto item = inventory->item_at(i).lock())
                names.push_back(item->item_name());
    state["slots"] = names_of(names);
    names.clear();
    if (auto tasks = std::dynamic_pointer_cast<kv::TasksGameObject>(kv::find_tasks_game_object(*game)))
        names = tasks->active_tasks();
    state["tasks"] = names_of(names);
    char charge[16] = "-1";
    if (auto hint = std::dynamic_pointer_cast<kv::HintChargeAccess>(kv::find_hint_game_object(*game)))
        std::snprintf(charge, sizeof charge, "%.4f", static_cast<double>(hint->charge()));
    state["charge"] = charge;
    const auto* scene = dynamic_cast<const kv::KelvaneScene*>(game->current_base_scene().get());
    if (!scene)
        return;
    names.clear();
    if (auto list = kv::find_scene_object_of<kv::NecessaryObjectsByContourSceneObject>(*scene))
        for (const auto& item : list->listed())
            if (const auto* named = dynamic_cast<const kv::RenderableSceneObjectFace*>(item.get()))
                names.push_back(named->name());
    state["contours"] = names_of(names);
    int gems = -1;
    if (auto list = kv::find_scene_object_of<kv::NecessaryObjectsByTypeSceneObject>(*scene))
        if (auto entry = kv::find_items_by_type_entry(list->entries(), "gem"))
            gems = static_cast<int>(entry->remaining());
    state["gems"] = std::to_string(gems);
    state["block"] = scene->skipable_blocks_manager().current_block();
    char progress[16] = "0";
    if (!state["block"].empty())
        std::snprintf(progress, sizeof progress, "%.4f",
                      static_cast<double>(scene->skipable_blocks_manager().progress(state["block"])));
    state["progress"] = progress;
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
constexpr std::uint32_t study_wall = 0x305048u, study_floor = 0x203028u, storeroom_wall = 0x584030u,
                        storeroom_floor = 0x382418u, door_panel = 0x503820u, board = 0x182838u, ring = 0xF040F0u,
                        hint_face = 0x3070C0u, hint_charging = 0x606060u, hammer_handle = 0xB08040u, hammer_head = 0x707880u,
                        saw_blade = 0xD0D8E0u, tip = 0xF0D060u, skip_face = 0xC07020u, skip_charging = 0x806850u,
                        tidy_wall = 0x607048u, tidy_shelf = 0xA07040u, drawer_open = 0x201008u;
// Inside the drawer's front, in the window.
constexpr int drawer_x = 600, drawer_y = 480;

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

class TaskListsPlay : public SamplePlay {};

TEST_F(TaskListsPlay, TaskListsHintAndPenaltyPlayedAndReplayedExactly)
{
    PlayRun recorded;
    recorded.steps = &script();
    recorded.give_up_ms = give_up_ms;
    recorded.read_state = &read_state;
    ASSERT_EQ(Play(recorded, "orvelle -record -demofile=" + DemoPath()), ov::exit_normal);
    EXPECT_FALSE(recorded.gave_up) << "the run stopped at step " << recorded.next_step;
    EXPECT_EQ(recorded.next_step, script().size());
    const auto at = [&](const char* name) -> const Checkpoint& { return recorded.seen[name]; };
    const auto state = [&](const char* name, const char* key) {
        const auto& kept = at(name).state;
        const auto found = kept.find(key);
        return found == kept.end() ? std::string("none") : found->second;
    };
    const auto number = [&](const char* name, const char* key) {
        const std::string text = state(name, key);
        return text == "none" ? -2.0f : std::stof(text);
    };
    const auto charge = [&](const char* name) { return number(name, "charge"); };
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
    EXPECT_EQ(number("study", "gems"), 3.0f);
    EXPECT_EQ(state("study", "slots"), "gem");
    EXPECT_EQ(number("gem_taken", "gems"), 2.0f);
    EXPECT_TRUE(Shows(recorded, "gem_taken", 224, 524, study_wall)) << "the red gem is still there";
    EXPECT_TRUE(Shows(recorded, "gem_taken", 152, 716, 0xE02040u)) << "the type's slot in the open inventory";
    EXPECT_TRUE(Shows(recorded, "gem_taken", 444, 644, 0x20C060u)) << "the green gem is gone";
    EXPECT_EQ(number("gems_collected", "gems"), -1.0f) << "the type's task is not over";
    EXPECT_EQ(state("gems_collected", "slots"), "gem_collected");
    EXPECT_TRUE(Shows(recorded, "gems_collected", 444, 644, study_floor));
    EXPECT_TRUE(Shows(recorded, "gems_collected", 784, 624, study_floor));

    // Find by silhouette: the board in the strip lists the three objects,
    // each cell a white silhouette; a found object fades and leaves both
    // the room and the board.
    EXPECT_TRUE(Shows(recorded, "study", 280, 12, board)) << "the board";
    EXPECT_TRUE(Shows(recorded, "study", 332, 332, 0xF08020u)) << "the fish";
    EXPECT_TRUE(Shows(recorded, "study", 592, 272, 0xF0E020u)) << "the star";
    EXPECT_TRUE(Shows(recorded, "study", 732, 432, 0x9040C0u)) << "the bell";
    // The board's order is drawn, and where the draw falls follows the
    // script's input, which waits on loadings of real length: the recording
    // may draw another order from run to run (its replay the same).
    const std::string contours = state("study", "contours");
    std::vector<std::string> listed;
    for (std::size_t at = 0; at < contours.size();) {
        const std::size_t end = std::min(contours.find(' ', at), contours.size());
        listed.push_back(contours.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_TRUE(
        std::is_permutation(listed.begin(), listed.end(), std::vector<std::string>{"bell", "fish", "star"}.begin()) &&
        listed.size() == 3)
        << contours;
    for (int cell : {0, 1, 2})
        EXPECT_GT(cell_whites("study", cell), 40) << "cell " << cell << " shows no silhouette";
    std::vector<std::string> left = listed;
    left.erase(std::remove(left.begin(), left.end(), "fish"), left.end());
    EXPECT_EQ(state("fish_found", "contours"), names_of(left)) << "the others keep their order";
    EXPECT_TRUE(Shows(recorded, "fish_found", 332, 332, study_wall)) << "the fish is still there";
    EXPECT_GT(cell_whites("fish_found", 0), 40);
    EXPECT_GT(cell_whites("fish_found", 1), 40);
    EXPECT_EQ(cell_whites("fish_found", 2), 0) << "the fish's silhouette is still on the board";
    EXPECT_EQ(state("contours_found", "contours"), "");
    for (int cell : {0, 1, 2})
        EXPECT_EQ(cell_whites("contours_found", cell), 0) << "cell " << cell;
    EXPECT_TRUE(Shows(recorded, "contours_found", 592, 272, study_wall));
    EXPECT_TRUE(Shows(recorded, "contours_found", 732, 432, study_wall));

    // The hint, charged, marks one listed object of the board with its ring
    // (chosen by the game's random source) and spends its charge.
    EXPECT_FLOAT_EQ(charge("study"), 1.0f);
    EXPECT_TRUE(Shows(recorded, "study", 20, 12, hint_face)) << "the charged hint button";
    EXPECT_EQ(pixels_of(recorded, "study", 0, 64, 1024, 640, ring), 0);
    struct Ringed {
        const char* name;
        int x, y;
    };
    int rings = 0;
    for (const Ringed object : {Ringed{"fish", 332, 332}, Ringed{"star", 592, 272}, Ringed{"bell", 732, 432}}) {
        const int pixels = pixels_of(recorded, "hint_shown", object.x - 48, object.y - 48, 96, 96, ring);
        EXPECT_TRUE(pixels == 0 || pixels > 1000) << object.name << ": " << pixels;
        rings += pixels > 1000 ? 1 : 0;
    }
    EXPECT_EQ(rings, 1) << "the hint rings one object";
    // It charges again over its thirty seconds, the button's charging face
    // showing, and is charged when the player comes back to the study.
    EXPECT_LT(charge("hint_shown"), 0.1f);
    EXPECT_TRUE(Shows(recorded, "hint_shown", 20, 12, hint_charging)) << "the hint button is not charging";
    EXPECT_GT(charge("hint_charging"), charge("hint_shown"));
    EXPECT_GT(charge("gems_collected"), charge("hint_charging"));
    EXPECT_GT(charge("penalty_over"), charge("gems_collected"));
    EXPECT_LT(charge("penalty_over"), 1.0f);
    EXPECT_TRUE(Shows(recorded, "hint_charging", 20, 12, hint_charging));
    // The time left, under the cursor over the charging button, counts
    // down as the charge grows.
    EXPECT_EQ(pixels_of(recorded, "hint_shown", 0, 0, 240, 64, tip), 0);
    EXPECT_GT(pixels_of(recorded, "charge_tip", 0, 0, 240, 64, tip), 20) << "no time left over the button";
    EXPECT_GT(pixels_of(recorded, "hint_charging", 0, 0, 240, 64, tip), 20) << "no time left over the button";
    EXPECT_NE(tip_text(recorded, "charge_tip"), tip_text(recorded, "hint_charging")) << "the time left stands still";
    EXPECT_TRUE(Shows(recorded, "penalty_over", 20, 12, hint_charging));
    EXPECT_FLOAT_EQ(charge("study_again"), 1.0f);
    EXPECT_TRUE(Shows(recorded, "study_again", 20, 12, hint_face) || Shows(recorded, "study_again", 20, 12, 0x50A0F0u))
        << "the hint button is not charged again";

    // The click penalty: four misses leave the room as it is; the fifth
    // veils the screen and locks the input (a click on the door does not
    // lead out), until the veil has played through.
    EXPECT_TRUE(Shows(recorded, "four_misses", 300, 100, study_wall));
    EXPECT_TRUE(Veiled(recorded, "penalty", 300, 100, study_wall)) << "no veil";
    EXPECT_TRUE(Veiled(recorded, "penalty", 954, 260, door_panel)) << "no veil";
    EXPECT_TRUE(Veiled(recorded, "penalty", 20, 12, hint_charging)) << "the strip at the top is bare";
    EXPECT_EQ(at("penalty_over").scene, "study") << "the door's click went through the penalty";
    EXPECT_TRUE(Shows(recorded, "penalty_over", 300, 100, study_wall)) << "the veil stays";

    // The storeroom: the text task list names the two tasks, one line each;
    // a task done leaves the list. The collect-items panel pictures the
    // hammer and the saw until each is taken.
    EXPECT_EQ(at("storeroom").scene, "storeroom");
    EXPECT_TRUE(Shows(recorded, "storeroom", 300, 400, storeroom_wall));
    EXPECT_EQ(state("storeroom", "tasks"), "wind_clock open_drawer");
    for (int line : {0, 1})
        EXPECT_GT(white_pixels(recorded, "storeroom", lines_x, line_y[line], line_width, line_height), 50) << line;
    EXPECT_EQ(state("clock_wound", "tasks"), "open_drawer");
    EXPECT_GT(white_pixels(recorded, "clock_wound", lines_x, line_y[0], line_width, line_height), 50);
    EXPECT_EQ(white_pixels(recorded, "clock_wound", lines_x, line_y[1], line_width, line_height), 0);

    const auto in_panel = [&](const char* name, std::uint32_t rgb) {
        return pixels_of(recorded, name, collect_x, collect_y, collect_width, collect_height, rgb);
    };
    EXPECT_GT(in_panel("storeroom", hammer_head), 100) << "the hammer's picture";
    EXPECT_GT(in_panel("storeroom", saw_blade), 100) << "the saw's picture";
    EXPECT_TRUE(Shows(recorded, "clock_wound", 288, 584, hammer_handle)) << "the hammer";
    EXPECT_TRUE(Shows(recorded, "clock_wound", 868, 344, saw_blade)) << "the saw";
    EXPECT_EQ(state("hammer_taken", "slots"), "hammer");
    EXPECT_TRUE(Shows(recorded, "hammer_taken", 288, 584, storeroom_floor)) << "the hammer is still there";
    EXPECT_EQ(in_panel("hammer_taken", hammer_head), 0) << "the hammer is still to collect";
    EXPECT_GT(in_panel("hammer_taken", saw_blade), 100);

    // The task panels are the storeroom's: the study, with a task and an
    // item still to do, shows neither the task's line nor the saw's
    // picture over its wall; the storeroom shows them again.
    EXPECT_EQ(state("study_between", "tasks"), "open_drawer");
    EXPECT_EQ(white_pixels(recorded, "study_between", lines_x, line_y[0], line_width, line_height), 0);
    EXPECT_EQ(in_panel("study_between", saw_blade), 0) << "the collect-items panel in the study";
    EXPECT_TRUE(Shows(recorded, "study_between", 100, 100, study_wall));
    EXPECT_GT(white_pixels(recorded, "storeroom_again", lines_x, line_y[0], line_width, line_height), 50);
    EXPECT_GT(in_panel("storeroom_again", saw_blade), 100);

    // The storeroom's start enters the tidying block: the skip button takes
    // the hint button's place, charging, and once the block has run its
    // three seconds it skips it: the drawer's task is done, the saw taken
    // into the inventory and the tidy storeroom shown; the hint comes back.
    EXPECT_EQ(state("storeroom", "block"), "tidy_up");
    EXPECT_LT(number("storeroom", "progress"), 1.0f);
    EXPECT_TRUE(Shows(recorded, "storeroom", 20, 12, skip_charging)) << "no charging skip button";
    EXPECT_EQ(state("storeroom_again", "block"), "tidy_up");
    EXPECT_FLOAT_EQ(number("storeroom_again", "progress"), 1.0f);
    EXPECT_TRUE(Shows(recorded, "storeroom_again", 20, 12, skip_face) ||
                Shows(recorded, "storeroom_again", 20, 12, 0xE09040u))
        << "no skip button";
    EXPECT_EQ(at("storeroom_again").sub_scene, "");
    EXPECT_EQ(state("skipped", "block"), "");
    EXPECT_EQ(state("skipped", "tasks"), "");
    EXPECT_EQ(state("skipped", "slots"), "hammer saw");
    EXPECT_EQ(white_pixels(recorded, "skipped", lines_x, line_y[0], line_width, 2 * line_height), 0);
    EXPECT_EQ(in_panel("skipped", saw_blade), 0) << "the saw is still to collect";
    EXPECT_EQ(at("skipped").sub_scene, "tidy");
    EXPECT_TRUE(Shows(recorded, "skipped", 300, 400, tidy_wall)) << "the tidy storeroom's wall";
    EXPECT_TRUE(Shows(recorded, "skipped", 500, 308, tidy_shelf)) << "the shelf";
    EXPECT_TRUE(Shows(recorded, "skipped", drawer_x, drawer_y, drawer_open)) << "the drawer is closed";
    EXPECT_TRUE(Shows(recorded, "skipped", 20, 12, hint_face) || Shows(recorded, "skipped", 20, 12, 0x50A0F0u) ||
                Shows(recorded, "skipped", 20, 12, hint_charging))
        << "the hint button is not back";

    // The study again, as it was left: the same scene, its finds gone. The
    // study's own collected item stayed behind (a scene's items leave the
    // inventory in other scenes); the storeroom's global tools came along.
    EXPECT_EQ(at("study_again").scene_object, at("study").scene_object);
    EXPECT_TRUE(Shows(recorded, "study_again", 224, 524, study_wall));
    EXPECT_TRUE(Shows(recorded, "study_again", 592, 272, study_wall));
    EXPECT_EQ(state("study_again", "contours"), "");
    EXPECT_EQ(state("study_again", "slots"), "hammer saw");
    EXPECT_NE(at("menu_end").top_screen.find("MainMenu"), std::string::npos);

    ASSERT_EQ(recorded.next_step, script().size());
    ExpectReplaySame(recorded);
}

// The storeroom's tasks done by hand, without the skip: the clock, the
// drawer, the hammer and the saw. Rectangles as in script().
const WaitScript& by_hand_script()
{
    static const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, [](auto& d, auto w) { click(d, w, 512, 330); }},
        {nullptr, in_scene("garden"), 800, [](auto& d, auto w) { click(d, w, 60, 300); }},
        {nullptr, in_scene("hall"), 800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {nullptr, in_scene("library"), 800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {nullptr, in_scene("study"), 800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {"storeroom", in_scene("storeroom"), 1000, [](auto& d, auto w) { click(d, w, 340, 260); }},
        {nullptr, nullptr, 800, [](auto& d, auto w) { click(d, w, 640, 500); }},
        {nullptr, nullptr, 800, [](auto& d, auto w) { click(d, w, 288, 584); }},
        {"last_tool", nullptr, 1500, [](auto& d, auto w) { click(d, w, 868, 344); }},
        {"tidied", nullptr, 2500, [](auto& d, auto w) { key(d, w, platform::VK_ESCAPE); }},
        {nullptr, top_screen_is("GameMenuScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 484); }},
        {"menu_end", top_screen_is("MainMenu"), 1000, [](auto& d, auto w) { click(d, w, 512, 570); }},
    };
    return steps;
}

// The last of the storeroom's tasks done by hand ends the tidying block:
// the skip button gives its place back to the hint's, and the storeroom
// is left as the skip leaves it: tidy, its drawer open.
TEST_F(TaskListsPlay, TasksDoneByHandEndTheTidyingBlock)
{
    PlayRun run;
    run.steps = &by_hand_script();
    run.give_up_ms = give_up_ms;
    // Beside the state, what the hint would point at in the storeroom.
    run.read_state = [](std::map<std::string, std::string>& state) {
        read_state(state);
        const kv::KelvaneGame* game = running_game();
        auto* scene = game ? dynamic_cast<kv::KelvaneScene*>(game->current_base_scene().get()) : nullptr;
        if (!scene || scene->name() != "storeroom")
            return;
        auto inventory = std::dynamic_pointer_cast<kv::InventoryGameObject>(kv::find_inventory_game_object(*game));
        const auto hint = kv::Hinter().find_hint(*scene, inventory.get());
        state["hint"] = hint ? hint->describe() : "";
    };
    ASSERT_EQ(Play(run, "orvelle"), ov::exit_normal);
    EXPECT_FALSE(run.gave_up) << "the run stopped at step " << run.next_step;
    ASSERT_EQ(run.next_step, by_hand_script().size());
    const auto state = [&](const char* name, const char* key) {
        const auto& kept = run.seen[name].state;
        const auto found = kept.find(key);
        return found == kept.end() ? std::string("none") : found->second;
    };
    EXPECT_EQ(state("storeroom", "block"), "tidy_up");
    // Three of the four done: the block goes on.
    EXPECT_EQ(state("last_tool", "tasks"), "");
    EXPECT_EQ(state("last_tool", "slots"), "hammer");
    EXPECT_EQ(state("last_tool", "block"), "tidy_up");
    EXPECT_TRUE(Shows(run, "last_tool", 20, 12, skip_face) || Shows(run, "last_tool", 20, 12, 0xE09040u))
        << "no skip button";

    EXPECT_EQ(state("tidied", "slots"), "hammer saw");
    EXPECT_EQ(state("tidied", "block"), "");
    EXPECT_EQ(run.seen["last_tool"].sub_scene, "");
    EXPECT_TRUE(Shows(run, "last_tool", 300, 400, storeroom_wall));
    EXPECT_EQ(run.seen["tidied"].sub_scene, "tidy");
    EXPECT_TRUE(Shows(run, "tidied", 300, 400, tidy_wall)) << "the tidy storeroom's wall";
    EXPECT_TRUE(Shows(run, "tidied", 500, 308, tidy_shelf)) << "the shelf";
    EXPECT_TRUE(Shows(run, "tidied", drawer_x, drawer_y, drawer_open)) << "the drawer is closed";
    EXPECT_TRUE(Shows(run, "tidied", 20, 12, hint_face) || Shows(run, "tidied", 20, 12, 0x50A0F0u) ||
                Shows(run, "tidied", 20, 12, hint_charging))
        << "the hint button is not back";
    EXPECT_FALSE(Shows(run, "tidied", 20, 12, skip_face)) << "the skip button stays";
    EXPECT_EQ(state("tidied", "hint"), "") << "something is left to do";
}

// A hurried visit: the study left by its left door as soon as it shows and
// come back to at once; the hint pressed, then the gems and an object of
// the board clicked. Rectangles as in script().
const WaitScript& hurried_script()
{
    static const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, [](auto& d, auto w) { click(d, w, 512, 330); }},
        {nullptr, in_scene("garden"), 800, [](auto& d, auto w) { click(d, w, 60, 300); }},
        {nullptr, in_scene("hall"), 800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {nullptr, in_scene("library"), 800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {nullptr, in_scene("study"), 100, [](auto& d, auto w) { click(d, w, 70, 320); }},
        {nullptr, in_scene("library"), 100, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {"study", in_scene("study"), 500, [](auto& d, auto w) { click(d, w, 72, 32); }},
        {"hint_shown", nullptr, 6000, [](auto& d, auto w) { click(d, w, 224, 524); }},
        {nullptr, nullptr, 1500, [](auto& d, auto w) { click(d, w, 444, 644); }},
        {nullptr, nullptr, 1500, [](auto& d, auto w) { click(d, w, 784, 624); }},
        {"gems_collected", nullptr, 3000, [](auto& d, auto w) { click(d, w, 332, 332); }},
        {"fish_clicked", nullptr, 1500, [](auto& d, auto w) { key(d, w, platform::VK_ESCAPE); }},
        {nullptr, top_screen_is("GameMenuScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 484); }},
        {"menu_end", top_screen_is("MainMenu"), 1000, [](auto& d, auto w) { click(d, w, 512, 570); }},
    };
    return steps;
}

// The gems of a study left at once and come back to are taken as those of
// a study stayed in.
TEST_F(TaskListsPlay, GemsTakenAfterAHurriedVisit)
{
    PlayRun run;
    run.steps = &hurried_script();
    run.give_up_ms = give_up_ms;
    run.read_state = &read_state;
    ASSERT_EQ(Play(run, "orvelle"), ov::exit_normal);
    EXPECT_FALSE(run.gave_up) << "the run stopped at step " << run.next_step;
    ASSERT_EQ(run.next_step, hurried_script().size());
    const auto state = [&](const char* name, const char* key) {
        const auto& kept = run.seen[name].state;
        const auto found = kept.find(key);
        return found == kept.end() ? std::string("none") : found->second;
    };
    EXPECT_EQ(state("study", "gems"), "3");
    EXPECT_EQ(state("study", "slots"), "gem");
    EXPECT_EQ(state("hint_shown", "gems"), "3");
    EXPECT_EQ(state("gems_collected", "gems"), "-1") << "the gems were not taken";
    EXPECT_EQ(state("gems_collected", "slots"), "gem_collected");
    EXPECT_TRUE(Shows(run, "gems_collected", 224, 524, study_wall)) << "the red gem is still there";
    EXPECT_TRUE(Shows(run, "gems_collected", 444, 644, study_floor)) << "the green gem is still there";
    EXPECT_TRUE(Shows(run, "gems_collected", 784, 624, study_floor)) << "the blue gem is still there";
    EXPECT_EQ(state("fish_clicked", "contours").find("fish"), std::string::npos) << "the fish was not found";
}

// The red gem clicked and the study left at once, while the gem flies to
// the inventory; the storeroom, then the study again, where the other two
// gems are taken. Rectangles as in script().
const WaitScript& gem_in_the_air_script()
{
    static const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, [](auto& d, auto w) { click(d, w, 512, 330); }},
        {nullptr, in_scene("garden"), 800, [](auto& d, auto w) { click(d, w, 60, 300); }},
        {nullptr, in_scene("hall"), 800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {nullptr, in_scene("library"), 800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {"study", in_scene("study"), 800, [](auto& d, auto w) { click(d, w, 224, 524); }},
        {"gem_flying", nullptr, 50, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {"storeroom", in_scene("storeroom"), 1500, [](auto& d, auto w) { click(d, w, 70, 320); }},
        {"study_back", in_scene("study"), 800, [](auto& d, auto w) { click(d, w, 444, 644); }},
        {nullptr, nullptr, 1500, [](auto& d, auto w) { click(d, w, 784, 624); }},
        {"gems_collected", nullptr, 3000, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {nullptr, in_scene("storeroom"), 800, [](auto& d, auto w) { click(d, w, 70, 320); }},
        {"study_again", in_scene("study"), 800, [](auto& d, auto w) { key(d, w, platform::VK_ESCAPE); }},
        {nullptr, top_screen_is("GameMenuScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 484); }},
        {"menu_end", top_screen_is("MainMenu"), 1000, [](auto& d, auto w) { click(d, w, 512, 570); }},
    };
    return steps;
}

// A gem in the air when the study is left arrives: it counts when the study
// is come back to, and the other two complete the type; the inventory is
// not held open for it meanwhile.
TEST_F(TaskListsPlay, AGemInTheAirWhenTheStudyIsLeftArrives)
{
    PlayRun run;
    run.steps = &gem_in_the_air_script();
    run.give_up_ms = give_up_ms;
    run.read_state = [](std::map<std::string, std::string>& state) {
        read_state(state);
        const kv::KelvaneGame* game = running_game();
        auto inventory =
            game ? std::dynamic_pointer_cast<kv::InventoryGameObject>(kv::find_inventory_game_object(*game)) : nullptr;
        if (inventory && inventory->show_controller())
            state["held_open"] = inventory->show_controller()->is_requested() ? "yes" : "no";
    };
    ASSERT_EQ(Play(run, "orvelle"), ov::exit_normal);
    EXPECT_FALSE(run.gave_up) << "the run stopped at step " << run.next_step;
    ASSERT_EQ(run.next_step, gem_in_the_air_script().size());
    const auto state = [&](const char* name, const char* key) {
        const auto& kept = run.seen[name].state;
        const auto found = kept.find(key);
        return found == kept.end() ? std::string("none") : found->second;
    };
    EXPECT_EQ(state("study", "gems"), "3");
    EXPECT_EQ(state("gem_flying", "gems"), "3") << "the gem arrived before the study was left";
    EXPECT_EQ(state("storeroom", "held_open"), "no") << "the inventory is held open for the gem";
    EXPECT_EQ(state("study_back", "gems"), "2") << "the gem in the air did not count";
    EXPECT_EQ(state("study_back", "slots"), "gem");
    EXPECT_TRUE(Shows(run, "study_back", 224, 524, study_wall)) << "the red gem is still there";
    EXPECT_EQ(state("gems_collected", "gems"), "-1") << "the type's task is not over";
    EXPECT_EQ(state("gems_collected", "slots"), "gem_collected");
    EXPECT_EQ(state("study_again", "gems"), "-1");
    EXPECT_TRUE(Shows(run, "study_again", 224, 524, study_wall));
}

} // namespace

} // namespace task_lists_play_test
