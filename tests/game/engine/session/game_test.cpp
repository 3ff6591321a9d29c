// The hidden-object game: its saved body of each version, the bodies it
// refuses, its game objects, its scenario and scenes, and its listeners
// while attached to a session.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/engine/interface/ZoomedContentFactory.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/world/common/GameDifficultRules.h"
#include "game/world/common/NotInstalled.h"
#include "studio/kiln/NamedProperties.h"
#include "support/game/engine/engine_fixture.h"
#include "support/held_session.h"
#include "talvo/Exception.h"

namespace game_test {

namespace {

using enginetest::Bytes;
using enginetest::GameDouble;
using enginetest::hex;
using enginetest::memory;
using enginetest::Scene;
namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;
namespace actions = talvo::kiln_game::actions;
using talvo::io::IStream;
using talvo::io::OStream;
using talvo::kiln_game::NamedProperties;

class Game : public enginetest::EngineFixture {};

// A game with something in every field of the body.
std::shared_ptr<GameDouble> full_game()
{
    // The values here and the bytes in full_body() are two hand-kept descriptions of one game, so
    // a change to a field needs both. The hall is one shared object held in three places: the
    // object list, the current scene and its scene state.
    auto game = std::make_shared<GameDouble>();
    auto hall = std::make_shared<Scene>("hall");
    game->add_game_object(hall);
    game->current_scene_ = hall;
    game->scene_states_["hall"] = {hall, true};
    game->set_difficulty_rules(std::make_shared<kv::KVGameDifficultRules>(1));
    game->scenario_path_ = "root/kv_engine/scenario";
    game->global_marks_ = {"m1"};
    game->counters_ = {{"c", 3}};
    game->scene_index_ = 0;
    auto packet = std::make_shared<NamedProperties>("show_object");
    packet->set_string("name", "box");
    game->stored_actions_["attic"] = {packet};
    game->no_auto_load_scenes_ = {"cellar"};
    game->play_time_ = 12.5f;
    game->scenario_completed_ = false;
    game->game_start_actions_pending_ = false;
    return game;
}

std::string full_body()
{
    // Fields follow in the order the game writes them, starting with version 7. The hall is
    // spelled out once, under the numbers 2 and 3, and each later head(2).head(3) pair points back
    // to it; the pair head(0).head(0) is an empty pointer, here the next scene. The u32 after a
    // class name is the length of the object's bytes: for the hall 4 + 8 + 4 = 16, where the
    // string takes a four-byte length and four letters, and for the rules two integers make 8.
    return Bytes()
        .i32(7)
        .u32(0)
        .u32(1)
        .head(2)
        .name(enginetest::scene_class)
        .u32(16)
        .u32(0)
        .str("hall")
        .u32(0)
        .block(3, 0)
        .head(4)
        .name(enginetest::rules_class)
        .u32(8)
        .i32(0)
        .i32(1)
        .block(5, 2)
        .i32(1)
        .u32(0)
        .str("root/kv_engine/scenario")
        .u32(1)
        .str("m1")
        .u32(1)
        .str("c")
        .i32(3)
        .i32(0)
        .u32(1)
        .str("attic")
        .u32(1)
        .i32(1)
        .u8(1)
        .i32(0)
        .str("show_object")
        .u32(1)
        .str("name")
        .str("box")
        .u32(1)
        .str("cellar")
        .u32(1)
        .str("hall")
        .head(2)
        .head(3)
        .u8(1)
        .head(2)
        .head(3)
        .head(0)
        .head(0)
        .f32(12.5f)
        .u8(0)
        .u8(0);
}

// Writes the game through an output stream over a memory buffer and hands back the raw bytes, the
// counterpart of load().
std::string saved(const logic::BaseGame& game)
{
    auto buffer = memory();
    OStream out(buffer.get(), nullptr);
    game.save(out);
    return buffer->str();
}

// Reads into a game that may already hold values, and lets whatever load() throws pass to the
// caller, which the refusal tests depend on.
void load(GameDouble& game, const std::string& bytes)
{
    auto buffer = memory(bytes);
    IStream in(buffer.get(), nullptr);
    game.load(in);
}

// Comparing hex text rather than raw strings makes a mismatch show the differing bytes.
TEST_F(Game, TheBodyOfVersionSevenHoldsEveryField) { EXPECT_EQ(hex(saved(*full_game())), hex(full_body())); }

TEST_F(Game, TheBodyComesBackWithItsScenesShared)
{
    GameDouble game;
    load(game, full_body());
    ASSERT_NE(game.current_base_scene(), nullptr);
    EXPECT_EQ(game.current_base_scene()->name(), "hall");
    // Equal pointers, not just equal names, show that the back references led to the one hall read
    // with the object list.
    EXPECT_EQ(game.current_base_scene(), game.scene_states_.at("hall").scene);
    EXPECT_EQ(game.current_base_scene(), game.object_at(0));
    EXPECT_EQ(game.current_base_scene()->game(), &game);
    EXPECT_TRUE(game.scene_states_.at("hall").visited);
    EXPECT_EQ(game.visited_scene("hall"), game.current_base_scene());
    EXPECT_EQ(game.next_scene(), nullptr);
    ASSERT_NE(game.difficulty_rules(), nullptr);
    EXPECT_EQ(game.difficulty_rules()->mode_name(), "expert");
    EXPECT_EQ(game.scenario_path(), "root/kv_engine/scenario");
    ASSERT_NE(game.scenario(), nullptr);
    EXPECT_EQ(game.scenario()->scene_count(), 4u);
    EXPECT_TRUE(game.have_global_mark("m1"));
    EXPECT_EQ(game.counter_value("c"), 3);
    // A counter that was never set reads as 0 instead of failing.
    EXPECT_EQ(game.counter_value("d"), 0);
    kv::KelvaneGame::Packets packets;
    ASSERT_TRUE(game.stored_actions("attic", packets));
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets.front()->name(), "show_object");
    EXPECT_FALSE(game.stored_actions("hall", packets));
    EXPECT_EQ(game.no_auto_load_scenes_, (std::set<std::string>{"cellar"}));
    EXPECT_EQ(game.play_time(), 12.5f);
    EXPECT_FALSE(game.game_start_actions_pending_);
    // Loading leaves exactly one recorded call on the double, the one that prepares the next
    // scenes.
    EXPECT_EQ(game.calls, std::vector<std::string>{"prepare_next_scenes"});
    EXPECT_EQ(hex(saved(game)), hex(full_body())) << "and is written again the same";
}

// A body of an older version with the fields it had: no objects, no rules,
// no scripts, a mark, a counter, scene index 1, no stored actions, one
// scene kept and not visited (which is also the current scene), play time
// 1.5.
std::string old_body(std::int32_t version)
{
    // The conditions below name the version that brought a field: 1 the visited flag, 2 the stored
    // actions, 3 the rules, 4 the no_auto_load_scenes_ names, 5 the scripts, 6 the game-start
    // flag, 7 the counters. A newer field sits at its own place in the body, not at the end, so
    // the order of these steps matters as much as the conditions.
    Bytes b;
    b.i32(version).u32(0).u32(0);
    if (version >= 3)
        b.head(0).head(0);
    if (version >= 5)
        b.i32(1).u32(0);
    b.str("root/kv_engine/scenario").u32(1).str("m");
    if (version >= 7)
        b.u32(1).str("c").i32(2);
    b.i32(1);
    if (version >= 2)
        b.u32(0);
    if (version >= 4)
        b.u32(1).str("cellar");
    // With an empty object list the scene first appears inside its state, so it is written in full
    // here and takes the numbers 2 and 3. Its length is 17, one more than the hall's, because
    // "attic" has five letters.
    b.u32(1).str("attic").head(2).name(enginetest::scene_class).u32(17).u32(0).str("attic").u32(0).block(3, 0);
    // A version-0 body has no visited flag, and a reader that expected one would take a byte of
    // the current scene for it.
    if (version >= 1)
        b.u8(0);
    b.head(2).head(3).head(0).head(0).f32(1.5f).u8(0);
    if (version >= 6)
        b.u8(0);
    return b;
}

TEST_F(Game, OlderBodiesReadTheFieldsTheirVersionHadAndKeepTheRest)
{
    for (std::int32_t version = 0; version <= 7; ++version) {
        GameDouble game;
        // Values set before loading tell a field that was read from one that was skipped: a read
        // replaces them, a skip leaves them. At version 3, for instance, the stored actions come
        // back empty, while the counter "kept" and the scene name "kept" are still there.
        game.counters_ = {{"kept", 9}};
        game.no_auto_load_scenes_ = {"kept"};
        auto kept_packet = std::make_shared<NamedProperties>("kept");
        game.stored_actions_["kept"] = {kept_packet};
        load(game, old_body(version));

        EXPECT_TRUE(game.have_global_mark("m")) << version;
        EXPECT_EQ(game.scene_index(), 1) << version;
        EXPECT_EQ(game.current_base_scene(), game.scene_states_.at("attic").scene) << version;
        EXPECT_EQ(game.play_time(), 1.5f) << version;
        EXPECT_EQ(game.counters(), version >= 7 ? (std::map<std::string, std::int32_t>{{"c", 2}})
                                                : (std::map<std::string, std::int32_t>{{"kept", 9}}))
            << version;
        // From version 2 on the body holds a count of zero, which empties the map. Reading no
        // entries is not the same as not reading the field.
        EXPECT_EQ(game.stored_actions_.count("kept"), version >= 2 ? 0u : 1u) << version;
        EXPECT_EQ(game.no_auto_load_scenes_, (std::set<std::string>{version >= 4 ? "cellar" : "kept"})) << version;
        EXPECT_EQ(game.scene_states_.at("attic").visited, version == 0) << "a version-0 state reads as visited";
        EXPECT_EQ(game.game_start_actions_pending_, version < 6) << "the game-start actions run again";
        // Null for two reasons: below version 3 the body has no rules and the new game starts
        // without them, and from 3 on the body holds an empty pointer.
        EXPECT_EQ(game.difficulty_rules(), nullptr) << version;
    }
}

TEST_F(Game, ABodyThatDoesNotFitTheScenarioOrTheStreamIsRefused)
{
    const std::string body = full_body();
    // Overwrites as many bytes as it is given, so the body keeps its length and all later fields
    // their places. A refusal then comes from the changed value, not from shifted data.
    const auto replaced = [&](std::size_t at, const std::string& bytes) {
        std::string changed = body;
        changed.replace(at, bytes.size(), bytes);
        return changed;
    };
    // The scene index follows the counter: the string "c" takes 4 + 1 bytes and its value 4, so
    // the index starts 9 bytes on.
    const std::size_t scene_index_at = body.find(std::string(Bytes().str("c").i32(3))) + 9;
    const std::size_t counters_at = body.find(std::string(Bytes().u32(1).str("c")));
    // The search text is a script block with a count of zero; the scenario path after it pins the
    // match to that block.
    const std::size_t scripts_at = body.find(std::string(Bytes().i32(1).u32(0).str("root/kv_engine/scenario")));
    // Four scenes have the indices 0 to 3, so 4 is the first one past the end, as 8 is the first
    // version above 7. Dropping three bytes takes the two closing flags and the last byte of the
    // play time, so the stream ends in the middle of a number.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a newer version", replaced(0, Bytes().i32(8))},
        {"a scene index past the scenario", replaced(scene_index_at, Bytes().i32(4))},
        {"a count beyond the bytes left", replaced(counters_at, Bytes().u32(0x7FFFFFFF))},
        {"global scripts", replaced(scripts_at, Bytes().i32(1).u32(1))},
        {"cut before the end", body.substr(0, body.size() - 3)},
        {"cut inside the scene", body.substr(0, 40)},
    };
    for (const auto& c : cases) {
        GameDouble game;
        EXPECT_ANY_THROW(load(game, c.bytes)) << c.what;
    }
    GameDouble game;
    // A version that is too new has an exception type of its own, which a caller can tell apart;
    // for the other cases any exception will do.
    EXPECT_THROW(load(game, cases[0].bytes), talvo::io::IOVersionException);

