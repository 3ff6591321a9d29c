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
// | 7. the journal's records kept in the saved game  | cellar_again, then continued (a second run)        |
// | 7. the guide book opens, its back button closes it | guide, guide_book, guide_back_pointed, guide_closed |
// | 8. a balloon with marked-up text                 | parlour, balloon                                   |
// | 8. a question with two answers, different actions | question, answered_help, question_again,          |
// |                                                  | answer_pointed, answered_leave                     |
// | 8. the answers' gifts taken into the inventory   | key_taken, coin_taken, gifts_in_inventory          |
// | 8. an item dialog                                | item_dialog, item_dialog_closed                    |
// | 6. the hint: the letter, then the way on         | parlour, item_dialog_closed, guide_closed, way_on  |
//
// A second play leaves the cellar at once, before its hidden interface
// comes back, and finds the interface in the hall and after a continue.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "game/engine/interface/DiaryGameObject.h"
#include "game/engine/interface/HintCharge.h"
#include "game/engine/interface/HintGameObject.h"
#include "game/engine/screen/KelvaneGameScreen.h"
#include "game/engine/session/Ambrith3Game.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/logic/BaseGame.h"
#include "game/logic/EngineAccess.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/objects/ContainerSceneObjects.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneServices.h"
#include "support/game/product/play_fixture.h"

