// Skippable blocks in a live scene: skip times in both difficulty modes,
// entering, leaving, closing and the current block with their statistics,
// a skip's order (actions, "skipable_block_skipped", then the statistics),
// the running mini game's block, and the saved record.

#include <gtest/gtest.h>

#include "game/world/common/GameDifficultRules.h"
#include "game/world/services/SkipableBlocksManager.h"
#include "support/game/world/service_doubles.h"

namespace skipable_blocks_test {

namespace {

using namespace servicetest;
using Lines = std::vector<std::string>;

// The listener set up here writes to the same list as the scene's own lines, so one taken() shows
// actions and skip events in the order they happened. Both taken() here and statistics.taken()
// empty their list, which is why some tests call them just to drop earlier lines.
class Blocks : public LiveScene {
protected:
    void SetUp() override
    {
        LiveScene::SetUp();
        session.dispatcher().add_listener(
            talvo::kiln_game::actions::skipable_block_skipped, [this](const logic::BaseAction& action) {
                sent.push_back("skipped " + static_cast<const logic::TextAction&>(action).text);
            });
    }
    kv::SkipableBlocksManager& blocks()
    {
        // The cast to a reference throws if the scene holds another kind of manager. Asking the
        // scene on each call matters to the mini game test, which swaps the scene and then needs
        // the new scene's blocks.
        return dynamic_cast<kv::SkipableBlocksManager&>(scene->skipable_blocks_manager());
    }
    void set_mode(std::int32_t mode) { game->set_difficulty_rules(std::make_shared<kv::KVGameDifficultRules>(mode)); }