    // A finished scenario has no scene index to check.
    GameDouble finished;
    EXPECT_NO_THROW(load(finished, replaced(scene_index_at, Bytes().i32(-1))));
    EXPECT_EQ(finished.scene_index(), -1);
}

TEST_F(Game, AKeptSceneTheScenarioNoLongerNamesIsLeftOutAndTheRestLoads)
{
    // After a content update that renamed the hall: its state goes, the game
    // stays where it was.
    std::string body = full_body();
    // The last "hall" in the body is the key of the scene state. A search from the front would
    // find the scene's own name and rename the object instead.
    const std::size_t state_name_at = body.rfind(std::string(Bytes().str("hall")));
    // "hawl" has as many letters as "hall", so the same 8 bytes are replaced: a four-byte length
    // and four letters.
    body.replace(state_name_at, 8, Bytes().str("hawl"));
    GameDouble game;
    ASSERT_NO_THROW(load(game, body));
    // The pointer and flag of the dropped state still have to be read, or the current scene and
    // play time checked below would be taken from the wrong place.
    EXPECT_TRUE(game.scene_states_.empty());
    EXPECT_EQ(game.visited_scene("hawl"), nullptr);
    ASSERT_NE(game.current_base_scene(), nullptr);
    EXPECT_EQ(game.current_base_scene()->name(), "hall");
    EXPECT_TRUE(game.have_global_mark("m1"));
    EXPECT_EQ(game.play_time(), 12.5f);
    EXPECT_NE(log_text().find("The saved game keeps the state of scene \"hawl\", which the scenario no longer names"),
              std::string::npos)
        << log_text();
}