namespace story_play_test {

namespace {

using namespace product_play;

// Past this much virtual time the run is closed.
constexpr std::uint64_t give_up_ms = 120000;

// The medallion's ring (sample/story.py): circles of 64 around the
// medallion's middle (460, 660), the first 160 above it, the next turned by
// an eighth of a turn, each with its shadow 4 pixels down and right.
constexpr int RING_LEFT = 420, RING_TOP = 460, RING_WIDTH = 200, RING_HEIGHT = 130;
// The keeper's two answers, the lines below his question (16 high, 8
// apart, the first 8 below the question's line).
constexpr int HELP_X = 690, HELP_Y = 190, LEAVE_X = 690, LEAVE_Y = 214;
constexpr int QUESTION_TOP = 158, HELP_TOP = 182, LEAVE_TOP = 206;
// The keeper's gifts, which appear at his hand, and the inventory's first
// two places (80 x 80) while it is open.
constexpr int GIFT_KEY_X = 620, GIFT_KEY_Y = 436, GIFT_COIN_X = 636, GIFT_COIN_Y = 494;
constexpr int INVENTORY_PLACE_X[] = {112, 212}, INVENTORY_PLACE_Y = 676;
constexpr std::uint32_t gift_key = 0xE0E020u, gift_coin = 0xE08020u;

// The guide book (sample/story.py): its panel of pictures 133 x 100 in
// three columns, 153 apart, rows 120 apart, from (112, 120); the frame
// (400 x 300) a picture grows into, the scene's words under it; the title;
// the back button (140 x 50).
constexpr int GUIDE_PANEL_X = 112, GUIDE_PANEL_Y = 120, GUIDE_STEP_X = 153, GUIDE_STEP_Y = 120;
constexpr int GUIDE_OPENED_X = 612, GUIDE_OPENED_Y = 120, GUIDE_WORDS_Y = 440;
constexpr int GUIDE_BACK_LEFT = 772, GUIDE_BACK_TOP = 640, GUIDE_BACK_X = 842, GUIDE_BACK_Y = 665;
constexpr std::uint32_t guide_page = 0x203828u, guide_frame = 0x101C14u, guide_lock = 0x808890u, guide_words = 0xF0E0B0u,
                        guide_title = 0xF0D060u, caption_white = 0xFFFFFFu, caption_gold = 0xF0D060u;
constexpr std::uint32_t parlour_wall = 0x2A4A5Au, parlour_floor = 0x403020u, workshop_wall = 0x4A3A2Au;
// The hint's arrow on an exit (sample/sample_world.py).
constexpr std::uint32_t exit_arrow = 0x40F0F0u;

// The middle of the picture of the book's scene at that place.
int guide_cell_x(int place) { return GUIDE_PANEL_X + (place % 3) * GUIDE_STEP_X + 66; }
int guide_cell_y(int place) { return GUIDE_PANEL_Y + (place / 3) * GUIDE_STEP_Y + 50; }

// The window shows the middle of the screen-wide scenes: window x = scene
// x - 128. Rectangles are those of sample/sample_world.py and sample/story.py.
const WaitScript& script()
{
    static const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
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
        // The gifts at the keeper's hand go into the inventory, where
        // pointing at its strip shows them; then the letter.
        {"answered_leave", nullptr, 1000, [](auto& d, auto w) { click(d, w, GIFT_KEY_X, GIFT_KEY_Y); }},
        {"key_taken", nullptr, 1500, [](auto& d, auto w) { click(d, w, GIFT_COIN_X, GIFT_COIN_Y); }},
        {"coin_taken", nullptr, 1500, [](auto& d, auto w) { move(d, w, 512, 758); }},
        {"gifts_in_inventory", nullptr, 1000, [](auto& d, auto w) { move(d, w, 512, 300); }},
        {nullptr, nullptr, 1000, [](auto& d, auto w) { click(d, w, 800, 508); }},
        {"item_dialog", nullptr, 800, [](auto& d, auto w) { click(d, w, 300, 300); }},
        // The journal's button opens it; its close button closes it.
        {"item_dialog_closed", nullptr, 800, [](auto& d, auto w) { click(d, w, 200, 32); }},
        {"journal", nullptr, 1000, [](auto& d, auto w) { click(d, w, 512, 664); }},
        // The guide's button opens the guide book on the parlour's picture;
        // a click puts it back among the pictures of the scenes, and the
        // back button closes the book.
        {"journal_closed", nullptr, 800, [](auto& d, auto w) { click(d, w, 824, 32); }},
        {"guide", nullptr, 1500, [](auto& d, auto w) { click(d, w, 100, 700); }},
        {"guide_book", nullptr, 1000, [](auto& d, auto w) { move(d, w, GUIDE_BACK_X, GUIDE_BACK_Y); }},
        {"guide_back_pointed", nullptr, 300, [](auto& d, auto w) { click(d, w, GUIDE_BACK_X, GUIDE_BACK_Y); }},
        // Nothing is left in the parlour: HINT shows the way on.
        {"guide_closed", nullptr, 1500, [](auto& d, auto w) { click(d, w, 72, 32); }},
        // The way back: the parlour's left door to the workshop as it was
        // left, the workshop's left door to the cellar.
        {"way_on", nullptr, 800, [](auto& d, auto w) { click(d, w, 70, 320); }},
        {"workshop_again", in_scene("workshop"), 800, [](auto& d, auto w) { click(d, w, 70, 320); }},
        {"cellar_again", in_scene("cellar"), 800, [](auto& d, auto w) { key(d, w, platform::VK_ESCAPE); }},
        {"game_menu", top_screen_is("GameMenuScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 484); }},
        {"menu_end", top_screen_is("MainMenu"), 1000, [](auto& d, auto w) { click(d, w, 512, 570); }},
    };
    return steps;
}

// The state the play reads beside the fixture's: the journal's records in
// the order they came and whether it is open, whether the workshop's chest
// is open, whether a dialog shows.
void read_story_state(std::map<std::string, std::string>& state)
{
    const kv::KelvaneGame* game = running_game();
    if (!game)
        return;
    if (auto journal = talvo::kiln_game::logic::find_game_object_of<kv::DiaryGameObject>(*game)) {
        std::string records;
        for (const std::string& record : journal->records())
            records += (records.empty() ? "" : " ") + record;
        state["records"] = records;
        state["journal"] = journal->journal() ? "open" : "closed";
    }
    if (auto hint = std::dynamic_pointer_cast<kv::HintChargeAccess>(kv::find_hint_game_object(*game))) {
        char charge[16];
        std::snprintf(charge, sizeof charge, "%.4f", static_cast<double>(hint->charge()));
        state["charge"] = charge;
    }
    if (const auto& scene = game->current_base_scene()) {
        if (auto chest = kv::find_named_scene_object<kv::ContainerSceneObject>(*scene, "chest"))
            state["chest"] = chest->is_open() ? "open" : "closed";
        if (const auto* kelvane = dynamic_cast<const kv::KelvaneScene*>(scene.get()); kelvane && kelvane->has_services())
            state["dialog"] = kelvane->dialog_manager().current_dialog_control() ? "shown" : "none";
        // What the hint would point at in the workshop once the crank has
        // worked the winch, and in the parlour ("" when nothing is left
        // there).
        auto* kelvane = dynamic_cast<kv::KelvaneScene*>(scene.get());
        auto bucket = kv::find_renderable_object(*scene, "bucket");
        if (kelvane && ((scene->name() == "workshop" && bucket && bucket->shown()) || scene->name() == "parlour")) {
            auto inventory = std::dynamic_pointer_cast<kv::InventoryGameObject>(kv::find_inventory_game_object(*game));
            const auto hint = kv::Hinter().find_hint(*kelvane, inventory.get());
            state["hint"] = hint ? hint->describe() : "";
        }
    }
}

class StoryPlay : public SamplePlay {};

TEST_F(StoryPlay, WorkshopAndParlourPlayedAndReplayedExactly)
{
    PlayRun recorded;
    recorded.steps = &script();
    recorded.give_up_ms = give_up_ms;
    recorded.counters = {"crank_used", "answered_help", "answered_leave"};
    recorded.read_state = &read_story_state;
    ASSERT_EQ(Play(recorded, "orvelle -record -demofile=" + DemoPath()), ov::exit_normal);
    EXPECT_FALSE(recorded.gave_up) << "the run stopped at step " << recorded.next_step;
    ASSERT_EQ(recorded.next_step, script().size());
    const auto at = [&](const char* name) -> const Checkpoint& { return recorded.seen[name]; };
    const auto counter = [&](const char* name, const char* counter) { return at(name).counters.at(counter); };
    const auto state = [&](const char* name, const char* key) {
        const auto& values = at(name).state;
        const auto found = values.find(key);
        return found == values.end() ? std::string("-") : found->second;
    };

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
    EXPECT_EQ(state("workshop", "chest"), "closed");
    EXPECT_EQ(state("chest_opening", "chest"), "open");
    EXPECT_FALSE(Shows(recorded, "chest_opening", 330, 200, 0xD8C8A0u)) << "the close-up is there at once";
    EXPECT_TRUE(at("chest_opening").frame != at("workshop").frame) << "nothing moves as the chest opens";
    EXPECT_TRUE(Shows(recorded, "chest_open", 330, 200, 0xD8C8A0u)) << "the close-up";
    EXPECT_TRUE(Shows(recorded, "chest_open", 552, 384, 0x40A0A0u)) << "the gear";
    EXPECT_TRUE(Veiled(recorded, "chest_open", 100, 100, 0x4A3A2Au)) << "the room is not darkened";
    EXPECT_EQ(state("chest_open", "records"), "");
    EXPECT_EQ(state("gear_taken", "records"), "gear");
    EXPECT_TRUE(Shows(recorded, "gear_taken", 552, 384, 0xD8C8A0u)) << "the gear is still there";
    EXPECT_EQ(state("gear_taken", "chest"), "open");
    EXPECT_EQ(state("chest_closed", "chest"), "closed");
    EXPECT_TRUE(Shows(recorded, "chest_closed", 330, 200, 0x4A3A2Au)) << "the close-up is still there";
    EXPECT_TRUE(Shows(recorded, "chest_closed", 100, 100, 0x4A3A2Au)) << "the room is still dark";

    // The crank goes along with the cursor, and used on the winch it
    // brings the bucket down and goes back to its place.
    EXPECT_TRUE(Shows(recorded, "chest_closed", 740, 640, 0xB0B0C0u)) << "the crank";
    EXPECT_TRUE(Shows(recorded, "chest_closed", 830, 460, 0x4A3A2Au)) << "a bucket before the crank";
    EXPECT_TRUE(Shows(recorded, "crank_in_hand", 820, 350, 0xB0B0C0u)) << "the crank is not at the cursor";
    EXPECT_TRUE(Shows(recorded, "crank_in_hand", 740, 640, 0x2A2018u)) << "the crank is still in its place";
    EXPECT_EQ(counter("crank_in_hand", "crank_used"), 0);
    EXPECT_EQ(counter("bucket_down", "crank_used"), 1);
    EXPECT_TRUE(Shows(recorded, "bucket_down", 830, 460, 0x3060E0u)) << "the bucket";
    EXPECT_TRUE(Shows(recorded, "bucket_down", 740, 640, 0xB0B0C0u)) << "the crank is not back";
    // Its work done, the crank is spent: the hint no longer offers it, and
    // once the medallion is full nothing is left in the workshop.
    EXPECT_EQ(state("bucket_down", "hint").find("crank"), std::string::npos) << state("bucket_down", "hint");
    EXPECT_EQ(state("circles_complete", "hint"), "");
    EXPECT_EQ(state("workshop_again", "hint"), "");

    // The writing shows in the violet beam around the cursor alone.
    EXPECT_TRUE(Shows(recorded, "writing_hidden", 408, 130, 0x4A3A2Au)) << "the writing without the lamp";
    EXPECT_TRUE(Shows(recorded, "writing_lit", 408, 130, 0x40FF40u)) << "the writing in the beam";
    EXPECT_TRUE(Shows(recorded, "writing_lit", 600, 130, 0x4A3A2Au)) << "the writing out of the beam";

    // The medallion's ring: two grey circles around the medallion's middle;
    // the star flies into the first, the moon into the second, and the full
    // ring shows the gem.
    EXPECT_EQ(coloured_pixels(recorded, "writing_lit", RING_LEFT, RING_TOP, RING_WIDTH, RING_HEIGHT, 0x909090u), 0)
        << "a ring already";
    EXPECT_TRUE(Shows(recorded, "writing_lit", 174, 664, 0xFFD700u)) << "the star";
    EXPECT_TRUE(Shows(recorded, "writing_lit", 910, 664, 0xC0C0FFu)) << "the moon";
    EXPECT_GT(coloured_pixels(recorded, "circles_open", RING_LEFT, RING_TOP, RING_WIDTH, RING_HEIGHT, 0x909090u), 2000)
        << "the grey circles";
    EXPECT_EQ(coloured_pixels(recorded, "circles_open", RING_LEFT, RING_TOP, RING_WIDTH, RING_HEIGHT, 0xFFD700u), 0);
    EXPECT_TRUE(Shows(recorded, "star_in", 174, 664, 0x2A2018u)) << "the star is still on the floor";
    EXPECT_GT(coloured_pixels(recorded, "star_in", RING_LEFT, RING_TOP, RING_WIDTH, RING_HEIGHT, 0xFFD700u), 200)
        << "the star in its circle";
    EXPECT_GT(coloured_pixels(recorded, "star_in", RING_LEFT, RING_TOP, RING_WIDTH, RING_HEIGHT, 0x909090u), 500)
        << "the moon's grey circle";
    EXPECT_TRUE(Shows(recorded, "star_in", 910, 664, 0xC0C0FFu)) << "the moon";
    EXPECT_TRUE(Shows(recorded, "star_in", 460, 660, 0x909060u)) << "the medallion";
    EXPECT_TRUE(Shows(recorded, "circles_complete", 910, 664, 0x2A2018u)) << "the moon is still on the floor";
    EXPECT_TRUE(Shows(recorded, "circles_complete", 460, 660, 0xE01080u)) << "the gem";

    // The parlour: the keeper's balloon with its word in red, then the
    // question, whose answers each show their own gift.
    EXPECT_EQ(at("parlour").scene, "parlour");
    EXPECT_TRUE(Shows(recorded, "parlour", 300, 100, 0x2A4A5Au));
    EXPECT_TRUE(Shows(recorded, "parlour", 510, 450, 0xC06040u)) << "the keeper";
    EXPECT_EQ(state("parlour", "dialog"), "none");
    EXPECT_EQ(coloured_pixels(recorded, "parlour", 0, 0, 1024, 768, 0xE02020u), 0);
    EXPECT_EQ(state("balloon", "dialog"), "shown");
    EXPECT_TRUE(Shows(recorded, "balloon", 540, 155, 0xF8F0D8u)) << "the balloon";
    EXPECT_GT(coloured_pixels(recorded, "balloon", 530, 150, 316, 40, 0xE02020u), 40) << "the marked word";
    EXPECT_GT(coloured_pixels(recorded, "balloon", 530, 150, 316, 40, 0x302010u), 40) << "the plain words";
    EXPECT_EQ(state("question", "dialog"), "shown");
    EXPECT_TRUE(Shows(recorded, "question", 540, 205, 0xF8F0D8u)) << "the balloon of the question and its answers";
    EXPECT_EQ(coloured_pixels(recorded, "question", 530, 150, 316, 60, 0xE02020u), 0);
    EXPECT_GT(coloured_pixels(recorded, "question", 600, QUESTION_TOP, 200, 16, 0x302010u), 40) << "the question";
    EXPECT_GT(coloured_pixels(recorded, "question", 600, HELP_TOP, 200, 16, 0x302010u), 40) << "the first answer";
    EXPECT_GT(coloured_pixels(recorded, "question", 600, LEAVE_TOP, 200, 16, 0x302010u), 40) << "the second answer";
    // The lines stand apart: nothing is drawn between them.
    EXPECT_EQ(coloured_pixels(recorded, "question", 600, QUESTION_TOP + 16, 200, HELP_TOP - QUESTION_TOP - 16, 0x302010u), 0)
        << "the question touches its first answer";
    EXPECT_EQ(coloured_pixels(recorded, "question", 600, HELP_TOP + 16, 200, LEAVE_TOP - HELP_TOP - 16, 0x302010u), 0)
        << "the answers touch";
    // "help": the key, the keeper's record in the journal; not the coin.
    EXPECT_EQ(state("answered_help", "dialog"), "none");
    EXPECT_EQ(counter("answered_help", "answered_help"), 1);
    EXPECT_EQ(counter("answered_help", "answered_leave"), 0);
    EXPECT_EQ(state("answered_help", "records"), "gear keeper");
    EXPECT_TRUE(Shows(recorded, "answered_help", 604, 424, gift_key)) << "the key";
    EXPECT_TRUE(Shows(recorded, "answered_help", GIFT_COIN_X, GIFT_COIN_Y, parlour_wall)) << "the coin of the other answer";
    // Asked again, "leave": the coin.
    EXPECT_EQ(state("question_again", "dialog"), "shown");
    // The answer under the cursor takes its active colour, the other not.
    EXPECT_EQ(coloured_pixels(recorded, "question_again", 600, HELP_TOP, 200, LEAVE_TOP + 16 - HELP_TOP, 0xC02020u), 0);
    EXPECT_GT(coloured_pixels(recorded, "answer_pointed", 600, LEAVE_TOP, 200, 16, 0xC02020u), 40) << "the pointed answer";
    EXPECT_EQ(coloured_pixels(recorded, "answer_pointed", 600, HELP_TOP, 200, 16, 0xC02020u), 0) << "the other answer";
    EXPECT_EQ(counter("answered_leave", "answered_help"), 1);
    EXPECT_EQ(counter("answered_leave", "answered_leave"), 1);
    EXPECT_EQ(state("answered_leave", "records"), "gear keeper");
    EXPECT_TRUE(Shows(recorded, "answered_leave", GIFT_COIN_X, GIFT_COIN_Y, gift_coin)) << "the coin";
    // A click takes each gift from the keeper's hand into the inventory.
    EXPECT_TRUE(Shows(recorded, "key_taken", 604, 424, parlour_wall)) << "the key is still there";
    EXPECT_TRUE(Shows(recorded, "coin_taken", GIFT_COIN_X, GIFT_COIN_Y, parlour_wall)) << "the coin is still there";
    EXPECT_GT(coloured_pixels(recorded, "gifts_in_inventory", INVENTORY_PLACE_X[0], INVENTORY_PLACE_Y, 80, 80, gift_key),
              100)
        << "the key in the inventory";
    EXPECT_GT(coloured_pixels(recorded, "gifts_in_inventory", INVENTORY_PLACE_X[1], INVENTORY_PLACE_Y, 80, 80, gift_coin),
              100)
        << "the coin in the inventory";

    // The letter's item dialog: its big picture and its text.
    EXPECT_EQ(state("item_dialog", "dialog"), "shown");
    EXPECT_TRUE(Shows(recorded, "item_dialog", 380, 300, 0xF0F0F0u)) << "the letter's picture";
    EXPECT_GT(coloured_pixels(recorded, "item_dialog", 312, 520, 400, 60, 0xFFFFFFu), 40) << "the letter's text";
    EXPECT_EQ(state("item_dialog_closed", "dialog"), "none");
    EXPECT_TRUE(Shows(recorded, "item_dialog_closed", 380, 300, 0x2A4A5Au)) << "the item dialog is still there";

    // The hint points at the letter until it has been read; then nothing is
    // left in the parlour, and HINT shows the way on with an arrow on its
    // door, which takes no charge.
    EXPECT_EQ(state("parlour", "hint"), "letter");
    EXPECT_EQ(state("gifts_in_inventory", "hint"), "letter");
    EXPECT_EQ(state("item_dialog_closed", "hint"), "");
    EXPECT_EQ(state("guide_closed", "hint"), "");
    EXPECT_EQ(state("way_on", "charge"), state("guide_closed", "charge"));
    EXPECT_EQ(coloured_pixels(recorded, "guide_closed", 0, 200, 250, 250, exit_arrow), 0);
    EXPECT_GT(coloured_pixels(recorded, "way_on", 0, 200, 250, 250, exit_arrow), 200) << "no arrow on the door";
    EXPECT_EQ(coloured_pixels(recorded, "way_on", 400, 300, 500, 300, exit_arrow), 0) << "an arrow off the door";

    // The journal, opened by its button: the gear's record on the left,
    // the keeper's on the right; its close button.
    EXPECT_TRUE(Shows(recorded, "item_dialog_closed", 160, 20, 0x806020u)) << "the journal's button";
    EXPECT_TRUE(Shows(recorded, "item_dialog_closed", 780, 20, 0x208060u)) << "the guide's button";
    EXPECT_EQ(state("item_dialog_closed", "journal"), "closed");
    EXPECT_EQ(state("journal", "journal"), "open");
    EXPECT_TRUE(Shows(recorded, "journal", 20, 300, 0x503018u)) << "the journal's picture";
    EXPECT_TRUE(Shows(recorded, "journal", 220, 190, 0x40A0A0u)) << "the gear's record";
    EXPECT_TRUE(Shows(recorded, "journal", 642, 180, 0xF0C8A0u)) << "the keeper's record";
    EXPECT_TRUE(Shows(recorded, "journal", 470, 650, 0x405080u)) << "the close button";
    EXPECT_EQ(state("journal_closed", "journal"), "closed");
    EXPECT_TRUE(Shows(recorded, "journal_closed", 300, 100, 0x2A4A5Au)) << "the journal is still there";

    // The guide book opens on the parlour's picture grown into its frame,
    // with the parlour's name and words under it, over the interface; its
    // title and its back button's caption show.
    EXPECT_TRUE(Shows(recorded, "guide", 300, 10, guide_page)) << "the guide's page over the interface";
    EXPECT_TRUE(Shows(recorded, "guide", GUIDE_OPENED_X + 200, GUIDE_OPENED_Y + 50, parlour_wall)) << "the parlour's wall";
    EXPECT_TRUE(Shows(recorded, "guide", GUIDE_OPENED_X + 200, GUIDE_OPENED_Y + 280, parlour_floor))
        << "the parlour's floor";
    EXPECT_TRUE(Shows(recorded, "guide", GUIDE_OPENED_X + 200, GUIDE_OPENED_Y + 302, guide_frame))
        << "the parlour's picture beyond its frame";
    EXPECT_TRUE(Shows(recorded, "guide", guide_cell_x(5), guide_cell_y(5), guide_frame)) << "the parlour's place, empty";
    EXPECT_GT(coloured_pixels(recorded, "guide", GUIDE_OPENED_X, GUIDE_WORDS_Y, 400, 60, guide_words), 200)
        << "the parlour's name and words";
    EXPECT_GT(coloured_pixels(recorded, "guide", 412, 40, 200, 40, guide_title), 50) << "the guide's title";
    EXPECT_GT(coloured_pixels(recorded, "guide", GUIDE_BACK_LEFT, GUIDE_BACK_TOP, 140, 50, caption_white), 40)
        << "the back button's caption";
    // A click puts the picture back in its place among the scenes' pictures:
    // those of the scenes visited, the others locked. The words go.
    EXPECT_TRUE(Shows(recorded, "guide_book", guide_cell_x(5), guide_cell_y(5) - 30, parlour_wall)) << "the parlour";
    EXPECT_TRUE(Shows(recorded, "guide_book", guide_cell_x(4), guide_cell_y(4) - 30, workshop_wall)) << "the workshop";
    EXPECT_TRUE(Shows(recorded, "guide_book", guide_cell_x(6), guide_cell_y(6) + 10, guide_lock)) << "the studio, locked";
    EXPECT_TRUE(Shows(recorded, "guide_book", GUIDE_OPENED_X + 200, GUIDE_OPENED_Y + 50, guide_frame)) << "an empty frame";
    EXPECT_EQ(coloured_pixels(recorded, "guide_book", GUIDE_OPENED_X, GUIDE_WORDS_Y, 400, 60, guide_words), 0);
    // The back button, pointed at, shows its caption in gold; its click
    // closes the book over the parlour.
    EXPECT_GT(coloured_pixels(recorded, "guide_back_pointed", GUIDE_BACK_LEFT, GUIDE_BACK_TOP, 140, 50, caption_gold), 40)
        << "the back button's caption, pointed at";
    EXPECT_TRUE(Shows(recorded, "guide_closed", 300, 400, parlour_wall)) << "the parlour after the guide";
    EXPECT_TRUE(Shows(recorded, "guide_closed", 10, 10, 0x402818u)) << "the interface's strip";

    // The workshop again is the workshop as it was left.
    EXPECT_EQ(at("workshop_again").scene, "workshop");
    EXPECT_EQ(at("workshop_again").scene_object, at("workshop").scene_object);
    EXPECT_TRUE(Shows(recorded, "workshop_again", 830, 460, 0x3060E0u)) << "the bucket";
    EXPECT_TRUE(Shows(recorded, "workshop_again", 460, 660, 0xE01080u)) << "the gem";
    EXPECT_EQ(state("workshop_again", "chest"), "closed");
    EXPECT_EQ(at("cellar_again").scene, "cellar");
    EXPECT_NE(at("game_menu").top_screen.find("GameMenuScreen"), std::string::npos);

    ExpectReplaySame(recorded);

    // The game was left by the in-game menu in the cellar: the next run's
    // "continue" brings it back with its journal's records (the replay
    // writes no save).
    static const WaitScript continued = {
        {"menu_again", top_screen_is("MainMenu"), 500, [](auto& d, auto w) { click(d, w, 512, 330); }},
        {"choice", top_screen_is("NewOrContinueGameScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 428); }},
        {"continued", in_scene("cellar"), 800, [](auto& d, auto w) { key(d, w, platform::VK_ESCAPE); }},
        {nullptr, top_screen_is("GameMenuScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 484); }},
        {"menu_last", top_screen_is("MainMenu"), 1000, [](auto& d, auto w) { click(d, w, 512, 570); }},
    };
    PlayRun again;
    again.steps = &continued;
    again.give_up_ms = give_up_ms;
    again.read_state = &read_story_state;
    ASSERT_EQ(Play(again, "orvelle"), ov::exit_normal);
    EXPECT_FALSE(again.gave_up) << "the run stopped at step " << again.next_step;
    EXPECT_NE(again.seen["choice"].top_screen.find("NewOrContinueGameScreen"), std::string::npos);
    EXPECT_EQ(again.seen["continued"].scene, "cellar");
    const std::string records = state("cellar_again", "records");
    EXPECT_NE(records, "-");
    EXPECT_NE(records, "");
    EXPECT_EQ(again.seen["continued"].state["records"], records) << "the journal's records did not come back";
}

// The interface as the player meets it: the game's hidden balance, the game
// screen's count of its layer and whether that layer shows.
void read_interface_state(std::map<std::string, std::string>& state)
{
    if (const auto* game = dynamic_cast<const kv::Ambrith3Game*>(running_game()))
        state["balance"] = std::to_string(game->interface_balance());
    auto* app = dynamic_cast<talvo::kiln_game::gui::App*>(Kiln::GetKilnApp());
    auto* screen =
        app && app->screen_system() ? dynamic_cast<kv::KelvaneGameScreen*>(app->screen_system()->top().get()) : nullptr;
    if (!screen)
        return;
    state["layer_count"] = std::to_string(screen->shown_count(1));
    state["layer"] = screen->control_layer().visible() ? "shown" : "hidden";
}

// A player who hurries: in the cellar, whose visit slides the interface
// away and brings it back three seconds later, the first thing is its left
// door back up to the hall. The interface is there in the hall, and again
// after the game is left by the in-game menu and continued.
TEST_F(StoryPlay, TheInterfaceComesBackWhenTheCellarIsLeftAtOnceAndAfterAContinue)
{
    static const WaitScript hurried = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, [](auto& d, auto w) { click(d, w, 512, 330); }},
        {nullptr, in_scene("garden"), 800, [](auto& d, auto w) { click(d, w, 60, 300); }},
        {nullptr, in_scene("hall"), 800, [](auto& d, auto w) { click(d, w, 954, 320); }},
        {nullptr, in_scene("library"), 800, [](auto& d, auto w) { click(d, w, 500, 440); }},
        // Well before the cellar's three seconds: its left door.
        {"cellar", in_scene("cellar"), 200, [](auto& d, auto w) { click(d, w, 70, 320); }},
        // Past the time the cellar's show would have come.
        {"hall", in_scene("hall"), 4000, [](auto& d, auto w) { key(d, w, platform::VK_ESCAPE); }},
        {nullptr, top_screen_is("GameMenuScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 484); }},
        {"menu_end", top_screen_is("MainMenu"), 1000, [](auto& d, auto w) { click(d, w, 512, 570); }},
    };
    PlayRun first;
    first.steps = &hurried;
    first.give_up_ms = give_up_ms;
    first.read_state = &read_interface_state;
    ASSERT_EQ(Play(first, "orvelle"), ov::exit_normal);
    EXPECT_FALSE(first.gave_up) << "the run stopped at step " << first.next_step;
    ASSERT_EQ(first.next_step, hurried.size());

    // The cellar had hidden the interface when its door was clicked.
    EXPECT_EQ(first.seen["cellar"].scene, "cellar");
    EXPECT_EQ(first.seen["cellar"].state["balance"], "-1");
    EXPECT_EQ(first.seen["cellar"].state["layer"], "hidden");
    // In the hall it is back: HINT, the list and MENU on their strip.
    EXPECT_EQ(first.seen["hall"].scene, "hall");
    EXPECT_EQ(first.seen["hall"].state["balance"], "0");
    EXPECT_EQ(first.seen["hall"].state["layer_count"], "0");
    EXPECT_EQ(first.seen["hall"].state["layer"], "shown");
    EXPECT_TRUE(Shows(first, "hall", 10, 10, 0x402818u)) << "the interface's strip";

    static const WaitScript continued = {
        {"menu_again", top_screen_is("MainMenu"), 500, [](auto& d, auto w) { click(d, w, 512, 330); }},
        {"choice", top_screen_is("NewOrContinueGameScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 428); }},
        {"continued", in_scene("hall"), 800, [](auto& d, auto w) { key(d, w, platform::VK_ESCAPE); }},
        {nullptr, top_screen_is("GameMenuScreen"), 600, [](auto& d, auto w) { click(d, w, 512, 484); }},
        {"menu_last", top_screen_is("MainMenu"), 1000, [](auto& d, auto w) { click(d, w, 512, 570); }},
    };
    PlayRun again;
    again.steps = &continued;
    again.give_up_ms = give_up_ms;
    again.read_state = &read_interface_state;
    ASSERT_EQ(Play(again, "orvelle"), ov::exit_normal);
    EXPECT_FALSE(again.gave_up) << "the run stopped at step " << again.next_step;
    EXPECT_EQ(again.seen["continued"].scene, "hall");
    EXPECT_EQ(again.seen["continued"].state["balance"], "0");
    EXPECT_EQ(again.seen["continued"].state["layer_count"], "0");
    EXPECT_EQ(again.seen["continued"].state["layer"], "shown");
    EXPECT_TRUE(Shows(again, "continued", 10, 10, 0x402818u)) << "the interface's strip after the continue";
}

} // namespace

} // namespace story_play_test