    Statistics statistics;
};

TEST_F(Blocks, SkipTimesScaleWithTheDifficulty)
{
    struct Case {
        const char* what;
        std::int32_t mode;
        float time;
        std::vector<float> progress; // at entry, then after each 5 s
    };
    // Casual keeps the 10 s, so 5 s steps give 0.5 and 1, and a further step stays at 1. Expert
    // doubles it to 20 s, so a step adds 0.25. A time of 0 is full at entry instead of dividing by
    // zero.
    const Case cases[] = {
        {"casual", kv::KVGameDifficultRules::casual, 10.0f, {0.0f, 0.5f, 1.0f, 1.0f}},
        {"expert", kv::KVGameDifficultRules::expert, 10.0f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {"no time", kv::KVGameDifficultRules::casual, 0.0f, {1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        set_mode(c.mode);
        blocks().enter(c.what, c.time);
        std::vector<float> seen{blocks().progress(c.what)};
        // The length of the expected list sets the number of updates: four values mean one reading
        // at entry and three steps.
        while (seen.size() < c.progress.size()) {
            blocks().update(5.0f);
            seen.push_back(blocks().progress(c.what));
        }
        // Comparing floats exactly works because all the expected values are multiples of a
        // quarter, which binary floats hold without rounding.
        EXPECT_EQ(seen, c.progress) << c.what;
        EXPECT_EQ(blocks().can_skip(c.what), true) << c.what;
        // The reported skip time is the scaled one: 10 s entered in expert mode reads as 20 s.
        EXPECT_EQ(blocks().skip_time(c.what), c.time * (c.mode == kv::KVGameDifficultRules::expert ? 2.0f : 1.0f));
        blocks().close(c.what);
    }
    // A name that was never entered reads as no progress, unlike a block with time 0, which reads
    // as full.
    EXPECT_EQ(blocks().progress("unknown"), 0.0f);
    EXPECT_FALSE(blocks().can_skip("unknown"));
}

TEST_F(Blocks, EnteringLeavingAndClosingWithTheirEvents)
{
    blocks().enter("intro", 10.0f);
    // Entering a block that is already entered changes nothing: the 99 s are ignored, as the skip
    // time of 10 s read further down shows.
    blocks().enter("intro", 99.0f);
    EXPECT_EQ(blocks().entered().size(), 1u) << "entered once";
    blocks().update(3.0f);
    blocks().leave("intro");
    EXPECT_FALSE(blocks().has_block("intro"));
    EXPECT_EQ(blocks().current_block(), "");
    // Time passes while the block is left and must not count. If it did, progress after entering
    // again would be 0.6 instead of 3 / 10 = 0.3.
    blocks().update(3.0f);
    blocks().enter("intro", 1.0f);
    EXPECT_FLOAT_EQ(blocks().progress("intro"), 0.3f) << "the time carries on";
    EXPECT_EQ(blocks().skip_time("intro"), 10.0f);
    blocks().enter("talk", 5.0f);
    // The current block is the one entered last. Leaving it makes the one entered before it
    // current again.
    EXPECT_EQ(blocks().current_block(), "talk");
    blocks().leave("talk");
    EXPECT_EQ(blocks().current_block(), "intro");
    blocks().close("intro");
    // The second close and the leave of an unknown name find nothing to do and add no line. The
    // first close does report, as a leave, because the block was still entered.
    blocks().close("intro");
    blocks().leave("nothing");
    blocks().enter("intro", 4.0f);
    EXPECT_EQ(blocks().progress("intro"), 0.0f) << "closed: from 0 with a new skip time";
    EXPECT_EQ(blocks().skip_time("intro"), 4.0f);
    EXPECT_EQ(statistics.taken(), (Lines{"skipable_block:intro&action=enter", "skipable_block:intro&action=leave",
                                         "skipable_block:intro&action=enter", "skipable_block:talk&action=enter",
                                         "skipable_block:talk&action=leave", "skipable_block:intro&action=leave",
                                         "skipable_block:intro&action=enter"}));

    // The line separates its fields with & and =, so both are escaped in the name, as %26 and %3D.
    blocks().enter("a&b=c", 1.0f);
    EXPECT_EQ(statistics.taken(), (Lines{"skipable_block:a%26b%3Dc&action=enter"}))
        << "a name cannot add fields to the line";
}

TEST_F(Blocks, ASkipRunsTheStoredActionsThenTellsAndReports)
{
    // The list under "actions" names child nodes, and each child holds the parameters of its
    // action. The path ends in the block's name, which is how a block finds its actions.
    const std::string node = "root/scenes/hall/stored_actions/skipable_blocks/intro";
    levels->set(node, "actions", "show_object_1; hide_object_1");
    levels->set(node + "/show_object_1", "name", "door");
    levels->set(node + "/hide_object_1", "name", "key");
    blocks().enter("intro", 10.0f);
    ASSERT_EQ(blocks().blocks().at("intro").actions.size(), 2u);
    levels->set(node, "actions", "show_object_1");
    EXPECT_EQ(blocks().blocks().at("intro").actions.size(), 1u) << "edits are followed";
    levels->set(node, "actions", "show_object_1; hide_object_1");
    // Drops the enter line, so that the next reading starts with the skip.
    statistics.taken();

    blocks().skip("intro");
    EXPECT_EQ(taken(), (Lines{"show_object:door", "hide_object:key", "skipped intro"}));
    // Skipping an entered block leaves it first, so the leave line comes before the skip line.
    EXPECT_EQ(statistics.taken(), (Lines{"skipable_block:intro&action=leave", "skipable_block:intro&action=skip"}));
    EXPECT_FALSE(blocks().has_block("intro"));
    EXPECT_TRUE(blocks().blocks().empty());

    // A block left but not closed can be skipped; its leave event is not repeated.
    blocks().enter("intro", 1.0f);
    // Leaving keeps the block's record, and that record is what the skip works from. The skip then
    // removes it, so a second skip finds nothing.
    blocks().leave("intro");
    statistics.taken();
    blocks().skip("intro");
    EXPECT_EQ(statistics.taken(), (Lines{"skipable_block:intro&action=skip"}));
    blocks().skip("intro");
    EXPECT_TRUE(statistics.taken().empty()) << "nothing to skip";
    taken();

    // Detached, the actions are dropped and come back on the next attach.
    blocks().enter("intro", 1.0f);
    // Detaching empties the list of actions but keeps the block entered. A skip in this state
    // would run no actions, so it is refused and the block stays.
    scene->on_game_detached();
    EXPECT_TRUE(blocks().blocks().at("intro").actions.empty());
    blocks().skip("intro");
    EXPECT_TRUE(blocks().has_block("intro")) << "no skip while detached";
    scene->on_game_attached();
    EXPECT_EQ(blocks().blocks().at("intro").actions.size(), 2u);
}

TEST_F(Blocks, TheScenesBlockActionsReachTheBlocks)
{
    // Sends an action by its name with all parameters as text, the way the scene receives it, so
    // the scene has to turn "10" into a time itself.
    const auto run = [this](const std::string& kind, const std::map<std::string, std::string>& parameters) {
        auto packet = std::make_shared<talvo::kiln_game::NamedProperties>(kind);
        for (const auto& [key, value] : parameters)
            packet->set_string_unchecked(key, value);
        kv::dispatch_custom_actions(kv::ActionPackets{packet}, scene.get());
    };
    run("enter_skipable_block", {{"name", "intro"}, {"time", "10"}});
    run("enter_skipable_block", {{"name", "talk"}, {"time", "5"}});
    EXPECT_EQ(blocks().current_block(), "talk");
    taken();

    // "talk" was entered last and is current, so a plain skip of "intro" is ignored. With "forced"
    // the same request goes through, and "talk" stays current for the plain skip that follows.
    run("skip_block", {{"name", "intro"}});
    EXPECT_TRUE(blocks().has_block("intro")) << "only the current block is skipped";
    run("skip_block", {{"name", "intro"}, {"forced", "true"}});
    EXPECT_FALSE(blocks().has_block("intro"));
    run("skip_block", {{"name", "talk"}});
    EXPECT_FALSE(blocks().has_block("talk"));
    Lines skipped;
    // Finding the prefix at position 0 keeps just the skip events and passes over other lines the
    // actions may have sent.
    for (const std::string& line : taken())
        if (line.rfind("skipped ", 0) == 0)
            skipped.push_back(line);
    EXPECT_EQ(skipped, (Lines{"skipped intro", "skipped talk"}));

    run("enter_skipable_block", {{"name", "intro"}, {"time", "10"}});
    run("leave_skipable_block", {{"name", "intro"}});
    EXPECT_EQ(blocks().current_block(), "");
    EXPECT_EQ(blocks().blocks().count("intro"), 1u) << "left, not closed";
    run("close_skipable_block", {{"name", "intro"}});
    EXPECT_TRUE(blocks().blocks().empty());
}

// Opens up the scene's running mini game, so that the test can set one without going through a
// real start.
class MiniGameScene : public kv::KelvaneScene {
public:
    using KelvaneScene::KelvaneScene;
    void play(std::shared_ptr<logic::BaseSceneObject> mini_game) { active_mini_game_ = std::move(mini_game); }
};

TEST_F(Blocks, TheSceneOpensAndClosesTheRunningMiniGamesBlock)
{
    // The old scene has to go before another one called "hall" joins the game, and the session is
    // detached during the swap. Attaching again then brings in the new scene.
    session.detach_game();
    game->remove_game_object(scene.get());
    auto played = std::make_shared<MiniGameScene>("hall");
    scene = played;
    game->add_game_object(scene);
    session.attach_game(game, false);
    auto lock = std::make_shared<enginetest::MiniGameDouble>();
    lock->name = "lock";
    lock->skip_time = 30.0f;
    played->play(lock);

    scene->on_update(1.0f);
    EXPECT_FALSE(blocks().has_block("mini_game_lock")) << "not before it is ready";
    lock->is_ready = true;
    scene->on_update(1.0f);
    EXPECT_TRUE(blocks().has_block("mini_game_lock"));
    // The update that opens the block does not count towards it. Just this second one does, giving
    // 1 of 30 s.
    scene->on_update(1.0f);
    EXPECT_FLOAT_EQ(blocks().progress("mini_game_lock"), 1.0f / 30.0f);
    lock->is_complete = true;
    scene->on_update(1.0f);
    EXPECT_TRUE(blocks().blocks().empty()) << "closed once complete";
    EXPECT_EQ(statistics.taken(),
              (Lines{"skipable_block:mini_game_lock&action=enter", "skipable_block:mini_game_lock&action=leave"}));
}

TEST_F(Blocks, TheRecordKeepsTimesAndTheOrderOfEntering)
{
    blocks().enter("talk", 8.0f);
    blocks().enter("intro", 4.0f);
    blocks().enter("cut", 2.0f);
    blocks().update(1.0f);
    blocks().leave("cut");
    const std::string bytes = saved(blocks());
    // Blocks are written in name order, each with its skip time, elapsed time and a byte for
    // whether it is entered. The names of entered blocks follow separately in the order of
    // entering, which name order would lose.
    EXPECT_EQ(bytes, std::string(Bytes()
                                     .i32(0)
                                     .u32(3)
                                     .str("cut")
                                     .i32(0)
                                     .f32(2.0f)
                                     .f32(1.0f)
                                     .u8(0)
                                     .str("intro")
                                     .i32(0)
                                     .f32(4.0f)
                                     .f32(1.0f)
                                     .u8(1)
                                     .str("talk")
                                     .i32(0)
                                     .f32(8.0f)
                                     .f32(1.0f)
                                     .u8(1)
                                     .u32(2)
                                     .str("talk")
                                     .str("intro")));
    kv::SkipableBlocksManager loaded;
    load(loaded, bytes);
    EXPECT_EQ(loaded.entered(), (std::list<std::string>{"talk", "intro"}));
    // The last name in the saved order is current. Going by name order would give "talk" instead.
    EXPECT_EQ(loaded.current_block(), "intro");
    EXPECT_FLOAT_EQ(loaded.progress("intro"), 0.25f);
    EXPECT_FALSE(loaded.has_block("cut"));
    // A block that was left keeps its time through saving: 1 of 2 s.
    EXPECT_FLOAT_EQ(loaded.progress("cut"), 0.5f);

    // Entered names without an active block, or named twice, are dropped.
    load(loaded, Bytes().i32(0).u32(1).str("a").i32(0).f32(1).f32(0).u8(1).u32(3).str("a").str("b").str("a"));
    // "b" has no block and the second "a" is a repeat, so one name stays. The earlier "talk" and
    // "intro" are gone too, since loading replaces what was there.
    EXPECT_EQ(loaded.entered(), (std::list<std::string>{"a"}));
    // Tries each shorter length of the record, from nothing to one byte less than the whole. All
    // must throw, so no field may be treated as optional.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(load(loaded, bytes.substr(0, cut)), talvo::io::Failure) << cut;
}

} // namespace

namespace {

TEST(StatisticsNames, OnlyBytesThatCannotEndAFieldStayAsTheyAre)
{
    // The percent sign is escaped as well, so an escaped name cannot be confused with one that
    // held %26 from the start. Bytes beyond ASCII are escaped one at a time in capital hex digits.
    const std::pair<const char*, const char*> cases[] = {
        {"mini_game_lock-2.b~", "mini_game_lock-2.b~"},
        {"a&b=c", "a%26b%3Dc"},
        {"two words%", "two%20words%25"},
        {"\xc0\xff", "%C0%FF"},
        {"", ""},
    };
    for (const auto& [name, encoded] : cases)
        EXPECT_EQ(servicetest::kv::statistics_name(name), encoded) << name;
}

} // namespace

} // namespace skipable_blocks_test