TEST_F(Game, AKeptSceneNameThatLeadsOutOfTheContentIsRefused)
{
    const std::string body = full_body();
    const std::size_t state_name_at = body.rfind(std::string(Bytes().str("hall")));
    // Covers a parent step, both kinds of slash, an absolute path, a drive letter and the empty
    // name. Unlike the unknown but plain name "hawl", which is dropped with a log line, these stop
    // the load.
    for (const std::string name : {"../hall", "..\\hall", "a/b", "a\\b", "/etc", "C:\\x", ""}) {
        std::string changed = body;
        // The new string brings its own length and may be longer or shorter than the 8 bytes it
        // replaces, so the rest of the body moves along and stays readable. The name is all that
        // is wrong with it.
        changed.replace(state_name_at, 8, Bytes().str(name));
        GameDouble game;
        EXPECT_THROW(load(game, changed), talvo::io::Failure) << name;
    }
}

TEST_F(Game, ItsGameObjectsComeAndGoInTheirOrder)
{
    for (bool with_tasks : {false, true}) {
        GameDouble game;
        game.with_tasks = with_tasks;
        auto hall = std::make_shared<Scene>("hall");
        game.add_game_object(hall);
        game.create_game_objects();
        // The hall comes first, then inventory, hint, tasks if asked for, and the zoomed content
        // factory: 4 objects, or 5 with tasks. The factory is therefore looked up from the end.
        ASSERT_EQ(game.object_count(), with_tasks ? 5u : 4u);
        EXPECT_NE(dynamic_cast<kv::InventoryGameObjectFace*>(game.object_at(1).get()), nullptr);
        EXPECT_NE(dynamic_cast<kv::HintGameObjectFace*>(game.object_at(2).get()), nullptr);
        if (with_tasks) {
            EXPECT_NE(dynamic_cast<kv::TasksGameObjectFace*>(game.object_at(3).get()), nullptr);
        }
        EXPECT_NE(dynamic_cast<kv::ZoomedContentFactoryFace*>(game.object_at(game.object_count() - 1).get()), nullptr);
        game.remove_game_objects();
        // Removal takes away what create_game_objects() added and leaves the hall, which was added
        // by hand before it.
        ASSERT_EQ(game.object_count(), 1u) << with_tasks;
        EXPECT_EQ(game.object_at(0), hall);
    }
    kv::KelvaneGame plain;
    plain.create_game_objects();
    // Stops the test on an empty list, which would have no last object to look at below.
    ASSERT_GT(plain.object_count(), 0u);
    EXPECT_NE(dynamic_cast<kv::ZoomedContentFactory*>(plain.object_at(plain.object_count() - 1).get()), nullptr);
}

TEST_F(Game, ANewGameReadsItsScenarioAndStartsAtAScene)
{
    GameDouble game;
    EXPECT_FALSE(game.start_scene(0)) << "no scenario yet";
    ASSERT_TRUE(game.init("root/kv_engine/scenario"));
    // init() makes the game objects too: inventory, hint and factory, with no tasks object here.
    EXPECT_EQ(game.object_count(), 3u);
    ASSERT_NE(game.scenario(), nullptr);
    EXPECT_EQ(game.scenario()->scene_count(), 4u);
    EXPECT_TRUE(game.start_scene(1));
    // start_scene() puts the scene in next_scene() and moves the scene index along with it.
    ASSERT_NE(game.next_scene(), nullptr);
    EXPECT_EQ(game.next_scene()->name(), "attic");
    EXPECT_EQ(game.scene_index(), 1);
    EXPECT_FALSE(game.start_scene(2)) << "a type without a builder";
    // The refused start leaves the index at 1, not 2.
    EXPECT_EQ(game.scene_index(), 1);

    // An unknown path is answered with false and leaves the game without a path or objects.
    // Unreadable files throw instead, as the next test shows.
    GameDouble other;
    EXPECT_FALSE(other.init("root/other"));
    EXPECT_EQ(other.scenario(), nullptr);
    EXPECT_EQ(other.object_count(), 0u);
    EXPECT_EQ(other.scenario_path(), "");
}

// The scenario and every level it names are read when a game starts, so a
// damaged or missing one ends the program before there is play to lose.
TEST_F(Game, AScenarioOrALevelThatCannotBeReadIsAContentErrorNamingTheFile)
{
    // Writes one level file below the test's folder, over the one that was there.
    const auto level = [&](const std::string& name, const std::string& text) {
        std::filesystem::create_directories(folder / "xml/levels");
        core_test::write_file(folder / ("xml/levels/" + name + ".xml"), text);
    };
    level("hall", "<root><scenes><hall/></scenes></root>");
    level("attic", "<root><scenes><attic/></scenes></root>");
    {
        GameDouble game;
        ASSERT_TRUE(game.init("root/kv_engine/scenario")) << "cellar and garden have empty levels";
    }
    // Each entry damages one file and gives the file the error must name and how its reason must
    // begin. The random bytes are built with an explicit length because a plain literal would end
    // at its zero byte.
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* file;
        const char* reason;
    } cases[] = {
        {"a level cut off", [&] { level("attic", "<root><scenes><attic"); }, "xml/levels/attic.xml",
         "it does not parse: at byte "},
        {"a level of random bytes", [&] { level("attic", std::string("\x01\xFF<<\0>", 7)); }, "xml/levels/attic.xml",
         "it does not parse"},
        {"a level missing", [&] { std::filesystem::remove(folder / "xml/levels/attic.xml"); }, "xml/levels/attic.xml",
         "it is missing"},
        {"the scenario cut off", [&] { WriteScenario(std::string(enginetest::scenario_xml).substr(0, 120)); },
         "xml/scenario.xml", "it does not parse: "},
        {"the scenario missing", [&] { std::filesystem::remove(folder / "xml/scenario.xml"); }, "xml/scenario.xml",
         "it is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the damage of the case before, such as the removed attic level, so that a case
        // fails through its own file alone. This has to come before damage().
        WriteScenario(enginetest::scenario_xml);
        level("attic", "<root/>");
        c.damage();
        GameDouble game;
        try {
            game.init("root/kv_engine/scenario");
            // Reached when init() returns, whatever it returns, so a missing exception fails the
            // case instead of passing unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const talvo::ContentError& error) {
            EXPECT_EQ(error.file(), c.file);
            // rfind() with position 0 tests how the text begins; the byte position or parser
            // message after that is left open.
            EXPECT_EQ(error.reason().rfind(c.reason, 0), 0u) << error.reason();
            EXPECT_NE(std::string(error.what()).find(std::string("\"") + c.file + "\""), std::string::npos);
        }
        // A start that throws leaves neither a scenario nor game objects behind.
        EXPECT_EQ(game.scenario(), nullptr);
        EXPECT_EQ(game.object_count(), 0u);
    }
}

TEST_F(Game, WhileAttachedItHearsItsFiveKeysAndAnnouncesItsScene)
{
    testsupport::HeldSession session;
    std::vector<std::string> heard;
    // Registered before the game is attached, since the first announcement comes during
    // attach_game(). The list is declared earlier still, so it outlives the callbacks that write
    // to it.
    logic::PacketActionRegistrator screen(&session.dispatcher());
    for (const logic::ActionKey& key : {actions::attach_scene, actions::detach_scene})
        screen.add(key, [&](const logic::BaseAction& action) {
            // The cast relies on both keys coming with an ObjectAction whose object is a scene; a
            // listener for another key could not assume that.
            const auto& record = static_cast<const logic::ObjectAction&>(action);
            heard.push_back(action.key().name() + " " + static_cast<logic::BaseScene&>(*record.object).name());
        });
    auto game = std::make_shared<GameDouble>();
    auto hall = std::make_shared<Scene>("hall");
    game->add_game_object(hall);
    game->current_scene_ = hall;
    // Gives detaching something to clear: the preload groups are checked to be empty afterwards.
    game->request_preload_group("attic");

    session.attach_game(game, true);
    EXPECT_EQ(heard, std::vector<std::string>{"attach_scene hall"});
    EXPECT_TRUE(hall->attached());
    // Six keys are sent and five are expected in the record, in the order sent; lb_down is the one
    // the game does not listen for.
    for (const logic::ActionKey& key :
         {actions::scene_complete, actions::restart_current_scene, actions::import_scene_from_psd, actions::draw_marks,
          actions::custom_action, actions::lb_down})
        session.dispatcher().dispatch(logic::BaseAction(key));
    EXPECT_EQ(game->calls,
              (std::vector<std::string>{"action scene_complete", "action restart_current_scene",
                                        "action import_scene_from_psd", "action draw_marks", "action custom_action"}));

    session.detach_game();
    EXPECT_EQ(heard, (std::vector<std::string>{"attach_scene hall", "detach_scene hall"}));
    EXPECT_FALSE(hall->attached());
    EXPECT_TRUE(game->preload_groups().empty());
    // Clears the five recorded calls, so that an empty list below means the last dispatch was not
    // heard.
    game->calls.clear();
    session.dispatcher().dispatch(logic::BaseAction(actions::custom_action));
    EXPECT_TRUE(game->calls.empty()) << "its listeners went with the session";
}

TEST_F(Game, TheRealGameMakesTheInterfaceLayersGameObjects)
{
    kv::KelvaneGame game;
    // Checked before init(), so the wrapper cannot have come from reading the scenario.
    EXPECT_NE(game.lua_wrapper(), nullptr) << "made with the game";
    ASSERT_TRUE(game.init("root/kv_engine/scenario"));
    EXPECT_NE(logic::find_game_object_of<kv::ZoomedContentFactory>(game), nullptr);
}

} // namespace

} // namespace game_test
